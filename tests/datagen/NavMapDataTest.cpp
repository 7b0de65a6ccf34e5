// The generated sea chart: its picture is one palettised image of the whole
// chart, and the way out west that expeditions take is open sea joined to
// the Channel, on the navigation grid the ships sail by.
#include "ships/SeaNavigator.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <queue>
#include <vector>

using namespace velmora;

namespace {

class GeneratedChart : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
    }
    void TearDown() override { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

} // namespace

TEST_F(GeneratedChart, TheBackgroundIsOnePalettisedPictureOfTheWholeChart) {
    std::ifstream in("textures/navmap/seekarte.png", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> head((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(head.size(), 26u);
    auto be32 = [&head](size_t at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    // IHDR: width, height, 8 bits, colour type 3 (palette).
    EXPECT_EQ(be32(16), 2400u);
    EXPECT_EQ(be32(20), 1800u);
    EXPECT_EQ(head[24], 8);
    EXPECT_EQ(head[25], 3);
}

TEST_F(GeneratedChart, TheWayOutWestIsOpenSeaJoinedToTheChannel) {
    CSeaNavigator nav;
    std::string error;
    ASSERT_TRUE(nav.Load(&error)) << error;
    auto sea = [&nav](int x, int y) { return nav.IsPassable(x - kNavOriginX, y - kNavOriginY); };
    // The expedition box (open on its edges) and the return point.
    for (int y = 1484; y < 1736; ++y)
        for (int x = 69; x < 118; ++x) ASSERT_TRUE(sea(x, y)) << x << ", " << y;
    ASSERT_TRUE(sea(118, 1600));

    // From the return point over water to the mouth of the Thames, on
    // London's side of the Channel.
    const NavCell from = ChartToCell(ChartPoint{118, 1600});
    const NavCell to = ChartToCell(ChartPoint{299, 1686});
    ASSERT_TRUE(nav.IsWater(to.x, to.y));
    std::vector<uint8_t> seen(static_cast<size_t>(nav.Width()) * nav.Height(), 0);
    std::queue<NavCell> queue;
    queue.push(from);
    seen[static_cast<size_t>(from.y) * nav.Width() + from.x] = 1;
    bool joined = false;
    while (!queue.empty() && !joined) {
        const NavCell c = queue.front();
        queue.pop();
        joined = c == to;
        for (const NavCell d : {NavCell{1, 0}, NavCell{-1, 0}, NavCell{0, 1}, NavCell{0, -1}}) {
            const NavCell n{c.x + d.x, c.y + d.y};
            if (!nav.IsWater(n.x, n.y)) continue;
            uint8_t& s = seen[static_cast<size_t>(n.y) * nav.Width() + n.x];
            if (s) continue;
            s = 1;
            queue.push(n);
        }
    }
    EXPECT_TRUE(joined);
}

// Every town's harbour, where the chart draws the ships lying in port, and
// its approach point lie on water that ships reach from the open sea; a
// harbour inland puts the ships on land, over a neighbour's name.
TEST_F(GeneratedChart, EveryHarbourAndApproachLiesOnWaterJoinedToTheSea) {
    CSeaNavigator nav;
    std::string error;
    ASSERT_TRUE(nav.Load(&error)) << error;
    CTownTable table;
    ASSERT_TRUE(table.LoadAll());
    std::vector<uint8_t> sea(static_cast<size_t>(nav.Width()) * nav.Height(), 0);
    std::queue<NavCell> queue;
    const NavCell start = ChartToCell(ChartPoint{118, 1600});
    ASSERT_TRUE(nav.IsWater(start.x, start.y));
    queue.push(start);
    sea[static_cast<size_t>(start.y) * nav.Width() + start.x] = 1;
    while (!queue.empty()) {
        const NavCell c = queue.front();
        queue.pop();
        for (const NavCell d : {NavCell{1, 0}, NavCell{-1, 0}, NavCell{0, 1}, NavCell{0, -1}}) {
            const NavCell n{c.x + d.x, c.y + d.y};
            if (!nav.IsWater(n.x, n.y)) continue;
            uint8_t& s = sea[static_cast<size_t>(n.y) * nav.Width() + n.x];
            if (s) continue;
            s = 1;
            queue.push(n);
        }
    }
    auto onSea = [&](int x, int y) {
        const NavCell c = ChartToCell(ChartPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        return nav.IsWater(c.x, c.y) && sea[static_cast<size_t>(c.y) * nav.Width() + c.x] != 0;
    };
    for (uint32_t t = 0; t < static_cast<uint32_t>(kTownTableSize); ++t) {
        const TownTableEntry& e = table.Get(t);
        EXPECT_TRUE(onSea(e.landShipX, e.landShipY)) << "harbour of town " << t << " at " << e.landShipX << ", "
                                                     << e.landShipY;
        EXPECT_TRUE(onSea(e.approachX, e.approachY)) << "approach of town " << t;
    }
}
