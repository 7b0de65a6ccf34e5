// The generated town maps: every layout's map reads whole, names only
// objects of the object list, and lays the layout's building grid inside it
// where the grid's cells say: its water on the map's water, its free ground
// on land.
#include "townview/ObjectFile.h"
#include "townview/StdObj.h"
#include "townview/TownMapFile.h"

#include "2DLib/ArchiveStream.h"
#include "world/TownGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora {
namespace {

constexpr uint8_t kWaterType = 14;

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedTownMaps, EachLayoutsGridLiesInItsMapOnMatchingGround) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    // The type of every listed object, by its index.
    std::vector<uint8_t> types(1, 0);
    const std::vector<uint8_t> list = Bytes("iso/objects/files.lst");
    for (size_t at = 0; at < list.size();) {
        size_t end = at;
        while (end < list.size() && list[end]) ++end;
        const std::string path = "iso/objects/" + std::string(list.begin() + long(at), list.begin() + long(end));
        CArchiveStream stream;
        ASSERT_TRUE(stream.Open(path.c_str())) << path;
        uint16_t index = 0;
        int32_t type = 0;
        const bool read = ReadObjectIndex(stream, index) && ReadObjectType(stream, type);
        stream.Close();
        ASSERT_TRUE(read) << path;
        if (types.size() <= index) types.resize(index + 1u, 0);
        types[index] = uint8_t(type);
        at = end + 1;
    }
    std::vector<uint32_t> layouts;
    for (uint32_t n = 0; n < 40; ++n) layouts.push_back(n);
    for (uint32_t n = 251; n <= 254; ++n) layouts.push_back(n);
    for (uint32_t n : layouts) {
        SCOPED_TRACE(n);
        TownMapData map;
        ASSERT_EQ(ParseTownFile(Bytes("iso/maps/" + std::to_string(n) + ".map"), uint32_t(types.size() - 1), map), "");
        CTownGrid grid;
        ASSERT_TRUE(grid.LoadTow(n));
        ASSERT_TRUE(map.hasGridOffset);
        ASSERT_GE(map.gridCol, 0);
        ASSERT_GE(map.gridRow, 0);
        ASSERT_LE(uint32_t(map.gridCol + grid.rows), map.width);
        ASSERT_LE(uint32_t(map.gridRow + grid.cols), map.height);
        for (uint32_t cell : map.ground) ASSERT_NE(types[(cell & 0xFFFF)], 0) << "every cell has ground";
        int wrong = 0;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) {
                const uint8_t v = grid.Cell(r, c);
                const size_t at = size_t(c + map.gridRow) * map.width + size_t(r + map.gridCol);
                const bool water = types[(map.ground[at] & 0xFFFF)] == kWaterType;
                if (v == grid::kWater) wrong += !water;
                if (v & grid::kFree && v < grid::kOccupied) wrong += water;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_LT(map.startCol, int32_t(map.width));
        EXPECT_LT(map.startRow, int32_t(map.height));
    }
    std::filesystem::current_path(old);
}

} // namespace
} // namespace velmora
