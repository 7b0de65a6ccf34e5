#pragma once
// A sea route: chart points (x right, y down) a ship sails through in order.
// Routes are either owned by one ship or one of the navigator's shared
// town-to-town routes; the holder's `ownPath` flag says which. They are held
// by shared pointers so that a ship never keeps a dangling route when the
// navigator rebuilds its town routes.

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

struct ChartPoint {
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct SeaRoute {
    std::vector<ChartPoint> points;
    int32_t Count() const { return static_cast<int32_t>(points.size()); }
};

using SeaRoutePtr = std::shared_ptr<SeaRoute>;

} // namespace velmora
