// What the grab tests read of the game's view in the real program: where
// the town view and the chart show, and how a grab tells the town or a
// scroll.
#pragma once

#include "app/XGrab.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test::xgrab {

// The part of the screen the town view and the chart share: below the top
// bar, left of the side menus.
constexpr int kViewLeft = 0, kViewTop = 48, kViewRight = 505, kViewBottom = 600;

// The side panel's lower part, where the side menus (the ship's, a
// building's, the build menu) unroll.
constexpr int kMenuLeft = 529, kMenuTop = 400, kMenuRight = 719, kMenuBottom = 590;

// Pixels that differ between two grabs within a rectangle, in percent.
inline int Changed(const Grab& a, const Grab& b, int left, int top, int right, int bottom) {
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2, ++all) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++hits;
        }
    return all ? hits * 100 / all : 0;
}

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

// The game screen, whatever its view shows: the side panel's plain dark
// board above and below the little map. The meadows do not tell it for
// every town: a home town built up to its walls shows little of them, and
// fog, a storm's rain or the plague tint them.
inline bool GameScreenShown(const Grab& g) {
    auto board = [](const uint8_t* p) {
        return std::abs(p[0] - 43) <= 6 && std::abs(p[1] - 29) <= 6 && std::abs(p[2] - 18) <= 6;
    };
    int hits = 0, all = 0;
    for (int y : {92, 100, 108, 116, 124, 272, 280, 288, 296})
        for (int x = 530; x < 776; x += 6, ++all) hits += board(g.At(x, y));
    return hits * 100 / all > 80;
}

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

// The light paper of a parchment window.
inline bool ParchmentPaper(const uint8_t* p) { return p[0] > 180 && p[1] > 150 && p[2] > 100 && p[0] > p[2] + 30; }

// A rectangle of the screen, right and bottom outside it.
struct ScreenBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The parchment window that stands over the view, as the screen shows it:
// the longest run of rows left of the side menus that are largely paper
// (the window's ruled lines may cross a few), and the median of those rows'
// first and last paper; none when no window a player could read (200 x 150
// at least) shows. Its edges lie within a few pixels of the window's, inside
// its burnt border. The whole height is searched: a window centred on the
// view may reach over the view's edge.
inline std::optional<ScreenBox> ParchmentOverView(const Grab& g) {
    constexpr int kLeastWidth = 200, kLeastHeight = 150, kRuledRows = 4, kStretch = 4;
    int top = 0, bottom = 0;
    for (int y = 0, start = -1, gap = 0; y <= g.height; ++y) {
        int paper = 0;
        for (int x = kViewLeft; y < g.height && x < kViewRight; ++x) paper += ParchmentPaper(g.At(x, y));
        if (paper >= kLeastWidth * 3 / 4) {
            if (start < 0) start = y;
            gap = 0;
            if (y + 1 - start > bottom - top) top = start, bottom = y + 1;
        } else if (start >= 0 && ++gap > kRuledRows) {
            start = -1;
        }
    }
    if (bottom - top < kLeastHeight) return std::nullopt;
    // A row's paper starts where a few pixels in a row are paper: a stray
    // light pixel of the town is no edge.
    auto stretch = [&](int x, int y, int step) {
        for (int i = 0; i < kStretch; ++i)
            if (!ParchmentPaper(g.At(x + i * step, y))) return false;
        return true;
    };
    std::vector<int> lefts, rights;
    for (int y = top; y < bottom; ++y) {
        int left = kViewLeft, right = kViewRight - 1;
        while (left < kViewRight - kStretch && !stretch(left, y, 1)) ++left;
        while (right >= kViewLeft + kStretch && !stretch(right, y, -1)) --right;
        if (left < right) lefts.push_back(left), rights.push_back(right + 1);
    }
    if (lefts.empty()) return std::nullopt;
    std::nth_element(lefts.begin(), lefts.begin() + lefts.size() / 2, lefts.end());
    std::nth_element(rights.begin(), rights.begin() + rights.size() / 2, rights.end());
    const ScreenBox box{lefts[lefts.size() / 2], top, rights[rights.size() / 2], bottom};
    if (box.Width() < kLeastWidth) return std::nullopt;
    return box;
}

// A tooltip's box where the pointer rests at (x, y): the box stands on the
// pointer, right of it; its light paper and dark letters fill the rows just
// above the pointer, where the town's and the chart's colours would not.
inline bool ToolTipBoxAt(const Grab& g, int x, int y) {
    int light = 0, inked = 0, all = 0;
    for (int py = y - 8; py < y - 3; ++py)
        for (int px = x + 4; px < x + 44; ++px, ++all) {
            const uint8_t* p = g.At(px, py);
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            light += low > 170;
            inked += high < 70;
        }
    return light * 100 / all > 30 && (light + inked) * 100 / all > 70;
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

// The program on X with a game to show: the load screen's first save at
// hand.
class GameOnX : public ProgramOnX {
protected:
    // "Cargar partida" from the options or the title shows the saves; a
    // double click on the first row loads it. Success once a grab shows
    // the loaded game (its town, unless told otherwise).
    ::testing::AssertionResult LoadFirstSave(bool (*loaded)(const Grab&) = TownShown) {
        if (!Await(SavesBoardShown)) return ::testing::AssertionFailure() << "no load screen; " << Log();
        Click(500, 146);
        Click(500, 146);
        // On a loaded machine the program may take the two clicks for two
        // single ones: while the board still shows a few grabs on, they are
        // given again.
        for (int tries = 0, boardShown = 0; tries < 60 && m_program.Running(); ++tries) {
            std::optional<Grab> g = TakeGrab();
            if (g && loaded(*g)) return ::testing::AssertionSuccess();
            boardShown = g && SavesBoardShown(*g) ? boardShown + 1 : 0;
            if (boardShown == 3) {
                Click(500, 146);
                Click(500, 146);
                boardShown = 0;
            }
            SleepMs(300);
        }
        return ::testing::AssertionFailure() << "the loaded game did not show; " << Log();
    }
    // The title's "Cargar partida".
    static constexpr int kTitleLoadX = 240, kTitleLoadY = 312;
};

} // namespace velmora::test::xgrab
