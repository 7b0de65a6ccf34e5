#pragma once
// What a unit of the town guard costs the town a day, standing or in
// training, by kind: guards, archers, crossbowmen, musketeers. The town's
// daily books pay it; the arsenal shows it by the week.

#include <array>
#include <cstdint>

namespace velmora {

inline constexpr std::array<int32_t, 4> kGuardDailyPay = {33, 26, 40, 46};

} // namespace velmora
