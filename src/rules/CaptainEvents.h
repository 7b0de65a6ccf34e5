#pragma once
// Captains coming and going: the taverns kept supplied with captains and
// pirates, an old captain's farewell, another merchant's offer to a captain,
// and a poached captain waiting in the tavern for his new master.

#include "world/Event.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The captain-supply event's fields (event parameter offsets).
namespace supply {
inline constexpr size_t kCaptainTown = 8;  // u32, the town that got the last new captain
inline constexpr size_t kCaptainStep = 12; // u32, 2..28
inline constexpr size_t kPirateTown = 16;  // u32
inline constexpr size_t kPirateStep = 20;  // u32, 1..23
// The supply walks the town numbers modulo this prime; the last three
// town numbers are never chosen.
inline constexpr uint32_t kTownRing = 37;
inline constexpr uint32_t kPirateWalk = 40;
inline constexpr int kFewPirateTowns = 3;
inline constexpr int kEnoughCaptainTowns = 8;
inline constexpr uint32_t kEnoughDelay = 7 * 256;
inline constexpr uint32_t kWantedDelay = 4 * 256;
inline constexpr uint32_t kNewCaptainDelay = 2 * 256;
} // namespace supply

// Farewell (type 39) and poaching (type 40) records; a waiting captain
// (type 41) reads its town at the ship's slot, its person at the captain's.
namespace captain {
inline constexpr size_t kShip = 8;    // u32 (type 41: the town, read as 16 bits)
inline constexpr size_t kPerson = 12; // u32 (read as 16 bits)
inline constexpr size_t kOffer = 16;  // u32 (type 41: the kind, 0 = he leaves the game)
inline constexpr size_t kBidder = 20; // u32
// While the ship cannot let him go the record looks again this much later.
inline constexpr uint32_t kAtSeaWait = 64;
inline constexpr uint32_t kConvoyWait = 32;
inline constexpr int32_t kEnteringTicks = 65;
// A poached captain is reserved for his new master this long, then free to
// all; the record looks again as long after that.
inline constexpr uint32_t kReservedTicks = 14 * 256;
inline constexpr int32_t kPriceStep = 500;
inline constexpr int kAccountPoaching = 15;
} // namespace captain

// The captain-supply event (type 8); sets its own next due tick.
bool OnKapitaenupdate(CGameState& state, uint16_t index, CEvent& ev);
// A captain's farewell (type 39), a poaching offer (type 40) and a captain
// waiting in a tavern (type 41): true keeps the record with the due tick it
// set, false frees it.
bool OnKapitaenAbschied(CGameState& state, uint16_t index, CEvent& ev);
bool OnKapitaenAbwerben(CGameState& state, uint16_t index, CEvent& ev);
bool OnKapitaenFreigeben(CGameState& state, uint16_t index, CEvent& ev);

// What a captain of these skills asks of a poacher: his price, lowered by
// what the ship and the person index make of it.
struct CaptainPrice {
    int32_t price;
    int32_t need;
};
CaptainPrice PoachingPrice(const uint8_t skills[3], int8_t suppliesHigh, uint16_t ship, uint16_t person);

void RegisterCaptainEvents(CEventHandlerTable& table);

} // namespace velmora
