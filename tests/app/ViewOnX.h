// What the grab tests read of the game's view in the real program: where
// the town view and the chart show, and how a grab tells the town or a
// scroll.
#pragma once

#include "app/XGrab.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::test::xgrab {

// The part of the screen the town view and the chart share: below the top
// bar, left of the side menus.
constexpr int kViewLeft = 0, kViewTop = 48, kViewRight = 556, kViewBottom = 600;

// The share (in percent) of the view's pixels that `is` accepts.
template <class Is>
int ViewShare(const Grab& g, Is is) {
    int hits = 0, all = 0;
    for (int y = kViewTop; y < kViewBottom; y += 4)
        for (int x = kViewLeft; x < kViewRight; x += 4, ++all)
            if (is(g.At(x, y))) ++hits;
    return hits * 100 / all;
}

inline bool Grass(const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2] + 15; }

// The town's meadows fill a good part of the view.
inline bool TownShown(const Grab& g) { return ViewShare(g, Grass) > 30; }

// The share (in percent) of the view's pixels of `after` that show what
// `before` showed (dx, dy) further on: the figures walk and the water
// moves, so a scroll by (dx, dy) matches most, not all.
inline int ShiftMatch(const Grab& before, const Grab& after, int dx, int dy) {
    int same = 0, all = 0;
    for (int y = kViewTop + 24; y < kViewBottom - 24; y += 3)
        for (int x = kViewLeft + 4; x < kViewRight - 4; x += 3) {
            const int fx = x + dx, fy = y + dy;
            if (fx < kViewLeft || fx >= kViewRight || fy < kViewTop || fy >= kViewBottom) continue;
            const uint8_t *a = after.At(x, y), *b = before.At(fx, fy);
            ++all;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) ++same;
        }
    return all ? same * 100 / all : 0;
}

// The options' title: white letters at the top right.
inline bool OptionsShown(const Grab& g) {
    int white = 0;
    for (int y = 14; y < 60; ++y)
        for (int x = 580; x < 760; ++x)
            if (g.At(x, y)[0] > 230 && g.At(x, y)[1] > 230 && g.At(x, y)[2] > 230) ++white;
    return white > 200;
}

// The saves' dark board of the load and save screen.
inline bool SavesBoardShown(const Grab& g) {
    int dark = 0;
    for (int y = 200; y < 480; y += 4)
        for (int x = 440; x < 730; x += 4)
            if (g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2] < 120) ++dark;
    return dark > 70 * 72 * 8 / 10;
}

// A file of that name anywhere below the folder.
inline std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == name) return it->path();
    return std::nullopt;
}
inline bool HasFile(const fs::path& folder, const std::string& name) { return FindFile(folder, name).has_value(); }

} // namespace velmora::test::xgrab
