#pragma once
// The league's tasks for the alderman's office: drawing them (commands 134
// and 133), telling whether a waiting task can still be done, and where a
// new town would be founded.

#include "sim/GameCommand.h"

#include <cstdint>
#include <vector>

namespace velmora {

class CGameState;

// Queues command 134 (retire the tasks that can no longer be done), then one
// command 133 for each kind of task that finds a subject.
void GenerateLeagueTasks(CGameState& state);
// The same commands, read only: what the host's town hall queues when it
// opens. Their handlers add no task whose kind and subject wait already.
std::vector<CGameCommand> ProposeAldermanTasks(const CGameState& state);
// Whether the pending task event can still be done.
bool IsTaskEventValid(const CGameState& state, uint16_t event);
// The table entry and business mask of a new town: its trades make the
// scarcest goods, its place is far from the towns in play. False when no
// entry is free.
bool ChooseNewTownSite(const CGameState& state, uint32_t* businessMask, uint8_t* entry);
// The ground-plan layout a town founded on the entry is built on.
uint8_t FoundingLayout(uint8_t entry);

} // namespace velmora
