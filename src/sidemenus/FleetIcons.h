#pragma once
// The ship icons of the fleet list and the ship side menu: war ship, convoy,
// pirate, offered, guild, enlarged, health, laid up or blockaded. The game
// screen loads them with its own pictures when a game starts and forgets
// them when it ends; the menus only draw them.

#include <array>

namespace velmora {

class CPackedTexture;

inline constexpr int kFleetIconCount = 8;
extern std::array<CPackedTexture*, kFleetIconCount> g_FleetIcons;

} // namespace velmora
