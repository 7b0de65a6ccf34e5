#pragma once
// The forty town sites of the game, shared by every generator that places
// something by town: the town table ("scripts/StadtDaten.ini"), the town name
// lists, the sea chart and its navigation data, the town layouts and the map
// set-ups. Change a site here and every file follows.
//
// Sites are given in geographic degrees and put on the sea chart by one
// projection (`ChartX`, `ChartY`). The chart is not a true map: it stretches
// the Baltic north-south and squeezes the coasts south of 53.9 N into the
// bottom strip, so that the southern Baltic shore stays above chart y 1514 and
// Flanders, the Thames and the Zuiderzee fit into the lower left corner. Draw
// coastlines with the same projection and the towns will sit on them.
//
// The town symbol stands at the town's own position; the approach point (where
// ships arrive and leave) is a separate geographic point on open water in
// front of the harbour, the river mouth or the lagoon.

#include <array>
#include <cmath>
#include <cstdint>

namespace datagen {

// Chart x of a longitude: the chart spans 2.5 W .. 31.8 E over x 68 .. 2332.
inline int ChartX(double lon) { return static_cast<int>(std::lround(68.0 + (lon + 2.5) * 66.0)); }

// Chart y of a latitude, piecewise linear from north to south.
inline int ChartY(double lat) {
    double y;
    if (lat >= 57.7) y = 880.0 - (lat - 57.7) * 195.4;        // Skagerrak .. Gulf of Finland, Ladoga
    else if (lat >= 55.0) y = 880.0 + (57.7 - lat) * 155.6;   // Kattegat .. Bornholm
    else if (lat >= 53.9) y = 1300.0 + (55.0 - lat) * 180.0;  // southern Baltic shore
    else y = 1498.0 + (53.9 - lat) * 80.0;                    // squeezed: Wadden Sea, Flanders, Thames
    return static_cast<int>(std::lround(y));
}

// Which way the open sea lies from the town, in eighths of a turn.
enum SeaSide : uint8_t { kNorth = 0, kNorthEast, kEast, kSouthEast, kSouth, kSouthWest, kWest, kNorthWest };

struct TownSite {
    const char* name;  // Spanish name, UTF-8 (convert with Utf8ToCp1252)
    double lon, lat;   // the town itself
    double seaLon, seaLat; // the approach point on open water
    uint8_t region;    // 0 North Sea west, 1 North Sea east, 2 western Baltic, 3 central Baltic, 4 eastern Baltic
    // The town type the standard map's trade draw reads (0..4, a column of the
    // draw's quota table), kept apart from the region, which also picks the
    // town's art, music and regional events. The first 24 sites lie in regions
    // 0..2 only, and the draw grows grain at the full level in type 3 towns
    // alone, at the reduced level in types 2 and 4; so the standard towns are
    // spread over all five types, about as many of each as the table's
    // columns provide for (5, 8, 5, 3, 3), and with the generator's seed the
    // five grain towns are Stettin, Rostock (full), Stralsund, Greifswald and
    // Lübeck, on the southern Baltic shore where a player looks for grain.
    uint8_t tradeType;
    bool river;        // lies up a river; ships are kept on land there
    SeaSide sea;
    char align;        // name left ('l') or right ('r') of the symbol
};

// Table number = index. The land-route pairs of the game's rules are 3/4,
// 9/10, 11/13, 12/14, 28/31, 36/37 and 38/39: each pair is a pair of
// neighbours joined by a road. 12/14 is the road that is open from the start,
// and 14 is the league's head town.
inline const std::array<TownSite, 40> kTownSites = {{
    {"Londres", -0.09, 51.51, 1.00, 51.55, 0, 0, true, kEast, 'l'},
    {"Brujas", 3.22, 51.21, 3.05, 51.45, 0, 0, false, kNorthWest, 'l'},
    {"Boston", -0.02, 52.98, 0.30, 52.95, 0, 1, false, kEast, 'r'},
    {"Ámsterdam", 4.90, 52.37, 5.10, 52.47, 0, 0, false, kNorthEast, 'r'},
    {"Kampen", 5.92, 52.56, 5.60, 52.70, 0, 0, true, kNorthWest, 'l'},
    {"Groninga", 6.57, 53.22, 6.50, 53.45, 0, 0, false, kNorth, 'r'},
    {"Scarborough", -0.40, 54.28, -0.10, 54.28, 0, 1, false, kEast, 'r'},
    {"Aberdeen", -2.10, 57.15, -1.80, 57.15, 0, 1, false, kEast, 'l'},
    {"Emden", 7.20, 53.37, 6.90, 53.60, 1, 1, true, kNorthWest, 'l'},
    {"Stettin", 14.55, 53.43, 14.30, 54.00, 2, 3, true, kNorth, 'l'},
    {"Kolberg", 15.58, 54.18, 15.55, 54.30, 2, 3, false, kNorth, 'l'},
    {"Stralsund", 13.09, 54.31, 13.20, 54.45, 2, 4, false, kNorthEast, 'r'},
    {"Hamburgo", 9.99, 53.55, 8.85, 54.05, 1, 1, true, kNorthWest, 'l'},
    {"Greifswald", 13.38, 54.10, 13.60, 54.20, 2, 2, true, kNorthEast, 'l'},
    {"Lübeck", 10.69, 53.87, 10.95, 54.05, 2, 2, true, kNorthEast, 'r'},
    {"Bremen", 8.80, 53.08, 8.25, 53.95, 1, 1, true, kNorthWest, 'r'},
    {"Ribe", 8.76, 55.33, 8.45, 55.33, 1, 1, true, kWest, 'l'},
    {"Aalborg", 9.92, 57.05, 10.45, 57.00, 1, 2, false, kEast, 'r'},
    {"Bergen", 5.32, 60.39, 4.90, 60.40, 1, 4, false, kWest, 'l'},
    {"Stavanger", 5.73, 58.97, 5.45, 58.95, 1, 4, false, kWest, 'l'},
    {"Oslo", 10.75, 59.91, 10.60, 59.50, 1, 1, false, kSouth, 'l'},
    {"Wismar", 11.46, 53.89, 11.45, 54.05, 2, 2, false, kNorth, 'l'},
    {"Rostock", 12.14, 54.09, 12.10, 54.25, 2, 3, true, kNorth, 'l'},
    {"Copenhague", 12.57, 55.68, 12.75, 55.70, 2, 2, false, kEast, 'r'},
    {"Ystad", 13.82, 55.43, 13.82, 55.35, 2, 2, false, kSouth, 'l'},
    {"Kalmar", 16.36, 56.66, 16.50, 56.66, 3, 3, false, kEast, 'r'},
    {"Visby", 18.29, 57.64, 18.00, 57.64, 3, 3, false, kWest, 'l'},
    {"Estocolmo", 18.07, 59.33, 18.60, 59.30, 3, 3, false, kEast, 'r'},
    {"Königsberg", 20.51, 54.71, 20.20, 54.65, 3, 3, true, kWest, 'l'},
    {"Nyköping", 17.00, 58.75, 17.30, 58.65, 3, 3, false, kSouthEast, 'r'},
    {"Turku", 22.27, 60.45, 22.00, 60.30, 4, 4, true, kSouthWest, 'r'},
    {"Memel", 21.13, 55.71, 20.95, 55.71, 4, 4, false, kWest, 'l'},
    {"Windau", 21.56, 57.39, 21.35, 57.40, 4, 4, true, kWest, 'r'},
    {"Riga", 24.10, 56.95, 23.90, 57.10, 4, 4, true, kNorthWest, 'l'},
    {"Narva", 28.19, 59.38, 28.00, 59.50, 4, 4, true, kNorth, 'l'},
    {"Nóvgorod", 31.27, 60.10, 31.20, 60.25, 4, 4, true, kNorth, 'r'},
    {"Danzig", 18.65, 54.35, 18.75, 54.50, 3, 3, true, kNorth, 'r'},
    {"Elbing", 19.40, 54.16, 19.50, 54.35, 3, 3, true, kNorth, 'l'},
    {"Reval", 24.75, 59.44, 24.75, 59.55, 4, 4, false, kNorth, 'l'},
    {"Pernau", 24.50, 58.38, 24.30, 58.30, 4, 4, true, kSouthWest, 'l'},
}};

} // namespace datagen
