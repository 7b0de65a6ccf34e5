// Reading and writing the map files of a place.
#include "world/TownMapFile.h"

#include "common/ByteStream.h"

namespace velmora {

namespace {

// The layers' byte count, or 0 when the sides do not make a map.
uint64_t LayerBytes(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxTownMapSide || height > kMaxTownMapSide) return 0;
    // Eight bytes a tile: one 32-bit cell in each of the two layers. The product is taken in 64
    // bits because the largest sides need more than 32.
    return uint64_t(width) * height * 8;
}

struct Sides {
    uint32_t width = 0, height = 0;
    uint64_t layers = 0;
    bool longForm = false;
};

std::string ReadSides(std::span<const uint8_t> bytes, Sides& s) {
    if (bytes.size() < kTownFileHeaderSize) return "shorter than its header";
    ByteReader r(bytes);
    r.Skip(2);
    s.width = r.U32();
    s.height = r.U32();
    s.layers = LayerBytes(s.width, s.height);
    if (!s.layers)
        return "a map of " + std::to_string(s.width) + " x " + std::to_string(s.height) + " tiles does not fit";
    // The size must match exactly, since the tail's length alone tells the two forms apart. A map
    // of 2 x 3 tiles has 48 layer bytes and a base of 58, so 66 bytes make the short form and 74
    // the long one.
    const uint64_t base = kTownFileHeaderSize + s.layers;
    if (bytes.size() == base + kTownFileLongTail)
        s.longForm = true;
    else if (bytes.size() != base + kTownFileShortTail)
        return std::to_string(bytes.size()) + " bytes do not hold a map of " + std::to_string(s.width) + " x " +
               std::to_string(s.height) + " tiles";
    return {};
}

std::string ReadPoints(ByteReader& r, uint32_t count, std::vector<TownPoint>& out) {
    // Checked before the resize, so that a wild count cannot ask for memory the file does not
    // back. The 64-bit product keeps a large count from wrapping to a small one.
    if (uint64_t(count) * 8 > r.Remaining()) return "a count of " + std::to_string(count) + " points runs past the end";
    out.resize(count);
    for (TownPoint& p : out) {
        p.col = r.I32();
        p.row = r.I32();
    }
    return {};
}

void WritePoints(ByteWriter& w, const std::vector<TownPoint>& points) {
    w.U32(uint32_t(points.size()));
    for (const TownPoint& p : points) {
        w.I32(p.col);
        w.I32(p.row);
    }
}

} // namespace

std::string ParseTownFile(std::span<const uint8_t> bytes, uint32_t objectCount, TownMapData& out) {
    // Cleared at once and filled only by the move at the end, so every refusal in between leaves
    // it empty.
    out = {};
    Sides s;
    if (std::string why = ReadSides(bytes, s); !why.empty()) return why;
    ByteReader r(bytes);
    r.Skip(kTownFileHeaderSize);
    // ReadSides has already matched the sides to the byte count, so the cell and tail reads below
    // stay inside the file.
    const size_t cells = size_t(s.width) * s.height;
    TownMapData map;
    map.width = s.width;
    map.height = s.height;
    for (std::vector<uint32_t>* layer : {&map.ground, &map.objects}) {
        layer->resize(cells);
        for (size_t i = 0; i < cells; ++i) {
            const uint32_t cell = r.U32();
            // Only the low 16 bits, the object index, are checked, and an index equal to
            // `objectCount` still passes. The upper two bytes are kept as they come.
            if ((cell & 0xFFFF) > objectCount)
                return "cell " + std::to_string(i % s.width) + ", " + std::to_string(i / s.width) + " names object " +
                       std::to_string(cell & 0xFFFF) + " beyond the " + std::to_string(objectCount) + " loaded";
            (*layer)[i] = cell;
        }
    }
    map.startCol = r.I32();
    map.startRow = r.I32();
    if (s.longForm) {
        map.hasGridOffset = true;
        map.gridCol = r.I32();
        map.gridRow = r.I32();
    }
    out = std::move(map);
    return {};
}

// Needs the whole file despite its name: ReadSides judges the full size, and the offset lies in
// the last eight bytes. The cells are not looked at, so a file accepted here may still be refused
// by ParseTownFile.
std::string ParseTownFileHeader(std::span<const uint8_t> bytes, int32_t& gridCol, int32_t& gridRow) {
    gridCol = gridRow = 0;
    Sides s;
    if (std::string why = ReadSides(bytes, s); !why.empty()) return why;
    if (!s.longForm) return {};
    ByteReader r(bytes);
    r.Skip(size_t(kTownFileHeaderSize + s.layers + kTownFileShortTail));
    gridCol = r.I32();
    gridRow = r.I32();
    return {};
}

std::string ParseSpawnFile(std::span<const uint8_t> bytes, SpawnLists& out) {
    out = {};
    SpawnLists lists;
    ByteReader r(bytes);
    while (!r.AtEnd()) {
        if (r.Remaining() < 8) return "a record is cut short";
        // The two reads run in the order written, kind first; as arguments of one call their order
        // would not be fixed.
        const uint32_t kind = r.U32(), count = r.U32();
        if (kind >= uint32_t(kSpawnKinds)) return "a record of kind " + std::to_string(kind);
        std::vector<TownPoint> points;
        if (std::string why = ReadPoints(r, count, points); !why.empty()) return why;
        // Records of the same kind add up instead of replacing each other.
        lists[kind].insert(lists[kind].end(), points.begin(), points.end());
    }
    out = std::move(lists);
    return {};
}

std::string ParsePathFile(std::span<const uint8_t> bytes, PathLists& out) {
    out = {};
    PathLists lists;
    ByteReader r(bytes);
    while (!r.AtEnd()) {
        if (r.Remaining() < 8) return "a record is cut short";
        const uint32_t kind = r.U32(), count = r.U32();
        if (kind >= uint32_t(kPathKinds)) return "a record of kind " + std::to_string(kind);
        // Every path takes at least its point count.
        if (uint64_t(count) * 4 > r.Remaining()) return "a count of " + std::to_string(count) + " paths runs past the end";
        for (uint32_t i = 0; i < count; ++i) {
            if (r.Remaining() < 4) return "a path is cut short";
            std::vector<TownPoint> points;
            // The point count is read before ReadPoints starts, so its check sees only the bytes
            // left for the points.
            if (std::string why = ReadPoints(r, r.U32(), points); !why.empty()) return why;
            if (kind == kPathHarbourLanes) {
                if (points.size() > kMaxLanePoints)
                    return "a harbour lane of " + std::to_string(points.size()) + " points (at most " +
                           std::to_string(kMaxLanePoints) + ")";
                // Empty lanes are dropped here too. The points have already been read, so the
                // reader stands at the next path.
                if (points.size() < 2) continue;
            }
            lists[kind].push_back(std::move(points));
        }
        // Counts the lanes kept from all records so far, so several records cannot pass the limit
        // together; exactly 255 are accepted.
        if (lists[kPathHarbourLanes].size() > kMaxLanes)
            return "more than " + std::to_string(kMaxLanes) + " harbour lanes";
    }
    out = std::move(lists);
    return {};
}

// Both layers must hold width x height cells: the sides are written from the fields, and
// ParseTownFile refuses a file whose size disagrees with them. `hasGridOffset` alone chooses the
// long tail.
std::vector<uint8_t> WriteTownFile(const TownMapData& map) {
    ByteWriter w;
    w.U8(0);
    w.U8(0);
    w.U32(map.width);
    w.U32(map.height);
    for (const std::vector<uint32_t>* layer : {&map.ground, &map.objects})
        for (uint32_t cell : *layer) w.U32(cell);
    w.I32(map.startCol);
    w.I32(map.startRow);
    if (map.hasGridOffset) {
        w.I32(map.gridCol);
        w.I32(map.gridRow);
    }
    return w.Take();
}

// Writes one record per kind in rising order and leaves out empty kinds, which read back as empty
// lists all the same.
std::vector<uint8_t> WriteSpawnFile(const SpawnLists& lists) {
    ByteWriter w;
    for (uint32_t kind = 0; kind < uint32_t(kSpawnKinds); ++kind) {
        if (lists[kind].empty()) continue;
        w.U32(kind);
        WritePoints(w, lists[kind]);
    }
    return w.Take();
}

std::vector<uint8_t> WritePathFile(const PathLists& lists) {
    ByteWriter w;
    for (uint32_t kind = 0; kind < uint32_t(kPathKinds); ++kind) {
        if (lists[kind].empty()) continue;
        w.U32(kind);
        w.U32(uint32_t(lists[kind].size()));
        // Each path carries its own point count after the record's path count, as ParsePathFile
        // expects.
        for (const std::vector<TownPoint>& path : lists[kind]) WritePoints(w, path);
    }
    return w.Take();
}

} // namespace velmora
