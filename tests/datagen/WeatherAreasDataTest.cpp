// The generated chart gives the weather somewhere to go: every storm area
// and every area of the cold season's heavy weather holds open water.
#include "kit/DataFolder.h"
#include "rules/Weather.h"
#include "ships/SeaNavigator.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

// Loads the navigation grid once, then counts passable points in each row of both area tables. One
// such point is enough, so an area may be mostly land, and a failing row doesn't stop the later
// ones from being checked.
TEST(GeneratedChartWeather, EveryStormAndColdSeasonAreaHoldsOpenWater) {
    CSeaNavigator nav;
    {
        test::InDataFolder here;
        std::string error;
        ASSERT_TRUE(nav.Load(&error)) << error;
    }
    for (size_t row = 0; row < weather::kStormAreasA.size(); ++row) {
        const weather::StormArea& a = weather::kStormAreasA[row];
        int water = 0;
        for (int x = a.x0; x < a.x0 + a.w; ++x)
            for (int y = a.y0; y < a.y0 + a.h; ++y)
                water += nav.IsPassable(weather::StormCellToChart(x) - kNavOriginX,
                                        weather::StormCellToChart(y) - kNavOriginY);
        EXPECT_GT(water, 0) << "storm row " << row;
    }
    for (size_t row = 0; row < weather::kColdAreas.size(); ++row) {
        const weather::ColdArea& a = weather::kColdAreas[row];
        int water = 0;
        // Cold areas scale by three straight to grid coordinates, with no origin to subtract: x0 =
        // 10, w = 2 scans 30 to 35.
        for (int x = 3 * a.x0; x < 3 * (a.x0 + a.w); ++x)
            for (int y = 3 * a.y0; y < 3 * (a.y0 + a.h); ++y) water += nav.IsPassable(x, y);
        EXPECT_GT(water, 0) << "cold-season row " << row;
    }
}
