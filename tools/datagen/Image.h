#pragma once
// Pictures made by code for the data set: a 32-bit ARGB canvas with the few
// drawing tools the interface art needs (fills, gradients, value noise,
// discs, lines, polygons, bevels), written as PNG (what the graphics library
// reads) or as uncompressed TGA. Everything is deterministic: the noise is a
// hash of the coordinates and a seed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class DataGenContext;

Rgba Mix(Rgba a, Rgba b, float t);
// A well-mixed hash of a pixel and a seed: the grain of noise and texture.
uint32_t Hash(int x, int y, uint32_t seed);
Rgba Scale(Rgba c, float k); // brightness, alpha kept

class Image {
public:
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgba Get(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Draws c over the pixel with c's alpha times `coverage`.
    void Blend(int x, int y, Rgba c, float coverage = 1.0f);

    void Fill(int x, int y, int w, int h, Rgba c);
    void VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
    // Multiplies the brightness of every opaque pixel by 1 +- amount with
    // smooth value noise of the given cell size.
    void Noise(int x, int y, int w, int h, float amount, int cell, uint32_t seed);
    void Disc(float cx, float cy, float radius, Rgba c);
    void Line(float x1, float y1, float x2, float y2, float width, Rgba c);
    // A filled polygon (even-odd), edges smoothed by 4x4 supersampling.
    void Polygon(const std::vector<std::pair<float, float>>& points, Rgba c);
    // Light top-left and dark bottom-right edges of the given thickness.
    void Bevel(int x, int y, int w, int h, int thickness, float light, float dark);
    // Copies another image in at (x, y), blending by its alpha.
    void Draw(const Image& src, int x, int y);

    std::vector<uint8_t> ToPng() const;
    std::vector<uint8_t> ToTga() const;

private:
    int m_width, m_height;
    std::vector<Rgba> m_pixels;
};

// An 8-bit picture whose pixels index a palette of 256 colours, written as a
// palettised PNG. The graphics library keeps such pictures in 8 bits with
// their palette, so the game can change the palette later (the town's snow).
using Palette = std::array<Rgba, 256>;

class IndexedImage {
public:
    IndexedImage(int width, int height, uint8_t fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint8_t Get(int x, int y) const; // 0 outside
    void Set(int x, int y, uint8_t index);
    // Copies another picture in at (x, y), leaving out its `transparent` pixels.
    void Draw(const IndexedImage& src, int x, int y, int transparent = -1);

    // Every pixel keeps its index; all 256 palette entries are written.
    std::vector<uint8_t> ToPng(const Palette& palette) const;

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

bool WriteIndexedPng(DataGenContext& ctx, const char* rel, const IndexedImage& img, const Palette& palette);

// Smooth value noise in 0..1.
float ValueNoise(float x, float y, uint32_t seed);

// Writes the picture as a PNG into the data set; a picture that cannot be
// encoded is reported as the generator's error.
bool WritePng(DataGenContext& ctx, const char* rel, const Image& img);

// The "[TEX<id>]" section that names a picture file and its frames ("x y w h"
// each), for the interface's texture scripts.
std::string TextureSection(int id, const char* file, const std::vector<std::string>& frames, bool alpha);
// A texture frame "x y w h", as a texture section lists it.
std::string Frame(int x, int y, int w, int h);
// A one-frame picture section ("ANIM<id>") of frame `frame` of texture
// `texture`, timed by timer `timer` of `script`.
std::string PictureSection(int id, int texture, int frame, int w, int h, const std::string& script, int timer);

} // namespace datagen
