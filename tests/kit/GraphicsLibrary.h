#pragma once
// For test programs that draw: binds the graphics library built beside the
// tests (RDXCORE_PATH, set by tests/CMakeLists.txt) and opens a screen on the
// null video (RDX_VIDEO=null), so pixels can be read back.

#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdint>
#include <cstdlib>

namespace velmora::test {

inline bool BindTestGraphicsLibrary() {
#ifdef RDXCORE_PATH
    if (IsGraphicsLibraryBound()) return true;
    return LoadGraphicsLibraryFile(RDXCORE_PATH) != nullptr;
#else
    return false;
#endif
}

// Binds the library and opens a screen of the given size; false on failure.
inline bool OpenTestScreen(int width, int height) {
    setenv("RDX_VIDEO", "null", 0);
    if (!BindTestGraphicsLibrary() || !rdx_InitHardware()) return false;
    RdxMode mode{width, height, 32, 0, 0};
    return rdx_InitScreen(nullptr, 0, "", &mode) != 0;
}

// The pixel of a 32-bit picture (the back buffer by default).
inline uint32_t PixelAt(int x, int y, int texture = kRdxBackBufferTexture) {
    RdxLockInfo info{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(texture, &info, kRdxLockRead));
    uint32_t v = 0;
    if (base && info.bitsPerPixel == 32 && x >= 0 && y >= 0 && x < info.width && y < info.height)
        v = *reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(info.pitch) + size_t(x) * 4);
    rdx_UnlockTexture(texture);
    return v;
}

} // namespace velmora::test
