// The parchment dialogs' pictures and their sections of
// "scripts/parchment.ini": the paper background laid from square tiles (aged
// parchment with fibres and stains, a soft torn edge on plain dialogs, a
// ruled edge on scrolls, and the turned oak rollers a scroll hangs between),
// the two drop shadows, the gilded corner ornament of shadowed windows, the
// ribbon under window titles, and the game screen's ticker strip (a ribbon
// between two oak rollers).
//
// The tiles of one kind are drawn in any order next to any other: the
// paper's grain repeats with the tile, the torn edge meets its neighbours at
// the same depth, and what makes a variant its own (stains, fibres, the run
// of the tear) fades out before the tile's border.
#include "DataGen.h"
#include "Image.h"
#include "NoticeBoardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Hash;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr float kPi = 3.14159265f;

// The background's layout: four roller pieces side by side, then the 35
// tiles (sub-images 4 to 38) in rows of seven.
constexpr int kTile = 32;
constexpr int kAlphaPixels = 8;
constexpr int kRollerWidth = 24;
constexpr int kRollerHeight = 240;
constexpr int kTileColumns = 7;
constexpr int kTilesLeft = 4 * kRollerWidth;
constexpr int kBackgroundWidth = kTilesLeft + kTileColumns * kTile;
constexpr int kBackgroundHeight = kRollerHeight;

constexpr int kShadowDepth = 10;
// Shadows fade out towards their far end, so that they suit windows of
// about their length and shorter.
constexpr int kShadowLength = 320;
constexpr int kShadowFadeOut = 80;
constexpr int kOrnamentSize = 40;
constexpr int kHeadingWidth = 310;
constexpr int kHeadingHeight = 34;

// The ticker strip: left cap, start, filler, end, right cap.
constexpr int kStripHeight = 22;
// A line is its text and 8 pixels each side: the knob and the rod stay
// within those 8, so that they never cover a letter.
constexpr int kCapWidth = 3;
constexpr int kEndWidth = 5;
constexpr int kFillerWidth = 32;
constexpr int kFillerTop = 2;
constexpr int kStripWidth = 2 * kCapWidth + 2 * kEndWidth + kFillerWidth;

// Resource ids of the parchment texture list.
constexpr int kBackgroundId = 16000;
constexpr int kShadowRightId = 16001;
constexpr int kShadowBottomId = 16002;
constexpr int kOrnamentId = 16003;
constexpr int kTickerId = 16090;
constexpr int kHeadingId = 31006;

constexpr Rgba kPaper{228, 206, 160, 255};
constexpr Rgba kPaperAged{198, 164, 110, 255};
constexpr Rgba kBurnt{112, 74, 38, 255};
constexpr Rgba kStain{170, 128, 78, 255};
constexpr Rgba kFibre{150, 118, 74, 255};
constexpr Rgba kInk{58, 34, 18, 255};
constexpr Rgba kOak{122, 80, 42, 255};
constexpr Rgba kOakDark{70, 42, 20, 255};
constexpr Rgba kGold{212, 168, 78, 255};
constexpr Rgba kGoldLight{250, 226, 150, 255};
constexpr Rgba kRibbon{238, 220, 178, 255};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

// Value noise in 0..1 whose lattice wraps every `period` cells, so that a
// tile of period x cell pixels joins itself on every side.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto v = [&](int ix, int iy) {
        return Unit(Hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed));
    };
    const float top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const float bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// --- Paper -----------------------------------------------------------------

// The grain every tile shares (it repeats with the tile), and what one
// variant adds, faded out towards the tile's border.
Rgba PaperAt(int x, int y, uint32_t variant) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float grain = 0.55f * PeriodicNoise(fx / 8, fy / 8, kTile / 8, 11) + 0.3f * PeriodicNoise(fx / 4, fy / 4, kTile / 4, 12) +
                        0.15f * PeriodicNoise(fx / 2, fy / 2, kTile / 2, 13);
    const float window = std::sin(kPi * (fx + 0.5f) / kTile) * std::sin(kPi * (fy + 0.5f) / kTile);
    const float own = datagen::ValueNoise(fx / 9, fy / 9, 100 + variant) - 0.5f;
    Rgba c = Mix(kPaper, kPaperAged, Clamp01(0.25f + 0.55f * grain + 0.6f * own * window));
    return Scale(c, 0.97f + 0.06f * datagen::ValueNoise(fx / 1.5f, fy / 1.5f, 200 + variant) * window);
}

// A fibre: a short, slightly bent dark hair in the paper.
void Fibre(Image& img, int ox, int oy, uint32_t seed) {
    const float cx = static_cast<float>(ox) + 8 + 16 * Unit(Hash(1, 0, seed));
    const float cy = static_cast<float>(oy) + 8 + 16 * Unit(Hash(2, 0, seed));
    const float angle = 2 * kPi * Unit(Hash(3, 0, seed));
    const float length = 4 + 5 * Unit(Hash(4, 0, seed));
    const float bend = 0.4f * (Unit(Hash(5, 0, seed)) - 0.5f);
    float x = cx, y = cy;
    for (int s = 0; s < 6; ++s) {
        const float a = angle + bend * static_cast<float>(s);
        const float nx = x + std::cos(a) * length / 6, ny = y + std::sin(a) * length / 6;
        img.Line(x, y, nx, ny, 0.6f, Rgba{kFibre.r, kFibre.g, kFibre.b, 110});
        x = nx;
        y = ny;
    }
}

// A faint ring-shaped stain, darker at its rim, inside the tile.
void Stain(Image& img, int ox, int oy, uint32_t seed) {
    const float cx = static_cast<float>(ox) + 16 + 4 * (Unit(Hash(6, 0, seed)) - 0.5f);
    const float cy = static_cast<float>(oy) + 16 + 4 * (Unit(Hash(7, 0, seed)) - 0.5f);
    const float radius = 7 + 4 * Unit(Hash(8, 0, seed));
    for (int y = oy; y < oy + kTile; ++y)
        for (int x = ox; x < ox + kTile; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float wobble = 1.5f * datagen::ValueNoise(std::atan2(dy, dx) * 2, 0.5f, 300 + seed);
            const float d = std::hypot(dx, dy) - radius - wobble;
            if (d > 1.5f) continue;
            const float rim = std::exp(-d * d / 1.2f);
            img.Blend(x, y, kStain, 0.06f + 0.14f * rim);
        }
}

// The depth of a torn edge at position t along it: the same at both ends
// of every variant, so that neighbouring tiles meet.
float TearDepth(float t, uint32_t variant) {
    const float middle = std::pow(std::sin(kPi * t / kTile), 2.0f);
    return 2.0f + 3.5f * middle * datagen::ValueNoise(t / 5.0f, 0.5f, 400 + variant);
}

// How far inside the paper a pixel lies from each edge the tile has;
// negative outside. Edges: 1 top, 2 bottom, 4 left, 8 right.
enum : int { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };

// Fades the paper into a torn or ruled edge: outside it is clear, along it
// the paper is burnt dark and thins out over the soft border.
void Edge(Image& img, int ox, int oy, int edges, int ruled, uint32_t variant) {
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            float inside = 1e9f;
            auto consider = [&](int edge, float along, float across) {
                if (!(edges & edge)) return;
                const float depth = (ruled & edge) ? 3.0f : TearDepth(along, variant * 4 + static_cast<uint32_t>(edge));
                inside = std::min(inside, across - depth);
            };
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            consider(kTop, fx, fy);
            consider(kBottom, fx, kTile - fy);
            consider(kLeft, fy, fx);
            consider(kRight, fy, kTile - fx);
            // Corners are rounded off.
            const bool vertical = edges & (kTop | kBottom), horizontal = edges & (kLeft | kRight);
            if (vertical && horizontal) {
                const float cx = (edges & kLeft) ? 9.0f : kTile - 9.0f, cy = (edges & kTop) ? 9.0f : kTile - 9.0f;
                const bool outer = ((edges & kLeft) ? fx < cx : fx > cx) && ((edges & kTop) ? fy < cy : fy > cy);
                if (outer) inside = std::min(inside, 6.5f - std::hypot(fx - cx, fy - cy));
            }
            if (inside >= 1e8f) continue;
            Rgba c = img.Get(ox + x, oy + y);
            if (inside <= 0) {
                img.Set(ox + x, oy + y, Rgba{0, 0, 0, 0});
                continue;
            }
            // Burnt and thinned along the edge, over the soft border.
            const float burn = std::exp(-inside / 2.8f);
            c = Mix(c, kBurnt, 0.55f * burn);
            const float alpha = Clamp01(inside / 1.5f) * (0.55f + 0.45f * Clamp01(inside / kAlphaPixels));
            c.a = static_cast<uint8_t>(255.0f * alpha);
            img.Set(ox + x, oy + y, c);
        }
    // A scroll's ruled edge: a double ink line along it.
    for (int edge : {kTop, kBottom}) {
        if (!(ruled & edge)) continue;
        for (int rule : {6, 9}) {
            const int y = edge == kTop ? rule : kTile - 1 - rule;
            for (int x = 0; x < kTile; ++x) {
                const bool cut = ((edges & kLeft) && x < 6) || ((edges & kRight) && x >= kTile - 6);
                if (!cut) img.Blend(ox + x, oy + y, kInk, rule == 6 ? 0.55f : 0.3f);
            }
        }
    }
}

// Which edges each tile number has, and which of them are ruled (scroll
// top and bottom).
void TileEdges(int tile, int& edges, int& ruled) {
    edges = ruled = 0;
    switch (tile) {
    case 4: edges = kTop | kLeft; ruled = kTop; break;
    case 8: edges = kTop | kRight; ruled = kTop; break;
    case 25: edges = kBottom | kLeft; ruled = kBottom; break;
    case 29: edges = kBottom | kRight; ruled = kBottom; break;
    case 9: edges = kTop | kLeft; break;
    case 13: edges = kTop | kRight; break;
    case 20: edges = kBottom | kLeft; break;
    case 24: edges = kBottom | kRight; break;
    default:
        if (tile >= 5 && tile <= 7) edges = ruled = kTop;
        else if (tile >= 26 && tile <= 28) edges = ruled = kBottom;
        else if (tile >= 10 && tile <= 12) edges = kTop;
        else if (tile >= 21 && tile <= 23) edges = kBottom;
        else if (tile >= 14 && tile <= 16) edges = kLeft;
        else if (tile >= 17 && tile <= 19) edges = kRight;
        break;
    }
}

void PaintTile(Image& img, int tile, int ox, int oy) {
    const auto variant = static_cast<uint32_t>(tile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) img.Set(ox + x, oy + y, PaperAt(x, y, variant));
    // Inner variants carry the marks of use: fibres in all, stains in some.
    const int fibres = tile >= 30 ? 1 + static_cast<int>(Hash(tile, 1, 9) % 3) : static_cast<int>(Hash(tile, 1, 9) % 2);
    for (int f = 0; f < fibres; ++f) Fibre(img, ox, oy, Hash(tile, f, 21));
    if (tile == 31 || tile == 37) Stain(img, ox, oy, static_cast<uint32_t>(tile));
    int edges = 0, ruled = 0;
    TileEdges(tile, edges, ruled);
    if (edges) Edge(img, ox, oy, edges, ruled, variant);
}

// --- Rollers ---------------------------------------------------------------

// The half-width of a turned oak finial at height t (0 at its tip).
float FinialRadius(float t) {
    if (t < 3) return 4 + t;              // the tip
    if (t < 9) return 9 + 2.5f * std::sin((t - 3) / 6 * kPi);  // the bulb
    if (t < 12) return 8;                 // the neck
    if (t < 17) return 11.5f;             // the collar
    return 0;
}

// One roller piece: the paper rolled on an oak rod, the finial at the top
// (or at the bottom).
void PaintRoller(Image& img, int ox, bool finialAtTop) {
    const float centre = kRollerWidth / 2.0f;
    for (int y = 0; y < kRollerHeight; ++y) {
        const int fromEnd = finialAtTop ? y : kRollerHeight - 1 - y;
        const float t = static_cast<float>(fromEnd);
        for (int x = 0; x < kRollerWidth; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float across = (fx - centre);
            Rgba c{0, 0, 0, 0};
            if (t < 17) {
                const float r = FinialRadius(t);
                if (std::fabs(across) > r) continue;
                // Turned oak: lit from the upper left, grain along the rod.
                const float shade = 0.75f + 0.55f * std::cos(kPi / 2 * (across / r + 0.35f));
                const float grain = datagen::ValueNoise(fx / 2.0f, t / 9.0f, 500);
                c = Scale(Mix(kOakDark, kOak, 0.5f + 0.5f * grain), shade);
                if (std::fabs(across) > r - 1) c.a = 200;
            } else {
                // The rolled paper, a cylinder of parchment with the turns
                // of the roll showing as faint lines.
                const float r = 10;
                if (std::fabs(across) > r) continue;
                const float shade = 0.62f + 0.5f * std::cos(kPi / 2 * (across / r + 0.3f));
                c = Scale(Mix(kPaper, kPaperAged, 0.3f + 0.4f * datagen::ValueNoise(fx / 3, t / 20, 510)), shade);
                if (static_cast<int>(std::fabs(across) * 3) % 7 == 0) c = Scale(c, 0.9f);
                if (t < 19) c = Scale(c, 0.7f);  // the collar's shadow on the paper
            }
            img.Set(ox + x, y, c);
        }
    }
}

// --- Shadows, ornament, heading ---------------------------------------------

Image ShadowRight() {
    Image img(kShadowDepth, kShadowLength);
    for (int y = 0; y < kShadowLength; ++y)
        for (int x = 0; x < kShadowDepth; ++x) {
            const float fade = Clamp01(static_cast<float>(y) / kShadowDepth) *
                               Clamp01(static_cast<float>(kShadowLength - y) / kShadowFadeOut);
            const float a = 0.5f * std::pow(1.0f - static_cast<float>(x) / kShadowDepth, 1.6f) * fade;
            img.Set(x, y, Rgba{20, 12, 6, static_cast<uint8_t>(255 * a)});
        }
    return img;
}

Image ShadowBottom() {
    Image img(kShadowLength, kShadowDepth);
    for (int y = 0; y < kShadowDepth; ++y)
        for (int x = 0; x < kShadowLength; ++x) {
            const float fade = Clamp01(static_cast<float>(x) / kShadowDepth) *
                               Clamp01(static_cast<float>(kShadowLength - x) / kShadowFadeOut);
            const float a = 0.5f * std::pow(1.0f - static_cast<float>(y) / kShadowDepth, 1.6f) * fade;
            img.Set(x, y, Rgba{20, 12, 6, static_cast<uint8_t>(255 * a)});
        }
    return img;
}

// A gilded corner: two rules meeting in a square knot, a diamond and a curl.
Image Ornament() {
    Image img(kOrnamentSize, kOrnamentSize);
    for (float off : {3.0f, 6.5f}) {
        img.Line(off, off, kOrnamentSize - 2.0f, off, 1.2f, kGold);
        img.Line(off, off, off, kOrnamentSize - 2.0f, 1.2f, kGold);
    }
    img.Polygon({{11, 5}, {17, 11}, {11, 17}, {5, 11}}, kInk);
    img.Polygon({{11, 7}, {15, 11}, {11, 15}, {7, 11}}, kGold);
    img.Disc(10.4f, 10.4f, 1.4f, kGoldLight);
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) / 24 * 1.6f * kPi;
        const float r = 2 + 0.25f * static_cast<float>(i);
        img.Disc(24 + r * std::cos(a), 20 + r * std::sin(a), 0.7f, kGold);
    }
    return img;
}

// The ribbon under a window's title: a light band between gilded rules,
// its ends folded back as swallow tails.
Image Heading() {
    Image img(kHeadingWidth, kHeadingHeight);
    const float w = kHeadingWidth, h = kHeadingHeight;
    const Rgba fold = Scale(kRibbon, 0.7f);
    img.Polygon({{0, 6}, {30, 6}, {30, h - 2}, {0, h - 2}, {10, (h + 4) / 2}}, fold);
    img.Polygon({{w, 6}, {w - 30, 6}, {w - 30, h - 2}, {w, h - 2}, {w - 10, (h + 4) / 2}}, fold);
    img.Polygon({{22, 2}, {w - 22, 2}, {w - 22, h - 6}, {22, h - 6}}, kRibbon);
    img.Noise(22, 2, kHeadingWidth - 44, kHeadingHeight - 8, 0.05f, 6, 600);
    img.VerticalGradient(22, kHeadingHeight - 10, kHeadingWidth - 44, 4, Rgba{0, 0, 0, 0},
                         Rgba{60, 40, 20, 40});
    for (int y : {4, kHeadingHeight - 9}) img.Line(26, static_cast<float>(y), w - 26, static_cast<float>(y), 1.0f, kGold);
    for (float x : {22.0f, w - 22.0f}) img.Line(x, 2, x, h - 6, 1.0f, Scale(kRibbon, 0.6f));
    return img;
}

// --- The ticker strip -------------------------------------------------------

void TickerRibbon(Image& img, int ox, int width) {
    // The band, rows 4 to 19 of the strip, with a soft shadow below it.
    for (int y = kFillerTop; y < kStripHeight; ++y)
        for (int x = ox; x < ox + width; ++x) {
            const int row = y - kFillerTop;
            Rgba c{0, 0, 0, 0};
            if (row >= 2 && row < 18) {
                const float fy = static_cast<float>(row - 2) / 15.0f;
                c = Scale(Mix(kRibbon, kPaperAged, 0.25f * PeriodicNoise(static_cast<float>(x - ox) / 8, fy * 4, 4, 700)),
                          0.88f + 0.14f * std::sin(fy * kPi));
                if (row == 3 || row == 16) c = Mix(c, kGold, 0.7f);
            } else if (row >= 18) {
                c = Rgba{20, 12, 6, static_cast<uint8_t>(row == 18 ? 70 : 30)};
            }
            img.Set(x, y, c);
        }
}

void TickerRod(Image& img, int cx) {
    // A short turned rod the ribbon is wound on.
    for (int y = 0; y < kStripHeight; ++y)
        for (int dx = -2; dx <= 2; ++dx) {
            const float shade = 0.7f + 0.5f * std::cos(kPi / 2 * (static_cast<float>(dx) / 2.5f + 0.3f));
            Rgba c = Scale(Mix(kOakDark, kOak, datagen::ValueNoise(dx * 0.7f, y / 5.0f, 710)), shade);
            if (y == 0 || y == kStripHeight - 1) c = Scale(c, 0.7f);
            img.Set(cx + dx, y, c);
        }
}

void TickerKnob(Image& img, int ox) {
    const float cx = static_cast<float>(ox) + kCapWidth / 2.0f, cy = kStripHeight / 2.0f;
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = ox; x < ox + kCapWidth; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / (kCapWidth / 2.0f);
            const float dy = (static_cast<float>(y) + 0.5f - cy) / (kStripHeight / 2.0f);
            const float d = dx * dx + dy * dy;
            if (d > 1) continue;
            const float light = 0.6f + 0.6f * Clamp01(1 - std::hypot(dx + 0.35f, dy + 0.35f));
            img.Set(x, y, Scale(Mix(kOakDark, kOak, datagen::ValueNoise(x / 2.0f, y / 3.0f, 720)), light));
        }
}

Image TickerStrip() {
    Image img(kStripWidth, kStripHeight);
    const int start = kCapWidth, filler = start + kEndWidth, end = filler + kFillerWidth, rightCap = end + kEndWidth;
    TickerKnob(img, 0);
    // The start piece: the ribbon unwinding from its rod; the end piece the
    // same the other way round.
    TickerRibbon(img, start, kEndWidth);
    TickerRod(img, start + 2);
    TickerRibbon(img, filler, kFillerWidth);
    TickerRibbon(img, end, kEndWidth);
    TickerRod(img, end + kEndWidth - 3);
    TickerKnob(img, rightCap);
    return img;
}

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

bool GenerateParchmentArt(datagen::DataGenContext& ctx) {
    Image background(kBackgroundWidth, kBackgroundHeight);
    std::vector<std::string> frames;
    for (int piece = 0; piece < 4; ++piece) {
        PaintRoller(background, piece * kRollerWidth, piece < 2);
        frames.push_back(Rect(piece * kRollerWidth, 0, kRollerWidth, kRollerHeight));
    }
    for (int tile = 4; tile <= 38; ++tile) {
        const int x = kTilesLeft + ((tile - 4) % kTileColumns) * kTile, y = ((tile - 4) / kTileColumns) * kTile;
        PaintTile(background, tile, x, y);
        frames.push_back(Rect(x, y, kTile, kTile));
    }
    // The right shadow shares its picture with the town hall's notice board.
    std::vector<std::string> shadowFrames;
    const Image shadowSheet = datagen::NoticeBoardSheet(ShadowRight(), shadowFrames);
    const bool ok = WritePng(ctx, "textures/parchment/background.png", background) &&
                    WritePng(ctx, "textures/parchment/shadowright.png", shadowSheet) &&
                    WritePng(ctx, "textures/parchment/shadowbottom.png", ShadowBottom()) &&
                    WritePng(ctx, "textures/parchment/ornament.png", Ornament()) &&
                    WritePng(ctx, "textures/parchment/heading.png", Heading()) &&
                    WritePng(ctx, "textures/parchment/ticker.png", TickerStrip());
    if (!ok) return false;

    std::string ini =
        "; The parchment dialogs: the paper background and its settings, the\r\n"
        "; shadows, the corner ornament, the title ribbon and the ticker strip.\r\n"
        "; The list also loads the game scroll bar's pictures (16060-16062, 16070),\r\n"
        "; the chronicle's ornament (16063), the\r\n"
        "; wax seal (16100), the shared buttons (16110, 16111) and the towns' seals\r\n"
        "; (16200-16239), the trade window's pictures (16040-16046) and the convoy\r\n"
        "; and crew dialogs' pictures (16050-16057), which\r\n"
        "; their own generators add to this file.\r\n"
        "[TEXLIST16000]\r\nCount = 65\r\nIDs = 16000 16001 16002 16003 16060 16061 16062 16063 16070 16090 31006"
        " 16100 16110 16111 16040 16041 16042 16043 16044 16045 16046 16050 16051 16052 16057";
    for (int id = 16200; id < 16240; ++id) ini += " " + std::to_string(id);
    ini += "\r\nFiles = ./scripts/parchment.ini\r\n\r\n";
    ini += TextureSection(kBackgroundId, "textures/parchment/background.png", frames, true);
    ini += TextureSection(kShadowRightId, "textures/parchment/shadowright.png", shadowFrames, true);
    ini += TextureSection(kShadowBottomId, "textures/parchment/shadowbottom.png",
                          {Rect(0, 0, kShadowLength, kShadowDepth)}, true);
    ini += TextureSection(kOrnamentId, "textures/parchment/ornament.png", {Rect(0, 0, kOrnamentSize, kOrnamentSize)},
                          true);
    ini += TextureSection(kHeadingId, "textures/parchment/heading.png", {Rect(0, 0, kHeadingWidth, kHeadingHeight)},
                          true);
    const int start = kCapWidth, filler = start + kEndWidth, end = filler + kFillerWidth, rightCap = end + kEndWidth;
    ini += TextureSection(kTickerId, "textures/parchment/ticker.png",
                          {Rect(0, 0, kCapWidth, kStripHeight), Rect(start, 0, kEndWidth, kStripHeight),
                           Rect(filler, kFillerTop, kFillerWidth, kStripHeight - kFillerTop),
                           Rect(end, 0, kEndWidth, kStripHeight), Rect(rightCap, 0, kCapWidth, kStripHeight)},
                          true);
    ini += "[DialogBG0]\r\nTexID = " + std::to_string(kBackgroundId) +
           "\r\nShadowRightTexID = " + std::to_string(kShadowRightId) +
           "\r\nShadowBottomTexID = " + std::to_string(kShadowBottomId) +
           "\r\nDrawingTexID = " + std::to_string(kOrnamentId) + "\r\nAlphaPixels = " + std::to_string(kAlphaPixels) +
           "\r\nTileSize = " + std::to_string(kTile) + "\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    // The game screen's ticker lines take their strip from the parchment list.
    ctx.AddToFile("scripts/screengame.ini",
                  "; A line of the game screen's tickers.\r\n[DYNGFXTEXTBOX0]\r\nTexID = " + std::to_string(kTickerId) +
                      "\r\n\r\n");
    return true;
}

} // namespace

VELMORA_DATAGEN("parchment-art", 20, GenerateParchmentArt);
