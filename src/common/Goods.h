#pragma once
// The 24 goods, indexed 0..23 everywhere (cargo, stock, prices, orders).
//
// Every amount of a good is held in internal units. Goods 0..19 are counted
// by the player in loads of 2000 units or barrels of 200; the hand weapons
// 20..23 are shown in pieces of 10 units, but the model stores, trades and
// prices them in the same 200-unit steps as a barrel good.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/Cp1252.h"

namespace velmora {

inline constexpr int kGoodsCount = 24;
inline constexpr int kFirstWeaponGood = 20;
// The goods a town or an office produces and consumes (everything but weapons).
inline constexpr int kTradeGoodsCount = 20;

constexpr bool IsWeaponGood(int good) { return good >= kFirstWeaponGood && good < kGoodsCount; }
constexpr bool IsValidGood(int good) { return good >= 0 && good < kGoodsCount; }

// A good as an index into a table of kGoodsCount entries: the one way to
// index a goods table with a good that came from another table, a record or
// a command. Callers pass a checked good; the clamp only shows the optimiser
// the bound, which it cannot prove through the lookups and the validity
// tests above and would otherwise flag as a read past the table's end.
constexpr size_t GoodIndex(int good) {
    return static_cast<size_t>(good < 0 ? 0 : good < kGoodsCount ? good : kGoodsCount - 1);
}

inline constexpr int32_t kLoadUnits = 2000;
inline constexpr int32_t kBarrelUnits = 200;
inline constexpr int32_t kPieceUnits = 10;

// How the player counts a good.
enum class GoodUnitClass : uint8_t { Load = 0, Barrel = 1, Pieces = 2 };

inline constexpr std::array<GoodUnitClass, kGoodsCount> kGoodUnitClass = [] {
    std::array<GoodUnitClass, kGoodsCount> t{};
    for (int g = 0; g < kGoodsCount; ++g) t[g] = GoodUnitClass::Barrel;
    for (int g : {0, 1, 2, 11, 14, 16, 17, 19}) t[g] = GoodUnitClass::Load;
    for (int g = kFirstWeaponGood; g < kGoodsCount; ++g) t[g] = GoodUnitClass::Pieces;
    return t;
}();

// Goods counted in loads of 2000 units.
constexpr bool IsLoadGood(int good) {
    return IsValidGood(good) && kGoodUnitClass[GoodIndex(good)] == GoodUnitClass::Load;
}

// The step in which markets, orders and price limits handle a good: a load
// (2000) or a barrel (200); weapons trade in barrel-sized steps.
constexpr int32_t GoodTradeUnit(int good) { return IsLoadGood(good) ? kLoadUnits : kBarrelUnits; }

// The unit the player sees: a load, a barrel or a piece of a weapon.
constexpr int32_t GoodDisplayUnit(int good) {
    if (!IsValidGood(good)) return kBarrelUnits;
    switch (kGoodUnitClass[GoodIndex(good)]) {
    case GoodUnitClass::Load: return kLoadUnits;
    case GoodUnitClass::Barrel: return kBarrelUnits;
    case GoodUnitClass::Pieces: return kPieceUnits;
    }
    return kBarrelUnits;
}

// Base price of one internal unit, the anchor of every market price.
inline constexpr std::array<float, kGoodsCount> kGoodBasePrice = {
    0.055f, 0.4786f, 0.2201f, 0.174f, 0.1425f, 0.55f,  1.4f,  1.1f,  1.034f, 3.3825f, 0.4125f, 0.0275f,
    1.278f, 1.12f,   0.44f,   0.278f, 0.44f,   0.22f,  0.855f, 0.0399f, 10.0f, 8.0f,    12.0f,   14.0f};

constexpr float GoodBasePrice(int good) { return kGoodBasePrice[GoodIndex(good)]; }

// The goods' display names (lower case, CP1252), by good index.
inline constexpr std::array<std::string_view, kGoodsCount> kGoodNames = {
    "grano"_cp,    "carne"_cp, "pescado"_cp, "cerveza"_cp,      "sal"_cp,    "miel"_cp,
    "especias"_cp, "vino"_cp,  "telas"_cp,   "pieles"_cp,       "aceite"_cp, "madera"_cp,
    "herramientas"_cp, "cuero"_cp, "lana"_cp, "brea"_cp,        "hierro"_cp, "cáñamo"_cp,
    "alfarería"_cp, "ladrillos"_cp, "espada"_cp, "arco"_cp,     "ballesta"_cp, "mosquetón"_cp};

constexpr std::string_view GoodName(int good) {
    return IsValidGood(good) ? kGoodNames[GoodIndex(good)] : std::string_view{};
}

} // namespace velmora
