/*
 * Collects the game's statistics over time: town snapshots by day, week, month and year, and a set
 * of sample rings for each merchant followed. Sample drives it: it records the towns, condenses
 * finished periods into means, then adds a sample to each history and sets the accounts it drew
 * from back to 0. The order matters, because longer periods are computed from shorter ones and an
 * account may be cleared only after it was read. Saving and measuring share one writer, and Load
 * reads the same layout into local lists before it replaces anything.
 */
#include "world/Statistics.h"

#include "common/Refusal.h"
#include "world/World.h"

#include "common/Saturating.h"

#include <algorithm>

namespace velmora {

namespace {

// Days of the month that has just ended, by the month that begins (no leap years).
constexpr uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Bits that make no sense over a period (events of one day).
constexpr uint32_t kPeriodFlagMask = 0xFBFFFFF9;
constexpr uint32_t kWeekDays = 7;
constexpr uint32_t kMonthsPerYear = 12;

// Adds through unsigned arithmetic, where overflow is defined: 2147483647 + 1 becomes -2147483648
// on all machines alike.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Rounded mean of a summed integer field.
template <typename T>
T RoundedMean(int64_t sum, uint32_t n) {
    // Adding half the divisor turns truncation into rounding for sums from 0 up: a sum of 10 over
    // 4 gives (10 + 2) / 4 = 3. The divisor must not be 0; nothing here checks it.
    const int64_t half = n / 2;
    return static_cast<T>((sum + half) / static_cast<int64_t>(n));
}

// The town's columns: its stock, its own and its offices' production and
// consumption of the day, its citizens and its situation flags. The trade
// counters, the class figures and the ship counter have no source in the
// town record yet and stay 0.
void TakeTownSample(const CWorld& world, uint32_t town, CTownSample& out) {
    // Emptied first, because the office loop below adds to the columns and a missing town must
    // leave zeros.
    out = {};
    const CTown* t = world.GetTown(town);
    if (!t) return;
    for (int g = 0; g < kGoodsCount; ++g) {
        out.stock[g] = t->stock[g];
        out.production[g] = t->producedToday[g];
        // The citizens' demand counts as consumption. The sum is formed in 64 bits and clamped, so
        // two large figures cannot turn negative.
        out.consumption[g] = Saturate32(int64_t{t->consumedToday[g]} + t->demandToday[g]);
    }
    for (int c = 0; c < 4; ++c) out.population[c] = t->citizens[c];
    out.flags = t->situation;
    world.Kontors().ForEachInChain(t->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& office) {
        for (int g = 0; g < kGoodsCount; ++g) {
            out.production[g] += office.producedToday[g];
            out.consumption[g] += office.consumedToday[g];
        }
    });
}

// The accounts a sample moves into the history, and where each one goes.
// Debts (kAccLoansOwed) are a level the sample reads and leaves.
struct SampledAccount {
    MerchantAccount account;
    // A pointer to the sample's field, so that one table serves both the reading in
    // TakeMerchantSample and the reset in ClearSampledAccounts. A new row is then sampled and
    // cleared together; only integer fields fit this type.
    int32_t CMerchantSample::*field;
};
constexpr SampledAccount kSampledAccounts[] = {
    {kAccWagesStat, &CMerchantSample::wages1},
    {kAccRunningCostsStat, &CMerchantSample::wages2},
    {kAccTaxesStat, &CMerchantSample::taxes},
    {kAccRentsReceivedStat, &CMerchantSample::rentIncome},
    {kAccShipRepairs, &CMerchantSample::shipRepairs},
    {kAccBuildingCosts, &CMerchantSample::buildingConstruction},
    {kAccNewShips, &CMerchantSample::shipBuilding},
    {kAccOtherReceipts, &CMerchantSample::bonuses},
    {kAccOtherIncome, &CMerchantSample::otherIncome},
    {kAccOtherPayments, &CMerchantSample::otherExpenses1},
    {kAccAutoSales, &CMerchantSample::autoTradeIncome},
    {kAccAutoPurchases, &CMerchantSample::autoTradeExpenses},
    {kAccOverflowFeesStat, &CMerchantSample::otherExpenses2},
};
// The two float-valued flows: the merchant's own sales and purchases.
constexpr MerchantAccount kSoldAccount = kAccOwnSales;
constexpr MerchantAccount kBoughtAccount = kAccOwnPurchases;

// Storage the founding office brings before any warehouse (in loads), and
// the loads one warehouse adds: an office's warehouses are not factories.
constexpr int32_t kFoundingStorage = 50;
constexpr int32_t kWarehouseStorage = 200;

// What the merchant holds today: his value, money and accounts, his
// offices' production, buildings and workers, his fleet and reputation.
// Reads only what a save keeps, so that a loaded game samples alike.
void TakeMerchantSample(const CWorld& world, uint16_t merchant, CMerchantSample& out) {
    out = {};
    const CMerchant* m = world.GetMerchant(merchant);
    if (!m) return;
    out.companyValue = static_cast<float>(m->companyValue);
    // A merchant in the red is recorded with no cash rather than a negative amount.
    out.cash = m->cash > 0 ? static_cast<float>(m->cash) : 0.0f;
    for (const SampledAccount& a : kSampledAccounts) out.*a.field = m->accounts[a.account];
    out.debts = static_cast<float>(m->accounts[kAccLoansOwed]);
    out.goodsSold = static_cast<float>(m->accounts[kSoldAccount]);
    out.goodsBought = static_cast<float>(m->accounts[kBoughtAccount]);
    out.cargoCapacity = m->fleetCapacity;
    out.shipCount = m->activeShips;
    out.extraWorkers = m->fleetCrew;
    out.homeTownValue = static_cast<float>(m->GetTownReputation(m->homeTown));
    out.totalReputation = static_cast<float>(m->GetTotalReputation(world));
    uint32_t offices = 0, factories = 0, houses = 0, workers = 0;
    world.Kontors().ForEachInChain(m->firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& office) {
        ++offices;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t made = office.producedToday[g];
            // Goods the office did not make today add neither amount nor value.
            if (made <= 0) continue;
            out.officeProduction += static_cast<float>(made);
            out.officeProductionValue += static_cast<float>(made) * kGoodBasePrice[g];
        }
        // Factories are the buildings left once the warehouses, worked out from the storage, are
        // taken off. With capacity 450 and capacityBuilding 0, 400 remains, which is 2 warehouses;
        // of 5 buildings 3 are then factories. Both differences are held at 0 or above, so a
        // capacity of 30 gives no warehouse instead of a negative one.
        const int32_t storage = office.capacity - (office.capacityBuilding == 0 ? kFoundingStorage : 0);
        const int32_t warehouses = std::max(storage, 0) / kWarehouseStorage;
        factories += static_cast<uint32_t>(std::max(office.buildingCount - warehouses, 0));
        houses += office.houseCount;
        workers += office.workerCount;
        // Workers are the office's own plus those of each business in its chain.
        world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next,
                                          [&](uint16_t, const CBusiness& b) { workers += b.workers; });
    });
    // Counted in 32 bits and clamped, so a count past 65535 stays at the top instead of starting
    // again near 0.
    out.officeCount = static_cast<uint16_t>(std::min<uint32_t>(offices, 0xFFFF));
    out.factories = static_cast<uint16_t>(std::min<uint32_t>(factories, 0xFFFF));
    out.officeBuildings = static_cast<uint16_t>(std::min<uint32_t>(houses, 0xFFFF));
    out.workers = workers;
}

// The accounts just sampled start again from 0.
void ClearSampledAccounts(CWorld& world, uint16_t merchant) {
    // Run this only after the accounts were sampled: skipping it would count the same money again
    // the next day, and running it earlier would lose the day's flows.
    CMerchant* m = world.GetMerchant(merchant);
    if (!m) return;
    for (const SampledAccount& a : kSampledAccounts) m->accounts[a.account] = 0;
    // These two are not in the table, as their sample fields are floats, so they need their own
    // reset.
    m->accounts[kSoldAccount] = 0;
    m->accounts[kBoughtAccount] = 0;
}

// The merchant's control word; bit 4 keeps a merchant out of the statistics.
uint16_t MerchantControl(const CWorld& world, uint16_t merchant) {
    // A merchant that does not exist gives 0, which reads as not excluded.
    const CMerchant* m = world.GetMerchant(merchant);
    return m ? m->computerFlags : 0;
}

} // namespace

// Adding adds every field, wrapping in the field's width: a period of large
// money flows must not be undefined behaviour. The histories' own means sum
// the integer levels wider (RingMean) so that they round correctly.
void CStatistics::AddSample(CMerchantSample& a, const CMerchantSample& b) {
    a.companyValue += b.companyValue;
    a.cash += b.cash;
    a.wages1 = WrapAdd(a.wages1, b.wages1);
    a.wages2 = WrapAdd(a.wages2, b.wages2);
    a.debts += b.debts;
    a.goodsSold += b.goodsSold;
    a.goodsBought += b.goodsBought;
    a.taxes = WrapAdd(a.taxes, b.taxes);
    a.rentIncome = WrapAdd(a.rentIncome, b.rentIncome);
    a.shipRepairs = WrapAdd(a.shipRepairs, b.shipRepairs);
    a.buildingConstruction = WrapAdd(a.buildingConstruction, b.buildingConstruction);
    a.shipBuilding = WrapAdd(a.shipBuilding, b.shipBuilding);
    a.bonuses = WrapAdd(a.bonuses, b.bonuses);
    a.otherIncome = WrapAdd(a.otherIncome, b.otherIncome);
    a.otherExpenses1 = WrapAdd(a.otherExpenses1, b.otherExpenses1);
    a.autoTradeIncome = WrapAdd(a.autoTradeIncome, b.autoTradeIncome);
    a.autoTradeExpenses = WrapAdd(a.autoTradeExpenses, b.autoTradeExpenses);
    a.otherExpenses2 = WrapAdd(a.otherExpenses2, b.otherExpenses2);
    a.officeProduction += b.officeProduction;
    a.officeProductionValue += b.officeProductionValue;
    a.cargoCapacity = WrapAdd(a.cargoCapacity, b.cargoCapacity);
    // The 16-bit counts wrap quickly: 40000 + 30000 is stored as 4464. That is why RingMean keeps
    // its own wide sums.
    a.shipCount = static_cast<uint16_t>(a.shipCount + b.shipCount);
    a.factories = static_cast<uint16_t>(a.factories + b.factories);
    a.officeBuildings = static_cast<uint16_t>(a.officeBuildings + b.officeBuildings);
    a.officeCount = static_cast<uint16_t>(a.officeCount + b.officeCount);
    a.workers += b.workers;
    a.extraWorkers = WrapAdd(a.extraWorkers, b.extraWorkers);
    a.homeTownValue += b.homeTownValue;
    a.totalReputation += b.totalReputation;
}

// Turns a sum into a period's figure. Only levels such as cash, ships, workers and reputation, and
// the office production, are divided. The money flows (wages, taxes, sales, purchases and the
// like) are left as they are and so stay totals for the whole period. A new field in the sample
// needs a decision here as well as a line in AddSample.
void CStatistics::AverageSample(CMerchantSample& sum, uint32_t n) {
    if (n == 0) return;
    const float inv = 1.0f / static_cast<float>(n);
    sum.cargoCapacity = RoundedMean<int32_t>(sum.cargoCapacity, n);
    sum.shipCount = RoundedMean<uint16_t>(sum.shipCount, n);
    sum.factories = RoundedMean<uint16_t>(sum.factories, n);
    sum.officeBuildings = RoundedMean<uint16_t>(sum.officeBuildings, n);
    sum.officeCount = RoundedMean<uint16_t>(sum.officeCount, n);
    sum.workers = RoundedMean<uint32_t>(sum.workers, n);
    sum.extraWorkers = RoundedMean<int32_t>(sum.extraWorkers, n);
    sum.companyValue *= inv;
    sum.cash *= inv;
    sum.debts *= inv;
    sum.officeProduction *= inv;
    sum.officeProductionValue *= inv;
    sum.homeTownValue *= inv;
    sum.totalReputation *= inv;
}

namespace {

// The mean over the newest `n` samples of a ring, walking back from `newest`.
CMerchantSample RingMean(const CMerchantSample* ring, uint32_t ringSize, uint32_t newest, uint32_t n) {
    // The caller passes n of at least 1, since the rounded means divide by it, and no more than
    // ringSize, or slots would be counted twice.
    CMerchantSample sum;
    int64_t cargo = 0, ships = 0, factories = 0, buildings = 0, offices = 0, workers = 0, extra = 0;
    uint32_t slot = newest;
    for (uint32_t i = 0; i < n; ++i) {
        const CMerchantSample& s = ring[slot];
        CStatistics::AddSample(sum, s);
        cargo += s.cargoCapacity;
        ships += s.shipCount;
        factories += s.factories;
        buildings += s.officeBuildings;
        offices += s.officeCount;
        workers += s.workers;
        extra += s.extraWorkers;
        // Steps to the day or month before, wrapping at the start of the ring: with 12 slots and
        // the newest in 1, four steps read 1, 0, 11, 10.
        slot = slot == 0 ? ringSize - 1 : slot - 1;
    }
    CStatistics::AverageSample(sum, n);
    // Replaces the means AverageSample made from sums that may have wrapped, so this must come
    // after it. Two days of 40000 ships wrap to 14464 and would average 7232; the wide sum gives
    // 40000.
    sum.cargoCapacity = RoundedMean<int32_t>(cargo, n);
    sum.shipCount = RoundedMean<uint16_t>(ships, n);
    sum.factories = RoundedMean<uint16_t>(factories, n);
    sum.officeBuildings = RoundedMean<uint16_t>(buildings, n);
    sum.officeCount = RoundedMean<uint16_t>(offices, n);
    sum.workers = RoundedMean<uint32_t>(workers, n);
    sum.extraWorkers = RoundedMean<int32_t>(extra, n);
    return sum;
}

} // namespace

// Averages the newest n snapshots, or as many as there are, since the lists hold the newest first.
// The newest one also decides how many towns the result has.
CTownSnapshot CStatistics::AverageSnapshots(const std::deque<CTownSnapshot>& list, size_t n) {
    CTownSnapshot avg;
    if (list.empty() || n == 0) return avg;
    const size_t towns = list.front().towns.size();
    const size_t m = std::min(n, list.size());
    struct Sum {
        std::array<std::array<int64_t, 24>, 5> goods{};
        std::array<int64_t, 4> population{};
        std::array<int64_t, 6> classes{};
        uint32_t daily = 0;
        uint32_t flags = 0;
    };
    std::vector<Sum> sums(towns);
    for (size_t k = 0; k < m; ++k) {
        const auto& snap = list[k].towns;
        // A town founded during the period is missing from older snapshots.
        const size_t count = std::min(towns, snap.size());
        for (size_t t = 0; t < count; ++t) {
            const CTownSample& s = snap[t];
            Sum& sum = sums[t];
            // The order of these five pointers ties each column to its row in Sum::goods; the list
            // that writes the means back below must keep the same order.
            const std::array<int32_t, 24>* arrays[5] = {&s.consumption, &s.production, &s.stock,
                                                         &s.tradeToday, &s.tradeTotal};
            for (int a = 0; a < 5; ++a)
                for (int g = 0; g < 24; ++g) sum.goods[a][g] += (*arrays[a])[g];
            for (int i = 0; i < 4; ++i) sum.population[i] += s.population[i];
            for (int i = 0; i < 3; ++i) {
                sum.classes[i] += s.groupA[i];
                sum.classes[3 + i] += s.groupB[i];
            }
            // The daily counter is a total and the flags are joined, so neither is divided at the
            // end.
            sum.daily += s.dailyCounter;
            sum.flags |= s.flags;
        }
    }
    const int64_t div = static_cast<int64_t>(m);
    avg.towns.resize(towns);
    for (size_t t = 0; t < towns; ++t) {
        const Sum& sum = sums[t];
        CTownSample& out = avg.towns[t];
        std::array<int32_t, 24>* arrays[5] = {&out.consumption, &out.production, &out.stock,
                                               &out.tradeToday, &out.tradeTotal};
        // These means drop the fraction, unlike RoundedMean. All towns share the divisor m: a
        // stock of 70 found in just one of 7 snapshots yields 10.
        for (int a = 0; a < 5; ++a)
            for (int g = 0; g < 24; ++g) (*arrays[a])[g] = static_cast<int32_t>(sum.goods[a][g] / div);
        for (int i = 0; i < 4; ++i) out.population[i] = static_cast<int32_t>(sum.population[i] / div);
        for (int i = 0; i < 3; ++i) {
            out.groupA[i] = static_cast<uint16_t>(sum.classes[i] / div);
            out.groupB[i] = static_cast<uint16_t>(sum.classes[3 + i] / div);
        }
        out.dailyCounter = sum.daily;
        // The mask takes bits 1, 2 and 26 out of the joined flags.
        out.flags = sum.flags & kPeriodFlagMask;
    }
    return avg;
}

CTownSnapshot CStatistics::TakeSnapshot(const CWorld& world) {
    CTownSnapshot snap;
    // Held to the same bound ReadList enforces, so a snapshot taken here is not refused for its
    // town count when loaded.
    const uint32_t count = std::min(world.GetTownCount(), kMaxTowns);
    snap.towns.resize(count);
    for (uint32_t t = 0; t < count; ++t) TakeTownSample(world, t, snap.towns[t]);
    return snap;
}

void CStatistics::CreateHistory(const CWorld& world, CMerchantHistory& h, uint16_t merchant) {
    h = CMerchantHistory{};
    h.merchant = merchant;
    TakeMerchantSample(world, merchant, h.daily[0]);
    // RingMean cannot tell an unfilled slot from a real day. The older slots therefore repeat
    // today's sample, with only the company value at 0, so early means of the levels stay near
    // today's figures.
    CMerchantSample blank = h.daily[0];
    blank.companyValue = 0;
    for (uint32_t i = 1; i < CMerchantHistory::kDaily; ++i) h.daily[i] = blank;
    h.weekly[0] = h.daily[0];
    h.monthly[0] = h.daily[0];
    for (uint32_t i = 1; i < CMerchantHistory::kWeekly; ++i) h.weekly[i] = blank;
    for (uint32_t i = 1; i < CMerchantHistory::kMonthly; ++i) h.monthly[i] = blank;
}

void CStatistics::UpdateHistory(const CWorld& world, CMerchantHistory& h, bool weekly, bool monthly, bool yearly,
                                uint32_t monthDays) {
    // The index names the newest slot, so it moves on first and the oldest sample is overwritten.
    // Today's sample must be in place before the weekly and monthly means, which walk back from
    // it.
    h.dailyIndex = static_cast<uint16_t>((h.dailyIndex + 1) % CMerchantHistory::kDaily);
    TakeMerchantSample(world, h.merchant, h.daily[h.dailyIndex]);
    if (weekly) {
        h.weeklyIndex = static_cast<uint8_t>((h.weeklyIndex + 1) % CMerchantHistory::kWeekly);
        h.weekly[h.weeklyIndex] = RingMean(h.daily.data(), CMerchantHistory::kDaily, h.dailyIndex, kWeekDays);
    }
    if (monthly) {
        h.monthlyIndex = static_cast<uint8_t>((h.monthlyIndex + 1) % CMerchantHistory::kMonthly);
        h.monthly[h.monthlyIndex] = RingMean(h.daily.data(), CMerchantHistory::kDaily, h.dailyIndex, monthDays);
    }
    // The yearly figure is built from the twelve newest monthly ones, so the month above must be
    // closed first. As flows stay totals, twelve month totals add up to a year's. From 65535
    // entries on, further years are not recorded.
    if (yearly && h.yearly.size() < 0xFFFF)
        h.yearly.push_front(RingMean(h.monthly.data(), CMerchantHistory::kMonthly, h.monthlyIndex, kMonthsPerYear));
}

void CStatistics::Sample(CWorld& world) {
    // The day of the week, 0 to 6, moving on every 256 ticks: tick 1536 gives 6 and tick 1792
    // gives 0 again.
    const uint32_t d = (world.tick / 256) % 7;

    // Today's snapshot goes in before any mean is taken, so each period that closes today includes
    // it.
    m_daily.push_front(TakeSnapshot(world));
    if (m_daily.size() > kMaxDaily) m_daily.resize(kMaxDaily);

    bool monthly = false, yearly = false;
    uint32_t monthDays = 0;
    if (world.day == 1) {
        monthly = true;
        const uint8_t month = world.month % 12;
        // Adding 11 steps one entry back without going below 0: month 0 takes entry 11, 31 days,
        // and month 2 takes entry 1, 28 days.
        monthDays = kMonthDays[(month + 11) % 12];
        m_monthly.push_front(AverageSnapshots(m_daily, monthDays));
        if (m_monthly.size() > kMaxMonthly) m_monthly.resize(kMaxMonthly);
        // Tested only on the first of a month, after the month's mean was added, because the year
        // is averaged from the monthly list.
        if (world.dayOfYear == 0) {
            yearly = true;
            m_yearly.push_front(AverageSnapshots(m_monthly, kMonthsPerYear));
            ++m_yearCount;
        }
        if (m_monthlyCount < kPeriodCountCap) ++m_monthlyCount;
    }
    // The town week closes when d is 6; the merchants' weekly sample and the week flag below go by
    // d equal to 0.
    if (d == 6) {
        m_weekly.push_front(AverageSnapshots(m_daily, kWeekDays));
        if (m_weekly.size() > kMaxWeekly) m_weekly.resize(kMaxWeekly);
        if (m_weeklyCount < kPeriodCountCap) ++m_weeklyCount;
    }
    if (m_histories.empty()) {
        // Counts down while adding at the front, so the list ends up in rising merchant order. The
        // step runs only while there are no histories at all.
        for (uint32_t m = world.GetMerchantCount(); m-- > 0;) {
            if (MerchantControl(world, static_cast<uint16_t>(m)) & kExcludedControlBit) continue;
            m_histories.emplace_front();
            CreateHistory(world, m_histories.front(), static_cast<uint16_t>(m));
            // UpdateHistory below samples the same merchant again on this very day. Without this
            // reset the flows already put in slot 0 would be counted a second time in the next
            // slot.
            ClearSampledAccounts(world, static_cast<uint16_t>(m));
        }
    }
    for (CMerchantHistory& h : m_histories) {
        UpdateHistory(world, h, d == 0, monthly, yearly, monthDays);
        ClearSampledAccounts(world, h.merchant);
    }

    m_sampledFlag = true;
    if (d == 0) m_weekFlag = true;
    if (monthly) m_monthFlag = true;
    if (yearly) m_yearFlag = true;
    m_dayCounter = static_cast<uint16_t>((m_dayCounter + 1) % 4096);
}

// Finds a merchant's history or makes one on the spot, so it can change the list even for a caller
// who only reads. The new entry goes to the front of a deque, which leaves references to other
// histories valid but not iterators.
CMerchantHistory& CStatistics::GetMerchantHistory(const CWorld& world, uint16_t merchant) {
    for (CMerchantHistory& h : m_histories)
        if (h.merchant == merchant) return h;
    m_histories.emplace_front();
    CreateHistory(world, m_histories.front(), merchant);
    return m_histories.front();
}

const CMerchantHistory* CStatistics::FindMerchantHistory(uint16_t merchant) const {
    for (const CMerchantHistory& h : m_histories)
        if (h.merchant == merchant) return &h;
    return nullptr;
}

void CStatistics::RemoveMerchant(const CWorld& world, uint16_t merchant) {
    if (merchant >= world.GetMerchantCount()) return;
    // Erasing from the deque may invalidate references that GetMerchantHistory handed out, so
    // callers should fetch them anew.
    auto it = std::find_if(m_histories.begin(), m_histories.end(),
                           [&](const CMerchantHistory& h) { return h.merchant == merchant; });
    if (it != m_histories.end()) m_histories.erase(it);
}

uint16_t CStatistics::CountYears() {
    // Sample raises this count by one a year; here it is set again from the list itself.
    m_yearCount = static_cast<uint16_t>(m_yearly.size());
    return m_yearCount;
}

void CStatistics::Clear() {
    m_daily.clear();
    m_weekly.clear();
    m_monthly.clear();
    m_yearly.clear();
    m_histories.clear();
    // The flags Sample raises are not touched here, and WriteBlock does not save them either.
    m_dayCounter = m_weeklyCount = m_monthlyCount = m_reserved = m_yearCount = 0;
}

size_t CStatistics::GetSaveSize() const {
    // Runs the real writer against an archive that only counts, so the size cannot drift from what
    // Save writes. The const_cast is needed because the fields' ReadWrite also serves loading; a
    // writing archive must leave them unchanged.
    SizeArchive ar(kFormat);
    const_cast<CStatistics&>(*this).WriteBlock(ar);
    return ar.size;
}

void CStatistics::Save(ByteWriter& w) const {
    WriteArchive ar(w, kFormat);
    const_cast<CStatistics&>(*this).WriteBlock(ar);
}

void CStatistics::SaveHistory(const CMerchantHistory& h, ByteWriter& w) { SaveFields(h, w, kFormat); }

template <class Archive> void CStatistics::WriteList(Archive& ar, std::deque<CTownSnapshot>& list) {
    // A presence byte opens the list and a continuation byte follows each snapshot. Two snapshots
    // are written as 1, snapshot, 1, snapshot, 0, separator; an empty list is just 0 and the
    // separator.
    ar.U8(list.empty() ? 0 : 1);
    for (size_t i = 0; i < list.size(); ++i) {
        ar.U32(list[i].towns.size());
        for (CTownSample& t : list[i].towns) t.ReadWrite(ar);
        ar.U8(i + 1 < list.size() ? 1 : 0);
    }
    ar.U32(kSeparator);
}

template <class Archive> void CStatistics::WriteBlock(Archive& ar) {
    ar.U32(kMagic);
    // The count written is always the number of histories that follow.
    for (uint16_t v : {m_dayCounter, m_weeklyCount, m_monthlyCount, m_reserved, m_yearCount,
                       static_cast<uint16_t>(m_histories.size())})
        ar.U16(v);
    // The order of the lists is the file format: Load reads them in this same order.
    for (auto* list : {&m_daily, &m_weekly, &m_monthly, &m_yearly}) WriteList(ar, *list);
    for (CMerchantHistory& h : m_histories) h.ReadWrite(ar);
    ar.U32(kSeparator);
}

bool CStatistics::ReadList(ReadArchive& ar, std::deque<CTownSnapshot>& list, size_t maxLength, std::string* error) {
    ByteReader& r = ar.Reader();
    // The list is filled as it is read and may be left half full on a refusal, which is why Load
    // passes in local lists.
    list.clear();
    const uint8_t present = r.U8();
    if (present > 1) return Refuse(error, "a list's presence byte is damaged");
    for (bool more = present == 1; more && r.Ok();) {
        if (list.size() >= maxLength) return Refuse(error, "a list is longer than the game keeps");
        const uint32_t towns = r.U32();
        // Both tests come before the resize, so a damaged count cannot ask for a huge amount of
        // memory. The first also keeps the product in the second small.
        if (towns > kMaxTowns) return Refuse(error, "a snapshot holds more than 40 towns");
        if (towns * CTownSample::kSize > r.Remaining()) return Refuse(error, "a snapshot runs past the block");
        CTownSnapshot& snap = list.emplace_back();
        snap.towns.resize(towns);
        for (CTownSample& t : snap.towns) t.ReadWrite(ar);
        const uint8_t next = r.U8();
        if (next > 1) return Refuse(error, "a list's continuation byte is damaged");
        more = next == 1;
    }
    // The reader is tested before and after the separator, as the block may end inside a snapshot
    // or inside the separator itself.
    if (!r.Ok() || r.U32() != kSeparator || !r.Ok()) return Refuse(error, "a list does not end in its separator");
    return true;
}

bool CStatistics::Load(ByteReader& r, std::string* error) {
    // Ties the longest yearly list accepted to the whole years that fit in 2^32 ticks, plus one.
    static_assert(CMerchantHistory::kMaxYears == (uint64_t{1} << 32) / kTicksPerYear + 1);
    const uint32_t magic = r.U32();
    if (!r.Ok()) return Refuse(error, "the block is too short for its header");
    // A block that opens with another number counts as holding no statistics: the object is
    // emptied and loading succeeds, with only those four bytes read.
    if (magic != kMagic) {
        Clear();
        return true;
    }
    uint16_t counters[6];
    for (uint16_t& c : counters) c = r.U16();
    ReadArchive ar(r, kFormat);
    // Read into locals first, so that a refused block leaves the current statistics as they were.
    std::deque<CTownSnapshot> daily, weekly, monthly, yearly;
    if (!ReadList(ar, daily, kMaxDaily, error) || !ReadList(ar, weekly, kMaxWeekly, error) ||
        !ReadList(ar, monthly, kMaxMonthly, error) || !ReadList(ar, yearly, CMerchantHistory::kMaxYears, error))
        return false;
    std::deque<CMerchantHistory> histories;
    // A history without yearly samples: the least one takes.
    const size_t fixedPart = FieldsSize(CMerchantHistory{}, kFormat);
    for (uint16_t i = 0; i < counters[5]; ++i) {
        // Checked before each entry is added, so a false count stops at the end of the data
        // instead of piling up empty histories.
        if (r.Remaining() < fixedPart) return Refuse(error, "the merchant histories run past the block");
        CMerchantHistory& h = histories.emplace_back();
        h.ReadWrite(ar);
        if (!r.Ok()) return Refuse(error, "a merchant history is damaged or longer than the game keeps");
        // The indices name slots in the rings, so one past the end would point outside the array.
        if (h.dailyIndex >= CMerchantHistory::kDaily || h.weeklyIndex >= CMerchantHistory::kWeekly ||
            h.monthlyIndex >= CMerchantHistory::kMonthly)
            return Refuse(error, "a merchant history's index is out of range");
        // Lookups stop at the first match, so a second history of the same merchant could not be
        // reached. The bound j + 1 keeps the new entry from being compared with itself.
        for (size_t j = 0; j + 1 < histories.size(); ++j)
            if (histories[j].merchant == h.merchant) return Refuse(error, "a merchant has two histories");
    }
    if (!r.Ok() || r.U32() != kSeparator || !r.Ok()) return Refuse(error, "the block does not end in its separator");

    // All checks have passed, and from here on nothing can refuse. The sixth counter is not
    // stored, as the size of the list already gives it.
    m_dayCounter = counters[0];
    m_weeklyCount = counters[1];
    m_monthlyCount = counters[2];
    m_reserved = counters[3];
    m_yearCount = counters[4];
    m_daily = std::move(daily);
    m_weekly = std::move(weekly);
    m_monthly = std::move(monthly);
    m_yearly = std::move(yearly);
    m_histories = std::move(histories);
    return true;
}

} // namespace velmora
