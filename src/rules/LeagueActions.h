#pragma once
// The league's actions against a town or a pirate, decided by its diet:
// a boycott (type 35), a blockade (type 36) and a war fleet (type 52). One
// handler runs all three through numbered stages: the call-up of merchants'
// ships, the fleet, the reckoning with those who stayed away, the watch on
// the town's port or the hunt at sea, and the end.

#include "world/Event.h"

#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The action's fields (event parameter offsets).
namespace league {
inline constexpr size_t kCalledUp = 8; // eight merchant slots, 255 empty
inline constexpr int kCallUpSlots = 8;
inline constexpr size_t kPirateFirstName = 12;
inline constexpr size_t kPirateFamilyName = 13;
inline constexpr size_t kOutcome = 14;
inline constexpr size_t kDeadline = 16;
inline constexpr size_t kTown = 20;
inline constexpr size_t kStage = 21;
inline constexpr size_t kFleet = 22;
// A war fleet's result list exists from this stage on (above it).
inline constexpr uint8_t kLastStageBeforeHunt = 6;
inline constexpr uint8_t kStageCallUp = 0, kStageFleet = 1, kStageReckoning = 2, kStagePortWatch = 3,
                         kStageBlockadeWatch = 4, kStageEnd = 5, kStageLongWatch = 6, kStageGather = 7,
                         kStageSetOut = 8, kStageHunt = 9, kStageReturn = 10;
// The town's `situation` bits while the league acts against it.
inline constexpr uint32_t kBlockaded = 0x200;
inline constexpr uint32_t kBoycotted = 0x400;
} // namespace league

// The handler of types 35, 36 and 52: true keeps the record, false frees it.
bool OnBoykottBlockadeKriegsflotte(CGameState& state, uint16_t index, CEvent& ev);

// The handler of the three types in the game's table.
void RegisterLeagueActionEvents(CEventHandlerTable& table);

} // namespace velmora
