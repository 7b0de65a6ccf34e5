// The ship side menu: its settings and controls, the selection it owns, the
// page it chooses for a selection, and the page buttons each page allows.
#include "sidemenus/SideMenuShip.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/Session.h"
#include "2DLib/TextLayout.h"
#include "parchments/DialogParchment.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "battles/SeaBattle.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// Settings keys of the pictures, in the order of the menu's picture table.
constexpr const char* kPictureKeys[] = {
    "KnotenTexID",       "KugelBigTexID",     "KugelSmallTexID",  "CrewSmallTexID",   "SunkenTexID",
    "SailingTexID",      "AnchorTexID",       "WeaponsTexID",     "MegaFassTexID",    "MegaFassWhiteTexID",
    "FassTexID",         "LastTexID",         "WarenwertTexID",   "KaptainTexID",     "RepairTexID",
    "MoralHeuerTexID",   "BonusTexID",        "WaffenTexID",      "LagerTexID",       "DeckTexID",
    "SchniggeTexID",     "KraierTexID",       "KoggeTexID",       "HolkTexID",        "SchniggeTex2ID",
    "KraierTex2ID",      "KoggeTex2ID",       "HolkTex2ID",       "SchniggeBackTexID", "KraierBackTexID",
    "KoggeBackTexID",    "HolkBackTexID",     "MaskeTexID",       "PiratTexID",       "AutoTradeTexID"};

// Button keys of the page buttons, in PageButton order, and their positions.
constexpr const char* kPageButtonKeys[] = {"GoodsBtnID",          "CrewBtnID",           "DeckBtnID",
                                           "KonvoiBuildBtnID",    "KonvoiDissolveBtnID", "AutoTradeBtnID",
                                           "KonvoiShowBtnID"};
// Load walks these keys and kPageButtonKeys with the same index, so both tables must keep
// PageButton order. The positions read through them last only until the OnMoved call at the end of
// Load, which lays the buttons out itself.
constexpr const char* kPageButtonPosKeys[] = {"Goods2DPos",          "Crew2DPos",           "Deck2DPos",
                                              "KonvoiBuild2DPos",    "KonvoiDissolve2DPos", "AutoTrade2DPos",
                                              "KonvoiShow2DPos"};

// States of a ship that no longer counts in a convoy's member list.
constexpr uint16_t kFirstGoneState = 23;

// The route toggle: the smallest text button, beside the route chart's
// heading, 90 pixels below the menu's top.
constexpr int kRouteToggleTemplate = 0;
constexpr int kRouteToggleX = 204;
constexpr int kRouteRowsTop = 90;

// A battle counts as soon as the local merchant is one of its participants, whoever else fights in
// it. Empty battle slots are skipped. CanSelectShip uses this to lock ship selection as a whole.
bool IsSeaBattleRunningForLocalPlayer() {
    const CGameSession& session = TheSession();
    const CSeaBattleList& battles = session.State().battles;
    for (uint8_t i = 0; i < battles.UsedCount(); ++i)
        if (const CSeaBattle* battle = battles.Battle(i))
            for (uint8_t p = 0; p < battle->participantCount; ++p)
                if (battle->participantMerchant[p] == session.localMerchant) return true;
    return false;
}

void CloseCreateConvoyDialog() {
    if (auto* convoy = FindWindow<CCreateKonvoiParchment>(); convoy && convoy->IsShown()) convoy->Close();
}

void CloseTradeWindow() {
    // Closing takes the window off the open list: walk a copy.
    const std::vector<CParchmentBase*> open = CParchmentBase::GetOpenList();
    for (CParchmentBase* p : open)
        if (auto* trade = dynamic_cast<CTradeParchment*>(p)) trade->Close();
}

// The asker is compared by address, so a question that another menu put up stays open when this
// one slides out.
void CloseConvoyQuestion(const void* menu) {
    if (auto* dialog = FindWindow<CDialogParchment>(); dialog && dialog->IsShown() && dialog->GetAsker() == menu)
        dialog->Close();
}

// The template a text button takes for its caption in the font.
int ShipMenuTemplateForCaption(int font, const std::string& caption) {
    // The caption is measured with two blanks in front, so the template chosen is wide enough for
    // the text plus that margin.
    return CButtonTemplates::ForCaptionWidth(DefaultTextMetrics().TextWidth(font, "  " + caption));
}

Point3 ReadPos(const std::string& file, const std::string& section, const char* key) {
    int32_t v[3] = {0, 0, 0};
    ScriptGetInt3(file, section, key, v);
    return {v[0], v[1], v[2]};
}

// True only when both bits are set: state 20 (0x14) passes, 4 and 16 do not. EnablePageButtons
// keeps the leave-convoy button grey for such states.
bool BothBits(uint16_t state) { return (state & 0x04) && (state & 0x10); }

} // namespace

CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") { Reset(); }
CSideMenu_Ship::CSideMenu_Ship(const char* className) : CMenuBase(className) { Reset(); }

CSideMenu_Ship::~CSideMenu_Ship() {
    // The screen is given pointers to buttons that are members of this object, so they must be
    // taken off it before the members are destroyed. Reset does not do this itself.
    AttachControls(false);
    Reset();
}

// Puts selection, page, tab and cached figures back to their starting values; both constructors
// and the destructor run it. It leaves m_controlsAdded, m_screen and the loaded pictures alone, so
// it is no substitute for AttachControls(false).
void CSideMenu_Ship::Reset() {
    m_selection = {};
    CMenuBase::Reset();
    m_page = kFleetPage;
    m_tab = kGoodsTab;
    // -1 can match no ship index, so ShowSelection finds no closing slide to turn round.
    m_shownShip = -1;
    m_convoy = 0xFFFF;
    m_member = 0;
    m_localCapacity = 0;
    m_detailsVisible = true;
    m_departureText.clear();
    m_goods = {};
    // -1 marks the goods rows as not yet worked out. ShowTabControls clamps it to 0 before giving
    // it to the scroll list.
    m_goodsRows = -1;
    m_crewTotal = m_strengthTotal = m_spaceTotal = m_loadTotal = 0;
    m_condition = m_repairDays = m_travelDays = 0;
    m_hoveredRow = m_pressedRow = -1;
    m_summary = {};
    m_swayX = m_swayY = 0;
    m_nextSway = 0;
    for (CKestrelButton& b : m_pageButtons) b.Reset();
    m_fireButton.Reset();
    m_routeToggle.Reset();
    for (CKestrelButton& b : m_crewButtons) b.Reset();
    for (CKestrelButton& b : m_tradeRadios) b.Reset();
    m_sailorsBox.Reset();
    m_tradeMode = -1;
    m_captainYears = -1;
    m_captainSkills = {};
    m_hadCaptain = false;
    m_deckActor = 0xFFFF;
    m_hoveredCell = m_orderedCell = m_currentCell = kNoCell;
    m_reloadOffsets = {};
    m_listChart.SetRowCount(0);
    m_goodsChart.SetRowCount(0);
    m_routeChart.SetRowCount(0);
    m_listScroll.Reset();
    m_goodsScroll.Reset();
    ResetRouteTab();
}

// Takes an index in kPictureKeys order. Negative or too large indices give null, and so does every
// index before Load has filled the table.
CPackedTexture* CSideMenu_Ship::Pic(int which) const {
    return which >= 0 && static_cast<size_t>(which) < m_pictures.size() ? m_pictures[static_cast<size_t>(which)]
                                                                          : nullptr;
}

// Reads the menu's settings from one numbered section of the script file. The order matters: the
// list chart must be loaded before the captions are measured in its row font, and size and buttons
// must be set before OnMoved spreads the buttons over the menu's width.
bool CSideMenu_Ship::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    const std::string sec = name;
    auto num = [&](const char* key) { return g_ScriptCache.GetInt(sec, key, 0, file); };
    auto str = [&](const char* key) { return g_ScriptCache.GetString(sec, key, kDefaultScriptFile, file); };
    // The menu is as large as its parchment.
    const Point3 size = ReadPos(file, sec, "Size");
    SetSize(std::max(size.x, 0), std::max(size.y, 0), 0);

    const std::string buttons = str("BtnFile");
    for (int i = 0; i < kPageButtonCount; ++i) {
        CKestrelButton& b = m_pageButtons[static_cast<size_t>(i)];
        b.Load(buttons, num(kPageButtonKeys[i]));
        const Point3 p = ReadPos(file, sec, kPageButtonPosKeys[i]);
        b.SetPos(p.x, p.y, p.z);
    }
    m_fireButton.Load(buttons, num("FireButtonBtnID"));
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(kRouteToggleTemplate).CopyTo(m_routeToggle);
    // The crew controls: "-" and "+" repeat while held; the dismissals and
    // the flag take the template their caption needs.
    for (int b : {kMinusBtn, kPlusBtn}) {
        CKestrelButton& button = m_crewButtons[static_cast<size_t>(b)];
        templates.Get(1).CopyTo(button);
        button.SetType(CKestrelButton::kPermanent);
        button.SetText(b == kMinusBtn ? "-" : "+");
    }
    m_sailorsBox.Load(file, num("MatrosenEntlassenBtnID"));
    m_sailorsBox.SetMinimum(0);
    for (CKestrelButton& radio : m_tradeRadios) {
        templates.Get(4).CopyTo(radio);
        radio.SetType(CKestrelButton::kCheck);
    }
    // Each radio is bound to the address of its own slot, so m_tradeRadioValues has to stay in
    // place as long as the radios do.
    for (int i = 0; i < kTradeRadioCount; ++i)
        m_tradeRadios[static_cast<size_t>(i)].BindValue(&m_tradeRadioValues[static_cast<size_t>(i)]);
    const std::string scrollFile = str("ScrollbarFile");
    for (CScrollList* list : {&m_listScroll, &m_goodsScroll}) list->m_scrollbar.Load(scrollFile, num("ScrollbarID"));
    m_listChart.Load(file, static_cast<unsigned>(num("ChartID")));
    m_goodsChart.Load(file, static_cast<unsigned>(num("GoodsChartID")));
    m_routeChart.Load(file, static_cast<unsigned>(num("AutoTradeChartID")));
    // The font comes from the list chart loaded just above; a negative font number is raised to 0
    // before it is used for measuring.
    const int captionFont = std::max(m_listChart.GetRowFont(), 0);
    const std::string dismissSailors = "Despedir marineros", dismissCaptain = std::string("Despedir capitán"_cp);
    templates.Get(ShipMenuTemplateForCaption(captionFont, dismissSailors)).CopyTo(m_crewButtons[kDismissBtn]);
    m_crewButtons[kDismissBtn].SetText(dismissSailors);
    // The template is chosen for the longer captain caption and shared with the pirate button.
    // Both buttons thus match in size, and the pirate button has room for either of its captions,
    // which ShowTabControls swaps.
    const int captainTemplate = ShipMenuTemplateForCaption(captionFont, dismissCaptain);
    templates.Get(captainTemplate).CopyTo(m_crewButtons[kCaptainBtn]);
    m_crewButtons[kCaptainBtn].SetText(dismissCaptain);
    templates.Get(captainTemplate).CopyTo(m_crewButtons[kPirateBtn]);
    m_crewButtons[kPirateBtn].SetText("Pirata");

    // Emptied first so that a second Load does not append to the old pictures and shift the
    // indices Pic relies on.
    m_pictures.clear();
    for (const char* key : kPictureKeys) m_pictures.push_back(g_ResourceTable.FindByID(num(key)));
    m_deckTopLine = static_cast<uint16_t>(num("DeckTopLine"));
    m_deckBottomLine = static_cast<uint16_t>(num("DeckBottomLine"));
    m_textX = num("TextXOffset");
    m_headFont = num("ShipInfoHeadFontID");
    m_crewColour = static_cast<uint32_t>(num("WeaponsCrewColor"));
    m_goodsColour = static_cast<uint32_t>(num("GoodsColor"));
    m_symbolSpacing = num("ShipInfoSymbolSpacing");
    // The same key was read above as the position of the deck page button; here the value is kept
    // for the menu's own use.
    m_deckPos = ReadPos(file, sec, "Deck2DPos");
    m_knotenPos = ReadPos(file, sec, "Knoten2DPos");
    m_heuerPos = ReadPos(file, sec, "Heuer2DPos");
    m_moralPos = ReadPos(file, sec, "Moral2DPos");
    m_dismissPos = ReadPos(file, sec, "MatrosenEntlassen2DPos");
    LoadRouteTab(file, sec);
    // Comes last because it needs the menu's size and the widths of the loaded buttons.
    OnMoved();
    return true;
}

void CSideMenu_Ship::InitButtonTexts() {
    // Only these two radios have a fixed caption. The other two name a ship or a convoy, so
    // SlideIn sets them once the page is known. Both the plain and the checked text are set, so
    // the caption stays the same when a radio is ticked.
    m_tradeRadios[kTownOfficeRadio].SetText("Ciudad <-> Oficina");
    m_tradeRadios[kTownOfficeRadio].SetCheckText("Ciudad <-> Oficina");
    m_tradeRadios[kWeaponsRadio].SetText("Armamento");
    m_tradeRadios[kWeaponsRadio].SetCheckText("Armamento");
    // Each chart takes as many rows as fit below its heading, and on the
    // screen: on a small one the menu reaches below its bottom edge, and
    // rows there could be neither seen nor clicked (the scroll bar takes
    // the rest).
    int height = GetHeight();
    // With the menu's top at 200 on a screen 768 high, a menu of 600 counts as 568 high.
    if (g_ScreenHeight > 0) height = std::min(height, g_ScreenHeight - GetOrigin().y);
    for (CParchmentChart* chart : {&m_listChart, &m_goodsChart, &m_routeChart}) {
        // A row takes its height plus the spacing below it. With 300 pixels of room and a step of
        // 18 the chart gets 16 rows, the partial one being dropped. A step of 0 gives no rows
        // rather than a division by zero, and negative room is raised to 0.
        const int step = chart->GetRowHeight() + chart->GetRowSpacing();
        const int room = height - chart->GetPosition().y - chart->GetHeadHeight();
        chart->SetRowCount(step > 0 ? std::max(room / step, 0) : 0);
    }
}

void CSideMenu_Ship::OnMoved() {
    // The page buttons lie evenly along the carved side-menu row above the
    // menu, whatever the settings place them at.
    Point3 origin = GetOrigin();
    const int rowHeight = GetRowAnimHeight();
    // Centres the buttons in the row above the menu. With a row of 40 and buttons of 30 the origin
    // moves up 40 - 5 = 35, which leaves 5 pixels above and 5 below them.
    origin.y -= rowHeight - (rowHeight - m_pageButtons[kGoodsBtn].GetHeight()) / 2;
    int widths = 0;
    for (int b : {kGoodsBtn, kCrewBtn, kDeckBtn, kFormConvoyBtn, kLeaveConvoyBtn, kRouteBtn})
        widths += m_pageButtons[static_cast<size_t>(b)].GetWidth();
    // Six buttons have seven gaps, counting both ends. A width of 284 with 240 taken by buttons
    // leaves 44, so each gap is 6 and the 2 pixels left over fall at the right end.
    const int gap = (GetOriginWidth() - widths) / 7;
    int x = origin.x + gap;
    for (int b : {kGoodsBtn, kCrewBtn, kDeckBtn, kFormConvoyBtn, kLeaveConvoyBtn, kRouteBtn}) {
        CKestrelButton& button = m_pageButtons[static_cast<size_t>(b)];
        button.SetPos(x, origin.y, origin.z);
        x += button.GetWidth() + gap;
    }
    // The show-convoy button shares the place of the form-convoy button. That works because
    // EnablePageButtons makes at most one of the two visible on any page; a change there must keep
    // this so.
    Point3 form;
    m_pageButtons[kFormConvoyBtn].GetPos3(form);
    m_pageButtons[kShowConvoyBtn].SetPos3(form);
}

// --- selection ---

const CShip* CSideMenu_Ship::FirstShip() const {
    return m_selection.ships.empty() ? nullptr : TheSession().State().ships.GetShip(m_selection.ships[0]);
}

// 0xFFFF stands for no ship, as it does in CurrentMember when the selection is empty.
uint16_t CSideMenu_Ship::FirstIndex() const { return m_selection.ships.empty() ? 0xFFFF : m_selection.ships[0]; }

// The member the convoy pages work with. RefreshConvoyMembers points m_member at the lead ship; an
// index outside the selection falls back to the first ship.
uint16_t CSideMenu_Ship::CurrentMember() const {
    if (m_member < 0 || m_member >= m_selection.Count()) return FirstIndex();
    return m_selection.ships[static_cast<size_t>(m_member)];
}

bool CSideMenu_Ship::IsLocal(const CShip& ship) const {
    return ship.owner == TheSession().State().seat.localMerchant;
}

// Orders by the bytes of the name, so capitals come before small letters. An index without a ship
// counts as an empty name and sorts to the front, and the stable sort keeps ships of the same name
// in their incoming order.
void CSideMenu_Ship::SortByName(std::vector<uint16_t>& ships) const {
    const CShipManager& sm = TheSession().State().ships;
    auto name = [&](uint16_t i) -> const char* {
        const CShip* s = sm.GetShip(i);
        return s ? s->name : "";
    };
    std::stable_sort(ships.begin(), ships.end(),
                     [&](uint16_t a, uint16_t b) { return std::strcmp(name(a), name(b)) < 0; });
}

void CSideMenu_Ship::TakeSelection(ShipSelection selection) { m_selection = std::move(selection); }

void CSideMenu_Ship::TurnSlideRound() {
    // The base turns a closing slide round from where it is for the same
    // opener.
    Toggle(this, GetOpener());
}

// The entry point for every change of selection. An empty one closes the menu; one that fits what
// is already on show is updated in place or turns a closing slide round; anything else slides the
// menu in anew, and ChoosePage then picks the page.
void CSideMenu_Ship::ShowSelection(ShipSelection s) {
    const CShipManager& sm = TheSession().State().ships;
    // Indices beyond the ships mean none.
    std::erase_if(s.ships, [&](uint16_t i) { return i >= sm.ShipCount(); });
    if (s.ships.empty()) {
        // Closing is asked for while the old ships are still held, since SlideOut reads the
        // selection to record which ship was shown.
        Toggle(nullptr, nullptr);
        m_selection.ships.clear();
        return;
    }
    SortByName(s.ships);
    const SlideState slide = GetSlideState();
    const bool shown = slide == kOpen || slide == kOpening;
    if (slide != kClosed && GetCurrent() == this) {
        // A list replaces a list without a new slide. When open, the scroll range and picture are
        // renewed at once; while still opening, the swap is enough because OnOpened sets the
        // scroll count and redraws. A single ship without the list flag does not qualify and goes
        // on to the checks below.
        if (m_page == kFleetPage && ((s.flags & ShipSelection::kList) || s.Count() > 1)) {
            m_selection.ships = std::move(s.ships);
            if (slide == kOpen) {
                m_listScroll.SetCount(m_selection.Count());
                InvalidateMenu();
            } else if (slide == kClosing) {
                TurnSlideRound();
            }
            return;
        }
        if ((m_page == kOwnShipPage || m_page == kOtherShipPage) && s.Count() == 1) {
            // The ship already on show needs nothing, unless the caller asks for its convoy, which
            // calls for another page.
            if (shown && s.ships[0] == FirstIndex() && !(s.flags & ShipSelection::kConvoy)) return;
            // m_shownShip is what SlideOut recorded, so picking the same ship again while it
            // slides away brings it back. The flags are cleared because the page stays a
            // single-ship page.
            if (slide == kClosing && s.ships[0] == m_shownShip) {
                TurnSlideRound();
                s.flags = 0;
                TakeSelection(std::move(s));
                return;
            }
        }
        if ((m_page == kOwnConvoyPage || m_page == kOtherConvoyPage) && (s.flags & ShipSelection::kConvoy)) {
            // Convoys are compared by their lead ship, so picking any member of the convoy on show
            // counts as the same selection. The lead can be matched against CurrentMember and
            // m_shownShip because RefreshConvoyMembers makes the lead the current member.
            const CConvoy* c = sm.GetConvoy(sm.GetShip(s.ships[0])->convoy);
            const uint16_t lead = c ? c->lead : 0xFFFF;
            if (shown && lead == CurrentMember()) return;
            if (slide == kClosing && lead == m_shownShip) {
                TurnSlideRound();
                // One ship is enough here: RefreshConvoyMembers fills in the full member list from
                // m_convoy.
                s.ships.resize(1);
                s.flags = ShipSelection::kConvoy;
                TakeSelection(std::move(s));
                RefreshConvoyMembers(true);
                return;
            }
        }
    }
    // The menu slides in anew with the selection; whatever it showed slides
    // out first and is kept in group 10.
    Toggle(this, reinterpret_cast<Opener>(++m_serial));
    // Stored after the Toggle so that the old selection is still there for a slide-out, and before
    // the menu slides in, when ChoosePage reads it.
    TakeSelection(std::move(s));
    if (m_selection.flags & ShipSelection::kConvoy) {
        // RefreshConvoyMembers works from m_convoy, so this has to be set first.
        m_convoy = sm.GetShip(m_selection.ships[0])->convoy;
        // A ship in no convoy, or in one about to break up, shows itself.
        if (const CConvoy* c = sm.GetConvoy(m_convoy); c && !(c->flags & kConvoyDissolve)) RefreshConvoyMembers(true);
    }
}

// Returns a view into m_selection, which is valid only until the selection changes. For a convoy
// it holds just the current member unless all is set: with three ships and m_member 1 the caller
// gets the second one alone. The flags pointer may be null, and is filled even when no ship is
// selected.
std::span<const uint16_t> CSideMenu_Ship::GetSelectedShips(uint8_t* flags, bool all) const {
    if (flags) *flags = m_selection.flags;
    if (m_selection.ships.empty()) return {};
    if ((m_selection.flags & ShipSelection::kConvoy) && !all) {
        const size_t member = m_member >= 0 && m_member < m_selection.Count() ? static_cast<size_t>(m_member) : 0;
        return {&m_selection.ships[member], 1};
    }
    return m_selection.ships;
}

// A running battle of the local merchant outranks everything else. After that a ship outside any
// convoy is selectable, while a convoy's ship is selectable only when that same convoy is on show;
// otherwise the caller gets kOtherConvoy.
uint8_t CSideMenu_Ship::CanSelectShip(uint16_t ship) const {
    if (IsSeaBattleRunningForLocalPlayer()) return kLockedByBattle;
    const CGameState& state = TheSession().State();
    const CShip* s = state.ships.GetShip(ship);
    if (!s || !state.ships.GetConvoy(s->convoy)) return kSelectable;
    const bool convoyShown = m_selection.Count() > 0 && (m_selection.flags & ShipSelection::kConvoy);
    if (!convoyShown || s->convoy != m_convoy) return kOtherConvoy;
    return kSelectable;
}

// Handles the single-ship and list pages only; convoy pages are kept up to date by OnConvoyRemoved
// and RefreshSelection.
void CSideMenu_Ship::OnShipRemoved(uint16_t ship, int /*reason*/) {
    if (!IsVisible() || m_selection.Count() == 0) return;
    if (m_page == kOwnShipPage || m_page == kOtherShipPage) {
        if (FirstIndex() != ship) return;
        ShowSelection({});
        // Set after the closing call because SlideOut may just have recorded this ship. Otherwise
        // choosing the same index during the slide would turn the menu back to a removed ship.
        m_shownShip = -1;
    } else if (m_page == kFleetPage) {
        if (std::find(m_selection.ships.begin(), m_selection.ships.end(), ship) == m_selection.ships.end()) return;
        // The flags drop to 0, so the page may change: a list of ships 4 and 7 that loses 7 slides
        // in anew as the page of ship 4 alone. Losing the last ship closes the menu.
        ShowSelection(ShipSelection{RemoveFromIndexArray(m_selection.ships, ship), 0});
    }
}

void CSideMenu_Ship::OnConvoyRemoved(uint16_t convoy) {
    if (!IsVisible() || m_selection.Count() == 0) return;
    if (m_page != kOwnConvoyPage && m_page != kOtherConvoyPage) return;
    const CShip* first = FirstShip();
    // The first ship's own convoy is checked as well, so the menu also closes when m_convoy does
    // not name the convoy the ship belongs to.
    if (m_convoy != convoy && (!first || first->convoy != convoy)) return;
    ShowSelection({});
    m_shownShip = -1;
}

// Brings the selection in line with the game state. Single-ship pages hold no list to refresh, so
// they are left as they are.
void CSideMenu_Ship::RefreshSelection() {
    if (!IsVisible() || m_selection.Count() == 0) return;
    if (m_page == kOwnConvoyPage || m_page == kOtherConvoyPage)
        RefreshConvoyMembers(true);
    else if (m_page == kFleetPage)
        PruneList();
}

void CSideMenu_Ship::ShowDeckTab() {
    if (m_page != kOwnShipPage) return;
    // Set before ShowTabControls, which decides from m_tab what to show.
    m_tab = kDeckTab;
    InvalidateMenu();
    ShowTabControls(false);
}

// Rebuilds the selection from the convoy's current members. Without force it does so only when the
// convoy's change flags are set. False means that nothing was left to show and the menu was told
// to close, so the caller must not go on with the convoy.
bool CSideMenu_Ship::RefreshConvoyMembers(bool force) {
    const CShipManager& sm = TheSession().State().ships;
    const CConvoy* c = sm.GetConvoy(m_convoy);
    if (c && !force && c->changeFlags == 0) return true;
    std::vector<uint16_t> members;
    m_localCapacity = 0;
    if (c && c->IsUsed())
        ForMembers(sm, *c, [&](uint16_t i, const CShip& s) {
            if (s.state >= kFirstGoneState) return;
            members.push_back(i);
            // Only the local merchant's ships add to the capacity: own ships of 30 and 40 beside
            // another merchant's 50 give 70.
            if (IsLocal(s)) m_localCapacity += s.capacity;
        });
    // A convoy that is gone, has no counted members or is on an expedition has no page, so the
    // menu closes.
    if (members.empty() || !c || c->state == kShipExpedition) {
        ShowSelection({});
        return false;
    }
    SortByName(members);
    // Looked up after sorting, because m_member is a position in the sorted list. With the order
    // 8, 3, 5 and lead 3 it becomes 1; a lead that is not among the members gives 0.
    const auto lead = std::find(members.begin(), members.end(), c->lead);
    m_member = lead == members.end() ? 0 : static_cast<int>(lead - members.begin());
    m_selection.ships = std::move(members);
    m_listScroll.SetCount(m_selection.Count());
    // The list's scroll bar belongs to the open ships tab alone, so it is hidden after the new
    // count on other tabs and during a slide.
    if (m_tab != kShipsTab || GetSlideState() != kOpen) m_listScroll.m_scrollbar.SetVisible(false);
    return true;
}

// Drops ships that no longer belong in the fleet list and returns true when that replaced the
// selection. A changed ship name only causes a redraw.
bool CSideMenu_Ship::PruneList() {
    const CGameState& state = TheSession().State();
    bool redraw = false;
    std::vector<uint16_t> kept;
    for (uint16_t i : m_selection.ships) {
        const CShip* s = state.ships.GetShip(i);
        if (s && (s->changeFlags & kShipChangedName)) redraw = true;
        const bool gone = !s || !IsLocal(*s) || s->state == kShipLaidUp || s->state == kShipOffered ||
                          s->state == kShipExpedition;
        // Ships are dropped on the fleet page only; on other pages they stay in the list.
        if (m_page == kFleetPage && gone) continue;
        kept.push_back(i);
    }
    if (kept.size() != m_selection.ships.size()) {
        ShowSelection(ShipSelection{std::move(kept), 0});
        return true;
    }
    if (redraw) InvalidateMenu();
    return false;
}

// --- sliding ---

void CSideMenu_Ship::ChoosePage() {
    const CGameState& state = TheSession().State();
    const uint8_t flags = m_selection.flags;
    const CShip* first = FirstShip();
    // One ship without the list flag gets its own page, while one ship with it, or several ships,
    // get the fleet page. The convoy flag overrides both, whatever the number of ships.
    if (first && ((!(flags & ShipSelection::kList) && m_selection.Count() < 2) || (flags & ShipSelection::kConvoy))) {
        const CConvoy* c = state.ships.GetConvoy(first->convoy);
        // A convoy that is breaking up is passed over, and its first ship is shown on a ship page
        // instead. The lead ship's owner, not the first ship's, decides between the own and the
        // other convoy page.
        if (c && !(c->flags & kConvoyDissolve) && (flags & ShipSelection::kConvoy)) {
            m_convoy = first->convoy;
            const CShip* lead = state.ships.GetShip(c->lead);
            if (lead && IsLocal(*lead)) {
                m_page = kOwnConvoyPage;
                m_tab = kShipsTab;
            } else {
                m_page = kOtherConvoyPage;
                m_tab = kSummaryTab;
            }
        } else if (IsLocal(*first)) {
            m_page = kOwnShipPage;
            m_tab = (flags & ShipSelection::kDeck) ? kDeckTab : kGoodsTab;
        } else {
            m_page = kOtherShipPage;
            m_tab = kSummaryTab;
        }
    } else {
        m_page = kFleetPage;
        m_tab = kShipsTab;
    }
}

void CSideMenu_Ship::SlideIn() {
    // Must run first: the captions, the button states and the figures below all depend on the page
    // and tab it sets.
    ChoosePage();
    m_departureText.clear();
    m_detailsVisible = true;
    m_tradeMode = -1;
    m_deckActor = 0xFFFF;
    m_hoveredCell = m_orderedCell = m_currentCell = kNoCell;
    m_reloadOffsets = {};
    m_captainYears = -1;
    m_hadCaptain = false;
    if (m_page == kOwnShipPage || m_page == kOwnConvoyPage) {
        const char* partner = m_page == kOwnShipPage ? "Barco" : "Convoy";
        const std::string town = std::string("Ciudad <-> ") + partner, office = std::string(partner) + " <-> Oficina";
        m_tradeRadios[kTownShipRadio].SetText(town);
        m_tradeRadios[kTownShipRadio].SetCheckText(town);
        m_tradeRadios[kShipOfficeRadio].SetText(office);
        m_tradeRadios[kShipOfficeRadio].SetCheckText(office);
    }
    AttachControls(true);
    const uint32_t local = TheSession().State().seat.localMerchant;
    switch (m_page) {
    case kOwnShipPage:
        if (m_tab == kGoodsTab) {
            m_goodsRows = -1;
            RefreshShipGoods();
        }
        break;
    case kFleetPage:
        m_hoveredRow = -1;
        break;
    case kOwnConvoyPage:
        m_goodsRows = -1;
        RefreshConvoyGoods(local);
        RefreshConvoyTotals(local);
        break;
    case kOtherConvoyPage: {
        // Marked as not worked out before the refresh. The refreshes run ahead of ShowTabControls,
        // which passes the row count on to the goods scroll list.
        m_goodsRows = -1;
        const CShip* member = TheSession().State().ships.GetShip(CurrentMember());
        // The figures are those of the current member's owner; 255 stands in when there is no such
        // ship.
        const uint32_t owner = member ? member->owner : 255;
        RefreshConvoyGoods(owner);
        RefreshConvoyTotals(owner);
        UpdateDepartureText();
        break;
    }
    default:
        break;
    }
    // Sets up the tab's controls and scroll counts for the new page. The call with true after the
    // base has started the slide hides them again, and they appear for good in OnOpened.
    ShowTabControls(false);
    CMenuBase::SlideIn();
    ShowTabControls(true);
}

void CSideMenu_Ship::SlideOut() {
    // The callback is optional, so an empty one is skipped.
    if (m_storeGroup) m_storeGroup(kRememberedGroup);
    CloseCreateConvoyDialog();
    // Remembers what was on show so that ShowSelection can turn the slide round. A single ship or
    // convoy is recorded only from a fully open menu, and the slide state must be read before the
    // base starts the slide out. The fleet page has no one ship to remember.
    if (m_page == kFleetPage)
        m_shownShip = -1;
    else if (GetSlideState() == kOpen)
        m_shownShip = (m_page == kOwnConvoyPage || m_page == kOtherConvoyPage) ? CurrentMember() : FirstIndex();
    CloseTradeWindow();
    CloseConvoyQuestion(this);
    CMenuBase::SlideOut();
    ShowTabControls(true);
}

void CSideMenu_Ship::OnClosed() {
    m_shownShip = -1;
    m_hoveredRow = -1;
    m_convoy = 0xFFFF;
    // When this same menu is waiting to slide in again, ShowSelection has already stored the next
    // selection and the controls are needed at once, so both are kept. Otherwise they are given up
    // here.
    if (GetPending() != this) {
        m_selection = {};
        AttachControls(false);
    }
    CMenuBase::OnClosed();
}

void CSideMenu_Ship::OnOpened() {
    // Shows what SlideIn and SlideOut kept hidden while the menu moved; it runs once the menu is
    // open because the list scroll bar on convoy pages depends on that state.
    ShowTabControls(false);
    InvalidateMenu();
}

// --- controls ---

void CSideMenu_Ship::AttachControls(bool attach) {
    Point3 pos;
    GetPos3(pos);
    if (attach) {
        // The controls join the screen once. A later attach without a detach in between only moves
        // the fire button and tab controls to the menu's present place and sets the page buttons
        // anew.
        if (!m_controlsAdded) {
            m_screen = g_ScreenList.GetTopScreen();
            if (m_screen) {
                for (int b : {kRouteBtn, kCrewBtn, kDeckBtn, kGoodsBtn, kFormConvoyBtn, kLeaveConvoyBtn, kShowConvoyBtn})
                    m_screen->AddChild(&m_pageButtons[static_cast<size_t>(b)]);
                m_screen->AddChild(&m_fireButton);
                m_screen->AddChild(&m_routeToggle);
                for (CKestrelButton& radio : m_tradeRadios) m_screen->AddChild(&radio);
                for (CKestrelButton& b : m_crewButtons) m_screen->AddChild(&b);
                m_screen->AddChild(&m_sailorsBox);
            }
            PlaceTabControls();
            m_routeToggle.SetPos(pos.x + m_routeChart.GetPosition().x + kRouteToggleX, pos.y + kRouteRowsTop, 0);
            // The scroll bars run beside the list and goods rows.
            for (auto [list, chart] : {std::pair{&m_listScroll, &m_listChart}, std::pair{&m_goodsScroll, &m_goodsChart}}) {
                const Point3 c = chart->GetPosition();
                // The track reaches from below the heading to the chart's lower edge plus one
                // spacing, and ends 6 pixels inside the menu's right edge: a menu at x 700 and 284
                // wide gives 978. The scroll step is one row with its spacing, the same step
                // InitButtonTexts counts rows by.
                const Rect track{pos.x + c.x, pos.y + c.y + chart->GetHeadHeight(), pos.x + GetWidth() - 6,
                                 pos.y + c.y + chart->GetHeight() + chart->GetRowSpacing()};
                list->m_scrollbar.SetRange(track, 0, chart->GetRowHeight() + chart->GetRowSpacing(), m_screen);
                list->m_scrollbar.SetVisible(false);
            }
            m_fireButton.SetPos(pos.x + GetWidth() - 84, pos.y + GetShadowBottom());
            AttachRouteControls(true);
            m_controlsAdded = 1;
        } else {
            m_fireButton.SetPos(pos.x + GetWidth() - 84, pos.y + GetShadowBottom());
            PlaceTabControls();
        }
        EnablePageButtons();
        return;
    }
    // Detaching twice is harmless; the destructor may come after OnClosed has already done it.
    if (!m_controlsAdded) return;
    if (m_screen) {
        for (CKestrelButton& b : m_pageButtons) m_screen->RemoveChild(&b);
        m_screen->RemoveChild(&m_fireButton);
        m_routeToggle.SetVisible(false);
        m_screen->RemoveChild(&m_routeToggle);
        for (CKestrelButton& radio : m_tradeRadios) m_screen->RemoveChild(&radio);
        for (CKestrelButton& b : m_crewButtons) m_screen->RemoveChild(&b);
        m_screen->RemoveChild(&m_sailorsBox);
    }
    AttachRouteControls(false);
    m_listScroll.m_scrollbar.RemoveFromScreen();
    m_goodsScroll.m_scrollbar.RemoveFromScreen();
    // Forgotten so that the next attach takes whatever screen is on top then.
    m_screen = nullptr;
    m_controlsAdded = 0;
}

void CSideMenu_Ship::EnablePageButtons() {
    const CGameState& state = TheSession().State();
    // Visible and enabled are separate: a page the selection does not allow is usually shown
    // greyed, while the two buttons sharing one place are hidden in turn.
    auto set = [&](int b, bool on, bool shown) {
        CKestrelButton& button = m_pageButtons[static_cast<size_t>(b)];
        button.Enable(on);
        button.SetVisible(shown);
    };
    const CShip* first = FirstShip();
    // Cleared on every pass, so that the reason given for one ship does not stay on the button for
    // the next.
    m_pageButtons[kRouteBtn].SetToolTipText({});
    switch (m_page) {
    case kFleetPage: {
        // A convoy forms from own ships lying free in the first ship's town.
        bool form = first != nullptr;
        // One ship that fails any test is enough to grey the button, as is an empty selection.
        for (uint16_t i : m_selection.ships) {
            const CShip* s = state.ships.GetShip(i);
            if (!s || !first || s->state > kShipWaiting || s->town != first->town || !IsLocal(*s) ||
                state.ships.GetConvoy(s->convoy))
                form = false;
        }
        set(kGoodsBtn, false, true);
        set(kCrewBtn, false, true);
        set(kDeckBtn, false, true);
        set(kFormConvoyBtn, form, true);
        set(kLeaveConvoyBtn, false, true);
        set(kShowConvoyBtn, false, false);
        set(kRouteBtn, false, true);
        break;
    }
    case kOwnShipPage: {
        const CConvoy* c = first ? state.ships.GetConvoy(first->convoy) : nullptr;
        // A convoy that is breaking up counts as none, in line with ChoosePage, so its ship gets
        // the buttons of a free ship.
        const bool inConvoy = c && !(c->flags & kConvoyDissolve);
        set(kGoodsBtn, true, true);
        set(kCrewBtn, true, true);
        set(kDeckBtn, true, true);
        if (inConvoy) {
            set(kFormConvoyBtn, false, false);
            set(kLeaveConvoyBtn, !BothBits(first->state), true);
            set(kShowConvoyBtn, true, true);
            set(kRouteBtn, false, true);
        } else {
            set(kFormConvoyBtn, first && first->state <= kShipWaiting, true);
            set(kLeaveConvoyBtn, false, true);
            set(kShowConvoyBtn, false, false);
            const bool captain = first && first->HasCaptain(state.ships);
            set(kRouteBtn, captain, true);
            // A greyed route tab says why: a ship sails a route only under
            // a captain.
            if (!captain) m_pageButtons[kRouteBtn].SetToolTipText(std::string(kRouteNeedsCaptain));
        }
        break;
    }
    case kOwnConvoyPage:
        set(kGoodsBtn, true, true);
        set(kCrewBtn, false, true);
        set(kDeckBtn, false, true);
        set(kFormConvoyBtn, false, false);
        set(kLeaveConvoyBtn, first && !BothBits(first->state), true);
        set(kShowConvoyBtn, true, true);
        set(kRouteBtn, true, true);
        break;
    case kOtherShipPage:
    case kOtherConvoyPage: {
        // The show-convoy button stays visible here and is only greyed: on the other ship page it
        // needs a convoy to show, and on both pages it needs the details to be visible.
        const bool show = m_page == kOtherConvoyPage
                              ? m_detailsVisible
                              : first && state.ships.GetConvoy(first->convoy) && m_detailsVisible;
        for (int b : {kGoodsBtn, kCrewBtn, kDeckBtn, kLeaveConvoyBtn, kRouteBtn}) set(b, false, true);
        set(kFormConvoyBtn, false, false);
        set(kShowConvoyBtn, show, true);
        break;
    }
    default:
        break;
    }
}

// With hide set, every control that belongs to a tab is hidden, as during a slide. Otherwise the
// current page and tab decide which ones appear, so m_page and m_tab must be set before the call.
void CSideMenu_Ship::ShowTabControls(bool hide) {
    if (hide) {
        m_listScroll.m_scrollbar.SetVisible(false);
        m_goodsScroll.m_scrollbar.SetVisible(false);
        m_fireButton.SetVisible(false);
        m_routeToggle.SetVisible(false);
        for (CKestrelButton& radio : m_tradeRadios) radio.SetVisible(false);
        for (CKestrelButton& b : m_crewButtons) b.SetVisible(false);
        m_sailorsBox.SetVisible(false);
        ShowRouteControls(false);
        return;
    }
    const bool convoyPage = m_page == kOwnConvoyPage || m_page == kOtherConvoyPage;
    if (m_page == kFleetPage || (convoyPage && m_tab == kShipsTab)) m_listScroll.SetCount(m_selection.Count());
    // Ship pages have no ship list, and convoy pages have one only on the open ships tab;
    // elsewhere the bar would lie over other content.
    if (m_page == kOwnShipPage || m_page == kOtherShipPage ||
        (convoyPage && (m_tab != kShipsTab || GetSlideState() != kOpen)))
        m_listScroll.m_scrollbar.SetVisible(false);
    // A row count of -1 is passed on as 0 rows.
    if (m_tab == kGoodsTab)
        m_goodsScroll.SetCount(std::max(m_goodsRows, 0));
    else
        m_goodsScroll.m_scrollbar.SetVisible(false);
    m_fireButton.SetVisible(m_tab == kDeckTab);
    m_routeToggle.SetVisible(m_tab == kRouteTab);
    ShowRouteControls(m_tab == kRouteTab && (m_page == kOwnShipPage || m_page == kOwnConvoyPage));
    // The deck starts over with the ship's actor, if it fights.
    m_deckActor = 0xFFFF;
    m_hoveredCell = m_orderedCell = m_currentCell = kNoCell;
    m_reloadOffsets = {};
    // The crew controls appear for an own single ship only. The captain and pirate buttons also
    // need a captain aboard.
    const bool crew = m_page == kOwnShipPage && m_tab == kCrewTab;
    const CShip* first = FirstShip();
    const bool captain = crew && first && first->HasCaptain(TheSession().State().ships);
    for (int b : {kMinusBtn, kPlusBtn, kDismissBtn}) m_crewButtons[static_cast<size_t>(b)].SetVisible(crew);
    m_sailorsBox.SetVisible(crew);
    m_crewButtons[kCaptainBtn].SetVisible(captain);
    m_crewButtons[kPirateBtn].SetVisible(captain);
    // The caption names what the button would turn the ship into: a hostile or pirate ship is
    // offered "Civil", any other one "Pirata".
    if (first)
        m_crewButtons[kPirateBtn].SetText(first->hostile || first->state == kShipPirate ? "Civil" : "Pirata");
    const bool trade = m_tab == kTradeTab;
    for (CKestrelButton& radio : m_tradeRadios) radio.SetVisible(trade);
}

void CSideMenu_Ship::InvalidateMenu() { InvalidateArea(); }

// Marks only the strip above the goods chart for redrawing, starting at the text margin and
// halfway down the shadow, so that a change in the heading does not redraw the whole menu.
void CSideMenu_Ship::InvalidateHeader() {
    IDrawableHost* host = GetDrawableHost();
    if (!host) return;
    Point3 p;
    GetPos3(p);
    host->AddClipRect(
        Rect{p.x + m_textX, p.y + GetShadowBottom() / 2, p.x + GetWidth(), p.y + m_goodsChart.GetPosition().y});
}

void CSideMenu_Ship::HandleMouseEvent(Point3 point, int event) {
    CMenuBase::HandleMouseEvent(point, event);
    // The deck gets every kind of mouse event, while the list below reacts only to the release of
    // the left button. Neither responds while the menu slides.
    if (GetSlideState() == kOpen) HandleDeckMouse(point, event);
    if (event != kMouseLeftUp || GetSlideState() != kOpen) return;
    const bool lists = m_page == kFleetPage ||
                       ((m_page == kOwnConvoyPage || m_page == kOtherConvoyPage) && m_tab == kShipsTab);
    if (!lists) return;
    int column = -1, row = -1;
    Point3 pos;
    GetPos3(pos);
    // The chart is tested in coordinates relative to the menu and reports the row on screen, so
    // the first visible row is added: row 2 in a list scrolled to 5 means entry 7. Negative rows
    // are ignored.
    if (m_listChart.HitTest(Point3{point.x - pos.x, point.y - pos.y, 0}, column, row) && row >= 0)
        OnListClick(row + m_listScroll.GetFirstRow());
}


} // namespace velmora
