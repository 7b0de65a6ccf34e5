#pragma once
// Resource ids of the build menu's pictures in the side menus' texture list.

namespace buildmenu {

inline constexpr int kButtonsId = 20400; // the five category plaques, four looks each
inline constexpr int kCoinId = 20401;    // the coin after a price
inline constexpr int kFirstId = kButtonsId;
inline constexpr int kIdCount = kCoinId - kButtonsId + 1;

} // namespace buildmenu
