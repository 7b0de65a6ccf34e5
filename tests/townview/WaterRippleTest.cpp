// The water ripples on their own buffers: how one poke spreads and dies out,
// the full active list, pokes at the field's edges, scrolling through the
// ring of planes against a plain array, and the refraction of a known
// picture against a per-pixel reference.
#include "townview/WaterRipple.h"

#include "kit/GraphicsLibrary.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/rdxcore/RdxApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using Block = std::pair<int, int>;

std::vector<Block> ActiveBlocks(const CWaterRipple& w) {
    std::vector<Block> blocks;
    for (int i = 0; i < w.ActiveCount(); ++i) blocks.emplace_back(w.Active(i).bx, w.Active(i).by);
    return blocks;
}

// Whether any pixel of the rectangle is in the clipper's region.
bool Dirty(int clipper, const Rect& r) {
    rdx_SetActiveClipper(clipper);
    const RdxRect inside{r.left, r.top, r.right, r.bottom};
    return rdx_IsRectInClippingRegion(&inside) != 0;
}

// A poke on a block's top-left cell raises its eight neighbours to a
// quarter; the block wakes the one above, then the one to the left, and
// those wake the corner block, all in the same step. Then the rings spread
// and die out: every block comes to rest, is redrawn once more, and after
// that the still water asks for nothing.
TEST(WaterRipple, OnePokeSpreadsIntoItsNeighboursAndDiesOut) {
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    CWaterRipple water;
    water.Resize(64, 64);
    water.Poke(16, 16, 255);
    EXPECT_EQ(water.CurrentAt(16, 16), 255);
    ASSERT_EQ(ActiveBlocks(water), (std::vector<Block>{{2, 2}}));
    water.Step();
    EXPECT_EQ(ActiveBlocks(water), (std::vector<Block>{{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
    for (int y = 15; y <= 17; ++y)
        for (int x = 15; x <= 17; ++x)
            EXPECT_EQ(water.CurrentAt(x, y), (x == 16 && y == 16) ? 0 : 63) << x << "," << y;
    EXPECT_EQ(water.ShownAt(16, 16), 255) << "the picture shows the step's input";
    EXPECT_EQ(water.CurrentAt(18, 16), 0);

    const int clipper = rdx_GetRectClipper();
    const int mode = rdx_Set2dClippingMode(kRdxClipRegion);
    const Rect all{0, 0, 64, 64};
    bool retiredSeen = false;
    int steps = 0;
    while (water.ActiveCount() > 0 && steps < 5000) {
        water.Step();
        ++steps;
        for (int i = 0; i < water.ActiveCount(); ++i) ASSERT_LE(water.Active(i).bx, 7);
        if (water.RetiredCount() > 0) {
            retiredSeen = true;
            const auto& r = water.Retired(0);
            rdx_SetActiveClipper(clipper);
            rdx_ResetClipper();
            water.AddDirtyRects(clipper, 0, 0, all);
            EXPECT_TRUE(Dirty(clipper, {8 * r.bx, 8 * r.by, 8 * r.bx + 8, 8 * r.by + 8})) << "redrawn once more";
        }
    }
    ASSERT_EQ(water.ActiveCount(), 0) << "the water calms within " << steps << " steps";
    EXPECT_TRUE(retiredSeen);
    EXPECT_GT(steps, 10) << "the rings spread for a while";
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(water.CurrentAt(x, y), 0) << x << "," << y;
    water.Step();
    EXPECT_EQ(water.RetiredCount(), 0);
    rdx_SetActiveClipper(clipper);
    rdx_ResetClipper();
    water.AddDirtyRects(clipper, 0, 0, all);
    EXPECT_FALSE(Dirty(clipper, all)) << "still water is not redrawn";
    rdx_Set2dClippingMode(mode);
    rdx_FreeRectClipper(clipper);
}

// A step of stirred water over a field whose right and bottom blocks are
// ragged (a screen size that is no multiple of 8) equals the plain per-cell
// formula: a quarter of the eight neighbours less the cell's height two
// steps back, damped by 1/128 and clamped; the field's border counts as
// still water. The blocks left with any height stay active.
TEST(WaterRipple, AStepOfARaggedFieldEqualsThePerCellFormula) {
    constexpr int W = 21, H = 13;
    CWaterRipple water;
    water.Resize(W, H);
    for (int by = 0; by * 8 < H; ++by)
        for (int bx = 0; bx * 8 < W; ++bx) water.Poke(8 * bx, 8 * by, 1);
    std::mt19937 rng(7);
    std::vector<int> cur(size_t(W + 2) * (H + 2), 0), prev(size_t(W) * H, 0);
    auto c = [&](int x, int y) -> int& { return cur[size_t(y + 1) * (W + 2) + size_t(x + 1)]; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Mostly calm, with a few steep crests and a block left level.
            const bool level = x < 9 && y < 9;
            c(x, y) = level ? 0 : int(rng() % 4 == 0 ? rng() % 256 : rng() % 8);
            prev[size_t(y) * W + size_t(x)] = level ? 0 : int(rng() % 256);
            water.SetCurrent(x, y, uint8_t(c(x, y)));
            water.SetPrevious(x, y, uint8_t(prev[size_t(y) * W + size_t(x)]));
        }
    water.Step();
    int stirredBlocks = 0;
    for (int by = 0; by * 8 < H; ++by)
        for (int bx = 0; bx * 8 < W; ++bx) {
            int sum = 0;
            for (int y = 8 * by; y < std::min(8 * by + 8, H); ++y)
                for (int x = 8 * bx; x < std::min(8 * bx + 8, W); ++x) {
                    const int s = c(x - 1, y - 1) + c(x, y - 1) + c(x + 1, y - 1) + c(x - 1, y) + c(x + 1, y) +
                                  c(x - 1, y + 1) + c(x, y + 1) + c(x + 1, y + 1);
                    int g = (s >> 2) - prev[size_t(y) * W + size_t(x)];
                    g -= g >> 7;
                    const int h = std::clamp(g, 0, 255);
                    ASSERT_EQ(water.CurrentAt(x, y), h) << x << "," << y;
                    sum += h;
                }
            stirredBlocks += sum != 0;
        }
    EXPECT_EQ(water.ActiveCount(), stirredBlocks);
    EXPECT_EQ(water.RetiredCount(), 6 - stirredBlocks);
    EXPECT_GE(water.RetiredCount(), 1) << "the level block comes to rest";
}

// 4000 pokes fill the list; a further poke is dropped. Pokes on the bottom-
// right cells wake the row below, whose wakes are dropped but keep their
// bits for the rest of the step.
TEST(WaterRipple, TheActiveListHoldsAtMost4000AndADroppedWakeKeepsItsBit) {
    CWaterRipple water;
    water.Resize(640, 528); // 80 x 66 blocks
    for (int by = 0; by < 50; ++by)
        for (int bx = 0; bx < 80; ++bx) water.Poke(8 * bx + 7, 8 * by + 7, 255);
    ASSERT_EQ(water.ActiveCount(), CWaterRipple::kMaxActive);
    water.Poke(3, 8 * 60 + 3, 255);
    EXPECT_EQ(water.ActiveCount(), CWaterRipple::kMaxActive) << "a poke beyond the list is dropped";
    water.Step();
    EXPECT_EQ(water.ActiveCount(), CWaterRipple::kMaxActive);
    for (int i = 0; i < water.ActiveCount(); ++i) ASSERT_LT(water.Active(i).by, 50);
    for (int bx : {0, 41, 79}) EXPECT_TRUE(water.BitSet(water.BitOf(bx, 50))) << bx;
    EXPECT_FALSE(water.BitSet(water.BitOf(0, 51)));
}

// A poke lands on the field's nearest edge cell, with the fine scroll
// offset added first.
TEST(WaterRipple, PokesOutsideTheFieldLandOnTheNearestEdgeCell) {
    struct Case {
        int fineX, x, y;
        int cellX, cellY;
    } const cases[] = {
        {0, -5, -5, 0, 0}, {0, 1000, 3, 39, 3}, {0, 3, 1000, 3, 23}, {0, 39, 23, 39, 23}, {5, 36, 2, 39, 2}, {5, -9, 2, 0, 2},
    };
    for (const Case& c : cases) {
        CWaterRipple water;
        water.Resize(40, 24);
        water.Scroll(c.fineX, 0);
        ASSERT_EQ(water.FineX(), c.fineX);
        water.Poke(c.x, c.y, 200);
        EXPECT_EQ(water.CurrentAt(c.cellX, c.cellY), 200) << c.x << "," << c.y;
        ASSERT_EQ(water.ActiveCount(), 1);
        EXPECT_EQ(water.Active(0).bx, c.cellX / 8);
        EXPECT_EQ(water.Active(0).by, c.cellY / 8);
        EXPECT_EQ(water.Active(0).bit, water.BitOf(c.cellX / 8, c.cellY / 8));
    }
}

// The field follows the view's scroll: the part below a block stays in the
// fine offset, whole blocks move the heights and the active blocks.
TEST(WaterRipple, AScrollKeepsTheFineOffsetAndMovesWholeBlocks) {
    CWaterRipple water;
    water.Resize(64, 48);
    water.Poke(10, 10, 200);
    water.Scroll(-3, 0);
    EXPECT_EQ(water.FineX(), 5);
    EXPECT_EQ(water.FineY(), 0);
    EXPECT_EQ(water.CurrentAt(18, 10), 200) << "the content moves one block";
    EXPECT_EQ(water.CurrentAt(10, 10), 0);
    ASSERT_EQ(ActiveBlocks(water), (std::vector<Block>{{2, 1}}));
    EXPECT_EQ(water.Active(0).bit, water.BitOf(2, 1));
    // On screen the cell stays where the view scrolled it: 3 pixels right.
    water.Scroll(64, 0);
    EXPECT_EQ(water.ActiveCount(), 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(water.CurrentAt(x, y), 0) << "a whole field's scroll clears the water";
}

// Many random scrolls send the planes round the ring again and again; the
// heights always equal two plain arrays moved and zeroed the same way.
TEST(WaterRipple, ScrollsThroughTheRingEqualAPlainArrayMovedAlike) {
    constexpr int W = 37, H = 29;
    CWaterRipple water;
    water.Resize(W, H);
    std::mt19937 rng(1234);
    using Grid = std::vector<int>;
    Grid cur(W * H), prev(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            cur[y * W + x] = int(rng() % 256);
            prev[y * W + x] = int(rng() % 256);
            water.SetCurrent(x, y, uint8_t(cur[y * W + x]));
            water.SetPrevious(x, y, uint8_t(prev[y * W + x]));
        }
    auto move = [&](Grid& g, int sx, int sy) {
        Grid moved(W * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int ox = x + sx, oy = y + sy;
                if (ox >= 0 && ox < W && oy >= 0 && oy < H) moved[y * W + x] = g[oy * W + ox];
            }
        g = moved;
    };
    int fineX = 0, fineY = 0;
    for (int i = 0; i < 1500; ++i) {
        const int dx = int(rng() % 41) - 20, dy = int(rng() % 41) - 20;
        const int tx = fineX + dx, ty = fineY + dy;
        fineX = ((tx % 8) + 8) % 8;
        fineY = ((ty % 8) + 8) % 8;
        move(cur, tx - fineX, ty - fineY);
        move(prev, tx - fineX, ty - fineY);
        water.Scroll(dx, dy);
        ASSERT_EQ(water.FineX(), fineX);
        ASSERT_EQ(water.FineY(), fineY);
        if (i % 100 == 99) // new heights now and then, so not everything scrolls away
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; x += 3) {
                    cur[y * W + x] = int(rng() % 256);
                    water.SetCurrent(x, y, uint8_t(cur[y * W + x]));
                }
        for (int y = -1; y <= H; ++y)
            for (int x = -1; x <= W; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < W && y < H;
                ASSERT_EQ(water.CurrentAt(x, y), inside ? cur[y * W + x] : 0) << i << ": " << x << "," << y;
                ASSERT_EQ(water.PreviousAt(x, y), inside ? prev[y * W + x] : 0) << i << ": " << x << "," << y;
            }
    }
}

// The refraction of a known height field over a known picture, with a fine
// offset, a clip and a surface wider than the field, equals the plain
// per-pixel formula applied in the same order; nothing outside the surface
// is read or written. A new size between two frames is drawn at its own pitch.
TEST(WaterRipple, TheRenderEqualsThePerPixelFormulaAndStaysInsideTheSurface) {
    constexpr int W = 24, H = 16, kPitch = W * 4 + 12, kGuard = 64;
    CWaterRipple water;
    water.Resize(W, H);
    water.Scroll(3, 2); // fine offset only: nothing moves
    ASSERT_EQ(water.FineX(), 3);
    ASSERT_EQ(water.FineY(), 2);
    std::mt19937 rng(99);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 3; ++bx)
            if (bx != 1 || by != 0) water.Poke(8 * bx - 3, 8 * by - 2, 1); // five blocks, the top middle one still
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) water.SetPrevious(x, y, uint8_t(rng() % 256));
    std::vector<uint8_t> surface(kGuard + kPitch * H + kGuard);
    for (uint8_t& b : surface) b = uint8_t(rng() % 256);
    const std::vector<uint8_t> original = surface;
    std::vector<uint8_t> expected = surface;
    const Rect clip{2, 1, 20, 15};
    uint8_t* base = expected.data() + kGuard;
    auto shown = [&](int x, int y) { return int(water.ShownAt(x, y)); };
    for (int i = 0; i < water.ActiveCount(); ++i) {
        const int bx = water.Active(i).bx, by = water.Active(i).by;
        for (int gy = 8 * by; gy < 8 * by + 8; ++gy)
            for (int gx = 8 * bx; gx < 8 * bx + 8; ++gx) {
                const int px = gx - 3, py = gy - 2;
                if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
                const int h = shown(gx, gy), dy = shown(gx, gy + 1) - h, dx = (shown(gx + 1, gy) - h) / 4;
                const int sx = std::clamp(px + 2 * dx, 0, W - 1), sy = std::clamp(py + dy / 2, 0, H - 1);
                for (int c = 0; c < 3; ++c)
                    base[py * kPitch + px * 4 + c] = uint8_t(std::clamp(base[sy * kPitch + sx * 4 + c] - dy, 0, 255));
            }
    }
    water.Render(surface.data() + kGuard, 0, 0, clip, kPitch);
    EXPECT_EQ(water.Pitch(), kPitch);
    EXPECT_EQ(surface, expected);
    EXPECT_NE(surface, original);

    // A mode switch: the next render reads and writes only the new surface
    // (an exact buffer, so any stray byte shows under the address checker).
    water.Resize(16, 8);
    EXPECT_EQ(water.Pitch(), 0) << "the tables wait for the next render";
    water.Poke(15, 7, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) water.SetPrevious(x, y, uint8_t(rng() % 256));
    std::vector<uint8_t> small(16 * 4 * 8, 128);
    water.Render(small.data(), 0, 0, Rect{0, 0, 1000, 1000}, 16 * 4);
    EXPECT_EQ(water.Pitch(), 16 * 4);
    EXPECT_NE(std::count(small.begin(), small.end(), 128), std::ptrdiff_t(small.size()));
}

} // namespace
} // namespace velmora
