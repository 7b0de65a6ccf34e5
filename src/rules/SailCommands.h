#pragma once
// The sail order, which the convoy's sail order, the route through clicked
// way-points and the expedition's start all end in; and the sail commands
// (SailCommands.cpp).

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora {

class CGameState;

// Sends the ship to town `town`, or, for a value at or above the town count
// (or below 0), to the sea point (x, y): it leaves the harbour, turns about
// or back, leaves the repair queue or its patrol, leaves a convoy it does
// not lead, and plans its route. Does nothing where the ship cannot go.
void SailShip(CGameState& state, uint16_t ship, int32_t town, int32_t x, int32_t y);

} // namespace velmora

namespace velmora::cmd {

// One ship to a town, or (a town at or above the town count) to the sea
// point (x, y).
struct SailShip {
    static constexpr GameCommandId kId = kSailShip;
    int32_t ship = 0;
    int32_t town = 0;
    int32_t x = 0;
    int32_t y = 0;
    void Fields(CCommandBytes& f) { f(ship, town, x, y); }
    bool operator==(const SailShip&) const = default;
};

// A convoy through its lead ship, as SailShip; it departs after at least
// `leastWait` ticks.
struct SailConvoy {
    static constexpr GameCommandId kId = kSailConvoy;
    uint16_t convoy = 0;
    uint16_t leastWait = 0;
    int32_t town = 0;
    int32_t x = 0;
    int32_t y = 0;
    void Fields(CCommandBytes& f) { f(convoy, leastWait, town, x, y); }
    bool operator==(const SailConvoy&) const = default;
};

// The owner's list of way-points: `point` 0 starts it with (x, y), k > 0
// sets or appends point k, one past the next free point discards the list,
// -1 sails the ship through it.
struct SailTo {
    static constexpr GameCommandId kId = kSailTo;
    int32_t ship = 0;
    int32_t point = 0;
    int32_t x = 0;
    int32_t y = 0;
    void Fields(CCommandBytes& f) { f(ship, point, x, y); }
    bool operator==(const SailTo&) const = default;
};

// The pirate flag hoisted (1) or struck (0).
struct SetPirateFlag {
    static constexpr GameCommandId kId = kSetPirateFlag;
    int32_t ship = 0;
    int32_t pirate = 0;
    void Fields(CCommandBytes& f) { f(ship, pirate); }
    bool operator==(const SetPirateFlag&) const = default;
};

struct ChaseShip {
    static constexpr GameCommandId kId = kChaseShip;
    int32_t ship = 0;
    int32_t target = 0;
    void Fields(CCommandBytes& f) { f(ship, target); }
    bool operator==(const ChaseShip&) const = default;
};

} // namespace velmora::cmd
