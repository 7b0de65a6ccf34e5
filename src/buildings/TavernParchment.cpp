// The tavern window's frame: loading, a visit's opening and closing, the
// page switch, the portrait with its figure, and every frame's hand-over to
// the page shown. The sailors' and the captain's pages live in
// TavernCrewPages.cpp.
#include "buildings/TavernParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr int kTavernAmountFieldBox = 1;
constexpr int kTavernSpitPan = 64;
constexpr int kTavernSmallButton = 1;
// Besides the largest step button, the plus and minus buttons of the goods rows use this style.
constexpr int kTavernMaxButton = 2;
constexpr int kTavernFieldGap = 10;

// The supply contact, the trader, the arms dealer and the mission contact share one portrait, and
// with it one hole offset.
constexpr int kSupplyPortrait = 31011;
constexpr int kTraderPortrait = 31011;
constexpr int kSailorPortrait = 31009;
constexpr int kCaptainPortrait = 31008;
constexpr int kInformantPortrait = 31007;
constexpr int kTravellerPortrait = 31100;
constexpr int kDealerPortrait = 31011;
constexpr int kThiefPortrait = 31099;
constexpr int kPiratePortrait = 31010;
constexpr int kMissionPortrait = 31011;

using Info = CTavernParchment::PageInfo;
// The pages' captions are CP1252 at compile time.
constexpr std::string_view kTavernCaptions[CTavernParchment::kPersonPages] = {
    "Entregar suministros"_cp, "Aceptar oferta"_cp,   "Contratar marineros"_cp, "Contratar capitán"_cp,
    "Comprar información"_cp,  "Aceptar encargo"_cp,  ""_cp,                    "Realizar encargo"_cp,
    "Entregar barco"_cp,       ""_cp};

// The trader's destinations and the mission letter's caption come from
// their own pages; the table holds what every page shares.
const Info kTavernPages[CTavernParchment::kPersonPages] = {
    {kTavernCaptions[0].data(), kSupplyPortrait, CTavernParchment::kNoShips, 13, 14, 16},
    {kTavernCaptions[1].data(), kTraderPortrait, CTavernParchment::kNoShips, 13, 14, 15},
    {kTavernCaptions[2].data(), kSailorPortrait, CTavernParchment::kIdleShips, 0, 1, -1},
    {kTavernCaptions[3].data(), kCaptainPortrait, CTavernParchment::kShipsWithoutCaptain, 11, 12, 10},
    {kTavernCaptions[4].data(), kInformantPortrait, CTavernParchment::kNoShips, 2, 3, 12},
    {kTavernCaptions[5].data(), kTravellerPortrait, CTavernParchment::kIdleShips, 17, 18, 14},
    {kTavernCaptions[6].data(), kDealerPortrait, CTavernParchment::kShipsForArms, 13, 14, -1},
    {kTavernCaptions[7].data(), kThiefPortrait, CTavernParchment::kNoShips, 15, 16, 13},
    {kTavernCaptions[8].data(), kPiratePortrait, CTavernParchment::kShipsToHandOver, 4, 5, 11},
    {kTavernCaptions[9].data(), kMissionPortrait, CTavernParchment::kNoShips, 13, 14, 17},
};

// The person page a reply page belongs to.
int TavernPersonOf(int page) {
    switch (page) {
    case CTavernParchment::kCaptainReply: return CTavernParchment::kCaptainPage;
    case CTavernParchment::kPirateReply: return CTavernParchment::kPiratePage;
    case CTavernParchment::kInformantReply: return CTavernParchment::kInformantPage;
    case CTavernParchment::kThiefReply: return CTavernParchment::kThiefPage;
    case CTavernParchment::kTravellerReply: return CTavernParchment::kTravellerPage;
    case CTavernParchment::kTraderReply: return CTavernParchment::kTraderPage;
    case CTavernParchment::kSupplyReply: return CTavernParchment::kSupplyPage;
    case CTavernParchment::kMissionReply: return CTavernParchment::kMissionPage;
    default: return page >= 0 && page < CTavernParchment::kPersonPages ? page : -1;
    }
}

// Frames count from 0, so in a scene of 20 frames the end is frame 19. The figure must be playing
// this very scene.
bool TavernFigureAtEnd(const CInteriorAnimation& figure, int kind) {
    return figure.GetCurrentKind() == kind && figure.GetCurrentFrame() + 1 >= figure.GetFrameCount(kind);
}

} // namespace

const CTavernParchment::PageInfo& CTavernParchment::Info(int page) {
    // A page out of range is clamped to the first or last row and would silently show the wrong
    // person, so callers sort out invalid pages beforehand.
    return kTavernPages[std::clamp(page, 0, kPersonPages - 1)];
}

int CTavernParchment::PortraitOf(int page) {
    const int person = TavernPersonOf(page);
    // Portrait 0 stands for none.
    return person < 0 ? 0 : Info(person).portrait;
}

// Where the moving figure lies within its portrait, measured from the portrait's top left corner.
// It is chosen by portrait, not by page, so persons who share a picture share the place.
Point3 CTavernParchment::HoleOffset(int portrait) {
    switch (portrait) {
    case kCaptainPortrait: return {0, 0, 0};
    case kSailorPortrait: return {31, 0, 0};
    case kPiratePortrait: return {43, 8, 0};
    case kInformantPortrait: return {50, 13, 0};
    default: return {103, 0, 0};
    }
}

int CTavernParchment::IntroKindOf(int page) {
    const int person = TavernPersonOf(page);
    return person < 0 ? -1 : Info(person).introKind;
}

int CTavernParchment::IdleKindOf(int page) {
    const int person = TavernPersonOf(page);
    return person < 0 ? -1 : Info(person).idleKind;
}

CTavernParchment::CTavernParchment() : CBuildingParchment("CParchmentBase") {
    // The fields show values held in the cells, the first pair for the sailors' amount and count
    // left, the second for the supplies. Load binds them again after reading the boxes.
    m_amount.SetValue(&m_cells[0]);
    m_remaining.SetValue(&m_cells[1]);
    m_supplyRequest.SetValue(&m_supplyCells[0]);
    m_storage.SetValue(&m_supplyCells[1]);
}

// The controls handed to the base are members of this class and are destroyed before the base is.
// They have to be detached here, while they still exist.
CTavernParchment::~CTavernParchment() { DetachControls(); }

// ---- Loading ---------------------------------------------------------------

bool CTavernParchment::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    g_ResourceTable.LoadTexList(file, kPortraitList);
    // The settings are gathered in a fresh object and taken over whole, so a second load keeps
    // nothing of the first. A position that cannot be read keeps its default.
    Settings s;
    int32_t values[3] = {};
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", values)) s.actionPos = {values[0], values[1], values[2]};
    if (ScriptGetInt3(file, kSection, "Quantity2DPos", values)) s.quantityPos = {values[0], values[1], values[2]};
    // The 0 handed over is the fallback value for a missing key.
    auto id = [&](const char* key) { return g_ScriptCache.GetInt(kSection, key, 0, file); };
    s.crewIcon = id("CrewID");
    s.hullIcon = id("HerzID");
    s.skillsIcon = id("KapEigenID");
    s.goodsIcon = id("WarenID");
    s.captainIcon = id("KapitaenID");
    s.chart = id("ChartID");
    m_settings = s;
    for (CKestrelTextBox* box : {static_cast<CKestrelTextBox*>(&m_amount), &m_remaining,
                                 static_cast<CKestrelTextBox*>(&m_supplyRequest), &m_storage}) {
        box->Load(file, kTavernAmountFieldBox);
        box->SetFont(0);
    }
    m_remaining.SetTextColor(kInk);
    // The bindings are set once more after the boxes were loaded above.
    m_amount.SetValue(&m_cells[0]);
    m_remaining.SetValue(&m_cells[1]);
    m_supplyRequest.SetValue(&m_supplyCells[0]);
    m_storage.SetValue(&m_supplyCells[1]);
    // The cast to unsigned would turn a negative id into a huge number, so it is raised to 0
    // first.
    m_chart.Load(file, static_cast<unsigned>(std::max(s.chart, 0)));
    LoadListBar();
    // Without its section a loop stays empty and its page shows the figure alone.
    m_informantAnim.Load(file, kInformantAnimSection);
    m_captainAnim.Load(file, kCaptainAnimSection);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    // Open refuses to work until this is set, so it comes last, after the controls and lists are
    // ready.
    m_loaded = true;
    return true;
}

void CTavernParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    // A button added to the window has to be reset here and also listed in DealControls, which
    // decides what a page change hides.
    for (CKestrelButton* b : {&m_action, &m_shipPrev, &m_shipNext, &m_amountLess, &m_amountMore, &m_supplyMore,
                              &m_supplyLess, &m_talkOther})
        b->Reset();
    for (auto* row : {&m_buy, &m_sell, &m_steps})
        for (CKestrelButton& b : *row) b.Reset();
    for (CKestrelButton& b : m_range) b.Reset();
    m_amount.Reset();
    m_supplyRequest.Reset();
    m_remaining.Reset();
    m_storage.Reset();
    for (CListValue& c : m_cells) c = CListValue{};
    for (CListValue& c : m_supplyCells) c = CListValue{};
    m_shipList.clear();
    m_trader = TraderPage{};
    ReleaseInformantParts();
    // The figure belongs to a separate window, so its frames have to be freed explicitly. Close
    // does the same.
    if (auto* interiorAnimation = FindWindow<CInteriorAnimation>()) interiorAnimation->FreeFrames();
}

// ---- Reading the game ---------------------------------------------------------

const CTown* CTavernParchment::Town() const {
    // A negative town means none is set and must not reach the cast to unsigned.
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

const CShip* CTavernParchment::ChosenShip() const {
    return m_chosenShip >= 0 ? State().ships.GetShip(static_cast<uint16_t>(m_chosenShip)) : nullptr;
}

CBuildingMenu* CTavernParchment::TavernMenu() const { return dynamic_cast<CBuildingMenu*>(GetMenu()); }

int CTavernParchment::Details() const { return g_GameOptions.details; }

bool CTavernParchment::RefreshShipList(int mode) {
    std::vector<uint16_t> list;
    const CGameState& state = State();
    // With no town or no valid local merchant the list stays empty, which also clears the chosen
    // ship below.
    if (GetTown() >= 0 && LocalMerchant() < state.world.GetMerchantCount())
        if (auto found = state.ships.ListShipsInTown(state.world, static_cast<uint16_t>(LocalMerchant()),
                                                     static_cast<uint8_t>(GetTown()), mode))
            list = std::move(*found);
    // The result reports a change in the number of ships. A change of the chosen ship is handled
    // here by repainting its block.
    const bool changed = list.size() != m_shipList.size();
    m_shipList = std::move(list);
    // A ship that sailed, was sold or sank leaves the list: the page shows
    // the first one left, so that no deal names a ship outside it.
    const uint16_t kept = KeepShipInList(m_shipList, m_chosenShip < 0 ? kNoShip : static_cast<uint16_t>(m_chosenShip));
    if (kept != (m_chosenShip < 0 ? kNoShip : m_chosenShip)) RepaintShipBlock();
    // The window marks no ship with -1 while the ship helpers use kNoShip, so the value is
    // translated on the way in and out.
    m_chosenShip = kept == kNoShip ? -1 : kept;
    return changed;
}

void CTavernParchment::StepShip(bool forward) {
    if (m_shipList.empty()) return;
    // With no ship chosen yet, kNoShip goes in as the current one and the helper decides where to
    // begin.
    const uint16_t next = CycleShip(m_shipList, m_chosenShip < 0 ? kNoShip : static_cast<uint16_t>(m_chosenShip), forward);
    m_chosenShip = next == kNoShip ? -1 : next;
    RepaintShipBlock();
}

void CTavernParchment::RepaintShipBlock() const {
    // Only the strip from 60 above to 50 below the arrows' top is drawn again, across the full
    // width. Anything drawn for the ship outside it would stay stale.
    RepaintPart(0, kShipArrowsTop - 60, GetWidth(), kShipArrowsTop + 50);
}

// Reads the text as it stands in the field; an empty text or one that does not begin with a number
// counts as 0.
int CTavernParchment::GetRequested() const { return std::atoi(m_amount.GetText().c_str()); }

// ---- Opening and closing ----------------------------------------------------

void CTavernParchment::OpenOnPage(int page) {
    // SetPage ignores a closed window, and Open resets the page to none, so the window has to be
    // opened before the page is set.
    if (!IsShown()) Open();
    SetPage(page);
}

void CTavernParchment::Open() {
    // A second call during a visit does nothing, so the visit's draws and offers are not made
    // anew.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    const int w = GetWidth(), centre = w / 2;
    CopyButton(m_action, kActionStyle);
    PlaceControl(m_action, m_settings.actionPos[0], m_settings.actionPos[1]);
    CopyButton(m_talkOther, kActionStyle);
    m_talkOther.SetText("Hablar con otro");
    // The second button hangs below the first by that one's height and 20 more: an action button
    // at 300 and 30 high puts it at 350. The action button must have its style by then, since its
    // height is read.
    PlaceControl(m_talkOther, m_settings.actionPos[0], m_settings.actionPos[1] + m_action.GetHeight() + 20);
    for (size_t i = 0; i < m_buy.size(); ++i) {
        for (CKestrelButton* b : {&m_buy[i], &m_sell[i]}) {
            CopyButton(*b, kTavernMaxButton);
            // The plus and minus buttons and the amount arrows all get this type, unlike the ship
            // arrows, which keep the one from their template.
            b->SetType(CKestrelButton::kPermanent);
        }
        m_buy[i].SetText("+");
        m_sell[i].SetText("-");
    }
    CopyButton(m_shipPrev, kTavernSmallButton);
    m_shipPrev.SetText("<");
    CopyButton(m_shipNext, kTavernSmallButton);
    m_shipNext.SetText(">");
    for (CKestrelButton* b : {&m_amountLess, &m_amountMore, &m_supplyLess, &m_supplyMore}) {
        CopyButton(*b, kTavernSmallButton);
        b->SetType(CKestrelButton::kPermanent);
    }
    m_amountLess.SetText("<");
    m_amountMore.SetText(">");
    m_supplyLess.SetText("<");
    m_supplyMore.SetText(">");
    static const std::string kStepTexts[4] = {"1", "5", "50", std::string("Máx."_cp)};
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // The last of the four steps carries a word instead of a number and takes the other button
        // style.
        CopyButton(m_steps[i], i + 1 < m_steps.size() ? kTavernSmallButton : kTavernMaxButton);
        m_steps[i].SetText(kStepTexts[i]);
        m_steps[i].SetCheckText(kStepTexts[i]);
        m_steps[i].SetType(CKestrelButton::kCheck);
    }
    // The action buttons keep their template's captions' colours, which
    // read on the data set's dark plaques.
    for (CKestrelButton& b : m_range) CopyButton(b, kActionStyle);
    for (CDrawable* field : {static_cast<CDrawable*>(&m_amount), static_cast<CDrawable*>(&m_remaining),
                             static_cast<CDrawable*>(&m_supplyRequest), static_cast<CDrawable*>(&m_storage)})
        AddControl(*field);

    // The ship arrows under the ship block; the sailors' amount between its
    // arrows, the tavern's count left and the ship's right of them.
    PlaceControl(m_shipPrev, centre - m_shipPrev.GetWidth() - kShipBlockHalf, kShipArrowsTop);
    PlaceControl(m_shipNext, centre + kShipBlockHalf, kShipArrowsTop);
    PlaceControl(m_amountLess, centre - m_amountLess.GetWidth(), kAmountTop);
    PlaceControl(m_amountMore, centre + kTavernFieldGap, kAmountTop);
    // Worked outwards from the centre: with the centre at 200, arrows 20 wide and a count field 60
    // wide, the arrows stand at 180 and 210, the count at 110 and the amount at 240.
    PlaceControl(m_remaining, centre - m_amountLess.GetWidth() - kTavernFieldGap - m_remaining.GetWidth(), kAmountTop);
    PlaceControl(m_amount, centre + kTavernFieldGap + m_amountMore.GetWidth() + kTavernFieldGap, kAmountTop);
    m_amount.m_maximum = 0;
    m_amount.SetValue(0);
    m_chosenShip = -1;
    m_shipList.clear();
    m_replyName.clear();
    m_informantAnim.SetPos(centre + kInformantAnimX, kInformantAnimY);
    m_captainAnim.SetPos(centre + kCaptainAnimX, kCaptainAnimY);

    // The visit's own draws: they stay for the whole visit.
    CRand& draw = InterfaceRand();
    m_visit = static_cast<float>(draw.Next()) / 32768.0f;
    // The conversion cuts off the fraction, so the half added rounds to the nearest: a visit value
    // of 0 gives 10 men, 0.5 gives 15 and 0.96 gives 20.
    m_henchmen = static_cast<int>(m_visit * 10.0f + 10.5f);
    const CTown* town = Town();
    m_tavernCaptain = town ? town->FindTavernCaptain(State().ships, static_cast<uint16_t>(LocalMerchant())) : 0xFFFF;
    // The offers are prepared here and not in SetPage, so turning from person to person does not
    // prepare them again.
    PrepareVisitOffers();
    // The page is set directly, since SetPage would also repaint and look up offers. The controls
    // copied above are then hidden until a page shows its own.
    m_page = kNoPage;
    HideDealControls();
}

// Drops what belongs to the visit and frees the figure's frames, and closes the base last. A
// window that is not shown has nothing to drop.
void CTavernParchment::Close() {
    if (!IsShown()) return;
    m_amount.ClearKeyFocus();
    m_supplyRequest.ClearKeyFocus();
    m_shipList.clear();
    m_replyName.clear();
    m_trader = TraderPage{};
    ReleaseInformantParts();
    if (auto* interiorAnimation = FindWindow<CInteriorAnimation>()) interiorAnimation->FreeFrames();
    CBuildingParchment::Close();
}

void CTavernParchment::LeavePerson() {
    // The menu forgets its choice and its letter first; then the room's panel is opened again and
    // the window goes blank. Through the base class this reaches the tavern menu's own override.
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearAndRefresh();
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->Open();
    SetPage(kNoPage);
    Repaint();
}

// ---- Pages ------------------------------------------------------------------

std::vector<CDrawable*> CTavernParchment::DealControls() {
    // The controls that HideDealControls hides on a page change. One left out of this list would
    // stay visible on the next person's page.
    std::vector<CDrawable*> all = {&m_action,     &m_shipPrev,   &m_shipNext,   &m_amountLess, &m_amountMore,
                                   &m_supplyLess, &m_supplyMore, &m_talkOther,  &m_amount,     &m_remaining,
                                   &m_supplyRequest, &m_storage};
    for (auto* row : {&m_buy, &m_sell, &m_steps})
        for (CKestrelButton& b : *row) all.push_back(&b);
    for (CKestrelButton& b : m_range) all.push_back(&b);
    all.push_back(&m_list.m_scrollbar);
    return all;
}

void CTavernParchment::ShowShipArrows(bool shown) {
    for (CKestrelButton* b : {&m_shipPrev, &m_shipNext}) {
        b->SetVisible(shown);
        // With a single ship the arrows are shown but disabled, as there is nothing to step to.
        b->Enable(shown && m_shipList.size() > 1);
    }
}

void CTavernParchment::HideDealControls() {
    for (CDrawable* c : DealControls()) c->SetVisible(false);
    const int centre = GetWidth() / 2;
    // The arrows go back to their usual place too, so that a page may move them without affecting
    // the next.
    PlaceControl(m_shipPrev, centre - m_shipPrev.GetWidth() - kShipBlockHalf, kShipArrowsTop);
    PlaceControl(m_shipNext, centre + kShipBlockHalf, kShipArrowsTop);
}

void CTavernParchment::SetPage(int page) {
    // Only kNoPage and the persons' own pages are accepted. Reply pages are entered by writing
    // m_page directly, as the mission's answer does, which keeps the state gathered for the reply.
    if (!IsShown() || page < kNoPage || page >= kPersonPages) return;
    m_page = page;
    m_chosenShip = -1;
    m_officeChosen = false;
    m_trader.decided = m_trader.inConvoy = false;
    GetCloseButton().SetVisible(true);
    // Every control of the last page goes first, so that none stays.
    HideDealControls();
    // This has to follow the hiding, which would take the button away again, and needs m_page
    // already set, because only the mission page may show it.
    OfferNextLetter();
    m_shipList.clear();
    if (page < 0) {
        Repaint();
        return;
    }
    const PageInfo& info = Info(page);
    // The table's caption is the starting point; a person with an empty one, such as the arms
    // dealer, gets his text elsewhere if he shows the button.
    m_action.SetText(info.caption);
    m_action.Enable(true);
    for (CKestrelButton& b : m_range) b.Enable(true);
    int pw = 0, ph = 0;
    PictureSize(info.portrait, 0, pw, ph);
    // The room's panel leaves out the place of the portrait, centred across the window: a picture
    // 200 wide in a window of 400 spans 100 to 300. DrawPortrait uses the same centring and top,
    // and the two must agree.
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetHole(Rect{(kWidth - pw) / 2, kPortraitTop, (kWidth - pw) / 2 + pw, kPortraitTop + ph});
    if (info.shipMode != kNoShips) RefreshShipList(info.shipMode);
    switch (page) {
    case kSailorsPage:
        // A fresh state for each visit to the page, so nothing entered earlier is carried over.
        m_sailors = SailorsPage{};
        m_sailors.loopUntil = GetGameClock() + kSailorLoopMs;
        break;
    case kCaptainPage:
        m_captain = CaptainPage{};
        if (const CTown* town = Town())
            m_tavernCaptain = town->FindTavernCaptain(State().ships, static_cast<uint16_t>(LocalMerchant()));
        break;
    case kArmsPage: EnterArmsPage(); break;
    case kSupplyPage: EnterSupplyPage(); break;
    case kTraderPage: EnterTraderPage(); break;
    case kInformantPage:
    // These two pages need just the action button, which was hidden with the others above.
    case kThiefPage: m_action.SetVisible(true); break;
    default: break;
    }
    // Called for each person page, so it has to sort out by itself which ones concern it.
    PrepareInformantPage(page);
    // The figure walks in, unless it already stands there.
    if (CInteriorAnimation* figure = FindWindow<CInteriorAnimation>(); figure && Details() != 0) {
        // Persons with the same scenes count as the same figure: going from the trader to the arms
        // dealer, both with scenes 13 and 14, does not play the entrance again. The sailor's
        // spitting is an extra scene of his that counts as standing there.
        const int kind = figure->GetCurrentKind();
        const bool shown = kind == info.introKind || kind == info.idleKind ||
                           (page == kSailorsPage && kind == kSailorSpitsKind);
        if (!shown) figure->Play(info.introKind, *this);
    }
    Repaint();
}

void CTavernParchment::PrepareVisitOffers() {
    PrepareArmsDealer();
    PrepareTrader();
    PrepareSupply();
    PrepareInformantVisit();
}

// The captain and the informant have a second animation beside the figure, which runs on through
// their reply pages. Other pages have none.
const C2DAnimation* CTavernParchment::SideAnimation() const {
    switch (m_page) {
    case kCaptainPage:
    case kCaptainReply: return &m_captainAnim;
    case kInformantPage:
    case kInformantReply: return &m_informantAnim;
    default: return nullptr;
    }
}

C2DAnimation* CTavernParchment::PageLoop() {
    // Shares the choice with the const method. The cast is allowed because this method is not
    // const, so the member behind the pointer is not either.
    return const_cast<C2DAnimation*>(std::as_const(*this).SideAnimation());
}

void CTavernParchment::RunSideAnimations() {
    C2DAnimation* loop = PageLoop();
    // A loop whose section was missing has no sequences and is left alone.
    if (!loop || loop->GetSequenceCount() == 0) return;
    if (!loop->IsRunning()) loop->Start(true, true);
    // Its picture changes on the clock, not with the page: its own place
    // is drawn again each frame.
    Point3 size;
    loop->GetSize3(size);
    RepaintPart(loop->GetX(), loop->GetY(), loop->GetX() + size.x, loop->GetY() + size.y);
}

void CTavernParchment::UpdateLaterPage() {
    // The informant's part is asked first and answers true when the page was his to handle; only
    // then is the rest skipped.
    if (UpdateInformantPages()) return;
    switch (m_page) {
    case kSupplyPage: OnDeliverSupplies(); break;
    case kTraderPage: OnTraderDeal(); break;
    case kArmsPage: OnArmsDeal(); break;
    default: break;
    }
}

void CTavernParchment::DrawLaterPage(std::vector<Line>& lines) const {
    // Asked in the same order as in UpdateLaterPage, so updating and drawing agree on whose page
    // it is.
    if (DrawInformantPages(lines)) return;
    switch (m_page) {
    case kSupplyPage: DrawSupplierPage(lines); break;
    case kTraderPage: DrawTraderOffer(lines); break;
    case kArmsPage: DrawArmsDealerPage(lines); break;
    case kTraderReply: DrawTraderAnswer(lines); break;
    case kSupplyReply: DrawSupplierAnswer(lines); break;
    default: break;
    }
}

void CTavernParchment::Update() {
    if (!IsShown()) return;
    switch (m_page) {
    case kSailorsPage: OnHireSailors(); break;
    case kCaptainPage: OnHireCaptain(); break;
    default:
        // Reply pages lie beyond the persons' pages and so run no deal, while their text, figure
        // and base handling go on below.
        if (m_page >= 0 && m_page < kPersonPages) UpdateLaterPage();
        break;
    }
    ScrollInformantText();
    // The figure follows after the deals, so a page turned by a deal in this update already
    // decides which scene plays.
    UpdateFigure();
    CBuildingParchment::Update();
}

// ---- The figure ------------------------------------------------------------------

void CTavernParchment::UpdateFigure() {
    CInteriorAnimation* figure = FindWindow<CInteriorAnimation>();
    // With details at 0 there is no moving figure, and the side animations run from here stand
    // still as well.
    if (!figure || Details() == 0 || m_page < 0 || m_page >= kPages) return;
    if (m_page == kSailorsPage) {
        UpdateSailorsFigure();
        return;
    }
    const int intro = IntroKindOf(m_page), idle = IdleKindOf(m_page);
    // The traveller's idle scene runs back and forth, while the others start over from the
    // beginning.
    const bool pingPong = m_page == kTravellerPage || m_page == kTravellerReply;
    int kind = figure->GetCurrentKind();
    // A scene belonging to somebody else is replaced by this person's entrance. This also catches
    // pages that did not start one in SetPage.
    if (kind != intro && kind != idle) {
        figure->Play(intro, *this);
        kind = intro;
    }
    // One more frame loads each update, so a scene streams in while shown.
    figure->LoadNextFrame(kind);
    if (kind == intro) {
        figure->Update(intro, false, false);
        // The entrance plays once and hands over at its last frame; the idle scene is advanced
        // from the next update on.
        if (TavernFigureAtEnd(*figure, intro)) figure->Play(idle, *this);
    } else {
        figure->Update(idle, !pingPong, pingPong);
    }
    RunSideAnimations();
}

// The sailor has three scenes where others have two: he enters, loops for a set time, spits once
// and returns to the loop with a new time. UpdateFigure has made sure the figure's window exists
// before calling this.
void CTavernParchment::UpdateSailorsFigure() {
    CInteriorAnimation& figure = *FindWindow<CInteriorAnimation>();
    const uint32_t now = GetGameClock();
    int kind = figure.GetCurrentKind();
    if (kind != kSailorStartKind && kind != kSailorLoopKind && kind != kSailorSpitsKind) {
        figure.Play(kSailorStartKind, *this);
        kind = kSailorStartKind;
    }
    figure.LoadNextFrame(kind);
    if (kind == kSailorStartKind) {
        figure.Update(kind, false, false);
        if (TavernFigureAtEnd(figure, kind)) {
            figure.Play(kSailorLoopKind, *this);
            // The time starts when the loop does, replacing the value SetPage gave while he was
            // still to come in.
            m_sailors.loopUntil = now + kSailorLoopMs;
        }
    } else if (kind == kSailorLoopKind) {
        // He loops at least his time and spits only at the end of a loop.
        if (TavernFigureAtEnd(figure, kind) && static_cast<int32_t>(now - m_sailors.loopUntil) >= 0) {
            // The signed difference in the test above holds even when the 32-bit clock wraps: a
            // limit of 0xFFFFFFFB and a clock of 5 give 10, so the time is up.
            figure.Play(kSailorSpitsKind, *this);
            // He spits audibly only when no other sample is playing, so the sound never lies over
            // another.
            if (g_SoundManager && g_SoundManager->CountPlayingSamples() == 0)
                g_SoundManager->PlaySample(kSpitSample, false, false, -1, kTavernSpitPan, false, false);
        } else {
            figure.Update(kind, true, false);
        }
    } else {
        figure.Update(kind, false, false);
        if (TavernFigureAtEnd(figure, kind)) {
            figure.Play(kSailorLoopKind, *this);
            // Without a new limit the old one would already be over, and he would spit again after
            // a single loop.
            m_sailors.loopUntil = now + kSailorLoopMs;
        }
    }
}

// ---- Drawing --------------------------------------------------------------------

Rect CTavernParchment::PortraitHole() const {
    const CInteriorAnimation* figure = FindWindow<CInteriorAnimation>();
    // An empty rectangle means there is no figure to leave room for: no window, details at 0, no
    // page, or no bitmap ready to show yet.
    if (!figure || Details() == 0 || m_page < 0) return Rect{};
    const int bitmap = figure->GetShownBitmap();
    RdxTextureInfo info{};
    if (bitmap == 0 || !rdx_GetTextureInfo(bitmap, &info)) return Rect{};
    const Point3 at = HoleOffset(PortraitOf(m_page));
    // The hole takes the size of the bitmap shown, in the portrait's own coordinates: a sailor's
    // bitmap of 120 by 150 gives 31, 0 to 151, 150.
    return Rect{at.x, at.y, at.x + info.width, at.y + info.height};
}

void CTavernParchment::DrawPortrait(Point3 at) const {
    const int portrait = PortraitOf(m_page);
    int texture = 0;
    FrameRect r;
    // A portrait the data lacks leaves its place empty; the page still shows.
    if (!g_ResourceTable.GetFrame(portrait, 0, &texture, r) || texture == 0) return;
    const int x = at.x + (GetWidth() - r.width) / 2, y = at.y + kPortraitTop;
    // The portrait is drawn around the figure's place and the figure afterwards, so the still
    // picture does not cover the moving one.
    DrawPictureAroundHole(texture, r, x, y, PortraitHole());
    if (auto* interiorAnimation = FindWindow<CInteriorAnimation>(); interiorAnimation && Details() != 0) interiorAnimation->Draw();
}

std::vector<CTavernParchment::Line> CTavernParchment::PageLines() const {
    // The list is built anew on each draw, so the texts follow the game state without being
    // stored.
    std::vector<Line> lines;
    switch (m_page) {
    case kSailorsPage: DrawSailorsPage(lines); break;
    case kCaptainPage: DrawCaptainOffer(lines); break;
    case kCaptainReply: DrawCaptainHired(lines); break;
    default:
        // Unlike in Update, the reply pages are included here, as they have text to show even
        // though they run no deal.
        if (m_page >= 0 && m_page < kPages) DrawLaterPage(lines);
        break;
    }
    return lines;
}

void CTavernParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    const Point3 at{GetX() + origin.x, GetY() + origin.y, 0};
    IParchmentPainter& painter = ParchmentPainter();
    // Nothing has been changed up to this point, so leaving early needs no restoring.
    if (!painter.IsInClip(Rect{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()})) return;
    // The drawing below may change this shared colour, so it is kept and put back at the end for
    // whatever is drawn next.
    const uint32_t colour = rdx_GetConstantColor();
    // Until a person is chosen the room itself shows, with its guests.
    if (m_page >= 0 && m_page < kPages) {
        // Drawn from back to front: paper, portrait with figure, side animation, decorations, and
        // the text on top. Changing the order would cover parts.
        DrawPaper(at);
        DrawPortrait(at);
        if (C2DAnimation* loop = PageLoop(); loop && loop->IsRunning()) loop->Draw(frame, at);
        if (auto* interiorAnimation = FindWindow<CInteriorAnimation>()) interiorAnimation->DrawDecorations(*this);
        for (const Line& line : PageLines()) {
            // The first test that fits decides how a line is drawn. A mission's title has font -1
            // and becomes the caption, its body has a width and is set as markup, and a line with
            // neither is plain text. The caption is drawn without using the line's position.
            if (line.icon != 0) DrawPicture(line.icon, line.iconFrame, line.x + origin.x, line.y + origin.y);
            else if (line.font < 0) DrawCaption(line.text);
            else if (line.width > 0) DrawMarkup(line, origin);
            else painter.Text(line.font, line.align, line.x + origin.x, line.y + origin.y, line.text, line.colour);
        }
    }
    rdx_SetConstantColor(colour);
}

} // namespace velmora
