/*
 * Answers the ships' questions about the world from g_World, g_TownTable and the ship manager, and
 * writes their changes straight back into those records. Most calls look up a town or merchant
 * first; a missing one gives a neutral answer such as 0, 255 or nullptr, or a write that does
 * nothing. The fleet-list heads and ship counts are held in the link itself, in vectors that grow
 * when set and that Reset empties. The sea distance at the end needs no link and asks the
 * navigator for a route.
 */
#include "ships/WorldShipLink.h"

#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "world/TownTable.h"
#include "world/World.h"

namespace velmora {

uint32_t WorldShipLink::Tick() const { return g_World.tick; }
uint16_t WorldShipLink::DayOfYear() const { return g_World.dayOfYear; }
uint8_t WorldShipLink::Day() const { return g_World.day; }
uint32_t WorldShipLink::TownCount() const { return g_World.GetTownCount(); }
uint8_t WorldShipLink::TownDistance(uint32_t a, uint32_t b) const { return g_World.GetTownDistance(a, b); }

uint32_t WorldShipLink::TownSituation(uint32_t town) const {
    const CTown* t = g_World.GetTown(town);
    return t ? t->situation : 0;
}

// Classes run from 0 to 3. The range test comes before the array access, so a bad class reads as
// 0, just like a missing town.
int32_t WorldShipLink::TownCitizens(uint32_t town, int cls) const {
    const CTown* t = g_World.GetTown(town);
    return t && cls >= 0 && cls < 4 ? t->citizens[cls] : 0;
}

// The pointer leads into the town's own record, so what the caller writes through it changes the
// world at once.
int32_t* WorldShipLink::TownDeliveries(uint32_t town) {
    CTown* t = g_World.GetTown(town);
    return t ? t->deliveries.data() : nullptr;
}

// Hands out the address of the list head, not its value, so that a caller can put a new first ship
// in the list.
uint16_t* WorldShipLink::TownYardList(uint32_t town, YardList which) {
    CTown* t = g_World.GetTown(town);
    if (!t) return nullptr;
    switch (which) {
    case YardList::Building: return &t->shipyardOrderHead;
    case YardList::Repair: return &t->shipyardRepairHead;
    case YardList::ConvoyRepair: return &t->shipyardSlipHead;
    }
    return nullptr;
}

void WorldShipLink::CountShipArrival(uint32_t town) {
    if (CTown* t = g_World.GetTown(town)) ++t->spiceDeliveries;
}

// The bound is the size of the table, kMaxTowns, and not the current number of towns.
uint8_t WorldShipLink::TownTableIndex(uint32_t town) const {
    return town < static_cast<uint32_t>(kMaxTowns) ? g_World.townTableIndex[town] : 255;
}

TownChartPlace WorldShipLink::TablePlace(uint32_t entry) const {
    const TownTableEntry& e = g_TownTable.Get(entry);
    return {e.approachX, e.approachY, e.symbolX, e.symbolY};
}

uint16_t WorldShipLink::MerchantCount() const { return g_World.GetMerchantCount(); }

// A merchant past the end of the vector reads as 0xFFFF, the same value that fills the gaps, so
// both mean that no head was set.
uint16_t WorldShipLink::MerchantFirstShip(uint16_t merchant) const {
    return merchant < m_firstShip.size() ? m_firstShip[merchant] : 0xFFFF;
}

// The merchant count is tested first so that a bad index can't grow the vector. Setting merchant 5
// in an empty vector makes six entries, the first five holding 0xFFFF.
void WorldShipLink::SetMerchantFirstShip(uint16_t merchant, uint16_t ship) {
    if (merchant >= g_World.GetMerchantCount()) return;
    if (m_firstShip.size() <= merchant) m_firstShip.resize(merchant + 1u, 0xFFFF);
    m_firstShip[merchant] = ship;
}

void WorldShipLink::SetMerchantShipCount(uint16_t merchant, int32_t count) {
    if (merchant >= g_World.GetMerchantCount()) return;
    if (m_shipCount.size() <= merchant) m_shipCount.resize(merchant + 1u, 0);
    m_shipCount[merchant] = count;
}

bool WorldShipLink::IsHumanMerchant(uint16_t merchant) const {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m && m->computerFlags == 0;
}

uint8_t WorldShipLink::MerchantHomeTown(uint16_t merchant) const {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m ? m->homeTown : 255;
}

void WorldShipLink::QueueRouteCommand(uint16_t ship, uint8_t town, int16_t x, int16_t y) {
    // Until game commands exist, the single machine plans the route at once,
    // which is what the command does when it arrives.
    if (CShip* s = g_ShipManager.GetShip(ship)) s->PlanRoute(town, x, y, ship);
}

int32_t* WorldShipLink::TownGoodsReserve(uint32_t town) {
    CTown* t = g_World.GetTown(town);
    return t ? t->goodsReserve.data() : nullptr;
}

void WorldShipLink::AddMerchantCash(uint16_t merchant, int32_t amount, int /*account*/) {
    if (CMerchant* m = g_World.GetMerchant(merchant)) m->cash += amount;
}

int32_t WorldShipLink::MerchantCash(uint16_t merchant) const {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m ? m->cash : 0;
}

bool WorldShipLink::ExpeditionsPaused() const { return g_World.setupPhase != 0 || g_World.expeditionCalmDays != 0; }

uint8_t WorldShipLink::TableSeaSide(uint32_t entry) const { return g_TownTable.Get(entry).seaSide; }

void WorldShipLink::Reset() {
    m_firstShip.clear();
    m_shipCount.clear();
}

// Built on the first call and shared by all callers, so the fleet heads set through one reference
// are seen through the others.
WorldShipLink& DefaultShipWorld() {
    static WorldShipLink link;
    return link;
}

uint8_t SeaDistanceBetweenEntries(uint8_t tableA, uint8_t tableB) {
    const TownTableEntry& a = g_TownTable.Get(tableA);
    const TownTableEntry& b = g_TownTable.Get(tableB);
    SeaRoutePtr route;
    g_SeaNavigator.FindRouteDirect({{static_cast<int16_t>(a.approachX), static_cast<int16_t>(a.approachY)},
                                    {static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}},
                                   route);
    // The route stays null when the navigator finds none, and 255 then stands for no connection.
    return route ? GetRouteDistanceByte(route.get()) : 255;
}

} // namespace velmora
