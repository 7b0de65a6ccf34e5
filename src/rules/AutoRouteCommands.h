#pragma once
// The automatic-route commands (AutoRouteCommands.cpp): a route switched on
// or off, a stop's order for one good, stops added, moved to another town,
// deleted or moved within the ring, a new route and a stop's flags.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// The ship's route sailed (`on` non-zero) or stopped.
struct SetRouteActive {
    static constexpr GameCommandId kId = kSetRouteActive;
    int32_t ship = 0;
    int32_t on = 0;
    void Fields(CCommandBytes& f) { f(ship, on); }
    bool operator==(const SetRouteActive&) const = default;
};

// A stop's order for one good: the owner who keeps the limit as his next
// default, the good's place in the stop's goods order, the amount and the
// price limit (above 0 sells at no less, below 0 buys at no more).
struct SetStopOrder {
    static constexpr GameCommandId kId = kSetStopOrder;
    uint16_t stop = 0;
    uint16_t owner = 0;
    uint16_t good = 0;
    uint16_t position = 0;
    int32_t amount = 0;
    int32_t limit = 0;
    void Fields(CCommandBytes& f) { f(stop, owner, good, position, amount, limit); }
    bool operator==(const SetStopOrder&) const = default;
};

// After `stop` a new stop in `town` (`add` non-zero); otherwise the stop
// moves to `town`, or is deleted when it names no town. `ship` sails the
// route.
struct AddRouteStop {
    static constexpr GameCommandId kId = kAddRouteStop;
    int32_t stop = 0;
    int32_t add = 0;
    int32_t town = 0;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(stop, add, town, ship); }
    bool operator==(const AddRouteStop&) const = default;
};

// A stop of the ship's ring moved after another; `start` 1 makes it the
// start stop.
struct EditRouteStop {
    static constexpr GameCommandId kId = kEditRouteStop;
    int32_t ship = 0;
    int32_t moved = 0;
    int32_t after = 0;
    int32_t start = 0;
    void Fields(CCommandBytes& f) { f(ship, moved, after, start); }
    bool operator==(const EditRouteStop&) const = default;
};

// A new ring of `stops` stops, all in `town`.
struct NewRoute {
    static constexpr GameCommandId kId = kNewRoute;
    int32_t ship = 0;
    int32_t town = 0;
    int32_t stops = 0;
    void Fields(CCommandBytes& f) { f(ship, town, stops); }
    bool operator==(const NewRoute&) const = default;
};

struct SetStopFlags {
    static constexpr GameCommandId kId = kSetStopFlags;
    int32_t stop = 0;
    uint8_t flags = 0;
    void Fields(CCommandBytes& f) { f(stop, flags); }
    bool operator==(const SetStopFlags&) const = default;
};

} // namespace velmora::cmd
