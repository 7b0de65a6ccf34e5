// The title screen and its sections of "scripts/options.ini": a harbour town
// of the League at dusk (stepped gables, a church spire and a treadwheel
// crane on the quay, a cog moored in front, the sun going down over the
// sea), the game's name, and the eight menu entries as parchment strips on a
// slanted line at the left. Beside it: the lit strips the menu draws over an
// entry under the mouse, the mask that tells the menu which entry lies under
// each pixel, the three unit symbols of marked-up texts (money, barrel,
// load), and the program's window icon.
//
// Letters are drawn with EB Garamond through FreeType, like the game's own
// fonts.
#include "DataGen.h"
#include "Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::TextureSection;
using datagen::WritePng;
using datagen::Scale;
using datagen::ValueNoise;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kHorizon = 372;
constexpr int kQuayTop = 418;

constexpr const char* kSerif = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
constexpr const char* kSerifBold = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf";

// The menu entries: where their strips lie (the lit pictures are drawn at the
// same places) and their texts. The positions are the menu's own.
constexpr int kEntryCount = 8;
constexpr int kStripWidth = 240;
struct Entry {
    int x, y, height;
    const char* text;
};
constexpr std::array<Entry, kEntryCount> kEntries = {{{223, 183, 22, "Tutorial"},
                                                      {197, 207, 26, "Campañas"},
                                                      {167, 235, 28, "Nueva partida"},
                                                      {135, 265, 30, "Multijugador"},
                                                      {103, 297, 30, "Cargar partida"},
                                                      {64, 332, 30, "Opciones"},
                                                      {24, 368, 30, "Créditos"},
                                                      {0, 409, 30, "Salir"}}};
constexpr uint8_t kNoEntry = 255;

constexpr Rgba kInk{52, 30, 16, 255};
constexpr Rgba kRubric{150, 28, 18, 255};
constexpr Rgba kGold{214, 172, 84, 255};
constexpr Rgba kGoldLight{250, 226, 150, 255};
constexpr Rgba kParchment{226, 204, 156, 255};
constexpr Rgba kParchmentLit{246, 228, 180, 255};
constexpr Rgba kSilhouette{34, 26, 38, 255};
constexpr Rgba kWindow{255, 196, 104, 255};

// --- Letters ------------------------------------------------------------

std::vector<uint32_t> CodePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

class Typeface {
public:
    Typeface(FT_Library library, const char* file, int pixels) {
        m_ok = FT_New_Face(library, file, 0, &m_face) == 0 && FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) == 0;
    }
    ~Typeface() {
        if (m_face) FT_Done_Face(m_face);
    }
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;
    bool Ok() const { return m_ok; }

    int Width(const std::string& text) {
        int w = 0;
        for (uint32_t cp : CodePoints(text))
            if (FT_Load_Char(m_face, cp, FT_LOAD_DEFAULT) == 0) w += static_cast<int>(m_face->glyph->advance.x >> 6);
        return w;
    }
    // Draws the text with its baseline at y; `spread` smears each glyph for
    // glows and shadows.
    void Draw(Image& img, int x, int baseline, const std::string& text, Rgba c, int spread = 0) {
        for (uint32_t cp : CodePoints(text)) {
            if (FT_Load_Char(m_face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = m_face->glyph;
            const FT_Bitmap& b = g->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col) {
                    const float cover = b.buffer[row * static_cast<unsigned>(b.pitch) + col] / 255.0f;
                    if (cover <= 0) continue;
                    const int px = x + g->bitmap_left + static_cast<int>(col);
                    const int py = baseline - g->bitmap_top + static_cast<int>(row);
                    if (spread == 0) {
                        img.Blend(px, py, c, cover);
                        continue;
                    }
                    for (int dy = -spread; dy <= spread; ++dy)
                        for (int dx = -spread; dx <= spread; ++dx)
                            img.Blend(px + dx, py + dy, c, cover / static_cast<float>((2 * spread + 1) * (2 * spread + 1)));
                }
            x += static_cast<int>(g->advance.x >> 6);
        }
    }

private:
    FT_Face m_face = nullptr;
    bool m_ok = false;
};

// --- The scene ------------------------------------------------------------

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Rgba SkyAt(int y) {
    // Night blue overhead, violet, then rose and amber at the horizon.
    const Rgba stops[] = {{18, 22, 58, 255}, {58, 44, 96, 255}, {150, 78, 104, 255}, {232, 132, 80, 255},
                          {250, 190, 112, 255}};
    const float at[] = {0.0f, 0.3f, 0.62f, 0.88f, 1.0f};
    const float t = Clamp01(static_cast<float>(y) / kHorizon);
    for (int i = 0; i < 4; ++i)
        if (t <= at[i + 1]) return Mix(stops[i], stops[i + 1], (t - at[i]) / (at[i + 1] - at[i]));
    return stops[4];
}

constexpr float kSunX = 612.0f;
constexpr float kSunY = 352.0f;

void PaintSky(Image& img) {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Rgba c = SkyAt(y);
            // The sun's glow.
            const float d = std::hypot(static_cast<float>(x) - kSunX, (static_cast<float>(y) - kSunY) * 1.6f);
            c = Mix(c, Rgba{255, 214, 140, 255}, 0.55f * std::exp(-d / 90.0f));
            // Long clouds lit from below.
            const float n = ValueNoise(x / 150.0f, y / 16.0f, 7) * 0.7f + ValueNoise(x / 40.0f, y / 7.0f, 8) * 0.3f;
            const float band = std::exp(-std::pow((static_cast<float>(y) - 250.0f) / 70.0f, 2.0f));
            const float cloud = Clamp01((n - 0.52f) * 3.5f) * band;
            if (cloud > 0) {
                const Rgba lit = Mix(Rgba{120, 62, 96, 255}, Rgba{255, 150, 110, 255}, Clamp01(y / 330.0f) * 0.8f);
                c = Mix(c, lit, cloud * 0.75f);
            }
            img.Set(x, y, c);
        }
    // A few early stars.
    for (int i = 0; i < 70; ++i) {
        const float sx = ValueNoise(i * 3.7f, 0.5f, 11) * 2.0f - 0.5f;
        const float sy = ValueNoise(0.5f, i * 2.3f, 12) * 2.0f - 0.5f;
        const int x = static_cast<int>(Clamp01(sx) * (kWidth - 1)), y = static_cast<int>(Clamp01(sy) * 150);
        img.Blend(x, y, Rgba{255, 250, 230, 255}, 0.35f + 0.5f * ValueNoise(i * 1.3f, 4.0f, 13));
    }
    // The sun, half behind the far shore's haze.
    for (float r = 46; r > 22; r -= 4) img.Disc(kSunX, kSunY, r, Rgba{255, 200, 120, 22});
    img.Disc(kSunX, kSunY, 21, Rgba{255, 232, 170, 255});
}

void PaintSea(Image& img) {
    for (int y = kHorizon; y < kHeight; ++y) {
        const float depth = static_cast<float>(y - kHorizon) / (kHeight - kHorizon);
        for (int x = 0; x < kWidth; ++x) {
            Rgba c = Mix(Rgba{70, 58, 92, 255}, Rgba{10, 14, 32, 255}, std::pow(depth, 0.6f));
            // Ripples: thin horizontal streaks, longer far away.
            const float ripple = ValueNoise(x / (60.0f - 40.0f * depth), y / (1.2f + 3.0f * depth), 21);
            c = Scale(c, 0.85f + 0.3f * ripple);
            // The sun's path on the water widens towards the viewer.
            const float half = 18.0f + 120.0f * depth;
            const float across = std::fabs(static_cast<float>(x) - kSunX) / half;
            if (across < 1.0f && ripple > 0.55f) {
                const float glint = (1.0f - across) * Clamp01((ripple - 0.55f) * 4.0f) * (1.0f - 0.6f * depth);
                c = Mix(c, Rgba{255, 186, 110, 255}, glint);
            }
            img.Set(x, y, c);
        }
    }
    // The far shore: a low band of hills along the horizon.
    for (int x = 0; x < kWidth; ++x) {
        const float h = 6.0f + 14.0f * ValueNoise(x / 70.0f, 1.5f, 31) + 6.0f * ValueNoise(x / 17.0f, 2.5f, 32);
        for (int y = kHorizon - static_cast<int>(h); y < kHorizon + 2; ++y)
            img.Blend(x, y, Rgba{70, 48, 78, 255}, 0.85f);
    }
}

// A house with a stepped gable facing the water.
void House(Image& img, int x, int width, int wallTop, int steps, uint32_t seed) {
    const Rgba body = Scale(kSilhouette, 0.9f + 0.2f * ValueNoise(static_cast<float>(seed), 0.5f, 41));
    img.Fill(x, wallTop, width, kQuayTop - wallTop, body);
    const int stepWidth = width / (2 * steps + 1);
    const int stepHeight = 11;
    for (int s = 0; s < steps; ++s) {
        const int inset = stepWidth * (s + 1);
        img.Fill(x + inset, wallTop - stepHeight * (s + 1), width - 2 * inset, stepHeight, body);
    }
    // The sun side catches a warm rim.
    for (int y = wallTop; y < kQuayTop; ++y) img.Blend(x, y, Rgba{220, 120, 80, 255}, 0.35f);
    // Windows: some lit, some dark.
    for (int row = 0; row < 6; ++row) {
        const int wy = wallTop + 10 + row * 20;
        if (wy + 10 > kQuayTop - 6) break;
        for (int col = 0; col < 3; ++col) {
            const int wx = x + width / 6 + col * (width / 3) - 3;
            const float lit = ValueNoise(static_cast<float>(seed * 7 + row * 3 + col), 9.5f, 43);
            if (lit > 0.55f) {
                img.Fill(wx, wy, 6, 10, kWindow);
                img.Fill(wx + 2, wy, 1, 10, Scale(kWindow, 0.6f));
                // Its light on the water below the quay.
                for (int ry = kQuayTop + 14 + row * 6; ry < kQuayTop + 60 + row * 10 && ry < kHeight; ry += 2)
                    img.Blend(wx + 3 + static_cast<int>(2 * std::sin(ry * 0.7f)), ry, kWindow,
                              0.25f * ValueNoise(wx * 0.3f, ry * 0.5f, 44));
            } else {
                img.Fill(wx, wy, 6, 10, Scale(body, 0.6f));
            }
        }
    }
}

void Church(Image& img, int x) {
    // Nave, then the tower with its tall spire.
    img.Fill(x - 60, 300, 70, kQuayTop - 300, kSilhouette);
    img.Polygon({{float(x - 64), 300.0f}, {float(x - 25), 262.0f}, {float(x + 14), 300.0f}}, kSilhouette);
    img.Fill(x, 196, 44, kQuayTop - 196, kSilhouette);
    img.Polygon({{float(x - 4), 198.0f}, {float(x + 22), 96.0f}, {float(x + 48), 198.0f}}, kSilhouette);
    img.Line(float(x + 22), 96.0f, float(x + 22), 80.0f, 1.5f, kSilhouette);
    img.Line(float(x + 16), 86.0f, float(x + 28), 86.0f, 1.5f, kSilhouette);
    // Belfry openings and a lit window in the nave.
    img.Fill(x + 10, 214, 8, 18, Rgba{90, 60, 70, 255});
    img.Fill(x + 26, 214, 8, 18, Rgba{90, 60, 70, 255});
    img.Fill(x - 40, 330, 10, 22, kWindow);
    for (int y = 196; y < kQuayTop; ++y) img.Blend(x, y, Rgba{220, 120, 80, 255}, 0.3f);
}

void Crane(Image& img, int x) {
    // A treadwheel crane: a timber housing with its jib over the water.
    img.Fill(x, 340, 36, kQuayTop - 340, kSilhouette);
    img.Polygon({{float(x - 4), 342.0f}, {float(x + 18), 318.0f}, {float(x + 40), 342.0f}}, kSilhouette);
    img.Line(float(x + 30), 328.0f, float(x - 30), 300.0f, 3.0f, kSilhouette);
    img.Line(float(x - 28), 301.0f, float(x - 28), 380.0f, 1.0f, Rgba{60, 48, 56, 255});
    img.Fill(x - 33, 380, 10, 8, kSilhouette);
}

void Quay(Image& img) {
    const int left = 440;
    for (int y = kQuayTop; y < kQuayTop + 22; ++y)
        for (int x = left; x < kWidth; ++x) {
            const bool joint = (y - kQuayTop) % 11 == 0 || ((x + ((y - kQuayTop) / 11) * 13) % 26) == 0;
            img.Set(x, y, joint ? Rgba{30, 24, 30, 255} : Scale(Rgba{74, 58, 62, 255}, 0.85f + 0.3f * ValueNoise(x / 5.0f, y / 5.0f, 51)));
        }
    // Bollards and a mooring line.
    for (int x = 600; x < kWidth; x += 90) img.Fill(x, kQuayTop - 8, 6, 8, kSilhouette);
}

void Cog(Image& img, float cx, float waterline) {
    // The hull: a round-bellied cog, its sheer rising to castles fore and
    // aft; below the waterline it sinks into the dark water.
    const Rgba hull{58, 36, 26, 255};
    const std::vector<std::pair<float, float>> shape = {
        {cx + 100, waterline - 46}, {cx + 60, waterline - 34}, {cx, waterline - 30},  {cx - 60, waterline - 32},
        {cx - 104, waterline - 42}, {cx - 98, waterline - 20}, {cx - 84, waterline},  {cx - 50, waterline + 12},
        {cx + 40, waterline + 14},  {cx + 80, waterline + 6},  {cx + 96, waterline - 14}};
    // Its reflection first, broken by the ripples.
    std::vector<std::pair<float, float>> mirrored;
    for (auto [x, y] : shape) mirrored.emplace_back(x, 2 * (waterline + 8) - y);
    Image reflection(kWidth, kHeight);
    reflection.Polygon(mirrored, Rgba{20, 14, 20, 255});
    for (int y = static_cast<int>(waterline); y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (reflection.Get(x, y).a > 0 && ValueNoise(x / 30.0f, y / 2.0f, 61) > 0.35f)
                img.Blend(x, y, Rgba{20, 14, 20, 255}, 0.5f);
    img.Polygon(shape, hull);
    for (int y = static_cast<int>(waterline) + 2; y < static_cast<int>(waterline) + 16; ++y)
        for (int x = static_cast<int>(cx) - 100; x < static_cast<int>(cx) + 100; ++x)
            img.Blend(x, y, Rgba{16, 20, 40, 255}, 0.55f * Clamp01((y - waterline) / 10.0f));
    // Strakes.
    for (int k = 1; k <= 3; ++k)
        img.Line(cx - 96 + 4 * k, waterline - 34 + 11 * k, cx + 96 - 4 * k, waterline - 42 + 13 * k, 1.0f,
                 Rgba{90, 60, 42, 255});
    // Castles.
    img.Fill(static_cast<int>(cx + 56), static_cast<int>(waterline - 62), 42, 22, hull);
    img.Fill(static_cast<int>(cx - 98), static_cast<int>(waterline - 52), 34, 18, hull);
    img.Line(cx + 56, waterline - 62, cx + 98, waterline - 62, 1.5f, Rgba{140, 90, 60, 255});
    // Mast, yard and the furled sail; a pennant with the League's colours.
    img.Line(cx, waterline - 36, cx, waterline - 200, 4.0f, Rgba{46, 30, 22, 255});
    img.Line(cx - 56, waterline - 176, cx + 56, waterline - 176, 3.0f, Rgba{46, 30, 22, 255});
    img.Polygon({{cx - 54, waterline - 178}, {cx + 54, waterline - 178}, {cx + 48, waterline - 168}, {cx - 48, waterline - 168}},
                Rgba{200, 170, 130, 255});
    img.Polygon({{cx, waterline - 200}, {cx + 34, waterline - 195}, {cx, waterline - 190}}, Rgba{190, 30, 30, 255});
    img.Polygon({{cx, waterline - 195}, {cx + 34, waterline - 195}, {cx, waterline - 190}}, Rgba{235, 230, 220, 255});
    // Rigging to the castles.
    img.Line(cx, waterline - 196, cx + 96, waterline - 62, 1.0f, Rgba{40, 28, 24, 255});
    img.Line(cx, waterline - 196, cx - 96, waterline - 52, 1.0f, Rgba{40, 28, 24, 255});
    // A lantern at the stern, and its light in the water.
    img.Disc(cx + 94, waterline - 70, 3.0f, kWindow);
    for (float r = 12; r > 4; r -= 3) img.Disc(cx + 94, waterline - 70, r, Rgba{255, 196, 104, 26});
    for (int y = static_cast<int>(waterline) + 16; y < kHeight; y += 3)
        img.Blend(static_cast<int>(cx + 90 + 3 * std::sin(y * 0.5f)), y, kWindow, 0.3f);
}

void Town(Image& img) {
    Crane(img, 478);
    const int lefts[] = {528, 568, 612, 648, 746};
    const int widths[] = {42, 46, 38, 40, 54};
    const int tops[] = {330, 300, 318, 296, 312};
    const int steps[] = {3, 4, 3, 3, 4};
    for (int i = 0; i < 5; ++i) House(img, lefts[i], widths[i], tops[i], steps[i], static_cast<uint32_t>(i + 1));
    Church(img, 702);
    Quay(img);
    Cog(img, 640, 520);
}

// The shaded band behind the menu keeps its letters clear of the sky.
void MenuShade(Image& img) {
    for (int y = 110; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float slant = static_cast<float>(x) + (static_cast<float>(y) - 183.0f);
            const float across = Clamp01(1.0f - (slant - 400.0f) / 200.0f);
            const float down = Clamp01((static_cast<float>(y) - 110.0f) / 80.0f);
            const float t = across * across * (3.0f - 2.0f * across) * down;
            if (t > 0) img.Blend(x, y, Rgba{8, 8, 20, 255}, 0.45f * t);
        }
}

// --- The entries ----------------------------------------------------------

// A parchment strip with rolled, darkened ends and its caption.
Image Strip(const Entry& e, bool lit, Typeface& face, uint32_t seed) {
    const int w = kStripWidth, h = e.height;
    Image img(w, h, lit ? kParchmentLit : kParchment);
    img.Noise(0, 0, w, h, 0.07f, 9, seed);
    img.Noise(0, 0, w, h, 0.03f, 2, seed + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Darker towards the edges, burnt at the ends.
            const float ex = std::min(x, w - 1 - x) / 14.0f, ey = std::min(y, h - 1 - y) / 5.0f;
            const float edge = Clamp01(std::min(ex, ey));
            Rgba c = Scale(img.Get(x, y), 0.72f + 0.28f * edge);
            // Ragged ends: a noisy edge becomes transparent.
            const float rag = 3.0f + 4.0f * ValueNoise(0.5f, y / 3.0f, seed + (x < w / 2 ? 2 : 3));
            if (std::min(x, w - 1 - x) < rag) c.a = 0;
            img.Set(x, y, c);
        }
    // The rolls at both ends.
    for (int end : {8, w - 9})
        for (int y = 0; y < h; ++y) {
            const float k = 0.7f + 0.5f * std::sin(3.14159f * y / static_cast<float>(h - 1));
            for (int dx = -3; dx <= 3; ++dx) {
                Rgba c = img.Get(end + dx, y);
                if (c.a == 0) continue;
                img.Set(end + dx, y, Scale(c, k * (dx < 0 ? 0.9f : 1.05f)));
            }
        }
    if (lit) {
        // A gilded rule above and below the caption.
        for (int x = 18; x < w - 18; ++x) {
            img.Blend(x, 2, kGold, 0.9f);
            img.Blend(x, h - 3, kGold, 0.9f);
        }
    }
    const int textWidth = face.Width(e.text);
    const int tx = (w - textWidth) / 2;
    const int baseline = h / 2 + static_cast<int>(h * 0.22f) + 1;
    if (lit) {
        face.Draw(img, tx, baseline, e.text, Rgba{255, 200, 80, 150}, 1);
        face.Draw(img, tx, baseline, e.text, kRubric);
        face.Draw(img, tx + 1, baseline, e.text, kRubric, 0);
        // Small diamonds on either side of the caption.
        for (int side : {tx - 12, tx + textWidth + 6}) {
            const float cx = static_cast<float>(side) + 3.0f, cy = static_cast<float>(h) / 2.0f;
            img.Polygon({{cx, cy - 4}, {cx + 4, cy}, {cx, cy + 4}, {cx - 4, cy}}, kRubric);
        }
    } else {
        face.Draw(img, tx, baseline, e.text, kInk);
        face.Draw(img, tx + 1, baseline, e.text, kInk);
    }
    return img;
}

void Shadow(Image& img, const Image& strip, int x, int y) {
    for (int sy = 0; sy < strip.Height(); ++sy)
        for (int sx = 0; sx < strip.Width(); ++sx)
            if (strip.Get(sx, sy).a > 0) img.Blend(x + sx + 4, y + sy + 4, Rgba{0, 0, 0, 255}, 0.45f);
}

// --- Small pictures --------------------------------------------------------

Image Symbols() {
    // 16 x 16 each: a coin, a barrel, a load (a bound bale).
    Image img(48, 16);
    img.Disc(8, 8, 7.0f, Rgba{120, 84, 20, 255});
    img.Disc(8, 8, 6.0f, kGold);
    img.Disc(7, 7, 3.5f, kGoldLight);
    img.Line(8, 4, 8, 12, 1.2f, Rgba{140, 100, 30, 255});
    // Barrel.
    img.Polygon({{20.5f, 2}, {27.5f, 2}, {29.5f, 8}, {27.5f, 14}, {20.5f, 14}, {18.5f, 8}}, Rgba{128, 80, 40, 255});
    for (float y : {4.5f, 11.5f}) img.Line(19.5f, y, 28.5f, y, 1.3f, Rgba{60, 60, 66, 255});
    img.Line(24, 2, 24, 14, 0.8f, Rgba{90, 56, 28, 255});
    // Bale.
    img.Fill(34, 4, 12, 10, Rgba{196, 170, 120, 255});
    img.Bevel(34, 4, 12, 10, 1, 1.2f, 0.6f);
    img.Line(40, 4, 40, 14, 1.2f, Rgba{100, 70, 40, 255});
    img.Line(34, 9, 46, 9, 1.2f, Rgba{100, 70, 40, 255});
    return img;
}

// The three symbols cut apart, each into its own file: coin, barrel, load.
bool WriteSymbolPictures(datagen::DataGenContext& ctx, const Image& sheet) {
    constexpr const char* kFiles[] = {"textures/interface/symbolmoney.png", "textures/interface/symbolbarrel.png",
                                      "textures/interface/symbolload.png"};
    for (int k = 0; k < 3; ++k) {
        Image one(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) one.Set(x, y, sheet.Get(16 * k + x, y));
        if (!WritePng(ctx, kFiles[k], one)) return false;
    }
    return true;
}

Image Icon() {
    // A cog under sail with the League's red and white pennant, on a sea-blue
    // medallion with a gilded rim.
    const int s = 48;
    Image img(s, s);
    img.Disc(24, 24, 23.5f, Rgba{120, 84, 20, 255});
    img.Disc(24, 24, 22.0f, kGold);
    img.Disc(24, 24, 19.5f, Rgba{34, 58, 104, 255});
    for (int y = 30; y < 44; ++y)
        for (int x = 4; x < 44; ++x)
            if (img.Get(x, y).b > 90 && img.Get(x, y).r < 60) img.Set(x, y, Rgba{22, 40, 80, 255});
    img.Polygon({{10, 30}, {38, 29}, {34, 37}, {14, 37}}, Rgba{92, 56, 30, 255});
    img.Line(24, 30, 24, 9, 1.6f, Rgba{60, 38, 24, 255});
    img.Polygon({{15, 12}, {33, 12}, {32, 27}, {16, 27}}, Rgba{236, 226, 200, 255});
    img.Fill(22, 12, 4, 15, Rgba{190, 30, 30, 255});
    img.Fill(16, 18, 16, 3, Rgba{190, 30, 30, 255});
    img.Polygon({{24, 7}, {32, 8.5f}, {24, 10}}, Rgba{190, 30, 30, 255});
    return img;
}

// A colour-mapped TGA: one byte a pixel, which the graphics library keeps
// as it is, so the menu can read entry numbers from it.
std::vector<uint8_t> MappedTga(int w, int h, const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out(18, 0);
    out[1] = 1;  // colour map present
    out[2] = 1;  // colour-mapped, uncompressed
    out[5] = 0;  // map of 256 entries from 0
    out[6] = 1;
    out[7] = 24; // map entry bits
    out[12] = static_cast<uint8_t>(w & 0xFF);
    out[13] = static_cast<uint8_t>(w >> 8);
    out[14] = static_cast<uint8_t>(h & 0xFF);
    out[15] = static_cast<uint8_t>(h >> 8);
    out[16] = 8;
    out[17] = 0x20;  // rows from the top
    for (int i = 0; i < 256; ++i) {
        // Grey ramp, entries visible when the mask is looked at.
        const auto v = static_cast<uint8_t>(i < kEntryCount ? 60 + i * 24 : 0);
        out.insert(out.end(), {v, v, v});
    }
    out.insert(out.end(), indices.begin(), indices.end());
    return out;
}

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

bool GenerateTitleArt(datagen::DataGenContext& ctx) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        ctx.Error("cannot start FreeType");
        return false;
    }
    bool ok = true;
    {
        Typeface title(library, kSerifBold, 88);
        Typeface subtitle(library, kSerif, 24);
        // The bold cut lacks the accented letters: the entries use the
        // regular one, struck twice.
        Typeface entry(library, kSerif, 20);
        if (!title.Ok() || !subtitle.Ok() || !entry.Ok()) {
            ctx.Error("cannot open the EB Garamond faces");
            ok = false;
        } else {
            Image scene(kWidth, kHeight, Rgba{0, 0, 0, 255});
            PaintSky(scene);
            PaintSea(scene);
            Town(scene);
            MenuShade(scene);

            // The name of the game, gilded, with a dark halo.
            const std::string name = "Velmora";
            title.Draw(scene, 44, 118, name, Rgba{0, 0, 0, 200}, 3);
            title.Draw(scene, 40, 114, name, Rgba{120, 80, 20, 255});
            title.Draw(scene, 38, 112, name, kGold);
            const std::string line = "Mercaderes de la Liga Hanseática";
            subtitle.Draw(scene, 46, 150, line, Rgba{0, 0, 0, 180}, 1);
            subtitle.Draw(scene, 44, 148, line, kGoldLight);

            // The entries on the scene, and their lit pictures one under the
            // other; the mask numbers the pixels of each strip.
            int litHeight = 0;
            for (const Entry& e : kEntries) litHeight += e.height;
            Image lit(kStripWidth, litHeight);
            const int maskWidth = 512;
            std::vector<uint8_t> mask(static_cast<size_t>(maskWidth) * kHeight, kNoEntry);
            std::vector<std::string> litFrames;
            int litY = 0;
            for (int i = 0; i < kEntryCount; ++i) {
                const Entry& e = kEntries[static_cast<size_t>(i)];
                const Image plain = Strip(e, false, entry, 100 + static_cast<uint32_t>(i) * 5);
                Shadow(scene, plain, e.x, e.y);
                scene.Draw(plain, e.x, e.y);
                lit.Draw(Strip(e, true, entry, 100 + static_cast<uint32_t>(i) * 5), 0, litY);
                litFrames.push_back(Rect(0, litY, kStripWidth, e.height));
                litY += e.height;
                for (int y = e.y; y < e.y + e.height; ++y)
                    for (int x = e.x; x < e.x + kStripWidth && x < maskWidth; ++x)
                        if (plain.Get(x - e.x, y - e.y).a > 0)
                            mask[static_cast<size_t>(y) * maskWidth + static_cast<size_t>(x)] = static_cast<uint8_t>(i);
            }
            ok = WritePng(ctx, "textures/interface/title.png", scene) &&
                 WritePng(ctx, "textures/interface/titlelit.png", lit) &&
                 ctx.WriteBinary("textures/interface/titlemask.tga", MappedTga(maskWidth, kHeight, mask)) &&
                 WritePng(ctx, "textures/interface/symbols.png", Symbols()) && WriteSymbolPictures(ctx, Symbols()) &&
                 WritePng(ctx, "textures/interface/icon.png", Icon());

            std::string ini =
                "; The title screen: its size, the music cap of the options, the\r\n"
                "; pictures of the main menu and its background.\r\n"
                "[SCREEN0]\r\nSize = 800 600\r\n\r\n"
                "[Screen0]\r\nMusik = 100\r\n\r\n"
                "[TEXLIST1]\r\nCount = 6\r\nIDs = 10 12 14 16014 16030 16031\r\nFiles = ./scripts/options.ini\r\n\r\n";
            ini += TextureSection(10, "textures/interface/title.png", {Rect(0, 0, kWidth, kHeight)}, false);
            ini += TextureSection(12, "textures/interface/titlemask.tga", {Rect(0, 0, maskWidth, kHeight)}, false);
            ini += TextureSection(14, "textures/interface/titlelit.png", litFrames, true);
            // Each symbol a picture of its own: a text shows its pictures whole.
            ini += TextureSection(16014, "textures/interface/symbolmoney.png", {Rect(0, 0, 16, 16)}, true);
            ini += TextureSection(16030, "textures/interface/symbolbarrel.png", {Rect(0, 0, 16, 16)}, true);
            ini += TextureSection(16031, "textures/interface/symbolload.png", {Rect(0, 0, 16, 16)}, true);
            ini += "[ANIM0]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = 10 0 0 0 0 800 600 0\r\n"
                   "TimerCount = 1\r\nTimers = ./scripts/default.ini\r\nTimerIDs = 0\r\n\r\n";
            ctx.AddToFile("scripts/options.ini", ini);
        }
    }
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

VELMORA_DATAGEN("title-art", 20, GenerateTitleArt);
