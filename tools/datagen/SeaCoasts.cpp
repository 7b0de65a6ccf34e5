// The coastlines of the sea chart (see SeaCoasts.h).
#include "SeaCoasts.h"

#include "ships/SeaNavigator.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace datagen {

namespace {

// Degrees, east and north positive, so places west of Greenwich have a negative lon. The outlines
// below fill this struct by position, longitude first; swapping the fields would still compile and
// turn the whole map on its side.
struct LonLat {
    double lon, lat;
};

// Chart pixel (unrounded) of a geographic point, the projection of the town
// sites.
double PxX(double lon) { return 68.0 + (lon + 2.5) * 66.0; }
// Piecewise linear: each band of latitude has its own pixels per degree, and y grows southwards.
// Latitude 56.7 lies in the second band and gives 880 + 1.0 * 155.6 = 1035.6. The bands meet at
// their limits (57.7 gives 880 from either side, 53.9 gives 1498, 55.0 differs by about a tenth of
// a pixel), so a changed factor needs the next band's start changed too, or coasts tear at the
// joint.
double PxY(double lat) {
    if (lat >= 57.7) return 880.0 - (lat - 57.7) * 195.4;
    if (lat >= 55.0) return 880.0 + (57.7 - lat) * 155.6;
    if (lat >= 53.9) return 1300.0 + (55.0 - lat) * 180.0;
    return 1498.0 + (53.9 - lat) * 80.0;
}

// Land masses. Points far outside the chart close the polygons off-chart.
const std::vector<LonLat> kBritain = {
    {-8.0, 59.0},   {-3.0, 58.65},  {-3.1, 58.3},   {-3.9, 57.95}, {-3.3, 57.72},  {-2.5, 57.68},  {-1.8, 57.6},
    {-1.85, 57.35}, {-1.98, 57.15}, {-2.05, 57.0},  {-2.25, 56.8}, {-2.55, 56.55}, {-2.6, 56.3},   {-2.95, 56.2},
    {-2.7, 56.05},  {-2.3, 55.95},  {-1.8, 55.75},  {-1.55, 55.4}, {-1.45, 55.0},  {-1.2, 54.62},  {-0.75, 54.5},
    {-0.42, 54.25}, {-0.2, 54.1},   {0.1, 53.62},   {0.05, 53.5},  {0.3, 53.35},   {0.35, 53.2},   {0.25, 53.05},
    {0.05, 52.93},  {0.2, 52.78},   {0.45, 52.8},   {0.5, 52.95},  {0.65, 53.0},   {1.0, 52.97},   {1.4, 52.92},
    {1.75, 52.65},  {1.75, 52.45},  {1.6, 52.1},    {1.3, 51.95},  {0.95, 51.8},   {0.8, 51.62},   {0.5, 51.58},
    {0.2, 51.53},   {0.0, 51.5},    {0.2, 51.46},   {0.5, 51.43},  {0.8, 51.4},    {1.05, 51.37},  {1.42, 51.37},
    // The south coast is drawn a little north of its place so that the
    // Channel, the way out to the ocean, fits along the chart's lower edge.
    {1.4, 51.2},    {1.0, 51.15},   {0.0, 51.16},   {-1.0, 51.15}, {-2.0, 51.16},  {-8.0, 51.16},
};

// One outline runs from the Channel round Jutland and the southern and eastern Baltic, along both
// shores of the Gulf of Finland and up the Finnish coast. The last point joins the first along
// latitude 49, so the order of the points matters: a point out of turn makes edges cross and swaps
// land and water between them.
const std::vector<LonLat> kContinent = {
    {-8.0, 49.0},   {1.6, 49.0},    {1.6, 50.9},    {1.85, 50.95}, {2.37, 51.05},  {2.6, 51.12},   {3.05, 51.3},
    {3.4, 51.38},   {3.6, 51.45},   {3.5, 51.55},   {3.7, 51.7},   {4.0, 51.85},   {4.1, 52.0},    {4.4, 52.2},
    {4.55, 52.45},  {4.65, 52.75},  {4.72, 52.96},  {4.9, 52.93},  {5.3, 53.12},   {5.6, 53.32},   {6.0, 53.38},
    {6.5, 53.33},   {7.0, 53.33},   {7.05, 53.42},  {7.3, 53.55},  {7.8, 53.62},   {8.05, 53.6},   {8.2, 53.5},
    {8.35, 53.6},   {8.5, 53.55},   {8.65, 53.86},  {9.0, 53.9},   {9.0, 54.1},    {8.85, 54.3},   {8.6, 54.5},
    {8.65, 54.9},   {8.6, 55.1},    {8.62, 55.3},   {8.3, 55.5},   {8.08, 55.56},  {8.15, 56.0},   {8.12, 56.5},
    {8.25, 56.8},   {8.6, 57.1},    {9.3, 57.15},   {9.95, 57.58}, {10.6, 57.74},  {10.5, 57.5},   {10.35, 57.2},
    {10.3, 57.0},   {10.25, 56.8},  {10.3, 56.55},  {10.95, 56.45}, {10.6, 56.2},  {10.2, 56.1},   {10.0, 55.85},
    {9.8, 55.7},    {9.65, 55.5},   {9.7, 55.2},    {9.6, 55.0},   {9.95, 54.85},  {10.0, 54.7},   {10.15, 54.4},
    {10.5, 54.42},  {11.0, 54.38},  {10.85, 54.15}, {10.8, 53.97}, {11.0, 53.94},  {11.45, 53.93}, {11.6, 54.08},
    {12.0, 54.17},  {12.15, 54.18}, {12.4, 54.33},  {12.6, 54.42}, {12.9, 54.43},  {13.05, 54.38}, {13.1, 54.3},
    {13.3, 54.2},   {13.4, 54.14},  {13.75, 54.12}, {13.85, 54.08}, {14.2, 53.94}, {14.6, 53.97},  {15.0, 54.05},
    {15.55, 54.17}, {16.2, 54.3},   {16.9, 54.6},   {17.6, 54.8},  {18.35, 54.83}, {18.45, 54.55}, {18.6, 54.4},
    {18.95, 54.33}, {19.2, 54.25},  {19.5, 54.22},  {19.8, 54.36}, {20.1, 54.48},  {20.45, 54.6},  {20.5, 54.72},
    {20.2, 54.72},  {20.0, 54.7},   {19.95, 54.95}, {20.5, 54.97}, {21.1, 55.25},  {21.08, 55.7},  {21.05, 56.1},
    {21.0, 56.5},   {21.2, 56.95},  {21.45, 57.2},  {21.55, 57.5}, {22.0, 57.65},  {22.6, 57.76},  {22.9, 57.55},
    {23.1, 57.3},   {23.5, 57.05},  {24.1, 57.0},   {24.35, 57.2}, {24.4, 57.6},   {24.35, 57.9},  {24.4, 58.15},
    {24.55, 58.32}, {24.35, 58.42}, {23.75, 58.4},  {23.6, 58.55}, {23.55, 58.75}, {23.45, 59.0},  {23.5, 59.25},
    {24.0, 59.4},   {24.75, 59.46}, {25.5, 59.5},   {26.5, 59.48}, {27.3, 59.43},  {28.0, 59.4},   {28.3, 59.6},
    {29.0, 59.85},  {29.9, 59.88},  {30.25, 59.9},  {30.1, 60.0},  {29.0, 60.2},   {28.5, 60.55},  {27.5, 60.5},
    {26.5, 60.4},   {25.5, 60.25},  {24.5, 60.05},  {23.5, 59.95}, {22.95, 59.82}, {22.6, 59.98},  {22.35, 60.2},
    {22.2, 60.38},  {21.9, 60.5},   {21.5, 60.6},   {21.35, 61.0}, {21.45, 61.5},  {21.3, 63.0},   {35.0, 63.0},
    {35.0, 49.0},
};

// Runs down the Norwegian coast, round the south and up the Swedish side. The closing edge lies
// along latitude 63, which keeps the Gulf of Bothnia, between this outline and the continent's,
// open water.
const std::vector<LonLat> kScandinavia = {
    {4.5, 63.0},    {4.9, 61.5},    {4.75, 61.0},   {5.1, 60.7},   {5.15, 60.4},   {5.1, 60.0},    {5.4, 59.5},
    {5.25, 59.3},   {5.6, 59.1},    {5.6, 58.95},   {5.55, 58.7},  {5.9, 58.35},   {6.6, 58.1},    {7.05, 57.98},
    {8.0, 58.1},    {8.8, 58.45},   {9.6, 58.9},    {10.2, 59.0},  {10.45, 59.3},  {10.5, 59.7},   {10.7, 59.92},
    {10.8, 59.6},   {10.75, 59.3},  {10.95, 59.1},  {11.2, 58.9},  {11.3, 58.4},   {11.8, 58.0},   {11.9, 57.65},
    {12.1, 57.3},   {12.45, 56.95}, {12.8, 56.65},  {12.75, 56.35}, {12.6, 56.2},  {12.75, 56.05}, {12.9, 55.85},
    {13.0, 55.6},   {12.95, 55.4},  {13.4, 55.35},  {13.82, 55.42}, {13.93, 55.5}, {13.98, 55.8},  {14.2, 56.0},
    {14.7, 56.15},  {15.6, 56.15},  {16.0, 56.2},   {16.35, 56.55}, {16.4, 56.66}, {16.45, 57.0},  {16.65, 57.5},
    {16.55, 57.9},  {16.75, 58.3},  {17.0, 58.55},  {17.15, 58.7}, {17.6, 58.85},  {18.0, 59.05},  {18.35, 59.3},
    {18.5, 59.5},   {18.9, 59.8},   {18.4, 60.2},   {17.9, 60.6},  {17.3, 60.7},   {17.2, 63.0},
};

// Each island is a closed outline of its own, filled separately. Where one overlaps the mainland
// or another island the two simply merge, because land written over land changes nothing.
const std::vector<std::vector<LonLat>> kIslands = {
    // Zealand, Funen, Lolland and Falster
    {{11.1, 55.65}, {11.25, 55.95}, {11.8, 56.05}, {12.3, 56.12}, {12.6, 56.05}, {12.55, 55.85}, {12.6, 55.65},
     {12.4, 55.55}, {12.2, 55.45}, {12.45, 55.3}, {12.1, 55.15}, {11.75, 55.15}, {11.25, 55.2}, {11.1, 55.4}},
    {{9.7, 55.5}, {10.2, 55.6}, {10.75, 55.45}, {10.7, 55.05}, {10.2, 55.05}, {9.8, 55.2}},
    {{10.95, 54.85}, {11.6, 54.85}, {12.1, 54.95}, {12.15, 54.7}, {11.8, 54.55}, {11.0, 54.7}},
    // Bornholm, Rügen
    {{14.7, 55.3}, {15.15, 55.15}, {15.1, 54.98}, {14.7, 55.05}},
    {{13.3, 54.6}, {13.4, 54.68}, {13.65, 54.58}, {13.6, 54.35}, {13.45, 54.28}, {13.3, 54.35}},
    // Öland, Gotland
    {{16.4, 56.2}, {16.6, 56.5}, {16.6, 56.66}, {16.7, 57.0}, {16.9, 57.35}, {17.1, 57.35}, {16.95, 56.9},
     {16.6, 56.3}},
    {{18.15, 57.3}, {18.1, 57.6}, {18.3, 57.9}, {18.8, 57.9}, {19.1, 57.95}, {19.0, 57.6}, {18.7, 57.25},
     {18.35, 56.95}, {18.2, 57.05}},
    // Saaremaa with Muhu, Hiiumaa, Åland
    {{21.85, 58.35}, {22.0, 58.48}, {22.35, 58.48}, {22.73, 58.42}, {23.0, 58.55}, {23.3, 58.57}, {23.35, 58.5},
     {23.0, 58.33}, {22.6, 58.2}, {22.2, 58.0}, {22.05, 57.92}, {21.9, 58.1}},
    {{22.15, 58.85}, {22.4, 58.97}, {22.5, 59.05}, {22.95, 58.98}, {23.0, 58.8}, {22.6, 58.72}},
    {{19.6, 60.05}, {20.3, 60.05}, {20.35, 60.4}, {19.7, 60.4}},
    // Orkney, Shetland
    {{-3.2, 58.8}, {-2.4, 58.9}, {-2.5, 59.3}, {-3.2, 59.2}},
    {{-1.4, 59.85}, {-1.0, 60.2}, {-0.8, 60.7}, {-1.1, 60.8}, {-1.5, 60.4}},
    // The Vistula spit between the bay of Danzig and the lagoon.
    {{18.95, 54.35}, {19.4, 54.45}, {19.8, 54.57}, {19.8, 54.62}, {19.4, 54.5}, {18.95, 54.4}},
};

// Waters cut into the land: the Zuiderzee, Ladoga and the Neva.
const std::vector<std::vector<LonLat>> kInlandWaters = {
    {{4.85, 53.0}, {5.35, 53.1}, {5.45, 52.9}, {5.9, 52.75}, {5.85, 52.5}, {5.55, 52.3}, {5.05, 52.33},
     {4.95, 52.5}, {5.05, 52.65}, {4.9, 52.8}},
    {{30.25, 60.15}, {30.1, 60.6}, {30.3, 61.1}, {30.6, 61.5}, {30.75, 61.75}, {31.3, 61.78}, {32.3, 61.4},
     {32.8, 61.0}, {33.0, 60.5}, {32.6, 60.15}, {32.0, 60.05}, {31.4, 60.17}, {31.0, 60.17}, {30.6, 60.1}},
    {{30.0, 59.84}, {30.35, 59.84}, {30.72, 60.02}, {30.72, 60.25}, {30.45, 60.14}, {30.1, 59.99}},
};

// Small lakes inland, under areas where the weather puts storms and heavy
// weather of the cold season that would otherwise hold no water at all: two
// in southern Finland, one in Hälsingland. Each is too small for a
// navigation point, so the ways between the towns do not change.
struct Lake {
    double lon, lat;
};
constexpr Lake kWeatherLakes[] = {{23.75, 60.27}, {25.48, 60.63}, {15.68, 61.61}};

// Six points around the centre, slightly uneven so that the lake does not look like a regular
// hexagon. At 66 pixels per degree of longitude and 195.4 per degree of latitude, the half sizes
// come to about 5.9 pixels each way, so a lake covers roughly 12 x 12 chart pixels. The height
// holds for lakes north of 57.7, where all of the present ones lie.
std::vector<LonLat> LakeOutline(const Lake& lake) {
    constexpr double kHalfLon = 0.09, kHalfLat = 0.03;
    return {{lake.lon - kHalfLon, lake.lat},
            {lake.lon - kHalfLon * 0.6, lake.lat + kHalfLat},
            {lake.lon + kHalfLon * 0.5, lake.lat + kHalfLat * 0.8},
            {lake.lon + kHalfLon, lake.lat},
            {lake.lon + kHalfLon * 0.6, lake.lat - kHalfLat},
            {lake.lon - kHalfLon * 0.5, lake.lat - kHalfLat * 0.9}};
}

// Fills a polygon (in degrees) into the grid by scanlines through the cell
// centres.
// The western opening in chart pixels: from the chart's left edge over the
// expedition box down to the Channel along the lower edge.
const std::vector<std::pair<double, double>> kWesternOpening = {
    {-40.0, 1440.0}, {40.0, 1441.0}, {78.0, 1449.0}, {122.0, 1462.0}, {134.0, 1520.0}, {129.0, 1570.0},
    {131.0, 1640.0}, {138.0, 1684.0}, {128.0, 1719.0}, {-40.0, 1760.0}};

// Projects the corners alone; the edges between them are then straight in chart pixels. A long
// edge across one of PxY's band limits does not bend there, so it needs a point at the limit if it
// should.
std::vector<std::pair<double, double>> ToChart(const std::vector<LonLat>& poly) {
    std::vector<std::pair<double, double>> out;
    for (const LonLat& p : poly) out.push_back({PxX(p.lon), PxY(p.lat)});
    return out;
}

// Fills a polygon (chart pixels) into the samples by scanlines.
void FillPolygon(std::vector<uint8_t>& grid, int width, int height, const std::function<double(int)>& xAt,
                 const std::function<double(int)>& yAt, const std::vector<std::pair<double, double>>& poly,
                 uint8_t value) {
    // Even-odd filling: a row's crossings with the outline are sorted and the samples between the
    // first and second, third and fourth and so on get the value. An empty outline gives no
    // crossings and leaves the grid as it was.
    std::vector<double> cuts;
    std::vector<double> xs(static_cast<size_t>(width));
    // The columns' positions are the same for each row, so they are worked out once. They must not
    // decrease from left to right, because the binary search below relies on their order.
    for (int i = 0; i < width; ++i) xs[static_cast<size_t>(i)] = xAt(i);
    for (int j = 0; j < height; ++j) {
        const double y = yAt(j);
        cuts.clear();
        for (size_t i = 0, k = poly.size() - 1; i < poly.size(); k = i++) {
            // An edge counts when exactly one of its ends lies below the row. A corner right on
            // the row is thus counted consistently for both its edges, which keeps the crossings
            // in pairs, and level edges drop out, so the division below never has a zero divisor.
            if ((poly[i].second > y) == (poly[k].second > y)) continue;
            // Where the edge meets the row: from (10, 0) to (20, 10), the row y = 5 gives 10 + 5 *
            // 10 / 10 = 15.
            cuts.push_back(poly[k].first +
                           (y - poly[k].second) * (poly[i].first - poly[k].first) / (poly[i].second - poly[k].second));
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t c = 0; c + 1 < cuts.size(); c += 2) {
            // Samples increase along the row: find the first inside the cut.
            const auto first = std::lower_bound(xs.begin(), xs.end(), cuts[c]);
            // The span includes its left end and excludes its right: cuts at 15 and 18 fill
            // samples at 15, 16 and 17. Outlines sharing an edge therefore do not both claim a
            // sample on it.
            for (auto it = first; it != xs.end() && *it < cuts[c + 1]; ++it)
                grid[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(it - xs.begin())] = value;
        }
    }
}

} // namespace

// These two give other code the very projection the outlines are filled with, so that what it
// places by degrees lines up with the coasts.
double CoastPxX(double lon) { return PxX(lon); }
double CoastPxY(double lat) { return PxY(lat); }

// The grid is stored row by row, and xAt and yAt give the chart pixel that a column or row
// samples. The same coasts can thus be drawn at different resolutions or for a part of the chart,
// as long as xAt keeps its order from left to right.
std::vector<uint8_t> RasterLand(int width, int height, const std::function<double(int)>& xAt,
                                const std::function<double(int)>& yAt) {
    std::vector<uint8_t> grid(static_cast<size_t>(width) * static_cast<size_t>(height), kCoastWater);
    auto fill = [&](const std::vector<std::pair<double, double>>& poly, uint8_t v) {
        FillPolygon(grid, width, height, xAt, yAt, poly, v);
    };
    // Later fills overwrite earlier ones, so the order is part of the map: land goes onto open
    // water first, then waters are cut out of it.
    fill(ToChart(kBritain), kCoastLand);
    fill(ToChart(kContinent), kCoastLand);
    fill(ToChart(kScandinavia), kCoastLand);
    for (const auto& island : kIslands) fill(ToChart(island), kCoastLand);
    // These lie inside the continent's outline and would vanish if they were filled before it.
    for (const auto& water : kInlandWaters) fill(ToChart(water), kCoastWater);
    for (const Lake& lake : kWeatherLakes) fill(ToChart(LakeOutline(lake)), kCoastWater);
    // Comes last because it cuts away the west of Britain. Longitude -2, latitude 52 projects to
    // (101, 1650): kBritain makes it land, and this outline turns it back into water.
    fill(kWesternOpening, kCoastWater);
    return grid;
}

// Samples one chart point per navigation cell, so land or water narrower than the spacing of the
// cells can fall between the samples and be lost.
std::vector<uint8_t> NavLandGrid() {
    return RasterLand(kNavGridW, kNavGridH, [](int cx) { return double(velmora::CellToChart(cx, velmora::kNavOriginX)); },
                      [](int cy) { return double(velmora::CellToChart(cy, velmora::kNavOriginY)); });
}

// A flood fill from the expedition's return point: 1 marks water that can be reached from there, 0
// both land and enclosed water such as a lake. The grid must have the layout of NavLandGrid,
// kNavGridW cells a row and kNavGridH rows, since the indexing assumes it.
std::vector<uint8_t> SeaJoinedWater(const std::vector<uint8_t>& landGrid) {
    std::vector<uint8_t> joined(landGrid.size(), 0);
    auto water = [&](int x, int y) {
        // The bounds are tested first, so cells beyond the border count as no water and are never
        // read.
        return x >= 0 && y >= 0 && x < kNavGridW && y < kNavGridH &&
               landGrid[static_cast<size_t>(y) * kNavGridW + x] == kCoastWater;
    };
    const velmora::NavCell start = velmora::ChartToCell(
        velmora::ChartPoint{static_cast<int16_t>(kExpeditionReturnX), static_cast<int16_t>(kExpeditionReturnY)});
    // With the start on land or off the grid, nothing is joined and the result is all zeros.
    if (!water(start.x, start.y)) return joined;
    std::queue<velmora::NavCell> open;
    open.push(start);
    // Cells are marked when they are queued, not when they are taken out, so none enters the queue
    // twice.
    joined[static_cast<size_t>(start.y) * kNavGridW + start.x] = 1;
    while (!open.empty()) {
        const velmora::NavCell c = open.front();
        open.pop();
        // Steps go sideways, up and down but not diagonally: two waters that touch only at a
        // corner stay separate.
        for (const velmora::NavCell d : {velmora::NavCell{1, 0}, velmora::NavCell{-1, 0}, velmora::NavCell{0, 1},
                                         velmora::NavCell{0, -1}}) {
            const int x = c.x + d.x, y = c.y + d.y;
            if (!water(x, y)) continue;
            uint8_t& seen = joined[static_cast<size_t>(y) * kNavGridW + x];
            if (seen) continue;
            seen = 1;
            open.push({x, y});
        }
    }
    return joined;
}

} // namespace datagen
