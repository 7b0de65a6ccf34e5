// Every generated town layout loads and has what the game looks for in it.
#include "kit/DataFolder.h"
#include "world/TownGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace velmora;

namespace {
using velmora::test::InDataFolder;
} // namespace

TEST(GeneratedTownLayouts, LoadAndOfferWhatTheTownNeeds) {
    InDataFolder here;
    for (uint32_t layout : {0u, 1u, 3u, 17u, 39u}) {
        SCOPED_TRACE(layout);
        CTownGrid g;
        ASSERT_TRUE(g.LoadTow(layout));
        EXPECT_EQ(g.cols % 2, 0);
        EXPECT_EQ(g.Cell(g.centre.row, g.centre.col), grid::kMarketCentre);
        EXPECT_TRUE(g.InGrid(g.entry.row, g.entry.col));
        for (unsigned a = 0; a < 4; ++a) {
            EXPECT_TRUE(g.IsAnchorInside(a));
            EXPECT_EQ(g.Cell(g.points[a].row, g.points[a].col), grid::kWallPlan);
        }
        std::vector<WallPiece> pieces;
        g.PlanWallRing(0, pieces);
        // The ring closes around the town, through its three gates.
        EXPECT_GT(pieces.size(), 40u);
        EXPECT_EQ(std::count_if(pieces.begin(), pieces.end(), [](const WallPiece& p) { return p.type != 0x36; }), 3);
        g.ClearMarks();
        uint8_t r = g.entry.row, c = g.entry.col;
        EXPECT_TRUE(g.FindNearestSite(r, c, 6, 0, false)) << "room for a house or business";
        uint8_t facing;
        g.FindQuay(r, c, facing);
        EXPECT_NE(r, grid::kNone) << "a quay by the water";
        r = g.entry.row;
        c = g.entry.col;
        EXPECT_TRUE(g.FindNearestSite(r, c, 33, 0, false)) << "fixed sites of public buildings";
        g.FloodFromEntry();
        EXPECT_TRUE(g.Cell(g.centre.row + 2, g.centre.col + 2) & grid::kOccupied) << "the market is reachable";
    }
    for (uint32_t layout = 251; layout <= 254; ++layout) {
        CTownGrid g;
        EXPECT_TRUE(g.LoadTow(layout)) << layout;
    }
}

// A town lays out one ring after the other as it grows; a layout whose
// outer anchors lie on the inner ring can never extend its walls. Each ring
// has a gate on each of the town's three roads (a besieging army wants
// three gates to choose its breach from), the road coming in to it from
// the ground's first column. The pirate settlements build no walls.
TEST(GeneratedTownLayouts, EveryTownLayoutPlansFourWallRingsEachWithAGateOnEachRoad) {
    InDataFolder here;
    for (uint32_t layout = 0; layout < 40; ++layout) {
        CTownGrid g;
        ASSERT_TRUE(g.LoadTow(layout)) << layout;
        size_t inner = 0;
        for (unsigned ring = 0; ring < 4; ++ring) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", ring " << ring);
            // Each ring is planned on the ground as the town has it, the
            // way the town lays out one ring at a time.
            CTownGrid ground = g;
            ASSERT_TRUE(ground.IsAnchorInside(ring));
            std::vector<WallPiece> pieces;
            ground.PlanWallRing(ring, pieces);
            int gates = 0;
            for (const WallPiece& p : pieces) {
                if (p.type == 0x36) continue;
                ++gates;
                // Through the outer rings' gates.
                for (int c = 0; c < p.col; ++c) {
                    const uint8_t v = g.Cell(p.row, c);
                    ASSERT_TRUE(v == grid::kStreet || (v >= grid::kGateA && v <= grid::kGateC))
                        << "the road to the gate at " << int(p.row) << ", " << int(p.col) << " breaks at " << c;
                }
            }
            EXPECT_EQ(gates, 3);
            EXPECT_GT(pieces.size(), inner) << "each ring lies outside the one before";
            inner = pieces.size();
        }
    }
}

// A merchant's workshop may stand inside the walls as well as outside them:
// while a town is besieged only ground inside its walls takes a business.
// Every town's inner ring keeps whole workshop sites besides the houses'.
TEST(GeneratedTownLayouts, EveryTownKeepsWorkshopSitesInsideItsInnerRing) {
    InDataFolder here;
    constexpr int kWorkshopKinds[] = {6, 13, 20};
    for (uint32_t layout = 0; layout < 40; ++layout) {
        SCOPED_TRACE(layout);
        CTownGrid g;
        ASSERT_TRUE(g.LoadTow(layout));
        // The cells reachable from the entry without crossing the planned
        // inner ring are those inside it.
        g.FloodFromEntry();
        for (int kind : kWorkshopKinds) {
            int inside = 0;
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.cols; ++c)
                    if ((g.Cell(r, c) & grid::kOccupied) && g.IsSiteOf(r, c, kind, 0)) ++inside;
            EXPECT_GT(inside, 0) << "no site of kind " << kind << " inside the inner ring";
            uint8_t r = g.entry.row, c = g.entry.col;
            EXPECT_TRUE(g.FindNearestSite(r, c, kind, 0, true)) << "a besieged town finds none for kind " << kind;
        }
    }
}
