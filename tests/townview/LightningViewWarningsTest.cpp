// The warning signs over the player's short workshops: one sign per
// building, centred over its ground; a second warning only changes the
// level of the sign standing there.
#include "townview/StreetTownKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A sign that notes where it stands and what it was told.
struct SignStandIn : CCreature {
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override {
        param = second;
        return CCreature::Spawn(px, py, first, slot, second);
    }
    uint32_t param = 0;
    std::vector<int> levels;
};

class WorkshopSigns : public test::StreetTown {
protected:
    static constexpr uint16_t kWorkshop = 3;
    void SetUp() override {
        StreetTown::SetUp();
        auto* house = new test::TestObject(nullptr, 90);
        house->data.index = kWorkshop;
        house->data.footprintLeft = 2;
        house->data.footprintRight = 3;
        house->data.strips.assign(4, SpriteFrame{0, 0, 16, 21});
        ASSERT_TRUE(view.GetObjects().Put(house, kWorkshop));
        view.GetObjects().Finalize();
        SetCreatureMaker(34, []() -> CCreature* { return new SignStandIn; });
        CLightningView::SetWarningSignSteps(
            {[](CCreature& sign, uint8_t level) { static_cast<SignStandIn&>(sign).levels.push_back(level); }, nullptr});
    }
    void TearDown() override {
        CLightningView::SetWarningSignSteps({});
        SetCreatureMaker(34, nullptr);
        StreetTown::TearDown();
    }
};

TEST_F(WorkshopSigns, ASignStandsOverTheMiddleOfTheBuildingAndASecondOnlyTakesTheLevel) {
    ASSERT_TRUE(view.PlaceObject(20, 40, 90, 0, 0));
    IsoTile anchor;
    ASSERT_TRUE(view.GetAnchorTile(20, 40, kLayerObjects, anchor));
    const uint32_t before = view.GetCreatures().GetHighestIndex();
    view.AddWorkshopWarning(20, 40, 128);
    const uint32_t slot = view.GetCreatures().GetHighestIndex();
    ASSERT_EQ(slot, before == 0 ? 1u : before + 1);
    auto* sign = static_cast<SignStandIn*>(view.GetCreatures().GetAt(uint16_t(slot)));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->param, 40u * 65536 + 20);
    EXPECT_EQ(sign->levels, std::vector<int>{128});
    // Anchor corner one tile right and a row-step down, then half of three
    // steps down-right and two down-left, ten pixels up.
    int32_t ax = 0, ay = 0;
    view.TileToPixel(&anchor, &ax, &ay);
    const int32_t x = sign->x >> 16, y = sign->y >> 16;
    EXPECT_EQ(x, ax + 34 + 17 / 2);
    EXPECT_EQ(y, ay + 11 + 11 * 5 / 2 - 10);

    view.AddWorkshopWarning(20, 40, 30);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), slot);
    EXPECT_EQ(sign->levels, (std::vector<int>{128, 30}));
    // No building at the tile: no sign.
    view.AddWorkshopWarning(5, 5, 30);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), slot);
}

} // namespace
} // namespace velmora
