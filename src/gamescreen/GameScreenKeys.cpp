// The game screen's keys and mouse releases, and the ways the player picks
// ships: the buttons and Tab that step through his ships and convoys in port
// and at sea, and the ship groups under the digit keys (Ctrl with a digit
// stores the selection, the digit selects it again, and once more centres
// the view on it). Every selection ends in the ship side menu.
#include "gamescreen/GameScreen.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/Session.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "buildings/OfficeMenu.h"
#include "gamescreen/GameWindows.h"
#include "sidemenus/SideMenuBuild.h"
#include "gamescreen/NavMap.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "session/ShipGroups.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// The speed steps of command 201.
constexpr int32_t kSpeedUp = 0;
constexpr int32_t kSpeedDown = 1;
constexpr int32_t kSpeedToggleSlowest = 4;
// Places of the town view from this index on are no towns.
constexpr int32_t kFirstNonTownPlace = 128;
// A ship lies in port below this state.
constexpr uint16_t kFirstOutOfPortState = 4;

bool SeaBattleShown() {
    const CSeaBattleList& battles = TheSession().State().battles;
    return battles.Battle(battles.shownBattle) != nullptr;
}

// A stored group in a shown battle: only the local player's ships that
// still fight there; a convoy's group is taken as its own ships.
void KeepShipsOfLocalBattleSide(std::vector<uint16_t>& ships, bool& convoy) {
    const CSeaBattleList& battles = TheSession().State().battles;
    const CSeaBattle* battle = battles.Battle(battles.shownBattle);
    if (!battle) return;
    const std::vector<uint16_t> fighting = battle->ShipsOf(TheSession().State().seat.localMerchant);
    std::erase_if(ships, [&](uint16_t s) { return std::find(fighting.begin(), fighting.end(), s) == fighting.end(); });
    convoy = false;
}

// A chat line travels in pieces of this many characters from this byte of
// the command record on; a piece shorter than that, empty after a line of a
// multiple of its length, ends the line.
constexpr size_t kChatPieceLength = 14;
constexpr size_t kChatPieceOffset = 6;

// The line leaves byte for byte as typed: the receivers show it as it is,
// so a '%' or a backslash is never a format or a picture on any machine.
void SendChatText(std::string_view text) {
    CGameSession& session = TheSession();
    if (text == CGameScreen::kPlayersRequest) session.QueueCommand(CGameCommand(kRequestPlayerList, session.ownSlot));
    if (text.empty()) return;
    const int32_t sender = CGameCommand::Pack8(static_cast<uint8_t>(session.ownSlot),
                                               static_cast<uint8_t>(session.State().seat.localMerchant), 0, 0);
    for (size_t at = 0;; at += kChatPieceLength) {
        const std::string_view piece = text.substr(std::min(at, text.size()), kChatPieceLength);
        CGameCommand cmd(kChatLine, sender);
        cmd.SetTextPiece(kChatPieceOffset, piece, kChatPieceLength);
        session.QueueCommand(cmd);
        if (piece.size() < kChatPieceLength) break;
    }
}

// Enter: an open chat line closes and its text goes out; otherwise, with
// nothing open and nothing typed into, the line opens.
void HandleChatEnter(CChatInputLine& line, bool editing) {
    if (line.IsVisible()) {
        line.Close();
        SendChatText(line.GetText());
        return;
    }
    if (editing || CParchmentBase::IsAnyOpen()) return;
    // The Enter that opens the line is used up here: the box would read it
    // at the next key without a character (Shift for a capital) as Enter
    // still pressed and let go of the keyboard.
    QueryKey(kVkReturn);
    line.SetViewArea(CGameScreen::TownViewArea());
    line.Open();
}

void CloseBuildMenuWhilePlacing() {
    // A right click gives up the building waiting to be placed: the menu
    // rolls up and takes its placement object along.
    if (FindWindow<CSideMenu_Build>() && FindWindow<CLightningView>() && FindWindow<CLightningView>()->GetPlacementObject() &&
        CMenuBase::GetCurrent() == FindWindow<CSideMenu_Build>())
        CMenuBase::Toggle(nullptr, nullptr);
}

void CentreTownViewOnShip(uint16_t ship) {
    // A ship of the battle the view shows: the view turns to its place on
    // the battle's sea (the view shows the battle's y flattened).
    const CGameState& state = TheSession().State();
    const CSeaBattle* battle = state.battles.Battle(state.battles.shownBattle);
    if (const CShipActor* actor = battle ? battle->FindActorByShip(ship) : nullptr; actor && FindWindow<CLightningView>()) {
        IsoTile tile{};
        FindWindow<CLightningView>()->PixelToTile(actor->motion.WorldX(),
                                     static_cast<int32_t>(actor->motion.WorldY() * 22 / 34), &tile);
        FindWindow<CLightningView>()->CenterOnTile(tile.col, tile.row);
        FindWindow<CLightningView>()->RedrawAll(true);
        return;
    }
    // A ship in the shown harbour: the view turns to its figure.
    const CHarbourShipFigure* figure = CHarbourShipFigure::FindShip(ship);
    const auto* creature = dynamic_cast<const CCreature*>(figure);
    CLightningView* view = FindWindow<CLightningView>();
    if (!creature || !view) return;
    IsoTile tile{};
    view->PixelToTile(creature->WholeX(), creature->WholeY(), &tile);
    view->CenterOnTile(tile.col, tile.row);
    view->RedrawAll(true);
}

// The yard of the shown town in the middle of the town view; the town grid
// counts its rows along the view's columns.
void CentreTownViewOnShipyard(uint8_t town) {
    const CTown* t = TheSession().State().world.GetTown(town);
    if (!t || !FindWindow<CLightningView>() || t->grid.site1.IsNone()) return;
    const GridPoint& yard = t->grid.site1;
    CLightningView& view = *FindWindow<CLightningView>();
    view.CenterOnTile(yard.row + view.GetGridOriginX(), yard.col + view.GetGridOriginY());
    view.RedrawAll(true);
}

void ShowTownInView(CGameScreen& screen, uint8_t town, bool show) {
    screen.SetTownView(town);
    if (!FindWindow<CLightningView>()) return;
    if (FindWindow<CNavMap>()) {
        FindWindow<CNavMap>()->SetVisible(false);
        FindWindow<CNavMap>()->Enable(false);
    }
    FindWindow<CLightningView>()->ShowTown(town, false, show, true, true);
    FindWindow<CLightningView>()->SetVisible(true);
    FindWindow<CLightningView>()->Enable(true);
}

void ShowChartAt(int x, int y) {
    CGameScreen::ShowSeaChartInsteadOfTown();
    if (CNavMap* chart = FindWindow<CNavMap>()) chart->CenterOn(x, y);
}

bool SeaChartVisible() { return FindWindow<CNavMap>() && FindWindow<CNavMap>()->IsVisible(); }

bool TownViewVisible() { return FindWindow<CLightningView>() && FindWindow<CLightningView>()->IsVisible(); }

bool Backwards() { return (SDL_GetModState() & (KMOD_SHIFT | KMOD_CAPS)) != 0; }

const CMerchant* LocalMerchant(const CGameState& state) {
    return state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
}

enum class Cycle { ShipsInPort, SailingShips, ConvoysInPort, SailingConvoys };

} // namespace

void GotoShip(uint16_t index, bool show) {
    const CShip* ship = TheSession().State().ships.GetShip(index);
    CGameScreen* screen = GetGameScreen();
    if (!ship || !screen) return;
    if (TownViewVisible() && FindWindow<CLightningView>()->GetTown() >= kFirstNonTownPlace) {
        if (ship->state == kShipInBattle) CentreTownViewOnShip(index);
        return;
    }
    if (ship->state == kShipBuilding) {
        ShowTownInView(*screen, ship->town, show);
        CentreTownViewOnShipyard(ship->town);
        return;
    }
    // A ship out of every town (its town byte none) is found on the chart
    // even while the town view shows, never as an open sea in the view.
    const bool inTown = ship->town < TheSession().State().world.GetTownCount();
    if (inTown && !SeaChartVisible() && (TownViewVisible() || ship->state <= kShipOffered)) {
        ShowTownInView(*screen, ship->town, show);
        CentreTownViewOnShip(index);
        return;
    }
    ShowChartAt(ship->ChartX(), ship->ChartY());
    screen->SetSeaChartView();
}

void SelectShipGroup(int group) {
    if (CGameScreen* screen = GetGameScreen()) screen->SelectShipGroup(group);
}

Rect CGameScreen::TownViewArea() {
    if (!FindWindow<CLightningView>()) return Rect{0, 0, g_ScreenWidth, g_ScreenHeight};
    const CLightningView& view = *FindWindow<CLightningView>();
    return view.ScreenArea();
}

int CGameScreen::OnKeyDown(int key, int repeat, int flags) {
    HandleKeys(key, repeat, flags);
    return 0;
}

void CGameScreen::OnLButtonUp(int flags, int x, int y) { OnLeftButtonUp(flags, x, y); }

int CGameScreen::OnRButtonUp(int flags, int x, int y) { return OnRightButtonUp(flags, x, y); }

void CGameScreen::HandleKeys(int key, int repeat, int flags) {
    CScreen::OnKeyDown(key, repeat, flags);
    if (!m_Running) return;
    const CDrawable* focus = GetFocusChild();
    const bool editing = focus && focus->HasKeyFocus();
    CGameSession& session = TheSession();
    if (key == kVkEscape) {
        g_KeyState[kVkEscape] = 0;
        if (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        else
            m_OptionsRequested = 1;
        return;
    }
    if (key >= '0' && key <= '9') {
        const int group = key - '0';
        if (g_KeyState[kVkControl] & (kKeyPressed | kKeyHeld)) {
            g_KeyState[kVkControl] = 0;
            StoreShipGroup(group);
        } else if (!editing && !CParchmentBase::IsAnyOpen()) {
            SelectShipGroup(group);
        }
        return;
    }
    if (key == kVkReturn) {
        HandleChatEnter(m_ChatLine, editing);
        return;
    }
    if (key == kVkAdd || key == kVkSubtract || key == kVkPause) {
        if (editing && key != kVkPause) return;
        // Only the machine that keeps the time changes the speed.
        if (session.severalPlayersMode != 0 || session.ownSlot != 0 || SeaBattleShown()) return;
        const int32_t step = key == kVkPause ? kSpeedToggleSlowest : key == kVkAdd ? kSpeedUp : kSpeedDown;
        session.QueueCommand(CGameCommand(kStepSpeed, step, 0, 0, 0));
        return;
    }
    if (key == kVkTab) {
        const bool backwards = Backwards();
        if (TownViewVisible()) {
            CLightningView* view = FindWindow<CLightningView>();
            const int32_t place = view->GetTown();
            const COfficeMenu* office = FindWindow<COfficeMenu>();
            const CMenuBase::SlideState slide = office ? office->GetSlideState() : CMenuBase::kClosed;
            if (office && office->IsVisible() && slide != CMenuBase::kClosing && slide != CMenuBase::kClosed)
                view->GotoNextOffice(backwards);
            else if (place >= kFirstNonTownPlace)
                view->SelectNextShip(backwards);
            else
                SelectNextShipInPort(backwards, static_cast<uint8_t>(place));
        } else {
            SelectNextSailingShip(backwards, true);
        }
    }
}

void CGameScreen::OnLeftButtonUp(int flags, int x, int y) {
    CParchmentBase* top = CParchmentBase::GetTop();
    if (top && !top->CanClose()) {
        Point3 p;
        top->GetPos3(p);
        const bool inside = x >= p.x && y >= p.y && x < p.x + top->GetWidth() && y < p.y + top->GetHeight();
        if (!inside) {
            // A parchment that must be answered keeps the release to itself.
            if (CDrawable* f = GetFocusChild()) f->OnMouseButtonUp(~kMouseButtonLeft);
            UpdateToolTip(false);
            // The focused child lets go of the press it will not see end
            // (the chart would take the next click for a drag); clearing the
            // input state tells the child under the pointer that it left.
            SetFocusChild(nullptr);
            ClearInputState();
            CParchmentBase::PlayRefusedSound();
            return;
        }
    }
    CScreen::OnLButtonUp(flags, x, y);
}

int CGameScreen::OnRightButtonUp(int flags, int x, int y) {
    const bool open = CParchmentBase::IsAnyOpen();
    const int result = CScreen::OnRButtonUp(flags, x, y);
    if (open) CParchmentBase::CloseTop();
    CloseBuildMenuWhilePlacing();
    return result;
}

namespace {

// Steps through the local merchant's fleet for the next ship of a walk.
uint16_t NextOfWalk(const CGameState& state, Cycle walk, bool backwards, uint8_t town, bool leaders) {
    const CShipManager& sm = state.ships;
    const CMerchant* m = LocalMerchant(state);
    if (!m) return 0xFFFF;
    auto candidate = [&](uint16_t i, const CShip& s) {
        const CConvoy* c = sm.GetConvoy(s.convoy);
        const bool inPort = s.state < kFirstOutOfPortState;
        const bool atSea = s.state == kShipAtSea;
        switch (walk) {
        case Cycle::ShipsInPort: return inPort && (town == CGameScreen::kAnyTown ? !c : s.town == town);
        case Cycle::SailingShips: return atSea && (!c || (leaders && s.CanLeadConvoy(sm)));
        case Cycle::ConvoysInPort: return inPort && c && c->lead == i;
        case Cycle::SailingConvoys: return atSea && c && c->lead == i;
        }
        return false;
    };
    std::vector<uint16_t> fleet;
    sm.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
        if (candidate(i, s)) fleet.push_back(i);
    });
    if (fleet.empty()) return 0xFFFF;
    // From the one ship selected (a convoy's lead for the convoy walks) on.
    uint16_t from = 0xFFFF;
    if (FindWindow<CSideMenu_Ship>()) {
        const auto selected = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, false);
        if (selected.size() == 1) from = selected[0];
        if (const CShip* s = sm.GetShip(from); s && (walk == Cycle::ConvoysInPort || walk == Cycle::SailingConvoys))
            if (const CConvoy* c = sm.GetConvoy(s->convoy)) from = c->lead;
    }
    std::vector<uint16_t> order;
    sm.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip&) { order.push_back(i); });
    const auto at = std::find(order.begin(), order.end(), from);
    if (fleet.size() > 1 && at != order.end()) {
        if (!backwards) {
            for (auto it = at + 1; it != order.end(); ++it)
                if (std::find(fleet.begin(), fleet.end(), *it) != fleet.end()) return *it;
        } else {
            for (auto it = at; it != order.begin();) {
                --it;
                if (std::find(fleet.begin(), fleet.end(), *it) != fleet.end()) return *it;
            }
        }
    }
    return backwards ? fleet.back() : fleet.front();
}

void SelectFromWalk(Cycle walk, bool backwards, uint8_t town, bool leaders) {
    const CGameState& state = TheSession().State();
    const uint16_t ship = NextOfWalk(state, walk, backwards, town, leaders);
    if (ship == 0xFFFF || !FindWindow<CSideMenu_Ship>()) return;
    const bool atSea = walk == Cycle::SailingShips || walk == Cycle::SailingConvoys;
    const bool convoy = walk == Cycle::ConvoysInPort || walk == Cycle::SailingConvoys;
    GotoShip(ship, atSea);
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{{ship}, convoy ? ShipSelection::kConvoy : ShipSelection::kOneShip});
    CParchmentBase::CloseAll(false);
}

} // namespace

void CGameScreen::SelectNextShipInPort(bool backwards, uint8_t town) {
    SelectFromWalk(Cycle::ShipsInPort, backwards, town, false);
}

void CGameScreen::SelectNextSailingShip(bool backwards, bool includeLeaders) {
    SelectFromWalk(Cycle::SailingShips, backwards, kAnyTown, includeLeaders);
}

void CGameScreen::SelectNextConvoyInPort(bool backwards) {
    SelectFromWalk(Cycle::ConvoysInPort, backwards, kAnyTown, false);
}

void CGameScreen::SelectNextSailingConvoy(bool backwards) {
    SelectFromWalk(Cycle::SailingConvoys, backwards, kAnyTown, false);
}

void CGameScreen::StoreShipGroup(int group) {
    if (!FindWindow<CSideMenu_Ship>()) return;
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    uint8_t kind = 0;
    const std::span<const uint16_t> ships = FindWindow<CSideMenu_Ship>()->GetSelectedShips(&kind, false);
    const CMerchant* m = LocalMerchant(state);
    if (ships.empty() || !m) return;
    const bool convoy = (kind & ShipSelection::kConvoy) != 0;
    // In a network game the numbered groups change on every machine alike,
    // when their command runs; the menu's own group stays on this machine.
    if (session.IsNetwork() && group < CMenuBase::kRememberedGroup) {
        QueueShipGroup(session, static_cast<uint16_t>(state.seat.localMerchant), group, convoy, true, ships);
        return;
    }
    session.SetLocalShipGroup(group, ships, convoy);
}

void CGameScreen::SelectShipGroup(int group) {
    const CGameState& state = TheSession().State();
    const CMerchant* m = LocalMerchant(state);
    if (!m || !FindWindow<CSideMenu_Ship>()) return;
    bool convoy = false;
    const std::span<const uint16_t> stored = m->GetShipGroup(group, &convoy);
    std::vector<uint16_t> ships(stored.begin(), stored.end());
    // Ships gone since the group was stored mean none.
    std::erase_if(ships, [&](uint16_t i) { return i >= state.ships.ShipCount(); });
    if (ships.empty()) return;
    if (SeaBattleShown()) KeepShipsOfLocalBattleSide(ships, convoy);
    if (ships.empty()) return;
    const CShip* first = state.ships.GetShip(ships[0]);
    const bool inConvoy = convoy && first && state.ships.GetConvoy(first->convoy);
    // The group already selected: the view goes to its middle ship.
    const std::span<const uint16_t> selected = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, false);
    const bool same = selected.size() == ships.size() &&
                      std::all_of(selected.begin(), selected.end(), [&](uint16_t i) {
                          return std::find(ships.begin(), ships.end(), i) != ships.end();
                      });
    if (same) {
        GotoShip(ships[ships.size() / 2], true);
        return;
    }
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{std::move(ships), inConvoy ? ShipSelection::kConvoy : uint8_t{0}});
}

void CGameScreen::OpenShipList() { OpenFleetList(); }

} // namespace velmora
