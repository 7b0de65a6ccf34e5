// Clicks in the town view: a building opens its window, a ship is selected
// or traded with, a figure speaks in a bubble, free ground drops the ship
// selection, a dragged rectangle selects the player's ships. No click
// changes the game: the windows it opens post their own commands. The
// windows above the view (the building menus, the fleet list, the ship
// menu, the chart) are reached through the game screen's openers and
// listener.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "parchments/CrewTransParchment.h"
#include "parchments/DialogParchment.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "parchments/MenuBase.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "sim/GameState.h"
#include "townview/BuildingObjects.h"
#include "townview/HarbourShipFigure.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

using Window = CLightningView::ClickWindow;

// The object types a click in a town answers.
constexpr int32_t kTypeMarketHall = 0;
constexpr int32_t kTypeShipyardHall = 1;
constexpr int32_t kTypeTavern = 2;
constexpr int32_t kTypeTownHall = 3;
constexpr int32_t kTypeCathedral = 4;
constexpr int32_t kTypeMoneyLender = 5;
constexpr int32_t kTypeFestivalCross = 6;
constexpr int32_t kTypeGuildHall = 7;
constexpr int32_t kTypeWeaponsMaster = 8;
constexpr int32_t kTypeBathHouse = 9;
constexpr int32_t kTypeTownBoard = 10;
constexpr int32_t kTypeArsenal = 11;
constexpr int32_t kTypeWater = 14;
constexpr int32_t kTypeHarbourMaster = 21;
constexpr int32_t kTypeHarbourTrade = 22;
constexpr int32_t kTypeShipyard = 27;
constexpr int32_t kTypeHarbourDefence = 41;
constexpr int32_t kTypeTimberHouse = 42;
constexpr int32_t kTypeOwnOffice = 44;
constexpr int32_t kTypeRivalOffice = 45;
constexpr int32_t kTypeCityGate = 47;
constexpr int32_t kTypeBarn = 51;
constexpr int32_t kTypeStatue = 55;
constexpr int32_t kTypeStoneHouse = 80;
constexpr int32_t kTypeBrickHouse = 81;
constexpr int32_t kTypeWell = 82;
constexpr int32_t kTypeHospital = 101;
constexpr int32_t kTypeWarehouse = 102;
constexpr int32_t kTypeMint = 103;
constexpr int32_t kTypeUniversity = 104;
constexpr int32_t kTypeChurch = 105;
// The farms and workshops, less the mine between them.
constexpr int32_t kTypeFirstWorkshop = 83, kTypeLastWorkshop = 100, kTypeMine = 95;
// Figure classes that answer a click.
constexpr uint8_t kPoorCitizen = 0, kWellOffCitizen = 1, kRichCitizen = 2, kChild = 3, kBeggar = 4;
// The soldiers' classes form a closed range, 8 to 11, which OnClickCreature tests after its single
// classes. A class added inside the range would answer like a guard.
constexpr uint8_t kMarketCrier = 5, kJuggler = 6, kFirstSoldier = 8, kLastSoldier = 11, kHarbourShip = 13;
constexpr uint8_t kFisherman = 24;

// Indexed by the good's number, so the order carries the meaning: 0 is "grano", 23 is "mosquetón".
// CrierText checks its index against the size of this table.
constexpr std::string_view kCrierGoods[] = {
    "grano"_cp,     "carne"_cp,     "pescado"_cp,   "cerveza"_cp,   "sal"_cp,          "miel"_cp,
    "especias"_cp,  "vino"_cp,      "telas"_cp,     "pieles"_cp,    "aceite"_cp,       "madera"_cp,
    "herramientas"_cp, "cuero"_cp,  "lana"_cp,      "brea"_cp,      "hierro"_cp,       "cáñamo"_cp,
    "alfarería"_cp, "ladrillos"_cp, "espada"_cp,    "arco"_cp,      "ballesta"_cp,     "mosquetón"_cp};
// The crier's three ways of saying what is short, the good's name last.
constexpr std::string_view kCrierForms[3] = {"Hay escasez de "_cp, "Necesitamos más "_cp, "Ojalá tuviésemos más "_cp};

// Ships in these states are out of the player's hand.
bool IsUnselectableState(uint16_t state) { return state == 12 || state == 13 || state == 14 || state == 19; }

// Windows of the town not made yet: each opens, or closes when it is open
// for the same building. The shipyard, cathedral, money lender, weapons
// master, bath house, stables, arsenal, tavern, guild, town hall, city gate
// and the harbour master's fleet list open through the game screen's
// openers.
void OpenCrewExchange(uint16_t selected, uint16_t clicked) {
    // With no such window registered the click has no effect.
    if (auto* crewTransParchment = FindWindow<CCrewTransParchment>()) crewTransParchment->Open(selected, clicked);
}
// The selected ships of the shown battle attack the gun on the clicked tile.
void OrderAttackDefence(CBattleControl& control, const CGameState& state, const IsoTile& tile) {
    // Without a shown battle there is nobody to order, and the click is dropped. The state is
    // read-only here: the control fills an order list, which is then sent.
    const CSeaBattle* battle = state.battles.Battle(state.battles.shownBattle);
    if (!battle) return;
    BattleOrders orders = CBattleControl::NewOrders();
    control.OrderAttackGun(*battle, tile.col, tile.row, orders);
    CBattleControl::Send(orders);
}
// The selected ships of the shown battle attack the clicked ship.
void OrderAttackShip(CBattleControl& control, const CGameState& state, uint16_t ship) {
    const CSeaBattle* battle = state.battles.Battle(state.battles.shownBattle);
    // The clicked ship is a ship index, while an attack needs the battle's own actor for it. The
    // pointer is null both without a battle and for a ship not taking part, so the one test below
    // covers both.
    const CShipActor* aim = battle ? battle->FindActorByShip(ship) : nullptr;
    if (!aim) return;
    BattleOrders orders = CBattleControl::NewOrders();
    control.OrderAttackActor(*battle, *aim, orders);
    CBattleControl::Send(orders);
}

// Showing an empty selection is how the selection is dropped. Without a listener there is nothing
// to tell.
void CloseShipSelection(ITownViewListener* shipMenu) {
    if (shipMenu) shipMenu->ShowSelection(ShipSelection{});
}

} // namespace

// --- What a click opens -------------------------------------------------------------------

CLightningView::ClickWindow CLightningView::ObjectClickWindow(int32_t type, int buildStatus) {
    // Statuses 0 and 1 count as standing. The status matters to the houses and workshops alone:
    // type 42 at status 2 gives None, which opens nothing and also leaves the ship selection as it
    // is.
    const bool standing = buildStatus <= 1;
    switch (type) {
    case kTypeMarketHall: return Window::MarketHall;
    case kTypeShipyardHall:
    case kTypeShipyard: return Window::Shipyard;
    case kTypeTavern: return Window::Tavern;
    case kTypeTownHall: return Window::TownHall;
    case kTypeCathedral: return Window::Church;
    case kTypeMoneyLender: return Window::Bank;
    case kTypeGuildHall: return Window::Guild;
    case kTypeWeaponsMaster: return Window::Smithy;
    case kTypeBathHouse: return Window::Bath;
    case kTypeOwnOffice: return Window::Office;
    case kTypeCityGate: return Window::CityGate;
    case kTypeBarn: return Window::Barn;
    case kTypeFestivalCross: return Window::Festival;
    case kTypeTownBoard:
    case kTypeStatue: return Window::TownInfo;
    case kTypeArsenal: return Window::Arsenal;
    case kTypeRivalOffice: return Window::RivalOffice;
    case kTypeHarbourMaster: return Window::HarbourMaster;
    case kTypeHarbourTrade: return Window::HarbourTrade;
    case kTypeTimberHouse:
    case kTypeStoneHouse:
    case kTypeBrickHouse: return standing ? Window::House : Window::None;
    case kTypeWell: return Window::Well;
    case kTypeHospital: return Window::Hospital;
    case kTypeWarehouse: return Window::Warehouse;
    case kTypeMint: return Window::Mint;
    case kTypeUniversity: return Window::University;
    case kTypeChurch: return Window::ChurchInfo;
    default: break;
    }
    // Types 83 to 100 are workshops except 95, so 85 at status 0 gives Workshop, while 95 falls
    // through to CloseSelection. So does every type not listed above, including water (14) and the
    // -1 that OnClickObject passes for a place without an object.
    if (type >= kTypeFirstWorkshop && type <= kTypeLastWorkshop && type != kTypeMine)
        return standing ? Window::Workshop : Window::None;
    return Window::CloseSelection;
}

// Good 4 with pick 1 gives "Necesitamos más sal". A number past the table, 24 or more, means no
// shortage and gets the contented answer.
std::string CLightningView::CrierText(uint32_t good, int pick) {
    if (good >= std::size(kCrierGoods)) return std::string("Tenemos mercancías suficientes."_cp);
    // The remainder of a negative number is negative in C++, so 3 is added before the second
    // remainder: a pick of -4 gives -1, then 2, and stays inside the three forms.
    std::string out(kCrierForms[((pick % 3) + 3) % 3]);
    out += kCrierGoods[good];
    return out;
}

// Three bands: below 0 bored, 0 to 10 hardly amused, 11 and above content.
std::string CLightningView::JugglerText(int16_t poor) {
    if (poor < 0) return "En esta ciudad me aburro.";
    if (poor <= 10) return "Casi nadie se divierte.";
    return std::string("Los ciudadanos están muy satisfechos."_cp);
}

bool CLightningView::ControlKey() { return QueryKey(kVkControl); }

// An opener set here takes precedence over the built-in handling in OpenClickWindow. A later call
// replaces the earlier one, and an empty opener hands the window back to the built-in switch.
void CLightningView::SetWindowOpener(ClickWindow window, WindowOpener open) {
    const size_t i = size_t(window);
    if (i < m_WindowOpeners.size()) m_WindowOpeners[i] = std::move(open);
}

void CLightningView::OpenClickWindow(ClickWindow window, const IsoTile& tile) {
    // The windows that work on one building get its anchor tile.
    IsoTile anchor = tile;
    // The result is not tested: the anchor starts as the clicked tile, which remains in use where
    // the lookup writes nothing.
    GetAnchorTile(uint32_t(tile.col), uint32_t(tile.row), kLayerObjects, anchor);
    // Tested before the switch, so a registered opener also replaces the built-in actions for the
    // town information, the harbour trade and the dropping of the selection.
    if (const WindowOpener& open = m_WindowOpeners[size_t(window)]) {
        // The grid's cells run the other way round in the town's records: a
        // building's row is the view's column.
        BuildingClick click{anchor.col - m_GridOriginX, anchor.row - m_GridOriginY, 0};
        if (window == Window::Well) {
            // The cover byte of the figure layer holds the owner of a tile, not a height. It is
            // read at the clicked tile rather than at the anchor, and the donor stays 0 where
            // there is no cell.
            const uint32_t* owner = CellAt(kLayerCreatures, tile.col, tile.row);
            click.donor = owner ? CellCover(*owner) : 0;
        }
        open(click);
        return;
    }
    switch (window) {
    // The market hall's and the other made buildings' menus and the
    // donated buildings' dialogs open through the game screen's openers
    // alone.
    case Window::None:
    case Window::MarketHall:
    case Window::Well:
    case Window::Hospital:
    case Window::Mint:
    case Window::University:
    case Window::ChurchInfo:
    case Window::Shipyard:
    case Window::Church:
    case Window::Bank:
    case Window::Smithy:
    case Window::Bath:
    case Window::Barn:
    case Window::Office:
    case Window::House:
    case Window::Workshop:
    case Window::Warehouse:
    case Window::Arsenal:
    case Window::RivalOffice:
    case Window::Festival:
    case Window::Tavern:
    case Window::Guild:
    case Window::TownHall:
    case Window::CityGate:
    case Window::HarbourMaster: break;
    case Window::CloseSelection:
        // With Ctrl held the selection stays, so a click that misses a ship does not lose a group
        // being gathered.
        if (!ControlKey()) CloseShipSelection(ShipMenu());
        break;
    case Window::TownInfo:
        if (auto* townInfoDialog = FindWindow<CTownInfoDialog>()) townInfoDialog->OpenFor(m_Town, false);
        break;
    case Window::HarbourTrade: OpenHarbourTrade(); break;
    }
}

// Acts when a button is released; other mouse events pass without effect. The left button opens
// windows or drops the selection, the right button gives orders, and which of these apply depends
// on whether the place is a plain town.
void CLightningView::OnClickObject(Point3, const IsoTile& tile, bool found, int type) {
    // A picked building; else whatever lies on the ground (water, streets).
    const uint32_t* cell = CellAt(found ? kLayerObjects : kLayerGround, tile.col, tile.row);
    // A missing cell or object becomes type -1, which matches no building. In a plain town a left
    // click there therefore ends as CloseSelection.
    CStdObj* obj = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    const int32_t objType = obj ? obj->GetType() : -1;
    // Outside the plain towns no building opens a window: the left button can only drop the
    // selection, and the right one picks a harbour defence as the target while a battle is shown.
    // The return keeps the town handling below from running.
    if (!IsPlainTown(m_Town)) {
        if (type == kMouseLeftUp && !ControlKey()) CloseShipSelection(ShipMenu());
        else if (type == kMouseRightUp && objType == kTypeHarbourDefence && IsBattleShown()) {
            if (m_State) OrderAttackDefence(m_BattleControl, *m_State, tile);
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            if (auto* tower = dynamic_cast<CTowerObject*>(obj)) tower->ShowTargetMarker(x, y);
        }
        return;
    }
    if (type == kMouseLeftUp) {
        // The status 0 given for a missing object has no influence, because type -1 never reaches
        // a test of the status.
        OpenClickWindow(ObjectClickWindow(objType, obj ? obj->GetBuildStatus() : 0), tile);
    } else if (type == kMouseRightUp) {
        if (objType == kTypeWater) OrderSelectedShipsHere();
        else if (objType == kTypeHarbourTrade) TradeAtHarbour();
    }
}

// --- Ships -----------------------------------------------------------------------------------

void CLightningView::PlaySelectSound() {
    if (g_SoundManager) g_SoundManager->PlaySample(m_ShipSelSoundID, false, false, -1, 64, false, false);
}

// One ship bound elsewhere is enough: with destinations 3, 3 and 5 and town 3, the third ship
// makes it true. Indices without a ship are skipped, and an empty selection gives false, so no
// order goes out for it.
bool CLightningView::SelectedShipsNeedOrder(const CGameState& state, std::span<const uint16_t> ships, int32_t town) {
    for (uint16_t index : ships) {
        const CShip* s = state.ships.GetShip(index);
        if (s && int32_t(s->destTown) != town) return true;
    }
    return false;
}

void CLightningView::OrderSelectedShipsHere() {
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu) return;
    if (!SelectedShipsNeedOrder(*m_State, menu->GetSelectedShips(), m_Town)) return;
    // As if the town had been clicked on the sea chart.
    const TownTableEntry* entry = nullptr;
    // The approach point comes from the static town table, which is indexed by the town's tableId
    // and not by the view's town number.
    if (const CTown* town = m_State->world.GetTown(uint32_t(m_Town))) entry = &m_State->townTable.Get(town->tableId);
    if (!entry) return;
    // The order goes to the whole selection, including ships already bound for this town.
    menu->SailSelectedShipsTo(entry->approachX, entry->approachY);
}

// The harbour's trading place (a click, or the view's trade key): the one
// ship in port trades with the market; without it the player's office
// here does, and the ship menu gives way to the office's trade.
void CLightningView::OpenHarbourTrade() {
    // Tried in this order: the single selected ship, the player's office, then a notice saying
    // what is lacking. Each success returns, so a fitting ship wins over an office.
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu) return;
    const uint32_t player = LocalPlayer();
    const bool office = m_State->world.FindKontor(uint16_t(player), uint16_t(m_Town)) != nullptr;
    const std::span<const uint16_t> ships = menu->GetSelectedShips();
    if (ships.size() == 1) {
        const CShip* s = m_State->ships.GetShip(ships[0]);
        // All four conditions must hold: the ship exists, belongs to the local player, has a state
        // below 4 and lies in this town. A single ship failing one of them is no error; the office
        // is tried next.
        if (s && uint32_t(s->owner) == player && s->state < 4 && int32_t(s->town) == m_Town) {
            menu->OpenShipTrade();
            return;
        }
    }
    if (office) {
        // The selection is a span, not a copy, so it is tested before the menu closes and not read
        // afterwards.
        if (!ships.empty()) CMenuBase::CloseImmediately();
        if (auto* tradeParchment = FindWindow<CTradeParchment>()) tradeParchment->OpenFor(CTradeParchment::kTownOffice, int32_t(player), m_Town);
        return;
    }
    // Without the dialog window no notice can be shown, so none is built.
    if (!FindWindow<CDialogParchment>()) return;
    CParchmentDesc notice;
    // Several ships get the request to select just one. None, or a single ship that failed the
    // tests above, gets the text that also names the office as a way to trade.
    notice.text = ships.size() > 1
                      ? "\\f1_\n\nPara poder comerciar, debes seleccionar un solo barco o un convoy en el puerto."_cp
                      : "\\f1_\n\nPara poder comerciar, en la ciudad debes tener al menos una oficina comercial, o bien "
                        "un barco o un convoy seleccionados."_cp;
    notice.aspect = CParchmentDesc::kQuestionAspect;
    FindWindow<CDialogParchment>()->Show(std::move(notice));
}

// The right-click counterpart of OpenHarbourTrade. It never turns to the office and stays silent
// with nothing selected, since the player then gave no ship an order to trade.
void CLightningView::TradeAtHarbour() {
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu) return;
    const std::span<const uint16_t> ships = menu->GetSelectedShips();
    if (ships.empty()) return;
    if (ships.size() == 1) {
        const CShip* s = m_State->ships.GetShip(ships[0]);
        // Another player's ship is ignored without a word. An own ship lying elsewhere passes this
        // test, fails the next one and reaches the notice, as several ships do.
        if (!s || uint32_t(s->owner) != LocalPlayer()) return;
        if (int32_t(s->town) == m_Town) {
            menu->OpenShipTrade();
            return;
        }
    }
    if (!FindWindow<CDialogParchment>()) return;
    CParchmentDesc notice;
    notice.text = "\\f1_\n\nPara poder comerciar, debes seleccionar un solo barco o un convoy en el puerto.";
    notice.aspect = CParchmentDesc::kQuestionAspect;
    FindWindow<CDialogParchment>()->Show(std::move(notice));
}

// Works out the next selection from its arguments alone and shows nothing itself. From {4, 7},
// Ctrl on 7 gives {4}, Ctrl on an own ship 9 gives {4, 7, 9}, and a plain click on 9 gives {9}.
ShipSelection CLightningView::ShipClickSelection(std::span<const uint16_t> current, uint16_t ship, bool control,
                                                 bool controlStillDown, bool shipIsLocal, bool singleIsLocal) {
    const bool selected = std::find(current.begin(), current.end(), ship) != current.end();
    // Ctrl on the sole selected ship leaves an empty list, which drops the selection.
    if (control && selected) return ShipSelection{RemoveFromIndexArray(current, ship), 0};
    // A group takes own ships only, so a foreign ship is selected alone. That is why the owner of
    // the present selection matters just when it holds one ship: with a foreign 4 selected, Ctrl
    // on an own 9 gives {9} instead of {4, 9}. An empty selection passes and becomes a list of one
    // with flags 0.
    if (controlStillDown && shipIsLocal && (current.size() != 1 || singleIsLocal)) {
        std::vector<uint16_t> more(current.begin(), current.end());
        more.push_back(ship);
        return ShipSelection{std::move(more), 0};
    }
    // The flag is a marker for ClickShipFigure, which exchanges it for the menu's answer on this
    // ship.
    return ShipSelection{{ship}, ShipSelection::kOneShip};
}

void CLightningView::ClickShipFigure(uint16_t ship, int type) {
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu) return;
    const CShip* s = m_State->ships.GetShip(ship);
    if (!s) return;
    if (type == kMouseLeftUp) {
        // The click is swallowed: the present selection stays as it was and no sound is played.
        if (IsUnselectableState(s->state)) return;
        const std::span<const uint16_t> current = menu->GetSelectedShips();
        const bool control = ControlKey();
        const bool stillDown = ControlKey();
        const CShip* single = current.size() == 1 ? m_State->ships.GetShip(current[0]) : nullptr;
        ShipSelection next = ShipClickSelection(current, ship, control, stillDown, uint32_t(s->owner) == LocalPlayer(),
                                                single && uint32_t(single->owner) == LocalPlayer());
        // Only the one-ship case is put to the menu. Lists built with Ctrl keep flags 0. This must
        // come before the move below, which hands the selection away.
        if (next.flags == ShipSelection::kOneShip) next.flags = menu->CanSelectShip(ship);
        menu->ShowSelection(std::move(next));
        PlaySelectSound();
    } else if (type == kMouseRightUp) {
        if (IsPlainTown(m_Town)) {
            const std::span<const uint16_t> current = menu->GetSelectedShips();
            // An exchange has two sides, the selected ship and the clicked one, so exactly one
            // ship must be selected.
            if (current.size() == 1) OpenCrewExchange(current[0], ship);
        } else if (IsBattleShown()) {
            OrderAttackShip(m_BattleControl, *m_State, ship);
            // The target's marker flashes once to show the order was taken.
            if (CHarbourShipFigure* f = CHarbourShipFigure::FindShip(ship)) f->FlashMarker();
            PlaySelectSound();
        }
    }
}

void CLightningView::SelectShipsInDragRect() {
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu) return;
    // A drag may run in any direction, so the corners are sorted first: from (300, 200) to (100,
    // 50) becomes left 100, top 50, right 300, bottom 200. The overlap tests below need that
    // order.
    const Rect r{std::min(m_DragRect.left, m_DragRect.right), std::min(m_DragRect.top, m_DragRect.bottom),
                 std::max(m_DragRect.left, m_DragRect.right), std::max(m_DragRect.top, m_DragRect.bottom)};
    ShipSelection picked;
    for (const CHarbourShipFigure* f = CHarbourShipFigure::ChainHead(); f; f = f->NextShip()) {
        const uint16_t ship = f->GetShipIndex();
        const CShip* s = m_State->ships.GetShip(ship);
        if (!s || IsUnselectableState(s->state) || uint32_t(s->owner) != LocalPlayer()) continue;
        const Rect fr = f->GetFrameRect();
        // An overlap is enough; the figure need not lie wholly inside. The comparisons are strict,
        // so touching edges do not count: a figure from 10 to 50 is not picked by a rectangle
        // starting at 50.
        if (fr.left < r.right && r.left < fr.right && fr.top < r.bottom && r.top < fr.bottom)
            picked.ships.push_back(ship);
    }
    // The local player's ships of the shown battle, by their hulls; a
    // battle ship drawn by its figure was picked by it already and is not
    // listed twice.
    auto picks = [&](uint16_t ship) {
        const CShip* s = m_State->ships.GetShip(ship);
        return s && uint32_t(s->owner) == LocalPlayer() &&
               std::find(picked.ships.begin(), picked.ships.end(), ship) == picked.ships.end();
    };
    // The hulls are looked up relative to the view's corner, so the view's position is taken off:
    // with the view at x 20, a left edge of 500 is searched as 480.
    if (IsBattleShown())
        for (uint16_t ship : m_BattleSprites.ShipsIn(r.left - GetX(), r.top - GetY(), r.right - GetX(), r.bottom - GetY()))
            if (picks(ship)) picked.ships.push_back(ship);
    // As for a click, the flags come from the menu for a single ship and otherwise stay as the
    // selection was created.
    if (picked.ships.size() == 1) picked.flags = menu->CanSelectShip(picked.ships[0]);
    // Noted before the move, after which the list may no longer be read. An empty rectangle still
    // shows its empty selection and so drops the old one, but without the sound.
    const bool any = !picked.ships.empty();
    menu->ShowSelection(std::move(picked));
    if (any) PlaySelectSound();
}

// --- Figures ------------------------------------------------------------------------------------

void CLightningView::OnClickCreature(uint16_t index, int, int type) {
    // The index may no longer name a figure, in which case the click is ignored. The mouse event
    // matters to ships alone here; the other figures speak whatever event is passed in.
    const CCreature* c = m_Creatures.GetAt(index);
    if (!c) return;
    const uint8_t kind = c->GetClassFlags();
    if (kind == kHarbourShip) {
        ClickShipFigure(c->GetId(), type);
        return;
    }
    // Null outside the plain towns or without a game state. The crier and the juggler, whose texts
    // depend on the town's figures, then say nothing.
    const CTown* town = m_State && IsPlainTown(m_Town) ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
    switch (kind) {
    case kPoorCitizen:
    case kChild:
    case kBeggar:
    case kFisherman: SayCitizenText(0, index); break;
    case kWellOffCitizen: SayCitizenText(1, index); break;
    case kRichCitizen: SayCitizenText(2, index); break;
    case kMarketCrier:
        // The good is packed into five bits of the situation word, giving 0 to 31. Values from 24
        // up lie past the crier's table and produce the text for sufficient goods.
        if (town)
            ShowSpeech(CrierText((town->situation >> TownSituation::kShortageGoodShift) & 0x1F,
                                 InterfaceRand().Next()),
                       index);
        break;
    case kJuggler:
        if (town) ShowSpeech(JugglerText(town->satisfaction[2]), index);
        break;
    default:
        if (kind >= kFirstSoldier && kind <= kLastSoldier) SayGuardReport(index);
        break;
    }
}

// --- Speech bubbles ---------------------------------------------------------------------------

void CLightningView::InvalidateSpeech(const SpeechBubble& b) {
    // The tail hangs below the box.
    InvalidateScreenRect(Rect{b.x - m_ScrollX, b.y - m_ScrollY, b.x - m_ScrollX + b.width,
                              b.y - m_ScrollY + b.height + kSpeechTail});
}

void CLightningView::DrawSpeechBoxes() {
    // Setting the destination returns the previous one, so this pair of calls reads the current
    // destination and puts it straight back.
    const int dest = rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetRenderDest(dest);
    const uint32_t colour = rdx_GetConstantColor();
    // The blend mode and the constant colour are shared by all drawing, so both are kept here and
    // restored after the last bubble.
    const int blend = rdx_SetBlendMode(kRdxBlendNormal);
    for (const SpeechBubble& b : m_SpeechBubbles) {
        // Free records have creature 0. Boxes under 4 pixels are left out as too small for an edge
        // and an inside.
        if (!b.creature || b.width < 4 || b.height < 4) continue;
        const int32_t bx = b.x - m_ScrollX, by = b.y - m_ScrollY, w = b.width, h = b.height;
        // A parchment box with its corners cut round.
        rdx_SetConstantColor(kSpeechPaper);
        // The fill and the four edge lines each stop one pixel short of the corners, so the corner
        // pixels keep the picture behind them.
        rdx_FillSolidRect(bx + 1, by + 1, w - 2, h - 2);
        rdx_SetConstantColor(kSpeechInk);
        rdx_FillSolidRect(bx + 1, by, w - 2, 1);
        rdx_FillSolidRect(bx + 1, by + h - 1, w - 2, 1);
        rdx_FillSolidRect(bx, by + 1, 1, h - 2);
        rdx_FillSolidRect(bx + w - 1, by + 1, 1, h - 2);
        // The tail points down to the speaker, kept under the box's straight edge.
        const int32_t lo = bx + kSpeechTail + 1, hi = bx + w - kSpeechTail - 2;
        // With a tail of 6, a box at 100 and 80 wide, the tip stays between 107 and 172 even when
        // the speaker stands further out. In a narrow box the lower limit would exceed the upper,
        // which std::clamp does not allow, so the tip goes to the middle.
        const int32_t tip = lo <= hi ? std::clamp(b.figureX - m_ScrollX, lo, hi) : bx + w / 2;
        // Each row is narrower than the one above. For a tail of 4, half runs 3, 2, 1, 0 and the
        // paper is 5, 3, 1 and 0 pixels wide between its two ink pixels. The first row lies on the
        // box's lower edge and paints it over, so box and tail join.
        for (int32_t k = 0; k < kSpeechTail; ++k) {
            const int32_t half = kSpeechTail - 1 - k, row = by + h - 1 + k;
            rdx_SetConstantColor(kSpeechPaper);
            if (half > 0) rdx_FillSolidRect(tip - half + 1, row, 2 * half - 1, 1);
            rdx_SetConstantColor(kSpeechInk);
            rdx_FillSolidRect(tip - half, row, 1, 1);
            rdx_FillSolidRect(tip + half, row, 1, 1);
        }
        // The lines one below the other, each as its layout aligns it.
        rdx_SetConstantColor(kSpeechInk);
        int32_t y = by + 2;
        for (const TextLine& line : b.layout.GetLines()) {
            const int32_t indent = line.alignment == kTextCentre ? (w - line.width) / 2 + 2
                                   : line.alignment == kTextRight ? w - line.width + 2
                                                                  : 2;
            for (const TextRun& run : line.runs)
                GetFont(run.font).DrawText(dest ? dest : kRdxBackBuffer, bx + indent + run.x, y, run.text, kTextLeft);
            y += line.height;
        }
    }
    rdx_SetBlendMode(blend);
    rdx_SetConstantColor(colour);
}

// Needs the bubble's width and height already set. A box 120 wide over a figure at x 400 starts at
// 340, and its lower edge meets the top of the figure. The stored figure position is what
// UpdateSpeech compares later to notice a move.
void CLightningView::PlaceSpeech(SpeechBubble& b, const CCreature& figure) {
    figure.GetPosition(b.figureX, b.figureY);
    b.x = b.figureX - b.width / 2;
    b.y = GetY() + b.figureY - b.height - figure.GetHeight();
}

// A figure already speaking keeps its bubble: a second click neither changes the text nor prolongs
// the time. Since creature 0 marks a free record, index 0 cannot own a bubble.
void CLightningView::ShowSpeech(std::string_view text, uint16_t creature) {
    const CCreature* figure = m_Creatures.GetAt(creature);
    if (!figure) return;
    for (const SpeechBubble& b : m_SpeechBubbles)
        if (b.creature == creature) return;
    SpeechBubble* slot = nullptr;
    for (SpeechBubble& b : m_SpeechBubbles)
        if (!b.creature) {
            slot = &b;
            break;
        }
    if (!slot) {
        // With all records taken, the bubble with the earliest start gives way; among equal starts
        // the lower slot goes. Its old area is marked before the record is overwritten, since the
        // new text and place would leave no trace of where it stood.
        slot = &m_SpeechBubbles[0];
        for (SpeechBubble& b : m_SpeechBubbles)
            if (b.start < slot->start) slot = &b;
        InvalidateSpeech(*slot);
        slot->layout.Clear();
        slot->creature = 0;
    }
    slot->start = GetGameClock();
    slot->creature = creature;
    slot->layout.BreakLines(text, kSpeechWidth);
    // The box is as wide as the widest line and as high as all lines together. The 4 added to each
    // below leaves two pixels above the first line, where DrawSpeechBoxes starts writing.
    int width = 0, height = 0;
    for (const TextLine& line : slot->layout.GetLines()) {
        width = std::max(width, line.width);
        height += line.height;
    }
    slot->width = width + 4;
    slot->height = height + 4;
    // Placing uses the size just computed, and marking for redraw uses the place, so these steps
    // must stay in this order.
    PlaceSpeech(*slot, *figure);
    InvalidateSpeech(*slot);
}

void CLightningView::UpdateSpeech() {
    const uint32_t now = GetGameClock();
    for (int i = 0; i < kSpeechBubbles;) {
        SpeechBubble& b = m_SpeechBubbles[i];
        // The unsigned difference stays right when the clock wraps: a start of 0xFFFFFF00 and a
        // time of 0x100 give 0x200. A bubble lasting exactly kSpeechMs is still kept.
        if (!b.creature || now - b.start <= kSpeechMs) {
            ++i;
            continue;
        }
        InvalidateSpeech(b);
        // The emptied record is swapped to the end and i stays put, so the bubble that moved up is
        // tested next. With A, B, C and B expired the slots become A, C, free, and slot 1 is
        // looked at again. The freed record is then passed over by its creature 0, which ends the
        // loop.
        b.creature = 0;
        b.layout.Clear();
        // The later bubbles move up one slot.
        for (int k = i; k + 1 < kSpeechBubbles; ++k) std::swap(m_SpeechBubbles[k], m_SpeechBubbles[k + 1]);
    }
    for (SpeechBubble& b : m_SpeechBubbles) {
        // A bubble whose figure is gone stays where it last stood until its time runs out.
        const CCreature* figure = b.creature ? m_Creatures.GetAt(b.creature) : nullptr;
        if (!figure) continue;
        int32_t x = 0, y = 0;
        figure->GetPosition(x, y);
        // A figure at rest costs no redraw.
        if (x == b.figureX && y == b.figureY) continue;
        // The old area must be marked before PlaceSpeech overwrites the position and the new one
        // after it; otherwise the old box would remain on the screen.
        InvalidateSpeech(b);
        PlaceSpeech(b, *figure);
        InvalidateSpeech(b);
    }
}

// Empties the records without marking any area for redraw, unlike the expiry in UpdateSpeech, so
// bubbles already on the screen stay there until something else repaints them.
void CLightningView::FreeSpeechRecords() {
    for (SpeechBubble& b : m_SpeechBubbles) {
        b.creature = 0;
        b.layout.Clear();
    }
}

} // namespace velmora
