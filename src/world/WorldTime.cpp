// The world's calendar: dates from ticks and back, and the cash cap that
// follows every advance of time.

#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Day of year of each month's first day, and the year's end.
constexpr uint16_t kMonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr uint8_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthOfDay(uint32_t dayOfYear) {
    int m = 0;
    while (m < 11 && dayOfYear >= kMonthStart[m + 1]) ++m;
    return m;
}

} // namespace

void TicksToDate(uint32_t tick, uint8_t* day, uint8_t* month, uint16_t* year) {
    uint32_t days = tick >> 8;
    uint32_t doy = days % kDaysPerYear;
    int m = MonthOfDay(doy);
    if (year) *year = static_cast<uint16_t>(days / kDaysPerYear);
    if (month) *month = static_cast<uint8_t>(m + 1);
    if (day) *day = static_cast<uint8_t>(doy - kMonthStart[m] + 1);
}

uint32_t DateToTicks(uint8_t day, uint8_t month, uint16_t year) {
    if (month > 11) return (uint32_t(year) + 1) * kTicksPerYear;
    uint32_t d = day <= 1 ? 0 : std::min<uint32_t>(day, kMonthLength[month]) - 1;
    return (uint32_t(year) * kDaysPerYear + kMonthStart[month] + d) * kTicksPerDay;
}

int AdjustForTownStep(const CWorld& world, uint8_t town, int days) {
    // The tick within the day on which the town's daily step runs.
    int stepTick = town < 32 ? 8 * town + kPhaseTownLow : 8 * town - 253;
    return stepTick < int(world.tick & 0xFF) ? days : days - 1;
}

void CWorld::UpdateDate() {
    year = static_cast<uint16_t>(tick / kTicksPerYear);
    dayOfYear = static_cast<uint16_t>((tick >> 8) % kDaysPerYear);
    month = static_cast<uint8_t>(MonthOfDay(dayOfYear));
    day = static_cast<uint8_t>(dayOfYear - kMonthStart[month] + 1);
}

void CWorld::SetDate(uint16_t doy, uint16_t y) {
    constexpr uint16_t kLastYear = 2200;
    if (y > kLastYear) y = kLastYear;
    if (doy >= kDaysPerYear) doy %= kDaysPerYear;
    tick = (uint32_t(y) * kDaysPerYear + doy) * kTicksPerDay;
    UpdateDate();
}

void CWorld::CapCash() {
    for (CMerchant& m : m_merchants)
        if (m.cash > kCashCap) m.cash = kCashCap;
}

} // namespace velmora
