#pragma once
// Two recurring events that keep the markets moving: the spice deliveries
// brought into the towns from beyond the chart, and the table of goods the
// towns ask merchants to bring (the town hall shows it).

#include "world/Event.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The spice event's fields (event parameter offsets).
namespace spice {
inline constexpr size_t kNextDue = 8; // u32
inline constexpr size_t kAmount = 12; // u32, internal units
inline constexpr size_t kTown = 16;   // u8, 255 none
inline constexpr uint8_t kNoTown = 255;
// The spice good, and how many days of the world's use the deliveries keep
// in the towns' stores.
inline constexpr int kGood = 6;
inline constexpr int64_t kStoreDays = 40;
// The next delivery comes 10 days later, and up to 1023 ticks more.
inline constexpr uint32_t kSpacing = 2560;
// Deliveries land in one of the towns nearest this chart point (south-west).
inline constexpr int32_t kLandingX = 0;
inline constexpr int32_t kLandingY = 1500;
inline constexpr size_t kLandingTowns = 4;
} // namespace spice

// The town-requests event's fields and the request table's rules.
namespace requests {
inline constexpr size_t kCursor = 8; // u32, a town
inline constexpr size_t kStep = 12;  // u32, 1..52
// The cursor walks the town numbers modulo this prime, so any step visits
// every town.
inline constexpr uint32_t kCursorRing = 53;
inline constexpr int kTries = 23;
// The goods towns may ask for, in the order of the town's request mask.
inline constexpr std::array<uint8_t, 8> kGoods = {0, 3, 2, 11, 14, 1, 7, 8};
// A good is wanted once its first price threshold lies above this many
// internal units (barrel goods; load goods twice as many).
inline constexpr int32_t kThresholdBarrels = 10000;
inline constexpr int32_t kThresholdLoads = 20000;
// The last two requests of a run ask four times the amount, for 170/220
// of the price.
inline constexpr size_t kFirstLargeRequest = 5;
inline constexpr uint8_t kMostUnits = 250;
// A merchant whose trust lies below this is given no request to supply.
inline constexpr int16_t kLeastTrust = 20;
} // namespace requests

// One entry of the world's request table, as its 12 bytes read.
struct TownRequestEntry {
    uint8_t town = 255;
    uint8_t good = 255;
    uint8_t flag = 0;
    uint8_t units = 0;    // loads or barrels, at most 250
    uint32_t untilTick = 0;
    uint32_t unitPrice = 0; // per load or barrel
};

// The handler of type 0: the delivery lands; the host draws the next one.
// True keeps the record (a game without the network), false frees it.
bool OnPfeffer(CGameState& state, uint16_t index, CEvent& ev);
// The handler of type 34: the request table and the towns' request masks
// made anew; it sets its own next due tick.
bool OnStadtangebote(CGameState& state, uint16_t index, CEvent& ev);

// The four-of-the-nearest choice of the landing town: the towns in play
// nearest the landing point, at most four, ties kept in the order met
// walking from the last town to the first.
std::array<uint8_t, spice::kLandingTowns> SpiceLandingTowns(const CGameState& state, size_t& count);

// Reading and writing one entry of the world's table.
TownRequestEntry ReadTownRequest(const CGameState& state, size_t slot);
// Whether the entry offers anything: its town is in play.
bool IsOpenTownRequest(const CGameState& state, const TownRequestEntry& e);
// The unit price as a supply contract carries it (16 bits, stopping at
// the top) and its due tick: the last tick of the due day.
uint16_t RequestContractPrice(const TownRequestEntry& e);
uint32_t RequestContractDueTick(const TownRequestEntry& e);

void RegisterSupplyEvents(CEventHandlerTable& table);

} // namespace velmora
