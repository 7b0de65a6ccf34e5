#pragma once
// The record of a league action against a town or a pirate (event types 35,
// 36 and 52): where its fields lie among the event's parameters and the
// stages it runs through. The convoys read it to know whether a fleet still
// takes ships in a town; the league's handler runs it.

#include <cstddef>
#include <cstdint>

namespace velmora {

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

// The weakest ship a war fleet takes.
inline constexpr int32_t kWarFleetLeastStrength = 72;

} // namespace velmora
