#pragma once
// What the building windows show of one building: the town view's building
// panel and the town buildings' dialogs.

#include <array>
#include <cstdint>

namespace velmora {

struct BuildingInfo {
    static constexpr uint8_t kNoGood = 0xFF;

    uint16_t workers = 0;
    uint16_t maxWorkers = 0;
    // The share of the workplaces the owner wants filled, in percent.
    uint8_t staffing = 0;
    // Today's output in percent of what a full workforce with every input
    // at hand would make; 0 when the work stands still.
    uint8_t production = 0;
    // Up to two products and two inputs with their amounts a week, in
    // tenths of loads, barrels or pieces; `inputShort` is set for an input
    // whose stock in the office is below a day's need.
    std::array<uint8_t, 2> products{kNoGood, kNoGood};
    std::array<int32_t, 2> productWeekly{};
    std::array<uint8_t, 2> inputs{kNoGood, kNoGood};
    std::array<int32_t, 2> inputWeekly{};
    std::array<uint8_t, 2> inputShort{};
    int32_t weeklyCost = 0;
    // Buildings of this kind that the owner holds.
    uint16_t count = 0;
    uint8_t kind = 27;
    uint8_t owner = 255; // a merchant, or 255 the town
    // 0 finished; else the construction queue position (CTown).
    int32_t construction = 0;
};

} // namespace velmora
