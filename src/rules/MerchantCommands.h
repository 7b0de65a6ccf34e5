#pragma once
// The merchant's commands (MerchantCommands.cpp): joining a guild, a
// computer merchant's fresh start, the birth of a child and the pieces of a
// ship group.

#include "sim/CommandFields.h"

#include <array>
#include <cstdint>

namespace velmora::cmd {

// The merchant joins the guild of the town for the fee his sender saw.
struct GuildMembership {
    static constexpr GameCommandId kId = kGuildMembership;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t fee = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, fee); }
    bool operator==(const GuildMembership&) const = default;
};

// A computer merchant starts afresh.
struct ResetComputerMerchant {
    static constexpr GameCommandId kId = kResetComputerMerchant;
    int32_t merchant = 0;
    void Fields(CCommandBytes& f) { f(merchant); }
    bool operator==(const ResetComputerMerchant&) const = default;
};

// A child born to the merchant: its first name and its four gifts.
struct BirthOfChild {
    static constexpr GameCommandId kId = kBirthOfChild;
    uint8_t merchant = 0;
    uint8_t firstName = 0;
    std::array<uint8_t, 4> gifts{};
    void Fields(CCommandBytes& f) {
        f(merchant, firstName);
        for (uint8_t& gift : gifts) f(gift);
    }
    bool operator==(const BirthOfChild&) const = default;
};

// A piece of a merchant's ship group: the merchant in the low seven bits of
// `merchantByte`, its top bit on the first piece of a group set anew; the
// group in the low seven bits of `groupByte`, its top bit the group's flag;
// then the ships, ended early by an index past the fleet.
struct SetShipGroup {
    static constexpr GameCommandId kId = kSetShipGroup;
    static constexpr uint8_t kTopBit = 0x80;
    uint8_t merchantByte = 0;
    uint8_t groupByte = 0;
    std::array<uint16_t, 7> ships{};
    uint16_t Merchant() const { return merchantByte & 0x7F; }
    bool First() const { return (merchantByte & kTopBit) != 0; }
    int Group() const { return groupByte & 0x7F; }
    bool Flag() const { return (groupByte & kTopBit) != 0; }
    void Fields(CCommandBytes& f) {
        f(merchantByte, groupByte);
        for (uint16_t& ship : ships) f(ship);
    }
    bool operator==(const SetShipGroup&) const = default;
};

} // namespace velmora::cmd
