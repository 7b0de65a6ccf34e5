#pragma once
// The market commands (MarketCommands.cpp): goods sold and bought with one
// ship or with a merchant's ships in a convoy, and moved between ships and
// the merchant's office in their town.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// A trade of one ship with the town's market. The trade window also sends
// its merchant, which the market does not read: the ship's owner pays.
template <GameCommandId Id> struct ShipTrade {
    static constexpr GameCommandId kId = Id;
    int32_t amount = 0;
    uint16_t good = 0;
    uint16_t ship = 0;
    uint16_t merchant = 0;
    uint16_t town = 0;
    void Fields(CCommandBytes& f) { f(amount, good, ship, merchant, town); }
    bool operator==(const ShipTrade&) const = default;
};
using SellFromShip = ShipTrade<kSellFromShip>;
using BuyToShip = ShipTrade<kBuyToShip>;

// A trade of a merchant's ships in a convoy with the town's market.
template <GameCommandId Id> struct ConvoyTrade {
    static constexpr GameCommandId kId = Id;
    int32_t amount = 0;
    uint16_t good = 0;
    uint16_t convoy = 0;
    uint16_t merchant = 0;
    uint16_t town = 0;
    void Fields(CCommandBytes& f) { f(amount, good, convoy, merchant, town); }
    bool operator==(const ConvoyTrade&) const = default;
};
using ConvoyTradeSell = ConvoyTrade<kConvoyTradeSell>;
using ConvoyTradeBuy = ConvoyTrade<kConvoyTradeBuy>;

// Goods between a ship and its owner's office in the town; the amount's
// sign is not read. The window sends its merchant too.
struct TransferOfficeGoods {
    static constexpr GameCommandId kId = kTransferOfficeGoods;
    int32_t amount = 0;
    uint16_t ship = 0;
    uint16_t good = 0;
    uint16_t merchant = 0;
    uint8_t toShip = 0;
    void Fields(CCommandBytes& f) { f(amount, ship, good, merchant, toShip); }
    bool operator==(const TransferOfficeGoods&) const = default;
};

// Goods between a merchant's ships in a convoy and his office in its town.
struct TransferConvoyGoods {
    static constexpr GameCommandId kId = kTransferConvoyGoods;
    int32_t amount = 0;
    uint16_t convoy = 0;
    uint16_t good = 0;
    uint16_t merchant = 0;
    uint8_t toShips = 0;
    void Fields(CCommandBytes& f) { f(amount, convoy, good, merchant, toShips); }
    bool operator==(const TransferConvoyGoods&) const = default;
};

} // namespace velmora::cmd
