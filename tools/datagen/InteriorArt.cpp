#include "InteriorArt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace datagen {

namespace {

constexpr int kW = kInteriorW;
constexpr int kH = kInteriorH;
constexpr int kFloorTop = 330;

enum class LoopArt {
    Flame, Candle, Mug, Quill, Coins, Steam, Ripple, Bathers, Bubble, Forge, Bell, Hammer, Saw, Watchman, Banner, Portcullis
};

struct LoopPlace {
    LoopArt art;
    InteriorLoop at;
};

// The looping scenes of each set; the menus know them by their place in
// the list (the church lights one candle per donation level, the bank
// counts and writes, the bath steams, bathes and talks in turns).
std::vector<LoopPlace> LoopsOf(int set) {
    switch (set) {
    // The tavern: the lantern, the candle and a drinker at the tables, which
    // burn and drink while the menu is open; the keeper draws a mug, takes
    // the money and serves it (3, 4, 5 in a row); the hearth's fire; guests
    // who talk in turns (10 and 11), drink now and then (9 after 12) and
    // nod (7, 8); the pipe smoke under the beams (13, there and back).
    case 0: return {{LoopArt::Flame, {207, 66, 12, 20, 3, 600}},
                    {LoopArt::Candle, {300, 372, 10, 26, 3, 900}},
                    {LoopArt::Mug, {64, 340, 30, 44, 4, 2400}},
                    {LoopArt::Mug, {40, 200, 30, 44, 4, 1600}},
                    {LoopArt::Coins, {96, 214, 44, 30, 4, 1600}},
                    {LoopArt::Mug, {150, 200, 30, 44, 4, 1600}},
                    {LoopArt::Forge, {320, 286, 70, 44, 4, 800}},
                    {LoopArt::Bubble, {24, 300, 40, 30, 2, 1600}},
                    {LoopArt::Bubble, {360, 316, 40, 30, 2, 1600}},
                    {LoopArt::Mug, {330, 358, 30, 44, 4, 2000}},
                    {LoopArt::Bubble, {100, 296, 40, 30, 2, 1800}},
                    {LoopArt::Bubble, {236, 310, 40, 30, 2, 1800}},
                    {LoopArt::Mug, {150, 340, 30, 44, 4, 2000}},
                    {LoopArt::Steam, {150, 70, 124, 60, 4, 2400}}};
    // The shipyard: the lantern, two shipwrights hammering at the ribs, the
    // sawyer at the plank pile and the tar pot's smoke.
    case 2: return {{LoopArt::Flame, {376, 96, 12, 20, 3, 600}},
                    {LoopArt::Hammer, {112, 300, 40, 40, 3, 700}},
                    {LoopArt::Saw, {24, 432, 60, 30, 4, 900}},
                    {LoopArt::Hammer, {262, 296, 40, 40, 3, 800}},
                    {LoopArt::Steam, {296, 360, 124, 60, 4, 2400}}};
    case 3: {
        std::vector<LoopPlace> candles;
        for (int k = 0; k < 5; ++k) candles.push_back({LoopArt::Candle, {146 + 30 * k, 236, 10, 26, 3, 800 + 100 * k}});
        return candles;
    }
    // The lender counts at his desk's edge and his clerk writes, above the
    // register that the window's text lies on.
    case 4: return {{LoopArt::Coins, {146, 150, 44, 30, 4, 2000}}, {LoopArt::Quill, {300, 140, 44, 40, 4, 1600}}};
    // The guild's hall: the clerk's candle on the table; two scribes and two
    // money changers who answer each other in pairs (1 and 2, 3 and 4); the
    // sconce's fire and the chandelier's candle that burn while the menu is
    // open. Each flame stands on what carries it, clear of the banners.
    case 6: return {{LoopArt::Candle, {118, 284, 10, 26, 3, 900}},
                    {LoopArt::Quill, {236, 280, 44, 40, 4, 1600}},
                    {LoopArt::Coins, {300, 292, 44, 30, 4, 2000}},
                    {LoopArt::Quill, {52, 284, 44, 40, 4, 1400}},
                    {LoopArt::Coins, {160, 296, 44, 30, 4, 1800}},
                    {LoopArt::Flame, {376, 96, 12, 20, 3, 600}},
                    {LoopArt::Candle, {206, 64, 10, 26, 3, 1000}}};
    // The town hall's clerks' candles, the scribe's two strokes and the
    // bell that rings now and then above the council's table: all of them
    // at the table's far edge, above the council's book that the hall's
    // pages are written on.
    case 7: return {{LoopArt::Candle, {66, 112, 10, 26, 3, 900}},
                    {LoopArt::Candle, {350, 112, 10, 26, 3, 1000}},
                    {LoopArt::Quill, {120, 98, 44, 40, 4, 1600}},
                    {LoopArt::Quill, {262, 98, 44, 40, 4, 1400}},
                    {LoopArt::Bell, {188, 14, 48, 64, 6, 1500}}};
    case 8: return {{LoopArt::Steam, {150, 250, 124, 60, 4, 2000}},
                    {LoopArt::Ripple, {150, 350, 124, 20, 3, 1500}},
                    {LoopArt::Bathers, {150, 320, 124, 40, 4, 2400}},
                    {LoopArt::Bubble, {120, 240, 40, 30, 2, 1600}},
                    {LoopArt::Bubble, {266, 240, 40, 30, 2, 1600}}};
    case 9: return {{LoopArt::Forge, {48, 288, 70, 44, 4, 800}}};
    // The city gate: the lantern; the watchman who walks across the arch
    // and the prince's banner that stirs now and then; the portcullis that
    // comes down while an army lies before the town.
    case 10: return {{LoopArt::Flame, {206, 74, 12, 20, 3, 600}},
                     {LoopArt::Watchman, {140, 240, 40, 90, 4, 1800}},
                     {LoopArt::Banner, {330, 60, 50, 70, 4, 1600}},
                     {LoopArt::Portcullis, {126, 112, 172, 216, 3, 900}}};
    case 11: return {{LoopArt::Flame, {330, 116, 12, 20, 3, 600}}};
    default: return {};
    }
}

void FlameAt(Image& img, float cx, float base, float height, int f) {
    const float sway = (f % 3 - 1) * 1.5f;
    img.Polygon({{cx - height * 0.3f, base}, {cx + sway, base - height}, {cx + height * 0.3f, base}}, Rgba{255, 160, 40, 230});
    img.Polygon({{cx - height * 0.15f, base}, {cx + sway * 0.5f, base - height * 0.6f}, {cx + height * 0.15f, base}},
                Rgba{255, 240, 180, 255});
}

Image LoopFrame(LoopArt art, int f, int w, int h) {
    Image img(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    switch (art) {
    case LoopArt::Flame:
        img.Fill(2, h - 6, w - 4, 6, Rgba{60, 50, 40, 255});
        FlameAt(img, fw / 2, fh - 6, 10.0f + (f == 1 ? 3 : 0), f);
        break;
    case LoopArt::Candle:
        img.Fill(3, h - 14, 4, 14, Rgba{236, 226, 196, 255});
        FlameAt(img, fw / 2, fh - 14, 8.0f + (f == 2 ? 3 : f), f);
        break;
    case LoopArt::Mug: {
        // A drinker's mug rises to the lips and comes down again.
        const int lift = f == 1 || f == 2 ? 10 + 4 * (f == 2) : 0;
        img.Fill(6, h - 24 - lift, 16, 22, Rgba{150, 110, 60, 255});
        img.Fill(6, h - 26 - lift, 16, 4, Rgba{240, 236, 220, 255});
        img.Line(22.0f, fh - 20 - lift, 27.0f, fh - 12 - lift, 2.5f, Rgba{120, 86, 46, 255});
        break;
    }
    case LoopArt::Quill: {
        img.Fill(0, h - 12, w, 12, Rgba{240, 228, 196, 255});
        for (int l = 0; l < f; ++l) img.Fill(4 + l * 9, h - 8, 7, 1, Rgba{40, 30, 30, 255});
        const float tip = 6.0f + f * 9.0f;
        img.Line(tip, fh - 8, tip + 14, 4.0f, 2.0f, Rgba{250, 250, 244, 255});
        img.Line(tip + 6, fh - 20, tip + 14, 4.0f, 4.0f, Rgba{220, 220, 210, 255});
        break;
    }
    case LoopArt::Coins:
        for (int c = 0; c <= f; ++c) img.Fill(6 + c * 9, h - 6 - (c % 2) * 3, 8, 4, Rgba{220, 184, 60, 255});
        img.Disc(8.0f + f * 9.0f, fh - 18, 4.0f, Rgba{236, 200, 80, 255});
        break;
    case LoopArt::Steam:
        for (int p = 0; p < 5; ++p) {
            const float t = static_cast<float>((p * 7 + f * 3) % 12) / 12.0f;
            img.Disc(12.0f + p * 24.0f, fh - 8 - t * (fh - 16), 7.0f + t * 6, Rgba{236, 240, 244, static_cast<uint8_t>(150 - t * 100)});
        }
        break;
    case LoopArt::Ripple:
        for (int k = 0; k < 4; ++k)
            img.Line(8.0f + k * 30 + f * 6, fh / 2, 26.0f + k * 30 + f * 6, fh / 2, 2.0f, Rgba{200, 230, 240, 200});
        break;
    case LoopArt::Bathers:
        for (int b = 0; b < 3; ++b) {
            const float bob = ((f + b) % 2) * 3.0f;
            img.Disc(22.0f + b * 40, 16.0f + bob, 9.0f, Rgba{224, 180, 140, 255});
            img.Disc(22.0f + b * 40, 10.0f + bob, 7.0f, b == 1 ? Rgba{80, 50, 30, 255} : Rgba{200, 170, 90, 255});
        }
        break;
    case LoopArt::Bubble:
        img.Disc(fw / 2, fh / 2 - 3, fh / 2 - 4, Rgba{250, 248, 236, 230});
        img.Polygon({{fw / 2 - 4, fh - 10}, {fw / 2 + 2, fh - 10}, {fw / 2 - 8, fh}}, Rgba{250, 248, 236, 230});
        for (int d = 0; d < 3; ++d)
            if (f || d != 1) img.Disc(fw / 2 - 8 + d * 8, fh / 2 - 3, 2.0f, Rgba{60, 50, 40, 255});
        break;
    case LoopArt::Bell: {
        // The bell swings out to one side, back, out to the other and home.
        static constexpr float kSwing[6] = {0.0f, 0.35f, 0.0f, -0.35f, 0.0f, 0.15f};
        const float a = kSwing[f % 6];
        const float px = fw / 2, py = 4.0f;
        img.Fill(static_cast<int>(px) - 10, 0, 20, 4, Rgba{70, 50, 30, 255});
        const float s = std::sin(a), c = std::cos(a);
        auto at = [&](float x, float y) { return std::pair<float, float>{px + x * c - y * s, py + x * s + y * c}; };
        const Rgba bronze{176, 132, 52, 255};
        const auto [lx, ly] = at(-18.0f, 42.0f);
        const auto [rx, ry] = at(18.0f, 42.0f);
        const auto [tlx, tly] = at(-8.0f, 6.0f);
        const auto [trx, try_] = at(8.0f, 6.0f);
        img.Polygon({{tlx, tly}, {trx, try_}, {rx, ry}, {lx, ly}}, bronze);
        const auto [cx, cy] = at(0.0f, 46.0f);
        img.Disc(cx, cy, 4.0f, Rgba{90, 70, 40, 255});
        img.Line(lx, ly, rx, ry, 2.0f, Scale(bronze, 1.2f));
        break;
    }
    case LoopArt::Hammer: {
        // The hammer rises and strikes the rib; the hand holds its handle.
        static constexpr float kLift[3] = {6.0f, 18.0f, 30.0f};
        const float head = fh - kLift[f % 3];
        img.Line(fw - 8, fh - 6, 12.0f, head, 2.5f, Rgba{120, 84, 46, 255});
        img.Fill(4, static_cast<int>(head) - 6, 16, 10, Rgba{70, 70, 76, 255});
        img.Bevel(4, static_cast<int>(head) - 6, 16, 10, 1, 0.4f, 0.4f);
        img.Disc(fw - 8, fh - 6, 5.0f, Rgba{224, 184, 144, 255});
        break;
    }
    case LoopArt::Saw: {
        // The blade goes to and fro through a plank on its trestle.
        const float shift = static_cast<float>((f < 2 ? f : 4 - f) * 6);
        img.Fill(0, h - 10, w, 8, Rgba{176, 132, 80, 255});
        img.Bevel(0, h - 10, w, 8, 1, 0.3f, 0.4f);
        img.Polygon({{8 + shift, fh - 10}, {38 + shift, fh - 10}, {38 + shift, fh - 18}, {12 + shift, fh - 14}},
                    Rgba{180, 184, 192, 255});
        img.Fill(static_cast<int>(38 + shift), h - 24, 6, 14, Rgba{110, 74, 38, 255});
        break;
    }
    case LoopArt::Forge:
        img.Fill(0, h - 10, w, 10, Rgba{50, 40, 36, 255});
        for (int k = 0; k < 4; ++k) FlameAt(img, 12.0f + k * 15, fh - 10, 14.0f + ((k + f) % 3) * 6, f + k);
        break;
    case LoopArt::Watchman: {
        // A guard in his coat steps along with his pike over the shoulder.
        const float step = static_cast<float>((f < 2 ? f : 4 - f) * 4);
        const Rgba coat{90, 90, 110, 255};
        img.Fill(static_cast<int>(12 + step), h - 70, 16, 44, coat);
        img.Disc(20.0f + step, fh - 78, 7.0f, Rgba{224, 184, 144, 255});
        img.Line(14.0f + step, fh - 26, 10.0f + step + (f % 2) * 4, fh - 2, 3.0f, Scale(coat, 0.7f));
        img.Line(26.0f + step, fh - 26, 30.0f + step - (f % 2) * 4, fh - 2, 3.0f, Scale(coat, 0.7f));
        img.Line(26.0f + step, fh - 60, 34.0f + step, 2.0f, 2.0f, Rgba{150, 110, 70, 255});
        break;
    }
    case LoopArt::Banner: {
        // The prince's banner on its pole, its tail lifting in the wind.
        img.Fill(2, 0, 3, h, Rgba{90, 64, 40, 255});
        const float lift = static_cast<float>((f < 2 ? f : 4 - f) * 5);
        const Rgba red{170, 30, 36, 255};
        img.Polygon({{5.0f, 4.0f}, {fw - 2, 8.0f - lift}, {fw - 8, 28.0f - lift}, {fw - 2, 44.0f - lift}, {5.0f, 40.0f}}, red);
        img.Disc(22.0f, 22.0f - lift / 2, 6.0f, Rgba{230, 196, 70, 255});
        break;
    }
    case LoopArt::Portcullis: {
        // The iron grid comes down the arch and stays down.
        const int down = h * (f + 1) / 3;
        const Rgba iron{56, 56, 62, 255};
        for (int x = 6; x < w; x += 20) img.Fill(x, 0, 5, down, iron);
        for (int y = 10; y < down; y += 24) img.Fill(0, y, w, 4, iron);
        for (int x = 6; x < w; x += 20) img.Polygon({{x - 1.0f, static_cast<float>(down)}, {x + 6.0f, static_cast<float>(down)},
                                                     {x + 2.5f, down + 8.0f}}, iron);
        break;
    }
    }
    return img;
}

// Rough blocks in courses, each a little lighter or darker.
void Courses(Image& img, int x0, int y0, int w, int h, Rgba base, int course, uint32_t seed) {
    img.Fill(x0, y0, w, h, base);
    for (int y = y0; y < y0 + h; y += course) {
        const int offset = ((y - y0) / course & 1) ? course : 0;
        for (int x = x0 - offset; x < x0 + w; x += course * 2) {
            const float k = 0.88f + 0.2f * static_cast<float>(Hash(x, y, seed) % 100) / 100.0f;
            const int bx = std::max(x, x0), bw = std::min(x + course * 2 - 1, x0 + w) - bx;
            if (bw > 0) img.Fill(bx, y, bw, std::min(course - 1, y0 + h - y), Scale(base, k));
        }
    }
    img.Noise(x0, y0, w, h, 0.06f, 3, seed + 1);
}

void Planks(Image& img, int x0, int y0, int w, int h, Rgba base, uint32_t seed) {
    img.Fill(x0, y0, w, h, base);
    for (int x = x0; x < x0 + w; x += 22) {
        img.Fill(x, y0, 1, h, Scale(base, 0.6f));
        img.Fill(x + 1, y0, 20, h, Scale(base, 0.9f + 0.2f * static_cast<float>(Hash(x, y0, seed) % 10) / 10.0f));
    }
    img.Noise(x0, y0, w, h, 0.08f, 2, seed + 3);
}

void FloorBoards(Image& img, Rgba base, uint32_t seed) {
    img.VerticalGradient(0, kFloorTop, kW, kH - kFloorTop, Scale(base, 0.7f), base);
    for (int k = -10; k <= 10; ++k)
        img.Line(kW / 2.0f + k * 24.0f, static_cast<float>(kFloorTop), kW / 2.0f + k * 60.0f, static_cast<float>(kH), 1.0f,
                 Scale(base, 0.55f));
    img.Noise(0, kFloorTop, kW, kH - kFloorTop, 0.05f, 4, seed);
}

void Table(Image& img, int x, int y, int w, Rgba wood) {
    img.Fill(x, y, w, 12, wood);
    img.Bevel(x, y, w, 12, 2, 0.3f, 0.4f);
    img.Fill(x + 8, y + 12, 8, 60, Scale(wood, 0.7f));
    img.Fill(x + w - 16, y + 12, 8, 60, Scale(wood, 0.7f));
}

void Barrel(Image& img, int x, int y) {
    img.Fill(x, y, 44, 60, Rgba{120, 78, 40, 255});
    for (int hoop : {6, 28, 50}) img.Fill(x, y + hoop, 44, 3, Rgba{60, 56, 52, 255});
    img.Bevel(x, y, 44, 60, 3, 0.25f, 0.35f);
}

void ArchedWindow(Image& img, float cx, float top, float w, float h, Rgba glass) {
    std::vector<std::pair<float, float>> arch;
    for (int k = 0; k <= 12; ++k) {
        const float a = 3.14159f * static_cast<float>(k) / 12.0f;
        arch.push_back({cx - w / 2 * std::cos(a), top + w / 2 - w / 2 * std::sin(a)});
    }
    arch.push_back({cx + w / 2, top + h});
    arch.push_back({cx - w / 2, top + h});
    img.Polygon(arch, glass);
    img.Line(cx, top + 4, cx, top + h, 2.0f, Rgba{50, 40, 36, 255});
}

void Lantern(Image& img, int x, int y) {
    img.Line(x + 6.0f, 0.0f, x + 6.0f, static_cast<float>(y), 1.5f, Rgba{40, 36, 30, 255});
    img.Fill(x, y, 12, 22, Rgba{50, 44, 36, 255});
    img.Fill(x + 2, y + 4, 8, 14, Rgba{255, 214, 120, 255});
}

void Figure(Image& img, float x, float y, Rgba coat) {
    img.Polygon({{x - 16, y}, {x - 12, y - 60}, {x + 12, y - 60}, {x + 16, y}}, coat);
    img.Disc(x, y - 70, 11.0f, Rgba{220, 180, 140, 255});
}

// Warm light round a flame: the wall and floor brighten towards it.
void Glow(Image& img, float cx, float cy, float radius, Rgba light, float strength) {
    const int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(img.Width(), static_cast<int>(cx + radius) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(img.Height(), static_cast<int>(cy + radius) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < radius) img.Blend(x, y, light, strength * (1.0f - d / radius) * (1.0f - d / radius));
        }
}

// A wall shelf on its brackets.
void Shelf(Image& img, int x, int y, int w) {
    const Rgba oak{92, 58, 30, 255};
    img.Fill(x, y, w, 6, oak);
    img.Bevel(x, y, w, 6, 1, 0.35f, 0.4f);
    for (int bx : {x + 6, x + w - 12}) img.Polygon({{bx + 0.0f, y + 6.0f}, {bx + 6.0f, y + 6.0f}, {bx + 6.0f, y + 18.0f}}, Scale(oak, 0.8f));
}

// Mugs and jugs standing on a shelf whose top is at y.
void Crockery(Image& img, int x, int y, int w, uint32_t seed) {
    for (int k = 0; x + k * 16 + 12 < x + w; ++k) {
        const uint32_t r = Hash(k, y, seed) % 3;
        const int px = x + 4 + k * 16;
        if (r == 0) {  // a pewter mug
            img.Fill(px, y - 14, 10, 14, Rgba{150, 150, 156, 255});
            img.Line(px + 10.0f, y - 11.0f, px + 13.0f, y - 5.0f, 1.5f, Rgba{120, 120, 126, 255});
        } else if (r == 1) {  // a clay jug
            img.Disc(px + 5.0f, y - 7.0f, 6.0f, Rgba{176, 110, 62, 255});
            img.Fill(px + 3, y - 18, 5, 6, Rgba{160, 98, 54, 255});
        } else {  // a green bottle
            img.Fill(px + 1, y - 16, 8, 16, Rgba{48, 90, 52, 255});
            img.Fill(px + 3, y - 22, 4, 6, Rgba{40, 76, 44, 255});
            img.Fill(px + 2, y - 14, 2, 10, Rgba{120, 170, 120, 255});
        }
    }
}

void Stool(Image& img, int x, int y) {
    const Rgba wood{104, 66, 34, 255};
    img.Fill(x, y, 30, 7, wood);
    img.Bevel(x, y, 30, 7, 1, 0.3f, 0.4f);
    img.Line(x + 4.0f, y + 7.0f, x + 1.0f, y + 30.0f, 3.0f, Scale(wood, 0.7f));
    img.Line(x + 26.0f, y + 7.0f, x + 29.0f, y + 30.0f, 3.0f, Scale(wood, 0.7f));
}

// An iron-bound chest with its lock.
void Strongbox(Image& img, int x, int y, int w, int h) {
    const Rgba oak{92, 58, 30, 255}, iron{70, 70, 76, 255};
    img.Fill(x, y, w, h, oak);
    img.Fill(x, y, w, h / 4, Scale(oak, 1.15f));
    img.Bevel(x, y, w, h, 3, 0.25f, 0.4f);
    for (int k = 0; k < 3; ++k) img.Fill(x + 6 + k * (w - 20) / 2, y, 8, h, iron);
    img.Fill(x, y + h / 4, w, 4, iron);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) img.Disc(x + 10.0f + k * (w - 20) / 2.0f, y + 8.0f + r * (h - 14) / 2.0f, 1.5f, Rgba{150, 150, 160, 255});
    img.Fill(x + w / 2 - 7, y + h / 4 + 6, 14, 16, Rgba{190, 160, 70, 255});
    img.Disc(x + w / 2.0f, y + h / 4.0f + 13, 2.5f, Rgba{30, 24, 20, 255});
}

// A pile of coins, gold on gold.
void CoinPile(Image& img, float x, float y, int coins) {
    for (int k = 0; k < coins; ++k)
        img.Fill(static_cast<int>(x) - 7 + (k % 2), static_cast<int>(y) - 3 - 3 * k, 14, 3, k % 2 ? Rgba{236, 200, 80, 255} : Rgba{204, 164, 56, 255});
}

// An open book or register lying on a desk, seen from above: a light,
// even sheet with a soft shadow at its edges. A window that writes over a
// room writes on such a sheet, so that under the panel's half-clear cover
// the words read and nothing of the room strikes through them.
void WritingSheet(Image& img, int left, int top, int right, int bottom, uint32_t seed) {
    img.Fill(left - 4, top - 3, right - left + 8, bottom - top + 6, Rgba{70, 44, 24, 255});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const float edge = std::min({static_cast<float>(x - left), static_cast<float>(right - 1 - x),
                                         static_cast<float>(y - top), static_cast<float>(bottom - 1 - y)});
            const float grain = 0.5f * ValueNoise(x / 30.0f, y / 30.0f, seed) + 0.5f * ValueNoise(x / 6.0f, y / 6.0f, seed + 1);
            img.Set(x, y, Mix(Rgba{240, 226, 192, 255}, Rgba{222, 202, 160, 255},
                              std::clamp(0.3f * grain + 0.5f * std::exp(-edge / 10.0f), 0.0f, 1.0f)));
        }
}

// A leaded window with the day outside.
void LeadedWindow(Image& img, int x, int y, int w, int h) {
    img.Fill(x - 6, y - 6, w + 12, h + 12, Rgba{60, 44, 30, 255});
    img.VerticalGradient(x, y, w, h, Rgba{200, 214, 222, 255}, Rgba{226, 218, 184, 255});
    for (int k = 1; k < 4; ++k) img.Line(static_cast<float>(x), y + h * k / 4.0f, static_cast<float>(x + w), y + h * k / 4.0f, 1.5f, Rgba{60, 50, 40, 255});
    for (int k = 1; k < 3; ++k) img.Line(x + w * k / 3.0f, static_cast<float>(y), x + w * k / 3.0f, static_cast<float>(y + h), 1.5f, Rgba{60, 50, 40, 255});
    img.Fill(x - 8, y + h + 6, w + 16, 6, Rgba{110, 76, 44, 255});
}

} // namespace

Image InteriorRoom(int set) {
    Image img(kW, kH, Rgba{30, 24, 20, 255});
    const uint32_t seed = 900 + static_cast<uint32_t>(set) * 7;
    switch (set) {
    case 0: {  // The tavern: the keeper's counter and shelves, barrels, the hearth, tables.
        const Rgba oak{96, 62, 34, 255};
        Planks(img, 0, 0, kW, kFloorTop, Rgba{92, 62, 36, 255}, seed);
        // The beams under the ceiling and the posts that carry them.
        for (int y : {20, 110}) {
            img.Fill(0, y, kW, 14, Rgba{56, 36, 20, 255});
            img.Bevel(0, y, kW, 14, 2, 0.2f, 0.4f);
        }
        for (int x : {0, 284}) img.Fill(x, 34, 12, kFloorTop - 34, Rgba{64, 42, 24, 255});
        // The shelves behind the counter with the keeper's crockery.
        for (int y : {150, 196}) {
            Shelf(img, 16, y, 176);
            Crockery(img, 18, y, 172, seed + static_cast<uint32_t>(y));
        }
        // Barrels lying on their rack, their ends and taps towards the room.
        for (int k = 0; k < 3; ++k) {
            const float cx = 226.0f, cy = 150.0f + k * 46.0f;
            img.Disc(cx, cy, 21.0f, Rgba{60, 56, 52, 255});
            img.Disc(cx, cy, 18.0f, Rgba{132, 88, 46, 255});
            for (int r = -12; r <= 12; r += 8) img.Line(cx - 15, cy + r, cx + 15, cy + r, 1.0f, Rgba{100, 64, 32, 255});
            img.Fill(static_cast<int>(cx) - 2, static_cast<int>(cy) + 12, 4, 10, Rgba{190, 160, 70, 255});
        }
        img.Fill(200, 126, 52, 8, Rgba{70, 46, 24, 255});
        // The hearth: a stone chimney breast, a dark opening, a kettle.
        Courses(img, 300, 120, 110, kFloorTop - 120, Rgba{112, 102, 94, 255}, 12, seed + 5);
        img.Fill(292, 206, 126, 12, Rgba{80, 52, 28, 255});
        img.Bevel(292, 206, 126, 12, 2, 0.3f, 0.4f);
        img.Fill(318, 230, 74, kFloorTop - 230, Rgba{24, 16, 12, 255});
        img.Line(355.0f, 230.0f, 355.0f, 262.0f, 1.5f, Rgba{40, 36, 32, 255});
        img.Disc(355.0f, 272.0f, 11.0f, Rgba{44, 40, 38, 255});
        for (int k = 0; k < 5; ++k) img.Fill(324 + k * 14, kFloorTop - 8, 10, 8, Rgba{70, 40, 22, 255});
        FloorBoards(img, Rgba{108, 76, 44, 255}, seed + 1);
        // The counter with the keeper behind it.
        Figure(img, 104.0f, 262.0f, Rgba{140, 120, 96, 255});
        img.Fill(92, 214, 24, 30, Rgba{230, 226, 210, 255});  // his apron
        img.Fill(0, 244, 220, 12, Rgba{130, 88, 48, 255});
        img.Bevel(0, 244, 220, 12, 2, 0.35f, 0.4f);
        img.Fill(0, 256, 214, 90, oak);
        for (int x = 6; x < 214; x += 52) img.Bevel(x, 264, 44, 74, 3, 0.25f, 0.4f);
        // Two barrels standing by the counter.
        Barrel(img, 226, 286);
        Barrel(img, 248, 300);
        // Tables, stools and the guests.
        Figure(img, 44.0f, 420.0f, Rgba{70, 90, 120, 255});
        Figure(img, 120.0f, 414.0f, Rgba{110, 96, 50, 255});
        Table(img, 30, 384, 170, Rgba{120, 80, 44, 255});
        Stool(img, 206, 420);
        Figure(img, 256.0f, 432.0f, Rgba{60, 100, 70, 255});
        Figure(img, 380.0f, 444.0f, Rgba{120, 60, 50, 255});
        Table(img, 232, 400, 170, Rgba{112, 74, 40, 255});
        Stool(img, 30, 470);
        Stool(img, 150, 476);
        Stool(img, 360, 478);
        // What stands on the tables: mugs, a jug, a plate with bread.
        for (int x : {48, 176, 262}) {
            img.Fill(x, 370, 12, 14, Rgba{150, 150, 156, 255});
            img.Fill(x, 368, 12, 3, Rgba{240, 236, 220, 255});
        }
        img.Disc(120.0f, 378.0f, 9.0f, Rgba{176, 110, 62, 255});
        img.Polygon({{360.0f, 400.0f}, {396.0f, 400.0f}, {392.0f, 394.0f}, {364.0f, 394.0f}}, Rgba{200, 196, 186, 255});
        img.Disc(378.0f, 392.0f, 6.0f, Rgba{190, 140, 70, 255});
        Lantern(img, 207, 60);
        // The light: the hearth, the lantern, the candle; the corners stay dark.
        Glow(img, 355.0f, 290.0f, 190.0f, Rgba{255, 150, 60, 255}, 0.45f);
        Glow(img, 213.0f, 76.0f, 150.0f, Rgba{255, 210, 120, 255}, 0.35f);
        Glow(img, 305.0f, 370.0f, 80.0f, Rgba{255, 220, 140, 255}, 0.3f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float edge = std::min({x, kW - 1 - x, y}) / 60.0f;
                if (edge < 1.0f) img.Blend(x, y, Rgba{20, 12, 8, 255}, 0.4f * (1.0f - edge));
            }
        break;
    }
    case 2: {  // The shipyard's shed: the harbour through the gate, a hull on the slip.
        Planks(img, 0, 0, kW, kFloorTop, Rgba{130, 100, 66, 255}, seed);
        // The open gate: sky and water beyond the slipway.
        img.VerticalGradient(90, 40, 245, 150, Rgba{160, 190, 214, 255}, Rgba{214, 210, 190, 255});
        img.VerticalGradient(90, 190, 245, 60, Rgba{96, 130, 150, 255}, Rgba{58, 92, 118, 255});
        img.Noise(90, 190, 245, 60, 0.08f, 3, seed + 2);
        img.Polygon({{150.0f, 190.0f}, {200.0f, 176.0f}, {232.0f, 176.0f}, {244.0f, 190.0f}}, Rgba{90, 100, 96, 255});
        for (int x : {84, 329}) {
            img.Fill(x, 30, 12, 300, Rgba{84, 58, 32, 255});
            img.Bevel(x, 30, 12, 300, 2, 0.3f, 0.4f);
        }
        img.Fill(84, 24, 257, 16, Rgba{84, 58, 32, 255});
        // Tools on the wall: saws, an adze, coils of rope.
        img.Polygon({{14.0f, 80.0f}, {70.0f, 80.0f}, {70.0f, 92.0f}, {18.0f, 88.0f}}, Rgba{180, 184, 192, 255});
        img.Fill(60, 76, 14, 18, Rgba{110, 74, 38, 255});
        img.Line(30.0f, 120.0f, 30.0f, 180.0f, 3.0f, Rgba{120, 84, 46, 255});
        img.Polygon({{22.0f, 116.0f}, {44.0f, 116.0f}, {40.0f, 126.0f}}, Rgba{70, 70, 76, 255});
        for (int r = 0; r < 3; ++r) img.Disc(380.0f, 150.0f, 24.0f - r * 7.0f, r % 2 ? Rgba{150, 120, 70, 255} : Rgba{190, 160, 100, 255});
        FloorBoards(img, Rgba{140, 116, 80, 255}, seed + 1);
        // The slipway and the hull: keel, ribs, the lower strakes planked.
        img.Polygon({{40.0f, 380.0f}, {380.0f, 380.0f}, {340.0f, 440.0f}, {90.0f, 440.0f}}, Rgba{110, 72, 40, 255});
        img.Fill(40, 372, 350, 10, Rgba{92, 58, 30, 255});
        for (int k = 0; k < 9; ++k) {
            const float x = 60.0f + k * 38.0f;
            img.Line(x, 380.0f, x - 10, 240.0f, 7.0f, Rgba{150, 104, 60, 255});
        }
        for (int k = 0; k < 4; ++k)
            img.Line(52.0f, 370.0f - k * 14, 372.0f, 368.0f - k * 14, 6.0f, Scale(Rgba{166, 118, 70, 255}, 0.9f + 0.06f * k));
        img.Line(36.0f, 240.0f, 390.0f, 236.0f, 4.0f, Rgba{96, 64, 36, 255});  // the ribband
        // Scaffolding and a ladder.
        for (int x : {30, 396}) img.Line(static_cast<float>(x), 230.0f, static_cast<float>(x), 440.0f, 5.0f, Rgba{120, 90, 56, 255});
        for (int y = 250; y < 440; y += 22) img.Line(396.0f, static_cast<float>(y), 414.0f, static_cast<float>(y + 4), 3.0f, Rgba{120, 90, 56, 255});
        // The shipwrights at the ribs.
        Figure(img, 146.0f, 372.0f, Rgba{80, 90, 110, 255});
        Figure(img, 296.0f, 368.0f, Rgba{110, 70, 50, 255});
        // The plank pile and the sawyer's trestle, the tar pot on its fire.
        for (int k = 0; k < 5; ++k) {
            img.Fill(20, 460 + k * 8, 140, 6, Rgba{170, 130, 80, 255});
            img.Bevel(20, 460 + k * 8, 140, 6, 1, 0.3f, 0.4f);
        }
        Figure(img, 100.0f, 470.0f, Rgba{60, 80, 60, 255});
        img.Disc(358.0f, 440.0f, 26.0f, Rgba{40, 36, 34, 255});
        img.Fill(332, 418, 52, 10, Rgba{30, 26, 24, 255});
        FlameAt(img, 348.0f, 474.0f, 14.0f, 0);
        FlameAt(img, 366.0f, 474.0f, 11.0f, 1);
        for (int k = 0; k < 3; ++k) img.Disc(230.0f + k * 26.0f, 480.0f, 14.0f, Rgba{200, 170, 110, 255});
        Lantern(img, 376, 96);
        Glow(img, 212.0f, 200.0f, 220.0f, Rgba{255, 244, 210, 255}, 0.25f);
        Glow(img, 358.0f, 466.0f, 90.0f, Rgba{255, 160, 70, 255}, 0.3f);
        break;
    }
    case 3:  // The cathedral: a nave of stone, a tall window, the altar.
        Courses(img, 0, 0, kW, kFloorTop, Rgba{160, 150, 140, 255}, 16, seed);
        ArchedWindow(img, 212.0f, 30.0f, 90.0f, 170.0f, Rgba{90, 120, 200, 255});
        ArchedWindow(img, 212.0f, 60.0f, 40.0f, 120.0f, Rgba{200, 60, 60, 255});
        FloorBoards(img, Rgba{150, 140, 128, 255}, seed + 1);
        img.Fill(120, 262, 185, 70, Rgba{230, 226, 214, 255});
        img.Bevel(120, 262, 185, 70, 3, 0.3f, 0.4f);
        img.Fill(206, 200, 12, 60, Rgba{210, 170, 60, 255});
        img.Fill(192, 214, 40, 10, Rgba{210, 170, 60, 255});
        for (int k = 0; k < 4; ++k) Table(img, 30 + (k % 2) * 250, 400 + (k / 2) * 50, 140, Rgba{100, 70, 40, 255});
        break;
    case 4: {  // The money-lender: shelves of ledgers, the window, his strongbox and scales, his desk.
        // Where a page of his window is written the desk carries his register:
        // a light, even sheet, so that the text under the panel's cover reads.
        Courses(img, 0, 0, kW, 200, Rgba{130, 110, 80, 255}, 18, seed);
        img.Fill(0, 96, kW, 104, Rgba{96, 62, 34, 255});
        for (int x = 0; x < kW; x += 53) img.Bevel(x + 2, 100, 49, 96, 3, 0.25f, 0.35f);
        LeadedWindow(img, 186, 20, 54, 70);
        // The ledgers on the shelves.
        for (int shelf = 0; shelf < 3; ++shelf) {
            const int y = 34 + shelf * 48;
            Shelf(img, 12, y + 36, 136);
            for (int b = 0; b < 10; ++b) {
                const Rgba spine = b % 3 == 0 ? Rgba{120, 36, 30, 255} : b % 3 == 1 ? Rgba{50, 70, 44, 255} : Rgba{110, 84, 40, 255};
                img.Fill(18 + b * 12, y + 6 + (b * 7) % 6, 10, 30 - (b * 7) % 6, spine);
                img.Fill(18 + b * 12, y + 14, 10, 2, Rgba{200, 170, 80, 255});
            }
        }
        // The lender behind his desk, in a fur-trimmed gown.
        Figure(img, 212.0f, 194.0f, Rgba{70, 40, 70, 255});
        img.Fill(196, 134, 32, 6, Rgba{200, 190, 170, 255});
        img.Fill(200, 108, 24, 8, Rgba{40, 30, 40, 255});  // his cap
        // The strongbox on its bench, money bags beside it.
        img.Fill(286, 176, 126, 10, Rgba{84, 54, 28, 255});
        Strongbox(img, 300, 112, 104, 64);
        for (int k = 0; k < 2; ++k) {
            const float bx = 270.0f + k * 6, by = 176.0f - k * 14;
            img.Disc(bx, by - 10, 11.0f, Rgba{150, 120, 80, 255});
            img.Fill(static_cast<int>(bx) - 4, static_cast<int>(by) - 26, 8, 6, Rgba{120, 96, 60, 255});
        }
        // The desk's far edge, the scales and the coins on it.
        img.Fill(0, 180, kW, 14, Rgba{110, 70, 36, 255});
        img.Bevel(0, 180, kW, 14, 2, 0.35f, 0.4f);
        BeamScales(img, 100.0f, 186.0f, 4.0f);
        CoinPile(img, 86.0f, 157.0f, 3);
        CoinPile(img, 124.0f, 181.0f, 4);
        CoinPile(img, 272.0f, 181.0f, 3);
        // The desk top, and the register open on it.
        img.VerticalGradient(0, 194, kW, kH - 194, Rgba{104, 66, 34, 255}, Rgba{86, 54, 28, 255});
        img.Noise(0, 194, kW, kH - 194, 0.06f, 3, seed + 3);
        WritingSheet(img, 26, 200, 404, 500, seed + 4);
        // The quill and the inkwell beside the register, the clerk's candle.
        img.Disc(415.0f, 240.0f, 6.0f, Rgba{30, 30, 40, 255});
        img.Line(411.0f, 262.0f, 421.0f, 228.0f, 2.0f, Rgba{250, 250, 244, 255});
        Glow(img, 212.0f, 50.0f, 200.0f, Rgba{255, 240, 200, 255}, 0.25f);
        break;
    }
    case 6:  // The guild hall: a long table under the banners, the chandelier and the sconce.
        Courses(img, 0, 0, kW, kFloorTop, Rgba{140, 120, 90, 255}, 18, seed);
        // Two banners either side of the chandelier, which hangs clear of them.
        for (int k : {0, 2}) {
            img.Polygon({{60.0f + k * 130, 40.0f}, {110.0f + k * 130, 40.0f}, {110.0f + k * 130, 170.0f}, {85.0f + k * 130, 150.0f},
                         {60.0f + k * 130, 170.0f}},
                        Rgba{150, 30, 30, 255});
            img.Disc(85.0f + k * 130, 90.0f, 12.0f, Rgba{220, 190, 70, 255});
        }
        // The chandelier: its chain from the ceiling, the iron ring and the
        // cup that holds its candle (the loop at 206, 64 stands in it).
        img.Line(211.0f, 0.0f, 211.0f, 84.0f, 1.5f, Rgba{40, 36, 30, 255});
        img.Fill(186, 90, 50, 6, Rgba{50, 44, 36, 255});
        img.Line(188.0f, 92.0f, 211.0f, 84.0f, 1.5f, Rgba{40, 36, 30, 255});
        img.Line(234.0f, 92.0f, 211.0f, 84.0f, 1.5f, Rgba{40, 36, 30, 255});
        img.Fill(203, 86, 16, 5, Rgba{60, 52, 40, 255});
        // The sconce on the wall right of the banners, under its fire.
        img.Fill(372, 116, 20, 5, Rgba{50, 44, 36, 255});
        img.Line(382.0f, 121.0f, 392.0f, 134.0f, 2.0f, Rgba{40, 36, 30, 255});
        Glow(img, 382.0f, 104.0f, 60.0f, Rgba{255, 230, 180, 255}, 0.2f);
        FloorBoards(img, Rgba{120, 96, 70, 255}, seed + 1);
        Table(img, 50, 310, 325, Rgba{110, 70, 36, 255});
        for (int k = 0; k < 4; ++k) Figure(img, 80.0f + k * 88, 440.0f, k % 2 ? Rgba{90, 60, 30, 255} : Rgba{50, 70, 50, 255});
        break;
    case 7:  // The town hall: the arms on the wall, the council's table with its book open.
        // The hall's pages are written from row 160 down: there the table
        // carries the council's book, a light, even sheet, and the clerks,
        // their candles and the bell keep above it.
        Courses(img, 0, 0, kW, 140, Rgba{150, 140, 120, 255}, 18, seed);
        for (int k : {0, 2}) {
            img.Polygon({{60.0f + k * 130, 20.0f}, {110.0f + k * 130, 20.0f}, {110.0f + k * 130, 104.0f}, {85.0f + k * 130, 92.0f},
                         {60.0f + k * 130, 104.0f}},
                        Rgba{30, 60, 140, 255});
            img.Disc(85.0f + k * 130, 56.0f, 12.0f, Rgba{220, 190, 70, 255});
        }
        img.Line(212.0f, 0.0f, 212.0f, 16.0f, 2.0f, Rgba{40, 36, 30, 255});  // the bell's rope
        Figure(img, 110.0f, 140.0f, Rgba{50, 70, 50, 255});
        Figure(img, 316.0f, 140.0f, Rgba{90, 60, 30, 255});
        Glow(img, 212.0f, 60.0f, 200.0f, Rgba{255, 240, 200, 255}, 0.2f);
        // The table's far edge, then its top and the book.
        img.Fill(0, 136, kW, 14, Rgba{110, 70, 36, 255});
        img.Bevel(0, 136, kW, 14, 2, 0.35f, 0.4f);
        img.VerticalGradient(0, 150, kW, kH - 150, Rgba{104, 66, 34, 255}, Rgba{86, 54, 28, 255});
        img.Noise(0, 150, kW, kH - 150, 0.06f, 3, seed + 3);
        WritingSheet(img, 26, 154, 404, 504, seed + 4);
        break;
    case 8:  // The bath: tiled walls and a great tub.
        Courses(img, 0, 0, kW, kFloorTop, Rgba{150, 170, 170, 255}, 12, seed);
        FloorBoards(img, Rgba{130, 140, 140, 255}, seed + 1);
        img.Fill(130, 330, 165, 90, Rgba{120, 80, 44, 255});
        img.Bevel(130, 330, 165, 90, 4, 0.3f, 0.4f);
        img.Fill(140, 340, 145, 30, Rgba{90, 140, 170, 255});
        break;
    case 9:  // The weapons master: the forge, an anvil, swords on the rack.
        Courses(img, 0, 0, kW, kFloorTop, Rgba{120, 110, 100, 255}, 18, seed);
        FloorBoards(img, Rgba{90, 80, 70, 255}, seed + 1);
        img.Fill(30, 250, 110, 90, Rgba{80, 70, 64, 255});
        img.Fill(44, 290, 82, 50, Rgba{24, 16, 12, 255});
        img.Polygon({{200.0f, 380.0f}, {280.0f, 380.0f}, {268.0f, 400.0f}, {212.0f, 400.0f}}, Rgba{60, 60, 66, 255});
        img.Fill(226, 400, 28, 50, Rgba{60, 60, 66, 255});
        for (int k = 0; k < 5; ++k) img.Line(300.0f + k * 20, 120.0f, 300.0f + k * 20, 260.0f, 3.0f, Rgba{200, 200, 210, 255});
        img.Fill(290, 110, 100, 8, Rgba{96, 60, 32, 255});
        break;
    case 10:  // The city gate's guard room: the arch and a rack of pikes.
        Courses(img, 0, 0, kW, kFloorTop, Rgba{130, 120, 100, 255}, 20, seed);
        ArchedWindow(img, 212.0f, 100.0f, 180.0f, 230.0f, Rgba{40, 30, 24, 255});
        FloorBoards(img, Rgba{110, 100, 90, 255}, seed + 1);
        for (int k = 0; k < 6; ++k) img.Line(30.0f + k * 10, 130.0f, 30.0f + k * 10, 330.0f, 2.5f, Rgba{150, 110, 70, 255});
        Figure(img, 330.0f, 440.0f, Rgba{110, 110, 120, 255});
        Lantern(img, 206, 74);
        break;
    case 11:  // The stables: stalls, hay and a horse's head over the door.
        Planks(img, 0, 0, kW, kFloorTop, Rgba{130, 96, 60, 255}, seed);
        FloorBoards(img, Rgba{170, 150, 90, 255}, seed + 1);
        for (int k = 0; k < 3; ++k) {
            img.Fill(20 + k * 135, 230, 120, 100, Rgba{96, 64, 36, 255});
            img.Bevel(20 + k * 135, 230, 120, 100, 3, 0.3f, 0.4f);
        }
        img.Polygon({{170.0f, 230.0f}, {200.0f, 170.0f}, {240.0f, 160.0f}, {250.0f, 190.0f}, {220.0f, 230.0f}}, Rgba{90, 56, 30, 255});
        for (int k = 0; k < 30; ++k)
            img.Line(40.0f + (Hash(k, 1, seed) % 340), 480.0f, 40.0f + (Hash(k, 2, seed) % 340), 450.0f, 1.5f, Rgba{220, 200, 110, 255});
        Lantern(img, 330, 116);
        break;
    default: break;
    }
    return img;
}

std::vector<InteriorLoop> InteriorLoops(int set) {
    std::vector<InteriorLoop> loops;
    for (const LoopPlace& p : LoopsOf(set)) loops.push_back(p.at);
    return loops;
}

Image InteriorLoopStrip(int set, int loop) {
    const LoopPlace p = LoopsOf(set)[static_cast<size_t>(loop)];
    Image strip(p.at.w * p.at.frames, p.at.h);
    for (int f = 0; f < p.at.frames; ++f) strip.Draw(LoopFrame(p.art, f, p.at.w, p.at.h), f * p.at.w, 0);
    return strip;
}

Image InteriorFramePieces(std::vector<std::string>& frames) {
    // Sizes that close the frame round a 425 x 510 picture in a 451 x 537
    // panel: 12 at the left and top, 14 at the right, 15 at the bottom.
    const int sizes[8][2] = {{12, 12}, {14, 12}, {14, 15}, {12, 15}, {25, 12}, {25, 15}, {14, 15}, {12, 15}};
    int width = 0;
    for (const auto& s : sizes) width += s[0];
    Image img(width, 15, Rgba{0, 0, 0, 0});
    int x = 0;
    const Rgba oak{112, 72, 38, 255};
    for (int i = 0; i < 8; ++i) {
        const int w = sizes[i][0], h = sizes[i][1];
        img.Fill(x, 0, w, h, oak);
        // Grain along the edge's run.
        const bool across = i == 4 || i == 5;
        for (int k = 1; k < (across ? h : w); k += 3) {
            const Rgba line = Scale(oak, 0.8f + 0.1f * static_cast<float>(Hash(k, i, 77) % 4));
            if (across) img.Fill(x, k, w, 1, line);
            else img.Fill(x + k, 0, 1, h, line);
        }
        img.Bevel(x, 0, w, h, 2, 0.3f, 0.45f);
        frames.push_back(Frame(x, 0, w, h));
        x += w;
    }
    return img;
}

Image InteriorChain() {
    // One link upright and half of the next, so that copies join.
    Image img(10, 24, Rgba{0, 0, 0, 0});
    const Rgba iron{88, 88, 96, 255};
    img.Line(2.0f, 2.0f, 2.0f, 14.0f, 2.5f, iron);
    img.Line(8.0f, 2.0f, 8.0f, 14.0f, 2.5f, iron);
    img.Line(2.0f, 2.0f, 8.0f, 2.0f, 2.5f, iron);
    img.Line(2.0f, 14.0f, 8.0f, 14.0f, 2.5f, iron);
    img.Line(5.0f, 14.0f, 5.0f, 24.0f, 3.0f, Scale(iron, 0.8f));
    return img;
}

Image InteriorPaper() {
    Image img(kW, kH, Rgba{232, 214, 170, 255});
    img.Noise(0, 0, kW, kH, 0.07f, 6, 4242);
    return img;
}

void BeamScales(Image& img, float x, float y, float tilt) {
    const Rgba brass{184, 150, 70, 255}, dark{90, 70, 30, 255};
    img.Fill(static_cast<int>(x) - 3, static_cast<int>(y) - 60, 6, 60, dark);
    img.Fill(static_cast<int>(x) - 16, static_cast<int>(y) - 4, 32, 6, dark);
    img.Line(x - 40.0f, y - 60.0f + tilt, x + 40.0f, y - 60.0f - tilt, 3.0f, brass);
    for (int side : {-1, 1}) {
        const float ex = x + side * 40.0f, ey = y - 60.0f - side * tilt;
        img.Line(ex, ey, ex - 12.0f, ey + 26.0f, 1.0f, brass);
        img.Line(ex, ey, ex + 12.0f, ey + 26.0f, 1.0f, brass);
        img.Polygon({{ex - 14.0f, ey + 26.0f}, {ex + 14.0f, ey + 26.0f}, {ex + 8.0f, ey + 32.0f}, {ex - 8.0f, ey + 32.0f}},
                    brass);
    }
    img.Disc(x, y - 60.0f, 4.0f, brass);
}

Image SceneLevelBars(std::vector<std::string>& frames) {
    Image img(280, 16, Rgba{96, 62, 34, 255});
    img.Bevel(0, 0, 280, 8, 2, 0.3f, 0.45f);
    img.Bevel(0, 8, 280, 8, 2, 0.3f, 0.45f);
    frames = {Frame(0, 0, 280, 8), Frame(0, 8, 280, 8)};
    return img;
}

Image SceneSideBars(std::vector<std::string>& frames) {
    Image img(16, 144, Rgba{96, 62, 34, 255});
    img.Bevel(0, 0, 8, 144, 2, 0.3f, 0.45f);
    img.Bevel(8, 0, 8, 144, 2, 0.3f, 0.45f);
    frames = {Frame(0, 0, 8, 144), Frame(8, 0, 8, 144)};
    return img;
}

} // namespace datagen
