#pragma once
// What a gift of food to a town's poor is weighed against.

#include <cstdint>

namespace velmora {

class CTown;

// The town's figure a gift of food is weighed against, together with its
// population (a signed 16-bit figure of the town record).
int16_t FoodGiftFigure(const CTown& town);

} // namespace velmora
