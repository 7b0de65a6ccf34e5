// The town maps of the town view, "iso/maps/<n>.map", one for each town
// layout: the layout's building ground laid onto a harbour site. Grid row r
// lands on map column r + X and grid column c on map row c + Y (the grid's
// columns stagger as the view's rows do), so the layout's coast becomes the
// map's shore on the right and the sea runs on beyond the grid. Land is
// grass with patches of mud, streets and the market are trodden earth, the
// shore is sand, and the layout's houses stand on their plots.
#include "DataGen.h"
#include "IsoArt.h"
#include "IsoBuildings.h"
#include "TownLayouts.h"

#include "common/ByteStream.h"
#include "townview/TileGeometry.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace datagen {
namespace {

using velmora::CTownGrid;
namespace grid = velmora::grid;

// Where the grid lies in the map, and how far the sea and the land run
// beyond it.
constexpr int kGridCol = 4, kGridRow = 8;
constexpr int kSeaBeyond = 12, kLandBelow = 8;

struct Cell {
    uint16_t index = 0;
    uint8_t part = 0, cover = 0;
    uint32_t Packed() const { return uint32_t(index) | uint32_t(part) << 16 | uint32_t(cover) << 24; }
};

enum class Kind { Grass, Mud, Earth, Sand, Water };

class TownMap {
public:
    TownMap(const std::map<std::string, uint16_t>& objects, int width, int height)
        : m_objects(objects), m_width(width), m_height(height), m_ground(size_t(width) * height),
          m_layer(size_t(width) * height) {}

    uint16_t Object(const std::string& name) const {
        auto it = m_objects.find(name);
        return it == m_objects.end() ? 0 : it->second;
    }
    void SetGround(int col, int row, uint16_t index) { m_ground[size_t(row) * m_width + col].index = index; }
    bool Inside(uint32_t col, uint32_t row) const { return col < uint32_t(m_width) && row < uint32_t(m_height); }

    // Writes an object's footprint as the view does when it places one: the
    // strips along the two front edges, the cells inside covered, and the
    // cells above a tall strip told how far it reaches. False (and nothing
    // written) when a cell is off the map or taken.
    bool Place(uint32_t col, uint32_t row, uint16_t index, int left, int right, const std::vector<int>& heights) {
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        uint32_t sc = col, sr = row;
        for (int r = 0; r < right; ++r) {
            if (r > 0) velmora::StepTileCoords(sc, sr, velmora::kDirUpRight);
            uint32_t c = sc, rr = sr;
            for (int k = 0; k < left; ++k) {
                if (k > 0) velmora::StepTileCoords(c, rr, velmora::kDirUpLeft);
                if (!Inside(c, rr) || At(c, rr).index) return false;
                cells.push_back({c, rr});
            }
        }
        size_t i = 0;
        for (int r = 0; r < right; ++r)
            for (int k = 0; k < left; ++k, ++i) {
                const auto [c, rr] = cells[i];
                int part = 255;
                if (r == 0) part = left - k - 1;
                else if (k == 0) part = left + r - 1;
                At(c, rr).index = index;
                At(c, rr).part = uint8_t(part);
                if (part != 255) RaiseCover(c, rr, heights[size_t(part)]);
            }
        return true;
    }

    std::vector<uint8_t> Bytes(int startCol, int startRow) const {
        velmora::ByteWriter w;
        w.U8(0);
        w.U8(0);
        w.U32(uint32_t(m_width));
        w.U32(uint32_t(m_height));
        for (const Cell& c : m_ground) w.U32(c.Packed());
        for (const Cell& c : m_layer) w.U32(c.Packed());
        w.I32(startCol);
        w.I32(startRow);
        w.I32(kGridCol);
        w.I32(kGridRow);
        return w.Take();
    }

private:
    Cell& At(uint32_t col, uint32_t row) { return m_layer[size_t(row) * m_width + col]; }
    void RaiseCover(uint32_t col, uint32_t row, int height) {
        const int tileH = velmora::kStandardTileShape.tileH;
        if (height <= tileH) return;
        const int k = (height - tileH) / tileH;
        for (int i = 1; i <= k + 1; ++i) {
            if (int(row) - 2 * i < 0) return;
            Cell& above = At(col, row - uint32_t(2 * i));
            above.cover = uint8_t(std::max<int>(above.cover, i));
        }
    }

    const std::map<std::string, uint16_t>& m_objects;
    int m_width, m_height;
    std::vector<Cell> m_ground, m_layer;
};

Kind KindOfCell(uint8_t v, uint32_t noise) {
    if (v == grid::kWater) return Kind::Water;
    if (v == grid::kWaterEdge) return Kind::Sand;
    if (v == grid::kStreet || v == grid::kJunction || v == grid::kMarketSquare || v == grid::kMarketCentre ||
        (v >= grid::kGateA && v <= grid::kGateC))
        return Kind::Earth;
    return noise % 23 == 0 ? Kind::Mud : Kind::Grass;
}

// The kind of a map cell: the grid's cell where the grid lies; the sea to
// the right of it, and beyond its ends the land or water of its nearest cell.
Kind KindAt(const CTownGrid& g, int col, int row, uint32_t noise) {
    const int r = col - kGridCol, c = row - kGridRow;
    if (r >= g.rows) return Kind::Water;
    const int cr = std::clamp(r, 0, g.rows - 1), cc = std::clamp(c, 0, g.cols - 1);
    const Kind k = KindOfCell(g.Cell(cr, cc), noise);
    if (r == cr && c == cc) return k;
    return k == Kind::Water || k == Kind::Sand ? k : (noise % 23 == 0 ? Kind::Mud : Kind::Grass);
}

std::string GroundPiece(Kind k, uint32_t noise) {
    switch (k) {
    case Kind::Water: return "water_" + std::to_string(1 + noise % 4);
    case Kind::Sand: return "sand_" + std::to_string(1 + noise % 3);
    case Kind::Earth: return "earth_" + std::to_string(1 + noise % 3);
    case Kind::Mud: return "mud_" + std::to_string(1 + noise % 3);
    case Kind::Grass: break;
    }
    return "grass_" + std::to_string(1 + noise % 4);
}

uint32_t Noise(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b * 0x85EBCA77u + 0x165667B1u) ^ (c * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

std::vector<uint8_t> MakeMap(uint32_t layout, const std::map<std::string, uint16_t>& objects) {
    const CTownGrid g = MakeTownLayout(layout);
    const int width = g.rows + kGridCol + kSeaBeyond;
    const int height = (g.cols + kGridRow + kLandBelow + 1) & ~1;
    TownMap map(objects, width, height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t n = Noise(layout, uint32_t(col), uint32_t(row));
            map.SetGround(col, row, map.Object(GroundPiece(KindAt(g, col, row, n), n >> 8)));
        }
    // The houses of the layout, on their plots: cells of 128 and above
    // name a house look.
    static const char* const kKinds[] = {"timber", "stone", "brick"};
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const uint8_t v = g.Cell(r, c);
            if (v < 128 || v > grid::kHousePlot) continue;
            const uint32_t n = Noise(layout + 77, uint32_t(r), uint32_t(c));
            const std::string name = std::string("house_") + kKinds[n % 3] + "_" + std::to_string(n / 3 % 3) +
                                     (n / 9 % 2 ? "m" : "");
            if (const uint16_t index = map.Object(name))
                map.Place(uint32_t(r + kGridCol), uint32_t(c + kGridRow), index, kHouseFoot, kHouseFoot,
                          HouseStripHeights());
        }
    const velmora::GridPoint view = g.viewPoint.IsNone() ? g.centre : g.viewPoint;
    return map.Bytes(view.row + kGridCol, view.col + kGridRow);
}

} // namespace

bool GenerateTownMaps(DataGenContext& ctx, const std::string& objectList) {
    // The object list numbers its files from 1 in the order it names them.
    std::map<std::string, uint16_t> objects;
    uint16_t index = 1;
    for (size_t at = 0; at < objectList.size();) {
        const size_t end = objectList.find('\0', at);
        std::string name = objectList.substr(at, end - at);
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        objects[name] = index++;
        at = end == std::string::npos ? objectList.size() : end + 1;
    }
    for (uint32_t layout : TownLayoutNumbers())
        if (!ctx.WriteBinary("iso/maps/" + std::to_string(layout) + ".map", MakeMap(layout, objects))) return false;
    return true;
}

} // namespace datagen
