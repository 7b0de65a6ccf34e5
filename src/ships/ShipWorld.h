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

    // A town's goods promised to it by ships under way (`goodsReserve`).
    virtual int32_t* TownGoodsReserve(uint32_t /*town*/) { return nullptr; }
    // A ship has finished entering the town's port (`spiceDeliveries`).
    virtual void CountShipArrival(uint32_t /*town*/) {}
    // The merchant's town information: he has been in the town.
    virtual void MarkTownVisited(uint32_t /*town*/, uint16_t /*merchant*/) {}
    // A ship of the merchant put to sea with this share of its hold filled.
    virtual void AddVoyageLoad(uint16_t /*merchant*/, float /*loadFactor*/) {}
    // Money to or from a merchant, booked to one of his accounts (-1 none).
    virtual void AddMerchantCash(uint16_t /*merchant*/, int32_t /*amount*/, int /*account*/) {}
    virtual int32_t MerchantCash(uint16_t /*merchant*/) const { return 0; }
    // Letters of the public convoys: 49 to the convoy's owner (fees taken),
    // 50 to a merchant who paid a fee.
    virtual void PostConvoyLetter(int /*type*/, uint16_t /*merchant*/, uint8_t /*town*/, uint16_t /*nameIndex*/,
                                  int32_t /*amount*/, uint16_t /*convoyOwner*/) {}
    // Escort credit of a convoy's owner for the foreign ships it took along.
    virtual void RecordEscort(uint16_t /*merchant*/, int /*ships*/, bool /*success*/) {}

    // Decisions and encounters made elsewhere. The defaults leave a ship as
    // it is: a computer captain that decides nothing stays in port.
    // The computer captain's port decision (may set state 2 to sail).
    virtual void PortDecision(uint16_t /*ship*/) {}
    // Puts a ship that decided to sail into a waiting public convoy; true
    // when it took the ship out of the port list.
    virtual bool JoinPublicConvoy(uint16_t /*ship*/) { return false; }
    // The next leg of a computer ship travelling in a convoy.
    virtual void ConvoyLegDecision(uint16_t /*ship*/) {}
    // The letter telling a merchant that his ship sank.
    virtual void PostLossLetter(uint16_t /*ship*/) {}
    // Automatic routes: a ship's step in port, its next stop, a convoy
    // following its lead's route, and freeing a route stop.
    virtual void AutoRouteStep(uint16_t /*ship*/) {}
    virtual void SailToNextStop(uint16_t /*ship*/) {}
    virtual void AutoRouteDepart(uint16_t /*convoy*/) {}
    virtual void ReleaseRouteStop(uint16_t /*stop*/) {}
    // Encounters at sea: a chase (true when a battle started and the ship
    // left its list), a blockade battle at a town (true when one started),
    // and joining or starting the harbour attack of a raid.
    virtual bool Chase(uint16_t /*ship*/) { return false; }
    virtual bool StartBlockadeBattle(uint16_t /*ship*/) { return false; }
    virtual void JoinHarbourAttack(uint16_t /*ship*/, uint8_t /*town*/, uint8_t /*fromTown*/) {}
    // Pirates and hazards: a pirate convoy's step (true when the convoy left
    // the convoy list), the hazards' update every 8 ticks.
    virtual bool PirateConvoyStep(uint16_t /*convoy*/) { return false; }
    virtual void UpdateHazards() {}
    // Expeditions: the host queues the orders of a computer convoy that may
    // set out (commands 30 and 31); an expedition event for a convoy that
    // left the chart.
    virtual void QueueExpeditionOrders(uint16_t /*convoy*/) {}
    virtual void ScheduleExpedition(uint16_t /*convoy*/) {}
    // Whether the setup or the world's expedition pause holds expeditions back.
    virtual bool ExpeditionsPaused() const { return true; }
    // Events a convoy serves (war and blockade fleets): whether the ship may
    // join the gathering fleet, and the fleet-service reward when it does.
    virtual bool CanServeEvent(uint16_t /*convoy*/, uint16_t /*ship*/) { return false; }
    virtual void RewardFleetService(uint16_t /*convoy*/, uint16_t /*ship*/) {}
    // The side of the town (table entry) on which its sea lies, 0..7.
    virtual uint8_t TableSeaSide(uint32_t /*entry*/) const { return 0; }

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
