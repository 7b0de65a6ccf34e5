#pragma once
// The commands that change a town's fabric and its guard
// (BuildingCommands.cpp): buildings ordered, the wall rings, streets,
// buildings pulled down or sold, the town's materials, guard units and the
// town's patrol ship.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// A building, gun, loophole or wall ring ordered at a cell of the town:
// by its type code (OrderBuildingByType) or by its kind
// (OrderBuildingByKind), with its facing. The payer is a merchant, or the
// town (a value past the merchants, by the host's order only).
template <GameCommandId Id> struct OrderBuilding {
    static constexpr GameCommandId kId = Id;
    uint8_t payer = 0;
    uint8_t town = 0;
    uint8_t row = 0;
    uint8_t col = 0;
    uint8_t code = 0;
    uint8_t facing = 0;
    void Fields(CCommandBytes& f) { f(payer, town, row, col, code, facing); }
    bool operator==(const OrderBuilding&) const = default;
};
using OrderBuildingByType = OrderBuilding<kOrderBuildingByType>;
using OrderBuildingByKind = OrderBuilding<kOrderBuildingByKind>;

// The host lays out a wall ring of the town.
struct LayOutWallRing {
    static constexpr GameCommandId kId = kLayOutWallRing;
    int32_t ring = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(ring, town); }
    bool operator==(const LayOutWallRing&) const = default;
};

// The next piece of the town's wall, a gate when `gate` is 1.
struct ExtendWalls {
    static constexpr GameCommandId kId = kExtendWalls;
    int32_t payer = 0;
    int32_t town = 0;
    int32_t gate = 0;
    void Fields(CCommandBytes& f) { f(payer, town, gate); }
    bool operator==(const ExtendWalls&) const = default;
};

// A street of the town.
struct StartTownProject {
    static constexpr GameCommandId kId = kStartTownProject;
    int32_t town = 0;
    int32_t payer = 0;
    void Fields(CCommandBytes& f) { f(town, payer); }
    bool operator==(const StartTownProject&) const = default;
};

// The merchant's building at a cell of the town pulled down
// (DemolishBuilding) or sold at the guild (SellBuilding).
template <GameCommandId Id> struct GiveUpBuilding {
    static constexpr GameCommandId kId = Id;
    int32_t town = 0;
    int32_t merchant = 0;
    int32_t row = 0;
    int32_t col = 0;
    void Fields(CCommandBytes& f) { f(town, merchant, row, col); }
    bool operator==(const GiveUpBuilding&) const = default;
};
using DemolishBuilding = GiveUpBuilding<kDemolishBuilding>;
using SellBuilding = GiveUpBuilding<kSellBuilding>;

// The host gives a town building materials; with the top bit of `hemp`,
// hemp as well.
struct SupplyBuildingMaterials {
    static constexpr GameCommandId kId = kSupplyBuildingMaterials;
    static constexpr uint8_t kHemp = 0x80;
    uint8_t town = 0;
    uint8_t hemp = 0;
    int32_t bricks = 0;
    int32_t timber = 0;
    int32_t tools = 0;
    bool WithHemp() const { return (hemp & kHemp) != 0; }
    void Fields(CCommandBytes& f) { f(town).At(3)(hemp, bricks, timber, tools); }
    bool operator==(const SupplyBuildingMaterials&) const = default;
};

// A unit of the town's guard dismissed (DisbandGuardUnit) or formed
// (FormGuardUnit) by the mayor.
template <GameCommandId Id> struct GuardUnit {
    static constexpr GameCommandId kId = Id;
    int32_t kind = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(kind, town); }
    bool operator==(const GuardUnit&) const = default;
};
using DisbandGuardUnit = GuardUnit<kDisbandGuardUnit>;
using FormGuardUnit = GuardUnit<kFormGuardUnit>;

// A ship offered to patrol the town for the weekly pay the town offers.
struct OfferPatrolShip {
    static constexpr GameCommandId kId = kOfferPatrolShip;
    int32_t town = 0;
    int32_t ship = 0;
    int32_t pay = 0;
    void Fields(CCommandBytes& f) { f(town, ship, pay); }
    bool operator==(const OfferPatrolShip&) const = default;
};

} // namespace velmora::cmd
