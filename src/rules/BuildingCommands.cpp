// The commands that change a town's fabric and its guard: buildings, guns,
// loopholes and wall rings ordered by type code (33) or kind (34), a ring
// laid out (35) and its next piece built (36), a street (37), a merchant's
// building pulled down (38) or sold at the guild (40), the town's own
// building materials (39), guard units dismissed (64) or formed (65), and
// the town's patrol ship (68).
//
// Each check only reads the game: the sender acts for the merchant who pays
// or owns (the town pays only by the host's order), every index lies in
// range and no amount or pay is negative. The town's building operations
// refuse silently when the ground, the materials or the money do not allow
// the work; a refused command changes nothing, alike on every machine.
#include "rules/Auctions.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/MerchantEstate.h"
#include "rules/TownBuildings.h"
#include "rules/TownDay.h"
#include "rules/TownDefences.h"
#include "rules/TownWorks.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/MarketGroup.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kWellOrderKind = 40;

// Who pays for a town's work: a merchant the sender plays, or (a value at
// or above the merchant count, within a byte) the town itself, by the
// host's order only.
bool MayPayForTownWork(const CGameState& state, int64_t payer, int32_t slot) {
    if (payer < 0 || payer > 0xFF) return false;
    if (IsMerchant(state, payer)) return SenderActsFor(state, slot, static_cast<uint32_t>(payer));
    return slot == kHostSlot;
}

// The kind a build order names: 33 by its type code (44 is an office,
// which has no kind here), 34 directly; -1 for none.
template <class C> int OrderedKind(const C& c) {
    if constexpr (C::kId == kOrderBuildingByKind) return c.code <= kLastOrderKind ? c.code : -1;
    else return c.code == kKontorTypeCode ? -1 : KindOfTypeCode(c.code);
}

// Where 34 may put a building: a well only on the plot the town keeps for
// its next well, any other building only where the ground takes it. Guns,
// loopholes and rings find their own places.
bool MayBuildKindAt(const CTown& town, int kind, uint8_t row, uint8_t col, uint8_t facing) {
    if (kind == kWellOrderKind) {
        uint8_t wellRow = 0, wellCol = 0;
        return town.PickWellSite(&wellRow, &wellCol) && wellRow == row && wellCol == col;
    }
    return kind >= kFirstGunKind || town.grid.IsSiteOf(row, col, kind, facing);
}

// 33 and 34: payer, town, row, col, the type code or kind, and the facing.
template <class C> bool CheckOrderBuilding(const CGameState& state, const C& c, int32_t slot) {
    const uint8_t payer = c.payer;
    if (!IsTown(state, c.town) || !MayPayForTownWork(state, payer, slot)) return false;
    if (C::kId == kOrderBuildingByType && c.code == kKontorTypeCode) return IsMerchant(state, payer);
    const int kind = OrderedKind(c);
    if (kind < 0) return false;
    if (C::kId != kOrderBuildingByKind) return true;
    return MayBuildKindAt(*state.world.GetTown(c.town), kind, c.row, c.col, c.facing);
}

template <class C> void RunOrderBuilding(CGameState& state, const C& c) {
    const uint8_t payer = c.payer, row = c.row, col = c.col;
    CTown& town = *state.world.GetTown(c.town);
    if (C::kId == kOrderBuildingByType && c.code == kKontorTypeCode) {
        BuildKontor(state, town, payer);
        return;
    }
    const int kind = OrderedKind(c);
    if (kind < kFirstGunKind)
        StartBuilding(state, town, payer, row, col, static_cast<uint8_t>(kind), c.facing);
    else if (kind < kFirstLoopholeKind)
        BuildCannon(state, town, row, col, payer);
    else if (kind < kFirstRingKind)
        AddPitchLoophole(state, town, row, col, payer);
    else
        town.LayOutWallRing(static_cast<uint32_t>(kind - kFirstRingKind));
}

// 35, from the host.
bool CheckLayOutWallRing(const CGameState& state, const cmd::LayOutWallRing& c, int32_t) {
    return c.ring >= 0 && c.ring <= kLastOrderKind - kFirstRingKind && IsTown(state, c.town);
}

void RunLayOutWallRing(CGameState& state, const cmd::LayOutWallRing& c) {
    state.world.GetTown(static_cast<uint32_t>(c.town))->LayOutWallRing(static_cast<uint32_t>(c.ring));
}

// 36: a gate or a wall piece.
bool CheckExtendWalls(const CGameState& state, const cmd::ExtendWalls& c, int32_t slot) {
    return IsTown(state, c.town) && (c.gate == 0 || c.gate == 1) && MayPayForTownWork(state, c.payer, slot);
}

void RunExtendWalls(CGameState& state, const cmd::ExtendWalls& c) {
    OrderWallPiece(state, *state.world.GetTown(static_cast<uint32_t>(c.town)), static_cast<uint8_t>(c.payer),
                   c.gate == 1);
}

// 37: a street.
bool CheckStartTownProject(const CGameState& state, const cmd::StartTownProject& c, int32_t slot) {
    return IsTown(state, c.town) && MayPayForTownWork(state, c.payer, slot);
}

void RunStartTownProject(CGameState& state, const cmd::StartTownProject& c) {
    BuildStreet(state, *state.world.GetTown(static_cast<uint32_t>(c.town)), static_cast<uint16_t>(c.payer));
}

// 38 and 40: his office must stand in the town, and a besieged town gives
// up only what stands inside its walls.
template <class C> bool MayGiveUpAt(const CGameState& state, const C& c, int32_t slot) {
    if (!IsTown(state, c.town) || !IsMerchant(state, c.merchant) || c.row < 0 || c.row > 0xFF || c.col < 0 ||
        c.col > 0xFF || !SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant)))
        return false;
    const CTown& town = *state.world.GetTown(static_cast<uint32_t>(c.town));
    return state.world.FindKontor(static_cast<uint16_t>(c.merchant), town.index) != nullptr &&
           MayGiveUpBuildingAt(town, static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.col));
}

template <class C> uint16_t BuildingAtCell(const CGameState& state, const C& c) {
    return FindMerchantBuilding(state, *state.world.GetTown(static_cast<uint32_t>(c.town)),
                                static_cast<uint16_t>(c.merchant), static_cast<uint8_t>(c.row),
                                static_cast<uint8_t>(c.col));
}

bool CheckDemolish(const CGameState& state, const cmd::DemolishBuilding& c, int32_t slot) {
    if (!MayGiveUpAt(state, c, slot)) return false;
    const uint16_t item = BuildingAtCell(state, c);
    return item != kNoBuilding && !BuildingInHouseAuction(state, static_cast<uint32_t>(c.town), item);
}

void RunDemolish(CGameState& state, const cmd::DemolishBuilding& c) {
    DemolishBuilding(state, static_cast<uint8_t>(c.town), static_cast<uint16_t>(c.merchant),
                     static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.col));
}

// 40: the building found goes to the town's next house auction; with none
// of his at the cell, his office only recounts its businesses.
bool CheckSellBuilding(const CGameState& state, const cmd::SellBuilding& c, int32_t slot) {
    return MayGiveUpAt(state, c, slot);
}

void RunSellBuilding(CGameState& state, const cmd::SellBuilding& c) {
    const uint16_t item = BuildingAtCell(state, c);
    if (item != kNoBuilding) {
        OfferHouseForAuction(state, static_cast<uint8_t>(c.town), item);
        return;
    }
    state.world.FindKontor(static_cast<uint16_t>(c.merchant), static_cast<uint16_t>(c.town), false)
        ->UpdateFromBuildings(state.world);
}

// 39, from the host: the town, maybe hemp as well, bricks, timber, tools.
constexpr int kMaterialBricks = 19, kMaterialTimber = 11, kMaterialTools = 12, kMaterialHemp = 17;
constexpr int32_t kTownHempSupply = 100000;

bool CheckSupplyMaterials(const CGameState& state, const cmd::SupplyBuildingMaterials& c, int32_t) {
    return IsTown(state, c.town) && c.bricks >= 0 && c.timber >= 0 && c.tools >= 0 &&
           c.bricks <= kMaxCommandAmount && c.timber <= kMaxCommandAmount && c.tools <= kMaxCommandAmount;
}

void RunSupplyMaterials(CGameState& state, const cmd::SupplyBuildingMaterials& c) {
    CTown& town = *state.world.GetTown(c.town);
    auto add = [&](int good, int32_t amount) {
        town.stock[good] = static_cast<int32_t>(std::min<int64_t>(int64_t{town.stock[good]} + amount, kMaxMarketAmount));
    };
    add(kMaterialBricks, c.bricks);
    add(kMaterialTimber, c.timber);
    add(kMaterialTools, c.tools);
    if (c.WithHemp()) add(kMaterialHemp, kTownHempSupply);
}

// 64 and 65: only the town's mayor commands the guard.
template <class C> bool MayCommandGuard(const CGameState& state, const C& c, int32_t slot) {
    return c.kind >= 0 && c.kind < kGuardKinds && IsTown(state, c.town) &&
           SenderActsFor(state, slot, state.world.GetTown(static_cast<uint32_t>(c.town))->mayor);
}

// A unit is dismissed only while the guard keeps more than this strength.
constexpr uint16_t kLeastGuardStrength = 4;

bool CheckDisbandGuard(const CGameState& state, const cmd::DisbandGuardUnit& c, int32_t slot) {
    if (!MayCommandGuard(state, c, slot)) return false;
    const CTown& town = *state.world.GetTown(static_cast<uint32_t>(c.town));
    const auto kind = static_cast<size_t>(c.kind);
    return town.production[0].workers > kLeastGuardStrength && town.guards[kind] + town.guardsOrdered[kind] > 0;
}

void RunDisbandGuard(CGameState& state, const cmd::DisbandGuardUnit& c) {
    state.world.GetTown(static_cast<uint32_t>(c.town))->DismissGuard(static_cast<uint32_t>(c.kind));
}

void RunFormGuard(CGameState& state, const cmd::FormGuardUnit& c) {
    HireGuard(state.world, *state.world.GetTown(static_cast<uint32_t>(c.town)), static_cast<uint32_t>(c.kind));
}

// 68: the weekly pay is the town's, not the sender's: one that differs from
// the town's terms is refused. The ship is the sender's, idle in the town,
// able to lead a convoy and armed as the town asks.
bool CheckOfferPatrolShip(const CGameState& state, const cmd::OfferPatrolShip& c, int32_t slot) {
    if (!IsTown(state, c.town)) return false;
    const auto town = static_cast<uint8_t>(c.town);
    const CShip* ship = UsedShip(state, c.ship);
    if (!ship || !SenderActsFor(state, slot, ship->owner) || c.pay != PatrolTermsOf(state, town).pay) return false;
    if (!CanPatrolTown(state, town, static_cast<uint16_t>(c.ship)) || !ship->CanLeadConvoy(state.ships)) return false;
    const int32_t wanted = PatrolArmamentWanted(state, town, ship->owner);
    return wanted >= 0 && ship->strength >= wanted;
}

void RunOfferPatrolShip(CGameState& state, const cmd::OfferPatrolShip& c) {
    OfferPatrolShip(state, static_cast<uint8_t>(c.town), static_cast<uint16_t>(c.ship), static_cast<uint32_t>(c.pay));
}

constexpr CommandEntry kBuildingCommands[] = {
    Handles<cmd::OrderBuildingByType, CheckOrderBuilding<cmd::OrderBuildingByType>,
            RunOrderBuilding<cmd::OrderBuildingByType>>(),
    Handles<cmd::OrderBuildingByKind, CheckOrderBuilding<cmd::OrderBuildingByKind>,
            RunOrderBuilding<cmd::OrderBuildingByKind>>(),
    Handles<cmd::LayOutWallRing, CheckLayOutWallRing, RunLayOutWallRing>(CommandOrigin::Host),
    Handles<cmd::ExtendWalls, CheckExtendWalls, RunExtendWalls>(),
    Handles<cmd::StartTownProject, CheckStartTownProject, RunStartTownProject>(),
    Handles<cmd::DemolishBuilding, CheckDemolish, RunDemolish>(),
    Handles<cmd::SupplyBuildingMaterials, CheckSupplyMaterials, RunSupplyMaterials>(CommandOrigin::Host),
    Handles<cmd::SellBuilding, CheckSellBuilding, RunSellBuilding>(),
    Handles<cmd::DisbandGuardUnit, CheckDisbandGuard, RunDisbandGuard>(),
    Handles<cmd::FormGuardUnit, MayCommandGuard<cmd::FormGuardUnit>, RunFormGuard>(),
    Handles<cmd::OfferPatrolShip, CheckOfferPatrolShip, RunOfferPatrolShip>(),
};

} // namespace

void RegisterBuildingCommands(CCommandTable& table) { table.Register(kBuildingCommands); }

} // namespace velmora
