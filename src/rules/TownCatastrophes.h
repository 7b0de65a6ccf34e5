#pragma once
// A plague and a fire in a town, each one event of the queue from its first
// run to its end. The plague kills a few citizens and workers at every step
// until its end tick; the fire spreads from building to building once every
// 64 ticks and burns each one down in about 51 runs of eight ticks.
// TownPlague.cpp holds the plague and what both tell the players,
// TownFires.cpp the fire.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Plague event fields.
namespace plague {
inline constexpr size_t kDelays = 8; // four step delays, one byte each
inline constexpr size_t kEndTick = 12;
inline constexpr size_t kDeathsToday = 16;
inline constexpr size_t kLimitToday = 18;
inline constexpr size_t kStartDay = 20;
inline constexpr size_t kTown = 22;
// The day's limit is a town's population / 200; each step takes (limit / 4
// + 4) rounded down to a multiple of 4, workers 4 citizens at a time.
inline constexpr int32_t kPeoplePerDeath = 200;
inline constexpr int32_t kHousehold = 4;
// The news kind and event picture of a plague.
inline constexpr int kNewsKind = 19;
inline constexpr int kPicture = 18;
} // namespace plague

// Town fire event fields.
namespace townfire {
inline constexpr size_t kStartTick = 8;
inline constexpr size_t kSetAlight = 12;
inline constexpr size_t kLimit = 14;
inline constexpr size_t kRow = 16;
inline constexpr size_t kCol = 17;
inline constexpr size_t kTown = 18;
inline constexpr uint32_t kStepTicks = 8;
// The fire spreads only on runs whose due tick has these bits clear.
inline constexpr uint32_t kSpreadMask = 0x38;
// It reaches buildings nearer than 10 cells (squared distance below 100).
inline constexpr int32_t kReach2 = 100;
// A building's burn timer: it burns 50 more runs after it caught fire.
inline constexpr uint8_t kBurnTimer = 50;
inline constexpr int kNewsKind = 20;
inline constexpr int kPicture = 19;
} // namespace townfire

// Whether a building of the kind can catch fire in a town fire.
bool KindCatchesFire(uint8_t kind);

// The first run of a plague or fire: the chronicle's letter and, when the
// local player lives in the town, the notices and the event picture.
void AnnounceTownCatastrophe(CGameState& state, uint8_t town, uint8_t letterType, int newsKind, int picture);

// True keeps the record (with its next due tick set), false frees it.
bool OnSeucheinderstadt(CGameState& state, uint16_t index, CEvent& ev);
bool OnFeuerinderstadt(CGameState& state, uint16_t index, CEvent& ev);

void RegisterTownCatastropheEvents(CEventHandlerTable& table);

} // namespace velmora
