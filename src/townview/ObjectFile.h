#pragma once
// The object files of the town view: one file per static object (ground and
// water tiles, streets, houses, scenery), listed in "files.lst" of the object
// folder. The data generator writes them with WriteObjectFile; the view reads
// them with CStdObj::LoadObjectFile. Every number is little-endian and four
// bytes wide, of which the reader keeps the low byte or the low 16 bits:
//
//   0   u8    0
//   1   u8    'R'
//   2   u16   object index: the object's slot in the view's object table,
//             one file per index
//   4   i32   object type 0..105
//   8   i32   colour key of the main texture and of its fog mask
//   12  i32   x, y, width, height of the whole image in the main texture
//   28  i32   footprint left, footprint right (map cells along the two front
//             edges of the object's base)
//   36  i32   n, then n header values (value 0 non-zero: the texture takes snow)
//   then      left + right - 1 strips: x, y, width, height in the texture
//   then      i32 name length L, then L bytes of texture name ending in NUL
//   then      i32 chunk count, then the chunks: i32 type and one part table
//
// A part table: u32 parameter count P, P values, offset x, offset y, frame
// count F, F frames of x, y, width, height, i32 name length and the name;
// only when the name is not empty, its colour key. Without a name the table
// draws from the texture of its object.
//
// Chunk types: 0 the shadow; 1 the building site (parameters 0..3 its four
// flame anchors); 2 a winter texture (parameter 0 its slot, 1..4); 3 and up
// the sequences of animation track type - 3.

#include "common/ByteStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr uint8_t kObjectFileMark = 0x52;
inline constexpr int kObjectTypeCount = 106;
inline constexpr int kWinterSlots = 5;
inline constexpr int kObjectHeaderSize = 40;

inline constexpr int32_t kChunkShadow = 0;
inline constexpr int32_t kChunkSite = 1;
inline constexpr int32_t kChunkWinter = 2;
inline constexpr int32_t kChunkFirstTrack = 3;

// A rectangle in a texture: a strip of an object or a frame of a part table.
struct SpriteFrame {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SpriteFrame&) const = default;
};

// The mask beside a texture: "fogmaps/" goes in front of the file name, after
// the last "/" ("iso/ground.png" -> "iso/fogmaps/ground.png").
inline std::string FogTextureName(std::string_view texture) {
    const size_t slash = texture.rfind('/');
    const size_t at = slash == std::string_view::npos ? 0 : slash + 1;
    std::string out(texture.substr(0, at));
    out += "fogmaps/";
    out += texture.substr(at);
    return out;
}

// What the writer puts into a file.
struct PartTableSpec {
    std::vector<uint32_t> params;
    int16_t offsetX = 0, offsetY = 0;
    std::vector<SpriteFrame> frames;
    std::string texture; // empty: the object's own texture
    uint32_t colourKey = 0;
};

struct ObjectChunkSpec {
    int32_t type = 0;
    PartTableSpec table;
};

struct ObjectFileSpec {
    uint16_t index = 0;
    uint8_t type = 0;
    uint32_t colourKey = 0;
    SpriteFrame image;
    uint8_t footprintLeft = 1, footprintRight = 1;
    std::vector<int32_t> headerValues;
    std::vector<SpriteFrame> strips; // footprintLeft + footprintRight - 1
    std::string texture;
    std::vector<ObjectChunkSpec> chunks;
};

inline void WriteFrame(ByteWriter& w, const SpriteFrame& f) {
    w.I32(f.x);
    w.I32(f.y);
    w.I32(f.width);
    w.I32(f.height);
}

// A name field: its length with the closing NUL, then the bytes.
inline void WriteNameField(ByteWriter& w, std::string_view name) {
    if (name.empty()) {
        w.I32(0);
        return;
    }
    w.I32(static_cast<int32_t>(name.size() + 1));
    w.Bytes(name.data(), name.size());
    w.U8(0);
}

inline void WritePartTable(ByteWriter& w, const PartTableSpec& t) {
    w.U32(static_cast<uint32_t>(t.params.size()));
    for (uint32_t p : t.params) w.U32(p);
    w.I32(t.offsetX);
    w.I32(t.offsetY);
    w.I32(static_cast<int32_t>(t.frames.size()));
    for (const SpriteFrame& f : t.frames) WriteFrame(w, f);
    WriteNameField(w, t.texture);
    if (!t.texture.empty()) w.U32(t.colourKey);
}

inline std::vector<uint8_t> WriteObjectFile(const ObjectFileSpec& s) {
    ByteWriter w;
    w.U8(0);
    w.U8(kObjectFileMark);
    w.U16(s.index);
    w.I32(s.type);
    w.U32(s.colourKey);
    WriteFrame(w, s.image);
    w.I32(s.footprintLeft);
    w.I32(s.footprintRight);
    w.I32(static_cast<int32_t>(s.headerValues.size()));
    for (int32_t v : s.headerValues) w.I32(v);
    for (const SpriteFrame& f : s.strips) WriteFrame(w, f);
    WriteNameField(w, s.texture);
    w.I32(static_cast<int32_t>(s.chunks.size()));
    for (const ObjectChunkSpec& c : s.chunks) {
        w.I32(c.type);
        WritePartTable(w, c.table);
    }
    return w.Take();
}

} // namespace velmora
