#pragma once
// Land wagons: goods sent overland from a merchant's trading office in one
// town to his office in another. Each wagon is one event that loads at the
// office, waits at the town gate, travels the road, may be robbed or turned
// back by a closed town, enters the town and unloads.

#include "common/Goods.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Wagon event fields.
namespace wagon {
inline constexpr size_t kOrigin = 8;
inline constexpr size_t kDestination = 9;
inline constexpr size_t kOwner = 10;
// Bit 0: the owner is told (letters, the carriage, fast time stops); bits
// 1..7: the percentage of the cargo robbers take (0: never robbed).
inline constexpr size_t kNotice = 11;
inline constexpr size_t kPrice = 12; // f32, average price per internal unit
inline constexpr size_t kCost = 16;  // u16, charged at loading
inline constexpr size_t kAmount = 18; // u16, whole units of the good
inline constexpr size_t kGood = 20;   // 24 or more: no cargo
inline constexpr size_t kStage = 21;
inline constexpr size_t kCountdown = 22;
inline constexpr size_t kEscort = 23; // the escort the owner hired

inline constexpr uint8_t kTold = 0x01;

enum Stage : uint8_t {
    kLoading = 0,
    kAtGate = 1,
    kOnRoad = 2,
    kArriving = 3,
    kOnRoadHome = 4,
    kArrivingHome = 5,
    kEntering = 6,
    kUnloading = 7,
};

// The town view's figure of a wagon.
inline constexpr int kCarriageCreature = 31;
// The news kind of a wagon's arrival.
inline constexpr int kArrivalNews = 41;
// The road's ticks per unit of a land route's travel factor, and the ticks
// of a road with no land route.
inline constexpr uint32_t kRoadTicksPerFactor = 16;
// A wagon turned back at a closed town starts for home after this wait.
inline constexpr uint32_t kTurnBackTicks = 65;
// Unloading takes this long after the wagon entered the town.
inline constexpr uint32_t kUnloadTicks = 4;
} // namespace wagon

// A land convoy's carts: each carries ten barrels' worth (a load of a
// load good counts ten), a convoy takes at most ten of them, and every cart
// costs the rate of the escort hired (low, medium, high).
namespace landconvoy {
inline constexpr int32_t kBarrelsPerCart = 10;
inline constexpr int32_t kMostCarts = 10;
inline constexpr int32_t kMostBarrels = kBarrelsPerCart * kMostCarts;
inline constexpr std::array<int32_t, 3> kCartRates = {50, 200, 800};
inline constexpr int kEscortLevels = static_cast<int>(kCartRates.size());
// The internal units of one barrel.
inline constexpr int32_t kBarrelUnits = 200;
// The barrels `amount` whole units of a good fill.
int32_t Barrels(int good, int32_t amount);
// Carts for a cart load in barrels, rounded up.
inline constexpr int32_t CartsFor(int32_t barrels) { return (barrels + kBarrelsPerCart - 1) / kBarrelsPerCart; }
// What the convoy costs: its carts at the escort's rate.
int32_t Cost(int32_t cartLoad, int escort);

// The escort the goods' value asks for, per barrel of the cart load: low up
// to 100, medium up to 400, high above.
inline constexpr int32_t kLowEscortValue = 100;
inline constexpr int32_t kMediumEscortValue = 400;
int RecommendedEscort(int64_t goodsValue, int32_t cartLoad);
// A unit of the good at its base price, rounded: what robbers weigh.
int32_t UnitValue(int good);
// Whether robbers strike for a draw (its two low bits): one time in four
// for every escort level missing, never with the escort asked for.
bool IsRobbed(uint32_t draw, int chosen, int recommended);
// The whole units of each good robbers take for a value to lose: the
// dearest goods first, whole units, never more than loaded; a good whose
// unit is worth nothing loses nothing.
using GoodAmounts = std::array<uint16_t, kGoodsCount>;
GoodAmounts RobberyLosses(const GoodAmounts& amounts, uint32_t valueToLose);
} // namespace landconvoy

// Letters of a wagon's journey.
inline constexpr uint8_t kLetterWagonArrived = 102;
inline constexpr uint8_t kLetterWagonTurnedBack = 103;
inline constexpr uint8_t kLetterWagonRobbed = 104;
inline constexpr uint8_t kLetterWagonDissolved = 105;

// The ticks a wagon spends on the road between two towns.
uint32_t WagonTravelTicks(const CGameState& state, uint8_t from, uint8_t to);

// One step of the wagon; true keeps the record (with its next due tick set).
bool OnGeburtstag(CGameState& state, uint16_t index, CEvent& ev);

void RegisterLandWagonEvents(CEventHandlerTable& table);

} // namespace velmora
