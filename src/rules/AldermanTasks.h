#pragma once
// The alderman's tasks: the league's errands for merchants who stand for
// the alderman's office (found a town, open a land route, bring in a pirate
// captain, destroy a pirate settlement, make a town grow), offered as events
// of type 50, taken by a merchant, watched until done or failed. The league
// draws them in rules/LeagueTasks.

#include "world/Event.h"

#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The task record's fields (event parameter offsets).
namespace task {
inline constexpr size_t kDeadline = 8;
inline constexpr size_t kKind = 12;
inline constexpr size_t kHolder = 13;
inline constexpr size_t kOffers = 14;
inline constexpr size_t kStarted = 15;
inline constexpr uint8_t kFound = 0, kLandRoute = 1, kCaptain = 2, kNest = 3, kGrowth = 4, kOver = 5;
inline constexpr uint8_t kNobody = 0xFF;
// A land route's four materials (timber, bricks, tools, hemp), counted in
// loads or barrels in four 10-bit counters.
inline constexpr int kLandRouteGoods[4] = {11, 19, 12, 17};
inline constexpr int kMaterialCounterMax = 1023;
} // namespace task

// A land-route task's material counter i (0..3) and setting it, held to
// 0..1023.
int TaskMaterialCounter(const CEvent& ev, int i);
void SetTaskMaterialCounter(CEvent& ev, int i, int value);

// The handler of type 50: true keeps the record, false frees it.
bool OnEldermannaufgabe(CGameState& state, uint16_t index, CEvent& ev);
// Starts a taken task once.
void StartAldermanTask(CGameState& state, uint16_t index);
// A land route's stables begin in the town, on the free site nearest the
// place they belong; false when the town has no room or is no town.
bool StartStables(CGameState& state, uint8_t townIndex);
// Rewards the holder of a finished task.
void CompleteAldermanTask(CGameState& state, CEvent& ev);
// For the local player's land-route task: the materials needed in all, used
// so far, and counted in (timber, bricks, tools, hemp each); zeros else.
void GetAldermanTaskRequirements(const CGameState& state, uint32_t index, uint16_t out[12]);
// A ship taken or sunk by `winner` in a battle: a captain task on it ends.
void OnAldermanTaskShip(CGameState& state, uint16_t ship, uint8_t winner);

// The handler of type 50 in the game's table.
void RegisterAldermanTaskEvents(CEventHandlerTable& table);

} // namespace velmora
