/*
 * Lets a merchant give up buildings and put a ship on patrol for a town. Demolition finds the
 * building by its cell in the office's two lists or the town's public list, then unlinks it from
 * that same list. The patrol side works out the least armament and the pay from the merchants'
 * average armament and the town's population. An accepted offer is kept in the town's `hiredShip`
 * and `hiredShipPay`, and the serving ship then decides what armament the next offer needs.
 */
#include "rules/TownWorks.h"

#include "rules/BuildingFires.h"
#include "rules/MerchantEstate.h"
#include "rules/PirateNests.h"
#include "common/IntegerRoot.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

#include <algorithm>
#include <limits>

namespace velmora {

// Runs from the highest kind down, so where kinds share a type code the highest number wins; -1
// means that none has it.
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
        // The first list with a building on the cell decides: if it belongs to someone else the
        // search ends, and `list` stays untouched.
        if (town.buildings[item].owner != merchant) return kNoBuilding;
        if (list) *list = n;
        return item;
    }
    return kNoBuilding;
}

// Without a siege any cell will do; during one, only a cell marked occupied.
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
    // A reference, so that unlinking can change the list's real head. The numbers follow the order
    // of `heads` in FindMerchantBuilding.
    uint16_t& head = list == 0 ? office.firstBuilding : list == 1 ? office.firstHouse : town->publicHead;
    // Read before the demolition, as the record may no longer hold it when the favour is settled.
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

// The patrol terms' figures: the average is taken as at least this, the
// level never lies below the floor, and the level's root runs over
// 28/5 of the average above the base.
constexpr int64_t kPatrolArmamentBase = 9;
constexpr int32_t kPatrolLeastLevel = 20;
constexpr int64_t kPatrolRootNumerator = 28;
constexpr int64_t kPatrolRootDenominator = 5;
constexpr int32_t kPatrolPayBase = 100;
constexpr int32_t kPatrolPayPerLevel = 10;
constexpr int32_t kPatrolPayPeople = 100;
constexpr int32_t kPatrolMostPay = 0xFFFF;

} // namespace

PatrolTerms ComputePatrolTerms(int32_t averageArmament, int32_t population) {
    const int64_t a = std::max<int64_t>(averageArmament, kPatrolArmamentBase);
    // An average of 200 gives 28 * 191 / 5 = 1069, root 32 and level 34. Averages up to 73 stay at
    // the least level, 20.
    const int64_t root = IntegerSqrt(kPatrolRootNumerator * (a - kPatrolArmamentBase) / kPatrolRootDenominator);
    PatrolTerms t;
    t.level = static_cast<int32_t>(std::max<int64_t>(root + 2, kPatrolLeastLevel));
    const int64_t over = int64_t{t.level} - 2;
    // Undoes the root: level 34 asks for 5 * 1024 / 28 + 10 = 192, level 20 for 67.
    t.minArmament = static_cast<int32_t>(std::min<int64_t>(
        kPatrolRootDenominator * over * over / kPatrolRootNumerator + 10, std::numeric_limits<int32_t>::max()));
    // Level 34 with 5000 people pays 50 + 340 + 100 = 490.
    const int64_t pay = std::max(population, 0) / kPatrolPayPeople + int64_t{kPatrolPayPerLevel} * t.level + kPatrolPayBase;
    t.pay = static_cast<uint16_t>(std::min<int64_t>(pay, kPatrolMostPay));
    return t;
}

PatrolTerms PatrolTermsOf(const CGameState& state, uint8_t town) {
    const CTown* t = state.world.GetTown(town);
    if (!t) return PatrolTerms{};
    return ComputePatrolTerms(AverageMerchantArmament(state), t->population);
}

int32_t PatrolArmamentWanted(const CGameState& state, uint8_t town, uint16_t merchant) {
    const CTown* t = state.world.GetTown(town);
    if (!t) return -1;
    const PatrolTerms terms = PatrolTermsOf(state, town);
    const CShip* serving = state.ships.GetShip(t->hiredShip);
    if (!serving || !serving->IsUsed() || serving->strength < terms.minArmament) return terms.minArmament;
    // Another merchant's ship that meets the terms keeps its post, hence -1. A merchant may
    // replace his own, but only with a stronger one: strength 80 asks for 81.
    if (serving->owner != merchant) return -1;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{serving->strength} + 1, std::numeric_limits<int32_t>::max()));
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

// CanPatrolTown makes sure of the town and ship dereferenced below; the pay is stored as given.
bool OfferPatrolShip(CGameState& state, uint8_t townIndex, uint16_t ship, uint32_t pay) {
    if (!CanPatrolTown(state, townIndex, ship)) return false;
    CTown& town = *state.world.GetTown(townIndex);
    CShip* former = state.ships.GetShip(town.hiredShip);
    // The former ship is sent back only if it still holds its post. The new one is idle or
    // waiting, so it cannot be the same ship.
    if (former && former->IsUsed() && former->state == kShipHoldingOff)
        MovePatrolShip(*former, kShipEntering, kPatrolReturnTimer);
    town.hiredShip = kNoIndex;
    MovePatrolShip(*state.ships.GetShip(ship), kShipHoldingOff, 0);
    town.hiredShipPay = pay;
    town.hiredShip = ship;
    return true;
}

} // namespace velmora
