// The view modes: a town (its population and buildings beside the town
// map), the sea chart (the local merchant's ships and convoys in port and at
// sea beside the sea overview) and a sea battle (the battle orders on the
// command bar). The mode decides which buttons are shown and which work.
#include "gamescreen/GameScreen.h"

#include "ui/Session.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "townview/TownMap.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <cstdio>
#include <initializer_list>

namespace velmora {

namespace {

// One of these bits in a town's situation is enough for MayBuildIn; they need not all be set.
constexpr uint32_t kTownKindBits = 0x20 | 0x40 | 0x80;
// Places from this index up carry no town name of their own.
constexpr uint16_t kNamedPlaces = 40;

// Prints the value as unsigned, so a negative one would show as a huge number: -1 becomes
// 4294967295. Those ten digits and the terminator still fit the 16 bytes.
std::string Number(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
    return text;
}

// A chart window that does not exist counts as not visible, so callers need no check of their own.
bool IsSeaChartVisible() { return FindWindow<CNavMap>() && FindWindow<CNavMap>()->IsVisible(); }

// Does nothing while the window does not exist; the same goes for the sea overview below.
void ShowTownMap(bool show) {
    if (auto* townMap = FindWindow<CTownMap>()) townMap->SetVisible(show);
}

void ShowSeaOverview(bool show) {
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->SetVisible(show);
}

} // namespace

// An index without a town gives false, which keeps the build button disabled. Otherwise the local
// merchant must be the mayor, or the town must carry one of the kind bits.
bool CGameScreen::MayBuildIn(uint16_t town) const {
    const CGameState& state = TheSession().State();
    const CTown* t = state.world.GetTown(town);
    if (!t) return false;
    return t->mayor == state.seat.localMerchant || (t->situation & kTownKindBits) != 0;
}

// Working and being seen are set separately: a button can stay visible while disabled, as
// SetNonTownView does with kSeaTownBtn.
void CGameScreen::SetButtons(std::initializer_list<int> buttons, bool enable, bool show) {
    for (int b : buttons) {
        m_Buttons[static_cast<size_t>(b)].Enable(enable);
        m_Buttons[static_cast<size_t>(b)].SetVisible(show);
    }
}

// Takes a town index or a battle harbour's place: 0x85 becomes town 5 before it is compared or
// stored. It may be called again for the town already shown; then only the button states are set
// anew.
void CGameScreen::SetTownView(uint16_t town) {
    const CGameState& state = TheSession().State();
    const uint8_t gameType = state.settings.gameType;
    const uint16_t local = static_cast<uint16_t>(state.seat.localMerchant);
    // A battle harbour marks its town with the high bit.
    town &= 0x7F;
    // ShowModePanel works on the current m_ViewMode, so the old panel is hidden before the mode
    // changes and the new one shown after. The town and merchant are set before
    // RefreshTownNumbers, which reads both.
    if (m_ViewMode != kTownMode) {
        ShowModePanel(false);
        m_Town = town;
        m_Merchant = local;
        RefreshTownNumbers();
        m_ViewMode = kTownMode;
        ShowModePanel(true);
    } else {
        // The line is marked for redrawing under the old town and again under the new one, because
        // its box is measured from the current name and a shorter name would not cover a longer
        // one.
        if (town != m_Town) {
            InvalidateTownLine();
            // No count is ever -1, so RefreshTownNumbers renews both texts even when the new town
            // happens to have the same numbers.
            m_PopulationShown = m_OfficeCountShown = -1;
            m_Town = town;
            RefreshTownNumbers();
            InvalidateTownLine();
        }
        // The building number belongs to the merchant, and in a hotseat game the town line carries
        // his name, so a change of player in the same town renews both.
        if (local != m_Merchant) {
            InvalidateTownLine();
            m_PopulationShown = m_OfficeCountShown = -1;
            m_Merchant = local;
            RefreshTownNumbers();
            InvalidateTownLine();
        }
    }
    for (int b : {kMessagesBtn, kShipListBtn, kSeaTownBtn, kLeaveTownBtn}) m_Buttons[static_cast<size_t>(b)].Enable(true);
    m_Buttons[kFastForwardBtn].Enable(gameType >= kFirstOnePlayerGameType);
    m_Buttons[kBuildBtn].Enable(MayBuildIn(town));
    for (int b : {kHousesBtn, kCitizensBtn, kBuildBtn, kFastForwardBtn, kLeaveTownBtn, kShipListBtn, kMessagesBtn})
        m_Buttons[static_cast<size_t>(b)].SetVisible(true);
    // The battle orders lie on the same bar as the command row, so they must go when that row is
    // shown.
    for (int b = kSelectAllBtn; b <= kEndBattleBtn; ++b) m_Buttons[static_cast<size_t>(b)].SetVisible(false);
    if (gameType == CGameSettings::kHotseat) m_Buttons[kNextPlayerBtn].SetVisible(true);
}

// The chart has to be shown or hidden before this call, as GotoShip does, because the buttons
// follow its visibility at this moment. The counts are not read here; RefreshModeNumbers does
// that.
void CGameScreen::SetSeaChartView() {
    const uint8_t gameType = TheSession().State().settings.gameType;
    const bool chartShown = IsSeaChartVisible();
    // The state is current while the leave button follows the chart.
    if (m_ViewMode == kSeaChartMode && m_Buttons[kLeaveTownBtn].IsEnabled() != chartShown) return;
    ShowModePanel(false);
    m_ViewMode = kSeaChartMode;
    ShowModePanel(true);
    // With the chart visible, the sea/town, leave and build buttons are disabled; with it hidden
    // they work, building still subject to MayBuildIn for the last place in m_Town.
    const bool hidden = !chartShown;
    m_Buttons[kSeaTownBtn].Enable(hidden);
    m_Buttons[kLeaveTownBtn].Enable(hidden);
    m_Buttons[kBuildBtn].Enable(hidden && MayBuildIn(m_Town));
    m_Buttons[kShipListBtn].Enable(true);
    m_Buttons[kMessagesBtn].Enable(true);
    m_Buttons[kFastForwardBtn].Enable(gameType >= kFirstOnePlayerGameType);
    for (int b : {kBuildBtn, kFastForwardBtn, kLeaveTownBtn, kShipListBtn, kMessagesBtn})
        m_Buttons[static_cast<size_t>(b)].SetVisible(true);
    if (gameType == CGameSettings::kHotseat) m_Buttons[kNextPlayerBtn].SetVisible(true);
    for (int b = kSelectAllBtn; b <= kEndBattleBtn; ++b) m_Buttons[static_cast<size_t>(b)].SetVisible(false);
}

// A repeated call during a battle changes nothing, so the state of the battle buttons survives it.
void CGameScreen::SetNonTownView(uint16_t place) {
    if (m_ViewMode == kBattleMode) return;
    ShowModePanel(false);
    m_ViewMode = kBattleMode;
    ShowModePanel(true);
    // The news icon goes before its button is hidden.
    HideNewsIcon();
    SetButtons({kSeaTownBtn, kBuildBtn, kFastForwardBtn, kLeaveTownBtn, kShipListBtn, kMessagesBtn}, false, false);
    // Shown again after the row was hidden, but still disabled.
    m_Buttons[kSeaTownBtn].SetVisible(true);
    for (int b = kSelectAllBtn; b <= kSurrenderBtn; ++b) m_Buttons[static_cast<size_t>(b)].SetVisible(true);
    // The end button shares its place with surrender, so a battle starts with only surrender
    // visible there.
    m_Buttons[kEndBattleBtn].SetVisible(false);
    m_Buttons[kEndBattleBtn].SetChecked(false);
    // Set only after both ShowModePanel calls, so that the battle panel marks the line of the old
    // town before the new place replaces it.
    m_Town = place;
    InvalidateTownLine();
    if (TheSession().State().settings.gameType == CGameSettings::kHotseat) m_Buttons[kNextPlayerBtn].SetVisible(false);
}

// Acts on the panel of the current m_ViewMode, so a mode switch calls it with false, sets the
// mode, then calls it with true. The texts are marked on hiding as well as on showing, so that old
// ones are painted over.
void CGameScreen::ShowModePanel(bool show) {
    switch (m_ViewMode) {
    case kTownMode:
        m_Buttons[kHousesBtn].SetVisible(show);
        m_Buttons[kCitizensBtn].SetVisible(show);
        ShowTownMap(show);
        InvalidatePopulationText();
        InvalidateOfficeText();
        InvalidateTownLine();
        break;
    case kSeaChartMode:
        for (int b = kShipsInPortBtn; b <= kConvoysAtSeaBtn; ++b) m_Buttons[static_cast<size_t>(b)].SetVisible(show);
        ShowSeaOverview(show);
        InvalidateShipCounts();
        InvalidateConvoyCounts();
        break;
    // A battle uses the town map too, but without the houses and citizens buttons and their
    // numbers.
    case kBattleMode:
        ShowTownMap(show);
        InvalidateTownLine();
        break;
    default:
        break;
    }
}

// The office itself counts as one: with 3 buildings and 2 houses the result is 6, without an
// office 0. It is the office of m_Merchant, so that must be current.
int32_t CGameScreen::TownBuildingNumber() const {
    const CGameState& state = TheSession().State();
    const CKontor* office = state.world.FindKontor(m_Merchant, m_Town);
    return office ? 1 + office->buildingCount + office->houseCount : 0;
}

void CGameScreen::RefreshTownNumbers() {
    const CTown* town = TheSession().State().world.GetTown(m_Town);
    const int32_t population = town ? town->population : 0;
    if (population != m_PopulationShown) {
        // Marked before and after the change, since the box is as wide as the text: going from
        // 1000 to 999, the new box alone would miss part of the old number.
        InvalidatePopulationText();
        m_PopulationShown = population;
        m_PopulationText = Number(population);
        InvalidatePopulationText();
    }
    const int32_t buildings = TownBuildingNumber();
    if (buildings != m_OfficeCountShown) {
        InvalidateOfficeText();
        m_OfficeCountShown = buildings;
        m_OfficeCountText = Number(buildings);
        InvalidateOfficeText();
    }
}

// Only the numbers of the mode on view are renewed, and a text is rebuilt only when its value
// differs from the one shown. A battle has none.
void CGameScreen::RefreshModeNumbers() {
    if (m_ViewMode == kTownMode) {
        RefreshTownNumbers();
        return;
    }
    if (m_ViewMode != kSeaChartMode) return;
    const CShipManager& ships = TheSession().State().ships;
    // Both ship counts are renewed together when either changes; the convoy counts below work the
    // same way.
    if (ships.localInPort != m_ShipsInPortShown || ships.localAtSea != m_ShipsAtSeaShown) {
        InvalidateShipCounts();
        m_ShipsInPortShown = ships.localInPort;
        m_ShipsAtSeaShown = ships.localAtSea;
        m_ShipsInPortText = Number(m_ShipsInPortShown);
        m_ShipsAtSeaText = Number(m_ShipsAtSeaShown);
        InvalidateShipCounts();
    }
    if (ships.localConvoysInPort != m_ConvoysInPortShown || ships.localConvoysAtSea != m_ConvoysAtSeaShown) {
        InvalidateConvoyCounts();
        m_ConvoysInPortShown = ships.localConvoysInPort;
        m_ConvoysAtSeaShown = ships.localConvoysAtSea;
        m_ConvoysInPortText = Number(m_ConvoysInPortShown);
        m_ConvoysAtSeaText = Number(m_ConvoysAtSeaShown);
        InvalidateConvoyCounts();
    }
}

// Empty for a place without a town. A hotseat game puts the player's full name before the town;
// otherwise index 39 still gives a name and 40 an empty line.
std::string CGameScreen::TownLine() const {
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_Town);
    if (!town) return {};
    const std::string name(state.names.GetTownName(m_Town));
    const CMerchant* merchant = state.world.GetMerchant(m_Merchant);
    if (state.settings.gameType == CGameSettings::kHotseat && merchant) {
        return std::string(merchant->GetFirstName(state.names)) + " " +
               std::string(merchant->GetFamilyName(state.names)) + " en " + name;
    }
    return m_Town < kNamedPlaces ? name : std::string();
}

// Style 1 starts the text at x, 2 ends it there, and other values centre it. A text 50 wide at x
// 200 spans 200 to 250, 150 to 200 or 175 to 225, before TopTextBox widens it.
Rect CGameScreen::TextRect(int x, int y, std::string_view text, int style) const {
    const int w = TopTextWidth(text);
    const int left = style == 1 ? x : style == 2 ? x - w : x - w / 2;
    return TopTextBox(left, left + w, y);
}

Rect CGameScreen::TopTextBox(int left, int right, int y) const {
    // As much as the drawing marks around a text for the screen.
    constexpr int kOverhang = 4;
    return Rect{left - kOverhang, y - kOverhang, right + kOverhang, y + TopFontHeight() + kOverhang};
}

// Measures the line from the present m_Town and m_Merchant, so it must run before they change as
// well as after. Places beyond the town count are skipped.
void CGameScreen::InvalidateTownLine() {
    if (m_Town >= TheSession().State().world.GetTownCount()) return;
    InvalidateRect(TextRect(m_ViewWidth / 2, m_TopBarYSpacing, TownLine(), 3));
}

// The button's left edge, where the counts end (style 2), so they grow leftwards, away from the
// button.
Point3 CGameScreen::CountAnchor(int button) const {
    const CKestrelButton& b = m_Buttons[static_cast<size_t>(button)];
    return Point3{b.GetX(), b.GetY() + m_TopBarYSpacing, 0};
}

void CGameScreen::InvalidateShipCounts() {
    const Point3 inPort = CountAnchor(kShipsInPortBtn), atSea = CountAnchor(kShipsAtSeaBtn);
    InvalidateRect(TextRect(inPort.x, inPort.y, m_ShipsInPortText, 2));
    InvalidateRect(TextRect(atSea.x, atSea.y, m_ShipsAtSeaText, 2));
}

void CGameScreen::InvalidateConvoyCounts() {
    const Point3 inPort = CountAnchor(kConvoysInPortBtn), atSea = CountAnchor(kConvoysAtSeaBtn);
    InvalidateRect(TextRect(inPort.x, inPort.y, m_ConvoysInPortText, 2));
    InvalidateRect(TextRect(atSea.x, atSea.y, m_ConvoysAtSeaText, 2));
}

// The right edge for the citizens button, the left edge for the other: at x 400 with no offset and
// width 30, that is 430 or 400. The population then runs right from its button and the building
// number ends at its own.
Point3 CGameScreen::TownTextAnchor(int button) const {
    const CKestrelButton& b = m_Buttons[static_cast<size_t>(button)];
    const int x = b.GetX() + b.GetOffsetX() + (button == kCitizensBtn ? b.GetWidth() : 0);
    return Point3{x, m_TopBarYSpacing, 0};
}

void CGameScreen::InvalidatePopulationText() {
    const Point3 a = TownTextAnchor(kCitizensBtn);
    InvalidateRect(TextRect(a.x, a.y, m_PopulationText, 1));
}

void CGameScreen::InvalidateOfficeText() {
    const Point3 a = TownTextAnchor(kHousesBtn);
    InvalidateRect(TextRect(a.x, a.y, m_OfficeCountText, 2));
}

} // namespace velmora
