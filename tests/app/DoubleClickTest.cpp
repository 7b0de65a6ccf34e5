// The front end's double click as a frame reads it after the events that
// arrived since the last frame: the time between releases, what may come
// between them or after the second one before the frame, and the clock
// running over.
#include "app/DoubleClick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace velmora;

namespace {

struct Event {
    int code;
    uint32_t at;
};

struct Case {
    const char* what;
    std::vector<Event> events;
    bool doubleClick;
};

constexpr int kUp = kMouseLeftUp, kDown = kMouseLeftDown, kMove = kMouseMove;

TEST(DoubleClick, TwoReleasesWithinTheTimeMakeOneWhateverOrdinaryEventsComeBetween) {
    const std::vector<Case> cases = {
        {"a lone first release", {{kUp, 0}}, false},
        {"releases 300 ms apart", {{kUp, 1000}, {kUp, 1300}}, true},
        {"499 ms apart", {{kUp, 1000}, {kUp, 1499}}, true},
        {"500 ms apart", {{kUp, 1000}, {kUp, 1500}}, false},
        {"press, release, press, release", {{kDown, 900}, {kUp, 1000}, {kDown, 1100}, {kUp, 1200}}, true},
        {"a press after a release, then a move", {{kUp, 1000}, {kDown, 1100}, {kMove, 1150}, {kUp, 1200}}, true},
        {"a move after the second release in its frame", {{kUp, 1000}, {kUp, 1200}, {kMove, 1210}}, true},
        {"the press of a third click in that frame", {{kUp, 1000}, {kUp, 1200}, {kDown, 1250}}, true},
        {"a right press after it", {{kUp, 1000}, {kUp, 1200}, {kMouseRightDown, 1210}}, false},
        {"a right release between", {{kUp, 1000}, {kMouseRightUp, 1100}, {kUp, 1200}}, true},
        {"a slow second release, then a quick third", {{kUp, 1000}, {kUp, 1600}, {kUp, 1900}}, true},
        {"the clock running over between them", {{kUp, 0xFFFFFF00u}, {kUp, 0xA0}}, true},
    };
    for (const Case& c : cases) {
        CDoubleClick clicks;
        bool completed = false;
        for (const Event& e : c.events) completed = clicks.Feed(e.code, e.at) || completed;
        EXPECT_EQ(clicks.IsSet(), c.doubleClick) << c.what;
        EXPECT_EQ(clicks.Take(), c.doubleClick) << c.what;
        EXPECT_FALSE(clicks.IsSet()) << c.what << ": the frame reads it once";
        if (c.doubleClick) {
            EXPECT_TRUE(completed) << c.what;
        }
    }
}

} // namespace
