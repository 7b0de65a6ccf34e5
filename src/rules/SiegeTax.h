#pragma once
// The tax a town levies on the trading offices within its walls after a
// siege, to pay for its rebuilding.

#include <array>
#include <cstdint>

namespace velmora {

class CGameState;

// The tax on one office whose owner's company value is `companyValue`,
// for the town's tax base: a small share of the base that grows with the
// owner's wealth, in hundreds, at most 65,500.
int32_t SiegeTaxOf(int64_t companyValue, int64_t base);

// Levies the tax in the town: `base` is the base sent (one above 65,000
// gives way to a base the town's people decide), `siegeEnd` the four values
// of the siege's end that the chronicle tells (nothing is told when the
// first is 0). A computer merchant pays at once; a human one hears of it
// and owes it to the town for 20 days.
void LevySiegeTax(CGameState& state, uint8_t town, int32_t base, const std::array<uint16_t, 4>& siegeEnd);

} // namespace velmora
