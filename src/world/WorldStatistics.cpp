/*
 * Answers the statistics history's questions from a live world. The getters forward to the world,
 * while the two Take methods build a sample from a town's or merchant's own fields and its
 * offices. Both clear the sample first, so an unknown index yields zeros.
 */
#include "world/WorldStatistics.h"

#include "world/World.h"

namespace velmora {

uint32_t WorldStatisticsSource::GetWorldTick() const { return m_world.tick; }
uint8_t WorldStatisticsSource::GetDayOfMonth() const { return m_world.day; }
uint8_t WorldStatisticsSource::GetMonth() const { return m_world.month; }
uint16_t WorldStatisticsSource::GetDayOfYear() const { return m_world.dayOfYear; }
uint32_t WorldStatisticsSource::GetTownCount() const { return m_world.GetTownCount(); }
uint16_t WorldStatisticsSource::GetMerchantCount() const { return m_world.GetMerchantCount(); }

uint16_t WorldStatisticsSource::GetMerchantControl(uint16_t merchant) const {
    const CMerchant* m = m_world.GetMerchant(merchant);
    return m ? m->computerFlags : 0;
}

void WorldStatisticsSource::TakeTownSample(uint32_t town, CTownSample& out) {
    out = {};
    const CTown* t = m_world.GetTown(town);
    if (!t) return;
    for (int g = 0; g < kGoodsCount; ++g) {
        out.stock[g] = t->stock[g];
        out.production[g] = t->producedToday[g];
        // Town consumption is the sum of two counters: 3 consumed and 2 demanded today give 5,
        // before the offices add theirs.
        out.consumption[g] = t->consumedToday[g] + t->demandToday[g];
    }
    for (int c = 0; c < 4; ++c) out.population[c] = t->citizens[c];
    size_t steps = 0;
    // An index at or past the capacity ends the list. The step count ends the walk even if the
    // links form a ring.
    for (uint16_t k = t->firstKontor; k < m_world.GetKontorCapacity() && steps++ < m_world.GetKontorCapacity();
         k = m_world.GetKontor(k)->nextInTown) {
        const CKontor* office = m_world.GetKontor(k);
        for (int g = 0; g < kGoodsCount; ++g) {
            out.production[g] += office->producedToday[g];
            out.consumption[g] += office->consumedToday[g];
        }
    }
}

void WorldStatisticsSource::TakeMerchantSample(uint16_t merchant, CMerchantSample& out) {
    out = {};
    const CMerchant* m = m_world.GetMerchant(merchant);
    if (!m) return;
    // Debt is sampled as nothing: cash of -500 gives 0.
    out.cash = m->cash > 0 ? static_cast<float>(m->cash) : 0.0f;
    uint16_t offices = 0;
    size_t steps = 0;
    for (uint16_t k = m->firstKontor; k < m_world.GetKontorCapacity() && steps++ < m_world.GetKontorCapacity();
         k = m_world.GetKontor(k)->nextOfOwner)
        ++offices;
    out.officeCount = offices;
}

} // namespace velmora
