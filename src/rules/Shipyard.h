#pragma once
// A town's shipyard: what it asks for a new ship, a repair or an upgrade, the
// orders it takes and cancels, and what a ship is worth to it. The yard's
// workforce is the town's quay unit (production unit 1); its lists are the
// town's order list (ships being built, through CShip::next) and repair list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

class CGameCommand;
class CGameState;
class CTown;
class CShip;

inline constexpr int kShipClassCount = 4;
// The yard's materials in this order: timber, cloth, tools, hemp, pitch.
inline constexpr int kShipyardMaterials = 5;
inline constexpr std::array<int, kShipyardMaterials> kShipyardMaterialGoods = {11, 8, 12, 17, 15};
// Computer merchants' ships are named from the lists; a human's ship takes
// its class's default name, this index less the class.
inline constexpr uint16_t kDefaultShipName = 0x7FFF;
// The longest name a ship's record keeps (its field holds a zero after it);
// a longer name sent in pieces is cut here.
inline constexpr size_t kShipNameChars = 30;

// One row of the build table: materials in loads or barrels, a build-time
// figure and a reference value kept with the table, and the money part.
struct ShipBuildEntry {
    std::array<uint8_t, kShipyardMaterials> materials;
    uint8_t timeFigure;
    int32_t money;
    int32_t reference;
};
// The row of a class (0..3) at a yard level (0..2); out-of-range values are
// brought to the nearest row.
const ShipBuildEntry& ShipBuildTable(int shipClass, int level);

// The yard's quote for a new ship or an upgrade. Materials are in loads or
// barrels; `bought` are the units the town sells for it.
struct CShipyardQuote {
    std::array<int32_t, kShipyardMaterials> need{};
    std::array<int32_t, kShipyardMaterials> have{};
    std::array<int32_t, kShipyardMaterials> bought{};
    int32_t materialsCost = 0;
    int32_t price = 0;
    int32_t days = 0;
    int32_t capacityLoads = 0; // of the new ship, or after the upgrade
    int32_t capacityGiven = 0; // loads an upgrade gives up
    uint8_t level = 0;         // the yard's level for the class, at most 2
    std::array<uint8_t, 2> weaponPlaces{};
    bool possible = false; // every material can be had
};

// The yard's daily work (`work`, from the quay unit's day).
void ShipyardWork(CGameState& state, CTown& town, int32_t work);

// Whether the yard can build the class: not above class 3, no large class in
// a town whose harbour takes no large ships, not when its level byte is closed.
bool CanBuildShipType(const CTown& town, int shipClass);
// The capacity, in loads, of a new ship of the class built here.
int32_t NewShipCapacityLoads(const CTown& town, int shipClass);
// Sets a new ship's class, upgrade level 0, capacity and maximum hull as the
// yard builds it; returns the maximum hull.
int32_t InitNewShip(const CTown& town, CShip& ship, int shipClass);
// What the town's shipyard would pay for the ship: its class's full build
// price at the best level, by the share of its hull left.
int32_t GetShipValue(const CGameState& state, uint32_t town, const CShip& ship);
// The repair factor for a yard working at `rate`.
int32_t RepairFactor(float rate);
// A ship's own repair cost; never 0, even for a whole hull.
int32_t ShipRepairCost(const CTown& town, const CShip& ship);
// The cost for the ship, or for its whole convoy when it sails in one.
int32_t GetRepairCost(const CGameState& state, const CTown& town, const CShip& ship);
// Days until the ship (or the slowest of its convoy) is whole; without
// `exact`, one less while the town's step of today is still to come.
int32_t GetRepairDays(const CGameState& state, const CTown& town, const CShip& ship, bool exact);
// Quote for a new ship of the class for the merchant; true when it can be
// ordered (a computer merchant needs only the materials).
bool GetShipBuildCost(const CGameState& state, const CTown& town, CShipyardQuote& out, int shipClass,
                      uint16_t merchant);
// Takes the order of a new ship: materials, payment and the ship record at
// the end of the order list. `free` waives the cash check. True when the
// ship was ordered; `outShip` gets its index.
bool OrderShip(CGameState& state, CTown& town, uint16_t merchant, int shipClass, bool free,
               uint16_t* outShip = nullptr);
// Cancels the merchant's order of `ship`: a letter, and 90 % back while no
// work was done on it.
void CancelShipOrder(CGameState& state, CTown& town, uint16_t merchant, uint16_t ship);
// Sends the ship (or the convoy it leads) in for repair and bills its owner;
// false when a human owner was refused.
bool RepairShips(CGameState& state, CTown& town, uint16_t ship);
// Appends the ship to the town's repair list unless it is in it.
void AddToRepairList(CGameState& state, CTown& town, uint16_t ship);
// The tick of the day the yard launches the ship of its order list
// (kNoShip: the last), reckoned as the yard's daily work builds them at its
// present workforce; now when nothing is being built. The contract, the
// yard's menu and the launch agree on this day while the workforce holds.
uint32_t GetShipyardWaitDays(const CGameState& state, const CTown& town, uint16_t ship);
// The launch day of a new ship of the class ordered now, behind the order
// list, reckoned alike.
uint32_t GetNewShipLaunchTick(const CGameState& state, const CTown& town, int shipClass);
// Puts a ship lying idle in its town into the yard for `levels` upgrade
// levels (at most to level 2): the owner pays the quote, the materials come
// from the market for what the quote bought and from his office and ships
// for the rest, and the ship waits in the repair list; false when the yard
// refuses and nothing changed.
bool StartUpgrade(CGameState& state, uint16_t ship, int levels);
// Quote for `levels` upgrade levels of the ship (at most to level 2); false
// for a ship already at level 2, or when materials or cash fall short.
bool GetShipUpgradeCost(const CGameState& state, const CTown& town, CShipyardQuote& out, uint16_t ship,
                        int levels);
// The commands that give the ship a name: its first twelve characters in a
// 45, every further twelve in a 46, each piece zero-padded in the first
// three arguments and the ship in the fourth; an empty name is one 45 of
// zeros. Characters past the record's room are not sent.
std::vector<CGameCommand> ShipNameCommands(std::string_view name, uint16_t ship);

} // namespace velmora
