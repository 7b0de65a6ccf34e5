#pragma once
// The weapon commands (WeaponCommands.cpp): weapons between a ship and its
// owner's office, a piece traded with the town's weapons master, and the
// weapon the master's workshops make first.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// Weapons of a kind (a ship weapon's kind, or any other value for hand
// weapons) between the ship and the office in the town it lies in: to the
// ship, or with the top bit of `way` to the office.
struct TransferOfficeWeapons {
    static constexpr GameCommandId kId = kTransferOfficeWeapons;
    static constexpr uint8_t kToOffice = 0x80;
    uint32_t kind = 0;
    uint8_t town = 0;
    uint8_t way = 0;
    int32_t ship = 0;
    int32_t count = 0;
    bool ToOffice() const { return (way & kToOffice) != 0; }
    void Fields(CCommandBytes& f) { f(kind, town).At(7)(way, ship, count); }
    bool operator==(const TransferOfficeWeapons&) const = default;
};

// One piece of a weapon kind between the merchant's office and the town's
// weapons master at the price the sender saw. `market` is the town, and
// kSells more when the merchant sells.
struct SmithyTrade {
    static constexpr GameCommandId kId = kSmithyTrade;
    static constexpr int32_t kSells = 256;
    int32_t merchant = 0;
    uint32_t kind = 0;
    int32_t price = 0;
    int32_t market = 0;
    uint8_t Town() const { return static_cast<uint8_t>(market); }
    bool Sells() const { return market >= kSells; }
    void Fields(CCommandBytes& f) { f(merchant, kind, price, market); }
    bool operator==(const SmithyTrade&) const = default;
};

// The weapon good the town's workshops make first (any other value: none).
struct SetSmithyPriority {
    static constexpr GameCommandId kId = kSetSmithyPriority;
    int32_t town = 0;
    int32_t good = 0;
    void Fields(CCommandBytes& f) { f(town, good); }
    bool operator==(const SetSmithyPriority&) const = default;
};

} // namespace velmora::cmd
