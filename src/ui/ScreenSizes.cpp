// Compiled once into the screens' library (the first build) and once more,
// with VELMORA_SECOND_BUILD, into the second program, whose own copy is
// linked in place of the library's. Both copies define the same names.
#include "ui/ScreenSizes.h"

namespace velmora {

namespace {

#if VELMORA_SECOND_BUILD
constexpr bool kSecondBuild = true;
constexpr ScreenSize kSizes[kResolutionCount] = {{800, 600}, {1600, 900}, {1280, 1024}};
#else
constexpr bool kSecondBuild = false;
constexpr ScreenSize kSizes[kResolutionCount] = {{800, 600}, {1024, 768}, {1920, 1080}};
#endif

} // namespace

bool ScreenSizeOfResolution(int resolution, ScreenSize& size) {
    if (resolution < 0 || resolution >= kResolutionCount) return false;
    size = kSizes[resolution];
    return true;
}

bool IsSecondBuild() { return kSecondBuild; }

} // namespace velmora
