// The game screen's art on the generated data set: the town's building
// count at the right end of the top bar stands on plain oak, where no brass
// corner of the frame covers it; the ship menu's condition figure has its
// icon to stand under.
#include "gamescreen/DataSetGame.h"

#include "2DLib/KestrelButton.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "gamescreen/GameWindows.h"

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

using ScreenArtTest = test::DataSetGameFixture;

bool IsFrameBrass(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 170 && g > 120 && r - b > 80;
}

TEST_F(ScreenArtTest, TheBuildingCountStandsOnPlainOak) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
    const CKestrelButton& houses = screen.GetButton(CGameScreen::kHousesBtn);
    ASSERT_TRUE(houses.IsVisible());
    // The count is right-aligned against the houses button: the strip left
    // of the button, as high as the top bar, is where its figures go.
    const int right = houses.GetX() + houses.GetOffsetX();
    constexpr int kStrip = 16, kBarHeight = 40;
    int brass = 0;
    for (uint32_t p : FramePixels(right - kStrip, 0, kStrip, kBarHeight)) brass += IsFrameBrass(p) ? 1 : 0;
    EXPECT_EQ(brass, 0) << "a brass corner lies under the building count";
}

// The information line writes each figure one icon height below its icon;
// without the condition icon its figure would sit on the line's icons.
TEST_F(ScreenArtTest, TheConditionFigureHasItsIcon) {
    ASSERT_TRUE(screen.Init());
    constexpr size_t kHealthIcon = 6;
    const CPackedTexture* icon = g_FleetIcons[kHealthIcon];
    ASSERT_NE(icon, nullptr);
    int texture = 0;
    FrameRect r;
    ASSERT_TRUE(icon->GetFrame(0, &texture, r));
    EXPECT_GT(r.height, 8);
    EXPECT_GT(r.width, 8);
}

} // namespace
} // namespace velmora
