#pragma once
// The coastlines of the sea chart, shared by the navigation grid and the
// chart's picture so that the coast a ship meets is the coast the player
// sees. Land masses are polygons in geographic degrees, put on the chart by
// the town sites' projection (TownSites.h).

#include <cstdint>
#include <functional>
#include <vector>

namespace datagen {

inline constexpr uint8_t kCoastLand = 1;
inline constexpr uint8_t kCoastWater = 0;

// Chart pixel (unrounded) of a geographic point.
double CoastPxX(double lon);
double CoastPxY(double lat);

// Land or water at every sample of a grid: sample (i, j) stands for the chart
// point (xAt(i), yAt(j)); rows are sampled along their centre line.
std::vector<uint8_t> RasterLand(int width, int height, const std::function<double(int)>& xAt,
                                const std::function<double(int)>& yAt);

// The navigation grid's size in cells, and land or water at each of its
// cells as the ships' navigation sees them.
inline constexpr int kNavGridW = 640;
inline constexpr int kNavGridH = 472;
std::vector<uint8_t> NavLandGrid();

// The way out west to the ocean that expeditions take: open water over the
// western end of the Channel, where a returning expedition comes back in.
struct ChartBox {
    int x0, y0, x1, y1;
};
inline constexpr ChartBox kExpeditionBox{68, 1483, 118, 1736};
inline constexpr int kExpeditionReturnX = 118;
inline constexpr int kExpeditionReturnY = 1600;

// The navigation cells of water joined to the open sea (the expedition's
// return point) by water, 1 each; land and landlocked water 0.
std::vector<uint8_t> SeaJoinedWater(const std::vector<uint8_t>& landGrid);

} // namespace datagen
