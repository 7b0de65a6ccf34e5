#pragma once
// The 24 goods, indexed 0..23 everywhere (cargo, stock, prices, orders).
// Goods 0..19 are counted in loads or barrels, 20..23 are weapons counted in
// pieces.

namespace velmora {

inline constexpr int kGoodsCount = 24;
inline constexpr int kFirstWeaponGood = 20;

constexpr bool IsWeaponGood(int good) { return good >= kFirstWeaponGood && good < kGoodsCount; }
constexpr bool IsValidGood(int good) { return good >= 0 && good < kGoodsCount; }

} // namespace velmora
