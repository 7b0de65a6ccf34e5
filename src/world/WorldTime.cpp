// The world's clock: the tick plan, the calendar and the festival draw.

#include "session/GameSession.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Day of year of each month's first day, and the year's end.
constexpr uint16_t kMonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr uint8_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Each day has 32 slots of 8 ticks; a slot's phases serve one record each.
constexpr int kSlotsPerDay = 32;
constexpr int kPhaseMerchantLow = 1;  // merchants 0..31
constexpr int kPhaseTownHigh = 3;     // towns 32..63
constexpr int kPhaseForeignPlace = 4; // foreign places 0..14
constexpr int kPhaseMerchantHigh = 6; // merchants 32..63
constexpr int kPhaseTownLow = 7;      // towns 0..31, then their guard records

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

int AdjustForTownStep(uint8_t town, int days) {
    // The tick within the day on which the town's daily step runs.
    int stepTick = town < 32 ? 8 * town + kPhaseTownLow : 8 * town - 253;
    return stepTick < int(g_World.tick & 0xFF) ? days : days - 1;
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

void CWorld::AdvanceTime(uint32_t targetTick, uint32_t timeMode) {
    while (tick < targetTick) {
        // A step scheduled under another time mode is stale: the player has
        // changed speed since. It runs nothing, not even the cash cap.
        if (timeMode != 0 && timeMode != g_Session.timeMode) return;

        ++tick;
        const uint32_t t = tick & 0xFF;
        const int phase = static_cast<int>(t & 7);
        const int slot = static_cast<int>(t >> 3);
        switch (phase) {
        case 0:
            if (t == 0) DayStart();
            break;
        case kPhaseMerchantLow:
            if (slot < GetMerchantCount()) m_hooks->MerchantDaily(*this, static_cast<uint16_t>(slot));
            break;
        case kPhaseTownHigh:
            if (uint32_t(slot + kSlotsPerDay) < GetTownCount())
                m_hooks->TownDaily(*this, static_cast<uint8_t>(slot + kSlotsPerDay));
            break;
        case kPhaseForeignPlace:
            if (slot < kForeignPlacesInPlay) m_hooks->ForeignPlaceDaily(*this, static_cast<uint8_t>(slot));
            break;
        case kPhaseMerchantHigh:
            if (slot + kSlotsPerDay < GetMerchantCount())
                m_hooks->MerchantDaily(*this, static_cast<uint16_t>(slot + kSlotsPerDay));
            break;
        case kPhaseTownLow:
            if (uint32_t(slot) < GetTownCount()) {
                m_hooks->TownDaily(*this, static_cast<uint8_t>(slot));
                m_hooks->TownGuardDaily(*this, static_cast<uint8_t>(slot));
            }
            break;
        default:
            break;
        }

        m_hooks->ShipManagerTick(*this, tick);
        m_hooks->EventQueueDispatch(*this, tick);
        m_hooks->HarbourTrafficTick(*this);
        m_hooks->BattleListTick(*this);
        for (uint32_t town = 0; town < GetTownCount(); ++town)
            m_hooks->TownGuardTick(*this, static_cast<uint8_t>(town));
    }
    CapCash();
}

void CWorld::CapCash() {
    for (CMerchant& m : m_merchants)
        if (m.cash > kCashCap) m.cash = kCashCap;
}

void CWorld::DayStart() {
    UpdateDate();
    const bool weekly = tick % kTicksPerWeek == 0;
    // The month closes before the offices' day, so the new month's books
    // start with it.
    if (day == 1)
        for (uint32_t town = 0; town < GetTownCount(); ++town)
            m_hooks->TownMonthly(*this, static_cast<uint8_t>(town));
    for (uint32_t town = 0; town < GetTownCount(); ++town) {
        size_t steps = 0;
        for (uint16_t k = m_towns[town].firstKontor; k < m_kontors.size() && steps <= m_kontors.size();
             ++steps) {
            // Read the link first: an office's day may close it.
            uint16_t next = m_kontors[k].nextInTown;
            m_hooks->KontorDaily(*this, k);
            if (weekly) m_hooks->KontorWeekly(*this, k);
            k = next;
        }
        if (weekly) {
            const CTown& t = m_towns[town];
            int64_t base = 3 * int64_t(t.citizens[0]) + 2 * int64_t(t.citizens[1]) + t.citizens[2];
            int64_t tax = base * int64_t(t.taxRate & 0xFF) * 10 / 100;
            m_hooks->TownWeeklyTax(*this, static_cast<uint8_t>(town), static_cast<int32_t>(tax));
        }
    }
    m_hooks->StatisticsSample(*this);
    m_hooks->HistoryDaily(*this);
    if (expeditionCalmDays > 0) --expeditionCalmDays;
}

void CWorld::FestivalDraw() {
    // The draw uses the session's rand, which only the host may draw from
    // for the model; the result reaches every machine as a command.
    if (!g_Session.IsHost()) return;

    auto rearm = [this] {
        festivalTown = static_cast<uint8_t>(Rand() / 32768.0 * 20);
        festivalDueTick = tick + (uint32_t(festivalTown) + 13) * kTicksPerDay;
    };
    // Nothing else arms the first festival: the host arms it on the first
    // draw of a game (and again after a load, which does not keep it).
    if (festivalTown == 0xFF) {
        rearm();
        return;
    }
    // A drawn town beyond the towns in play would never come round; draw anew.
    if (festivalTown >= GetTownCount()) {
        if (tick > festivalDueTick) rearm();
        return;
    }
    if (tick <= festivalDueTick) return;

    const uint8_t town = festivalTown;
    if (m_hooks->FestivalPending(*this, town)) {
        festivalDueTick = tick + (uint32_t(festivalTown) + 13) * kTicksPerDay;
        return;
    }
    // Only computer merchants hold festivals of their own; pick among their
    // offices (with none, the draw moves on to another town).
    std::vector<KontorListEntry> listed = ListKontorsInTown(town);
    std::vector<uint16_t> computers;
    for (const KontorListEntry& e : listed)
        if (m_merchants[e.merchant].IsComputer()) computers.push_back(e.merchant);
    if (!computers.empty()) {
        // The first office of the town's chain holds it when its owner is a
        // computer merchant; otherwise one of the computer merchants is drawn.
        uint16_t merchant = listed.front().merchant;
        if (!m_merchants[merchant].IsComputer())
            merchant = computers[static_cast<size_t>(Rand() / 32768.0 * computers.size())];
        uint32_t population = static_cast<uint32_t>(std::max(m_towns[town].population, 0));
        uint32_t due = tick + (population % 11 + 5) * 512;
        m_hooks->QueueFestival(*this, merchant, due, town, 0);
    }
    rearm();
}

} // namespace velmora
