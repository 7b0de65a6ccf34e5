// The home town of a new one-player game in the real program on a virtual
// X server: gulls fly over the town (white bodies with grey wings), and
// the grab is kept to look at the animals in the streets.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include <cstdlib>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// A gull's grey wing: the house walls' plaster is brighter and bluer, the
// stone greys darker; nothing else in the town shows this grey.
bool GullWing(const uint8_t* p) {
    return std::abs(p[0] - 190) <= 4 && std::abs(p[1] - 195) <= 4 && std::abs(p[2] - 200) <= 4;
}

int GullPixels(const Grab& g) {
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x) n += GullWing(g.At(x, y)) ? 1 : 0;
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
    EXPECT_GE(best, 8) << "no gull over the town";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(AnimalsOnX, GullsFlyOverTheHarbourTown) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
