/*
 * Derives the mode to switch to from the current configuration, so fields other than size and
 * depth carry over unchanged.
 */
#include "ui/ScreenSizes.h"

namespace velmora {

CDisplayConfig DisplayModeOf(const CDisplayConfig& current, int resolution, int colourDepth) {
    CDisplayConfig mode = current;
    if (ScreenSize size; ScreenSizeOfResolution(resolution, size)) {
        mode.width = size.width;
        mode.height = size.height;
    }
    // A depth index of 2, say, leaves `mode.colorDepth` alone.
    if (colourDepth == 0) mode.colorDepth = 16;
    else if (colourDepth == 1) mode.colorDepth = 32;
    return mode;
}

} // namespace velmora
