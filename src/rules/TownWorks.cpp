#include "rules/TownWorks.h"

#include "rules/BuildingFires.h"
#include "rules/MerchantEstate.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

namespace velmora {

int KindOfTypeCode(uint8_t code) {
    for (int kind = kFirstRingKind - 1; kind >= 0; --kind)
        if (BuildingKind(kind).viewType == code) return kind;
    return -1;
}

uint16_t FindMerchantBuilding(const CGameState& state, const CTown& town, uint16_t merchant, uint8_t row,
                              uint8_t col, int* list) {
    const CKontor* office = state.world.FindKontor(merchant, town.index);
    if (!office) return kNoBuilding;
    const uint16_t heads[3] = {office->firstBuilding, office->firstHouse, town.publicHead};
    for (int n = 0; n < 3; ++n) {
        const uint16_t item = town.FindInList(heads[n], [&](uint16_t, const CTownBuilding& b) {
            return b.row == row && b.col == col && b.kind != kKindFree;
        });
        if (item == kNoBuilding) continue;
        if (town.buildings[item].owner != merchant) return kNoBuilding;
        if (list) *list = n;
        return item;
    }
    return kNoBuilding;
}

bool MayGiveUpBuildingAt(const CTown& town, uint8_t row, uint8_t col) {
    return !(town.situation & TownSituation::kSiege) || (town.grid.Cell(row, col) & grid::kOccupied) != 0;
}

bool DemolishBuilding(CGameState& state, uint8_t townIndex, uint16_t merchant, uint8_t row, uint8_t col) {
    CTown* town = state.world.GetTown(townIndex);
    CMerchant* owner = state.world.GetMerchant(merchant);
    if (!town || !owner || !MayGiveUpBuildingAt(*town, row, col)) return false;
    int list = 0;
    const uint16_t item = FindMerchantBuilding(state, *town, merchant, row, col, &list);
    if (item == kNoBuilding || BuildingInHouseAuction(state, townIndex, item)) return false;

    CKontor& office = *state.world.FindKontor(merchant, townIndex, false);
    uint16_t& head = list == 0 ? office.firstBuilding : list == 1 ? office.firstHouse : town->publicHead;
    const uint8_t kind = town->buildings[item].kind;
    UnlinkTownBuilding(*town, head, item);
    GameView().RemoveTownObject(townIndex, row, col);
    town->DemolishFrom(item);
    office.UpdateFromBuildings(state.world);
    if (BuildingKind(kind).viewType <= kLastCivicTypeCode) owner->LoseTownFavour(townIndex);
    return true;
}

bool CanPatrolTown(const CGameState& state, uint8_t town, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    return s && s->IsUsed() && s->town == town && (s->state == kShipIdle || s->state == kShipWaiting) &&
           s->convoy == kNoIndex && town < state.world.GetTownCount();
}

namespace {

// A ship taking up or leaving its post: its new state, drawn afresh, at
// half its speed.
void MovePatrolShip(CShip& ship, uint16_t shipState, uint16_t timer) {
    ship.state = shipState;
    ship.changeFlags |= kShipChangedState | kShipChangedMove;
    ship.speed = static_cast<int32_t>(ship.GetSpeed() / 2);
    ship.timer = timer;
}

} // namespace

bool OfferPatrolShip(CGameState& state, uint8_t townIndex, uint16_t ship, uint32_t pay) {
    if (!CanPatrolTown(state, townIndex, ship)) return false;
    CTown& town = *state.world.GetTown(townIndex);
    CShip* former = state.ships.GetShip(town.hiredShip);
    if (former && former->IsUsed() && former->state == kShipHoldingOff)
        MovePatrolShip(*former, kShipEntering, kPatrolReturnTimer);
    town.hiredShip = kNoIndex;
    MovePatrolShip(*state.ships.GetShip(ship), kShipHoldingOff, 0);
    town.hiredShipPay = pay;
    town.hiredShip = ship;
    return true;
}

} // namespace velmora
