// The map files of a place: both forms of the town file, the grid offset
// rule, and damaged files of every kind refused with a reason.
#include "world/TownMapFile.h"

#include "common/ByteStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Builds small maps, spawn lists and lane lists in memory, writes them to bytes with the
// production writers and parses those bytes back, so no file on disk is needed. The refusal tests
// either damage freshly written bytes or spell out the words by hand. An empty string from a
// parser means success and any other text is the reason for refusal. Output variables are filled
// with junk before many parses, so a parser that leaves old values behind fails the test.
TownMapData SmallMap(bool withOffset) {
    TownMapData m;
    m.width = 3;
    m.height = 2;
    m.ground = {1, 2, 3, 4, 5, 6};
    // Six cells, row by row, for the 3 x 2 map. The low 16 bits of the third cell are 9, which
    // still parses with a table of 9 objects; the high bits do not count towards that limit.
    m.objects = {0, 0, 0x07FF0009, 0, 0, 0};
    m.startCol = 2;
    m.startRow = 1;
    m.hasGridOffset = withOffset;
    // The form without an offset must read back as 0, 0, so the expected values are set to that
    // here.
    m.gridCol = withOffset ? -4 : 0;
    m.gridRow = withOffset ? 11 : 0;
    return m;
}

TEST(TownMapFile, BothFormsRoundTripAndGiveTheirGridOffset) {
    for (bool withOffset : {false, true}) {
        SCOPED_TRACE(withOffset);
        const TownMapData in = SmallMap(withOffset);
        const std::vector<uint8_t> bytes = WriteTownFile(in);
        // Each of the 6 cells takes 4 bytes of ground and 4 of object. The short form is thus 18 +
        // 48 = 66 bytes and the long one 26 + 48 = 74.
        ASSERT_EQ(bytes.size(), (withOffset ? 26u : 18u) + 8u * 6);
        TownMapData out;
        ASSERT_EQ(ParseTownFile(bytes, 9, out), "");
        EXPECT_EQ(out.ground, in.ground);
        EXPECT_EQ(out.objects, in.objects);
        EXPECT_EQ(out.startCol, 2);
        EXPECT_EQ(out.startRow, 1);
        EXPECT_EQ(out.gridCol, in.gridCol);
        EXPECT_EQ(out.gridRow, in.gridRow);
        // Starting from 99 shows that the header parser writes zeros itself when the file carries
        // no offset.
        int32_t col = 99, row = 99;
        ASSERT_EQ(ParseTownFileHeader(bytes, col, row), "");
        EXPECT_EQ(col, in.gridCol);
        EXPECT_EQ(row, in.gridRow);
    }
}

// Sets the u32 at `at` of a good file.
std::function<void(std::vector<uint8_t>&)> Poke(size_t at, uint32_t value) {
    // Captures by value, because the returned function runs after Poke's arguments are gone. The
    // bytes go in lowest first, so 0x10000 becomes 00 00 01 00; all four must lie inside the
    // vector.
    return [=](std::vector<uint8_t>& b) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
}

TEST(TownMapFile, DamagedTownFilesAreRefused) {
    struct Cut {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint32_t objectCount;
        bool headerRefuses;
    };
    // Width sits at byte 2, height at 6, ground at 10 and objects at 10 + 24 = 34, so 34 + 8 hits
    // the third object. 0x10000 squared is 2^32, which wraps to 0 in 32 bits; 0xFFFF squared still
    // fits, but not once multiplied by 8 bytes a cell.
    const Cut cuts[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }, 9, true},
        {"one byte long", [](auto& b) { b.push_back(0); }, 9, true},
        {"an offset cut in half", [](auto& b) { b.resize(b.size() + 4); }, 9, true},
        {"shorter than the header", [](auto& b) { b.resize(9); }, 9, true},
        {"zero width", Poke(2, 0), 9, true},
        {"a width beyond 16 bits", Poke(2, 0x10000), 9, true},
        {"W x H overflowing 32 bits", [](auto& b) { Poke(2, 0x10000)(b), Poke(6, 0x10000)(b); }, 9, true},
        {"W x H of 2^32 - 2^17 + 1 cells", [](auto& b) { Poke(2, 0xFFFF)(b), Poke(6, 0xFFFF)(b); }, 9, true},
        {"a height that does not match the length", Poke(6, 3), 9, true},
        {"a ground index beyond the table", Poke(10, 10), 9, false},
        {"an object index beyond the table", Poke(10 + 24 + 8, 0x07FF000A), 9, false},
        {"an index beyond an empty table", [](auto&) {}, 0, false},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        std::vector<uint8_t> bytes = WriteTownFile(SmallMap(true));
        cut.damage(bytes);
        TownMapData out;
        // A leftover width proves that a refused parse clears the result.
        out.width = 7;
        EXPECT_NE(ParseTownFile(bytes, cut.objectCount, out), "");
        EXPECT_EQ(out.width, 0u);
        EXPECT_TRUE(out.ground.empty() && out.objects.empty());
        int32_t col = 5, row = 5;
        // The header parser checks length and dimensions but not cell indices, so the three index
        // cases still pass it.
        EXPECT_EQ(ParseTownFileHeader(bytes, col, row).empty(), !cut.headerRefuses);
        if (cut.headerRefuses) {
            EXPECT_EQ(std::pair(col, row), std::pair(0, 0));
        }
    }
}

TEST(TownMapFile, SpawnAndPathListsRoundTrip) {
    SpawnLists spawn;
    spawn[0] = {{1, 2}, {3, 4}};
    spawn[4] = {{-1, 7}};
    SpawnLists spawnOut;
    ASSERT_EQ(ParseSpawnFile(WriteSpawnFile(spawn), spawnOut), "");
    EXPECT_EQ(spawnOut, spawn);

    PathLists paths;
    // Seven points is a length the format accepts for this kind; eight are refused in the damage
    // test.
    paths[0] = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}, {{9, 9}, {9, 10}}};
    paths[1] = {{{1, 1}}, {{2, 2}, {2, 3}}, {{3, 3}}};
    paths[4] = {{{4, 4}}, {{5, 5}}, {{6, 6}}};
    PathLists pathsOut;
    ASSERT_EQ(ParsePathFile(WritePathFile(paths), pathsOut), "");
    EXPECT_EQ(pathsOut, paths);

    // A lane of one point has no heading: it is dropped, other kinds keep theirs.
    PathLists withStub = paths;
    // Placed between the two good lanes, so dropping it must also keep their order.
    withStub[0].insert(withStub[0].begin() + 1, std::vector<TownPoint>{{8, 8}});
    ASSERT_EQ(ParsePathFile(WritePathFile(withStub), pathsOut), "");
    EXPECT_EQ(pathsOut, paths);
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    ByteWriter w;
    for (uint32_t v : words) w.U32(v);
    return w.Take();
}

TEST(TownMapFile, DamagedSpawnAndPathFilesAreRefused) {
    struct Cut {
        const char* what;
        std::vector<uint8_t> bytes;
        bool spawn;
    };
    PathLists longLane;
    longLane[0] = {std::vector<TownPoint>(8)};
    PathLists manyLanes;
    // Two points each, so that the lanes are not dropped as stubs before their number matters.
    manyLanes[0].assign(256, std::vector<TownPoint>(2));
    std::vector<uint8_t> trailing = Words({1, 1, 5, 5});
    trailing.push_back(0);
    // A spawn record is kind, count, then x and y per point. A path record is kind and lane count,
    // then each lane's own point count before its points: {1, 1, 2, 0, 0} promises two points and
    // holds one.
    const Cut cuts[] = {
        {"a spawn kind of 5", Words({5, 1, 0, 0}), true},
        {"a spawn count beyond the end", Words({1, 2, 0, 0}), true},
        {"a spawn count near 2^32", Words({1, 0xFFFFFFFF, 0, 0}), true},
        {"a spawn record cut short", Words({1}), true},
        {"a byte after the last spawn record", trailing, true},
        {"a path kind of 6", Words({6, 1, 1, 0, 0}), false},
        {"a path count beyond the end", Words({1, 3, 1, 0, 0}), false},
        {"a point count beyond the end", Words({1, 1, 2, 0, 0}), false},
        {"a point count near 2^32", Words({2, 1, 0xFFFFFFFF, 0, 0}), false},
        {"a harbour lane of 8 points", WritePathFile(longLane), false},
        {"256 harbour lanes", WritePathFile(manyLanes), false},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        if (cut.spawn) {
            SpawnLists out;
            // Stale entries must be gone after the refusal, not merely left unextended.
            out[0].resize(3);
            EXPECT_NE(ParseSpawnFile(cut.bytes, out), "");
            EXPECT_EQ(out, SpawnLists{});
        } else {
            PathLists out;
            out[1].resize(3);
            EXPECT_NE(ParsePathFile(cut.bytes, out), "");
            EXPECT_EQ(out, PathLists{});
        }
    }
}

} // namespace
} // namespace velmora
