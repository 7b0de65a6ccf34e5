/*
 * Paints small software images pixel by pixel, encodes them and builds the script sections that
 * describe textures and pictures. Fill, VerticalGradient, Noise and Bevel replace pixels through
 * Set, while Disc, Line, Polygon and Draw lay colour over what is there through Blend, so the
 * order of painting decides what shows. Both ends check the bounds, which lets shapes hang over an
 * edge. The grain comes from a hash of position and seed with no stored state, so equal calls on
 * equal pixels give equal results. The write helpers take an empty encoding as failure and
 * otherwise pass the bytes to the context.
 */
#include "Image.h"

#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef VELMORA_HAVE_PNG
#include <png.h>
#endif

namespace datagen {

namespace {
// The clamp comes before the half is added, so the largest value is 255.5, which truncates to 255
// and cannot wrap to 0.
uint8_t Clamp8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
} // namespace

// Relies on unsigned arithmetic wrapping, so negative coordinates are valid too. Changing a
// constant or a shift changes the pattern of all noise drawn from it.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// t is not limited to 0..1: beyond it the colour is extrapolated and each channel saturates on its
// own. Alpha is mixed like the colours, without weighting them by it.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t),
            Clamp8(a.a + (b.a - a.a) * t)};
}

// Alpha is kept, so shading never changes a shape's outline. A factor above 1 can saturate: 250 at
// 1.3 gives 325, stored as 255.
Rgba Scale(Rgba c, float k) { return {Clamp8(c.r * k), Clamp8(c.g * k), Clamp8(c.b * k), c.a}; }

float ValueNoise(float x, float y, uint32_t seed) {
    // floor, not a plain cast, because a cast rounds toward zero and would give negative
    // coordinates a fraction outside 0..1.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = Smooth(x - x0), fy = Smooth(y - y0);
    // Corner values lie in 0..1 and the result is interpolated between four of them, so it stays
    // in that range too.
    auto v = [&](int ix, int iy) { return (Hash(ix, iy, seed) & 0xFFFF) / 65535.0f; };
    float top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx;
    float bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

Image::Image(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

Rgba Image::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void Image::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = c;
}

// Source-over blending on colours not multiplied by alpha. An opaque colour at coverage 0.5 over a
// clear pixel keeps its full colour and gets alpha 128; over an opaque pixel it gives an even mix
// with alpha 255.
void Image::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    Rgba& d = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    float a = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    float da = d.a / 255.0f;
    float oa = a + da * (1.0f - a);
    // With both sides clear there is no colour to weigh, and the division by oa below would be 0 /
    // 0.
    if (oa <= 0.0f) {
        d = {0, 0, 0, 0};
        return;
    }
    auto ch = [&](uint8_t s, uint8_t t) { return Clamp8((s * a + t * da * (1.0f - a)) / oa); };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), Clamp8(oa * 255.0f)};
}

// Overwrites alpha as well, so filling with a clear colour erases.
void Image::Fill(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Set(i, j, c);
}

void Image::VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int j = 0; j < h; ++j) {
        // Dividing by h - 1 lets the last row reach bottom exactly; a single row takes top and
        // avoids dividing by zero.
        Rgba c = Mix(top, bottom, h > 1 ? static_cast<float>(j) / static_cast<float>(h - 1) : 0.0f);
        for (int i = 0; i < w; ++i) Set(x + i, y + j, c);
    }
}

void Image::Noise(int x, int y, int w, int h, float amount, int cell, uint32_t seed) {
    // A cell size below 1 counts as 1, which keeps the division valid.
    float inv = 1.0f / static_cast<float>(std::max(cell, 1));
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            Rgba c = Get(i, j);
            // Clear pixels are left alone, so the grain falls only on what is already painted:
            // call this after the shapes.
            if (c.a == 0) continue;
            // The weights add up to 1, so n stays in 0..1 and the brightness factor within 1 -
            // amount to 1 + amount. With amount 0.2, n = 0.75 gives 1.1. Positions count from the
            // image's corner, so adjoining areas with the same cell and seed join without a seam.
            float n = ValueNoise(i * inv, j * inv, seed) * 0.7f + ValueNoise(i * inv * 3, j * inv * 3, seed + 1) * 0.3f;
            Set(i, j, Scale(c, 1.0f + (n - 0.5f) * 2.0f * amount));
        }
}

void Image::Disc(float cx, float cy, float radius, Rgba c) {
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the radius.
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage falls from 1 to 0 over one pixel centred on the radius: a pixel centre
            // exactly on the edge gets 0.5.
            float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, c, cover);
        }
}

void Image::Line(float x1, float y1, float x2, float y2, float width, Rgba c) {
    int minX = static_cast<int>(std::floor(std::min(x1, x2) - width - 1));
    int maxX = static_cast<int>(std::ceil(std::max(x1, x2) + width + 1));
    int minY = static_cast<int>(std::floor(std::min(y1, y2) - width - 1));
    int maxY = static_cast<int>(std::ceil(std::max(y1, y2) + width + 1));
    float dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The pixel centre is projected onto the segment and held between its ends, which
            // makes the caps round. A line of zero length has no direction, so t is 0 and a dot is
            // drawn.
            float t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float d = std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
            // A line thinner than one pixel fades rather than vanishing: width 0.8 reaches at most
            // 0.9 coverage.
            float cover = std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, c, cover);
        }
}

void Image::Polygon(const std::vector<std::pair<float, float>>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float minX = pts[0].first, maxX = minX, minY = pts[0].second, maxY = minY;
    for (auto [x, y] : pts) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Even-odd test: each edge crossed to the right of the point flips the result, so the winding
    // direction does not matter and doubly overlapped areas become holes.
    auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // The first comparison passes only when the ends lie on different sides of y, so yj -
            // yi cannot be zero in the division. Its strict form also counts a vertex shared by
            // two edges consistently.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y)
        for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x) {
            // Sixteen samples per pixel, at offsets 0.125 to 0.875, give the edge its softness; 8
            // hits blend at 0.5. The pixel is blended once, after counting.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
            if (hits) Blend(x, y, c, hits / 16.0f);
        }
}

void Image::Bevel(int x, int y, int w, int h, int thickness, float light, float dark) {
    for (int k = 0; k < thickness; ++k) {
        for (int i = x + k; i < x + w - k; ++i) {
            Set(i, y + k, Scale(Get(i, y + k), light));
            Set(i, y + h - 1 - k, Scale(Get(i, y + h - 1 - k), dark));
        }
        // The side columns leave out the rows already shaded above, otherwise the corners would be
        // scaled twice.
        for (int j = y + k + 1; j < y + h - 1 - k; ++j) {
            Set(x + k, j, Scale(Get(x + k, j), light));
            Set(x + w - 1 - k, j, Scale(Get(x + w - 1 - k, j), dark));
        }
    }
}

void Image::Draw(const Image& src, int x, int y) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i) {
            Rgba c = src.Get(i, j);
            if (c.a) Blend(x + i, y + j, c);
        }
}

// Returns an empty vector when encoding fails and also when the build has no libpng, so callers
// must check for it.
std::vector<uint8_t> Image::ToPng() const {
    std::vector<uint8_t> out;
#ifdef VELMORA_HAVE_PNG
    // Channels are copied one by one, so the encoder's byte order does not depend on the layout of
    // Rgba.
    std::vector<uint8_t> rgba(m_pixels.size() * 4);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        rgba[i * 4 + 0] = m_pixels[i].r;
        rgba[i * 4 + 1] = m_pixels[i].g;
        rgba[i * 4 + 2] = m_pixels[i].b;
        rgba[i * 4 + 3] = m_pixels[i].a;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second encodes into a
    // buffer of that size. A row stride of 0 means tightly packed rows.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) && size > 0) {
        out.resize(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) out.clear();
        else out.resize(size);
    }
    png_image_free(&image);
#endif
    return out;
}

std::vector<uint8_t> Image::ToTga() const {
    // Uncompressed true colour with alpha, rows from the top.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    // Width and height are 16-bit, low byte first: 640 is stored as 0x80, 0x02. A side above 65535
    // does not fit.
    out[12] = static_cast<uint8_t>(m_width & 0xFF);
    out[13] = static_cast<uint8_t>(m_width >> 8);
    out[14] = static_cast<uint8_t>(m_height & 0xFF);
    out[15] = static_cast<uint8_t>(m_height >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, top-left origin
    // TGA stores blue first; the pixels already run row by row from the top, as the header
    // declares.
    for (const Rgba& p : m_pixels) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        out.push_back(p.a);
    }
    return out;
}

bool WritePng(DataGenContext& ctx, const char* rel, const Image& img) {
    auto png = img.ToPng();
    if (png.empty()) {
        ctx.Error(std::string("cannot encode ") + rel);
        return false;
    }
    return ctx.WriteBinary(rel, png);
}

IndexedImage::IndexedImage(int width, int height, uint8_t fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Outside the image the answer is 0, which is also an ordinary palette index, so a caller cannot
// tell the two apart.
uint8_t IndexedImage::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void IndexedImage::Set(int x, int y, uint8_t index) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = index;
}

// Indices are copied, not blended, so both images must share a palette. transparent is an int: a
// value outside 0..255, such as -1, matches no pixel and copies everything.
void IndexedImage::Draw(const IndexedImage& src, int x, int y, int transparent) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i) {
            const uint8_t v = src.Get(i, j);
            if (v != transparent) Set(x + i, y + j, v);
        }
}

std::vector<uint8_t> IndexedImage::ToPng(const Palette& palette) const {
    std::vector<uint8_t> out;
#ifdef VELMORA_HAVE_PNG
    std::vector<uint8_t> map(256 * 3);
    // All 256 palette entries are read and only their colour is kept; this PNG carries no alpha.
    for (size_t i = 0; i < 256; ++i) {
        map[i * 3 + 0] = palette[i].r;
        map[i * 3 + 1] = palette[i].g;
        map[i * 3 + 2] = palette[i].b;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    // The full table is always declared, so any byte in m_pixels is a valid index.
    image.colormap_entries = 256;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, m_pixels.data(), 0, map.data()) && size > 0) {
        out.resize(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, m_pixels.data(), 0, map.data())) out.clear();
        else out.resize(size);
    }
    png_image_free(&image);
#else
    (void)palette;
#endif
    return out;
}

bool WriteIndexedPng(DataGenContext& ctx, const char* rel, const IndexedImage& img, const Palette& palette) {
    auto png = img.ToPng(palette);
    if (png.empty()) {
        ctx.Error(std::string("cannot encode ") + rel);
        return false;
    }
    return ctx.WriteBinary(rel, png);
}

// Count and the numbered keys both come from frames, so they cannot disagree. The closing blank
// line lets sections be appended one after another.
std::string TextureSection(int id, const char* file, const std::vector<std::string>& frames, bool alpha) {
    std::string s = "[TEX" + std::to_string(id) + "]\r\nTextureFile = " + file + "\r\nUseAlpha = " +
                    (alpha ? "true" : "false") + "\r\nUseFiltering = false\r\nCount = " +
                    std::to_string(frames.size()) + "\r\n";
    for (size_t i = 0; i < frames.size(); ++i) s += "OffsetNSize" + std::to_string(i) + " = " + frames[i] + "\r\n";
    return s + "\r\n";
}

std::string Frame(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// The counts are fixed at one frame and one timer, so adding either means changing its count along
// with the new entry.
std::string PictureSection(int id, int texture, int frame, int w, int h, const std::string& script, int timer) {
    return "[ANIM" + std::to_string(id) + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " + std::to_string(texture) +
           " " + std::to_string(frame) + " 0 0 0 " + std::to_string(w) + " " + std::to_string(h) +
           " 0\r\nTimerCount = 1\r\nTimers = " + script + "\r\nTimerIDs = " + std::to_string(timer) + "\r\n\r\n";
}

} // namespace datagen
