#pragma once
// The league's tasks for the alderman's office: drawing them (commands 134
// and 133), telling whether a waiting task can still be done, and where a
// new town would be founded.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <array>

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

namespace velmora::cmd {

// 133: a task record as the event keeps it (its bytes 8..23): the deadline,
// the kind, who holds it, the offers and start flag, and eight bytes that
// name its subject, laid out by kind. The event takes all 16 bytes.
struct AddAldermanTask {
    static constexpr GameCommandId kId = kAddAldermanTask;
    uint32_t deadline = 0;
    uint8_t kind = 0;
    uint8_t holder = 0;
    uint8_t offers = 0;
    uint8_t started = 0;
    std::array<uint8_t, 8> subject{};
    void Fields(CCommandBytes& f) {
        f(deadline, kind, holder, offers, started);
        for (uint8_t& b : subject) f(b);
    }
    bool operator==(const AddAldermanTask&) const = default;
};

// 134: retire the waiting tasks that can no longer be done. It carries
// nothing; its four words are named only so that a record with any of them
// set is refused.
struct CheckAldermanTasks {
    static constexpr GameCommandId kId = kCheckAldermanTasks;
    std::array<uint32_t, 4> blank{};
    void Fields(CCommandBytes& f) { f(blank[0], blank[1], blank[2], blank[3]); }
    bool operator==(const CheckAldermanTasks&) const = default;
};

} // namespace velmora::cmd
