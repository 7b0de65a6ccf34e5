#pragma once
// What the object tests share: a static object that owns its data and counts
// its destruction, an 8-bit picture writer for palette fixtures, and a small
// object file with one chunk of every kind.

#include "kit/TgaFile.h"
#include "townview/ObjectFile.h"
#include "townview/StdObj.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

class TestObject : public CStdObj {
public:
    explicit TestObject(int* destroyed = nullptr, uint8_t type = 0) : m_destroyed(destroyed) { data.type = type; }
    ~TestObject() override {
        if (m_destroyed) ++*m_destroyed;
    }
    CStdObjData* GetSpriteSet() override { return &data; }
    bool ReadChunk(ByteReader& cursor, CStdObjData& d) override {
        if (refuseChunk) {
            const size_t at = cursor.Pos();
            const int32_t type = cursor.I32();
            if (type == refuseChunk) {
                cursor.Seek(at + 4); // refused after reading its type, as a class does
                return false;
            }
            cursor.Seek(at);
        }
        return CStdObj::ReadChunk(cursor, d);
    }

    CStdObjData data;
    int32_t refuseChunk = 0;

private:
    int* m_destroyed;
};

// A one-colour 32-bit picture, its folders made.
inline void WritePicture(const std::string& path, int w, int h, uint32_t argb) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteTga(path, w, h, argb);
}

// An uncompressed colour-mapped TGA: 8-bit pixels over a 256-entry palette.
inline void WriteIndexedTga(const std::string& path, int w, int h, const std::array<uint32_t, 256>& palette,
                            const std::function<uint8_t(int, int)>& pixel) {
    std::vector<uint8_t> b(18, 0);
    b[1] = 1;
    b[2] = 1;
    b[6] = 1; // 256 entries
    b[7] = 32;
    b[12] = static_cast<uint8_t>(w & 0xFF);
    b[13] = static_cast<uint8_t>(w >> 8);
    b[14] = static_cast<uint8_t>(h & 0xFF);
    b[15] = static_cast<uint8_t>(h >> 8);
    b[16] = 8;
    b[17] = 0x20; // rows from the top
    for (uint32_t c : palette)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(c >> (8 * k)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.push_back(pixel(x, y));
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

// A grey ramp whose entries 224..255 are the snow colours of a test.
inline std::array<uint32_t, 256> RampPalette() {
    std::array<uint32_t, 256> p{};
    for (uint32_t i = 0; i < 256; ++i) p[i] = 0xFF000000u | i << 16 | (i / 2) << 8 | (i / 3);
    return p;
}

// A 2 x 2 house on "tex/house.tga" with a shadow, a site on its own texture,
// winter slot 3, and two sequences of track 0.
inline ObjectFileSpec HouseSpec() {
    ObjectFileSpec s;
    s.index = 7;
    s.type = 14;
    s.colourKey = 0xFF00FF;
    s.image = {0, 0, 48, 40};
    s.footprintLeft = 2;
    s.footprintRight = 2;
    s.headerValues = {1, 9};
    s.strips = {{0, 0, 16, 40}, {16, 0, 16, 40}, {32, 0, 16, 40}};
    s.texture = "tex/house.tga";
    s.chunks = {{kChunkShadow, {{}, -4, 2, {{0, 40, 20, 8}}, "", 0}},
                {kChunkSite, {{1, 2, 3, 4}, 0, 0, {{0, 0, 30, 10}}, "tex/site.tga", 0xFF00FF}},
                {kChunkWinter, {{3}, 0, 0, {}, "tex/house_w3.tga", 0xFF00FF}},
                {kChunkFirstTrack, {{100, 0}, 5, 6, {{0, 0, 4, 4}, {4, 0, 4, 4}}, "", 0}},
                {kChunkFirstTrack, {{100, 1}, 5, 6, {{8, 0, 4, 4}}, "", 0}}};
    return s;
}

} // namespace velmora::test
