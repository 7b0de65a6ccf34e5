// The places mission maps point to lie on the generated chart's water, where
// a ship can reach them.
#include "kit/DataFolder.h"
#include "ships/SeaNavigator.h"
#include "world/LetterPool.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

TEST(MissionMapData, EveryMapPlaceLiesOnWater) {
    test::InDataFolder here;
    CSeaNavigator nav;
    std::string error;
    ASSERT_TRUE(nav.Load(&error)) << error;
    for (uint32_t i = 0; i < CLetterPool::kMapTargetCount; ++i) {
        const auto [x, y] = CLetterPool::MapTarget(i);
        EXPECT_TRUE(nav.IsPassable(x - kNavOriginX, y - kNavOriginY)) << "place " << i << " at " << x << ", " << y;
    }
}
