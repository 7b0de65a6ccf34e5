#pragma once
// What a gift of food to a town's poor is weighed against.

#include <cstdint>

namespace velmora {

class CTown;

// The town's figure a gift of food is weighed against, together with its
// population. The town keeps none, so it is 0; the weight's rule still
// takes it, so that the window and the gift's command weigh alike.
int16_t FoodGiftFigure(const CTown& town);

} // namespace velmora
