#pragma once
// Town grievances. Towns outside the league lose patience from March to
// October: one yearly event walks up to eight of them, and a town that
// despairs, suffers pirates, sees one trade taken over or a good bought up
// starts a town action — a scarce good, a changed local tax, a pirate hunt
// entrusted to a human merchant, or the plunder of the human merchants'
// offices.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Where the town logic (type 31) keeps its fields.
namespace townlogic {
inline constexpr size_t kTowns = 8;   // eight town bytes in visiting order
inline constexpr size_t kParams = 16; // one parameter byte per town
inline constexpr int kSlots = 8;
inline constexpr uint8_t kEmptySlot = 255;
// The walk starts on 1 March and ends with November.
inline constexpr uint32_t kFirstDay = 59;
inline constexpr uint32_t kLastDay = 304;
} // namespace townlogic

// Where a town action (type 30) keeps its fields.
namespace townaction {
inline constexpr size_t kLatestEnd = 8;
inline constexpr size_t kGuaranteedEnd = 12;
inline constexpr size_t kKind = 16;
inline constexpr size_t kTown = 17;
inline constexpr size_t kSaved = 18; // the tax before, or the hunting ship's name
inline constexpr size_t kPatience = 20;
inline constexpr size_t kAttempts = 21;
inline constexpr size_t kHunter = 22;
inline constexpr size_t kTitleAtStart = 23;

inline constexpr uint8_t kScarceGood = 0;
inline constexpr uint8_t kLocalTax = 1;
inline constexpr uint8_t kHuntSought = 2;
inline constexpr uint8_t kHuntRunning = 3;
inline constexpr uint8_t kPlunder = 4;
inline constexpr uint8_t kNoFinding = 255;

inline constexpr uint32_t kGuaranteedTicks = 5376; // 21 days
inline constexpr uint32_t kLatestTicks = 17152;    // 67 days
// A hunter is paid once his title has risen this far.
inline constexpr int kHuntTitleRise = 4;
inline constexpr int32_t kHuntReward = 4000;
} // namespace townaction

// The town logic's visit (type 31): true keeps the record.
bool OnStadtlogik(CGameState& state, uint16_t index, CEvent& ev);
// One run of a town action (type 30): true keeps the record.
bool OnAktionderstadt(CGameState& state, uint16_t index, CEvent& ev);

// Whether a town logic event is pending (there is one a year).
bool HasPendingTownLogic(const CGameState& state);

void RegisterTownGrievanceEvents(CEventHandlerTable& table);

} // namespace velmora
