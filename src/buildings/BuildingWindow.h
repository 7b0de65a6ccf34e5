#pragma once
// The building windows' base under the name the shipyard window first used;
// new windows derive from CBuildingParchment.

#include "buildings/BuildingParchment.h"

namespace velmora {

using CBuildingWindow = CBuildingParchment;

} // namespace velmora
