/*
 * Holds the single definition of the icon table, null until filled.
 */
#include "sidemenus/FleetIcons.h"

namespace velmora {

std::array<CPackedTexture*, kFleetIconCount> g_FleetIcons{};

} // namespace velmora
