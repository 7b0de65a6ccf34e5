#pragma once
// The church commands (ChurchCommands.cpp): food for the town's poor, money
// towards the church's next stage and money for the town's donation fund.

#include "sim/CommandFields.h"

#include <array>
#include <cstdint>

namespace velmora::cmd {

// Food for the poor: the merchant, the town, the weight the gift counts
// with, and the amounts of grain, beer, fish, meat and wine.
struct DonateGoods {
    static constexpr GameCommandId kId = kDonateGoods;
    uint8_t merchant = 0;
    uint8_t town = 0;
    uint8_t weight = 0;
    uint16_t grain = 0;
    uint16_t beer = 0;
    uint16_t fish = 0;
    uint16_t meat = 0;
    uint16_t wine = 0;
    std::array<uint16_t, 5> Amounts() const { return {grain, beer, fish, meat, wine}; }
    void Fields(CCommandBytes& f) { f(merchant, town, weight).At(4)(grain, beer, fish, meat, wine); }
    bool operator==(const DonateGoods&) const = default;
};

// Money the merchant gives in the town: towards the church's next stage
// (DonateMoney) or for the town's donation fund (FundProject).
template <GameCommandId Id> struct Donation {
    static constexpr GameCommandId kId = Id;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t money = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, money); }
    bool operator==(const Donation&) const = default;
};
using DonateMoney = Donation<kDonateMoney>;
using FundProject = Donation<kFundProject>;

} // namespace velmora::cmd
