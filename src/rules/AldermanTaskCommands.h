#pragma once
// The merchant's commands on the alderman's tasks (AldermanTaskCommands.cpp):
// taking an open task from the town hall and handing over a land route's
// materials at the city gate.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// A candidate takes the open task at an event record.
struct AcceptAldermanTask {
    static constexpr GameCommandId kId = kAcceptAldermanTask;
    int32_t merchant = 0;
    int32_t task = 0;
    void Fields(CCommandBytes& f) { f(merchant, task); }
    bool operator==(const AcceptAldermanTask&) const = default;
};

// The holder of a land route's task hands over loads or barrels of a
// material (a counter slot 0..3 or a good) in one of the route's towns. The
// last two words carry nothing and must be zero.
struct DeliverTaskGoods {
    static constexpr GameCommandId kId = kDeliverTaskGoods;
    uint16_t task = 0;
    uint16_t units = 0;
    uint8_t town = 0;
    uint8_t merchant = 0;
    uint8_t material = 0;
    uint32_t blankA = 0;
    uint32_t blankB = 0;
    void Fields(CCommandBytes& f) { f(task, units, town, merchant, material).At(8)(blankA, blankB); }
    bool operator==(const DeliverTaskGoods&) const = default;
};

} // namespace velmora::cmd

namespace velmora {

class CGameState;

// The whole loads or barrels of a land route's material (a good) that a
// delivery in the town would find now: the merchant's office, then his
// ships lying there and bound to no route, each cut to whole units on its
// own. The city gate offers no more than this, and the delivery takes it.
int32_t TaskMaterialUnits(const CGameState& state, uint8_t town, uint8_t merchant, int good);

} // namespace velmora
