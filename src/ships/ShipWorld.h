#pragma once
// What the ships need of the rest of the model: the clock, the towns, the
// merchants, the town table, the name lists and the session. The ship code
// asks through this one narrow link so that it builds and tests on its own:
// the default link reads g_World (WorldShipLink), tests install a small fake.
// The base class describes an empty world (no towns, no merchants, tick 0).

#include <cstdint>
#include <string_view>

namespace velmora {

// A town's place on the sea chart, from its town-table entry.
struct TownChartPlace {
    int32_t approachX = 0, approachY = 0; // where ships arrive and leave
    int32_t symbolX = 0, symbolY = 0;     // the 22 x 22 symbol box's corner
};

class IShipWorld {
public:
    virtual ~IShipWorld() = default;

    // Clock and calendar.
    virtual uint32_t Tick() const { return 0; }
    virtual uint16_t DayOfYear() const { return 0; }
    virtual uint8_t Day() const { return 1; }

    // Towns in play.
    virtual uint32_t TownCount() const { return 0; }
    // Distance byte between two towns (255 when either is not a town).
    virtual uint8_t TownDistance(uint32_t /*a*/, uint32_t /*b*/) const { return 255; }
    // The town's `situation` bits (ice, blockade, closed port...).
    virtual uint32_t TownSituation(uint32_t /*town*/) const { return 0; }
    // `citizens`[cls] of a town.
    virtual int32_t TownCitizens(uint32_t /*town*/, int /*cls*/) const { return 0; }
    // The town's 24 `deliveries` (goods on their way to it), or null.
    virtual int32_t* TownDeliveries(uint32_t /*town*/) { return nullptr; }
    // The town-table entry a town in play uses.
    virtual uint8_t TownTableIndex(uint32_t town) const { return static_cast<uint8_t>(town); }
    // Chart place of a town-table entry (0..39).
    virtual TownChartPlace TablePlace(uint32_t /*entry*/) const { return {}; }
    // The heads of a town's shipyard lists kept in the town record: ships
    // being built (`shipyardOrderHead`), ships under repair
    // (`shipyardRepairHead`), convoys under repair (`shipyardSlipHead`). Null
    // when the world keeps none; the manager then keeps its own.
    enum class YardList { Building, Repair, ConvoyRepair };
    virtual uint16_t* TownYardList(uint32_t /*town*/, YardList /*which*/) { return nullptr; }

    // Merchants.
    virtual uint16_t MerchantCount() const { return 0; }
    virtual uint16_t MerchantFirstShip(uint16_t /*merchant*/) const { return 0xFFFF; }
    virtual void SetMerchantFirstShip(uint16_t /*merchant*/, uint16_t /*ship*/) {}
    // The merchant's `shipCount` (all his ships, not saved).
    virtual void SetMerchantShipCount(uint16_t /*merchant*/, int32_t /*count*/) {}
    virtual bool IsHumanMerchant(uint16_t /*merchant*/) const { return false; }
    virtual uint8_t MerchantHomeTown(uint16_t /*merchant*/) const { return 255; }
    // The merchant's `guildMask` (bit town mod 32: member of that town's guild).
    virtual uint32_t MerchantGuildMask(uint16_t /*merchant*/) const { return 0; }
    // The town-table entry of the pirate site the merchant has marked, 255 none.
    virtual uint8_t MerchantMarkedSite(uint16_t /*merchant*/) const { return 255; }
    // The local player's merchant, 0xFFFF none.
    virtual uint16_t LocalMerchant() const { return 0xFFFF; }

    // Name lists.
    virtual uint32_t FirstNameCount() const { return 1; }
    virtual uint32_t FamilyNameCount() const { return 1; }
    virtual uint32_t ShipNameCount() const { return 0; }
    // CP1252 text of ship name `index` (empty when out of range).
    virtual std::string_view ShipName(uint32_t /*index*/) const { return {}; }

    // Automatic routes: frees a ship's current route stop.
    virtual void ReleaseRouteStop(uint16_t /*stop*/) {}

    // Session.
    // This machine's slot (0 on the host or a single machine).
    virtual uint8_t SessionSlot() const { return 0; }
    // Queues command 0 (plan ship `ship`'s route to `town` at point (x, y)).
    virtual void QueueRouteCommand(uint16_t /*ship*/, uint8_t /*town*/, int16_t /*x*/, int16_t /*y*/) {}
    // A merchant is concerned: fast time stops (kind 8: a ship stopped at sea).
    virtual void InterruptForEvent(uint16_t /*merchant*/, int /*a*/, int /*x*/, int /*y*/, int /*kind*/,
                                   uint16_t /*ship*/) {}
};

// The installed link; never null (the link over g_World until another is
// installed).
IShipWorld& ShipWorld();
// Installs a link (null restores the world link); returns the previous.
IShipWorld* SetShipWorld(IShipWorld* link);

} // namespace velmora
