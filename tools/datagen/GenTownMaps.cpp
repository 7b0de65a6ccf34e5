// The places of the town view, "iso/maps/<n>.*", one set for each town
// layout: the layout's building ground laid onto a harbour site. Grid row r
// lands on map column r + X and grid column c on map row c + Y (the grid's
// columns stagger as the view's rows do), so the layout's coast becomes the
// map's shore on the right and the sea runs on beyond the grid. Land is
// grass with patches of mud, streets and the market are trodden earth, the
// shore is sand, and the layout's houses stand on their plots. Around the
// town's ground (which stays open for the buildings the town puts up) lie
// woods, orchards and ploughed fields, carts and barrels on the quay side,
// boats moored along the shore, and the town's information board near its
// entry; the ships' lanes, the figures' roads and spawn points stay clear.
//
// Each town has two cuts: its own map and the battle harbour (number | 0x80),
// which shows less hinterland and more sea for the ships to fight in, so its
// grid lies elsewhere in it. The pirate nests (251..254) are numbered above
// the maps that store a grid offset, so their grid lies at the map's corner.
// With every map go its spawn points (in tiles), its paths (in map pixels,
// each point its tile's anchor) and a ground shading picture with four winter
// looks; the open sea has shading pictures of its own from 201.
#include "DataGen.h"
#include "Image.h"
#include "IsoArt.h"
#include "IsoBuildings.h"
#include "IsoGroundPieces.h"
#include "TownLayouts.h"

#include "battles/HarbourAttack.h"
#include "common/ByteStream.h"
#include "world/TileGeometry.h"
#include "world/Town.h"
#include "world/TownGathering.h"
#include "world/TownMapFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace datagen {
namespace {

using velmora::CTownGrid;
using velmora::TownPoint;
namespace grid = velmora::grid;

// Where the grid lies in a cut of the map, and how far the sea and the land
// run beyond it.
struct Cut {
    int gridCol, gridRow, seaBeyond, landBelow;
    bool storesOffset;
    // A place fought over: the map reaches over the whole area the ships
    // fight in.
    bool fightArea;
    // A settlement's ground lies in the sea: the fight takes every tile
    // beyond its grid for water, so the map shows water there.
    bool seaAround;
};
constexpr Cut kTownCut{4, 8, 12, 8, true, false, false};
// The battle harbour covers the whole area the ships fight in (128 x 226
// tiles) with the town's shore in it and its inland part off the map's left
// edge: a negative column offset below half the row offset, which puts the
// fleets' meeting on the sea side (the attackers seaward, the defenders
// toward the town) and the town in the middle of the harbour's height.
constexpr Cut kHarbourCut{-24, 44, 88, 78, true, true, false};
// A pirate settlement's map serves only its fight: its ground at the map's
// corner (the map stores no offset), the sea all round it.
constexpr Cut kNestCut{0, 0, 14, 0, false, true, true};

// The open sea's shading pictures, from 201 on (as many as the settings'
// SeaBattleShaderCnt says).
constexpr uint32_t kFirstSeaShading = 201;
constexpr uint32_t kSeaShadings = 2;
constexpr int kWinterLooks = 4;
// One pixel of a shading picture covers this many map pixels each way.
constexpr int kShadingScale = 12;
// Harbour lanes start one berth in so many grid columns along the shore.
constexpr int kBerthSpacing = 6;
// A lane's turn runs this many map rows (11 pixels each): 272 units of the
// harbour traffic's square space, beyond the 256 two rounded corners take.
constexpr int kLaneTurnRows = 16;

struct Cell {
    uint16_t index = 0;
    uint8_t part = 0, cover = 0;
    uint32_t Packed() const { return uint32_t(index) | uint32_t(part) << 16 | uint32_t(cover) << 24; }
};

enum class Kind { Grass, Mud, Earth, Sand, Water };

// How many rows above it a strip of a picture `height` pixels high reaches.
int CoverReach(int height) {
    const int tileH = velmora::kStandardTileShape.tileH;
    return height <= tileH ? 0 : 2 * ((height - tileH) / tileH + 1);
}

// An object of the list as its file was written: its index, type, footprint
// and the heights of its strips, which tell how many cells above them it
// covers.
struct ObjectInfo {
    uint16_t index = 0;
    uint8_t type = 0;
    int left = 1, right = 1;
    std::vector<int> heights;
};
using Objects = std::map<std::string, ObjectInfo>;

// What lies on a cell's ground for the street pieces to join: nothing, a
// street of cobbles or of earth, a road before the walls, or a jetty.
enum class Way : uint8_t { None, Cobbles, Earth, Approach, Jetty };

class TownMap {
public:
    TownMap(const Objects& objects, int width, int height)
        : m_objects(objects), m_width(width), m_height(height), m_ground(size_t(width) * height),
          m_layer(size_t(width) * height), m_kinds(size_t(width) * height, Kind::Grass),
          m_reserved(size_t(width) * height, false), m_ways(size_t(width) * height, Way::None) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const ObjectInfo* Info(const std::string& name) const {
        auto it = m_objects.find(name);
        return it == m_objects.end() ? nullptr : &it->second;
    }
    uint16_t Object(const std::string& name) const {
        const ObjectInfo* info = Info(name);
        return info ? info->index : 0;
    }
    void SetWay(int col, int row, Way way) { m_ways[size_t(row) * m_width + col] = way; }
    Way WayAt(int col, int row) const { return m_ways[size_t(row) * m_width + col]; }
    void SetGround(int col, int row, Kind kind, uint16_t index) {
        m_ground[size_t(row) * m_width + col].index = index;
        m_kinds[size_t(row) * m_width + col] = kind;
    }
    Kind KindAt(int col, int row) const {
        col = std::clamp(col, 0, m_width - 1);
        row = std::clamp(row, 0, m_height - 1);
        return m_kinds[size_t(row) * m_width + col];
    }
    bool Inside(uint32_t col, uint32_t row) const { return col < uint32_t(m_width) && row < uint32_t(m_height); }
    bool Taken(int col, int row) const { return m_layer[size_t(row) * m_width + col].index != 0; }
    // Whether a tall object in front reaches over the cell.
    bool Covered(int col, int row) const { return m_layer[size_t(row) * m_width + col].cover != 0; }

    // Cells kept clear of scenery: the town's building ground, the lanes,
    // roads and spawn points, the room around the information board.
    void Reserve(int col0, int row0, int col1, int row1) {
        for (int row = std::max(row0, 0); row <= std::min(row1, m_height - 1); ++row)
            for (int col = std::max(col0, 0); col <= std::min(col1, m_width - 1); ++col)
                m_reserved[size_t(row) * m_width + col] = true;
    }
    bool Open(int col, int row) const {
        return Inside(uint32_t(col), uint32_t(row)) && !m_reserved[size_t(row) * m_width + col] && !Taken(col, row);
    }
    // A piece of scenery on an open cell; false when the cell is not open or
    // the piece is not in the object list.
    bool PlaceScenery(int col, int row, const std::string& name) {
        const ObjectInfo* info = Info(name);
        return info && Open(col, row) && Place(uint32_t(col), uint32_t(row), *info);
    }

    // Writes an object's footprint as the view does when it places one: the
    // strips along the two front edges, the cells inside covered, and the
    // cells above a tall strip told how far it reaches. False (and nothing
    // written) when a cell is off the map or taken.
    bool Place(uint32_t col, uint32_t row, const ObjectInfo& object) {
        const int left = object.left, right = object.right;
        if (object.heights.size() != size_t(left + right - 1)) return false;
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
                At(c, rr).index = object.index;
                At(c, rr).part = uint8_t(part);
                if (part != 255) RaiseCover(c, rr, object.heights[size_t(part)]);
            }
        return true;
    }

    velmora::TownMapData Data(int startCol, int startRow, const Cut& cut) const {
        velmora::TownMapData d;
        d.width = uint32_t(m_width);
        d.height = uint32_t(m_height);
        for (const Cell& c : m_ground) d.ground.push_back(c.Packed());
        for (const Cell& c : m_layer) d.objects.push_back(c.Packed());
        d.startCol = startCol;
        d.startRow = startRow;
        d.hasGridOffset = cut.storesOffset;
        d.gridCol = cut.storesOffset ? cut.gridCol : 0;
        d.gridRow = cut.storesOffset ? cut.gridRow : 0;
        return d;
    }

private:
    Cell& At(uint32_t col, uint32_t row) { return m_layer[size_t(row) * m_width + col]; }
    void RaiseCover(uint32_t col, uint32_t row, int height) {
        for (int i = 1; 2 * i <= CoverReach(height); ++i) {
            if (int(row) - 2 * i < 0) return;
            Cell& above = At(col, row - uint32_t(2 * i));
            above.cover = uint8_t(std::max<int>(above.cover, i));
        }
    }

    const Objects& m_objects;
    int m_width, m_height;
    std::vector<Cell> m_ground, m_layer;
    std::vector<Kind> m_kinds;
    std::vector<bool> m_reserved;
    std::vector<Way> m_ways;
};

// The grid's house and its paved street: the view lays a street piece on
// every cell of the second.
constexpr uint8_t kHouse = 128, kPavedStreet = 129;
// The neighbours across a tile's four edges, as the street pieces and the
// shore edges count them, and the tiles at its four corners.
constexpr uint8_t kEdgeDirs[4] = {velmora::kDirUpRight, velmora::kDirDownRight, velmora::kDirDownLeft,
                                  velmora::kDirUpLeft};
constexpr uint8_t kCornerDirs[4] = {velmora::kDirRight, velmora::kDirDown, velmora::kDirLeft, velmora::kDirUp};

// The neighbour of a tile in a direction; false off the map.
bool Step(const TownMap& map, int& col, int& row, uint8_t dir) {
    uint32_t c = uint32_t(col), r = uint32_t(row);
    velmora::StepTileCoords(c, r, dir);
    if (!map.Inside(c, r)) return false;
    col = int(c), row = int(r);
    return true;
}

// A street piece's mask as the view joins it: bit k where the neighbour
// across edge k is no street or jetty, or off the map.
uint8_t StreetMask(const TownMap& map, int col, int row) {
    uint8_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        int c = col, r = row;
        if (!Step(map, c, r, kEdgeDirs[k]) || map.WayAt(c, r) == Way::None) mask |= uint8_t(1 << k);
    }
    return mask;
}

bool IsLand(Kind k) { return k == Kind::Grass || k == Kind::Mud || k == Kind::Earth; }

// The edge piece a plain cell needs: land meets the beach or the sea, the
// beach meets the sea. 0 when it meets none.
uint8_t EdgeMask(const TownMap& map, int col, int row, Edge& edge) {
    const Kind k = map.KindAt(col, row);
    if (map.WayAt(col, row) != Way::None || !(k == Kind::Grass || k == Kind::Mud || k == Kind::Sand)) return 0;
    edge = k == Kind::Sand ? Edge::Surf : Edge::Shore;
    const auto far = [&](uint8_t dir) {
        int c = col, r = row;
        if (!Step(map, c, r, dir)) return false;
        const Kind n = map.KindAt(c, r);
        return edge == Edge::Surf ? n == Kind::Water : !IsLand(n);
    };
    uint8_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (far(kEdgeDirs[i])) mask |= uint8_t(1 << i);
        if (far(kCornerDirs[i])) mask |= uint8_t(1 << (4 + i));
    }
    return ReduceEdgeMask(mask);
}

bool IsStreet(uint8_t v) {
    return v == grid::kStreet || v == grid::kJunction || v == grid::kMarketSquare || v == grid::kMarketCentre ||
           (v >= grid::kGateA && v <= grid::kGateC);
}

Kind KindOfCell(uint8_t v, uint32_t noise) {
    if (v == grid::kWater || v == kFishermenSite) return Kind::Water;
    if (v == grid::kWaterEdge) return Kind::Sand;
    if (IsStreet(v) || v == kPavedStreet) return Kind::Earth;
    return noise % 23 == 0 ? Kind::Mud : Kind::Grass;
}

// The kind of a map cell: the grid's cell where the grid lies; the sea to
// the right of it, and beyond its ends the land or water of its nearest cell
// (or the sea round a settlement).
Kind KindAt(const CTownGrid& g, const Cut& cut, int col, int row, uint32_t noise) {
    const int r = col - cut.gridCol, c = row - cut.gridRow;
    if (r >= g.rows || (cut.seaAround && !g.InGrid(r, c))) return Kind::Water;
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

// A map tile of a grid cell.
TownPoint Tile(const Cut& cut, int r, int c) { return {r + cut.gridCol, c + cut.gridRow}; }

// The anchor pixel of a tile, where a ship lying on it is drawn.
TownPoint Pixel(int col, int row) {
    const velmora::TilePixel p = velmora::TileAnchor(velmora::kStandardTileShape, col, row);
    return {p.x, p.y};
}

// The grid row where the open water of a grid column begins: every cell
// from it down is water. A river column is water to its top and has none.
int ShoreRow(const CTownGrid& g, int c) {
    int r = g.rows;
    while (r > 0 && g.Cell(r - 1, c) == grid::kWater) --r;
    return r;
}

// Berths lie on the first open water in front of the shore, one in so many
// grid columns, where the shore is the town's coast (not a river).
std::vector<TownPoint> Berths(const CTownGrid& g, const Cut& cut) {
    std::vector<TownPoint> berths;
    for (int c = kBerthSpacing / 2; c < g.cols && berths.size() < velmora::kMaxLanes; c += kBerthSpacing) {
        const int shore = ShoreRow(g, c);
        if (shore >= g.rows / 2 && shore < g.rows) berths.push_back(Tile(cut, shore, c));
    }
    return berths;
}

// Ships come in from the map's right edge, turn in the open sea beyond the
// grid and run along one map row to their berth: every stretch lies on open
// water. A lane runs from the sea end to the berth, as the traffic reads it.
// The lanes' corners in tiles; HarbourLanes gives them in pixels.
std::vector<std::vector<TownPoint>> LaneTiles(const std::vector<TownPoint>& berths, int turnCol,
                                              const TownMap& map) {
    std::vector<std::vector<TownPoint>> lanes;
    if (turnCol >= map.Width() - 1) return lanes;
    for (const TownPoint& berth : berths) {
        // The turn's two corners lie far enough apart for a ship to round
        // each on its own: every other lane turns up, the rest down, and one
        // that would leave the map turns the other way.
        const int up = berth.row - kLaneTurnRows, down = berth.row + kLaneTurnRows;
        const bool turnsUp = lanes.size() % 2 == 0 ? up >= 0 : down > map.Height() - 1;
        const int seaRow = std::clamp(turnsUp ? up : down, 0, map.Height() - 1);
        lanes.push_back({{map.Width() - 1, seaRow}, {turnCol, seaRow}, {turnCol, berth.row}, berth});
    }
    return lanes;
}

std::vector<std::vector<TownPoint>> HarbourLanes(const std::vector<TownPoint>& berths, int turnCol,
                                                 const TownMap& map) {
    std::vector<std::vector<TownPoint>> lanes = LaneTiles(berths, turnCol, map);
    for (std::vector<TownPoint>& lane : lanes)
        for (TownPoint& p : lane) p = Pixel(p.col, p.row);
    return lanes;
}

// Where the ships turn from the open sea towards their berths.
int TurnCol(const CTownGrid& g, const Cut& cut) { return cut.gridCol + g.rows + 2; }

// Whether a market stall stands on a grid cell: the town puts its stalls
// up itself, at the grid's stall points, so the map keeps its roads and its
// figures' spots off them.
bool IsStall(const CTownGrid& g, int r, int c) {
    for (int i = kFirstStallPoint; i < kFirstStallPoint + kStallPointCount; ++i)
        if (g.points[size_t(i)].row == r && g.points[size_t(i)].col == c) return true;
    return false;
}

// Streets of the layout as straight runs along its rows and columns, the
// longest first: the roads the town's figures walk.
std::vector<std::vector<TownPoint>> StreetRuns(const CTownGrid& g, const Cut& cut, const TownMap& map) {
    // A cell off the map (the inland part of a battle harbour) has no road.
    const auto street = [&](int r, int c) {
        const TownPoint t = Tile(cut, r, c);
        return map.Inside(uint32_t(t.col), uint32_t(t.row)) && IsStreet(g.Cell(r, c)) && !IsStall(g, r, c);
    };
    struct Run {
        int length;
        TownPoint from, to;
    };
    std::vector<Run> runs;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols;) {
            int end = c;
            while (end < g.cols && street(r, end)) ++end;
            if (end - c >= 4) runs.push_back({end - c, Tile(cut, r, c), Tile(cut, r, end - 1)});
            c = std::max(end, c + 1);
        }
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows;) {
            int end = r;
            while (end < g.rows && street(end, c)) ++end;
            if (end - r >= 4) runs.push_back({end - r, Tile(cut, r, c), Tile(cut, end - 1, c)});
            r = std::max(end, r + 1);
        }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.length > b.length; });
    std::vector<std::vector<TownPoint>> roads;
    for (const Run& run : runs) {
        const TownPoint mid{(run.from.col + run.to.col) / 2, (run.from.row + run.to.row) / 2};
        roads.push_back({run.from, mid, run.to});
    }
    return roads;
}

// A straight road of the layout that leaves it at its first column, where
// the land above runs on to the map's top row.
bool IsGateRoad(const Cut& cut, const TownMap& map, const std::vector<TownPoint>& road) {
    return road.front().row == cut.gridRow && road.back().col == road.front().col && cut.gridRow > 0 &&
           map.Inside(uint32_t(road.front().col), 0) && IsLand(map.KindAt(road.front().col, 0));
}

// A road through the gates from the map's top row: its points where it
// comes in, and before each gate on it the tile where an army that breaks
// that gate gathers (three rows above the gate), so that the army finds its
// road and its engines roll up to the gate.
std::vector<TownPoint> GateRoad(const CTownGrid& g, const Cut& cut, const std::vector<TownPoint>& run) {
    std::vector<TownPoint> road{{run.front().col, 0}};
    road.insert(road.end(), run.begin(), run.end());
    const int gridRow = run.front().col - cut.gridCol;
    for (int c = 0; c < g.cols; ++c) {
        const uint8_t v = g.Cell(gridRow, c);
        if (v >= grid::kGateA && v <= grid::kGateC) road.push_back({run.front().col, c + cut.gridRow - 3});
    }
    std::stable_sort(road.begin(), road.end(), [](const TownPoint& a, const TownPoint& b) { return a.row < b.row; });
    road.erase(std::unique(road.begin(), road.end(),
                           [](const TownPoint& a, const TownPoint& b) { return a.row == b.row && a.col == b.col; }),
               road.end());
    return road;
}

// The roads through the gates are laid, from the map's top row up to the
// inner ring, with the ground before the walls, a column wider on either
// side: a besieging army's soldiers keep off it near the gate they break,
// so that its engines, which take more than the road's own tiles, roll up
// to the gate along it.
void LayApproaches(const CTownGrid& g, const Cut& cut, TownMap& map, const velmora::PathLists& tilePaths) {
    const int ring = 2 * kWallRingSteps[0];
    const auto outside = [&](int col, int row) {
        const int r = col - cut.gridCol, c = row - cut.gridRow;
        return c < 0 || 2 * std::abs(r - g.centre.row) + std::abs(c - g.centre.col) >= ring;
    };
    for (const std::vector<TownPoint>& road : tilePaths[1]) {
        if (road.empty() || road.front().row != 0 || road.back().col != road.front().col) continue;
        const int col = road.front().col;
        for (int row = 0; row <= road.back().row && map.Inside(uint32_t(col), uint32_t(row)); ++row) {
            if (!outside(col, row)) break;
            for (int side = col - 1; side <= col + 1; ++side)
                if (map.Inside(uint32_t(side), uint32_t(row)) && outside(side, row) && IsLand(map.KindAt(side, row)))
                    map.SetWay(side, row, Way::Approach);
        }
    }
}

velmora::PathLists MakePaths(const CTownGrid& g, const Cut& cut, const TownMap& map) {
    velmora::PathLists paths;
    const std::vector<TownPoint> berths = Berths(g, cut);
    const int turnCol = TurnCol(g, cut);
    paths[velmora::kPathHarbourLanes] = HarbourLanes(berths, turnCol, map);
    // Three roads into the place, the first point of each where it comes
    // in; the second set holds the same roads walked out (the engines roll
    // between a road's two sets, the citizens leave by the second). The
    // roads through the gates leave the layout at its first column and
    // come in over the land above from the map's top row, the main street
    // first. A place with fewer streets walks its roads again.
    std::vector<std::vector<TownPoint>> roads = StreetRuns(g, cut, map);
    std::vector<std::vector<TownPoint>> gateRoads;
    for (const int step : kRoadRowSteps) {
        const auto road = std::find_if(roads.begin(), roads.end(), [&](const std::vector<TownPoint>& r) {
            return IsGateRoad(cut, map, r) && r.front().col == Tile(cut, g.centre.row + step, 0).col;
        });
        if (road == roads.end()) continue;
        gateRoads.push_back(GateRoad(g, cut, *road));
        roads.erase(road);
    }
    roads.insert(roads.begin(), gateRoads.begin(), gateRoads.end());
    for (size_t i = 0, n = roads.size(); n && roads.size() < 3; ++i) roads.push_back(roads[i % n]);
    for (size_t i = 0; i < roads.size() && i < 3; ++i) {
        paths[1].push_back(roads[i]);
        paths[2].emplace_back(roads[i].rbegin(), roads[i].rend());
    }
    // The town official walks from the market to the entry and to the
    // town's first site.
    const TownPoint centre = Tile(cut, g.centre.row, g.centre.col);
    const auto onMap = [&map](TownPoint p) { return map.Inside(uint32_t(p.col), uint32_t(p.row)); };
    for (const TownPoint to : {Tile(cut, g.entry.row, g.entry.col), Tile(cut, g.site1.row, g.site1.col)})
        if (onMap(centre) && onMap(to)) paths[3].push_back({centre, to});
    // Fisher boats put out from the first two berths into the open sea.
    for (size_t i = 0; i < 2 && i < berths.size() && turnCol < map.Width(); ++i) {
        const TownPoint b = berths[i];
        const int outRow = std::clamp(b.row + (i ? 6 : -6), 0, map.Height() - 1);
        paths[velmora::kPathFisherRoutes].push_back({b, {turnCol, b.row}, {turnCol, outRow}});
    }
    return paths;
}

// The figures walk and sail in map pixels, as the ships do: every point is
// the anchor of its tile. The harbour lanes are in pixels already.
velmora::PathLists InPixels(velmora::PathLists paths) {
    for (size_t kind = 1; kind < paths.size(); ++kind)
        for (std::vector<TownPoint>& path : paths[kind])
            for (TownPoint& p : path) p = Pixel(p.col, p.row);
    return paths;
}

velmora::SpawnLists MakeSpawnPoints(const CTownGrid& g, const Cut& cut, const TownMap& map, uint32_t seed) {
    velmora::SpawnLists spawn;
    // A crier stands beside a stall, on the square but off the points where
    // a festival's crowd gathers; the view looks for the stall next to him.
    velmora::CTown town;
    town.grid = g;
    velmora::FindGatheringPoints(town);
    const auto crierSpot = [&](int r, int c) {
        for (const velmora::CTown::GatheringPoint& p : town.gatheringPoints)
            if (p.row == r && p.col == c) return false;
        for (const auto& [nr, nc] : CTownGrid::Neighbours(r, c))
            if (IsStall(g, nr, nc)) return true;
        return false;
    };
    // Animals roam the open grass, citizens turn up on the streets, the
    // jugglers and criers stand on the market.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const TownPoint t = Tile(cut, r, c);
            const uint8_t v = g.Cell(r, c);
            const uint32_t n = Noise(seed, uint32_t(r), uint32_t(c));
            if (!map.Inside(uint32_t(t.col), uint32_t(t.row)) || map.Taken(t.col, t.row) || IsStall(g, r, c)) continue;
            if (v == grid::kMarketSquare && crierSpot(r, c)) spawn[3].push_back(t);
            else if (v == grid::kMarketSquare) {
                if (n % 2 == 0) spawn[2].push_back(t);
            }
            else if (IsStreet(v) && n % 5 == 0) spawn[1].push_back(t);
            else if (Edge e; map.KindAt(t.col, t.row) == Kind::Grass && !EdgeMask(map, t.col, t.row, e) && n % 29 == 0)
                spawn[0].push_back(t);
        }
    // A place without a market square has its entertainers at its centre.
    const TownPoint centre = Tile(cut, g.centre.row, g.centre.col);
    for (size_t kind = 2; kind <= 3; ++kind) {
        if (spawn[kind].size() > 3) spawn[kind].resize(3);
        if (spawn[kind].empty() && map.Inside(uint32_t(centre.col), uint32_t(centre.row)) && !map.Taken(centre.col, centre.row))
            spawn[kind].push_back(centre);
    }
    // A besieging army gathers on the land before the town's entry, where
    // its three roads come in side by side.
    const TownPoint entry = Tile(cut, g.entry.row, g.entry.col);
    for (int d = -2; d <= 4; d += 2) {
        const TownPoint p{std::clamp(entry.col + d, 0, map.Width() - 1), 1};
        if (map.KindAt(p.col, p.row) != Kind::Water && !map.Taken(p.col, p.row)) spawn[4].push_back(p);
    }
    return spawn;
}

// The scenery's pieces, by the names of their object files.
constexpr const char* kBoard = "town_board";
constexpr const char* kBoats[] = {"boat_moored", "boat_moored", "boat_sail"};
constexpr const char* kWoodTrees[] = {"tree_oak", "tree_pine", "tree_birch", "tree_pine"};
constexpr const char* kAppleTree = "tree_apple";
constexpr const char* kQuayPieces[] = {"barrels", "cart", "fence_a", "barrels", "fence_b"};
constexpr const char* kFences[] = {"fence_a", "fence_b"};

// Keeps scenery off a route: the tiles between each two corners, with the
// cells on either side that a ship or figure brushes in passing.
void ReserveRoute(TownMap& map, const std::vector<TownPoint>& route) {
    for (size_t i = 0; i < route.size(); ++i) {
        const TownPoint a = route[i], b = i + 1 < route.size() ? route[i + 1] : route[i];
        map.Reserve(std::min(a.col, b.col) - 1, std::min(a.row, b.row) - 2, std::max(a.col, b.col) + 1,
                    std::max(a.row, b.row) + 2);
    }
}

// The information board: on land outside the building ground, as near the
// town's entry as it finds room, with the cells before it kept clear so
// that nothing stands in front of it and it takes the click.
void PlaceBoard(TownMap& map, const TownPoint& entry) {
    int best = -1, bestCol = 0, bestRow = 0;
    for (int row = 1; row < map.Height() - 1; ++row)
        for (int col = 1; col < map.Width() - 1; ++col) {
            if (!map.Open(col, row) || map.Covered(col, row) || !IsLand(map.KindAt(col, row))) continue;
            // A column is a whole tile wide, a row half a tile high.
            const int d = 3 * std::abs(col - entry.col) + std::abs(row - entry.row);
            if (best < 0 || d < best) best = d, bestCol = col, bestRow = row;
        }
    if (best < 0 || !map.PlaceScenery(bestCol, bestRow, kBoard)) return;
    // Nothing stands in front of it: no tree below it near enough to reach
    // up over it.
    int tallest = 0;
    for (const char* name : kWoodTrees)
        if (const ObjectInfo* tree = map.Info(name))
            for (int h : tree->heights) tallest = std::max(tallest, h);
    map.Reserve(bestCol - 1, bestRow - 2, bestCol + 1, bestRow + CoverReach(tallest));
}

// The land and water around the town: boats moored along the shore, carts,
// barrels and fences on the quay side, woods, orchards and ploughed fields
// inland. Only open cells take scenery, so the town's building ground, its
// routes and its spawn points stay clear.
void PlaceScenery(TownMap& map, uint32_t seed) {
    const auto water = [&](int col, int row) { return map.KindAt(col, row) == Kind::Water; };
    int lastBoatRow = -3;
    for (int row = 1; row < map.Height() - 1; ++row)
        for (int col = 1; col < map.Width() - 1; ++col) {
            if (!map.Open(col, row)) continue;
            const uint32_t n = Noise(seed + 1013, uint32_t(col), uint32_t(row));
            const Kind k = map.KindAt(col, row);
            if (k == Kind::Water) {
                // Moored off the shore, three rows apart at least.
                if (!water(col - 1, row) && row - lastBoatRow >= 3 && n % 4 != 0 &&
                    map.PlaceScenery(col, row, kBoats[n / 4 % 3]))
                    lastBoatRow = row;
                continue;
            }
            const bool nearWater = water(col + 1, row) || water(col + 2, row) || water(col + 3, row);
            if (nearWater) {
                if (k != Kind::Sand && n % 4 == 0) map.PlaceScenery(col, row, kQuayPieces[n / 4 % std::size(kQuayPieces)]);
                continue;
            }
            if (!IsLand(k)) continue;
            // Inland the ground falls into patches of five columns by ten
            // rows: woods, orchards, fields or open pasture.
            const uint32_t zone = Noise(seed + 2029, uint32_t(col / 5), uint32_t(row / 10));
            switch (zone % 4) {
            case 0:
                if (n % 2 == 0) map.PlaceScenery(col, row, kWoodTrees[n / 2 % std::size(kWoodTrees)]);
                break;
            case 1:
                if (col % 2 == 0 && row % 4 == 0) map.PlaceScenery(col, row, kAppleTree);
                break;
            case 2:
                // A ploughed field, fenced along its upper edge.
                if (row % 10 == 1 && n % 3 != 0) {
                    map.PlaceScenery(col, row, kFences[(col + row) % 2]);
                } else if (row % 10 != 0) {
                    map.SetGround(col, row, Kind::Mud, map.Object("mud_" + std::to_string(1 + (n >> 8) % 3)));
                }
                break;
            default:
                if (n % 25 == 0) map.PlaceScenery(col, row, kWoodTrees[n / 25 % std::size(kWoodTrees)]);
                break;
            }
        }
}

// The shading laid over a place's ground: soft clouds over the land, warm
// light on the sand and the sea darkening away from the shore; winter looks
// 1..4 lay ever more snow on the land and, from the third, ice along the
// shore.
Image Shading(const TownMap& map, uint32_t seed, int winter) {
    const velmora::TileShape& s = velmora::kStandardTileShape;
    const int pixelW = s.downX + s.tileW * map.Width(), pixelH = s.downY + (s.tileH + 1) * (map.Height() / 2);
    Image img((pixelW + kShadingScale - 1) / kShadingScale, (pixelH + kShadingScale - 1) / kShadingScale);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const int px = x * kShadingScale + kShadingScale / 2, py = y * kShadingScale + kShadingScale / 2;
            const int row = 2 * py / (s.tileH + 1), col = px / s.tileW;
            const Kind k = map.KindAt(col, row);
            const uint32_t grain = Hash(x / 3, y / 3, seed) % 24;
            Rgba c{0, 0, 0, uint8_t(10 + grain)};
            if (k == Kind::Sand) c = {255, 236, 190, uint8_t(28 + grain / 2)};
            if (k == Kind::Water) {
                int depth = 0;
                while (depth < 12 && map.KindAt(col - depth - 1, row) == Kind::Water) ++depth;
                c = {0, 24, 64, uint8_t(8 + depth * 6 + grain / 3)};
                if (winter >= 3 && depth < winter - 1) c = {230, 240, 250, uint8_t(90 + 20 * winter)};
            } else if (winter > 0) {
                c = {238, 242, 255, uint8_t(std::min(255, 30 + 40 * winter + int(grain)))};
            }
            img.Set(x, y, c);
        }
    return img;
}

// The three files of a place, written as the view reads them.
std::vector<uint8_t> TownFileBytes(const velmora::TownMapData& d) {
    velmora::ByteWriter w;
    w.U8(0);
    w.U8(0);
    w.U32(d.width);
    w.U32(d.height);
    for (const std::vector<uint32_t>* layer : {&d.ground, &d.objects})
        for (uint32_t cell : *layer) w.U32(cell);
    w.I32(d.startCol);
    w.I32(d.startRow);
    if (d.hasGridOffset) {
        w.I32(d.gridCol);
        w.I32(d.gridRow);
    }
    return w.Take();
}

void WritePoints(velmora::ByteWriter& w, const std::vector<TownPoint>& points) {
    w.U32(uint32_t(points.size()));
    for (const TownPoint& p : points) {
        w.I32(p.col);
        w.I32(p.row);
    }
}

std::vector<uint8_t> SpawnFileBytes(const velmora::SpawnLists& lists) {
    velmora::ByteWriter w;
    for (uint32_t kind = 0; kind < lists.size(); ++kind) {
        if (lists[kind].empty()) continue;
        w.U32(kind);
        WritePoints(w, lists[kind]);
    }
    return w.Take();
}

std::vector<uint8_t> PathFileBytes(const velmora::PathLists& lists) {
    velmora::ByteWriter w;
    for (uint32_t kind = 0; kind < lists.size(); ++kind) {
        if (lists[kind].empty()) continue;
        w.U32(kind);
        w.U32(uint32_t(lists[kind].size()));
        for (const std::vector<TownPoint>& path : lists[kind]) WritePoints(w, path);
    }
    return w.Take();
}

struct Place {
    uint32_t number;
    uint32_t layout;
    Cut cut;
};

// The tiles a ship or a fisher boat passes over, with the tiles beside them.
std::set<std::pair<int, int>> ShipTiles(const std::vector<std::vector<TownPoint>>& routes) {
    std::set<std::pair<int, int>> tiles;
    for (const std::vector<TownPoint>& route : routes)
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            const TownPoint a = route[i], b = route[i + 1];
            for (int row = std::min(a.row, b.row) - 1; row <= std::max(a.row, b.row) + 1; ++row)
                for (int col = std::min(a.col, b.col) - 1; col <= std::max(a.col, b.col) + 1; ++col)
                    tiles.insert({col, row});
        }
    return tiles;
}

// Jetties: beside each berth, two rows off the ships' lane, a jetty runs
// from the shore out over open water, up-right above the lane or
// down-right below it, kJettyLength tiles ending in a head.
void PlaceJetties(TownMap& map, const std::vector<TownPoint>& berths, const std::set<std::pair<int, int>>& ships) {
    for (const TownPoint& berth : berths)
        for (const JettyRun run : {JettyRun::UpRight, JettyRun::DownRight}) {
            const int side = run == JettyRun::UpRight ? -1 : 1;
            bool laid = false;
            for (int off = 2; off <= 3 && !laid; ++off) {
                const int row = berth.row + side * off;
                if (row < 0 || row >= map.Height() || berth.col >= map.Width()) continue;
                // The first water of the row at the shore by the berth.
                int col = berth.col;
                if (map.KindAt(col, row) != Kind::Water) continue;
                while (col > 0 && map.KindAt(col - 1, row) == Kind::Water) --col;
                if (col == 0) continue;
                // Its shore side must be dry, so the jetty leaves the land.
                int sc = col, sr = row;
                if (!Step(map, sc, sr, run == JettyRun::UpRight ? velmora::kDirDownLeft : velmora::kDirUpLeft) ||
                    map.KindAt(sc, sr) == Kind::Water)
                    continue;
                std::vector<std::pair<int, int>> tiles;
                int c = col, r = row;
                bool fits = true;
                for (int i = 0; i < kJettyLength && fits; ++i) {
                    if (i > 0) fits = Step(map, c, r, run == JettyRun::UpRight ? velmora::kDirUpRight : velmora::kDirDownRight);
                    fits = fits && map.KindAt(c, r) == Kind::Water && map.WayAt(c, r) == Way::None &&
                           !map.Taken(c, r) && !ships.count({c, r});
                    tiles.push_back({c, r});
                }
                if (!fits) continue;
                for (size_t i = 0; i < tiles.size(); ++i) {
                    const auto [tc, tr] = tiles[i];
                    map.SetGround(tc, tr, Kind::Water, map.Object(JettyPieceName(run, i + 1 == tiles.size())));
                    map.SetWay(tc, tr, Way::Jetty);
                    map.Reserve(tc, tr, tc, tr);
                }
                laid = true;
            }
        }
}

// The street pieces, each joined to its neighbours as the view joins them.
void LayStreets(TownMap& map) {
    for (int row = 0; row < map.Height(); ++row)
        for (int col = 0; col < map.Width(); ++col) {
            const Way way = map.WayAt(col, row);
            if (way == Way::Approach) {
                map.SetGround(col, row, Kind::Earth, map.Object(ApproachPieceName(StreetMask(map, col, row))));
                continue;
            }
            if (way != Way::Cobbles && way != Way::Earth) continue;
            const Paving paving = way == Way::Cobbles ? Paving::Cobbles : Paving::Earth;
            map.SetGround(col, row, Kind::Earth, map.Object(StreetPieceName(paving, StreetMask(map, col, row))));
        }
}

// The edges where land meets the beach and the beach meets the sea.
void LayEdges(TownMap& map) {
    for (int row = 0; row < map.Height(); ++row)
        for (int col = 0; col < map.Width(); ++col) {
            Edge edge;
            if (const uint8_t mask = EdgeMask(map, col, row, edge))
                map.SetGround(col, row, map.KindAt(col, row), map.Object(EdgePieceName(edge, mask)));
        }
}

bool WritePlace(DataGenContext& ctx, const Place& place, const Objects& objects) {
    const CTownGrid g = MakeTownLayout(place.layout);
    const Cut& cut = place.cut;
    int width = g.rows + cut.gridCol + cut.seaBeyond;
    int height = (g.cols + cut.gridRow + cut.landBelow + 1) & ~1;
    if (cut.fightArea) {
        // The tile of the area's far corner, and the staggered row's half
        // tile beyond it.
        const velmora::TileIndex corner = velmora::TileUnder(
            velmora::kStandardTileShape, velmora::CHarbourAttack::kAreaWidth - 1,
            (velmora::CHarbourAttack::kAreaHeight - 1) * velmora::kBattleViewYNum / velmora::kBattleViewYDen);
        width = std::max(width, corner.col + 2);
        height = std::max(height, (corner.row + 3) & ~1);
    }
    TownMap map(objects, width, height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t n = Noise(place.layout, uint32_t(col - cut.gridCol), uint32_t(row - cut.gridRow));
            const Kind k = KindAt(g, cut, col, row, n);
            map.SetGround(col, row, k, map.Object(GroundPiece(k, n >> 8)));
        }
    // The streets: the town's paved streets and its market in cobbles, the
    // layout's roads in packed earth. The houses of the layout stand on
    // their plots (cells of 128 and the house plots).
    static const char* const kKinds[] = {"timber", "stone", "brick"};
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const uint8_t v = g.Cell(r, c);
            const TownPoint t = Tile(cut, r, c);
            if (!map.Inside(uint32_t(t.col), uint32_t(t.row))) continue;
            if (v == kPavedStreet || v == grid::kMarketSquare || v == grid::kMarketCentre) map.SetWay(t.col, t.row, Way::Cobbles);
            else if (IsStreet(v)) map.SetWay(t.col, t.row, Way::Earth);
            if (v != kHouse && v != grid::kHousePlot) continue;
            const uint32_t n = Noise(place.layout + 77, uint32_t(r), uint32_t(c));
            const std::string name = std::string("house_") + kKinds[n % 3] + "_" + std::to_string(n / 3 % 3) +
                                     (n / 9 % 2 ? "m" : "");
            if (const ObjectInfo* house = map.Info(name)) map.Place(uint32_t(t.col), uint32_t(t.row), *house);
        }
    velmora::SpawnLists spawn = MakeSpawnPoints(g, cut, map, place.number);
    const velmora::PathLists tilePaths = MakePaths(g, cut, map);
    const velmora::PathLists paths = InPixels(tilePaths);
    LayApproaches(g, cut, map, tilePaths);
    // Animals roam the grass, not the road before the walls.
    std::erase_if(spawn[0], [&map](const TownPoint& p) { return map.WayAt(p.col, p.row) == Way::Approach; });
    // The building ground stays open for the town's buildings, with a
    // cell's margin (two rows, as rows are half steps).
    map.Reserve(cut.gridCol - 1, cut.gridRow - 2, cut.gridCol + g.rows, cut.gridRow + g.cols + 1);
    const std::vector<TownPoint> berths = Berths(g, cut);
    const std::vector<std::vector<TownPoint>> lanes = LaneTiles(berths, TurnCol(g, cut), map);
    for (const std::vector<TownPoint>& lane : lanes) ReserveRoute(map, lane);
    // Nothing stands on the figures' roads and routes, in or outside the
    // building ground.
    for (size_t kind = 1; kind < tilePaths.size(); ++kind)
        for (const std::vector<TownPoint>& route : tilePaths[kind]) ReserveRoute(map, route);
    for (const std::vector<TownPoint>& points : spawn)
        for (const TownPoint& p : points) map.Reserve(p.col, p.row, p.col, p.row);
    std::vector<std::vector<TownPoint>> shipRoutes = lanes;
    shipRoutes.insert(shipRoutes.end(), paths[velmora::kPathFisherRoutes].begin(), paths[velmora::kPathFisherRoutes].end());
    PlaceJetties(map, berths, ShipTiles(shipRoutes));
    LayStreets(map);
    // Only a town has a board; the battle harbour's cut shows hardly any
    // land beside it.
    if (cut.storesOffset && !(place.number & velmora::kBattleHarbourBit))
        PlaceBoard(map, Tile(cut, g.entry.row, g.entry.col));
    PlaceScenery(map, place.number);
    LayEdges(map);

    // A town opens on its view point; a battle harbour or a settlement on
    // the attackers' first row off the shore, so that the player who takes
    // command sees his ships, not the land far from the fight.
    const velmora::GridPoint view = g.viewPoint.IsNone() ? g.centre : g.viewPoint;
    TownPoint start = Tile(cut, view.row, view.col);
    if (cut.fightArea) {
        velmora::CHarbourAttack::AreaPoint offsets{cut.gridCol, cut.gridRow};
        if (!cut.storesOffset) offsets = velmora::CHarbourAttack::NestOffsets(velmora::CHarbourAttack::LandOf(&g, 0, 0));
        const auto row = velmora::CHarbourAttack::AttackersFirstRow(offsets.x, offsets.y);
        const velmora::TileIndex tile = velmora::TileUnder(
            velmora::kStandardTileShape, row.x, row.y * velmora::kBattleViewYNum / velmora::kBattleViewYDen);
        start = {tile.col, tile.row};
    }
    start.col = std::clamp(start.col, 0, width - 1);
    start.row = std::clamp(start.row, 0, height - 1);
    const std::string base = "iso/maps/" + std::to_string(place.number);
    if (!ctx.WriteBinary(base + ".map", TownFileBytes(map.Data(start.col, start.row, cut))) ||
        !ctx.WriteBinary(base + ".spw", SpawnFileBytes(spawn)) || !ctx.WriteBinary(base + ".nod", PathFileBytes(paths)))
        return false;
    for (int winter = 0; winter <= kWinterLooks; ++winter) {
        const std::string name = winter ? base + "_Winter_" + std::to_string(winter) + ".png" : base + ".png";
        if (!WritePng(ctx, name.c_str(), Shading(map, place.number, winter))) return false;
    }
    return true;
}

// The open sea's shading: long swells across the picture.
Image SeaShading(uint32_t number) {
    Image img(192, 96);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const uint32_t swell = Hash((x + 2 * y) / 6, y / 4, number) % 40;
            img.Set(x, y, Rgba{0, 30, 70, uint8_t(20 + swell)});
        }
    return img;
}

// The objects of the list as their files were written: the map takes each
// picture's footprint and strip heights from the file the view reads.
bool ReadObjects(DataGenContext& ctx, const std::string& objectList, Objects& objects) {
    for (size_t at = 0; at < objectList.size();) {
        const size_t end = std::min(objectList.find('\0', at), objectList.size());
        const std::string file = objectList.substr(at, end - at);
        at = end + 1;
        std::ifstream in(ctx.PathOf(std::string(kObjectFolder) + file), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        velmora::ByteReader r(bytes);
        ObjectInfo info;
        r.Skip(2);
        info.index = r.U16();
        info.type = uint8_t(r.I32());
        r.Skip(4 + 16);
        info.left = r.I32();
        info.right = r.I32();
        const int32_t values = r.I32();
        if (values < 0 || info.left < 1 || info.right < 1 || !r.Skip(size_t(values) * 4)) {
            ctx.Error("town maps: cannot read the object file " + file);
            return false;
        }
        for (int i = 0; i < info.left + info.right - 1; ++i) {
            r.Skip(12);
            info.heights.push_back(r.I32());
        }
        if (r.Failed()) {
            ctx.Error("town maps: the object file " + file + " is cut short");
            return false;
        }
        objects[file.substr(0, file.rfind('.'))] = info;
    }
    return true;
}

} // namespace

bool GenerateTownMaps(DataGenContext& ctx, const std::string& objectList) {
    Objects objects;
    if (!ReadObjects(ctx, objectList, objects)) return false;
    std::vector<Place> places;
    for (uint32_t layout : TownLayoutNumbers()) {
        if (layout > velmora::kLastMapWithGridOffset) {
            places.push_back({layout, layout, kNestCut});
            continue;
        }
        places.push_back({layout, layout, kTownCut});
        places.push_back({layout | velmora::kBattleHarbourBit, layout, kHarbourCut});
    }
    for (const Place& place : places)
        if (!WritePlace(ctx, place, objects)) return false;
    for (uint32_t i = 0; i < kSeaShadings; ++i) {
        const std::string name = "iso/maps/" + std::to_string(kFirstSeaShading + i) + ".png";
        if (!WritePng(ctx, name.c_str(), SeaShading(kFirstSeaShading + i))) return false;
    }
    return true;
}

} // namespace datagen
