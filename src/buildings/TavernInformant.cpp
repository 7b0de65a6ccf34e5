// Four persons of the tavern who make the player one offer each: the
// informant sells news or a piece of a map, a traveller pays for a passage
// by a date, a thief robs a rival's office in the town, and a pirate captain
// takes one of the player's ships out raiding. One click sends the deal as a
// command and the page turns into the person's reply. Prices come from the
// game's own rules; the draws that decide an outcome come from the screens'
// generator and travel inside the command.
#include "buildings/TavernParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingTexts.h"
#include "buildings/TavernMenu.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"
#include "rules/Tavern.h"
#include "rules/TavernCommands.h"
#include "rules/TavernShadyDeals.h"
#include "ships/Captain.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

constexpr int kInformantFont = 1;
constexpr int kInformantLeftAlign = 1;
constexpr int kInformantCentred = 3;
constexpr int kInformantLineStep = 20;
// The text column of the talks is the window less 70 pixels either side.
constexpr int kInformantMargins = 140;
// The informant's scroll bar stands 65 pixels in from the right.
constexpr int kInformantBarInset = 65;
// The thief's list: six rows, 30 pixels narrower when its bar shows, the
// bar 13 pixels in from the right; the texts beside it 285 wide.
constexpr int kThiefRowsShown = 6;
// Joins the list's width only in BuildThiefList's centring sum, so with more than six rows the
// list moves 15 pixels left and stays centred together with its bar.
constexpr int kThiefBarRoom = 30;
constexpr int kThiefBarInset = 13;
constexpr int kThiefTextWidth = 285;
constexpr uint32_t kThiefHoverInk = 0xFF0020CC;
constexpr uint32_t kThiefChosenInk = 0xFF003C8C;
constexpr int kThiefRefusals = 5;
// The parchment script's scroll bar the lists use.
constexpr int kInformantBarSection = 1;
// A week or less before his date the traveller will not risk the passage.
constexpr int64_t kTravellerLeastTicks = 1792;
// Tested against the situation bits of the town the traveller wants to reach, not of the town he
// sits in.
constexpr uint8_t kTravellerSmallShipsOnly = 0x1;
// This value and the next are the filters OnTravellerDeal hands to RefreshShipList.
constexpr int kTravellerAllShips = 0;
constexpr int kTravellerSmallShips = 4;
// Stands for the pirate when there is no town; it then fails the test against PersonCount, so it
// needs no check of its own.
constexpr uint16_t kInformantNoPerson = 0xFFFF;
// The range the pirates raid: the whole sea, or near the town.
constexpr int32_t kPirateEverywhere = 255;
// The pirate's share in percent is this base plus one step for each full 32 points of his first
// skill.
constexpr int kPirateShareBase = 30;
constexpr int kPirateShareStep = 5;
constexpr int kPirateShareDivisor = 32;

std::string InformantNumber(int64_t value) { return std::to_string(value); }

// Measures in the font the lines are drawn with, so that pieces set side by side on one row meet
// without a gap and the thief's list can be centred.
int InformantTextWidth(std::string_view text) { return DefaultTextMetrics().TextWidth(kInformantFont, text); }

// The length is bounded by the array, so a name that fills it without a closing zero is not read
// past its end.
std::string InformantShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

// "del" before the masculine class, "de la" before the others.
std::string_view InformantArticle(int shipClass) {
    // The class comes back with its article in front, and only a leading "el " with its space
    // gives "del". Callers add the bare class name themselves.
    const std::string_view withArticle = ShipClassWithArticle(shipClass, true);
    return withArticle.starts_with("el ") ? "del" : "de la";
}

// The y below a marked-up text laid out as the window draws it.
int MarkupBottom(std::string_view text, int y, int width, int lineHeight) {
    // An empty text takes no height, so whatever is stacked under it starts at the same y.
    if (text.empty()) return y;
    CTextLayout layout;
    layout.BreakLines(text, width);
    for (const TextLine& line : layout.GetLines()) y += std::max(line.height, lineHeight);
    return y;
}

// Gives the row count for the scroll bar. The text and width must be those used for drawing, since
// another width breaks the lines elsewhere and the bar would run too short or too long.
int MarkupLineCount(std::string_view text, int width) {
    if (text.empty()) return 0;
    CTextLayout layout;
    layout.BreakLines(text, width);
    return layout.GetLineCount();
}

// Names compared as the list shows them: letter case folded in the game's
// code page.
int CompareFolded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The comparison is made on unsigned bytes. As plain chars, accented letters could be
        // negative and come before "a"; here they follow "z", in the order of the code page.
        const auto ca = static_cast<unsigned char>(Cp1252ToLower(a[i]));
        const auto cb = static_cast<unsigned char>(Cp1252ToLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter comes first: "Ana" stands before
    // "Anabel".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A scrolled text: its laid-out lines from `skip`, at most `most` of them.
class CTavernMarkup : public CTextLayout {
public:
    // Breaks the whole text again at each call, then paints only the wanted lines, the first of
    // them at y. With most at zero or less there is no limit on the number of lines.
    void Draw(std::string_view text, int x, int y, int width, int lineHeight, uint32_t colour, int skip, int most) {
        BreakLines(text, width);
        IParchmentPainter& painter = ParchmentPainter();
        const int count = GetLineCount();
        const int end = most > 0 ? std::min(count, skip + most) : count;
        for (int i = std::max(skip, 0); i < end; ++i) {
            const TextLine& line = m_lines[static_cast<size_t>(i)];
            // A centred line gets half of the room left over: 100 pixels wide in a column of 285,
            // it moves 92 to the right.
            const int offset = line.alignment == kTextCentre ? (width - line.width) / 2
                               : line.alignment == kTextRight ? -line.width
                                                              : 0;
            const int pitch = std::max(line.height, lineHeight);
            for (const TextRun& run : line.runs)
                painter.Text(run.font, kTextLeft, x + run.x + offset, y, run.text, colour);
            // A picture with flag 0 stands on the bottom of its line, found from the pitch and not
            // from the line's own height; with another flag it hangs from the top.
            for (const TextPicture& p : line.pictures)
                painter.Picture(p.texture, 0, 0, x + p.x + offset, p.flag == 0 ? y + pitch - p.height : y, p.width,
                                p.height, kOpaqueWhite);
            y += pitch;
        }
        Clear();
    }
};

} // namespace

// ---- The parts the window keeps for these persons -----------------------------

void CTavernParchment::LoadListBar() { m_list.m_scrollbar.Load(CParchmentBase::kScript, kInformantBarSection); }

// One m_list serves both the informant's text and the thief's rows, so it is emptied here together
// with the rows. The two row indexes go back to -1, which means no row, as they would otherwise
// point into a cleared list.
void CTavernParchment::ReleaseInformantParts() {
    m_list.Reset();
    m_list.m_scrollbar.RemoveFromScreen();
    m_thiefRows.clear();
    m_hoveredRow = m_selectedRow = -1;
    m_missionReply.clear();
}

// At least 1, because LayOutInformantText and HandleMouseEvent divide by it.
int CTavernParchment::GetRowHeight() const { return std::max(DefaultTextMetrics().FontHeight(kInformantFont), 1); }

// Worked out afresh from the pirate now in the tavern at each call. Without a town or a valid
// person the skill counts as 0 and the share is the base of 30.
int CTavernParchment::GetPirateShare() const {
    const CGameState& state = State();
    const CTown* town = Town();
    const uint16_t pirate = town ? town->FindTavernPirate(state.ships, static_cast<uint16_t>(LocalMerchant())) : kInformantNoPerson;
    const CCaptain* person = pirate < state.ships.PersonCount() ? state.ships.GetPerson(pirate) : nullptr;
    // The division comes first and drops the remainder, so the share moves in steps of 5: a skill
    // of 31 gives 30 percent, and a skill of 100 gives 100 / 32 = 3 steps, or 45 percent.
    return (person ? person->skills[0] / kPirateShareDivisor : 0) * kPirateShareStep + kPirateShareBase;
}

// Sets up what lasts for the whole visit. The greetings are drawn here and not while painting, so
// a repaint shows the same words again.
void CTavernParchment::PrepareInformantVisit() {
    CRand& draw = InterfaceRand();
    // Scales a draw below 32768 to 0, 1 or 2: a draw of 20000 gives 60000 / 32768 = 1. The drawing
    // code clamps the result again before using it as an index.
    m_greetingA = static_cast<int>(static_cast<int64_t>(draw.Next()) * 3 / 32768);
    m_greetingB = static_cast<int>(static_cast<int64_t>(draw.Next()) * 3 / 32768);
    m_bought = m_gaveUp = m_tooSlow = m_pirateRefused = false;
    m_missionReply.clear();
    // The range buttons lie at the action button's height, on the quarter
    // lines of the window.
    const int w = GetWidth(), y = m_settings.actionPos[1];
    // The order of the two buttons matters: OnPirateDeal reads the first as the whole range and
    // the second as near the town.
    m_range[0].SetText("Marvantia");
    // A missing town has a negative number, which would turn into a huge index once cast; it is
    // raised to 0 first.
    m_range[1].SetText("Cerca de " + std::string(State().names.GetTownName(static_cast<uint32_t>(std::max(GetTown(), 0)))));
    // Half the button's own width is taken off, so its middle falls on the line: in a window 400
    // wide the two middles stand at 100 and 300.
    PlaceControl(m_range[0], w / 4 - m_range[0].GetWidth() / 2, y);
    PlaceControl(m_range[1], 3 * w / 4 - m_range[1].GetWidth() / 2, y);
    if (GetTown() >= 0)
        ComposeInformantNews(State(), static_cast<uint32_t>(GetTown()), m_informant, [] { return InterfaceRand().Next(); });
    // The rivals and their prices are fixed here; opening the thief's page later only sets up the
    // scroll bar for these rows.
    BuildThiefList();
}

// Works in two passes: the rivals are gathered and sorted by name first, then their display texts
// are made in that order, which gives the widest text and from it the list's place in the window.
void CTavernParchment::BuildThiefList() {
    m_thiefRows.clear();
    m_hoveredRow = m_selectedRow = -1;
    const CGameState& state = State();
    // The old rows are already gone at this point, so without a town the list stays empty and the
    // thief's page says there is nobody to rob.
    if (GetTown() < 0) return;
    struct Rival {
        uint16_t merchant;
        std::string_view family, first;
    };
    std::vector<Rival> rivals;
    for (const KontorListEntry& e : state.world.ListKontorsInTown(static_cast<uint32_t>(GetTown()), LocalMerchant())) {
        const CMerchant* m = state.world.GetMerchant(e.merchant);
        // Merchants that cannot be found are dropped here, which is why the second pass may
        // dereference GetMerchant without asking again.
        if (m) rivals.push_back({e.merchant, m->GetFamilyName(state.names), m->GetFirstName(state.names)});
    }
    // Sorts by family name, then by first name. Rivals with the same full name keep the order in
    // which the world listed them.
    std::stable_sort(rivals.begin(), rivals.end(), [](const Rival& a, const Rival& b) {
        const int family = CompareFolded(a.family, b.family);
        return family != 0 ? family < 0 : CompareFolded(a.first, b.first) < 0;
    });
    m_listWidest = 0;
    for (const Rival& r : rivals) {
        const CMerchant& m = *state.world.GetMerchant(r.merchant);
        const bool male = m.isMale != 0;
        std::string text = FillGameText("%s %s %s %s %s de %s.",
                                        {male ? "El" : "La", std::string(StandingWord(m.GetRankValue(), male)),
                                         std::string(RankTitle(m.GetHomeTownLevel(), male)), std::string(r.first),
                                         std::string(r.family), std::string(state.names.GetTownName(m.homeTown))});
        m_listWidest = std::max(m_listWidest, InformantTextWidth(text));
        // The price is taken from the company's value at this moment and kept in the row. The
        // offer, the check of the player's cash and the command all read this one figure, so they
        // agree.
        m_thiefRows.push_back({r.merchant, ThiefPrice(m.companyValue), std::move(text)});
    }
    const int rows = static_cast<int>(m_thiefRows.size());
    // In a window 500 wide with a widest text of 300, six rows start at 100 and seven at 85. A
    // text wider than the window starts at 0 and not left of it.
    m_listOffset = std::max((GetWidth() - (m_listWidest + (rows > kThiefRowsShown ? kThiefBarRoom : 0))) / 2, 0);
}

// Counted from the window's left edge, like m_listOffset; tests against the mouse must add GetX().
int CTavernParchment::ListRight() const { return m_listOffset + m_listWidest; }

void CTavernParchment::RepaintLowerHalf() const { RepaintPart(0, GetHeight() / 2, GetWidth(), GetHeight() - 50); }

// Runs for the page about to open and clears what the last one left behind. The greetings and the
// thief's rows are not touched, as they belong to the visit.
void CTavernParchment::PrepareInformantPage(int page) {
    m_hoveredRow = m_selectedRow = -1;
    m_gaveUp = m_tooSlow = false;
    m_list.m_scrollbar.SetVisible(false);
    const CTown* town = Town();
    switch (page) {
    case kInformantPage:
        // The news is composed again on opening, so that the price shown and the command kept with
        // it belong to the present state of the game.
        if (GetTown() >= 0)
            ComposeInformantNews(State(), static_cast<uint32_t>(GetTown()), m_informant,
                                 [] { return InterfaceRand().Next(); });
        break;
    // The date is copied once. The words, the check for lateness and the command all use this
    // copy, so the player gets the date he was shown.
    case kTravellerPage: m_travellerDue = town ? town->travellerTick : 0; break;
    case kThiefPage: {
        const int rh = GetRowHeight(), top = GetY() + ListTop();
        // The track is in screen coordinates and six rows high. The range is given in pixels with
        // one row as its step: nine rows of 16 make 144 against a track of 96.
        const Rect track{GetX() + m_listOffset, top, GetX() + GetWidth() - kThiefBarInset, top + kThiefRowsShown * rh};
        m_list.Reset();
        if (m_list.m_scrollbar.IsLoaded())
            m_list.m_scrollbar.SetRange(track, static_cast<int>(m_thiefRows.size()) * rh, rh, g_ScreenList.GetTopScreen());
        m_list.m_scrollbar.SetVisible(false);
        m_list.SetCount(static_cast<int>(m_thiefRows.size()));
        break;
    }
    case kMissionPage: PrepareMissionPage(); break;
    default: break;
    }
}

// Handles the pages on which something can be clicked. The reply pages give false here although
// they belong to these persons, while DrawInformantPages does take them.
bool CTavernParchment::UpdateInformantPages() {
    switch (m_page) {
    case kInformantPage: OnBuyInformation(); break;
    case kTravellerPage: OnTravellerDeal(); break;
    case kThiefPage: OnThiefDeal(); break;
    case kPiratePage: OnPirateDeal(); break;
    case kMissionPage: OnMissionLetter(); break;
    default: return false;
    }
    return true;
}

bool CTavernParchment::DrawInformantPages(std::vector<Line>& lines) const {
    switch (m_page) {
    case kInformantPage: DrawInformantOffer(lines); break;
    case kInformantReply: DrawInformantAnswer(lines); break;
    case kTravellerPage: DrawTravellerOffer(lines); break;
    case kTravellerReply: DrawTravellerAnswer(lines); break;
    case kThiefPage: DrawThiefOffer(lines); break;
    case kThiefReply: DrawThiefAnswer(lines); break;
    case kPiratePage: DrawPirateOffer(lines); break;
    case kPirateReply: DrawPirateAnswer(lines); break;
    case kMissionPage: DrawMissionLetter(lines); break;
    case kMissionReply: DrawMissionAnswer(lines); break;
    default: return false;
    }
    return true;
}

// Line positions are moved by the origin, and skipLines and maxLines pick the part of a scrolled
// text that is painted.
void CTavernParchment::DrawMarkup(const Line& line, Point3 origin) const {
    CTavernMarkup text;
    text.Draw(line.text, line.x + origin.x, line.y + origin.y, line.width, line.lineHeight, line.colour, line.skipLines,
              line.maxLines);
}

// ---- The informant -------------------------------------------------------------

void CTavernParchment::ScrollInformantText() {
    if (m_page != kInformantPage && m_page != kInformantReply) return;
    // Only the text block is repainted, and only when the list reports a change. Its height comes
    // from m_textRows, so LayOutInformantText must have run for the news on show.
    if (m_list.Update()) {
        const int top = GetHeight() / 2 - 30;
        RepaintPart(kTextLeft, top, GetWidth() - kTextLeft, top + m_textRows * GetRowHeight());
    }
}

// Fits the scroll bar to the news in m_informant, so it has to run after that news is composed.
// The reply may use the room down to the action button's bottom edge, since the button is hidden
// by then.
void CTavernParchment::LayOutInformantText() {
    const int rh = GetRowHeight(), top = GetHeight() / 2 - 30;
    const int bottom = m_settings.actionPos[1] + m_action.GetHeight();
    // Only whole rows count: 200 pixels with rows of 16 give 12. At least one row is kept even
    // where there is no room.
    m_textRows = std::max((bottom - top) / rh, 1);
    const int barX = GetX() + GetWidth() - kInformantBarInset;
    const Rect track{GetX() + kTextLeft, GetY() + top, barX + m_list.m_scrollbar.GetWidth(), GetY() + top + m_textRows * rh};
    // The font mark and the width are the same as in DrawInformantAnswer; if one of them changes,
    // the other must follow, or the bar and the drawn lines part ways.
    const int count = MarkupLineCount("\\f1_" + m_informant.text, GetWidth() - kInformantMargins);
    m_list.Reset();
    if (m_list.m_scrollbar.IsLoaded()) m_list.m_scrollbar.SetRange(track, count * rh, rh, g_ScreenList.GetTopScreen());
    m_list.m_scrollbar.SetVisible(false);
    m_list.SetCount(count);
}

void CTavernParchment::DrawInformantOffer(std::vector<Line>& lines) const {
    const CGameState& state = State();
    // The heading has to stay the first line, because DrawInformantAnswer calls this method and
    // keeps just that one.
    lines.push_back({0, 0, kInformantCentred,
                     "Conversar con " + std::string(state.names.GetFirstName(static_cast<uint8_t>(m_informant.extra1))) + " " +
                         std::string(state.names.GetFamilyName(m_informant.extra2)),
                     -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2;
    lines.push_back({left, middle - 20, kInformantLeftAlign, std::string("\"¡Saludos!"_cp), kInformantFont});
    lines.push_back({left, middle, kInformantLeftAlign, std::string("Tengo alguna información para ti."_cp), kInformantFont});
    const std::string costs = std::string("Te costará la mísera cantidad de"_cp);
    const std::string price = " " + InformantNumber(m_informant.command.a3);
    lines.push_back({left, middle + 20, kInformantLeftAlign, costs, kInformantFont});
    // The row is built from pieces, each starting where the measured width of the last one ends.
    // With words 180 wide and a price 30 wide, the money icon stands at left + 210 and the closing
    // quote follows after the icon's width.
    int x = left + InformantTextWidth(costs);
    lines.push_back({x, middle + 20, kInformantLeftAlign, price, kInformantFont});
    x += InformantTextWidth(price);
    int mw = 0, mh = 0;
    PictureSize(kMoneyIcon, 0, mw, mh);
    lines.push_back({x, middle + 20, kInformantLeftAlign, {}, kInformantFont, kMoneyIcon, 0});
    lines.push_back({x + mw, middle + 20, kInformantLeftAlign, "\"", kInformantFont});
}

// Runs while the offer is open. A click leads to the reply page whether or not the deal was made,
// and m_bought tells the drawing code which of the two answers to give.
void CTavernParchment::OnBuyInformation() {
    const CTown* town = Town();
    // The town's informant is looked up again at each call, so the page closes by itself once he
    // is no longer there.
    if (!town || town->informantTown >= CTavernMenu::kInformantLimit) {
        LeavePerson();
        return;
    }
    if (!m_action.WasClicked()) return;
    m_bought = false;
    const CGameState& state = State();
    const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                              ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                              : nullptr;
    // The offer was made when the page opened; news whose price has moved
    // since, or bought where the merchant no longer is, would be refused
    // at every machine, so he is not paid.
    const bool stands = m_informant.command.id != kBuyNews ||
                        IsInformantNewsOffer(state, CommandAs<cmd::BuyNews>(m_informant.command));
    // The price sits in the command's a3, the same field the offer prints. The command must be
    // queued before the news is composed anew below, since that overwrites m_informant and the
    // command in it.
    if (me && stands && me->cash >= m_informant.command.a3) {
        Queue(m_informant.command);
        m_bought = true;
    }
    Repaint();
    m_page = kInformantReply;
    ShowShipArrows(false);
    m_action.SetVisible(false);
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
    // The reply tells what he knows now.
    ComposeInformantNews(state, static_cast<uint32_t>(GetTown()), m_informant, [] { return InterfaceRand().Next(); });
    // Only bought news is scrolled, so the refusal needs no layout. It comes after the composing,
    // as the row count depends on the new text.
    if (m_bought) LayOutInformantText();
}

// Takes the heading from the offer by drawing it whole and cutting the list back to one line,
// which relies on the list being empty on entry.
void CTavernParchment::DrawInformantAnswer(std::vector<Line>& lines) const {
    DrawInformantOffer(lines);
    lines.resize(1);
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, width = GetWidth() - kInformantMargins;
    if (m_bought) {
        Line text{left, middle - 30, kInformantLeftAlign, "\\f1_" + m_informant.text, kInformantFont};
        text.width = width;
        text.lineHeight = GetRowHeight();
        // The first row of the scroll list counts laid-out lines, not characters or pixels, so it
        // can be used directly as the number of lines to skip.
        text.skipLines = m_list.GetFirstRow();
        text.maxLines = m_textRows;
        lines.push_back(std::move(text));
        return;
    }
    Line refusal{left, middle - 30, kInformantLeftAlign,
                 std::string("\\f1_\"No te puedo dar la información gratis... ¿qué te crees? ¡Deberías ofrecer un poco "
                             "más de dinero!\""_cp),
                 kInformantFont};
    refusal.width = width;
    lines.push_back(std::move(refusal));
}

// ---- The traveller -------------------------------------------------------------

void CTavernParchment::DrawTravellerOffer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, "Negociar con el viajero", -1});
    const CGameState& state = State();
    const CTown* town = Town();
    const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                              ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                              : nullptr;
    // Without a town or a merchant there is nobody to name and no journey to offer, so only the
    // heading is shown.
    if (!town || !me) return;
    const std::string title(RankTitle(me->GetHomeTownLevel(), me->isMale != 0));
    const std::string first(me->GetFirstName(state.names)), family(me->GetFamilyName(state.names));
    // Picked by m_greetingB, while m_greetingA picks the body of the speech. Each greeting takes
    // title, first name and family name in this order.
    static const std::string kGreetings[3] = {"\\f1_\"Saludos, %s %s %s.\n", std::string("\\f1_\"Buenos días, %s %s %s.\n"_cp),
                                              "\\f1_\"Saludos,\n%s %s %s."};
    const std::string greeting = FillGameText(kGreetings[std::clamp(m_greetingB, 0, 2)], {title, first, family});
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(m_travellerDue, &day, &month, &year);
    const std::string to(state.names.GetTownName(town->travellerTown));
    const std::string fare = InformantNumber(town->travellerFare), d = InformantNumber(day), y = InformantNumber(year);
    const std::string mon(ShortMonthName(month));
    std::string text;
    // The values must follow the order of the marks in each text: the fare comes before the date
    // in the first and last in the other two. The third text has a greeting of its own and leaves
    // the drawn one unused.
    switch (std::clamp(m_greetingA, 0, 2)) {
    case 0:
        text = FillGameText(std::string("\\f1_%s ¿Puedes ayudarme? Tengo que ir a %s urgentemente. Te pagaré %i\\C si me "
                                        "puedes llevar allí el %i de %s de %i.\""_cp),
                            {greeting, to, fare, d, mon, y});
        break;
    case 1:
        text = FillGameText(std::string("\\f1_%s Tengo asuntos urgentes que me obligan a viajar a %s cuanto antes. Tengo que "
                                        "estar allí el %i de %s de %i. ¿Puedes ayudarme? Te ofrezco %i\\C por llevarme.\""_cp),
                            {greeting, to, d, mon, y, fare});
        break;
    default:
        text = FillGameText(std::string("\\f1_\"Necesito tu ayuda, %s %s %s.\nDebo llevar un importante paquete a %s. Si "
                                        "puedes trasladarme allí antes del %i de %s de %i, te daré %i\\C a cambio.\""_cp),
                            {title, first, family, to, d, mon, y, fare});
        break;
    }
    Line words{GetX() + kTextLeft, GetY() + GetHeight() / 2 - 30, kInformantLeftAlign, std::move(text), kInformantFont};
    words.width = GetWidth() - kInformantMargins;
    words.lineHeight = kInformantLineStep;
    lines.push_back(std::move(words));
    if (m_shipList.empty() || !ChosenShip())
        lines.push_back({GetX() + GetWidth() / 2, GetY() + kShipArrowsTop, kInformantCentred,
                         std::string("No tienes barcos adecuados en el puerto"_cp) + ".", kInformantFont});
    else
        DrawShipBlock(lines, false);
}

// Runs while the offer is open: first it checks that the traveller is still there, then his date,
// then brings the ships up to date, and only then looks at the clicks, so a click is judged
// against the present list.
void CTavernParchment::OnTravellerDeal() {
    const CGameState& state = State();
    const CTown* town = Town();
    // The test of his destination against the town count also protects the GetTown call further
    // down, whose result is used without a check.
    if (!town || !IsTravellerAvailable(*town, static_cast<uint16_t>(LocalMerchant())) ||
        town->travellerTown >= state.world.GetTownCount()) {
        LeavePerson();
        return;
    }
    // He waits no longer than his date allows.
    if (state.world.tick > m_travellerDue) {
        // Ends in the reply page without a command. This flag is read before m_tooSlow there, and
        // PrepareInformantPage clears both.
        m_gaveUp = true;
        m_page = kTravellerReply;
        m_action.SetVisible(false);
        ShowShipArrows(false);
        if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
        Repaint();
        return;
    }
    const CTown* to = state.world.GetTown(town->travellerTown);
    const bool small = (to->situation & kTravellerSmallShipsOnly) != 0;
    // Has to be read before the refresh, as it tells whether the first ship has only now come in
    // and the "no ships" line must be painted over.
    const bool wasEmpty = m_shipList.empty();
    // The traveller's destination decides which ships may be chosen, so the filter is worked out
    // at each call and not kept.
    if (RefreshShipList(small ? kTravellerSmallShips : kTravellerAllShips)) Repaint();
    if (m_shipList.empty()) {
        m_action.SetVisible(false);
        ShowShipArrows(false);
    } else {
        if (wasEmpty || !m_action.IsVisible()) Repaint();
        m_action.SetVisible(true);
        ShowShipArrows(true);
    }
    if (m_shipPrev.WasClicked()) StepShip(false);
    if (m_shipNext.WasClicked()) StepShip(true);
    // Read after the arrows have been handled, so that the deal is made with the ship the player
    // has just stepped to.
    const CShip* ship = ChosenShip();
    if (!m_action.WasClicked() || !ship) return;
    // Both ticks are widened first, so the difference is a true signed number. With exactly 1792
    // ticks left he still refuses; with 1793 the command goes out.
    if (int64_t{m_travellerDue} - int64_t{state.world.tick} <= kTravellerLeastTicks) {
        m_tooSlow = true;
    } else {
        Queue(cmd::TravellerDeal{static_cast<uint16_t>(m_chosenShip), town->travellerFare, m_travellerDue,
                                 static_cast<uint8_t>(GetTown()), town->travellerTown});
    }
    Repaint();
    m_page = kTravellerReply;
    m_action.SetVisible(false);
    ShowShipArrows(false);
    // Name and class are copied, so the reply does not need the ship or the chosen index to stay
    // as they were once the command is sent.
    m_replyName = InformantShipName(*ship);
    m_replyClass = ship->shipClass;
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
}

void CTavernParchment::DrawTravellerAnswer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, "Negociar con el viajero", -1});
    const int middle = GetY() + GetHeight() / 2;
    // Either flag means that no command was sent. Giving up comes first, so its words win should
    // both be set.
    if (m_gaveUp || m_tooSlow) {
        Line words{GetX() + kTextLeft, middle, kInformantLeftAlign,
                   std::string(m_gaveUp ? "\\f1_\"Lo siento, pero si no tomas una decisión, buscaré a otro mercader que lo haga.\""_cp
                                        : "\\f1_\"¡Como tu barco sea tan lento como tú negociando, tal vez sea mejor ir nadando!\""_cp),
                   kInformantFont};
        words.width = GetWidth() - kInformantMargins;
        lines.push_back(std::move(words));
        return;
    }
    lines.push_back({GetX() + GetWidth() / 2, middle, kInformantCentred,
                     "El viajero sube a bordo " + std::string(InformantArticle(m_replyClass)) + " " +
                         std::string(ShipClassName(m_replyClass)) + " " + m_replyName,
                     kInformantFont});
}

// ---- The thief -----------------------------------------------------------------

void CTavernParchment::DrawThiefOffer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, std::string("Negociar con el ladrón"_cp), -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, rh = GetRowHeight();
    // Adds a marked-up text and gives back the y below it, so the next text can follow however
    // many lines this one took. The height is measured before the line is moved into the list.
    auto markup = [&](int y, std::string text) {
        Line l{left, y, kInformantLeftAlign, std::move(text), kInformantFont};
        l.width = kThiefTextWidth;
        l.lineHeight = rh;
        const int bottom = MarkupBottom(l.text, y, l.width, rh);
        lines.push_back(std::move(l));
        return bottom;
    };
    const int below =
        markup(middle - 30, std::string("\\f1_Un extraño personaje te hace señas desde una oscura esquina de la taberna."_cp));
    if (m_thiefRows.empty()) {
        markup(below + 20, "\\f1_No tienes competidores en esta ciudad a los que les pueda robar.");
        return;
    }
    markup(below, std::string("\\f1_\"¿Quieres que tu competidor sufra un pequeño contratiempo?\nSeñálame a uno de tus "
                              "rivales en esta ciudad.\""_cp));
    const int top = GetY() + ListTop(), first = std::max(m_list.GetFirstRow(), 0);
    // With nine rows and the list scrolled to row 5, end is 9 and just four rows are drawn, from 5
    // to 8.
    const int end = std::min(first + kThiefRowsShown, static_cast<int>(m_thiefRows.size()));
    for (int i = first; i < end; ++i) {
        Line row{GetX() + m_listOffset, top + (i - first) * rh, kInformantLeftAlign, m_thiefRows[static_cast<size_t>(i)].text,
                 kInformantFont};
        // The chosen row keeps its ink while the mouse is over it; hovering only colours the other
        // rows.
        if (i == m_selectedRow) row.colour = kThiefChosenInk;
        else if (i == m_hoveredRow) row.colour = kThiefHoverInk;
        lines.push_back(std::move(row));
    }
    // The price stands below the room for six rows even when fewer are shown, so its place does
    // not depend on the number of rivals.
    if (m_selectedRow >= 0 && m_selectedRow < static_cast<int>(m_thiefRows.size()))
        markup(top + kThiefRowsShown * rh + 5,
               FillGameText(std::string("\\f1_Este \"trabajito\" te costará %i\\C."_cp),
                            {InformantNumber(m_thiefRows[static_cast<size_t>(m_selectedRow)].price)}));
}

// Only marks rows and repaints them; the deal itself is left to OnThiefDeal, which reads
// m_selectedRow. The base class gets the event first, also on pages without this list.
void CTavernParchment::HandleMouseEvent(Point3 point, int event) {
    CBuildingParchment::HandleMouseEvent(point, event);
    if (!IsShown() || m_page != kThiefPage || m_thiefRows.empty()) return;
    const int rh = GetRowHeight(), top = GetY() + ListTop();
    // The hit area covers only the rows really drawn, so a point in the empty room below a short
    // list picks nothing. Scrolled to row 5 of nine, it is four rows high.
    const int shown = std::min(static_cast<int>(m_thiefRows.size()) - std::max(m_list.GetFirstRow(), 0), kThiefRowsShown);
    const bool inside = point.x >= GetX() + m_listOffset && point.x < GetX() + ListRight() && point.y >= top &&
                        point.y < top + shown * rh;
    // Repaints one row in window coordinates, with the scroll position taken off. A row of -1 is
    // ignored, so callers may pass the old hover without asking.
    auto repaintRow = [&](int row) {
        if (row < 0) return;
        const int y = ListTop() + (row - std::max(m_list.GetFirstRow(), 0)) * rh;
        RepaintPart(m_listOffset, y, ListRight(), y + rh);
    };
    if (inside) {
        // The row left behind is repainted before the index changes, as it must lose its hover
        // ink; the new one is repainted afterwards to gain it.
        repaintRow(m_hoveredRow);
        // With the list's top at 200, rows of 16 and the list scrolled to row 2, a mouse at y 235
        // gives 2 + 35 / 16 = row 4.
        m_hoveredRow = std::max(m_list.GetFirstRow(), 0) + (point.y - top) / rh;
        repaintRow(m_hoveredRow);
        if (event == kMouseLeftUp) {
            m_selectedRow = m_hoveredRow;
            RepaintLowerHalf();
        }
        return;
    }
    if (m_hoveredRow >= 0) repaintRow(m_hoveredRow);
    m_hoveredRow = -1;
    // Letting go of the button outside the rows drops the choice, and OnThiefDeal then disables
    // the action button.
    if (event == kMouseLeftUp && m_selectedRow >= 0) {
        m_selectedRow = -1;
        RepaintLowerHalf();
    }
}

void CTavernParchment::OnThiefDeal() {
    const CGameState& state = State();
    const CTown* town = Town();
    if (!town || !IsThiefAvailable(state, *town, static_cast<uint16_t>(LocalMerchant()))) {
        LeavePerson();
        return;
    }
    if (m_list.Update()) RepaintLowerHalf();
    const bool chosen = m_selectedRow >= 0 && m_selectedRow < static_cast<int>(m_thiefRows.size());
    // The button follows the choice at each call, so no deal can be struck without a rival picked.
    m_action.Enable(chosen);
    if (!chosen || !m_action.WasClicked()) return;
    m_bought = false;
    m_action.Enable(false);
    const ThiefRow& row = m_thiefRows[static_cast<size_t>(m_selectedRow)];
    const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                              ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                              : nullptr;
    // One draw serves both ways out: it picks the words of a refusal here, or travels in the
    // command so that the outcome does not depend on a draw made elsewhere.
    const int32_t r = InterfaceRand().Next();
    if (!me || row.price > me->cash) {
        // Scales the draw to 0 to 4: 20000 gives 100000 / 32768 = 3, the fourth refusal.
        m_refusal = static_cast<int>(int64_t{r} * kThiefRefusals / 32768);
    } else {
        Queue(cmd::ThiefDeal{row.price, static_cast<uint16_t>(r), static_cast<uint16_t>(GetTown()),
                             static_cast<uint16_t>(LocalMerchant()), row.merchant});
        m_bought = true;
    }
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
    // m_selectedRow is left as it is, because the reply finds the rival's name through it. The
    // mouse can no longer change it, as HandleMouseEvent leaves the rows alone on other pages.
    m_page = kThiefReply;
    Repaint();
    m_action.SetVisible(false);
    m_list.m_scrollbar.SetVisible(false);
}

void CTavernParchment::DrawThiefAnswer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, std::string("Negociar con el ladrón"_cp), -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2;
    static const std::string kRefusals[kThiefRefusals] = {
        std::string("\\f1_\"Ya he puesto un precio. ¿Acaso intentas estafarme?\""_cp),
        std::string("\\f1_\"¿Qué se supone que es esto? ¡Creo que primero deberías conseguir algo más de oro!"_cp),
        std::string("\\f1_\"¡Consigue más oro y entonces hablaremos!\""_cp),
        std::string("\\f1_\"¡Piérdete! ¡Consigue antes más oro!\""_cp),
        std::string("\\f1_\"¡¿Qué?! ¿Eso es todo? ¡Quiero más oro!\""_cp)};
    Line words{left, middle, kInformantLeftAlign, {}, kInformantFont};
    // The choice is checked again before it is used as an index; if it did not hold, the answer
    // would fall back to a refusal.
    if (m_bought && m_selectedRow >= 0 && m_selectedRow < static_cast<int>(m_thiefRows.size())) {
        const CGameState& state = State();
        // A rival who can no longer be found leaves the names empty, and the sentence is still
        // built.
        const CMerchant* rival = state.world.GetMerchant(m_thiefRows[static_cast<size_t>(m_selectedRow)].merchant);
        words.text = FillGameText(std::string("\\f1_\"El robo contra las posesiones de %s %s se realizará en unos días.\""_cp),
                                  {rival ? std::string(rival->GetFirstName(state.names)) : std::string(),
                                   rival ? std::string(rival->GetFamilyName(state.names)) : std::string()});
        words.width = kThiefTextWidth;
    } else {
        words.text = kRefusals[std::clamp(m_refusal, 0, kThiefRefusals - 1)];
        words.width = GetWidth() - kInformantMargins;
    }
    lines.push_back(std::move(words));
}

// ---- The pirate captain ----------------------------------------------------------

void CTavernParchment::DrawPirateOffer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, "Negociar con el pirata", -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2;
    lines.push_back({left, middle - 30, kInformantLeftAlign,
                     std::string("La propuesta del capitán pirata es la siguiente:"_cp) + " " + InformantNumber(m_henchmen) +
                         " secuaces",
                     kInformantFont});
    lines.push_back({left, middle - 10, kInformantLeftAlign, std::string("y su experiencia estarán puestos a tu servicio."_cp),
                     kInformantFont});
    lines.push_back({left, middle + 10, kInformantLeftAlign,
                     "Pide el " + InformantNumber(GetPirateShare()) + std::string("% del botín."_cp), kInformantFont});
    // The ship block is drawn even without a ship, and the pirate's remark goes one line step
    // below the top of the ship arrows.
    if (m_shipList.empty() || !ChosenShip()) {
        DrawShipBlock(lines, false);
        lines.push_back({GetX() + GetWidth() / 2, GetY() + kShipArrowsTop + kInformantLineStep, kInformantCentred,
                         std::string("no tienes ningún barco que le pueda interesar a los piratas."_cp), kInformantFont});
        return;
    }
    // His question stands where the block names the chosen ship.
    const auto before = static_cast<std::ptrdiff_t>(lines.size());
    DrawShipBlock(lines, false);
    // Searches only the lines the block has just added, by their exact wording. If that caption
    // changes in DrawShipBlock, it must change here too, or both texts will show.
    lines.erase(std::remove_if(lines.begin() + before, lines.end(), [](const Line& l) { return l.text == "Barco elegido:"; }),
                lines.end());
    lines.push_back({left, GetY() + kShipArrowsTop - 50, kInformantLeftAlign,
                     std::string("¿Qué barco le ofrecerás para que se dedique a la piratería?"_cp), kInformantFont});
}

// Has no use for the action button: the two range buttons stand in for it, and a click on one of
// them both picks the range and closes the deal.
void CTavernParchment::OnPirateDeal() {
    const CGameState& state = State();
    const bool wasEmpty = m_shipList.empty();
    const bool countChanged = RefreshShipList(kShipsToHandOver);
    const CTown* town = Town();
    const uint16_t pirate = town ? town->FindTavernPirate(state.ships, static_cast<uint16_t>(LocalMerchant())) : kInformantNoPerson;
    // Catches both a missing town and a pirate no longer in the tavern; the page is left before
    // the buttons are looked at.
    if (pirate >= state.ships.PersonCount()) {
        LeavePerson();
        return;
    }
    if (countChanged) Repaint();
    if (!m_shipList.empty()) {
        // Repaints when the first ship arrives or the buttons are still hidden. It must come
        // before SetVisible(true), after which the test would no longer notice.
        if (wasEmpty || !m_range[0].IsVisible()) Repaint();
        for (CKestrelButton& b : m_range) b.SetVisible(true);
        ShowShipArrows(true);
    } else {
        for (CKestrelButton& b : m_range) b.SetVisible(false);
        ShowShipArrows(false);
    }
    if (m_shipPrev.WasClicked()) StepShip(false);
    if (m_shipNext.WasClicked()) StepShip(true);
    const CShip* ship = ChosenShip();
    const bool everywhere = m_range[0].WasClicked();
    // Should both buttons have been clicked, the whole range wins, so that one click on a ship
    // cannot send two commands.
    const bool near = !everywhere && m_range[1].WasClicked();
    if (!ship || (!everywhere && !near)) return;
    // An unfit ship sends no command but still leads to the reply page, where this flag turns the
    // answer into a refusal.
    m_pirateRefused = !IsFitForPirates(*ship);
    // The range field holds either the marker for everywhere or the town's own number, so a town
    // with the number 255 could not be told apart from it.
    if (!m_pirateRefused)
        Queue(cmd::HirePirate{pirate, m_chosenShip, m_henchmen, everywhere ? kPirateEverywhere : GetTown()});
    Repaint();
    // Copied for the reply, which names the ship from these two fields and does not look it up
    // again.
    m_replyName = InformantShipName(*ship);
    m_replyClass = ship->shipClass;
    m_page = kPirateReply;
    ShowShipArrows(false);
    for (CKestrelButton& b : m_range) b.SetVisible(false);
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
}

void CTavernParchment::DrawPirateAnswer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kInformantCentred, "Negociar con el pirata", -1});
    const int middle = GetY() + GetHeight() / 2, centre = GetX() + GetWidth() / 2;
    // The refusal names no ship, so the copied name and class are used only when the pirates sail.
    if (m_pirateRefused) {
        lines.push_back({centre, middle, kInformantCentred,
                         std::string("No nos estarás ofreciendo este viejo cascarón, ¿verdad?"_cp), kInformantFont});
        return;
    }
    lines.push_back({centre, middle, kInformantCentred,
                     "Los piratas zarpan a bordo " + std::string(InformantArticle(m_replyClass)) + " " +
                         std::string(ShipClassName(m_replyClass)) + " " + m_replyName,
                     kInformantFont});
}

} // namespace velmora
