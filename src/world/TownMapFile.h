#pragma once
// The three map files of a place in the town view, all little-endian:
//
// Town file "<TownPath>/<n>.<TownFormat>":
//   0   u8 x 2  not read (the writer stores zeros)
//   2   u32     map width W in columns
//   6   u32     map height H in tile rows
//   10  W x H cells of the ground layer, row after row, then W x H cells of
//       the object layer (a cell: u16 object index, u8 strip, u8 cover)
//   10 + 8WH    i32 start column, i32 start row (the tile shown in the middle)
//   18 + 8WH    i32 grid column offset, i32 grid row offset: where the town's
//               building grid lies in the map; optional (both or none)
// Maps numbered above 192 (battle harbours of the higher map numbers and the
// pirate nests) store no grid offset: both the view and the battles read
// (0, 0) for them, so that a building placed by the battle lands where the
// view shows it.
//
// Spawn-point file "<n>.<SpawnFormat>": records to the end of the file, each
// u32 kind 0..4, u32 count N, N points of i32 column, i32 row.
// Path file "<n>.<NodesFormat>": records to the end, each u32 kind 0..5, u32
// path count N, then N paths of u32 point count M and M points.
// Every path gives map pixels, the anchors of their tiles, for the ships
// glide between them and the figures walk and drive as the ships sail.
//
// Every reader checks each length, size, kind, count and index against the
// bytes it was given and refuses a file that does not fit, saying why.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

inline constexpr uint32_t kTownFileHeaderSize = 10;
inline constexpr uint32_t kTownFileShortTail = 8;
inline constexpr uint32_t kTownFileLongTail = 16;
// The highest map number whose town file may store a grid offset.
inline constexpr uint32_t kLastMapWithGridOffset = 192;
// A map's sides; the layers are addressed with 16-bit columns and rows.
inline constexpr uint32_t kMaxTownMapSide = 0xFFFF;
// The file number of the open sea, which has no files.
inline constexpr uint32_t kSeaMapNumber = 255;
// Bit of a file number that names the battle-harbour cut of a town.
inline constexpr uint32_t kBattleHarbourBit = 0x80;

inline constexpr int kSpawnKinds = 5;
inline constexpr int kPathKinds = 6;
// Paths of kind 0 are the harbour lanes of the ship traffic.
inline constexpr int kPathHarbourLanes = 0;
// Fisher boat routes: each has a free mark.
inline constexpr int kPathFisherRoutes = 4;
// A lane is copied into a ship's course of at most this many points, and the
// traffic numbers lanes with a byte.
inline constexpr uint32_t kMaxLanePoints = 7;
inline constexpr uint32_t kMaxLanes = 255;

struct TownPoint {
    int32_t col = 0, row = 0;
    friend bool operator==(const TownPoint&, const TownPoint&) = default;
};

struct TownMapData {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> ground, objects; // width x height cells each
    int32_t startCol = 0, startRow = 0;
    bool hasGridOffset = false;
    int32_t gridCol = 0, gridRow = 0;
};

using SpawnLists = std::array<std::vector<TownPoint>, kSpawnKinds>;
using PathLists = std::array<std::vector<std::vector<TownPoint>>, kPathKinds>;

// Each reader returns an empty text for a good file, else why it is refused;
// a refused file leaves `out` empty. `objectCount` is the highest object
// index a cell may name.
std::string ParseTownFile(std::span<const uint8_t> bytes, uint32_t objectCount, TownMapData& out);
// Only the grid offset: (0, 0) when the file stores none.
std::string ParseTownFileHeader(std::span<const uint8_t> bytes, int32_t& gridCol, int32_t& gridRow);
std::string ParseSpawnFile(std::span<const uint8_t> bytes, SpawnLists& out);
// Harbour lanes of one point have no heading and are dropped.
std::string ParsePathFile(std::span<const uint8_t> bytes, PathLists& out);

std::vector<uint8_t> WriteTownFile(const TownMapData& map);
std::vector<uint8_t> WriteSpawnFile(const SpawnLists& lists);
std::vector<uint8_t> WritePathFile(const PathLists& lists);

} // namespace velmora
