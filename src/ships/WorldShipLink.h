#pragma once
// The ships' link over the real world: the clock, towns and merchants of
// g_World and the chart places of g_TownTable. It is the link installed by
// default. What the world's records do not carry yet (a merchant's fleet-list
// head and ship count) is kept here, per index, until the records hold it.

#include "ships/ShipWorld.h"

#include <vector>

namespace velmora {

class WorldShipLink : public IShipWorld {
public:
    uint32_t Tick() const override;
    uint16_t DayOfYear() const override;
    uint8_t Day() const override;
    uint32_t TownCount() const override;
    uint8_t TownDistance(uint32_t a, uint32_t b) const override;
    uint32_t TownSituation(uint32_t town) const override;
    int32_t TownCitizens(uint32_t town, int cls) const override;
    int32_t* TownDeliveries(uint32_t town) override;
    uint16_t* TownYardList(uint32_t town, YardList which) override;
    void CountShipArrival(uint32_t town) override;
    uint8_t TownTableIndex(uint32_t town) const override;
    TownChartPlace TablePlace(uint32_t entry) const override;
    uint16_t MerchantCount() const override;
    uint16_t MerchantFirstShip(uint16_t merchant) const override;
    void SetMerchantFirstShip(uint16_t merchant, uint16_t ship) override;
    void SetMerchantShipCount(uint16_t merchant, int32_t count) override;
    bool IsHumanMerchant(uint16_t merchant) const override;
    uint8_t MerchantHomeTown(uint16_t merchant) const override;
    void QueueRouteCommand(uint16_t ship, uint8_t town, int16_t x, int16_t y) override;
    int32_t* TownGoodsReserve(uint32_t town) override;
    void AddMerchantCash(uint16_t merchant, int32_t amount, int account) override;
    int32_t MerchantCash(uint16_t merchant) const override;
    bool ExpeditionsPaused() const override;
    uint8_t TableSeaSide(uint32_t entry) const override;

    // Forgets the kept fleet heads and incoming goods (a new or loaded game).
    void Reset();

private:
    std::vector<uint16_t> m_firstShip;
    std::vector<int32_t> m_shipCount;
};

WorldShipLink& DefaultShipWorld();

// The distance byte between two town-table entries: the length of the sea
// route between their approach points (for CWorld::RebuildDistanceMatrix).
uint8_t SeaDistanceBetweenEntries(uint8_t tableA, uint8_t tableB);

} // namespace velmora
