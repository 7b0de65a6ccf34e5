// Snow over the home town in the real program on a virtual X server: a
// saved one-player game whose home town has the snowfall bit that growing
// ice sets in winter (set in the save, the game's date left as it is),
// loaded with the weather option at its highest, shows snowflakes falling
// through the town view.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "world/World.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The town's weather byte: snow falls while winter's ice grows.
constexpr uint8_t kSnowfall = 0x04;

// A flake's streak: a light grey, much the same in all three colours.
bool FlakeGrey(const uint8_t* p) {
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return hi - lo < 14 && lo > 95;
}

// The view's pixels that are flake grey in `after` but were not in `before`:
// the flakes fall, the town stays.
int NewFlakePixels(const Grab& before, const Grab& after) {
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x)
            if (FlakeGrey(after.At(x, y)) && !FlakeGrey(before.At(x, y))) ++n;
    return n;
}

using TownSnowOnX = TownOnX;

} // namespace

TEST_F(TownSnowOnX, ASavedSnowfallFallsThroughTheHomeTown) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    // The player has the weather shown as far as it goes.
    m_dir.Write("VQ.CFG", "[OPTIONS]\nWEATHER=3\nDETAILS=3\n");
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "invierno", [&home](CGameState& state, uint16_t) {
        CTown& town = *state.world.GetTown(uint32_t(home->town));
        town.viewByte3 |= kSnowfall;
        // The ice's countdown keeps the snow falling for days.
        town.eventWord = 30 * kTicksPerDay;
    }));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave()) << Log();
    std::optional<Grab> before = TakeGrab();
    ASSERT_TRUE(before);
    int most = 0;
    for (int i = 0; i < 6 && most < 40; ++i) {
        SleepMs(250);
        std::optional<Grab> after = TakeGrab();
        ASSERT_TRUE(after);
        most = std::max(most, NewFlakePixels(*before, *after));
        Keep(*after, "town_snow.png");
        before = after;
    }
    EXPECT_GE(most, 40) << "no snowflakes fell through the view";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownSnowOnX, ASavedSnowfallFallsThroughTheHomeTown) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
