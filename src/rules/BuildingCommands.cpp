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
#include "rules/GameCommand.h"
#include "rules/MerchantEstate.h"
#include "rules/TownBuildings.h"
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

using Cmd = CGameCommand;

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
int OrderedKind(const Cmd& cmd) {
    const uint8_t code = Cmd::Byte(cmd.a2, 0);
    if (cmd.id == kOrderBuildingByKind) return code <= kLastOrderKind ? code : -1;
    return code == kKontorTypeCode ? -1 : KindOfTypeCode(code);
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

// 33 and 34: a1 payer, town, row, col; a2 type code or kind, and the facing.
bool CheckOrderBuilding(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t payer = Cmd::Byte(cmd.a1, 0);
    if (!IsTown(state, Cmd::Byte(cmd.a1, 1)) || !MayPayForTownWork(state, payer, slot)) return false;
    if (cmd.id == kOrderBuildingByType && Cmd::Byte(cmd.a2, 0) == kKontorTypeCode) return IsMerchant(state, payer);
    const int kind = OrderedKind(cmd);
    if (kind < 0) return false;
    if (cmd.id != kOrderBuildingByKind) return true;
    return MayBuildKindAt(*state.world.GetTown(Cmd::Byte(cmd.a1, 1)), kind, Cmd::Byte(cmd.a1, 2), Cmd::Byte(cmd.a1, 3),
                          Cmd::Byte(cmd.a2, 1));
}

void RunOrderBuilding(CGameState& state, const Cmd& cmd) {
    const uint8_t payer = Cmd::Byte(cmd.a1, 0), row = Cmd::Byte(cmd.a1, 2), col = Cmd::Byte(cmd.a1, 3);
    CTown& town = *state.world.GetTown(Cmd::Byte(cmd.a1, 1));
    if (cmd.id == kOrderBuildingByType && Cmd::Byte(cmd.a2, 0) == kKontorTypeCode) {
        BuildKontor(state, town, payer);
        return;
    }
    const int kind = OrderedKind(cmd);
    if (kind < kFirstGunKind)
        StartBuilding(state, town, payer, row, col, static_cast<uint8_t>(kind), Cmd::Byte(cmd.a2, 1));
    else if (kind < kFirstLoopholeKind)
        BuildCannon(state, town, row, col, payer);
    else if (kind < kFirstRingKind)
        AddPitchLoophole(state, town, row, col, payer);
    else
        town.LayOutWallRing(static_cast<uint32_t>(kind - kFirstRingKind));
}

// 35, from the host: a1 the ring, a2 the town.
bool CheckLayOutWallRing(const CGameState& state, const Cmd& cmd, int32_t) {
    return cmd.a1 >= 0 && cmd.a1 <= kLastOrderKind - kFirstRingKind && IsTown(state, cmd.a2);
}

void RunLayOutWallRing(CGameState& state, const Cmd& cmd) {
    state.world.GetTown(static_cast<uint32_t>(cmd.a2))->LayOutWallRing(static_cast<uint32_t>(cmd.a1));
}

// 36: a1 the payer, a2 the town, a3 1 a gate, 0 a wall piece.
bool CheckExtendWalls(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return IsTown(state, cmd.a2) && (cmd.a3 == 0 || cmd.a3 == 1) && MayPayForTownWork(state, cmd.a1, slot);
}

void RunExtendWalls(CGameState& state, const Cmd& cmd) {
    OrderWallPiece(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a2)), static_cast<uint8_t>(cmd.a1),
                   cmd.a3 == 1);
}

// 37: a1 the town, a2 the payer.
bool CheckStartTownProject(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return IsTown(state, cmd.a1) && MayPayForTownWork(state, cmd.a2, slot);
}

void RunStartTownProject(CGameState& state, const Cmd& cmd) {
    BuildStreet(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a1)), static_cast<uint16_t>(cmd.a2));
}

// 38 and 40: a1 the town, a2 the merchant, a3 and a4 the cell. His office
// must stand in the town, and a besieged town gives up only what stands
// inside its walls.
bool MayGiveUpAt(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (!IsTown(state, cmd.a1) || !IsMerchant(state, cmd.a2) || cmd.a3 < 0 || cmd.a3 > 0xFF || cmd.a4 < 0 ||
        cmd.a4 > 0xFF || !SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a2)))
        return false;
    const CTown& town = *state.world.GetTown(static_cast<uint32_t>(cmd.a1));
    return state.world.FindKontor(static_cast<uint16_t>(cmd.a2), town.index) != nullptr &&
           MayGiveUpBuildingAt(town, static_cast<uint8_t>(cmd.a3), static_cast<uint8_t>(cmd.a4));
}

uint16_t BuildingAtCell(const CGameState& state, const Cmd& cmd) {
    return FindMerchantBuilding(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a1)),
                                static_cast<uint16_t>(cmd.a2), static_cast<uint8_t>(cmd.a3),
                                static_cast<uint8_t>(cmd.a4));
}

bool CheckDemolish(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (!MayGiveUpAt(state, cmd, slot)) return false;
    const uint16_t item = BuildingAtCell(state, cmd);
    return item != kNoBuilding && !BuildingInHouseAuction(state, static_cast<uint32_t>(cmd.a1), item);
}

void RunDemolish(CGameState& state, const Cmd& cmd) {
    DemolishBuilding(state, static_cast<uint8_t>(cmd.a1), static_cast<uint16_t>(cmd.a2),
                     static_cast<uint8_t>(cmd.a3), static_cast<uint8_t>(cmd.a4));
}

// 40: the building found goes to the town's next house auction; with none
// of his at the cell, his office only recounts its businesses.
bool CheckSellBuilding(const CGameState& state, const Cmd& cmd, int32_t slot) { return MayGiveUpAt(state, cmd, slot); }

void RunSellBuilding(CGameState& state, const Cmd& cmd) {
    const uint16_t item = BuildingAtCell(state, cmd);
    if (item != kNoBuilding) {
        OfferHouseForAuction(state, static_cast<uint8_t>(cmd.a1), item);
        return;
    }
    state.world.FindKontor(static_cast<uint16_t>(cmd.a2), static_cast<uint16_t>(cmd.a1), false)
        ->UpdateFromBuildings(state.world);
}

// 39, from the host: a1 (byte 0) the town, negative for hemp as well; a2
// bricks, a3 timber, a4 tools.
constexpr int kMaterialBricks = 19, kMaterialTimber = 11, kMaterialTools = 12, kMaterialHemp = 17;
constexpr int32_t kTownHempSupply = 100000;

bool CheckSupplyMaterials(const CGameState& state, const Cmd& cmd, int32_t) {
    return IsTown(state, Cmd::Byte(cmd.a1, 0)) && cmd.a2 >= 0 && cmd.a3 >= 0 && cmd.a4 >= 0 &&
           cmd.a2 <= kMaxCommandAmount && cmd.a3 <= kMaxCommandAmount && cmd.a4 <= kMaxCommandAmount;
}

void RunSupplyMaterials(CGameState& state, const Cmd& cmd) {
    CTown& town = *state.world.GetTown(Cmd::Byte(cmd.a1, 0));
    auto add = [&](int good, int32_t amount) {
        town.stock[good] = static_cast<int32_t>(std::min<int64_t>(int64_t{town.stock[good]} + amount, kMaxMarketAmount));
    };
    add(kMaterialBricks, cmd.a2);
    add(kMaterialTimber, cmd.a3);
    add(kMaterialTools, cmd.a4);
    if (cmd.a1 < 0) add(kMaterialHemp, kTownHempSupply);
}

// 64 and 65: a1 the unit's kind, a2 the town; only its mayor commands the
// guard.
bool MayCommandGuard(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return cmd.a1 >= 0 && cmd.a1 < kGuardKinds && IsTown(state, cmd.a2) &&
           SenderActsFor(state, slot, state.world.GetTown(static_cast<uint32_t>(cmd.a2))->mayor);
}

// A unit is dismissed only while the guard keeps more than this strength.
constexpr uint16_t kLeastGuardStrength = 4;

bool CheckDisbandGuard(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (!MayCommandGuard(state, cmd, slot)) return false;
    const CTown& town = *state.world.GetTown(static_cast<uint32_t>(cmd.a2));
    const auto kind = static_cast<size_t>(cmd.a1);
    return town.production[0].workers > kLeastGuardStrength && town.guards[kind] + town.guardsOrdered[kind] > 0;
}

void RunDisbandGuard(CGameState& state, const Cmd& cmd) {
    state.world.GetTown(static_cast<uint32_t>(cmd.a2))->DismissGuard(static_cast<uint32_t>(cmd.a1));
}

void RunFormGuard(CGameState& state, const Cmd& cmd) {
    state.world.GetTown(static_cast<uint32_t>(cmd.a2))->HireGuard(state.world, static_cast<uint32_t>(cmd.a1));
}

// 68: a1 the town, a2 the ship, a3 the weekly pay the town offers (16 bits).
// The pay is the town's, not the sender's: one that differs from the
// town's terms is refused. The ship is the sender's, idle in the town,
// able to lead a convoy and armed as the town asks.
bool CheckOfferPatrolShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (!IsTown(state, cmd.a1)) return false;
    const auto town = static_cast<uint8_t>(cmd.a1);
    const CShip* ship = UsedShip(state, cmd.a2);
    if (!ship || !SenderActsFor(state, slot, ship->owner) || cmd.a3 != PatrolTermsOf(state, town).pay) return false;
    if (!CanPatrolTown(state, town, static_cast<uint16_t>(cmd.a2)) || !ship->CanLeadConvoy(state.ships)) return false;
    const int32_t wanted = PatrolArmamentWanted(state, town, ship->owner);
    return wanted >= 0 && ship->strength >= wanted;
}

void RunOfferPatrolShip(CGameState& state, const Cmd& cmd) {
    OfferPatrolShip(state, static_cast<uint8_t>(cmd.a1), static_cast<uint16_t>(cmd.a2),
                    static_cast<uint32_t>(cmd.a3));
}

constexpr CommandEntry kBuildingCommands[] = {
    {kOrderBuildingByType, CommandOrigin::Player, CheckOrderBuilding, RunOrderBuilding},
    {kOrderBuildingByKind, CommandOrigin::Player, CheckOrderBuilding, RunOrderBuilding},
    {kLayOutWallRing, CommandOrigin::Host, CheckLayOutWallRing, RunLayOutWallRing},
    {kExtendWalls, CommandOrigin::Player, CheckExtendWalls, RunExtendWalls},
    {kStartTownProject, CommandOrigin::Player, CheckStartTownProject, RunStartTownProject},
    {kDemolishBuilding, CommandOrigin::Player, CheckDemolish, RunDemolish},
    {kSupplyBuildingMaterials, CommandOrigin::Host, CheckSupplyMaterials, RunSupplyMaterials},
    {kSellBuilding, CommandOrigin::Player, CheckSellBuilding, RunSellBuilding},
    {kDisbandGuardUnit, CommandOrigin::Player, CheckDisbandGuard, RunDisbandGuard},
    {kFormGuardUnit, CommandOrigin::Player, MayCommandGuard, RunFormGuard},
    {kOfferPatrolShip, CommandOrigin::Player, CheckOfferPatrolShip, RunOfferPatrolShip},
};

} // namespace

void RegisterBuildingCommands(CCommandTable& table) { table.Register(kBuildingCommands); }

} // namespace velmora
