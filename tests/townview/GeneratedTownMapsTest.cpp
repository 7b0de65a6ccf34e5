// The generated places: every town, battle harbour and pirate nest reads
// whole (map, spawn points, paths), names only objects of the object list,
// and lays the layout's building grid inside its map where the grid's cells
// say: its water on the map's water, its free ground on land, its quays at
// the shore. Ships sail their lanes on open water to a berth at the shore;
// figures walk and stand on the ground their kind needs; each place has its
// ground shading with four winter looks. Streets, shore edges and jetties
// fit their neighbours. The fog picture tiles without a seam.
#include "townview/ObjectFile.h"
#include "townview/StdObj.h"
#include "world/TileGeometry.h"
#include "world/TownMapFile.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/ResourceTable.h"
#include "kit/GraphicsLibrary.h"
#include "world/TownGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr uint8_t kWaterType = 14;
constexpr uint8_t kQuaySite = 15;
constexpr uint8_t kBoardType = 10;
constexpr uint8_t kBoatType = 25;
constexpr uint8_t kJettyType = 24;
// The neighbours across a tile's edges (up-right, down-right, down-left,
// up-left) and at its corners (right, down, left, up).
constexpr uint8_t kEdgeDirs[4] = {kDirUpRight, kDirDownRight, kDirDownLeft, kDirUpLeft};
constexpr uint8_t kCornerDirs[4] = {kDirRight, kDirDown, kDirLeft, kDirUp};
// The scenery around a town: the board, trees (swaying scenery), fences,
// yard pieces, boats.
constexpr uint8_t kTreeType = 20;
constexpr uint8_t kSceneryTypes[] = {kBoardType, kTreeType, 13, 15, kBoatType};

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Place {
    uint32_t number, layout;
};

// Every place with files: the towns, their battle harbours, the nests.
std::vector<Place> Places() {
    std::vector<Place> places;
    for (uint32_t n = 0; n < 40; ++n) places.push_back({n, n});
    for (uint32_t n = 0; n < 40; ++n) places.push_back({n | kBattleHarbourBit, n});
    for (uint32_t n = 251; n <= 254; ++n) places.push_back({n, n});
    return places;
}

class GeneratedTownMaps : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        // The type and file name of every listed object, by its index.
        const std::vector<uint8_t> list = Bytes("iso/objects/files.lst");
        for (size_t at = 0; at < list.size();) {
            size_t end = at;
            while (end < list.size() && list[end]) ++end;
            const std::string name(list.begin() + long(at), list.begin() + long(end));
            const std::string path = "iso/objects/" + name;
            CArchiveStream stream;
            ASSERT_TRUE(stream.Open(path.c_str())) << path;
            uint16_t index = 0;
            int32_t type = 0;
            const bool read = ReadObjectIndex(stream, index) && ReadObjectType(stream, type);
            stream.Close();
            ASSERT_TRUE(read) << path;
            if (types.size() <= index) types.resize(index + 1u, 0), names.resize(index + 1u);
            types[index] = uint8_t(type);
            names[index] = name;
            at = end + 1;
        }
    }
    void TearDown() override { std::filesystem::current_path(m_old); }

    // A place's map, spawn and path files read as the view reads them: the
    // first refusal, or "" when all three load.
    std::string ReadPlace(const Place& place, TownMapData& map, SpawnLists& spawn, PathLists& paths) const {
        const std::string base = "iso/maps/" + std::to_string(place.number);
        std::string bad = ParseTownFile(Bytes(base + ".map"), uint32_t(types.size() - 1), map);
        if (bad.empty()) bad = ParseSpawnFile(Bytes(base + ".spw"), spawn);
        if (bad.empty()) bad = ParsePathFile(Bytes(base + ".nod"), paths);
        return bad;
    }

    bool Water(const TownMapData& map, int32_t col, int32_t row) const {
        return types[GroundAt(map, col, row)] == kWaterType;
    }
    // The sea, with the jetties standing in it (the road before a town's
    // walls has the jetties' type but lies on land).
    bool Sea(const TownMapData& map, int32_t col, int32_t row) const {
        return Water(map, col, row) || Ground(map, {col, row}, "jetty_");
    }
    bool Sand(const TownMapData& map, int32_t col, int32_t row) const {
        return Ground(map, {col, row}, "sand_") || Ground(map, {col, row}, "surf_");
    }
    bool Shore(const TownMapData& map, int32_t col, int32_t row) const {
        return Sea(map, col, row) || Sand(map, col, row);
    }
    // The neighbour of a tile; false off the map.
    static bool Step(const TownMapData& map, TownPoint& p, uint8_t dir) {
        uint32_t c = uint32_t(p.col), r = uint32_t(p.row);
        StepTileCoords(c, r, dir);
        if (c >= map.width || r >= map.height) return false;
        p = {int32_t(c), int32_t(r)};
        return true;
    }
    // The ground piece's name starts with `kind` ("earth_", "grass_", ...).
    bool Ground(const TownMapData& map, const TownPoint& p, const std::string& kind) const {
        return names[GroundAt(map, p.col, p.row)].rfind(kind, 0) == 0;
    }
    static uint32_t GroundAt(const TownMapData& map, int32_t col, int32_t row) {
        return map.ground[size_t(row) * map.width + size_t(col)] & 0xFFFF;
    }
    static uint32_t ObjectAt(const TownMapData& map, int32_t col, int32_t row) {
        return map.objects[size_t(row) * map.width + size_t(col)] & 0xFFFF;
    }
    bool Scenery(uint32_t index) const {
        return index && std::find(std::begin(kSceneryTypes), std::end(kSceneryTypes), types[index]) !=
                            std::end(kSceneryTypes);
    }
    static bool Inside(const TownMapData& map, const TownPoint& p) {
        return p.col >= 0 && p.row >= 0 && uint32_t(p.col) < map.width && uint32_t(p.row) < map.height;
    }

    std::vector<uint8_t> types = {0};
    std::vector<std::string> names = {""};

private:
    std::filesystem::path m_old;
};

TEST_F(GeneratedTownMaps, EachPlacesGridLiesInItsMapOnMatchingGround) {
    std::map<uint32_t, std::pair<int32_t, int32_t>> townOffsets;
    for (const Place& place : Places()) {
        SCOPED_TRACE(place.number);
        const std::vector<uint8_t> bytes = Bytes("iso/maps/" + std::to_string(place.number) + ".map");
        TownMapData map;
        ASSERT_EQ(ParseTownFile(bytes, uint32_t(types.size() - 1), map), "");
        CTownGrid grid;
        ASSERT_TRUE(grid.LoadTow(place.layout));
        // Maps above 192 store no offset: their grid lies at the corner.
        ASSERT_EQ(map.hasGridOffset, place.number <= kLastMapWithGridOffset);
        int32_t headerCol = -1, headerRow = -1;
        ASSERT_EQ(ParseTownFileHeader(bytes, headerCol, headerRow), "");
        EXPECT_EQ(std::pair(headerCol, headerRow), std::pair(map.gridCol, map.gridRow));
        if (place.number < 40) {
            townOffsets[place.number] = {map.gridCol, map.gridRow};
        } else if (place.number & kBattleHarbourBit && place.number <= kLastMapWithGridOffset) {
            EXPECT_NE(townOffsets[place.layout], std::pair(map.gridCol, map.gridRow)) << "a cut of its own";
        }
        // A battle harbour leaves the town's inland part off the map's left
        // edge; the seaward half of the grid, with the shore, lies in it.
        const bool harbour = (place.number & kBattleHarbourBit) && place.number <= kLastMapWithGridOffset;
        ASSERT_GE(harbour ? map.gridCol + grid.rows / 2 : map.gridCol, 0);
        ASSERT_GE(map.gridRow, 0);
        ASSERT_LE(uint32_t(map.gridCol + grid.rows), map.width);
        ASSERT_LE(uint32_t(map.gridRow + grid.cols), map.height);
        for (uint32_t cell : map.ground) ASSERT_NE(types[(cell & 0xFFFF)], 0) << "every cell has ground";
        int wrong = 0, quays = 0;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) {
                const uint8_t v = grid.Cell(r, c);
                const int32_t col = r + map.gridCol, row = c + map.gridRow;
                if (!Inside(map, {col, row})) continue;
                const bool water = Water(map, col, row);
                if (v == grid::kWater) wrong += !Sea(map, col, row);
                if (v & grid::kFree && v < grid::kOccupied) wrong += water;
                if (v == kQuaySite) {
                    // A quay stands on land with the shore a step or two
                    // further out.
                    ++quays;
                    wrong += water || !(Shore(map, col + 1, row) || Shore(map, col + 2, row));
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(quays, 0);
        EXPECT_LT(map.startCol, int32_t(map.width));
        EXPECT_LT(map.startRow, int32_t(map.height));
    }
}

TEST_F(GeneratedTownMaps, LanesRoadsAndSpawnPointsLieOnTheGroundTheyNeed) {
    const TileShape& shape = kStandardTileShape;
    for (const Place& place : Places()) {
        SCOPED_TRACE(place.number);
        TownMapData map;
        SpawnLists spawn;
        PathLists paths;
        ASSERT_EQ(ReadPlace(place, map, spawn, paths), "");

        // Lanes are in map pixels: each point is the anchor of a water tile,
        // and the berth, the lane's last point, lies off the shore.
        std::map<std::pair<int32_t, int32_t>, TownPoint> tileOfAnchor;
        for (int32_t row = 0; row < int32_t(map.height); ++row)
            for (int32_t col = 0; col < int32_t(map.width); ++col) {
                const TilePixel p = TileAnchor(shape, col, row);
                tileOfAnchor[{p.x, p.y}] = {col, row};
            }
        ASSERT_FALSE(paths[kPathHarbourLanes].empty());
        for (const std::vector<TownPoint>& lane : paths[kPathHarbourLanes]) {
            std::vector<TownPoint> tiles;
            for (const TownPoint& p : lane) {
                auto it = tileOfAnchor.find({p.col, p.row});
                ASSERT_NE(it, tileOfAnchor.end()) << p.col << ", " << p.row;
                EXPECT_TRUE(Water(map, it->second.col, it->second.row));
                tiles.push_back(it->second);
            }
            EXPECT_EQ(tiles.front().col, int32_t(map.width) - 1) << "ships come in at the map's edge";
            EXPECT_FALSE(Water(map, tiles.back().col - 1, tiles.back().row) &&
                         Water(map, tiles.back().col - 2, tiles.back().row))
                << "the berth lies at the shore";
        }

        // Three roads of each set, on land; the official's routes too; the
        // fisher routes on the water; all in map pixels like the lanes.
        EXPECT_EQ(paths[1].size(), 3u);
        EXPECT_EQ(paths[2].size(), 3u);
        EXPECT_FALSE(paths[3].empty());
        for (int kind : {1, 2, 3, kPathFisherRoutes})
            for (const std::vector<TownPoint>& road : paths[size_t(kind)])
                for (const TownPoint& pixel : road) {
                    auto it = tileOfAnchor.find({pixel.col, pixel.row});
                    ASSERT_NE(it, tileOfAnchor.end()) << kind << ": " << pixel.col << ", " << pixel.row;
                    const TownPoint p = it->second;
                    ASSERT_TRUE(Inside(map, p)) << kind;
                    EXPECT_EQ(Water(map, p.col, p.row), kind == kPathFisherRoutes) << kind;
                }

        // The second set walks the first set's roads out: the engines roll
        // between a road's two sets. A town's first road comes in at the
        // map's top row, where its army gathers.
        for (size_t r = 0; r < paths[1].size() && r < paths[2].size(); ++r)
            EXPECT_TRUE(std::equal(paths[1][r].begin(), paths[1][r].end(), paths[2][r].rbegin(), paths[2][r].rend())) << r;
        if (place.number < 40) {
            const auto it = tileOfAnchor.find({paths[1][0].front().col, paths[1][0].front().row});
            ASSERT_NE(it, tileOfAnchor.end());
            EXPECT_EQ(it->second.row, 0) << "the road into the town starts at the map's edge";
            const TownPoint in = it->second;
            EXPECT_TRUE(std::any_of(spawn[4].begin(), spawn[4].end(),
                                    [&in](const TownPoint& p) { return std::abs(p.col - in.col) <= 2 && p.row <= 1; }))
                << "by the army's camp";
        }

        // Animals on grass, citizens on the streets, entertainers on the
        // market, the besiegers anywhere on land.
        const char* const groundOfKind[kSpawnKinds] = {"grass_", "street_", "street_", "street_", nullptr};
        for (size_t kind = 0; kind < spawn.size(); ++kind) {
            EXPECT_FALSE(spawn[kind].empty()) << kind;
            for (const TownPoint& p : spawn[kind]) {
                ASSERT_TRUE(Inside(map, p)) << kind;
                if (groundOfKind[kind]) {
                    // Citizens turn up on the road before the walls too.
                    EXPECT_TRUE(Ground(map, p, groundOfKind[kind]) || (kind == 1 && Ground(map, p, "approach_"))) << kind;
                }
                EXPECT_FALSE(Water(map, p.col, p.row)) << kind;
                EXPECT_EQ(map.objects[size_t(p.row) * map.width + size_t(p.col)] & 0xFFFF, 0u) << "free";
            }
        }
    }
}

// Scenery fills the land and water around the town but never the ground
// the town builds on, a ship's lane, a figure's road or a spawn point (nor
// does a jetty); boats
// float; and each town has one information board on land, not far from
// its entry, with nothing standing in front of it to take its click.
TEST_F(GeneratedTownMaps, SceneryKeepsToTheCountrysideAndEachPlaceHasItsBoard) {
    const TileShape& shape = kStandardTileShape;
    for (const Place& place : Places()) {
        SCOPED_TRACE(place.number);
        TownMapData map;
        SpawnLists spawn;
        PathLists paths;
        ASSERT_EQ(ReadPlace(place, map, spawn, paths), "");
        CTownGrid grid;
        ASSERT_TRUE(grid.LoadTow(place.layout));

        // Lanes back in tiles, then every route as the tiles between its
        // corners.
        std::map<std::pair<int32_t, int32_t>, TownPoint> tileOfAnchor;
        for (int32_t row = 0; row < int32_t(map.height); ++row)
            for (int32_t col = 0; col < int32_t(map.width); ++col) {
                const TilePixel p = TileAnchor(shape, col, row);
                tileOfAnchor[{p.x, p.y}] = {col, row};
            }
        std::vector<std::vector<TownPoint>> routes;
        for (const std::vector<TownPoint>& lane : paths[kPathHarbourLanes]) {
            routes.emplace_back();
            for (const TownPoint& p : lane) routes.back().push_back(tileOfAnchor.at({p.col, p.row}));
        }
        for (size_t kind = 1; kind < paths.size(); ++kind)
            for (const std::vector<TownPoint>& path : paths[kind]) {
                routes.emplace_back();
                for (const TownPoint& p : path) routes.back().push_back(tileOfAnchor.at({p.col, p.row}));
            }
        for (const std::vector<TownPoint>& route : routes)
            for (size_t i = 0; i + 1 < route.size(); ++i) {
                const TownPoint a = route[i], b = route[i + 1];
                for (int32_t row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row)
                    for (int32_t col = std::min(a.col, b.col); col <= std::max(a.col, b.col); ++col) {
                        ASSERT_FALSE(Scenery(ObjectAt(map, col, row)))
                            << names[ObjectAt(map, col, row)] << " on a route at " << col << ", " << row;
                        ASSERT_FALSE(Ground(map, {col, row}, "jetty_")) << "a jetty on a route at " << col << ", " << row;
                    }
            }
        for (const std::vector<TownPoint>& points : spawn)
            for (const TownPoint& p : points) ASSERT_FALSE(Scenery(ObjectAt(map, p.col, p.row)));

        std::vector<TownPoint> boards;
        int boats = 0, trees = 0;
        for (int32_t row = 0; row < int32_t(map.height); ++row)
            for (int32_t col = 0; col < int32_t(map.width); ++col) {
                const uint32_t index = ObjectAt(map, col, row);
                if (!Scenery(index)) continue;
                const bool inGrid = col >= map.gridCol && col < map.gridCol + grid.rows && row >= map.gridRow &&
                                    row < map.gridRow + grid.cols;
                ASSERT_FALSE(inGrid) << names[index] << " on the building ground at " << col << ", " << row;
                const bool water = Water(map, col, row);
                if (types[index] == kBoatType) {
                    ++boats;
                    EXPECT_TRUE(water) << col << ", " << row;
                } else {
                    EXPECT_FALSE(water) << names[index] << " at " << col << ", " << row;
                }
                trees += types[index] == kTreeType;
                if (types[index] == kBoardType) boards.push_back({col, row});
            }
        // The battle harbours show hardly any land beside the town; the
        // nests are no towns.
        if (place.number >= 40) {
            EXPECT_TRUE(boards.empty());
            continue;
        }
        EXPECT_GT(boats, 0);
        EXPECT_GT(trees, 0);
        ASSERT_EQ(boards.size(), 1u);
        const TownPoint board = boards[0];
        EXPECT_EQ(map.objects[size_t(board.row) * map.width + size_t(board.col)] >> 24, 0u) << "nothing in front";
        const TownPoint entry{grid.entry.row + map.gridCol, grid.entry.col + map.gridRow};
        // The entry lies inside the inner wall ring, the board off the
        // building ground: at most a few tiles beyond the ground's edge on
        // the entry's side.
        const int toEdge = (entry.row - map.gridRow) / 2;
        EXPECT_LE(std::abs(board.col - entry.col) + std::abs(board.row - entry.row) / 2, toEdge + 6)
            << "board at " << board.col << ", " << board.row;
    }
}

// Every street piece shows the mask the view's street joining gives it (so
// the view leaves it as it is), the town's paved cells and market in
// cobbles and its roads in earth; every cell where land meets the beach or
// the beach meets the sea has the edge piece of exactly the sides and
// corners where it does; and each place has jetties running from the shore
// out over the water, clear of the ships' lanes.
TEST_F(GeneratedTownMaps, StreetsShoreEdgesAndJettiesFitTheirNeighbours) {
    const auto joins = [&](const TownMapData& map, TownPoint p, uint8_t dir) {
        if (!Step(map, p, dir)) return false;
        const uint8_t t = types[GroundAt(map, p.col, p.row)];
        return t == 16 || t == 23 || t == kJettyType || t == 28;
    };
    const auto reduce = [](uint8_t mask) {
        uint8_t out = mask & 0x0F;
        for (int k = 0; k < 4; ++k)
            if ((mask >> (4 + k) & 1) && !(mask >> k & 1) && !(mask >> ((k + 1) % 4) & 1)) out |= uint8_t(1 << (4 + k));
        return out;
    };
    for (const Place& place : Places()) {
        SCOPED_TRACE(place.number);
        const std::string base = "iso/maps/" + std::to_string(place.number);
        TownMapData map;
        ASSERT_EQ(ParseTownFile(Bytes(base + ".map"), uint32_t(types.size() - 1), map), "");
        CTownGrid grid;
        ASSERT_TRUE(grid.LoadTow(place.layout));

        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) {
                const uint8_t v = grid.Cell(r, c);
                const TownPoint p{r + map.gridCol, c + map.gridRow};
                if (v == 129 || v == grid::kMarketSquare) {
                    EXPECT_TRUE(Ground(map, p, "street_cobbles_")) << r << ", " << c;
                }
                if (v == grid::kStreet) {
                    EXPECT_TRUE(Ground(map, p, "street_earth_") || Ground(map, p, "approach_earth_")) << r << ", " << c;
                }
            }

        int heads = 0, badStreets = 0, badEdges = 0;
        for (int32_t row = 0; row < int32_t(map.height); ++row)
            for (int32_t col = 0; col < int32_t(map.width); ++col) {
                const TownPoint p{col, row};
                const std::string& name = names[GroundAt(map, col, row)];
                if (name.rfind("street_", 0) == 0 || name.rfind("approach_", 0) == 0) {
                    uint8_t mask = 0;
                    for (int k = 0; k < 4; ++k) mask |= uint8_t(!joins(map, p, kEdgeDirs[k]) << k);
                    badStreets += std::stoi(name.substr(name.rfind('_') + 1)) != mask;
                    continue;
                }
                if (name.rfind("jetty_", 0) == 0) {
                    if (name.find("_head.") == std::string::npos) continue;
                    // Back from the head along its run to the shore.
                    ++heads;
                    const bool upRight = name.rfind("jetty_ur", 0) == 0;
                    TownPoint at = p;
                    for (int i = 0; i < 2; ++i) {
                        ASSERT_TRUE(Step(map, at, upRight ? kDirDownLeft : kDirUpLeft));
                        EXPECT_EQ(names[GroundAt(map, at.col, at.row)], upRight ? "jetty_ur.obj" : "jetty_dr.obj");
                    }
                    ASSERT_TRUE(Step(map, at, upRight ? kDirDownLeft : kDirUpLeft));
                    EXPECT_FALSE(Sea(map, at.col, at.row)) << "a jetty leaves the land at " << at.col << ", " << at.row;
                    continue;
                }
                // The edges: land meets sand or sea, sand meets the sea.
                const bool sand = Sand(map, col, row), land = !sand && !Sea(map, col, row);
                const bool plainLand = name.rfind("grass_", 0) == 0 || name.rfind("mud_", 0) == 0 ||
                                       name.rfind("shore_", 0) == 0;
                if (!sand && !(land && plainLand)) continue;
                uint8_t mask = 0;
                for (int k = 0; k < 4; ++k)
                    for (const auto& [dir, bit] : {std::pair{kEdgeDirs[k], k}, std::pair{kCornerDirs[k], 4 + k}}) {
                        TownPoint n = p;
                        if (Step(map, n, dir) && (sand ? Sea(map, n.col, n.row) : Shore(map, n.col, n.row)))
                            mask |= uint8_t(1 << bit);
                    }
                const bool edged = name.rfind("shore_", 0) == 0 || name.rfind("surf_", 0) == 0;
                const uint8_t shown = edged ? uint8_t(std::stoi(name.substr(name.find('_') + 1, 2), nullptr, 16)) : 0;
                if (shown != reduce(mask)) {
                    ++badEdges;
                    ADD_FAILURE() << name << " at " << col << ", " << row << " meets " << int(reduce(mask));
                }
            }
        EXPECT_EQ(badStreets, 0);
        EXPECT_EQ(badEdges, 0);
        // A settlement's ground lies in the open sea, where its own berths
        // are its piers; its ragged shore may leave no jetty room.
        if (place.number <= kLastMapWithGridOffset) {
            EXPECT_GT(heads, 0) << "a harbour has jetties";
        }
    }
}

TEST_F(GeneratedTownMaps, EveryPlaceHasItsShadingAndWinterLooksAndTheSeaHasItsOwn) {
    const auto isPng = [](const std::string& name) {
        const std::vector<uint8_t> b = Bytes(name);
        return b.size() > 8 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    };
    for (const Place& place : Places()) {
        const std::string base = "iso/maps/" + std::to_string(place.number);
        EXPECT_TRUE(isPng(base + ".png")) << base;
        for (int winter = 1; winter <= 4; ++winter)
            EXPECT_TRUE(isPng(base + "_Winter_" + std::to_string(winter) + ".png")) << base << " " << winter;
    }
    // The settings name as many sea pictures as there are, from 201.
    std::ifstream ini("scripts/iso.ini");
    std::string line;
    int count = 0;
    while (std::getline(ini, line))
        if (line.rfind("SeaBattleShaderCnt", 0) == 0) count = std::stoi(line.substr(line.find('=') + 1));
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(isPng("iso/maps/" + std::to_string(201 + i) + ".png")) << i;
}


TEST_F(GeneratedTownMaps, TheFogPictureTilesWithoutASeam) {
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    std::ifstream ini("scripts/iso.ini");
    std::string line;
    int base = 0, count = 0;
    while (std::getline(ini, line)) {
        if (line.rfind("FogTexBase", 0) == 0) base = std::stoi(line.substr(line.find('=') + 1));
        if (line.rfind("FogTexCnt", 0) == 0) count = std::stoi(line.substr(line.find('=') + 1));
    }
    ASSERT_GT(count, 0);
    for (int id = base; id < base + count; ++id) {
        ASSERT_TRUE(g_ResourceTable.LoadTexture("scripts/iso.ini", id)) << id;
        int texture = 0;
        FrameRect f{};
        ASSERT_TRUE(g_ResourceTable.FindByID(id) && g_ResourceTable.FindByID(id)->GetFrame(0, &texture, f)) << id;
        EXPECT_EQ(f.width, 256);
        EXPECT_EQ(f.height, 256);
        // Opposite edges differ no more than neighbouring pixels do.
        auto alpha = [&](int x, int y) { return int(test::PixelAt(f.x + x, f.y + y, texture) >> 24); };
        int worst = 0;
        for (int k = 0; k < 256; ++k)
            worst = std::max({worst, std::abs(alpha(0, k) - alpha(255, k)), std::abs(alpha(k, 0) - alpha(k, 255))});
        EXPECT_LE(worst, 6) << id;
        EXPECT_GE(alpha(128, 128), 150) << "thick enough to tint the town";
        g_ResourceTable.ReleaseTexture(id);
    }
}

} // namespace
} // namespace velmora
