// The home town of a new one-player game in the real program on a virtual
// X server: gulls fly over the town and its harbour water (white bodies
// with grey wings), and the grab is kept to look at the animals in the
// streets and on the land beyond the walls.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// A gull's white body: bright and without colour. Water sparkles are
// bluish, the news lines' paper yellowish.
bool GullWhite(const uint8_t* p) {
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return lo >= 215 && hi - lo <= 20;
}

int GullPixels(const Grab& g) {
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x)
            if (!(x < kNewsRight && y < kNewsBottom) && GullWhite(g.At(x, y))) ++n;
    return n;
}

class AnimalsOnX : public TownOnX {};

} // namespace

TEST_F(AnimalsOnX, GullsFlyOverTheHarbourTown) {
    m_serverSeconds = 300;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    const std::optional<Grab> town = Await(TownShown);
    ASSERT_TRUE(town) << Log();
    // Twenty gulls fly over the whole map: some cross the view within a
    // few seconds.
    int best = 0;
    std::optional<Grab> kept;
    for (int i = 0; i < 12 && best < 40; ++i) {
        SleepMs(700);
        std::optional<Grab> g = TakeGrab();
        if (!g) continue;
        const int n = GullPixels(*g);
        if (!kept || n > best) {
            best = n;
            kept = std::move(g);
        }
    }
    ASSERT_TRUE(kept);
    Keep(*kept, "animals_gulls.png");
    EXPECT_GE(best, 12) << "no gull over the town";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(AnimalsOnX, GullsFlyOverTheHarbourTown) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
