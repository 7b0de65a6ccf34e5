// The market hall's consumption page in a one-player game on the generated
// data set: its closing note about the town's factories stands below the
// table and inside the parchment, where the other pages leave the parchment
// bare.
#include "buildings/MarketHallParchment.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "ui/WindowRegistry.h"

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

using MarketHallNoteTest = test::DataSetGameFixture;

int HallNoteInk(const std::vector<uint32_t>& pixels) {
    int n = 0;
    for (uint32_t p : pixels)
        if (((p >> 16) & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) < 50) ++n;
    return n;
}

TEST_F(MarketHallNoteTest, TheConsumptionNoteStandsInsideTheParchment) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CMarketHallParchment>(), nullptr);
    CMarketHallParchment& hall = *FindWindow<CMarketHallParchment>();
    hall.Open();
    ASSERT_TRUE(hall.IsShown());
    // The band between the last row's line and the parchment's close
    // button: 30 pixels below the last row's top, one line high.
    constexpr int kLastRowTop = 70 + 19 * 20;
    auto band = [&](int page) {
        hall.SetPage(page);
        return HallNoteInk(FramePixels(hall.GetX() + 65, hall.GetY() + kLastRowTop + 30, hall.GetWidth() - 130, 20));
    };
    const int production = band(1);
    const int consumption = band(2);
    EXPECT_GT(consumption, production + 40) << "no note under the consumption table";
}

} // namespace
} // namespace velmora
