// Picture files: PNG through libpng, TGA (uncompressed or run-length, true
// colour, grey or colour-mapped) and uncompressed BMP (8, 24 or 32 bits).
// Colour-mapped pictures stay 8-bit with their palette, so the game can
// change the palette later.
#include "platform/base/FilePath.h"
#include "platform/rdxcore/Core.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace velmora::rdx {

namespace {

constexpr uint32_t kMaxSide = 16384;
// Deflate never turns one byte of its stream into more than 1032 bytes, and a
// PNG pixel takes at least one bit: a file can hold at most this many pixels
// per byte. A header promising more is refused before its picture is made.
constexpr uint64_t kMaxPngPixelsPerByte = 8 * 1032;

bool DecodePng(const std::vector<uint8_t>& bytes, Surface& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        uint64_t{image.width} * image.height > bytes.size() * kMaxPngPixelsPerByte) {
        png_image_free(&image);
        return false;
    }
    const bool mapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0 && image.colormap_entries <= 256;
    bool ok;
    if (mapped) {
        image.format = PNG_FORMAT_BGRA_COLORMAP;
        out.Allocate(int(image.width), int(image.height), 8);
        std::vector<uint8_t> map(256 * 4, 0);
        ok = png_image_finish_read(&image, nullptr, out.indexed.data(), 0, map.data()) != 0;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = &map[size_t(i) * 4];
            out.palette[i] = uint32_t(e[3]) << 24 | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    } else {
        // BGRA bytes are ARGB words on a little-endian machine.
        image.format = PNG_FORMAT_BGRA;
        out.Allocate(int(image.width), int(image.height), 32);
        ok = png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    return ok;
}

uint32_t TgaColor(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 4: return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case 3: return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case 2: {
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return 0xFF000000u | (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | (b * 255 / 31);
    }
    default: return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    }
}

bool DecodeTga(const std::vector<uint8_t>& b, Surface& out) {
    if (b.size() < 18) return false;
    const int idLength = b[0], mapType = b[1], type = b[2];
    const int mapFirst = b[3] | b[4] << 8, mapLength = b[5] | b[6] << 8, mapBits = b[7];
    const int width = b[12] | b[13] << 8, height = b[14] | b[15] << 8, bits = b[16], desc = b[17];
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxSide || uint32_t(height) > kMaxSide) return false;
    const bool mapped = base == 1;
    if (!(base == 1 || base == 2 || base == 3)) return false;
    if (mapped && (mapType != 1 || bits != 8 || mapFirst + mapLength > 256 || !(mapBits == 24 || mapBits == 32 || mapBits == 16 || mapBits == 15)))
        return false;
    if (base == 2 && !(bits == 16 || bits == 24 || bits == 32)) return false;
    if (base == 3 && bits != 8) return false;
    size_t at = 18 + size_t(idLength);
    const int mapBytes = mapType == 1 ? (mapBits + 7) / 8 : 0;
    if (mapType == 1) {
        if (at + size_t(mapLength) * mapBytes > b.size()) return false;
        if (mapped)
            for (int i = 0; i < mapLength; ++i) out.palette[size_t(mapFirst + i)] = TgaColor(&b[at + size_t(i) * mapBytes], mapBytes);
        at += size_t(mapLength) * mapBytes;
    }
    const int px = bits / 8;
    const size_t count = size_t(width) * size_t(height);
    // The pixels must fit in what the file holds before the picture is made:
    // as they are, or in run-length packets of a count byte and at most one
    // pixel's bytes for up to 128 pixels each.
    const size_t left = b.size() - std::min(b.size(), at);
    if (rle ? (count + 127) / 128 * size_t(1 + px) > left : count * px > left) return false;
    std::array<uint32_t, 256> palette = out.palette;
    out.Allocate(width, height, mapped ? 8 : 32);
    if (mapped) out.palette = palette;
    std::vector<uint8_t> raw(count * px);
    if (!rle) {
        if (at + raw.size() > b.size()) return false;
        std::memcpy(raw.data(), &b[at], raw.size());
    } else {
        size_t o = 0;
        while (o < raw.size()) {
            if (at >= b.size()) return false;
            const int head = b[at++];
            const size_t n = size_t(head & 0x7F) + 1;
            if (o + n * px > raw.size()) return false;
            if (head & 0x80) {
                if (at + px > b.size()) return false;
                for (size_t k = 0; k < n; ++k) std::memcpy(&raw[o + k * px], &b[at], size_t(px));
                at += px;
            } else {
                if (at + n * px > b.size()) return false;
                std::memcpy(&raw[o], &b[at], n * px);
                at += n * px;
            }
            o += n * px;
        }
    }
    const bool topDown = (desc & 0x20) != 0;
    for (int y = 0; y < height; ++y) {
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &raw[(size_t(y) * width + size_t(x)) * px];
            const size_t d = size_t(row) * width + size_t(x);
            if (mapped)
                out.indexed[d] = p[0];
            else
                out.argb[d] = TgaColor(p, px);
        }
    }
    return true;
}

uint32_t BmpU32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// An uncompressed Windows bitmap: 8 bits with a palette, 24 or 32 bits of
// blue, green, red (the fourth byte is unused and the picture opaque).
// Rows run bottom-up unless the height is negative. A header that promises
// more rows than the file holds, or a picture too large, is refused before
// anything is made.
bool DecodeBmp(const std::vector<uint8_t>& b, Surface& out) {
    constexpr size_t kFileHeader = 14, kInfoHeader = 40;
    if (b.size() < kFileHeader + kInfoHeader) return false;
    const uint32_t pixelsAt = BmpU32(b, 10), infoSize = BmpU32(b, 14);
    const int64_t width = int32_t(BmpU32(b, 18)), rawHeight = int32_t(BmpU32(b, 22));
    const int planes = b[26] | b[27] << 8, bits = b[28] | b[29] << 8;
    const uint32_t compression = BmpU32(b, 30), colours = BmpU32(b, 46);
    if (infoSize < kInfoHeader || infoSize > b.size() - kFileHeader || planes != 1 || compression != 0) return false;
    if (!(bits == 8 || bits == 24 || bits == 32)) return false;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    if (pixelsAt > b.size() || stride * size_t(height) > b.size() - pixelsAt) return false;
    // Indices the palette does not list show opaque black.
    std::array<uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    if (bits == 8) {
        const size_t count = colours == 0 ? 256 : colours;
        const size_t paletteAt = kFileHeader + infoSize;
        if (count > 256 || paletteAt + count * 4 > pixelsAt) return false;
        for (size_t i = 0; i < count; ++i) palette[i] = 0xFF000000u | (BmpU32(b, paletteAt + i * 4) & 0xFFFFFFu);
    }
    out.Allocate(int(width), int(height), bits == 8 ? 8 : 32);
    if (bits == 8) out.palette = palette;
    const size_t px = size_t(bits) / 8;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = &b[pixelsAt + stride * size_t(topDown ? y : height - 1 - y)];
        const size_t d = size_t(y) * size_t(width);
        if (bits == 8) {
            std::memcpy(&out.indexed[d], row, size_t(width));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * px;
            out.argb[d + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

} // namespace

bool DecodeImage(const std::vector<uint8_t>& bytes, Surface& out) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePng(bytes, out);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, out);
    return DecodeTga(bytes, out);
}

bool WritePng(const std::string& path, const Surface& s) {
    if (s.Empty()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(s.width);
    image.height = uint32_t(s.height);
    std::vector<uint32_t> opaque;
    const void* pixels;
    if (s.bitsPerPixel == 8) {
        opaque.resize(size_t(s.width) * s.height);
        for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = s.palette[s.indexed[i]];
        pixels = opaque.data();
    } else {
        pixels = s.argb.data();
    }
    // A grab shows what is on screen: written without alpha.
    std::vector<uint8_t> rgb(size_t(s.width) * s.height * 3);
    const uint32_t* src = static_cast<const uint32_t*>(pixels);
    for (size_t i = 0; i < size_t(s.width) * s.height; ++i) {
        rgb[i * 3] = uint8_t(src[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(src[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(src[i]);
    }
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::vector<uint8_t> buffer(size);
    if (!png_image_write_to_memory(&image, buffer.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    return WriteFileAtomic(path, buffer.data(), size);
}

} // namespace velmora::rdx
