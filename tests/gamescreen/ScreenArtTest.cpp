// The game screen's art on the generated data set: the town's building
// count at the right end of the top bar stands on plain oak, where no brass
// corner of the frame covers it; the ship menu's condition figure has its
// icon to stand under; at every screen size the sea overview shows whole
// inside its frame, clear of the other pieces and the views, and the bag
// and the dial share the row above it.
#include "gamescreen/DataSetGame.h"

#include "2DLib/KestrelButton.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"

#include <algorithm>
#include <cstdint>
#include <string>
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

Rect DrawnArea(const CDrawable& d) {
    const int x = d.GetX() + d.GetOffsetX(), y = d.GetY() + d.GetOffsetY();
    return Rect{x, y, x + d.GetWidth(), y + d.GetHeight()};
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string Text(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The overview keeps its size at every screen size: the panel right of the
// vertical bar and the map frame are made for it. Its picture is covered by
// no frame piece, the map frame's four pieces close round it exactly, the
// command bar hangs below it and the chart and town view end left of it.
TEST_F(ScreenArtTest, TheOverviewShowsWholeInItsFrameAtEverySize) {
    ASSERT_TRUE(screen.Init());
    CSeaMap* seaMap = FindWindow<CSeaMap>();
    ASSERT_NE(seaMap, nullptr);
    ASSERT_TRUE(seaMap->HasPicture());
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        g_ScreenWidth = width;
        g_ScreenHeight = height;
        screen.LayoutFrame();
        const Rect map = DrawnArea(*seaMap);
        EXPECT_EQ(map.Width(), 260 + CSeaMap::kExtraWidth);
        EXPECT_EQ(map.Height(), 227 + CSeaMap::kExtraHeight);
        EXPECT_TRUE(map.left >= 0 && map.top >= 0 && map.right <= width && map.bottom <= height) << Text(map);
        const Rect picture{map.left + CSeaMap::kPictureLeft, map.top + CSeaMap::kPictureTop,
                           map.left + CSeaMap::kPictureLeft + 260, map.top + CSeaMap::kPictureTop + 227};

        Rect frame{1 << 20, 1 << 20, -1, -1};
        for (int i = 0; i < CGameScreen::kMapFrameCount; ++i) {
            const Rect piece = DrawnArea(screen.GetMapFrame(i));
            EXPECT_FALSE(Overlap(piece, picture)) << "map frame piece " << i << " " << Text(piece);
            frame = {std::min(frame.left, piece.left), std::min(frame.top, piece.top),
                     std::max(frame.right, piece.right), std::max(frame.bottom, piece.bottom)};
        }
        EXPECT_EQ(frame, map) << "the map frame " << Text(frame) << " round the overview " << Text(map);
        for (int i = 0; i < CGameScreen::kFramePieceCount; ++i) {
            const CDrawable& piece = screen.GetFramePiece(i);
            if (screen.IndexOfChild(&piece) < 0) continue;
            EXPECT_FALSE(Overlap(DrawnArea(piece), map)) << "frame piece " << i << " " << Text(DrawnArea(piece));
            EXPECT_LE(DrawnArea(piece).right, width) << "frame piece " << i;
        }
        EXPECT_GE(DrawnArea(screen.GetFramePiece(CGameScreen::kHorizontalBar)).top, map.bottom);
        ASSERT_NE(FindWindow<CNavMap>(), nullptr);
        EXPECT_LE(DrawnArea(*FindWindow<CNavMap>()).right, map.left);
        EXPECT_LE(screen.GetViewWidth(), map.left);
    }
}

// The bag and the dial share the upper-right piece's one row: at every
// size both lie on it, apart, and clear of the town's houses button at its
// left corner.
TEST_F(ScreenArtTest, TheBagAndTheDialLieApartOnTheUpperRightPiece) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
    ASSERT_TRUE(screen.GetMoneyAnim() && screen.GetDateAnim());
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        g_ScreenWidth = width;
        g_ScreenHeight = height;
        screen.LayoutFrame();
        const Rect piece = DrawnArea(screen.GetFramePiece(CGameScreen::kTopRight));
        const Rect bag = DrawnArea(*screen.GetMoneyAnim()), dial = DrawnArea(*screen.GetDateAnim());
        const Rect houses = DrawnArea(screen.GetButton(CGameScreen::kHousesBtn));
        for (const Rect& r : {bag, dial})
            EXPECT_TRUE(r.left >= piece.left && r.top >= piece.top && r.right <= piece.right && r.bottom <= piece.bottom)
                << Text(r) << " off the piece " << Text(piece);
        EXPECT_FALSE(Overlap(bag, houses)) << "the bag " << Text(bag) << " under the houses button " << Text(houses);
        EXPECT_FALSE(Overlap(bag, dial)) << Text(bag) << " " << Text(dial);
    }
}

} // namespace
} // namespace velmora
