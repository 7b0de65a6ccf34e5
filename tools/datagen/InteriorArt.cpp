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

enum class LoopArt { Flame, Candle, Mug, Quill, Coins, Steam, Ripple, Bathers, Bubble, Forge, Bell };

struct LoopPlace {
    LoopArt art;
    InteriorLoop at;
};

// The looping scenes of each set; the menus know them by their place in
// the list (the church lights one candle per donation level, the bank
// counts and writes, the bath steams, bathes and talks in turns).
std::vector<LoopPlace> LoopsOf(int set) {
    switch (set) {
    case 0: return {{LoopArt::Flame, {62, 118, 12, 20, 3, 600}},
                    {LoopArt::Candle, {196, 282, 10, 26, 3, 900}},
                    {LoopArt::Mug, {292, 262, 30, 44, 4, 2400}}};
    case 2: return {{LoopArt::Flame, {376, 96, 12, 20, 3, 600}}};
    case 3: {
        std::vector<LoopPlace> candles;
        for (int k = 0; k < 5; ++k) candles.push_back({LoopArt::Candle, {146 + 30 * k, 236, 10, 26, 3, 800 + 100 * k}});
        return candles;
    }
    case 4: return {{LoopArt::Coins, {92, 292, 44, 30, 4, 2000}}, {LoopArt::Quill, {252, 278, 44, 40, 4, 1600}}};
    // The guild's hall: the clerk's candle; two scribes and two money
    // changers who answer each other in pairs (1 and 2, 3 and 4); the fire
    // and the chandelier's candle that burn while the menu is open.
    case 6: return {{LoopArt::Candle, {118, 272, 10, 26, 3, 900}},
                    {LoopArt::Quill, {236, 280, 44, 40, 4, 1600}},
                    {LoopArt::Coins, {300, 292, 44, 30, 4, 2000}},
                    {LoopArt::Quill, {52, 284, 44, 40, 4, 1400}},
                    {LoopArt::Coins, {160, 296, 44, 30, 4, 1800}},
                    {LoopArt::Flame, {376, 96, 12, 20, 3, 600}},
                    {LoopArt::Candle, {206, 64, 10, 26, 3, 1000}}};
    // The town hall's clerks' candles, the scribe's two strokes and the
    // bell that rings now and then above the council's table.
    case 7: return {{LoopArt::Candle, {96, 262, 10, 26, 3, 900}},
                    {LoopArt::Candle, {318, 262, 10, 26, 3, 1000}},
                    {LoopArt::Quill, {190, 284, 44, 40, 4, 1600}},
                    {LoopArt::Quill, {260, 284, 44, 40, 4, 1400}},
                    {LoopArt::Bell, {128, 172, 48, 64, 6, 1500}}};
    case 8: return {{LoopArt::Steam, {150, 250, 124, 60, 4, 2000}},
                    {LoopArt::Ripple, {150, 350, 124, 20, 3, 1500}},
                    {LoopArt::Bathers, {150, 320, 124, 40, 4, 2400}},
                    {LoopArt::Bubble, {120, 240, 40, 30, 2, 1600}},
                    {LoopArt::Bubble, {266, 240, 40, 30, 2, 1600}}};
    case 9: return {{LoopArt::Forge, {48, 288, 70, 44, 4, 800}}};
    case 10: return {{LoopArt::Flame, {206, 74, 12, 20, 3, 600}}};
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
    case LoopArt::Forge:
        img.Fill(0, h - 10, w, 10, Rgba{50, 40, 36, 255});
        for (int k = 0; k < 4; ++k) FlameAt(img, 12.0f + k * 15, fh - 10, 14.0f + ((k + f) % 3) * 6, f + k);
        break;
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

} // namespace

Image InteriorRoom(int set) {
    Image img(kW, kH, Rgba{30, 24, 20, 255});
    const uint32_t seed = 900 + static_cast<uint32_t>(set) * 7;
    switch (set) {
    case 0: {  // The tavern: dark beams, a bar of barrels, tables and a hearth.
        Planks(img, 0, 0, kW, kFloorTop, Rgba{104, 70, 40, 255}, seed);
        for (int y : {40, 150}) img.Fill(0, y, kW, 14, Rgba{60, 38, 20, 255});
        img.Fill(300, 180, 110, 150, Rgba{80, 70, 64, 255});
        img.Fill(318, 230, 74, 100, Rgba{24, 16, 12, 255});
        for (int k = 0; k < 4; ++k) img.Polygon({{326.0f + k * 16, 330.0f}, {334.0f + k * 16, 290.0f - k % 2 * 10}, {342.0f + k * 16, 330.0f}}, Rgba{240, 140, 40, 255});
        FloorBoards(img, Rgba{110, 78, 46, 255}, seed + 1);
        Barrel(img, 20, 300);
        Barrel(img, 68, 300);
        Table(img, 150, 306, 170, Rgba{120, 80, 44, 255});
        Figure(img, 120.0f, 440.0f, Rgba{70, 90, 120, 255});
        Figure(img, 360.0f, 450.0f, Rgba{120, 60, 50, 255});
        Lantern(img, 62, 118);
        break;
    }
    case 2:  // The shipyard's shed: a hull's ribs on the slip.
        Planks(img, 0, 0, kW, kFloorTop, Rgba{130, 100, 66, 255}, seed);
        FloorBoards(img, Rgba{140, 116, 80, 255}, seed + 1);
        img.Polygon({{40.0f, 380.0f}, {380.0f, 380.0f}, {340.0f, 440.0f}, {90.0f, 440.0f}}, Rgba{110, 72, 40, 255});
        for (int k = 0; k < 9; ++k) {
            const float x = 60.0f + k * 38.0f;
            img.Line(x, 380.0f, x - 10, 240.0f, 7.0f, Rgba{150, 104, 60, 255});
        }
        for (int k = 0; k < 5; ++k) img.Fill(20, 460 + k * 8, 140, 6, Rgba{170, 130, 80, 255});
        Lantern(img, 376, 96);
        break;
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
    case 4:  // The money-lender: a counter, ledgers and iron-bound chests.
        Planks(img, 0, 0, kW, kFloorTop, Rgba{120, 90, 60, 255}, seed);
        FloorBoards(img, Rgba{120, 96, 70, 255}, seed + 1);
        img.Fill(40, 320, 345, 70, Rgba{96, 60, 32, 255});
        img.Bevel(40, 320, 345, 70, 3, 0.3f, 0.4f);
        for (int k = 0; k < 3; ++k) {
            img.Fill(60 + k * 110, 420, 90, 60, Rgba{92, 58, 30, 255});
            img.Fill(60 + k * 110, 436, 90, 5, Rgba{70, 70, 74, 255});
            img.Fill(100 + k * 110, 444, 10, 12, Rgba{190, 160, 70, 255});
        }
        Figure(img, 212.0f, 320.0f, Rgba{60, 40, 60, 255});
        break;
    case 6:  // The guild hall: a long table under the banners.
    case 7:  // The town hall: the council's table under the arms.
        Courses(img, 0, 0, kW, kFloorTop, set == 6 ? Rgba{140, 120, 90, 255} : Rgba{150, 140, 120, 255}, 18, seed);
        for (int k = 0; k < 3; ++k) {
            const Rgba banner = set == 6 ? Rgba{150, 30, 30, 255} : Rgba{30, 60, 140, 255};
            img.Polygon({{60.0f + k * 130, 40.0f}, {110.0f + k * 130, 40.0f}, {110.0f + k * 130, 170.0f}, {85.0f + k * 130, 150.0f},
                         {60.0f + k * 130, 170.0f}},
                        banner);
            img.Disc(85.0f + k * 130, 90.0f, 12.0f, Rgba{220, 190, 70, 255});
        }
        FloorBoards(img, Rgba{120, 96, 70, 255}, seed + 1);
        Table(img, 50, 310, 325, Rgba{110, 70, 36, 255});
        for (int k = 0; k < 4; ++k) Figure(img, 80.0f + k * 88, 440.0f, k % 2 ? Rgba{90, 60, 30, 255} : Rgba{50, 70, 50, 255});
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
