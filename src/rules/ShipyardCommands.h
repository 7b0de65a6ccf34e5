#pragma once
// The shipyard's commands (ShipyardCommands.cpp): repairs, upgrades, new
// ships ordered and cancelled, a wreck taken off the fleet list and a
// ship's new name.

#include "sim/CommandFields.h"

#include <cstdint>
#include <string>

namespace velmora::cmd {

// A ship to the yard for repair.
struct RepairShip {
    static constexpr GameCommandId kId = kRepairShip;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(ship); }
    bool operator==(const RepairShip&) const = default;
};

// A whole convoy to the yard for repair.
struct RepairConvoy {
    static constexpr GameCommandId kId = kRepairConvoy;
    int32_t convoy = 0;
    void Fields(CCommandBytes& f) { f(convoy); }
    bool operator==(const RepairConvoy&) const = default;
};

// A wreck of the owner's taken off his fleet list.
struct RemoveShip {
    static constexpr GameCommandId kId = kRemoveShip;
    int32_t ship = 0;
    int32_t owner = 0;
    void Fields(CCommandBytes& f) { f(ship, owner); }
    bool operator==(const RemoveShip&) const = default;
};

// A ship upgraded by so many levels.
struct UpgradeShip {
    static constexpr GameCommandId kId = kUpgradeShip;
    int32_t ship = 0;
    int32_t levels = 0;
    void Fields(CCommandBytes& f) { f(ship, levels); }
    bool operator==(const UpgradeShip&) const = default;
};

// A new ship of a class ordered for the merchant in the town; a `gift` (1)
// waives the money, for the host's orders only.
struct OrderShip {
    static constexpr GameCommandId kId = kOrderShip;
    uint8_t shipClass = 0;
    uint8_t merchant = 0;
    int32_t town = 0;
    uint8_t gift = 0;
    void Fields(CCommandBytes& f) { f(shipClass).At(4)(merchant).At(8)(town, gift); }
    bool operator==(const OrderShip&) const = default;
};

// A ship's name travels in pieces of twelve characters: the first piece
// starts the name, each further one extends it.
inline constexpr size_t kShipNamePieceChars = 12;
struct ShipNamePiece {
    std::string piece;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f.Text(piece, kShipNamePieceChars)(ship); }
    bool operator==(const ShipNamePiece&) const = default;
};
struct NameShipFirst : ShipNamePiece {
    static constexpr GameCommandId kId = kNameShipFirst;
    bool operator==(const NameShipFirst&) const = default;
};
struct NameShipMore : ShipNamePiece {
    static constexpr GameCommandId kId = kNameShipMore;
    bool operator==(const NameShipMore&) const = default;
};

// The merchant's order of the ship on the town's slipway cancelled.
struct CancelShipOrder {
    static constexpr GameCommandId kId = kCancelShipOrder;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, ship); }
    bool operator==(const CancelShipOrder&) const = default;
};

} // namespace velmora::cmd
