#pragma once
// Resource ids of the messages menu's pictures in the side menus' texture
// list, which the shared side-menu art lists with its own.

namespace lettermenu {

inline constexpr int kButtonsId = 20300;   // the five button plaques, four looks each
inline constexpr int kCheckMarkId = 20301; // the ink tick of the settings page
inline constexpr int kFirstId = kButtonsId;
inline constexpr int kIdCount = kCheckMarkId - kButtonsId + 1;

} // namespace lettermenu
