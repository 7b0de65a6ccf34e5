// The generated expedition map and the mission map's piece: the map has its
// two groups of points inside the discovery chart, every foreign place lies
// on a point of its own, and the chart's texture list carries the piece
// beside the marker sheet.

#include "kit/DataFolder.h"
#include "platform/base/ProfileIni.h"
#include "world/DiscoveryRecord.h"
#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

using namespace velmora;

TEST(GeneratedExpeditionMap, TwoGroupsOfPointsInsideTheChart) {
    test::InDataFolder here;
    CExpeditionTable map;
    ASSERT_TRUE(map.Load());
    ASSERT_GT(map.Count(), CExpeditionTable::kFirstGroup);
    ASSERT_LE(map.Count(), CExpeditionTable::kMostUsedPoints);
    std::set<std::pair<int, int>> distinct;
    for (int i = 0; i < map.Count(); ++i) {
        const ExpeditionPoint p = map.Point(i);
        distinct.insert({p.x, p.y});
        EXPECT_LT(p.x, CExpeditionTable::kMapWidth) << i;
        EXPECT_LT(p.y, CExpeditionTable::kMapHeight) << i;
        if (i < CExpeditionTable::kFirstGroup) {
            EXPECT_EQ(CExpeditionTable::Zone(p.x, p.y), 0) << "the New World lies west of the route, point " << i;
        } else {
            // The enlarged chart, shown until the New World is seen, holds
            // every point of the southern seas.
            const int zx = (100 * p.x - 18600) / 53, zy = (100 * p.y - 1600) / 53;
            EXPECT_TRUE(zx >= 0 && zx < 400 && zy >= 0 && zy < 150) << "point " << i;
        }
    }
    EXPECT_EQ(distinct.size(), size_t(map.Count()));
    // Every place is the nearest point to its own: an expedition ordered to
    // a place's point finds it, discovered or not.
    for (int place = 0; place < CForeignPlace::kPlaces; ++place) {
        const ExpeditionPoint at = CForeignPlace::PointOf(static_cast<uint8_t>(place));
        const int nearest = map.NearestPoint(at.x, at.y);
        ASSERT_GE(nearest, 0);
        EXPECT_EQ(map.Point(nearest), at) << place;
        EXPECT_EQ(nearest < CExpeditionTable::kFirstGroup, place >= CForeignPlace::kPorts) << place;
    }
}

TEST(GeneratedExpeditionMap, TheMapPieceComesWithTheChartsTextures) {
    test::InDataFolder here;
    const char* file = "./scripts/scrollmaps.ini";
    const std::string ids = GetPrivateProfileString("TEXLIST30000", "IDs", "", file);
    EXPECT_NE((" " + ids + " ").find(" 21004 "), std::string::npos) << ids;
    const std::string picture = GetPrivateProfileString("TEX21004", "TextureFile", "", file);
    EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
    EXPECT_EQ(GetPrivateProfileInt("TEX21004", "Count", 0, file), 1);
    EXPECT_GE(GetPrivateProfileInt("TEX30033", "Count", 0, file), 8) << "the marker is frame 7";
}
