#pragma once
// Writes creature files: the class data of one figure class as the town
// view reads it. The data generator writes the game's figures with it and
// the tests write their small synthetic files.

#include "common/ByteStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct LcrRect {
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

struct LcrFrame {
    uint32_t hotX = 0, hotY = 0;
    // Written only when the file names a shadow texture.
    LcrRect shadow{};
    uint32_t shadowAnchorX = 0, shadowAnchorY = 0;
    // Written only when the file has parts.
    std::vector<LcrRect> parts;
    // Inclusive right and bottom.
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LcrSequence {
    uint32_t first = 0, last = 0, id = 0;
};

struct LcrFile {
    uint32_t typeCode = 0;
    uint32_t colourKey = 0;
    uint32_t variant = 0;
    uint32_t speed = 0;
    uint32_t frameRate = 10;
    bool hasParts = true;
    std::vector<uint32_t> classWords;
    std::vector<LcrSequence> sequences;
    // Empty: no shadow frames.
    std::string shadowTexture;
    // One list of frames per direction; their number is the direction count.
    std::vector<std::vector<LcrFrame>> directions;
    std::string texture;
    // Trailer items, each a count of blocks the figures skip (written empty).
    uint32_t trailerItems = 0;
    // Further trailer items as their bytes, written after the empty ones.
    std::vector<std::vector<uint8_t>> trailer;
};

// A trailer item of a class that reads picture tables: its kind, then one
// sprite-part table (parameters, offset, frames, no texture name: the
// file's own texture).
struct LcrPicture {
    uint16_t x = 0, y = 0, width = 0, height = 0;
};
inline std::vector<uint8_t> LcrPictureItem(uint32_t kind, const std::vector<uint32_t>& params,
                                           const std::vector<LcrPicture>& frames) {
    velmora::ByteWriter w;
    w.U32(kind);
    w.U32(uint32_t(params.size()));
    for (uint32_t p : params) w.U32(p);
    w.U32(0);
    w.U32(0);
    w.U32(uint32_t(frames.size()));
    for (const LcrPicture& f : frames) {
        w.U32(f.x);
        w.U32(f.y);
        w.U32(f.width);
        w.U32(f.height);
    }
    w.I32(0);
    return w.Take();
}

inline std::vector<uint8_t> WriteLcr(const LcrFile& f) {
    velmora::ByteWriter w;
    w.U8(0);
    w.U8(6);
    w.U16(0);
    w.U32(f.typeCode);
    w.U32(f.colourKey);
    w.U32(f.variant);
    w.U32(f.speed);
    w.U32(uint32_t(f.directions.size()));
    w.U32(f.frameRate);
    w.U8(f.hasParts ? 1 : 0);
    w.U32(uint32_t(f.classWords.size()));
    for (uint32_t word : f.classWords) w.U32(word);
    w.U32(uint32_t(f.sequences.size()));
    for (const LcrSequence& s : f.sequences) {
        w.U32(s.first);
        w.U32(s.last);
        w.U32(s.id);
    }
    auto name = [&](const std::string& text) {
        w.U32(text.empty() ? 0 : uint32_t(text.size() + 1));
        if (!text.empty()) {
            w.Bytes(text.data(), text.size());
            w.U8(0);
        }
    };
    name(f.shadowTexture);
    for (const auto& direction : f.directions) {
        w.U32(uint32_t(direction.size()));
        for (const LcrFrame& fr : direction) {
            w.U32(fr.hotX);
            w.U32(fr.hotY);
            if (!f.shadowTexture.empty()) {
                w.U32(fr.shadow.left);
                w.U32(fr.shadow.top);
                w.U32(fr.shadow.width);
                w.U32(fr.shadow.height);
                w.U32(fr.shadowAnchorX);
                w.U32(fr.shadowAnchorY);
            }
            if (f.hasParts) {
                w.U32(uint32_t(fr.parts.size()));
                for (const LcrRect& p : fr.parts) {
                    w.U32(p.left);
                    w.U32(p.top);
                    w.U32(p.width);
                    w.U32(p.height);
                }
            }
            w.U32(fr.left);
            w.U32(fr.top);
            w.U32(fr.right);
            w.U32(fr.bottom);
        }
    }
    name(f.texture);
    w.U32(f.trailerItems + uint32_t(f.trailer.size()));
    for (uint32_t i = 0; i < f.trailerItems; ++i) w.U32(0);
    for (const std::vector<uint8_t>& item : f.trailer) w.Bytes(item);
    return w.Take();
}

} // namespace datagen
