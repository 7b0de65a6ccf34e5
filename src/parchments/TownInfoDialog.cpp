/*
 * Shows one town's or pirate village's facts on a small parchment and keeps the one figure that
 * can change up to date. OpenFor fixes the place and its figure, sizes and centres the sheet and
 * hangs it and its close button on the top screen. While shown, Update works the figure out again
 * and asks for a repaint only when it differs, and Draw has Compose build the texts afresh from
 * the game state and that stored figure. Close undoes what OpenFor did, and m_shown guards both,
 * so a second opening or a second closing does nothing.
 */
#include "parchments/TownInfoDialog.h"
#include "common/InterfaceTexts.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/GoodsDisplayOrder.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/GoodMakers.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kAlignCentre = 3;
constexpr int kHeaderFont = 0;
constexpr uint32_t kBlack = 0xFF000000;


const std::string kHighHeader("\\f0_Producción (alta)"_cp);
const std::string kMediumHeader("\\f0_Producción (media)"_cp);

// Text beyond 255 characters is cut off. The values go through C varargs, so strings must be
// passed as c_str(); temporaries made in the call live long enough for that.
std::string Format(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string_view Adjective(int rank) { return StandingAdjective(rank); }

// The settlement (0 to 4) at a place of the chart (its table entry); the
// first settlement when none lies there.
int NestAt(const CGameState& state, int place) {
    // Remembers the first occupied slot on the way, so an unmatched place still yields a
    // settlement that exists; with no settlement at all the result is 0, and users of the slot
    // must cope with a null nest.
    int first = -1;
    for (int slot = 0; slot < CShipManager::kNestSlots; ++slot) {
        const CPirateNest* nest = state.ships.Nest(slot);
        if (!nest) continue;
        if (nest->site == place) return slot;
        if (first < 0) first = slot;
    }
    return std::max(first, 0);
}

// The pirate king of a settlement: his first and family names.
void PirateKingName(const CGameState& state, int nest, std::string& first, std::string& family) {
    const CPirateNest* n = state.ships.Nest(nest);
    uint8_t f = 0, g = 0;
    if (!n || !n->GetCaptainName(state.ships, f, g, state.names.FamilyCount())) {
        first.clear();
        family.clear();
        if (!n) return;
    }
    first = std::string(state.names.GetFirstName(f));
    family = std::string(state.names.GetFamilyName(g));
}

// A settlement's intact watchtowers (its storehouses standing) and the ships
// of its convoy and its harbour that guard it.
void PirateGuards(const CGameState& state, int nest, int& towers, int& ships) {
    towers = ships = 0;
    const CPirateNest* n = state.ships.Nest(nest);
    if (!n) return;
    n->ForEachItem([&](uint16_t, const CTownBuilding& b) {
        // A store still counts as a tower while its workLeft is below kDestroyed; from that value
        // on it guards nothing.
        if ((b.kind == CPirateNest::kStore || b.kind == CPirateNest::kRichStore) && b.workLeft < CPirateNest::kDestroyed)
            ++towers;
    });
    state.ships.Ships().ForEachInChain(n->harbour, &CShip::next, [&](uint16_t, const CShip&) { ++ships; });
    // The harbour chain and the convoy are counted separately and added; a village without a
    // convoy in use has just its harbour ships.
    if (const CConvoy* c = state.ships.GetConvoy(n->convoy); c && c->IsUsed()) ships += state.ships.CountConvoyShips(n->convoy);
}

// How much of a good the town makes: 2 high, 1 medium, 0 neither.
int Measure(const CTown& town, int good) {
    // The good's maker type decides the yardstick. Oil goes by the fishing yield: 0 gives 0, 1 to
    // 1000 give 1, 1001 gives 2. Other trade goods go by the workshop type's output: 200 gives 0,
    // 201 gives 1, 900 still 1 and 901 gives 2.
    const int maker = kGoodMakerType[static_cast<size_t>(good)];
    if (maker == kOilMaker) return town.fishingYield > CTownInfoDialog::kHighOil ? 2 : town.fishingYield > 0 ? 1 : 0;
    if (maker < kFirstTradeType) return 0;
    const int32_t output = town.production[static_cast<size_t>(maker)].typeEfficiency;
    return output > CTownInfoDialog::kHighOutput ? 2 : output > CTownInfoDialog::kMediumOutput ? 1 : 0;
}

std::string KindLine(uint32_t situation) {
    // The first matching bit wins, so the order of the tests matters: a situation with both 0x40
    // and 0x80 set reads as a "Ciudad". With none of the three bits the place is a plain trading
    // settlement.
    if (situation & 0x40) return std::string("\\f0_Ciudad hanseática"_cp);
    if (situation & 0x80) return std::string("\\f0_Oficina hanseática"_cp);
    if (situation & 0x20) return std::string("\\f0_Estación comercial hanseática"_cp);
    return "\\f0_Asentamiento comercial";
}

std::string MayorLine(const CGameState& state, const CTown& town) {
    const CNameLists& names = state.names;
    if (town.mayor < state.world.GetMerchantCount()) {
        const CMerchant& m = *state.world.GetMerchant(town.mayor);
        const bool male = (m.isMale & 1) != 0;
        // Only a place without any of the kind bits has a title that follows the mayor's sex;
        // elsewhere the title stays "Alcalde" and the article alone changes between "el" and "la".
        const char* format = (town.situation & TownSituation::kKindMask) ? "\\f1_Alcalde: %s %s %s %s"
                             : male ? "\\f1_Regidor de la ciudad: %s %s %s %s"
                                    : "\\f1_Regidora de la ciudad: %s %s %s %s";
        return Format(format, male ? "el" : "la", std::string(Adjective(m.GetRankValue())).c_str(),
                      std::string(m.GetFirstName(names)).c_str(), std::string(m.GetFamilyName(names)).c_str());
    }
    // A mayor value beyond the merchants names one of the four officials.
    const size_t slot = static_cast<size_t>((255 - town.mayor) % 4);
    // The slot counts down from 255: mayor 255 is official 0, 254 is 1, 253 is 2 and 252 is 3.
    // Officials have no merchant record, so their rank and name indices come from the town itself,
    // and the article is "el" throughout.
    return Format("\\f1_Alcalde: %s %s %s %s", "el", std::string(Adjective(town.councilRankValue[slot])).c_str(),
                  std::string(names.GetFirstName(town.officialFirstName[slot])).c_str(),
                  std::string(names.GetFamilyName(town.officialFamilyName[slot])).c_str());
}

} // namespace

CTownInfoDialog::CTownInfoDialog() : CDialogBG("CTownInfoDialog") { SetVisible(false); }

CTownInfoDialog::~CTownInfoDialog() {
    // The screen was handed plain pointers to the dialog and its button; without this it would
    // keep them after both are gone.
    if (m_shown) Close();
}

bool CTownInfoDialog::Load(std::string, int) {
    m_close.Load(CButtonTemplates::kScript, CButtonTemplates::kClose);
    SetVisible(false);
    return true;
}

// Spanish needs its own wording for one and for several, and the verb follows the total: one ship
// alone "vigila", while one tower and one ship together "protegen". Hence a sentence for each of
// none, one and many on both sides.
std::string CTownInfoDialog::GuardSentence(int towers, int ships) {
    if (towers == 0) {
        if (ships == 0) return {};
        if (ships == 1) return "Un barco vigila el puerto.";
        return Format("%d barcos vigilan el puerto.", ships);
    }
    if (towers == 1) {
        if (ships == 0) return "Una torre de vigilancia protege el puerto.";
        if (ships == 1) return "Una torre de vigilancia y un barco protegen el puerto.";
        return Format("Una torre de vigilancia y %d barcos protegen el puerto.", ships);
    }
    if (ships == 0) return Format("%d torres de vigilancia protegen el puerto.", towers);
    if (ships == 1) return Format("%d torres de vigilancia y un barco protegen el puerto.", towers);
    return Format("%d torres de vigilancia y %d barcos protegen el puerto.", towers, ships);
}

int32_t CTownInfoDialog::ShownFigure(const CGameState& state, int place, bool pirate, bool townViewShown) {
    if (pirate) {
        int towers = 0, ships = 0;
        PirateGuards(state, place, towers, ships);
        // Packs both counts into one number, so that Update can compare a village just as it
        // compares a town: 3 towers and 2 ships give 3 + 2 * 256 = 515. Each count keeps only its
        // low eight bits.
        return (towers & 0xFF) | (ships & 0xFF) << 8;
    }
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(place));
    if (!town) return 0;
    const int32_t people = std::max(town->population, 0);
    // Integer division drops the remainder, so 1234 people show as 1200 away from the town view
    // and 99 show as 0. Rounding also spares repaints, since small changes leave the figure as it
    // was.
    return townViewShown ? people : people / kChartRounding * kChartRounding;
}

CTownInfoDialog::Text CTownInfoDialog::Compose(const CGameState& state, int place, bool pirate, int32_t figure) {
    Text text;
    if (pirate) {
        std::string first, family;
        PirateKingName(state, place, first, family);
        text.title = Format("Poblado del rey pirata %s %s", first.c_str(), family.c_str());
        // Takes the packed figure apart again: 515 gives 3 towers and 2 ships.
        const std::string sentence = GuardSentence(figure & 0xFF, (figure >> 8) & 0xFF);
        if (!sentence.empty()) text.lines.push_back(sentence);
        return text;
    }
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(place));
    if (!town) return text;
    text.title = Format("Información sobre %s"_cp.data(), std::string(state.names.GetTownName(static_cast<uint32_t>(place))).c_str());
    text.lines.push_back(KindLine(town->situation));
    text.lines.push_back(Format("\\f1_Habitantes: %i", figure));
    text.lines.push_back(MayorLine(state, *town));
    // The headings go in before any goods, so a known town's lists are never empty. Draw relies on
    // this: an empty high list tells it that there is no production part to write.
    text.high.push_back(kHighHeader);
    text.medium.push_back(kMediumHeader);
    for (int i = 0; i < kTradeGoodsCount; ++i) {
        const int good = GoodsDisplayOrder[static_cast<size_t>(i)];
        if (good >= kTradeGoodsCount) continue;
        const int measure = Measure(*town, good);
        if (measure == 2) text.high.push_back("\\f1_" + std::string(GoodName(good)));
        else if (measure == 1) text.medium.push_back("\\f1_" + std::string(GoodName(good)));
    }
    return text;
}

void CTownInfoDialog::OpenFor(int place, bool pirate) {
    if (place < 0 || place > kMaxPlace || m_shown) return;
    const CGameState& state = TheSession().State();
    m_pirate = pirate;
    // For a pirate village m_place holds the settlement's slot from here on, not the chart place
    // passed in; ShownFigure and Compose expect the slot.
    m_place = static_cast<uint8_t>(pirate ? NestAt(state, place) : place);
    m_figure = ShownFigure(state, m_place, m_pirate, TownViewShown());

    // At least 1, so that the sheet keeps a size even if no tile size is known.
    const int tile = std::max(GetTileSize(), 1);
    const int width = kTilesAcross * tile;
    const int height = (pirate ? kPirateTilesDown : kTownTilesDown) * tile;
    FrameRect roller;
    // The rollers stand at both sides, outside the tiled paper, so the dialog becomes wider than
    // its tile map by twice a roller's width. Without a roller piece nothing is added.
    const int rollers = GetRollerPiece(0, roller) ? 2 * roller.width : 0;
    BuildTileMap(width, height, kScroll);
    SetSize(width + rollers, height, 0);
    const Rect view = CDialogParchment::GetViewArea();
    SetPos(view.left + (view.Width() - GetWidth()) / 2, view.top + (view.Height() - height) / 2, kDepth);
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen) screen->AddChild(this);
    CParchmentBase::Open();
    // Closing resets the button: every opening loads it afresh, or only the
    // first town shown would offer a way to close it.
    m_close.Load(CButtonTemplates::kScript, CButtonTemplates::kClose);
    // Measured from the bottom right corner, so this must follow SetSize and SetPos.
    m_close.SetPos(GetX() + GetWidth() - kCloseInset, GetY() + GetHeight() - kCloseInset, 0);
    m_close.SetVisible(true);
    if (screen) screen->AddChild(&m_close);
    SetVisible(true);
    m_shown = true;
}

bool CTownInfoDialog::TownViewShown() const { return Windows().IsOpen(WindowId::LightningView); }

void CTownInfoDialog::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // The comparison also catches a switch between town view and chart: with 1234 people the
    // figure goes from 1234 to 1200 and the dialog repaints, though the town itself is unchanged.
    const int32_t figure = ShownFigure(TheSession().State(), m_place, m_pirate, TownViewShown());
    if (figure != m_figure) {
        m_figure = figure;
        g_ScreenList.AddClipRect(ScreenArea());
    }
}

void CTownInfoDialog::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    const Text text = Compose(TheSession().State(), m_place, m_pirate, m_figure);
    IParchmentPainter& painter = ParchmentPainter();
    const int centre = p.x + GetWidth() / 2;
    // The highlight copy goes down first, one pixel right and below, so that the caption proper
    // lies over it and seems embossed.
    painter.Text(kCaptionFont, kAlignCentre, centre + 1, p.y + kTitleTop + 1, text.title, kCaptionHighlight);
    painter.Text(kCaptionFont, kAlignCentre, centre, p.y + kTitleTop, text.title, kCaptionText);
    const int left = p.x + kTextLeft;
    const int width = GetWidth() - 2 * kTextLeft;
    int y = p.y + kTextTop;
    for (const std::string& line : text.lines) y = m_text.Draw(line, left, y, width, 0, kBlack);
    if (text.high.empty()) return;
    y += kProductionGap;
    // Production lists longer than the dialog run on below it: the paper is
    // sized for the usual four or five goods a town makes well.
    int yHigh = y;
    for (const std::string& line : text.high) yHigh = m_text.Draw(line, left, yHigh, width, 0, kBlack);
    // The second column starts behind the first one's heading. With a heading 130 wide it begins
    // 130 + 20 = 150 right of the text margin, and its lines are 150 narrower, so both columns end
    // at the same right edge. The heading is measured without its font mark, which is not text.
    const int mediumLeft = left + DefaultTextMetrics().TextWidth(kHeaderFont, "Producción (alta)"_cp) + kProductionGap;
    int yMedium = y;
    for (const std::string& line : text.medium)
        yMedium = m_text.Draw(line, mediumLeft, yMedium, width - (mediumLeft - left), 0, kBlack);
}

void CTownInfoDialog::Close() {
    if (!m_shown) return;
    // Cleared before anything else, so a further call while closing returns at once.
    m_shown = false;
    CDialogBG::Close();
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(&m_close);
        screen->RemoveChild(this);
    }
    m_close.Reset();
    SetVisible(false);
}

// Touches the button alone; whether the dialog is shown does not change here.
void CTownInfoDialog::ReleaseControls() { m_close.Reset(); }

void CTownInfoDialog::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

} // namespace velmora
