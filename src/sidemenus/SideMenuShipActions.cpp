// What the player does through the ship menu: the page buttons, the crew
// tab (dismissals and the pirate flag), the deck tab in a sea battle (fire
// and the sailing speed), the trade radios, forming, joining, leaving and
// dissolving convoys, picking ships from the lists, and which rival ships
// the player sees at all. Every order is a command queued with the session.
#include "rules/ConvoyCommands.h"
#include "rules/CrewCommands.h"
#include "rules/SailCommands.h"
#include "sidemenus/SideMenuShip.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/TradeParchment.h"
#include "rules/BattleCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Ships out of the menu's hand: laid up, offered for sale, on an expedition.
bool LeavesShipMenuHand(uint16_t state) {
    // UpdatePageButtons asks this for a ship shown alone and closes the menu on true.
    return state == kShipLaidUp || state == kShipOffered || state == kShipExpedition;
}

// Ticks of a year of 365 days.
constexpr uint32_t kTicksPerYearOfService = 93440;

// The array counts from 0 and months from 1, so UpdateDepartureText takes one off: month 3 reads
// entry 2, "mar.".
constexpr std::string_view kMonthAbbreviations[12] = {"ene.", "feb.", "mar.", "abr.", "may.", "jun.",
                                                      "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};

// A battle order to one actor: its block of 64, and its bit in the upper or
// the lower mask of the block.
template <class Order> Order ToActor(Order order, uint16_t actor) {
    // Slot 37 gives group 0 and bit 5 of the upper mask, because 37 has the 32 bit set; slot 70
    // gives group 1 and bit 6 of the lower mask. The other mask is left as the caller's order had
    // it.
    order.group = static_cast<uint8_t>(actor >> 6);
    ((actor & 0x20) != 0 ? order.high : order.low) = 1u << (actor & 31);
    return order;
}

// The radio standing for a trade window's kind.
int RadioOfKind(int32_t kind) {
    // A ship and a convoy share a radio, so several kinds fold into one answer. The -1 for other
    // kinds is not an index; UpdateTradeTab tests for it before touching the radios.
    switch (kind) {
    case CTradeParchment::kShipOffice:
    case CTradeParchment::kConvoyOffice: return CSideMenu_Ship::kShipOfficeRadio;
    case CTradeParchment::kTownShip:
    case CTradeParchment::kTownConvoy: return CSideMenu_Ship::kTownShipRadio;
    case CTradeParchment::kTownOffice: return CSideMenu_Ship::kTownOfficeRadio;
    case CTradeParchment::kWeapons: return CSideMenu_Ship::kWeaponsRadio;
    default: return -1;
    }
}

// The values go through C varargs, so a std::string must be passed as c_str() and each argument
// must match its format sign. Text beyond 255 characters is cut off.
std::string ShipMenuText(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

// --- controls ---

void CSideMenu_Ship::PlaceTabControls() {
    // The positions are absolute, worked out from where the menu stands now, so they hold only
    // until the menu moves or a button changes its size.
    Point3 pos;
    GetPos3(pos);
    const int W = GetWidth(), H = GetHeight();
    // The radios one under another in the middle of the menu.
    CKestrelButton& r0 = m_tradeRadios[kTownOfficeRadio];
    const int radioHeight = r0.GetHeight();
    // The start is centred for a column three radios high. With every radio 20 high the tops then
    // lie 0, 26, 52 and 82 below it; the wider last step sets the weapons radio apart.
    int y = pos.y + (H - 3 * radioHeight) / 2;
    const int steps[kTradeRadioCount] = {0, static_cast<int>(radioHeight * 1.3), 0, 0};
    for (int i = 0; i < kTradeRadioCount; ++i) {
        CKestrelButton& radio = m_tradeRadios[static_cast<size_t>(i)];
        if (i == 1) y += steps[1];
        if (i == 2) y += static_cast<int>(m_tradeRadios[kTownShipRadio].GetHeight() * 1.3);
        if (i == 3) y += static_cast<int>(m_tradeRadios[kTownShipRadio].GetHeight() * 1.5);
        radio.SetPos(pos.x + (W - radio.GetWidth()) / 2, y, 0);
    }
    CKestrelButton& captain = m_crewButtons[kCaptainBtn];
    CKestrelButton& pirate = m_crewButtons[kPirateBtn];
    // Both buttons are placed from the bottom edge up: the pirate button ends 10 above it, and the
    // captain button ends 5 above the pirate button.
    captain.SetPos(pos.x + (W - captain.GetWidth()) / 2, pos.y + H - captain.GetHeight() - pirate.GetHeight() - 15, 0);
    pirate.SetPos(pos.x + (W - pirate.GetWidth()) / 2, pos.y + H - pirate.GetHeight() - 10, 0);
    CKestrelButton& minus = m_crewButtons[kMinusBtn];
    CKestrelButton& plus = m_crewButtons[kPlusBtn];
    const int rowY = pos.y + m_dismissPos.y;
    // The row is chained from left to right: each control takes its x from the one just placed, so
    // the order of these SetPos calls matters.
    minus.SetPos(pos.x + m_moralPos.x, rowY, 0);
    m_sailorsBox.SetPos(minus.GetX() + minus.GetWidth() + 2, rowY, 0);
    plus.SetPos(m_sailorsBox.GetX() + m_sailorsBox.GetWidth() + 2, rowY, 0);
    CKestrelButton& dismiss = m_crewButtons[kDismissBtn];
    dismiss.SetPos(plus.GetX() + plus.GetWidth() + 3, rowY, 0);
    // A caption too wide for the rest of the row goes under it.
    if (dismiss.GetX() + dismiss.GetWidth() > pos.x + W)
        dismiss.SetPos(std::max(pos.x + W - dismiss.GetWidth(), pos.x) - 4, rowY + minus.GetHeight() + 3, 0);
}

// The strip is frame 1 of the deck picture and starts where frame 0, its left end piece, stops.
// The end pieces are left out because HandleDeckMouse uses this rectangle to decide which cell the
// mouse is on.
Rect CSideMenu_Ship::GetSpeedStripRect() const {
    Point3 pos;
    GetPos3(pos);
    const int left = pos.x + m_knotenPos.x + PicWidth(kDeckPic, 0);
    const int top = pos.y + m_knotenPos.y;
    return Rect{left, top, left + PicWidth(kDeckPic, 1), top + PicHeight(kDeckPic, 1)};
}

// --- page buttons ---

void CSideMenu_Ship::UpdatePageButtons() {
    auto clicked = [&](int b) { return m_pageButtons[static_cast<size_t>(b)].WasClicked(); };
    const CGameState& state = TheSession().State();
    const CShip* first = FirstShip();
    // A ship shown alone can pass out of the player's hand while the menu is open. The return
    // matters: ShowSelection has just replaced the selection that `first` and the page were taken
    // from.
    if ((m_page == kOwnShipPage || m_page == kOtherShipPage) && first && LeavesShipMenuHand(first->state)) {
        ShowSelection({});
        return;
    }
    // The tab is set before the redraw and ShowTabControls, which work from it. For the goods tab
    // the row count is put to -1, meaning not counted yet. The own-ship page counts at once, so
    // the scroll list gets its true length; elsewhere a count still at -1 is passed on as 0.
    auto switchTab = [&](int tab) {
        m_tab = tab;
        if (tab == kGoodsTab) m_goodsRows = -1;
        InvalidateMenu();
        ShowTabControls(false);
        if (tab == kGoodsTab) {
            if (m_page == kOwnShipPage) RefreshShipGoods();
            m_goodsScroll.SetCount(std::max(m_goodsRows, 0));
        }
    };
    auto openConvoyDialog = [&] {
        if (auto* convoy = FindWindow<CCreateKonvoiParchment>(); convoy && !convoy->IsShown()) convoy->Open();
    };
    auto routeTab = [&] {
        CParchmentBase::CloseAll(false);
        switchTab(kRouteTab);
    };
    switch (m_page) {
    case kOwnShipPage:
        if (clicked(kShowConvoyBtn)) {
            // A convoy is selected through one of its ships plus the kConvoy flag, not through the
            // convoy's own index.
            if (first && state.ships.GetConvoy(first->convoy)) ShowSelection(ShipSelection{{FirstIndex()}, ShipSelection::kConvoy});
            return;
        }
        if (clicked(kRouteBtn)) return routeTab();
        if (clicked(kFormConvoyBtn)) return openConvoyDialog();
        if (clicked(kLeaveConvoyBtn)) return LeaveOrDissolveConvoy();
        if (clicked(kCrewBtn)) {
            switchTab(kCrewTab);
            // The maximum is set before the value, and the value starts from 0, so a number typed
            // in for another ship cannot carry over into a dismissal here.
            m_sailorsBox.SetMaximum(first ? first->crew : 0);
            m_sailorsBox.SetValue(0);
            return;
        }
        if (clicked(kDeckBtn)) {
            if (m_tab != kDeckTab) switchTab(kDeckTab);
            return;
        }
        if (clicked(kGoodsBtn)) switchTab(kGoodsTab);
        break;
    case kFleetPage:
        if (clicked(kFormConvoyBtn)) openConvoyDialog();
        break;
    case kOwnConvoyPage:
        if (clicked(kGoodsBtn)) {
            if (m_tab != kGoodsTab) switchTab(kGoodsTab);
            return;
        }
        if (clicked(kShowConvoyBtn)) {
            if (m_tab != kShipsTab) switchTab(kShipsTab);
            return;
        }
        if (clicked(kLeaveConvoyBtn)) return LeaveOrDissolveConvoy();
        if (clicked(kRouteBtn)) routeTab();
        break;
    case kOtherShipPage:
    case kOtherConvoyPage:
        // While the rival's details are hidden the button is ignored. Otherwise it leads from a
        // single ship to its convoy, and on the convoy page to the list of members.
        if (!m_detailsVisible || !clicked(kShowConvoyBtn)) break;
        if (m_page == kOtherShipPage)
            ShowSelection(ShipSelection{{FirstIndex()}, ShipSelection::kConvoy});
        else if (m_tab != kShipsTab)
            switchTab(kShipsTab);
        break;
    default:
        break;
    }
}

// --- crew tab ---

void CSideMenu_Ship::UpdateCrewTab() {
    // Works in three steps: find out whether the captain or crew differ from what was last drawn,
    // set which controls are usable, then turn at most one click of the crew row or captain button
    // into an action. The ship itself is never changed here; orders are queued.
    const CGameState& state = TheSession().State();
    const CShip* ship = FirstShip();
    if (!ship) return;
    CKestrelButton& captainButton = m_crewButtons[kCaptainBtn];
    CKestrelButton& pirateButton = m_crewButtons[kPirateBtn];
    bool captainChanged = false;
    const CCaptain* captain = ship->HasCaptain(state.ships) ? state.ships.GetPerson(ship->captain) : nullptr;
    if (captain) {
        const uint32_t tick = state.world.tick;
        // Whole years only: 200000 ticks after birth give 2. The comparison comes first because
        // the ticks are unsigned and a birth tick later than now would wrap to a huge age.
        const int years = tick > captain->birthTick ? static_cast<int>((tick - captain->birthTick) / kTicksPerYearOfService) : 0;
        const std::array<uint8_t, 3> skills = {captain->skills[0], captain->skills[1], captain->skills[2]};
        // The last captain's years and skills stay stored after he is gone, so m_hadCaptain is
        // needed to notice a new captain whose figures happen to be the same.
        if (years != m_captainYears || skills != m_captainSkills || !m_hadCaptain) {
            m_captainYears = years;
            m_captainSkills = skills;
            captainChanged = true;
        }
    } else if (m_hadCaptain) {
        captainChanged = true;
    }
    m_hadCaptain = captain != nullptr;
    captainButton.SetVisible(captain != nullptr);
    pirateButton.SetVisible(captain != nullptr);
    pirateButton.Enable(ship->CanChangePiracy());
    constexpr uint16_t kCrewTabChanges = kShipChangedName | kShipChangedCrew | kShipChangedWeapons | kShipChangedConvoy |
                                         kShipChangedSupplies | kShipChangedHarbour;
    if ((ship->changeFlags & kCrewTabChanges) || captainChanged) {
        InvalidateMenu();
        // The crew may have shrunk since the number was entered. With 12 entered and 9 sailors
        // left, the box drops to 9, so no more can be dismissed than are aboard.
        m_sailorsBox.SetMaximum(ship->crew);
        if (m_sailorsBox.m_value > ship->crew) m_sailorsBox.SetValue(ship->crew);
    }
    CGameSession& session = TheSession();
    const uint16_t index = FirstIndex();
    const int value = std::max(m_sailorsBox.m_value, 0);
    CKestrelButton& minus = m_crewButtons[kMinusBtn];
    CKestrelButton& plus = m_crewButtons[kPlusBtn];
    CKestrelButton& dismiss = m_crewButtons[kDismissBtn];
    if (ship->state != kShipIdle) {
        // Away from the quay only the flag may change.
        plus.Enable(false);
        minus.Enable(false);
        m_sailorsBox.Enable(false);
        dismiss.Enable(false);
        captainButton.Enable(false);
    } else {
        // The buttons stop at the ends of the range: with a crew of 12, plus is greyed at 12 and
        // minus at 0, and dismissing needs a number above 0.
        plus.Enable(value != ship->crew);
        minus.Enable(value != 0);
        m_sailorsBox.Enable(ship->crew != 0);
        dismiss.Enable(value != 0);
        // A captain can be dismissed only while the ship is not hostile, that is, while the pirate
        // flag is down.
        captainButton.Enable(captain && ship->state != kShipPirate && ship->hostile == 0);
        if (plus.IsEnabled() && plus.WasClicked()) {
            m_sailorsBox.SetValue(value + 1);
        } else if (minus.IsEnabled() && minus.WasClicked()) {
            m_sailorsBox.SetValue(value - 1);
        } else if (dismiss.IsEnabled() && dismiss.WasClicked()) {
            session.QueueCommand(cmd::DismissSailors{index, value});
            // The order is only queued, so the crew still shows its old size for now. Emptying the
            // box greys the dismiss button on the next pass and keeps a second click from asking
            // for the same sailors again.
            m_sailorsBox.SetValue(0);
        } else if (captainButton.IsEnabled() && captainButton.WasClicked()) {
            session.QueueCommand(cmd::DismissCaptain{index});
        }
    }
    if (pirateButton.WasClicked()) {
        // `hostile` still holds the old state until the queued command is carried out, so both the
        // order and the new caption are taken from this one reading.
        const bool becomePirate = ship->hostile == 0;
        session.QueueCommand(cmd::SetPirateFlag{index, becomePirate ? 1 : 0});
        // The caption names what the next click asks for.
        pirateButton.SetText(becomePirate ? "Civil" : "Pirata");
    }
}

// --- deck tab ---

const CShipActor* CSideMenu_Ship::FindDeckActor() const {
    // The actor is looked up afresh on each call, and callers must expect null: no battle is
    // shown, nothing is selected, the battle is gone or the ship takes no part in it. Only the
    // actor's slot is kept between frames, never the pointer.
    const CGameState& state = TheSession().State();
    const uint8_t battle = state.battles.shownBattle;
    if (battle == CSeaBattleList::kNoBattle || m_selection.ships.empty()) return nullptr;
    const CSeaBattle* b = state.battles.Battle(battle);
    return b ? b->FindActorByShip(FirstIndex()) : nullptr;
}

// Marks the strip for redrawing together with its two end pieces, frames 0 and 2, which
// GetSpeedStripRect leaves out. Without a drawable host there is nothing to mark.
void CSideMenu_Ship::RefreshSpeedStrip() {
    IDrawableHost* host = GetDrawableHost();
    if (!host) return;
    const Rect strip = GetSpeedStripRect();
    host->AddClipRect(Rect{strip.left - PicWidth(kDeckPic, 0), strip.top, strip.right + PicWidth(kDeckPic, 2),
                           strip.bottom});
}

void CSideMenu_Ship::OrderSpeedCell(uint8_t cell) {
    const CShipActor* actor = FindDeckActor();
    // The cell already ordered is not ordered again.
    if (!actor || cell >= kSpeedCells || cell == m_orderedCell) return;
    // The cell number is itself the sail level sent, 0 to 4. m_orderedCell remembers it, since the
    // ship takes time to obey; UpdateDeckTab clears the mark once the actor's sails have reached
    // it.
    const uint8_t battle = TheSession().State().battles.shownBattle;
    TheSession().QueueCommand(ToActor(cmd::OrderSails{.battle = battle, .level = cell}, actor->slot));
    m_orderedCell = cell;
    m_hoveredCell = kNoCell;
    RefreshSpeedStrip();
}

// Does the display half of OrderSpeedCell for an order that has already been sent elsewhere. It
// must not queue anything, or the ship would be ordered twice. Levels above 4 are shown on the
// last cell.
void CSideMenu_Ship::ShowOrderedSails(uint8_t level) {
    const uint8_t cell = std::min<uint8_t>(level, kSpeedCells - 1);
    if (!FindDeckActor() || cell == m_orderedCell) return;
    m_orderedCell = cell;
    m_hoveredCell = kNoCell;
    RefreshSpeedStrip();
}

void CSideMenu_Ship::UpdateDeckTab() {
    const CGameState& state = TheSession().State();
    const CShip* ship = FirstShip();
    if (!ship) return;
    const CShipActor* actor = FindDeckActor();
    // 0xFFFF stands for no actor, so a ship that enters or leaves the shown battle changes the
    // slot and has the whole menu redrawn.
    const uint16_t actorSlot = actor ? actor->slot : 0xFFFF;
    if (actorSlot != m_deckActor) {
        m_deckActor = actorSlot;
        InvalidateMenu();
    }
    constexpr uint16_t kDeckChanges = kShipChangedName | kShipChangedCrew | kShipChangedWeapons | kShipChangedConvoy |
                                      kShipChangedMove | kShipChangedHull;
    if (ship->changeFlags & kDeckChanges) InvalidateMenu();
    // The guns fire while one side is loaded and the ship has any.
    m_fireButton.Enable(actor && (actor->portReload == 0 || actor->starboardReload == 0) && ship->strength != 0);
    // The button is enabled just above only when there is an actor, and that is what allows
    // `actor` to be dereferenced here. Keep the two statements together and in this order.
    if (m_fireButton.IsEnabled() && m_fireButton.WasClicked())
        TheSession().QueueCommand(
            ToActor(cmd::FireBroadsides{.battle = state.battles.shownBattle, .force = 1}, actor->slot));
    if (actor) {
        const uint8_t current = std::min<uint8_t>(actor->motion.sails, kSpeedCells - 1);
        if (current != m_currentCell) {
            RefreshSpeedStrip();
            m_currentCell = current;
        }
        // The ship has now set the ordered sails, so the order mark goes. This needs the current
        // cell updated first; otherwise the mark would stay a pass longer.
        if (m_orderedCell == m_currentCell) m_orderedCell = kNoCell;
        // Scales a reload count of 0 to 150 down to an offset of 0 to 12: 150 gives 12, 75 gives 6
        // and 12 or less gives 0. Larger counts are held at 150. The product comes before the
        // division because whole numbers would otherwise lose nearly everything. Comparing these
        // coarse steps saves a redraw for every tick of reloading.
        const std::array<uint8_t, 2> offsets = {
            static_cast<uint8_t>(std::min<int>(actor->portReload, kFullReload) * kReloadDrop / kFullReload),
            static_cast<uint8_t>(std::min<int>(actor->starboardReload, kFullReload) * kReloadDrop / kFullReload)};
        if (offsets != m_reloadOffsets) {
            m_reloadOffsets = offsets;
            if (IDrawableHost* host = GetDrawableHost()) {
                Point3 pos;
                GetPos3(pos);
                // The redrawn area reaches 16 above the deck picture and, through the 32 added to
                // its height, 16 below it.
                const int x = pos.x + m_deckPos.x, y = pos.y + m_deckPos.y - 16;
                host->AddClipRect(Rect{x, y, x + PicWidth(kDeckPic, 5), y + PicHeight(kDeckPic, 5) + 32});
            }
        }
    } else {
        // Outside a battle there are no reloads or sail orders to show. The strip then knows just
        // two positions: a speed of 15 marks cell 0, a speed of 16 marks cell 4.
        m_reloadOffsets = {0, 0};
        m_orderedCell = kNoCell;
        const uint8_t current = ship->speed < 16 ? 0 : kSpeedCells - 1;
        if (current != m_currentCell) {
            m_currentCell = current;
            RefreshSpeedStrip();
        }
    }
}

void CSideMenu_Ship::HandleDeckMouse(Point3 point, int event) {
    if (m_page != kOwnShipPage || m_tab != kDeckTab) return;
    // Speeds are ordered while the town view shows the player's battle.
    const CGameState& state = TheSession().State();
    if (!FindWindow<CLightningView>() || !FindWindow<CLightningView>()->IsVisible() || !state.battles.Battle(state.battles.shownBattle)) return;
    const Rect strip = GetSpeedStripRect();
    const int w = strip.Width();
    // Five cells share four quarters, so each cell is centred on a quarter mark and the two end
    // cells are half as wide. On a strip 200 wide q is 50: offset 24 gives cell 0, offset 25 cell
    // 1 and offset 199 cell 4. The upper limit catches widths that do not divide by four, and the
    // q > 0 test avoids dividing by zero on a strip under 4 wide.
    const int q = w / 4;
    uint8_t hovered = kNoCell;
    if (q > 0 && point.x >= strip.left && point.x < strip.right && point.y >= strip.top && point.y < strip.bottom)
        hovered = static_cast<uint8_t>(std::min((point.x - strip.left + q / 2) / q, kSpeedCells - 1));
    if (event == kMouseLeftDown && hovered != kNoCell && hovered != m_orderedCell && FindDeckActor()) {
        OrderSpeedCell(hovered);
        return;
    }
    // Leaving the strip gives kNoCell, which differs from the last hovered cell and so removes the
    // highlight. A click on the cell already ordered also ends up here and sends nothing.
    if (hovered != m_hoveredCell) {
        m_hoveredCell = hovered;
        RefreshSpeedStrip();
    }
}

// --- trade ---

void CSideMenu_Ship::OpenTrade() {
    const std::span<const uint16_t> ships = GetSelectedShips(nullptr, false);
    if (ships.empty()) return;
    const bool ownPage = GetSlideState() == kOpen && (m_page == kOwnShipPage || m_page == kOwnConvoyPage);
    // On the convoy page the first selected ship is merely the current member, so the convoy must
    // be named as well for the window to trade with the whole of it.
    const uint16_t convoy = m_page == kOwnConvoyPage ? m_convoy : kNoConvoy;
    const TradeOpening opened = OpenTradeForSelection(TheSession().State(), ships.front(), convoy);
    // The trade window may open without the menu taking part: when the menu is not fully open,
    // shows another page, or the opening offers no office radios, the current tab stays.
    if (!ownPage || !opened.opened || !opened.officeRadios) return;
    EnterTradeTab();
    m_tradeRadios[kWeaponsRadio].Enable(opened.weaponsRadio);
}

void CSideMenu_Ship::EnterTradeTab() {
    for (CKestrelButton& radio : m_tradeRadios) radio.SetChecked(false);
    m_tradeRadios[kTownShipRadio].SetChecked(true);
    // Remembers the tab only on the way in. Opening trade again from the trade tab must not
    // overwrite it with the trade tab itself. A value of 0 or more is also what tells
    // UpdateTradeTab that trade mode is on.
    if (m_tab != kTradeTab) m_tradeMode = m_tab;
    m_tab = kTradeTab;
    InvalidateMenu();
    ShowTabControls(false);
}

// Ends trade mode whether the window was closed, the ship left the quay or the player chose
// another tab. Only a menu still on the trade tab is moved to the goods; a tab the player has
// picked is kept.
void CSideMenu_Ship::LeaveTradeMode() {
    if (m_tab == kTradeTab) {
        m_tab = kGoodsTab;
        m_goodsRows = -1;
    }
    // The window between town and office has no ship as partner, so it may stay open when the ship
    // drops out.
    if (auto* trade = FindWindow<CTradeParchment>(); trade && trade->IsShown() && trade->GetKind() != CTradeParchment::kTownOffice)
        trade->Close();
    m_tradeMode = -1;
    for (CKestrelButton& radio : m_tradeRadios) radio.SetChecked(false);
    ShowTabControls(false);
    InvalidateMenu();
}

void CSideMenu_Ship::ReopenTrade(int radio) {
    const CShip* first = FirstShip();
    if (!FindWindow<CTradeParchment>() || !first) return;
    for (int i = 0; i < kTradeRadioCount; ++i) m_tradeRadios[static_cast<size_t>(i)].SetChecked(i == radio);
    const int32_t town = first->town;
    const bool convoy = m_page == kOwnConvoyPage;
    // The partner number means a convoy or a ship depending on the kind passed with it, so the two
    // must be chosen from the same `convoy` flag. The town and office window takes the ship's
    // owner instead.
    const int32_t partner = convoy ? m_convoy : FirstIndex();
    switch (radio) {
    case kTownOfficeRadio: FindWindow<CTradeParchment>()->OpenFor(CTradeParchment::kTownOffice, first->owner, town); break;
    case kTownShipRadio:
        FindWindow<CTradeParchment>()->OpenFor(convoy ? CTradeParchment::kTownConvoy : CTradeParchment::kTownShip, partner, town);
        break;
    case kShipOfficeRadio:
        FindWindow<CTradeParchment>()->OpenFor(convoy ? CTradeParchment::kConvoyOffice : CTradeParchment::kShipOffice, partner, town);
        break;
    case kWeaponsRadio:
        if (!convoy) FindWindow<CTradeParchment>()->OpenFor(CTradeParchment::kWeapons, partner, town);
        break;
    default: break;
    }
}

// Keeps three things in step each pass: the radios, the kind of the trade window and the ship's
// stay at the quay. The window's kind is the reference; a checked radio that differs from it is
// read as the player's new choice.
void CSideMenu_Ship::UpdateTradeTab() {
    if (m_tradeMode < 0) return;
    const CTradeParchment* trade = FindWindow<CTradeParchment>();
    const int kindRadio = trade ? RadioOfKind(trade->GetKind()) : -1;
    bool any = false;
    for (CKestrelButton& radio : m_tradeRadios) any |= radio.IsChecked();
    // If no radio is checked any more, the one matching the window is checked again, so the group
    // does not stay empty.
    if (!any && kindRadio >= 0) m_tradeRadios[static_cast<size_t>(kindRadio)].SetChecked(true);
    const CShip* first = FirstShip();
    const bool stays =
        trade && trade->IsShown() && m_tab == kTradeTab && first && first->state < kFirstShipStateOffQuay;
    if (!stays) {
        LeaveTradeMode();
        return;
    }
    // With the window on town and ship, radio 1, a click on radio 2 leaves both checked. The loop
    // passes over 1, finds 2, unchecks 1 and reopens the window for 2. It stops there because the
    // kind read above is then out of date.
    for (int i = 0; i < kTradeRadioCount; ++i) {
        if (i == kindRadio || !m_tradeRadios[static_cast<size_t>(i)].IsChecked()) continue;
        // The newly checked radio wins: the window turns to its partners.
        if (kindRadio >= 0) m_tradeRadios[static_cast<size_t>(kindRadio)].SetChecked(false);
        ReopenTrade(i);
        break;
    }
}

// --- convoys ---

void CSideMenu_Ship::CreateConvoy(bool isPublic, uint8_t town) {
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    const std::span<const uint16_t> ships = GetSelectedShips(nullptr, false);
    if (ships.empty()) return;
    int32_t leader = -1;
    if (m_page == kOwnShipPage) {
        leader = ships.front();
    } else {
        // Starting at -1 lets a ship of strength 0 lead if it is able to. Among equals the first
        // in the list wins: 10, 30, 30 picks the second ship.
        int32_t best = -1;
        for (uint16_t i : ships) {
            const CShip* s = state.ships.GetShip(i);
            if (s && s->CanLeadConvoy(state.ships) && s->strength > best) {
                best = s->strength;
                leader = i;
            }
        }
    }
    // Without a ship able to lead there is no convoy to form or join.
    const CShip* lead = leader >= 0 ? state.ships.GetShip(static_cast<uint16_t>(leader)) : nullptr;
    if (!lead) return;
    session.QueueCommand(cmd::CreateConvoy{leader, isPublic ? 0 : 1, kPublicConvoyDays, town});
    if (isPublic && FindWindow<CDialogParchment>()) {
        CParchmentDesc notice;
        notice.Init();
        notice.aspect = CParchmentDesc::kQuestionAspect;
        const std::string to(state.names.GetTownName(town));
        notice.text = ShipMenuText("\\f1_\n\nEl convoy público %s zarpará en %u días hacia %s."_cp.data(), lead->name,
                                static_cast<unsigned>(kPublicConvoyDays), to.c_str());
        FindWindow<CDialogParchment>()->Show(std::move(notice));
    }
    // Other pages pass on just the one ship, which already leads, so nobody is left to join.
    if (m_page != kFleetPage) return;
    // These orders are queued after the one that creates the convoy, and name the leading ship,
    // because the new convoy has no index to refer to yet.
    for (uint16_t i : ships)
        if (i != leader) session.QueueCommand(cmd::JoinConvoy{leader, i});
}

void CSideMenu_Ship::RequestJoinConvoy(uint16_t convoy) {
    CGameSession& session = TheSession();
    // The join order names the convoy by its lead ship, as in CreateConvoy, so the slot must be in
    // use for the lead to mean anything.
    const CConvoy* c = session.State().ships.GetConvoy(convoy);
    if (!c || !c->IsUsed()) return;
    for (uint16_t ship : GetSelectedShips(nullptr, false))
        session.QueueCommand(cmd::JoinConvoy{c->lead, ship});
}

void CSideMenu_Ship::LeaveOrDissolveConvoy() {
    if (!FindWindow<CDialogParchment>()) return;
    // The question is asked once, however often the button is pressed.
    if (FindWindow<CDialogParchment>()->IsShown() && FindWindow<CDialogParchment>()->GetAsker() == this) return;
    const CGameState& state = TheSession().State();
    const CShip* ship = FirstShip();
    const uint16_t index = m_page == kOwnConvoyPage ? CurrentMember() : FirstIndex();
    const CShip* shown = state.ships.GetShip(index);
    const uint16_t convoyIndex = m_page == kOwnConvoyPage ? m_convoy : ship ? ship->convoy : kNoConvoy;
    const CConvoy* convoy = state.ships.GetConvoy(convoyIndex);
    // Checked before CloseAll, so the player's open windows are left alone when there is nothing
    // to ask.
    if (!shown || !convoy) return;
    CParchmentBase::CloseAll(false);
    CParchmentDesc question;
    question.Init();
    question.aspect = CParchmentDesc::kQuestionAspect;
    question.captions = {std::string("Sí"_cp), "No"};
    question.asker = this;
    uint32_t data = 0;
    // From the convoy page, or from the ship that leads, the question is about breaking up the
    // whole convoy; any other member can only leave it. The wording and the data word must be
    // chosen together, since the answer is acted on by the data alone.
    if (m_page == kOwnConvoyPage || convoy->lead == index) {
        const CShip* lead = state.ships.GetShip(convoy->lead);
        question.text = ShipMenuText("\\c\\f0_\nDeshacer convoy\n\n\\l\\f1_¿Quieres separar los barcos del convoy %s?"_cp.data(),
                                  lead ? lead->name : shown->name);
        // The index goes in the high half and the question in the low: convoy 5 gives 0x00050000.
        // Below, ship 18 asking to leave gives 0x00120001.
        data = uint32_t{convoyIndex} << 16 | kDissolveQuestion;
    } else {
        question.text = ShipMenuText("\\c\\f0_\nAbandonar convoy\n\n\\l\\f1_¿Quieres que tu barco %s abandone el convoy?"_cp.data(),
                                  shown->name);
        data = uint32_t{index} << 16 | kLeaveQuestion;
    }
    // The answer comes later, when the menu may show something else, so the callback carries a
    // copy of the data word and neither the menu nor a ship pointer.
    question.callback = [data](int result) { OnConvoyQuestionAnswered(result, data); };
    FindWindow<CDialogParchment>()->Show(std::move(question));
}

void CSideMenu_Ship::OnConvoyQuestionAnswered(int result, uint32_t data) {
    // Only the first caption, "Sí", gives an order; every other result leaves the convoy as it is.
    if (result != CDialogParchment::kFirstAnswer) return;
    const int32_t index = static_cast<int32_t>(data >> 16);
    if ((data & 0xFFFF) == kDissolveQuestion) TheSession().QueueCommand(cmd::DissolveConvoy{index});
    else TheSession().QueueCommand(cmd::LeaveConvoy{index});
}

void CSideMenu_Ship::UpdateDepartureText() {
    const CGameState& state = TheSession().State();
    const CShip* ship = FirstShip();
    const CConvoy* convoy = ship ? state.ships.GetConvoy(ship->convoy) : nullptr;
    // The convoy may have been dissolved since the last pass; the page then has nothing to show
    // and the menu closes.
    if (!convoy) {
        ShowSelection({});
        return;
    }
    if (convoy->flags & kConvoyOwnersOnly) return;
    if (ship->state == kShipWaiting) {
        // The text is built once and kept while the ship waits. It is emptied when the waiting
        // ends, which also lets the next wait build a new one.
        if (!m_departureText.empty()) return;
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(state.world.tick + convoy->timer, &day, &month, &year);
        const std::string to(state.names.GetTownName(convoy->destTown));
        // The clamp keeps the index within the twelve names even for a month of 0, which would
        // read "ene.".
        const std::string_view abbreviation = kMonthAbbreviations[std::clamp<int>(month, 1, 12) - 1];
        m_departureText = ShipMenuText("Zarpa el %u de %s de %u hacia %s.", unsigned{day},
                                    std::string(abbreviation).c_str(), unsigned{year}, to.c_str());
        if (GetSlideState() == kOpen) InvalidateMenu();
    } else if (!m_departureText.empty()) {
        m_departureText.clear();
        InvalidateMenu();
    }
}

// --- sight and lists ---

bool CSideMenu_Ship::IsShipInSight(uint16_t index) const {
    const CGameState& state = TheSession().State();
    const CShipManager& sm = state.ships;
    const CShip* ship = sm.GetShip(index);
    if (!ship) return false;
    const uint32_t local = state.seat.localMerchant;
    if (ship->owner == local) return true;
    const CConvoy* convoy = sm.GetConvoy(ship->convoy);
    if (convoy && convoy->IsUsed()) {
        bool shared = false;
        sm.Ships().ForEachInChain(convoy->firstShip, &CShip::next,
                                  [&](uint16_t, const CShip& s) { shared |= s.owner == local; });
        if (shared) return true;
    }
    // Being absent from the shown battle does not decide the matter; the ship still goes through
    // the tests for town and sea below.
    if (ship->state == kShipPirate || ship->state == kShipInBattle) {
        const CSeaBattle* battle = state.battles.Battle(state.battles.shownBattle);
        if (battle && battle->FindActorByShip(index)) return true;
    }
    // A convoy's state takes the place of its member's own, so all its ships are judged as being
    // in the same kind of place.
    const uint16_t where = convoy && convoy->IsUsed() ? convoy->state : ship->state;
    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(local));
    // Relies on the order of the state values: everything up to kShipInRepair counts as lying in a
    // town. There an office, the town view open on that town, or one of the player's own ships in
    // port is enough.
    if (where <= kShipInRepair) {
        const uint8_t town = ship->town;
        if (state.world.FindKontor(static_cast<uint16_t>(local), town)) return true;
        if (auto* view = FindWindow<CLightningView>(); view && view->IsVisible() && view->ShowsTown(town)) return true;
        bool near = false;
        if (me)
            sm.Ships().ForEachInChain(me->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
                near |= s.town == town && s.state <= kShipInRepair;
            });
        return near;
    }
    if (where == kShipAtSea || where == kShipPirate) {
        // A convoy is sighted through its lead ship.
        const uint16_t seen = convoy && convoy->IsUsed() ? convoy->lead : index;
        // Each of the player's ships holds two contacts, and a match in either is enough. For a
        // convoy they are compared with the lead, so a member is seen exactly when its lead is.
        bool sighted = false;
        if (me)
            sm.Ships().ForEachInChain(me->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
                sighted |= s.contacts[0] == seen || s.contacts[1] == seen;
            });
        return sighted;
    }
    return false;
}

void CSideMenu_Ship::OnListClick(int row) {
    if (row < 0 || row >= m_selection.Count()) return;
    uint8_t& ctrlKey = g_KeyState[kVkControl];
    const bool ctrl = (ctrlKey & (kKeyPressed | kKeyHeld)) != 0;
    // The pressed mark is used up here so that one key press is not taken twice; the held mark
    // stays, and further clicks with Ctrl held still count.
    ctrlKey = static_cast<uint8_t>(ctrlKey & ~kKeyPressed);
    // Copied out before ShowSelection replaces the list it comes from.
    const uint16_t clicked = m_selection.ships[static_cast<size_t>(row)];
    if (ctrl) {
        // A convoy's members belong together, so Ctrl cannot take one out of the view. On the
        // other lists, removing the last ship leaves an empty selection, which closes the menu.
        if (m_page == kOwnConvoyPage) return;
        ShowSelection(ShipSelection{RemoveFromIndexArray(m_selection.ships, clicked), 0});
        return;
    }
    // The pressed row is set only for the length of the ShowSelection call. Afterwards the old
    // list is gone, so neither it nor the hovered row refers to anything.
    m_pressedRow = row;
    const bool inBattle = TheSession().State().battles.shownBattle != CSeaBattleList::kNoBattle;
    // During a battle the ship opens with the deck flag, since guns and sails are what the player
    // needs then.
    ShowSelection(ShipSelection{{clicked}, inBattle ? ShipSelection::kDeck : uint8_t{0}});
    m_pressedRow = -1;
    m_hoveredRow = -1;
}

} // namespace velmora
