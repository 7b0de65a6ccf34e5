/*
 * Builds the complete file image in one pass: the palette is gathered first, since its size fixes
 * where the pixels start, then headers, palette and rows are appended in file order.
 */
#pragma once
// Uncompressed Windows bitmaps made in memory for the tests: 8 bits (the
// pixels' distinct colours become the palette), 24 or 32 bits, bottom-up
// as usual or top-down.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

// `argb` holds width * height pixels, top row first whichever way the file runs; at 8 bits it has
// at most 256 distinct colours, as an index is one byte.
inline std::vector<uint8_t> BmpBytes(int width, int height, int bits, const std::vector<uint32_t>& argb,
                                     bool topDown = false) {
    std::vector<uint32_t> palette;
    if (bits == 8)
        for (uint32_t c : argb)
            if (std::find(palette.begin(), palette.end(), c & 0xFFFFFFu) == palette.end()) palette.push_back(c & 0xFFFFFFu);
    // Rows fill whole 4-byte words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
    const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    const uint32_t pixelsAt = uint32_t(14 + 40 + palette.size() * 4);
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(uint32_t(pixelsAt + stride * size_t(height)));
    u32(0);
    u32(pixelsAt);
    u32(40);
    u32(uint32_t(width));
    // A negative height marks the rows as stored top-down.
    u32(uint32_t(topDown ? -height : height));
    u16(1);
    u16(uint32_t(bits));
    u32(0);
    u32(uint32_t(stride * size_t(height)));
    u32(2835);
    u32(2835);
    u32(uint32_t(palette.size()));
    u32(0);
    for (uint32_t c : palette) u32(c);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        const size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t c = argb[size_t(y) * size_t(width) + size_t(x)];
            if (bits == 8) {
                // Always found: the palette came from these same pixels under the same mask.
                b.push_back(uint8_t(std::find(palette.begin(), palette.end(), c & 0xFFFFFFu) - palette.begin()));
                continue;
            }
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
            if (bits == 32) b.push_back(0);
        }
        // Zeros pad the row to the stride that the sizes in the header count on.
        b.resize(start + stride, 0);
    }
    return b;
}

} // namespace velmora::test
