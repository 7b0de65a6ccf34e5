#pragma once
// Resource ids of the statistics menu's pictures in the side menus' texture
// list, which the shared side-menu art lists with its own.

namespace statisticsmenu {

inline constexpr int kButtonsId = 20500;  // five plaques (four categories, the map), four looks each
inline constexpr int kFirstId = kButtonsId;
inline constexpr int kIdCount = 1;
// Button sections of the category plaques in the side-menu script: the
// menu's first button id and the three after it.
inline constexpr int kFirstButtonId = 80;
// The statistics window's section of the parchment script; its selection
// list takes the next one (the shared list of the rival offices).
inline constexpr int kWindowSection = 11;

} // namespace statisticsmenu
