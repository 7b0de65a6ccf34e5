#pragma once
// The commands of a merchant's trading offices (OfficeCommands.cpp): trade
// with the town's market and its arsenal, the businesses' staffing, the
// administrator and his standing orders, a new office, rents, guards and
// the goods kept in reserve.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// An amount of a good between the merchant's office in the town and the
// town's market: sold from the office (SellFromOffice) or bought into it
// (BuyToOffice). The trade window sends the merchant twice; the second,
// `merchantAgain`, is read by nothing.
template <GameCommandId Id> struct OfficeTrade {
    static constexpr GameCommandId kId = Id;
    int32_t amount = 0;
    uint16_t good = 0;
    uint16_t merchant = 0;
    uint16_t merchantAgain = 0;
    uint16_t town = 0;
    void Fields(CCommandBytes& f) { f(amount, good, merchant, merchantAgain, town); }
    bool operator==(const OfficeTrade&) const = default;
};
using SellFromOffice = OfficeTrade<kSellFromOffice>;
using BuyToOffice = OfficeTrade<kBuyToOffice>;

// The staffing, in percent, of the first business of a type that belongs
// to the merchant's office in the town.
struct SetBusinessProductivity {
    static constexpr GameCommandId kId = kSetBusinessProductivity;
    int32_t merchant = 0;
    int32_t town = 0;
    uint32_t businessType = 0;
    int32_t percent = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, businessType, percent); }
    bool operator==(const SetBusinessProductivity&) const = default;
};

// The administrator's standing order for a good of the office: the stock to
// keep and the price limit (above 0 sells at no less, below 0 buys at no
// more than its magnitude, 0 no order).
struct SetOfficeOrder {
    static constexpr GameCommandId kId = kSetOfficeOrder;
    int32_t quantity = 0;
    int32_t limit = 0;
    int32_t office = 0;
    int32_t good = 0;
    void Fields(CCommandBytes& f) { f(quantity, limit, office, good); }
    bool operator==(const SetOfficeOrder&) const = default;
};

// Pieces of an arsenal item between the merchant's office and the town at
// the price the sender saw: sold to the town when `buys` is 0, else bought.
struct TradeArsenal {
    static constexpr GameCommandId kId = kTradeArsenal;
    int32_t price = 0;
    uint16_t merchant = 0;
    uint16_t town = 0;
    uint16_t item = 0;
    int16_t count = 0;
    int32_t buys = 0;
    void Fields(CCommandBytes& f) { f(price, merchant, town, item, count, buys); }
    bool operator==(const TradeArsenal&) const = default;
};

// A new office of the merchant in the town.
struct BuildOffice {
    static constexpr GameCommandId kId = kBuildOffice;
    int32_t merchant = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(merchant, town); }
    bool operator==(const BuildOffice&) const = default;
};

// The administrator of the merchant's office in the town hired (0) or
// dismissed (1).
struct HireAdministrator {
    static constexpr GameCommandId kId = kHireAdministrator;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t dismiss = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, dismiss); }
    bool operator==(const HireAdministrator&) const = default;
};

// The rent level of a kind of house the merchant lets in the town.
struct SetHouseRent {
    static constexpr GameCommandId kId = kSetHouseRent;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t level = 0;
    int32_t houseKind = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, level, houseKind); }
    bool operator==(const SetHouseRent&) const = default;
};

// The guards of the merchant's office in the town.
struct SetOfficeGuards {
    static constexpr GameCommandId kId = kSetOfficeGuards;
    int32_t merchant = 0;
    int32_t town = 0;
    uint8_t guards = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, guards); }
    bool operator==(const SetOfficeGuards&) const = default;
};

// Whether the administrator keeps a good in reserve (`on` not 0).
struct SetOfficeGoodSwitch {
    static constexpr GameCommandId kId = kSetOfficeGoodSwitch;
    int32_t good = 0;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t on = 0;
    void Fields(CCommandBytes& f) { f(good, merchant, town, on); }
    bool operator==(const SetOfficeGoodSwitch&) const = default;
};

// The administrator of the merchant's office in the town gets the pay of
// his new skill.
struct SetAdministratorPay {
    static constexpr GameCommandId kId = kSetAdministratorPay;
    int32_t administrator = 0;
    int32_t merchant = 0;
    int32_t town = 0;
    uint8_t skill = 0;
    void Fields(CCommandBytes& f) { f(administrator, merchant, town, skill); }
    bool operator==(const SetAdministratorPay&) const = default;
};

} // namespace velmora::cmd
