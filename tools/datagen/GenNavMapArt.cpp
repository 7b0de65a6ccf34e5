// The sea chart's pictures and its script: the chart itself, drawn as an old
// sea chart on parchment from the same coastlines as the navigation grid
// (inked coasts, hatched shallows, a compass rose), the town buttons, the
// ship icons of the four classes by heading, the badges and markers, the
// weather and the status icons, all in texture list 30000 of
// "scripts/scrollmaps.ini".

#include "DataGen.h"
#include "Image.h"
#include "NavMapArt.h"
#include "SeaCoasts.h"

#include "common/Goods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::IndexedImage;
using datagen::Palette;
using datagen::Rgba;
using datagen::TextureSection;

constexpr int kW = 2400;
constexpr int kH = 1800;
constexpr int kTexList = 30000;

// Texture ids of list 30000 (30010, 30033, 30034 and 30039 are named by
// number in the game; the rest through the chart's keys).
constexpr int kBackgroundTex = 30001;
constexpr int kDragPointTex = 30002;
constexpr int kButtonTex = 30003;
constexpr int kStormTex = 30004;
constexpr int kIcebergTex = 30005;
constexpr int kCalmTex = 30006;
constexpr int kStormShadowTex = 30007;
constexpr int kEventTex = 30008;
constexpr int kGoodsTex = 30009;
constexpr int kHarbourShipTex = 30010;
constexpr int kMarkerTex = 30011;
constexpr int kIconTex = 30012; // + class: Schnigge, Kraier, Kogge, Holk
constexpr int kGullTex = 30016;
constexpr int kWhaleTex = 30050;
constexpr int kMonsterTex = 30051;
constexpr int kWandererTex = 30052;
constexpr int kWaypointTex = 30033;
constexpr int kBattleTex = 30034;
constexpr int kSelectionTex = 30039;

constexpr int kIconW = 52, kIconH = 56, kHeadings = 16;
constexpr int kAnims = 20;

// Palette ranges of the chart.
constexpr int kSea = 0;        // 32 shades, deep to shallow
constexpr int kLand = 32;      // 32 shades of parchment
constexpr int kInk = 64;       // 8 shades of brown ink
constexpr int kHatch = 72;     // the shallows' hatching
constexpr int kRoseRed = 80, kRoseGold = 81, kRoseCream = 82, kRoseInk = 83;

const Rgba kInkColour{58, 40, 26, 255};
const Rgba kParchment{226, 205, 160, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kStraw{240, 214, 120, 255};
const Rgba kStone{208, 200, 186, 255};

Palette ChartPalette() {
    Palette p{};
    const Rgba deep{92, 124, 134, 255}, shallow{170, 192, 184, 255};
    for (int i = 0; i < 32; ++i) p[static_cast<size_t>(kSea + i)] = datagen::Mix(deep, shallow, i / 31.0f);
    const Rgba dark{186, 160, 112, 255};
    for (int i = 0; i < 32; ++i) p[static_cast<size_t>(kLand + i)] = datagen::Mix(dark, kParchment, i / 31.0f);
    for (int i = 0; i < 8; ++i) p[static_cast<size_t>(kInk + i)] = datagen::Mix(kInkColour, {140, 120, 96, 255}, i / 7.0f);
    for (int i = 0; i < 8; ++i)
        p[static_cast<size_t>(kHatch + i)] = datagen::Mix({76, 102, 112, 255}, {104, 130, 136, 255}, i / 7.0f);
    p[kRoseRed] = {150, 44, 32, 255};
    p[kRoseGold] = {204, 164, 70, 255};
    p[kRoseCream] = {238, 226, 196, 255};
    p[kRoseInk] = kInkColour;
    return p;
}

// Distance in steps (4 neighbours, capped) from every pixel to the nearest
// pixel of the other kind.
std::vector<uint8_t> DistanceTo(const std::vector<uint8_t>& land, uint8_t from, int cap, int w = kW, int h = kH) {
    std::vector<uint8_t> dist(land.size(), static_cast<uint8_t>(cap));
    std::vector<int> queue;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            if (land[i] == from) {
                dist[i] = 0;
                queue.push_back(static_cast<int>(i));
            }
        }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        const int x = at % w, y = at / w;
        const uint8_t next = static_cast<uint8_t>(dist[static_cast<size_t>(at)] + 1);
        if (next >= cap) continue;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t n = static_cast<size_t>(ny) * w + static_cast<size_t>(nx);
            if (dist[n] <= next) continue;
            dist[n] = next;
            queue.push_back(static_cast<int>(n));
        }
    }
    return dist;
}

// An eight-pointed compass rose: long points to the four winds, short ones
// between, each point half lit.
void DrawCompass(IndexedImage& img, int cx, int cy, int radius) {
    constexpr double kPi = 3.14159265358979;
    for (int y = cy - radius - 4; y <= cy + radius + 4; ++y)
        for (int x = cx - radius - 4; x <= cx + radius + 4; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            // Rings.
            if (std::fabs(r - radius * 0.78) < 1.0 || std::fabs(r - radius * 0.84) < 0.6) {
                img.Set(x, y, kRoseInk);
                continue;
            }
            // Which point the angle falls in and how far along it.
            const double eighth = kPi / 4.0;
            const double k = std::floor(a / eighth + 0.5);
            const double off = a - k * eighth; // -pi/8 .. pi/8
            const bool major = static_cast<int>(std::lround(k)) % 2 == 0;
            const double tip = (major ? 1.0 : 0.58) * radius;
            const double waist = radius * 0.16;
            // Each point is a kite from the centre to its tip.
            const double along = r * std::cos(off), across = r * std::sin(off);
            if (along <= tip && std::fabs(across) <= waist * (1.0 - along / tip)) {
                const bool lit = across >= 0.0;
                img.Set(x, y, major ? (lit ? kRoseRed : kRoseInk) : (lit ? kRoseGold : kRoseCream));
            }
        }
    // North is marked with a small gold disc above its point.
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x)
            if (x * x + y * y <= 16) img.Set(cx + x, cy - radius - 10 + y, kRoseGold);
}

IndexedImage MakeBackground() {
    const std::vector<uint8_t> land =
        datagen::RasterLand(kW, kH, [](int x) { return double(x); }, [](int y) { return double(y); });
    const std::vector<uint8_t> seaDist = DistanceTo(land, datagen::kCoastLand, 80);
    const std::vector<uint8_t> landDist = DistanceTo(land, datagen::kCoastWater, 12);
    IndexedImage img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t i = static_cast<size_t>(y) * kW + static_cast<size_t>(x);
            const float grain = datagen::ValueNoise(x / 37.0f, y / 37.0f, 11) * 0.7f +
                                datagen::ValueNoise(x / 7.0f, y / 7.0f, 12) * 0.3f;
            if (land[i] == datagen::kCoastLand) {
                // Parchment, a little darker along the shore.
                const int shade = std::clamp(static_cast<int>(grain * 16.0f) + 14 - (12 - landDist[i]) / 2, 0, 31);
                img.Set(x, y, static_cast<uint8_t>(kLand + shade));
                continue;
            }
            const int d = seaDist[i];
            if (d <= 1) {
                img.Set(x, y, kInk);
            } else if (d == 6 && (x + y) % 3 != 0) {
                img.Set(x, y, kInk + 4);
            } else if (d < 16 && (x + 2 * y) % 7 == 0) {
                img.Set(x, y, static_cast<uint8_t>(kHatch + std::min(d / 2, 7)));
            } else {
                // Deeper water further from the coast.
                const float depth = std::min(d, 80) / 80.0f;
                const int shade = std::clamp(static_cast<int>((1.0f - depth) * 20.0f + grain * 10.0f), 0, 31);
                img.Set(x, y, static_cast<uint8_t>(kSea + shade));
            }
        }
    DrawCompass(img, 360, 420, 78);
    return img;
}

// A ship from above, bow towards its heading: heading code c points
// 180 + (c - 1) x 22.5 degrees, clockwise on the screen from west.
void DrawShipTopDown(Image& img, float cx, float cy, int shipClass, int heading, float scale) {
    constexpr double kPi = 3.14159265358979;
    const float length = (28.0f + 5.0f * shipClass) * scale, beam = (8.0f + 2.0f * shipClass) * scale;
    const double a = (180.0 + (heading - 1) * 22.5) * kPi / 180.0;
    const float fx = static_cast<float>(std::cos(a)), fy = static_cast<float>(std::sin(a));
    const float sx = -fy, sy = fx;
    auto at = [&](float along, float across) { return std::pair{cx + fx * along + sx * across, cy + fy * along + sy * across}; };
    const Rgba hull{96, 62, 34, 255}, deck{150, 108, 66, 255}, sail{244, 236, 214, 255};
    img.Polygon({at(length / 2, 0), at(length / 4, beam / 2), at(-length / 2, beam / 2.4f), at(-length / 2, -beam / 2.4f),
                 at(length / 4, -beam / 2)},
                hull);
    img.Polygon({at(length / 2 - 3, 0), at(length / 4, beam / 2 - 1.5f), at(-length / 2 + 2, beam / 2.4f - 1.5f),
                 at(-length / 2 + 2, -beam / 2.4f + 1.5f), at(length / 4, -beam / 2 + 1.5f)},
                deck);
    // The yard and its sail across the hull, a second mast on the large
    // classes.
    const float yard = beam * 1.5f;
    img.Polygon({at(1.5f, yard / 2), at(4.5f, yard / 2 - 1), at(4.5f, -yard / 2 + 1), at(1.5f, -yard / 2)}, sail);
    if (shipClass >= 2)
        img.Polygon({at(-length / 4, yard / 2.6f), at(-length / 4 + 2.5f, yard / 2.6f), at(-length / 4 + 2.5f, -yard / 2.6f),
                     at(-length / 4, -yard / 2.6f)},
                    sail);
}

Image MakeShipIcons(int shipClass) {
    Image img(256, kIconH * 4);
    for (int h = 0; h < kHeadings; ++h)
        DrawShipTopDown(img, kIconW * (h % 4) + kIconW / 2.0f, kIconH * (h / 4) + kIconH / 2.0f, shipClass, h,
                        0.95f);
    return img;
}

std::vector<std::string> Grid(int count, int perRow, int w, int h) {
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::to_string(w * (i % perRow)) + " " + std::to_string(h * (i / perRow)) + " " +
                         std::to_string(w) + " " + std::to_string(h));
    return frames;
}

// A ship seen from the side, for the harbour labels: hull, mast and sail,
// larger by class.
Image MakeHarbourShips() {
    Image img(4 * 44, 24);
    for (int c = 0; c < 4; ++c) {
        const float x = c * 44.0f + 22.0f, len = 18.0f + 4.0f * c;
        img.Polygon({{x - len / 2, 15}, {x + len / 2, 15}, {x + len / 2 - 4, 21}, {x - len / 2 + 3, 21}},
                    {96, 62, 34, 255});
        img.Line(x, 15, x, 2, 1.4f, {70, 46, 26, 255});
        img.Polygon({{x - 6.0f - c, 4}, {x + 6.0f + c, 4}, {x + 5.0f + c, 13}, {x - 5.0f - c, 13}}, {244, 236, 214, 255});
    }
    return img;
}

// Town buttons: three kinds (other town, home town, own office), each
// normal, under the mouse and pressed.
Image MakeTownButtons() {
    const Rgba kinds[3] = {{168, 52, 40, 255}, {210, 168, 60, 255}, {52, 88, 168, 255}};
    Image img(9 * 22, 22);
    for (int k = 0; k < 3; ++k)
        for (int look = 0; look < 3; ++look) {
            const float x = (3 * k + look) * 22.0f + 11.0f, y = 11.0f;
            const float light = look == 1 ? 1.25f : look == 2 ? 0.8f : 1.0f;
            img.Disc(x, y, 9.5f, kInkColour);
            img.Disc(x, y + (look == 2 ? 0.8f : 0.0f), 8.0f, datagen::Scale(kinds[k], light));
            // A tower with its roof.
            img.Polygon({{x - 3, y + 5}, {x + 3, y + 5}, {x + 3, y - 1}, {x - 3, y - 1}}, kParchment);
            img.Polygon({{x - 4, y - 1}, {x + 4, y - 1}, {x, y - 6}}, kInkColour);
        }
    return img;
}

// Status icons: 0/1 a convoy waiting (computer merchant's, another
// player's), 3/4 a foreign ship lying in port, 5 weapons wanted, 6 famine, 7
// a good run out, 8 siege, 9 pirates, 10 plague, 11 fire, 12 blockade, 13
// boycott, 14 frozen port. The troubles of a town are small painted
// emblems, which the town view shows too.
Image MakeEventIcons() {
    constexpr int kCount = 15;
    Image img(kCount * 20, 20);
    const Rgba ground[kCount] = {
        {240, 240, 240, 255}, {200, 50, 40, 255},  {0, 0, 0, 0},        {240, 240, 240, 255}, {200, 50, 40, 255},
        {120, 120, 130, 255}, {150, 110, 60, 255}, {190, 150, 70, 255}, {110, 100, 90, 255},  {30, 30, 30, 255},
        {90, 140, 70, 255},   {230, 120, 30, 255}, {160, 40, 40, 255},  {100, 60, 120, 255},  {170, 210, 235, 255}};
    for (int i = 0; i < kCount; ++i) {
        if (ground[i].a == 0) continue;
        const float x = i * 20.0f + 10.0f, y = 10.0f;
        img.Disc(x, y, 9.5f, kInkColour);
        img.Disc(x, y, 8.0f, ground[i]);
        const Rgba mark = (i == 0 || i == 3 || i == 14) ? kInkColour : kWhite;
        switch (i) {
        case 0: case 1: case 3: case 4:
            img.Polygon({{x - 6, y + 1}, {x + 6, y + 1}, {x + 4, y + 5}, {x - 4, y + 5}}, mark);
            img.Line(x, y + 1, x, y - 6, 1.2f, mark);
            if (i < 2) img.Line(x + 3, y - 6, x + 3, y - 1, 1.2f, mark);
            break;
        case 5: img.Line(x - 5, y + 5, x + 5, y - 5, 1.6f, mark); img.Line(x - 5, y - 5, x + 5, y + 5, 1.6f, mark); break;
        case 6: // famine: an empty bowl under a bare ear of corn
            img.Polygon({{x - 6, y}, {x + 6, y}, {x + 3, y + 5}, {x - 3, y + 5}}, mark);
            img.Line(x, y - 1, x + 2, y - 7, 1.0f, kStraw);
            img.Disc(x + 1.2f, y - 4.5f, 0.9f, kStraw);
            break;
        case 7: img.Disc(x, y, 3.0f, mark); break;
        case 8: // siege: a stone tower with its battlements, the gate shut
            img.Polygon({{x - 4, y + 6}, {x + 4, y + 6}, {x + 4, y - 3}, {x - 4, y - 3}}, kStone);
            for (int c = 0; c < 3; ++c)
                img.Polygon({{x - 4.5f + c * 3.5f, y - 3}, {x - 2.5f + c * 3.5f, y - 3}, {x - 2.5f + c * 3.5f, y - 6},
                             {x - 4.5f + c * 3.5f, y - 6}},
                            kStone);
            img.Polygon({{x - 1.5f, y + 6}, {x + 1.5f, y + 6}, {x + 1.5f, y + 2}, {x, y + 1}, {x - 1.5f, y + 2}}, kInkColour);
            break;
        case 9: // pirates: a skull over crossed bones
            img.Line(x - 5, y + 6, x + 5, y + 1, 1.4f, mark);
            img.Line(x - 5, y + 1, x + 5, y + 6, 1.4f, mark);
            img.Disc(x, y - 2, 4.0f, mark);
            img.Fill(static_cast<int>(x) - 2, static_cast<int>(y) + 1, 5, 2, mark);
            img.Disc(x - 1.6f, y - 2, 1.1f, kInkColour);
            img.Disc(x + 1.6f, y - 2, 1.1f, kInkColour);
            break;
        case 10: // plague: the beaked mask of the plague doctor
            img.Disc(x - 1.5f, y - 1, 4.2f, kInkColour);
            img.Polygon({{x + 1, y - 2.5f}, {x + 7, y + 4.5f}, {x + 0.5f, y + 1.5f}}, kParchment);
            img.Disc(x - 1.5f, y - 2, 1.3f, kParchment);
            img.Line(x - 6, y - 4.5f, x + 2, y - 5.5f, 1.2f, kInkColour);
            break;
        case 11: // fire: a flame, hot at its heart
            img.Polygon({{x - 5, y + 6}, {x + 5, y + 6}, {x + 4, y}, {x + 1, y - 3}, {x + 1, y - 7}, {x - 2, y - 3},
                         {x - 4, y - 1}},
                        {200, 40, 20, 255});
            img.Polygon({{x - 3, y + 6}, {x + 3, y + 6}, {x + 2, y + 1}, {x, y - 3}, {x - 2, y + 1}}, {255, 230, 90, 255});
            break;
        case 12: // blockade: a chain across the harbour mouth
            for (int l = -1; l <= 1; ++l) {
                img.Disc(x + l * 5.0f, y, 2.8f, mark);
                img.Disc(x + l * 5.0f, y, 1.4f, ground[i]);
            }
            break;
        case 13: // boycott: a coin struck through
            img.Disc(x, y, 4.8f, kStraw);
            img.Disc(x, y, 3.4f, {214, 170, 60, 255});
            img.Line(x - 6, y + 6, x + 6, y - 6, 2.0f, mark);
            break;
        case 14: for (int a = 0; a < 3; ++a) {
                     const float dx = std::cos(a * 1.047f) * 6.0f, dy = std::sin(a * 1.047f) * 6.0f;
                     img.Line(x - dx, y - dy, x + dx, y + dy, 1.2f, mark);
                 }
                 break;
        }
    }
    return img;
}

// One small sack per good, each in its own colour.
Image MakeGoodsIcons() {
    Image img(velmora::kGoodsCount * 20, 20);
    for (int g = 0; g < velmora::kGoodsCount; ++g) {
        const float x = g * 20.0f + 10.0f;
        const Rgba c{static_cast<uint8_t>(80 + (g * 53) % 170), static_cast<uint8_t>(70 + (g * 97) % 160),
                     static_cast<uint8_t>(60 + (g * 31) % 150), 255};
        img.Disc(x, 10.0f, 9.5f, kInkColour);
        img.Disc(x, 10.0f, 8.0f, {236, 222, 190, 255});
        img.Polygon({{x - 5, 15}, {x + 5, 15}, {x + 4, 7}, {x + 1, 5}, {x - 1, 5}, {x - 4, 7}}, c);
        img.Line(x - 5, 15, x + 4, 6, 1.2f, {200, 40, 30, 255});
    }
    return img;
}

// The weather's pictures, `perRow` frames to a row: a storm cloud that
// churns and flashes, bands of mist that drift, an iceberg that bobs, and
// the storm's shadow. A frame's phase runs once round the animation, so
// that the chart's back-and-forth stepping never jumps.
Image MakeWeather(int kind, int frames, int perRow, int w, int h) {
    const int rows = (frames + perRow - 1) / perRow;
    Image img(perRow * w, rows * h);
    for (int f = 0; f < frames; ++f) {
        const float x = static_cast<float>(w * (f % perRow)) + w / 2.0f;
        const float y = static_cast<float>(h * (f / perRow)) + h / 2.0f;
        const float phase = 2.0f * 3.14159265f * static_cast<float>(f) / static_cast<float>(frames);
        const float swing = std::sin(phase);
        if (kind == 0) { // storm: a dark cloud with a flash
            for (int p = 0; p < 4; ++p)
                img.Disc(x - 14 + p * 9 + 2.0f * swing * (p % 2 ? 1.0f : -1.0f), y - 4 + (p % 2) * 3 + std::cos(phase + p),
                         9.0f, {70, 74, 86, 230});
            if (f % 12 < 2) img.Polygon({{x, y + 4}, {x + 5, y + 4}, {x + 1, y + 12}, {x + 7, y + 12}, {x - 3, y + 22}, {x, y + 13}, {x - 5, y + 13}}, {250, 232, 120, 255});
        } else if (kind == 1) { // calm: bands of mist
            for (int b = 0; b < 3; ++b) {
                const float drift = 3.0f * std::sin(phase + b * 2.1f);
                img.Line(x - 18 + drift, y - 6 + b * 6, x + 18 + drift, y - 6 + b * 6, 2.0f, {240, 240, 236, 150});
            }
        } else if (kind == 2) { // iceberg
            const float bob = 1.5f * swing;
            img.Polygon({{x - 14, y + 8 + bob}, {x - 6, y - 6 + bob}, {x + 2, y - 12 + bob}, {x + 12, y + 8 + bob}}, {236, 246, 252, 255});
            img.Polygon({{x + 2, y - 12 + bob}, {x + 12, y + 8 + bob}, {x + 2, y + 8 + bob}}, {170, 200, 220, 255});
        } else { // storm shadow
            for (int r = 0; r < 6; ++r) img.Disc(x, y, 24.0f - r * 3, {0, 0, 0, 40});
        }
    }
    return img;
}

Image MakeMarkers() {
    // 0..15 the badge (16 x 8), 16..31 the selection marker (14 x 12), 32..59
    // the battle marker (28 x 28), 60..75 the drag point (16 x 16), 76..89
    // the gull (2 frames of 14 x 10).
    Image img(104, 28);
    img.Fill(0, 0, 16, 8, kInkColour);
    img.Fill(1, 1, 14, 6, kWhite);
    img.Polygon({{16, 0}, {30, 0}, {23, 12}}, kWhite);
    img.Line(33, 3, 57, 25, 2.5f, {200, 200, 210, 255});
    img.Line(57, 3, 33, 25, 2.5f, {200, 200, 210, 255});
    img.Line(33, 3, 57, 25, 1.0f, kInkColour);
    img.Line(57, 3, 33, 25, 1.0f, kInkColour);
    img.Disc(68, 8, 7.0f, kInkColour);
    img.Disc(68, 8, 5.0f, {0, 0, 0, 0});
    for (int f = 0; f < 2; ++f) {
        const float x = 76 + f * 14.0f;
        img.Line(x + 1, 4 + f * 2, x + 7, 6, 1.2f, {250, 250, 250, 255});
        img.Line(x + 7, 6, x + 13, 4 + f * 2, 1.2f, {250, 250, 250, 255});
    }
    return img;
}

// The chart's ambient figures in ink and wash, as an old chart's margins
// draw them: a whale that spouts (2 frames of 28 x 20), a sea serpent that
// rises (2 of 32 x 20), and a small ship under sail in the eight compass
// directions from north-east clockwise (2 frames each of 20 x 20, its sail
// filling).
Image MakeFigures() {
    Image img(320, 40);
    const Rgba body{70, 78, 92, 255}, belly{150, 160, 170, 255}, spray{235, 245, 255, 230};
    for (int f = 0; f < 2; ++f) {
        const float x = f * 28.0f;
        img.Polygon({{x + 3, 15}, {x + 9, 10}, {x + 19, 10}, {x + 24, 14}, {x + 27, 10}, {x + 27, 18}, {x + 22, 16},
                     {x + 12, 18}, {x + 4, 17}},
                    body);
        img.Line(x + 6, 16, x + 18, 16, 1.0f, belly);
        img.Disc(x + 8, 13, 0.8f, {20, 20, 20, 255});
        // The spout: a thin jet, then a plume.
        img.Line(x + 11, 10, x + 11, f ? 1 : 6, 1.2f, spray);
        if (f) {
            img.Disc(x + 9, 2, 1.6f, spray);
            img.Disc(x + 13, 2, 1.6f, spray);
        }
    }
    const Rgba scales{46, 98, 72, 255}, fin{170, 60, 40, 255};
    for (int f = 0; f < 2; ++f) {
        const float x = 56 + f * 32.0f, lift = f ? 5.0f : 0.0f;
        for (int k = 0; k < 3; ++k) img.Disc(x + 7 + k * 7, 16 - (k % 2) * 3, 3.2f, scales);
        img.Line(x + 24, 15, x + 28, 9 - lift, 3.0f, scales);
        img.Disc(x + 28, 8 - lift, 3.0f, scales);
        img.Polygon({{x + 28, 5 - lift}, {x + 31, 8 - lift}, {x + 27, 9 - lift}}, fin);
        img.Disc(x + 29, 7 - lift, 0.7f, {250, 220, 80, 255});
        for (int k = 0; k < 3; ++k) img.Line(x + 6 + k * 7, 13 - (k % 2) * 3, x + 8 + k * 7, 10 - (k % 2) * 3, 1.0f, fin);
    }
    const Rgba hull{96, 62, 34, 255}, sail{240, 232, 210, 255};
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 2; ++f) {
            // Compass direction d is 45 degrees clockwise from north-east.
            const float angle = (45.0f + 45.0f * d) * 3.14159265f / 180.0f;
            const float dx = std::sin(angle), dy = -std::cos(angle);
            const float cx = (d * 2 + f) * 20.0f + 10.0f, cy = 30.0f;
            img.Line(cx - dx * 7, cy - dy * 7, cx + dx * 7, cy + dy * 7, 4.0f, hull);
            img.Disc(cx + dx * 6, cy + dy * 6, 1.5f, hull);
            const float billow = f ? 2.5f : 1.2f;
            img.Polygon({{cx - dy * 5, cy + dx * 5 - 3}, {cx + dy * 5, cy - dx * 5 - 3},
                         {cx + dx * billow, cy + dy * billow - 6}},
                        sail);
            img.Line(cx, cy, cx, cy - 7, 0.8f, kInkColour);
        }
    return img;
}

Image MakeWaypoints() {
    Image img(8 * 18, 18);
    for (int f = 0; f < 8; ++f) {
        const float x = f * 18.0f + 9.0f;
        img.Disc(x, 9.0f, 8.0f, kInkColour);
        img.Disc(x, 9.0f, 6.5f, {222, 190, 90, 255});
        img.Disc(x, 9.0f, 2.0f, kInkColour);
    }
    return img;
}

std::string Anim(int section, int texture, int frame, int w, int h, int x, int y) {
    const int timer = 100 + section;
    return "[ANIM" + std::to_string(section) + "]\r\nCount = 2\r\nFrameCount0 = 1\r\nFrame0 = " +
           std::to_string(texture) + " " + std::to_string(frame) + " 0 0 0 " + std::to_string(w) + " " +
           std::to_string(h) + " 0\r\nFrameCount1 = 1\r\nFrame1 = " + std::to_string(texture) + " " +
           std::to_string(frame + 1) + " 0 0 0 " + std::to_string(w) + " " + std::to_string(h) +
           " 0\r\nPos = " + std::to_string(x) + " " + std::to_string(y) +
           "\r\nTimerCount = 1\r\nTimers = ./scripts/scrollmaps.ini\r\nTimerIDs = " + std::to_string(timer) +
           "\r\n\r\n[TIMER" + std::to_string(timer) + "]\r\nCount = 1\r\nTimes = 500\r\n\r\n";
}

// The overview of the whole sea in the game screen's panel: the chart's
// coasts at 260 x 227, sea in blues by depth, land in parchment, coast inked.
Image MakeOverview() {
    constexpr int kOverviewW = 260, kOverviewH = 227;
    const std::vector<uint8_t> land = datagen::RasterLand(
        kOverviewW, kOverviewH, [](int x) { return x * 9.23077; }, [](int y) { return y * 7.92952; });
    const std::vector<uint8_t> seaDist = DistanceTo(land, datagen::kCoastLand, 12, kOverviewW, kOverviewH);
    Image img(kOverviewW, kOverviewH);
    for (int y = 0; y < kOverviewH; ++y)
        for (int x = 0; x < kOverviewW; ++x) {
            const size_t i = static_cast<size_t>(y) * kOverviewW + static_cast<size_t>(x);
            const float grain = datagen::ValueNoise(x / 9.0f, y / 9.0f, 17);
            if (land[i] == datagen::kCoastLand) {
                const int v = 196 + static_cast<int>(grain * 24.0f);
                img.Set(x, y, {static_cast<uint8_t>(v), static_cast<uint8_t>(v - 22), static_cast<uint8_t>(v - 70), 255});
                continue;
            }
            if (seaDist[i] <= 1) {
                img.Set(x, y, {70, 52, 34, 255});
                continue;
            }
            const float depth = std::min<int>(seaDist[i], 12) / 12.0f;
            const int shade = static_cast<int>((1.0f - depth) * 40.0f + grain * 12.0f);
            img.Set(x, y, {static_cast<uint8_t>(40 + shade), static_cast<uint8_t>(84 + shade), static_cast<uint8_t>(128 + shade), 255});
        }
    return img;
}

bool GenerateNavMapArt(datagen::DataGenContext& ctx) {
    const Palette palette = ChartPalette();
    bool ok = datagen::WriteIndexedPng(ctx, "textures/navmap/seekarte.png", MakeBackground(), palette);
    const char* iconFiles[4] = {"textures/navmap/schnigge.png", "textures/navmap/kraier.png",
                                "textures/navmap/kogge.png", "textures/navmap/holk.png"};
    for (int c = 0; c < 4; ++c) ok = datagen::WritePng(ctx, iconFiles[c], MakeShipIcons(c)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/hafenschiffe.png", MakeHarbourShips()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/staedte.png", MakeTownButtons()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/ereignisse.png", MakeEventIcons()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/waren.png", MakeGoodsIcons()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/sturm.png", MakeWeather(0, 48, 8, 64, 48)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/flaute.png", MakeWeather(1, 30, 6, 48, 24)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/eisberg.png", MakeWeather(2, 15, 5, 40, 32)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/sturmschatten.png", MakeWeather(3, 1, 1, 64, 48)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/marken.png", MakeMarkers()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/wegpunkte.png", MakeWaypoints()) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/figuren.png", MakeFigures()) && ok;
    if (!ok) return false;

    std::string ini = "; The sea chart's pictures (written by the data generator).\r\n";
    std::vector<int> ids = {kBackgroundTex, kDragPointTex, kButtonTex,      kStormTex,   kIcebergTex,  kCalmTex,
                            kStormShadowTex, kEventTex,    kGoodsTex,       kHarbourShipTex, kMarkerTex, kIconTex,
                            kIconTex + 1,   kIconTex + 2,  kIconTex + 3,    kGullTex,    kWaypointTex, kBattleTex,
                            kSelectionTex,  kWhaleTex,     kMonsterTex,     kWandererTex};
    for (int id : datagen::FastForwardChartTextureIds()) ids.push_back(id);
    for (int id : datagen::MapPieceTextureIds()) ids.push_back(id);
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : " ") + std::to_string(id);
    ini += "[TEXLIST" + std::to_string(kTexList) + "]\r\nCount = " + std::to_string(std::size(ids)) +
           "\r\nIDs = " + list + "\r\nFiles = ./scripts/scrollmaps.ini\r\n\r\n";
    ini += TextureSection(kBackgroundTex, "textures/navmap/seekarte.png", {"0 0 2400 1800"}, false);
    ini += TextureSection(kDragPointTex, "textures/navmap/marken.png", {"60 0 16 16"}, true);
    ini += TextureSection(kButtonTex, "textures/navmap/staedte.png", Grid(9, 9, 22, 22), true);
    ini += TextureSection(kStormTex, "textures/navmap/sturm.png", Grid(48, 8, 64, 48), true);
    ini += TextureSection(kCalmTex, "textures/navmap/flaute.png", Grid(30, 6, 48, 24), true);
    ini += TextureSection(kIcebergTex, "textures/navmap/eisberg.png", Grid(15, 5, 40, 32), true);
    ini += TextureSection(kStormShadowTex, "textures/navmap/sturmschatten.png", {"0 0 64 48"}, true);
    ini += TextureSection(kEventTex, "textures/navmap/ereignisse.png", Grid(15, 15, 20, 20), true);
    ini += TextureSection(kGoodsTex, "textures/navmap/waren.png", Grid(velmora::kGoodsCount, velmora::kGoodsCount, 20, 20),
                          true);
    ini += TextureSection(kHarbourShipTex, "textures/navmap/hafenschiffe.png", Grid(4, 4, 44, 24), true);
    ini += TextureSection(kMarkerTex, "textures/navmap/marken.png", {"0 0 16 8"}, true);
    for (int c = 0; c < 4; ++c)
        ini += TextureSection(kIconTex + c, iconFiles[c], Grid(kHeadings, 4, kIconW, kIconH), true);
    ini += TextureSection(kGullTex, "textures/navmap/marken.png", {"76 0 14 10", "90 0 14 10"}, true);
    ini += TextureSection(kWaypointTex, "textures/navmap/wegpunkte.png", Grid(8, 8, 18, 18), true);
    ini += TextureSection(kWhaleTex, "textures/navmap/figuren.png", {"0 0 28 20", "28 0 28 20"}, true);
    ini += TextureSection(kMonsterTex, "textures/navmap/figuren.png", {"56 0 32 20", "88 0 32 20"}, true);
    {
        std::vector<std::string> frames;
        for (int i = 0; i < 16; ++i) frames.push_back(std::to_string(i * 20) + " 20 20 20");
        ini += TextureSection(kWandererTex, "textures/navmap/figuren.png", frames, true);
    }
    ini += TextureSection(kBattleTex, "textures/navmap/marken.png", {"32 0 28 28"}, true);
    ini += TextureSection(kSelectionTex, "textures/navmap/marken.png", {"16 0 14 12"}, true);
    ini += datagen::FastForwardChartTextureSections();
    ini += datagen::MapPieceTextureSections();

    ini += "[Wetter]\r\nSturmID = " + std::to_string(kStormTex) + "\r\nEisbergID = " + std::to_string(kIcebergTex) +
           "\r\nFlauteID = " + std::to_string(kCalmTex) + "\r\nSturmschattenID = " + std::to_string(kStormShadowTex) +
           "\r\n\r\n";
    ini += "[Ereignis]\r\nEreignisID = " + std::to_string(kEventTex) + "\r\nWareFehltID = " + std::to_string(kGoodsTex) +
           "\r\n\r\n";
    const char* classes[4] = {"Schnigge", "Kraier", "Kogge", "Holk"};
    for (int c = 0; c < 4; ++c)
        ini += "[" + std::string(classes[c]) + "]\r\n" + classes[c] + "0ID = " + std::to_string(kIconTex + c) +
               "\r\n\r\n";
    // The ambient figures: the whales (0), gulls over open water (2, 7, 16,
    // 17, 19), the sea serpents (3 to 6), the wandering ship by compass
    // direction (8 to 15) and the destination marker (18).
    for (int a = 0; a < kAnims; ++a) {
        const int x = 200 + 37 * a, y = 160 + 53 * a;
        if (a == 0) ini += Anim(a, kWhaleTex, 0, 28, 20, x, y);
        else if (a >= 3 && a <= 6) ini += Anim(a, kMonsterTex, 0, 32, 20, x, y);
        else if (a >= 8 && a <= 15) ini += Anim(a, kWandererTex, (a - 8) * 2, 20, 20, x, y);
        else ini += Anim(a, kGullTex, 0, 14, 10, x, y);
    }
    ctx.AddToFile("scripts/scrollmaps.ini", ini);
    if (!datagen::WritePng(ctx, "textures/navmap/uebersicht.png", MakeOverview())) return false;
    ctx.AddToFile("scripts/default.ini", "[SEAMAP0]\r\nBGTexFile = ./textures/navmap/uebersicht.png\r\n\r\n");
    return true;
}

} // namespace

namespace datagen {

std::string NavMapSectionKeys() {
    return "BGTexID=" + std::to_string(kBackgroundTex) + "\r\nDragPointID=" + std::to_string(kDragPointTex) +
           "\r\nButtonID=" + std::to_string(kButtonTex) + "\r\nMarkerID=" + std::to_string(kMarkerTex) +
           "\r\nPanDist=600\r\nVolDist=900\r\nWippHoehe=16\r\nWippGeschwindigkeit=40\r\n";
}

} // namespace datagen

VELMORA_DATAGEN("sea chart art", 31, GenerateNavMapArt);
