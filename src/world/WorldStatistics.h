#pragma once
// What the statistics history reads of a world: the calendar, the counts, and
// the daily samples of towns and merchants.

#include "session/Statistics.h"

namespace velmora {

class CWorld;

class WorldStatisticsSource : public IStatisticsSource {
public:
    explicit WorldStatisticsSource(CWorld& world) : m_world(world) {}

    uint32_t GetWorldTick() const override;
    uint8_t GetDayOfMonth() const override;
    uint8_t GetMonth() const override;
    uint16_t GetDayOfYear() const override;
    uint32_t GetTownCount() const override;
    uint16_t GetMerchantCount() const override;
    uint16_t GetMerchantControl(uint16_t merchant) const override;
    void TakeTownSample(uint32_t town, CTownSample& out) override;
    void TakeMerchantSample(uint16_t merchant, CMerchantSample& out) override;

private:
    CWorld& m_world;
};

} // namespace velmora
