#pragma once
// The screen size switched to for each resolution index of the options. The
// program comes in two builds that differ only in this table (and so only
// in this file): the first switches to 800 x 600, 1024 x 768 and
// 1920 x 1080, the second to 800 x 600, 1600 x 900 and 1280 x 1024. The
// options screen labels each index with its size in the build.

#include "2DLib/rdx2d/DisplayConfig.h"

#include <cstdint>

namespace velmora {

inline constexpr int kResolutionCount = 3;

struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The size of a resolution index; false (and the size untouched) for an
// index outside the table.
bool ScreenSizeOfResolution(int resolution, ScreenSize& size);
// Whether this program is the second build.
bool IsSecondBuild();

// The display configuration `current` with the screen size of a resolution
// index and the depth of a colour-depth index (0 16 bits, 1 32 bits); an
// index outside its table keeps that part of `current`.
CDisplayConfig DisplayModeOf(const CDisplayConfig& current, int resolution, int colourDepth);

} // namespace velmora
