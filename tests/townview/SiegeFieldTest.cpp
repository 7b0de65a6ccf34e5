// The besieging army's distance field on a grid of its own: seeds, step
// costs, the strict penalty, the queue's growth, and blocking a tile that
// cuts a part of the map off.
#include "townview/SiegeField.h"

#include "world/TileGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// What the grid says of a tile: blocked, open, or refused only by the
// strict test (a field the burning army must not cross).
enum FieldGround : uint8_t { kFieldWall, kFieldOpen, kFieldStrictOnly };

class FieldGrid : public ISiegeTiles {
public:
    FieldGrid(int32_t w, int32_t h, FieldGround fill) : w(w), h(h), tiles(size_t(w) * size_t(h), fill) {}
    int32_t Width() const override { return w; }
    int32_t Height() const override { return h; }
    bool IsPassable(int32_t x, int32_t y, bool strictTest) const override {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const FieldGround g = tiles[size_t(y) * size_t(w) + size_t(x)];
        return g == kFieldOpen || (g == kFieldStrictOnly && !strictTest);
    }
    bool IsStrict() const override { return strict; }
    void Set(int32_t x, int32_t y, FieldGround g) { tiles[size_t(y) * size_t(w) + size_t(x)] = g; }

    int32_t w, h;
    std::vector<FieldGround> tiles;
    bool strict = false;
};

struct FieldTile {
    int32_t x, y;
};

FieldTile Walk(FieldTile t, uint8_t dir, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t c = uint32_t(t.x), r = uint32_t(t.y);
        StepTileCoords(c, r, dir);
        t = {int32_t(c), int32_t(r)};
    }
    return t;
}

constexpr uint8_t kDiagonals[] = {kDirUpRight, kDirDownRight, kDirDownLeft, kDirUpLeft};

TEST(SiegeFieldTest, APassableTargetIsOneStepAndItsNeighboursCostTwoOrThree) {
    FieldGrid grid(20, 40, kFieldOpen);
    grid.Set(10, 24, kFieldWall);
    CSiegeField field(grid);
    EXPECT_EQ(field.GetDistance(10, 20), 0xFFFF) << "no field yet";
    field.BuildDistanceField(10, 20, false);
    ASSERT_TRUE(field.IsValid());
    EXPECT_EQ(field.GetDistance(10, 20), 1);
    struct Case {
        uint8_t dir;
        uint16_t cell;
    } cases[] = {{kDirUpLeft, 4}, {kDirUpRight, 4}, {kDirDownRight, 4}, {kDirDownLeft, 4},
                 {kDirUp, 5},     {kDirRight, 5},   {kDirDown, 5},      {kDirLeft, 5}};
    for (const Case& c : cases) {
        const FieldTile t = Walk({10, 20}, c.dir, 1);
        SCOPED_TRACE(int(c.dir));
        EXPECT_EQ(field.GetDistance(t.x, t.y), 2);
        EXPECT_EQ(field.Cell(t.x, t.y), c.cell);
    }
    EXPECT_EQ(field.GetDistance(10, 24), 0x7FFF);
    EXPECT_EQ(field.GetDistance(-1, 3), 0xFFFF);
    EXPECT_EQ(field.GetDistance(20, 3), 0xFFFF);
    // Twelve rows down: six corner steps of one and a half, the wall on the
    // way passed by two edge steps (half a step more).
    EXPECT_EQ(field.GetDistance(10, 32), 10);
    EXPECT_EQ(field.Cell(10, 32), 2 + 5 * 3 + 4);
    field.Free();
    EXPECT_EQ(field.GetDistance(10, 20), 0xFFFF);
}

// A target inside a building: the seeds are the first passable tiles along
// the four diagonals, two rings out at most unless the search is wide.
TEST(SiegeFieldTest, ABuildingTargetSeedsAlongTheDiagonals) {
    struct Case {
        int buildingRings; // diagonal rings around the target that are walls
        bool wide;
        int seedRing; // 0: no seed
    } cases[] = {{1, false, 2}, {2, false, 0}, {2, true, 3}, {6, true, 7}, {1000, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buildingRings << (c.wide ? " wide" : ""));
        FieldGrid grid(40, 80, kFieldOpen);
        const FieldTile target{20, 40};
        grid.Set(target.x, target.y, kFieldWall);
        for (uint8_t d : kDiagonals)
            for (int r = 1; r <= c.buildingRings; ++r) {
                const FieldTile t = Walk(target, d, r);
                if (t.x >= 0 && t.y >= 0 && t.x < grid.w && t.y < grid.h) grid.Set(t.x, t.y, kFieldWall);
            }
        CSiegeField field(grid);
        field.BuildDistanceField(target.x, target.y, c.wide);
        ASSERT_TRUE(field.IsValid());
        for (uint8_t d : kDiagonals) {
            if (c.seedRing == 0) continue;
            const FieldTile seed = Walk(target, d, c.seedRing);
            EXPECT_EQ(field.Cell(seed.x, seed.y), CSiegeField::kSeed);
            const FieldTile inside = Walk(target, d, c.seedRing - 1);
            EXPECT_EQ(field.Cell(inside.x, inside.y), CSiegeField::kBlocked);
        }
        if (c.seedRing == 0) {
            EXPECT_EQ(field.QueueLength(), 0u);
            EXPECT_EQ(field.GetDistance(20, 0), 0xFFFF) << "nothing to walk to";
        } else {
            EXPECT_EQ(field.GetDistance(target.x, target.y), 0x7FFF);
            const FieldTile beside = Walk(Walk(target, kDirUpRight, c.seedRing), kDirUpRight, 1);
            EXPECT_EQ(field.GetDistance(beside.x, beside.y), 2);
        }
    }
}

// Fields only the strict test refuses are crossed at a penalty while the
// army burns its way in, and never otherwise.
TEST(SiegeFieldTest, PenaltiesAppearOnlyWhileTheStrictTestHolds) {
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        FieldGrid grid(30, 60, kFieldOpen);
        grid.strict = strict;
        // A band of fields across the map between the target and the far rows.
        for (int32_t y = 30; y < 34; ++y)
            for (int32_t x = 0; x < grid.w; ++x) grid.Set(x, y, kFieldStrictOnly);
        CSiegeField field(grid);
        field.BuildDistanceField(15, 10, false);
        EXPECT_NE(field.GetDistance(15, 58), 0xFFFF);
        uint16_t highest = 0;
        for (int32_t y = 0; y < grid.h; ++y)
            for (int32_t x = 0; x < grid.w; ++x)
                if (field.Cell(x, y) != CSiegeField::kBlocked) highest = std::max(highest, field.Cell(x, y));
        if (strict)
            EXPECT_GE(highest, 0x102);
        else
            EXPECT_LT(highest, 0x102);
    }
}

TEST(SiegeFieldTest, TheQueueGrowsByFiftyNodesAndIsFreedWhenEmpty) {
    FieldGrid grid(60, 10, kFieldOpen);
    CSiegeField field(grid);
    field.BuildDistanceField(0, 0, false);
    EXPECT_EQ(field.QueueCapacity(), CSiegeField::kQueueStep);
    for (int32_t x = 0; x < 50; ++x) field.PushTile(x, 4);
    EXPECT_EQ(field.QueueLength(), 51u);
    EXPECT_EQ(field.QueueCapacity(), 100);
    for (int32_t x = 0; x < 50; ++x) field.PushTile(x, 6);
    EXPECT_EQ(field.QueueCapacity(), 150);
    int32_t x = 0, y = 0, pops = 0;
    while (field.PopTile(x, y)) ++pops;
    EXPECT_EQ(pops, 101);
    EXPECT_EQ(field.QueueCapacity(), 0);
    field.PushTile(3, 3);
    EXPECT_EQ(field.QueueCapacity(), CSiegeField::kQueueStep);
}

// A room reached only through one tile: a tent on that tile leaves the room
// unreached (however large it is) and the rest of the field as it was.
TEST(SiegeFieldTest, BlockingTheOnlyWayInLeavesTheRoomUnreached) {
    FieldGrid grid(64, 200, kFieldOpen);
    const FieldTile door{5, 18};
    for (int32_t x = 0; x < grid.w; ++x) {
        if (x != door.x) grid.Set(x, 18, kFieldWall);
        grid.Set(x, 19, kFieldWall);
    }
    CSiegeField field(grid);
    field.BuildDistanceField(5, 2, false);
    const uint16_t far = field.GetDistance(60, 199);
    ASSERT_NE(far, 0xFFFF);
    const uint16_t outside = field.GetDistance(60, 16);
    const uint16_t atDoor = field.GetDistance(door.x, door.y);
    EXPECT_GT(far, atDoor);

    field.BlockTile(door.x, door.y);
    EXPECT_EQ(field.Cell(door.x, door.y), CSiegeField::kBlocked);
    for (const FieldTile& t : {FieldTile{5, 20}, FieldTile{30, 100}, FieldTile{60, 199}}) EXPECT_EQ(field.Cell(t.x, t.y), 0);
    EXPECT_EQ(field.GetDistance(60, 16), outside);
    // Asked again, the search runs and finds no way in.
    EXPECT_EQ(field.GetDistance(60, 199), 0xFFFF);
    EXPECT_EQ(field.Cell(60, 199), 0);
}

// A tent in the open: the tiles that walked through it find their way
// around, as a field built with the tent in place has them.
TEST(SiegeFieldTest, BlockingATileInTheOpenRepairsTheTilesBehindIt) {
    FieldGrid grid(30, 60, kFieldOpen);
    const FieldTile tent{15, 20};
    CSiegeField field(grid);
    field.BuildDistanceField(15, 10, false);
    ASSERT_NE(field.GetDistance(15, 59), 0xFFFF);
    field.BlockTile(tent.x, tent.y);

    grid.Set(tent.x, tent.y, kFieldWall);
    CSiegeField fresh(grid);
    fresh.BuildDistanceField(15, 10, false);
    for (int32_t y = 0; y < grid.h; ++y)
        for (int32_t x = 0; x < grid.w; ++x) {
            if (x == tent.x && y == tent.y) continue;
            ASSERT_EQ(field.GetDistance(x, y), fresh.GetDistance(x, y)) << x << "," << y;
        }
}

} // namespace
} // namespace velmora
