// The harbour ships as the town view draws them: four ship classes, each
// with four damage looks (sound; patched sails; a broken foremast and torn
// canvas; a burnt hull listing without sails) and five sail poses (furled
// to full sail), seen in eight directions. A class's 20 looks share one
// sheet, a row per look and a column per direction; the first look's file
// also carries the selection marker, the state pictures and the masthead
// points the pennant flies from. The pennant is white: the view tints it
// with the owner's colour.
#include "GenShipArt.h"

#include "DataGen.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr const char* kShipFolder = "iso/creatures/";
constexpr const char* kShipTextures = "iso/creatures/tex/";
constexpr int kShipDirections = 8;
constexpr int kShipClasses = 4, kShipGroups = 4, kShipPoses = 5;
constexpr int kFrameW = 96, kFrameH = 88;
// The ship's point (the middle of its waterline) in its frame.
constexpr int kHotX = 48, kHotY = 62;
// The column of the marker and state pictures, right of the directions.
constexpr int kPictureX = kShipDirections * kFrameW, kPictureW = 24;
constexpr float kShipPi = 3.14159265f;

// The view draws figures by their colour key, not by alpha: every pixel
// is either the key or opaque, the edges cut at half cover.
Image Keyed(const Image& painted) {
    Image out(painted.Width(), painted.Height());
    const Rgba key{uint8_t(kTownColourKey >> 16), uint8_t(kTownColourKey >> 8), uint8_t(kTownColourKey), 255};
    for (int y = 0; y < painted.Height(); ++y)
        for (int x = 0; x < painted.Width(); ++x) {
            Rgba p = painted.Get(x, y);
            p.a = 255;
            out.Set(x, y, painted.Get(x, y).a < 128 ? key : p);
        }
    return out;
}

struct ShipLook {
    const char* name;
    float halfLength, halfBeam, hullHeight;
    int masts;
    float mastHeight, sailHalfWidth;
    Rgba hull, trim;
};

// Small and quick, long and broad, short and stout, tall: the four classes.
const ShipLook kLooks[kShipClasses] = {
    {"schnigge", 30, 7, 5, 1, 40, 13, {120, 82, 48}, {200, 170, 90}},
    {"kraier", 38, 10, 7, 2, 46, 15, {104, 70, 40}, {70, 90, 140}},
    {"kogge", 24, 10, 8, 1, 44, 16, {132, 92, 56}, {150, 40, 40}},
    {"holk", 32, 11, 8, 2, 52, 16, {96, 64, 38}, {40, 110, 70}},
};

// A direction's unit step on the flattened ground (0 up, clockwise), and
// the step across it to the right.
void Heading(int d, float& sx, float& sy, float& ax, float& ay) {
    const float a = float(d) * 2.0f * kShipPi / float(kShipDirections);
    sx = std::sin(a);
    sy = -std::cos(a) * 0.62f;
    ax = std::cos(a);
    ay = std::sin(a) * 0.62f;
}

struct MastTop {
    float x = 0, y = 0;
};

// One look of a ship in one direction, painted with its point at (hx, hy);
// answers the main mast's head.
MastTop PaintShip(Image& img, float hx, float hy, const ShipLook& look, int d, int group, int pose) {
    float sx, sy, ax, ay;
    Heading(d, sx, sy, ax, ay);
    const bool burnt = group == 3;
    // A burnt hull lies deeper and heels to one side.
    const float sink = burnt ? 3.0f : 0.0f, heel = burnt ? 4.0f : 0.0f;
    const Rgba hull = burnt ? Scale(look.hull, 0.35f) : look.hull;
    const Rgba side = Scale(hull, 0.7f), deck = Scale(hull, burnt ? 0.9f : 1.3f);
    // The deck outline: a pointed bow, a square stern.
    auto at = [&](float along, float across, float up) {
        return std::pair<float, float>{hx + along * sx + across * ax, hy + sink + along * sy + across * ay - up};
    };
    const float L = look.halfLength, B = look.halfBeam;
    std::vector<std::pair<float, float>> outline = {at(L, 0, 0),        at(L * 0.55f, B, 0), at(-L * 0.8f, B, 0),
                                                    at(-L, B * 0.7f, 0), at(-L, -B * 0.7f, 0), at(-L * 0.8f, -B, 0),
                                                    at(L * 0.55f, -B, 0)};
    // The sides: the outline stacked up from the water to the deck.
    for (float up = 0; up < look.hullHeight; up += 1.0f) {
        std::vector<std::pair<float, float>> layer = outline;
        for (auto& p : layer) p.second -= up - (p.first - hx) * heel / L * 0.15f;
        img.Polygon(layer, up < 1.5f ? Scale(side, 0.7f) : side);
    }
    std::vector<std::pair<float, float>> top = outline;
    for (auto& p : top) p.second -= look.hullHeight - (p.first - hx) * heel / L * 0.15f;
    img.Polygon(top, deck);
    // A trim line round the deck, the owner's pennant colour aside.
    if (!burnt)
        for (size_t i = 0; i < top.size(); ++i) {
            const auto& a = top[i];
            const auto& b = top[(i + 1) % top.size()];
            img.Line(a.first, a.second, b.first, b.second, 1.0f, look.trim);
        }
    // Soot and charred planks on a burnt hull.
    if (burnt)
        for (int k = 0; k < 6; ++k) {
            const auto p = at(L * (0.7f - 0.28f * float(k)), B * (k % 2 ? 0.4f : -0.3f), look.hullHeight);
            img.Disc(p.first, p.second, 2.5f, {20, 16, 12, 230});
        }
    MastTop head;
    for (int m = 0; m < look.masts; ++m) {
        // The main mast stands amidships; a second one forward of it.
        const float along = look.masts == 1 ? 0.0f : (m == 0 ? -L * 0.15f : L * 0.4f);
        const auto foot = at(along, 0, look.hullHeight);
        float height = m == 0 ? look.mastHeight : look.mastHeight * 0.8f;
        // Broken spars: the foremast (or the single mast's top) snapped off.
        if (group == 2 && (m == 1 || look.masts == 1)) height *= m == 1 ? 0.45f : 0.8f;
        if (burnt) height *= 0.3f;
        const float tx = foot.first + (burnt ? heel * 0.8f : 0.0f), ty = foot.second - height;
        img.Line(foot.first, foot.second, tx, ty, 1.6f, burnt ? Rgba{30, 24, 20, 255} : Scale(look.hull, 0.55f));
        if (m == 0) head = {tx, ty};
        if (burnt) continue;
        // The yard and the sail hang across the hull, as far down as the
        // sails are set; the sail faces the viewer more the more the ship
        // sails across the picture.
        const float yardY = ty + 5.0f, w = look.sailHalfWidth * (m == 0 ? 1.0f : 0.8f) * std::fmax(0.35f, std::fabs(ax));
        const float yardDx = look.sailHalfWidth * ax * (m == 0 ? 1.0f : 0.8f);
        img.Line(tx - yardDx, yardY - look.sailHalfWidth * ay * 0.3f, tx + yardDx, yardY + look.sailHalfWidth * ay * 0.3f,
                 1.2f, Scale(look.hull, 0.5f));
        const float drop = (height - 10.0f) * float(pose) / float(kShipPoses - 1);
        const Rgba canvas{236, 226, 198, 255};
        if (pose == 0) {
            // Furled: a roll of canvas along the yard.
            img.Line(tx - yardDx * 0.9f, yardY + 1, tx + yardDx * 0.9f, yardY + 1, 2.5f, Scale(canvas, 0.85f));
            continue;
        }
        // Set: the canvas bellies out; torn canvas leaves a ragged foot.
        std::vector<std::pair<float, float>> sail;
        const float belly = 2.0f + float(pose);
        const int steps = 6;
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps) * 2.0f - 1.0f;
            sail.push_back({tx + t * w, yardY + 1});
        }
        for (int i = steps; i >= 0; --i) {
            const float t = float(i) / float(steps) * 2.0f - 1.0f;
            float foot = yardY + 1 + drop + belly * (1.0f - t * t) * 0.4f;
            if (group == 2 && (i % 2)) foot -= drop * 0.4f;
            sail.push_back({tx + t * w * 1.08f, foot});
        }
        img.Polygon(sail, canvas);
        // Light from the upper left: the sail's right half in its shade.
        for (int y = int(yardY + 1); y < int(yardY + 1 + drop); ++y)
            for (int x = int(tx); x < int(tx + w); ++x)
                if (img.Get(x, y).a > 200 && img.Get(x, y).r > 200) img.Set(x, y, Scale(canvas, 0.88f));
        // Patches of darker cloth on mended sails.
        if (group == 1)
            for (int k = 0; k < 3 && drop > 6; ++k) {
                const float px = tx + w * (0.5f * float(k - 1)), py = yardY + 2 + drop * (0.25f + 0.22f * float(k));
                img.Fill(int(px) - 2, int(py) - 2, 4, 4, {176, 150, 110, 255});
            }
    }
    return head;
}

// The marker: a white arrowhead pointing down (tinted by owner colour).
void PaintMarker(Image& img, int x, int y) {
    img.Polygon({{float(x), float(y)}, {float(x + 16), float(y)}, {float(x + 8), float(y + 10)}}, {255, 255, 255, 255});
    img.Polygon({{float(x + 3), float(y + 1)}, {float(x + 13), float(y + 1)}, {float(x + 8), float(y + 7)}},
                {230, 230, 230, 255});
}

// The state pictures, 18 x 18 on a round plate: 1 repair (a mallet),
// 2 boarded or held (crossed blades), 3 set aside (an anchor), 5 struck
// (a white flag).
void PaintStatePicture(Image& img, int x, int y, int kind) {
    const float cx = float(x) + 9, cy = float(y) + 9;
    img.Disc(cx, cy, 8.5f, {40, 34, 28, 255});
    img.Disc(cx, cy, 7.5f, {226, 214, 180, 255});
    const Rgba ink{50, 40, 30, 255};
    switch (kind) {
    case 1:
        img.Line(cx - 4, cy + 5, cx + 2, cy - 1, 1.6f, ink);
        img.Fill(int(cx) - 1, int(cy) - 6, 6, 4, ink);
        break;
    case 2:
        img.Line(cx - 5, cy + 5, cx + 5, cy - 5, 1.4f, ink);
        img.Line(cx - 5, cy - 5, cx + 5, cy + 5, 1.4f, ink);
        break;
    case 3:
        img.Line(cx, cy - 5, cx, cy + 5, 1.4f, ink);
        img.Line(cx - 3, cy - 3, cx + 3, cy - 3, 1.2f, ink);
        img.Line(cx - 5, cy + 2, cx, cy + 5, 1.2f, ink);
        img.Line(cx + 5, cy + 2, cx, cy + 5, 1.2f, ink);
        break;
    default:
        img.Line(cx - 3, cy - 6, cx - 3, cy + 6, 1.2f, ink);
        img.Fill(int(cx) - 2, int(cy) - 6, 7, 5, {255, 255, 255, 255});
        break;
    }
}

bool WriteShipClass(DataGenContext& ctx, int shipClass, std::string& list) {
    const ShipLook& look = kLooks[shipClass];
    const int rows = kShipGroups * kShipPoses;
    Image sheet(kPictureX + kPictureW, kFrameH * rows);
    const std::string texture = std::string(kShipTextures) + look.name + ".png";
    std::vector<MastTop> heads(kShipDirections);
    // Pictures above the ship's point reach this high: the marker and the
    // label sit on that line.
    const int topOffset = int(look.mastHeight + look.hullHeight) + 2;
    for (int group = 0; group < kShipGroups; ++group)
        for (int pose = 0; pose < kShipPoses; ++pose) {
            const int row = group * kShipPoses + pose;
            LcrFile file;
            file.typeCode = 13;
            file.speed = 0;
            file.frameRate = 10;
            file.texture = texture;
            file.colourKey = kTownColourKey;
            file.sequences = {{0, 0, 0}};
            file.classWords = {uint32_t(shipClass), uint32_t(pose), uint32_t(topOffset), uint32_t(group)};
            file.directions.resize(kShipDirections);
            for (int d = 0; d < kShipDirections; ++d) {
                const int ox = d * kFrameW, oy = row * kFrameH;
                const MastTop head = PaintShip(sheet, float(ox + kHotX), float(oy + kHotY), look, d, group, pose);
                if (row == 0) heads[size_t(d)] = head;
                LcrFrame fr;
                fr.left = uint32_t(ox);
                fr.top = uint32_t(oy);
                fr.right = uint32_t(ox + kFrameW - 1);
                fr.bottom = uint32_t(oy + kFrameH - 1);
                fr.hotX = uint32_t(ox + kHotX);
                fr.hotY = uint32_t(oy + kHotY);
                fr.parts = {{fr.left, fr.top, uint32_t(kFrameW), uint32_t(kFrameH)}};
                file.directions[size_t(d)].push_back(fr);
            }
            if (row == 0) {
                // The marker bobs up to 4 pixels, a pixel every 60 ms.
                file.trailer.push_back(LcrPictureItem(0, {4, 60}, {{uint16_t(kPictureX + 4), 0, 16, 10}}));
                const int kinds[] = {1, 2, 3, 5};
                for (int i = 0; i < 4; ++i) {
                    const int y = 12 + 20 * i;
                    PaintStatePicture(sheet, kPictureX + 3, y, kinds[i]);
                    file.trailer.push_back(
                        LcrPictureItem(uint32_t(kinds[i]), {}, {{uint16_t(kPictureX + 3), uint16_t(y), 18, 18}}));
                }
                PaintMarker(sheet, kPictureX + 4, 0);
                std::vector<LcrPicture> points;
                for (const MastTop& h : heads) points.push_back({uint16_t(std::lround(h.x)), uint16_t(std::lround(h.y)), 0, 0});
                file.trailer.push_back(LcrPictureItem(4, {}, points));
            }
            const std::string name = std::string(look.name) + "_" + std::to_string(group) + std::to_string(pose) + ".lcr";
            if (!ctx.WriteBinary(std::string(kShipFolder) + name, WriteLcr(file))) return false;
            list += name;
            list.push_back('\0');
        }
    return WritePng(ctx, texture.c_str(), Keyed(sheet));
}

// The pennant: a white swallow-tail streaming from its point (the masthead)
// toward the direction, waving in four frames.
bool WritePennant(DataGenContext& ctx, std::string& list) {
    constexpr int w = 40, h = 30, frames = 4, hotX = 20, hotY = 15;
    Image sheet(w * frames, h * kShipDirections);
    LcrFile file;
    file.typeCode = 30;
    file.frameRate = 8;
    file.texture = std::string(kShipTextures) + "fahne.png";
    file.colourKey = kTownColourKey;
    file.sequences = {{0, frames - 1, 0}};
    file.directions.resize(kShipDirections);
    for (int d = 0; d < kShipDirections; ++d)
        for (int f = 0; f < frames; ++f) {
            const int ox = f * w, oy = d * h;
            float sx, sy, ax, ay;
            Heading(d, sx, sy, ax, ay);
            const float px = float(ox + hotX), py = float(oy + hotY);
            std::vector<std::pair<float, float>> upper, lower;
            constexpr int steps = 8;
            constexpr float length = 16.0f;
            for (int i = 0; i <= steps; ++i) {
                const float t = float(i) / steps;
                const float wave = std::sin(t * 5.0f + float(f) * kShipPi / 2.0f) * 1.6f * t;
                const float x = px + sx * length * t, y = py + sy * length * t + wave;
                // The cloth narrows toward its tail and hangs below the point.
                const float depth = 5.0f * (1.0f - 0.5f * t);
                upper.push_back({x, y});
                lower.push_back({x, y + depth});
            }
            std::vector<std::pair<float, float>> cloth = upper;
            // The swallow-tail's notch.
            cloth.push_back({upper.back().first - sx * 4.0f, (upper.back().second + lower.back().second) / 2.0f});
            for (auto it = lower.rbegin(); it != lower.rend(); ++it) cloth.push_back(*it);
            sheet.Polygon(cloth, {255, 255, 255, 255});
            // The folds in shade.
            for (int i = 1; i < steps; i += 3)
                sheet.Line(upper[size_t(i)].first, upper[size_t(i)].second + 1, lower[size_t(i)].first,
                           lower[size_t(i)].second - 1, 0.8f, {205, 205, 205, 255});
            LcrFrame fr;
            fr.left = uint32_t(ox);
            fr.top = uint32_t(oy);
            fr.right = uint32_t(ox + w - 1);
            fr.bottom = uint32_t(oy + h - 1);
            fr.hotX = uint32_t(ox + hotX);
            fr.hotY = uint32_t(oy + hotY);
            fr.parts = {{fr.left, fr.top, uint32_t(w), uint32_t(h)}};
            file.directions[size_t(d)].push_back(fr);
        }
    if (!WritePng(ctx, file.texture.c_str(), Keyed(sheet)) || !ctx.WriteBinary(std::string(kShipFolder) + "fahne.lcr", WriteLcr(file)))
        return false;
    list += "fahne.lcr";
    list.push_back('\0');
    return true;
}

} // namespace

bool WriteShipFigures(DataGenContext& ctx, std::string& list) {
    for (int c = 0; c < kShipClasses; ++c)
        if (!WriteShipClass(ctx, c, list)) return false;
    return WritePennant(ctx, list);
}

} // namespace datagen
