#pragma once
// For test programs that draw: binds the graphics library built beside the
// tests (RDXCORE_PATH, set by tests/CMakeLists.txt) and opens a screen on the
// null video (RDX_VIDEO=null), so pixels can be read back.

#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/rdxcore/RdxApi.h"
#include "world/TileGeometry.h"

#include <cstdint>
#include <cstdlib>

#include <string>
#include <vector>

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

// An 8-bit picture holding the detect bitmap of a shape, `extraWidth`
// columns wider than it needs (those are the tile's own).
inline int MakeDetectTexture(const TileShape& s = kStandardTileShape, int extraWidth = 0) {
    const int w = s.tileW + 1 + extraWidth, h = s.tileH + 2;
    const int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatIndexed8);
    const std::vector<uint8_t> values = MakeDetectBitmap(s);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            base[size_t(y) * size_t(lock.pitch) + size_t(x)] =
                x < s.tileW + 1 ? values[size_t(y) * size_t(s.tileW + 1) + size_t(x)] : kDetectOwnTile;
    rdx_UnlockTexture(tex);
    return tex;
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

// A back-buffer pixel as its three colours, for tests that look at what was
// drawn by kind of colour rather than by exact value.
struct Colour {
    int r, g, b;
};
inline Colour At(int x, int y) {
    const uint32_t p = PixelAt(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
inline std::string Show(Colour c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
// The dark sea blue the pixel tests fill the screen with before drawing.
inline constexpr uint32_t kSea = 0xFF1E3C64;
inline bool IsSea(Colour c) { return c.r == 0x1E && c.g == 0x3C && c.b == 0x64; }
// The generated parchment paper: warm, red over green over blue.
inline bool IsPaper(Colour c) { return c.r >= 150 && c.r > c.g && c.g > c.b && c.b >= 60; }
// How many pixels of the rectangle pass the test.
inline int CountIn(int left, int top, int right, int bottom, bool (*test)(Colour)) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
}

} // namespace velmora::test
