#pragma once
// Pictures the tests write as fixtures.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {

// An uncompressed 32-bit TGA (top-left origin) of one colour.
inline void WriteTga(const std::string& path, int w, int h, uint32_t argb) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = static_cast<uint8_t>(w & 0xFF);
    b[13] = static_cast<uint8_t>(w >> 8);
    b[14] = static_cast<uint8_t>(h & 0xFF);
    b[15] = static_cast<uint8_t>(h >> 8);
    b[16] = 32;
    b[17] = 0x28;
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(argb >> (8 * k)));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

} // namespace velmora::test
