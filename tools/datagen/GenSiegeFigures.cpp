// The trebuchet, the battering ram and the town gate's leaf. Machines are
// lit from the upper left and cast their shadow down to the right, as the
// other figures; a frame's one part is the whole frame, standing on the
// tile under its point.
#include "GenSiegeFigures.h"

#include "DataGen.h"
#include "FigureFiles.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// A named namespace: the unity build joins this file with others.
namespace siegeart {

constexpr const char* kFolder = "iso/creatures/";
constexpr const char* kTextures = "iso/creatures/tex/";
constexpr int kDirections = 8;
constexpr float kPi = 3.14159265f;

// Frames of the trebuchet: rolling 0..1, throwing 2..19 (the arm lets go
// after its firing frame, the stone leaves on frame 17), collapsing 20..23.
constexpr int kTrebuchetFrames = 24, kThrowFirst = 2, kThrowLast = 19, kCollapseFirst = 20;
constexpr uint32_t kFiringFrame = 14, kReloadTicks = 2;
// The ram: rolling 0..1, striking 2..9 (the blow lands on frame 6).
constexpr int kRamFrames = 10, kStrikeFirst = 2, kStrikeLast = 9, kBlowFrame = 6;
// Sequence ids.
constexpr uint32_t kMove = 0, kStand = 1, kRoll = 2, kWork = 15, kCollapse = 17, kSwing = 14, kBreak = 17;

void DirectionStep(float d, float& sx, float& sy) {
    const float a = d * 2.0f * kPi / float(kDirections);
    sx = std::sin(a);
    sy = -std::cos(a) * 0.65f;
}

Rgba Lit(Rgba c, float x, float y, float cx, float cy, float size) {
    const float k = 1.0f + 0.35f * ((cx - x) + (cy - y)) / size;
    return Scale(c, std::fmax(0.45f, std::fmin(1.4f, k)));
}

void LitDisc(Image& img, float cx, float cy, float r, Rgba c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d <= r + 0.5f) img.Blend(x, y, Lit(c, float(x), float(y), cx, cy, r * 2.0f), std::fmin(1.0f, r + 0.5f - d));
        }
}

// Four wheels under a frame along the direction; spokes turn with `spin`.
void Wheels(Image& img, float cx, float foot, float sx, float sy, float len, float across, float spin, Rgba c) {
    const float ax = -sy / 0.65f, ay = sx * 0.65f;
    for (int wheel = 0; wheel < 4; ++wheel) {
        const float along = (wheel < 2 ? 0.7f : -0.7f) * len, side = wheel % 2 ? across : -across;
        const float wx = cx + along * sx + side * ax, wy = foot - 3 + along * sy + side * ay * 0.5f;
        LitDisc(img, wx, wy, 3.2f, c);
        const float a = spin + float(wheel);
        img.Line(wx - 2 * std::cos(a), wy - 2 * std::sin(a), wx + 2 * std::cos(a), wy + 2 * std::sin(a), 0.8f,
                 Scale(c, 0.5f));
    }
}

// The trebuchet: a trestle on wheels with a long arm and its counterweight.
// `swing` runs from 0 (arm cocked down behind) to 1 (thrown over the top);
// `fall` tips and breaks the frame while it collapses.
void PaintTrebuchet(Image& img, int ox, int oy, int w, int h, float d, float spin, float swing, float fall, bool stone) {
    float sx = 0, sy = 0;
    DirectionStep(d, sx, sy);
    const Rgba wood{130, 100, 60}, dark{80, 60, 40}, rope{200, 185, 140};
    const float cx = float(ox) + float(w) / 2, foot = float(oy) + float(h) - 3;
    const float sink = fall * 12.0f;
    Wheels(img, cx, foot, sx, sy, 12.0f, 8.0f, spin, Scale(dark, 0.9f));
    // The trestle: two slanted legs to the axle.
    const float axleY = foot - 30 + sink;
    const float lean = fall * 10.0f;
    img.Line(cx - 9, foot - 4, cx + lean * 0.5f, axleY, 3.0f, wood);
    img.Line(cx + 9, foot - 4, cx + lean, axleY, 3.0f, Scale(wood, 0.8f));
    img.Line(cx - 11, foot - 5, cx + 11, foot - 5, 2.5f, Scale(wood, 0.9f));
    // The arm about the axle: long end toward the target, weight behind.
    const float a = kPi * (1.25f - 1.1f * swing) + fall * 1.4f;
    const float along = 0.35f + std::fabs(sx) * 0.65f, side = sx >= 0 ? 1.0f : -1.0f;
    const float tipX = cx + lean + std::cos(a) * 24 * along * side, tipY = axleY - std::sin(a) * 24;
    const float wX = cx + lean - std::cos(a) * 9 * along * side, wY = axleY + std::sin(a) * 9;
    img.Line(wX, wY, tipX, tipY, 2.6f, Scale(wood, 1.1f));
    LitDisc(img, wX, wY + 3, 5.0f, Scale(dark, 0.8f));
    if (stone) {
        img.Line(tipX, tipY, tipX - 3 * side, tipY + 6, 0.8f, rope);
        LitDisc(img, tipX - 3 * side, tipY + 7, 2.6f, {150, 150, 145});
    }
    LitDisc(img, cx + lean, axleY, 1.8f, Scale(dark, 0.6f));
}

// The ram: a roofed frame on wheels, the beam hanging inside it and swung
// forward by `thrust` (0 back .. 1 struck).
void PaintRam(Image& img, int ox, int oy, int w, int h, float d, float spin, float thrust) {
    float sx = 0, sy = 0;
    DirectionStep(d, sx, sy);
    const Rgba wood{120, 90, 60}, roof{95, 70, 45}, iron{70, 70, 75};
    const float cx = float(ox) + float(w) / 2, foot = float(oy) + float(h) - 3;
    const float len = 13.0f, across = 7.0f;
    const float ax = -sy / 0.65f, ay = sx * 0.65f;
    Wheels(img, cx, foot, sx, sy, len, across, spin, Scale(wood, 0.7f));
    // The beam first: the roof hides its middle.
    const float shift = (thrust * 9.0f - 3.0f);
    const float bx0 = cx - (len + 3) * sx + shift * sx, by0 = foot - 9 - (len + 3) * sy + shift * sy;
    const float bx1 = cx + (len + 8) * sx + shift * sx, by1 = foot - 9 + (len + 8) * sy + shift * sy;
    img.Line(bx0, by0, bx1, by1, 3.4f, Scale(wood, 1.15f));
    LitDisc(img, bx1, by1, 2.6f, iron);
    // A pitched roof over four posts.
    std::vector<std::pair<float, float>> top;
    for (float s : {-1.0f, 1.0f})
        for (float t : {-1.0f, 1.0f}) {
            const float u = s < 0 ? t : -t;
            top.push_back({cx + s * len * sx + u * across * ax, foot - 16 + s * len * sy + u * across * ay * 0.5f});
        }
    for (const auto& p : top) img.Line(p.first, p.second, p.first, p.second + 10, 1.6f, Scale(wood, 0.75f));
    img.Polygon(top, roof);
    img.Line(cx - len * sx, foot - 21 - len * sy, cx + len * sx, foot - 21 + len * sy, 2.0f, Scale(roof, 1.3f));
    for (const auto& p : top) img.Line(p.first, p.second, cx + (p.first - cx) * 0.1f, foot - 21 + (p.second - foot + 16) * 0.1f, 1.0f, Scale(roof, 1.1f));
}

// The shadow of a frame: its opaque pixels flattened and sheared down to
// the right, in the multiply grey the view darkens the ground with.
void PaintShadow(const Image& frames, Image& shadows, int ox, int oy, int w, int h, int sox, int soy, int sw, int sh) {
    const int footY = oy + h - 2;
    for (int y = oy; y < oy + h; ++y)
        for (int x = ox; x < ox + w; ++x) {
            if (frames.Get(x, y).a < 128) continue;
            const int up = footY - y;
            const int tx = sox + (x - ox) + up / 2 + 2, ty = soy + sh - 4 - up / 3;
            if (tx >= sox && tx < sox + sw && ty >= soy && ty < soy + sh) shadows.Set(tx, ty, {90, 90, 100, 255});
        }
}

LcrFrame Frame(int ox, int oy, int w, int h) {
    LcrFrame fr;
    fr.left = uint32_t(ox);
    fr.top = uint32_t(oy);
    fr.right = uint32_t(ox + w - 1);
    fr.bottom = uint32_t(oy + h - 1);
    fr.hotX = uint32_t(ox + w / 2);
    fr.hotY = uint32_t(oy + h - 2);
    fr.parts = {{fr.left, fr.top, uint32_t(w), uint32_t(h)}};
    return fr;
}

template <class Paint>
bool WriteMachine(DataGenContext& ctx, std::string& list, const char* name, LcrFile& file, int frames, int w, int h,
                  Paint paint) {
    const int sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * frames, h * kDirections), shadows(sw * frames, sh * kDirections);
    file.texture = std::string(kTextures) + name + ".png";
    file.shadowTexture = std::string(kTextures) + name + "_s.png";
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < frames; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            paint(sheet, ox, oy, float(d), f);
            PaintShadow(sheet, shadows, ox, oy, w, h, sox, soy, sw, sh);
            LcrFrame fr = Frame(ox, oy, w, h);
            fr.shadow = {uint32_t(sox), uint32_t(soy), uint32_t(sw), uint32_t(sh)};
            fr.shadowAnchorX = uint32_t(ox + w / 2 - (w / 2 + 2));
            fr.shadowAnchorY = uint32_t(oy + h - 2 - (sh - 4));
            file.directions[size_t(d)].push_back(fr);
        }
    return WriteKeyedFigure(ctx, kFolder, std::string(name) + ".lcr", file, sheet, &shadows, list);
}

bool WriteTrebuchet(DataGenContext& ctx, std::string& list) {
    LcrFile file;
    file.typeCode = 21;
    // Slow: a step of 240416 / 60 ms covers about half a tile.
    file.speed = 60;
    file.frameRate = 8;
    file.classWords = {0, kFiringFrame, kReloadTicks};
    file.sequences = {{0, 1, kMove}, {0, 0, kStand}, {0, 1, kRoll},
                      {kThrowFirst, kThrowLast, kWork}, {kCollapseFirst, kTrebuchetFrames - 1, kCollapse}};
    return WriteMachine(ctx, list, "blide", file, kTrebuchetFrames, 56, 64, [](Image& img, int ox, int oy, float d, int f) {
        if (f < kThrowFirst) {
            PaintTrebuchet(img, ox, oy, 56, 64, d, float(f) * kPi / 4, 0.0f, 0.0f, false);
        } else if (f <= kThrowLast) {
            // Winding down to the firing frame, then the arm flies over.
            const int k = f - kThrowFirst;
            const float swing = f <= int(kFiringFrame) ? 0.0f : std::fmin(1.0f, float(f - int(kFiringFrame)) / 4.0f);
            const float wind = f <= int(kFiringFrame) ? 0.08f * float(k % 6) / 6.0f : 0.0f;
            PaintTrebuchet(img, ox, oy, 56, 64, d, 0.0f, std::fmax(0.0f, swing - wind), 0.0f, f < 17);
        } else {
            PaintTrebuchet(img, ox, oy, 56, 64, d, 0.0f, 0.5f, float(f - kCollapseFirst + 1) / 4.0f, false);
        }
    });
}

bool WriteRam(DataGenContext& ctx, std::string& list) {
    LcrFile file;
    file.typeCode = 22;
    file.speed = 90;
    file.frameRate = 6;
    file.sequences = {{0, 1, kMove}, {0, 0, kStand}, {0, 1, kRoll}, {kStrikeFirst, kStrikeLast, kWork}};
    return WriteMachine(ctx, list, "rammbock", file, kRamFrames, 48, 40, [](Image& img, int ox, int oy, float d, int f) {
        if (f < kStrikeFirst) {
            PaintRam(img, ox, oy, 48, 40, d, float(f) * kPi / 4, 0.0f);
            return;
        }
        // Drawn back slowly, driven home on the blow's frame.
        static const float kThrust[kStrikeLast - kStrikeFirst + 1] = {0.3f, 0.15f, 0.0f, 0.45f, 1.0f, 0.8f, 0.6f, 0.45f};
        static_assert(kBlowFrame - kStrikeFirst == 4);
        PaintRam(img, ox, oy, 48, 40, d, 0.0f, kThrust[f - kStrikeFirst]);
    });
}

// The gate leaf: frames 0..5 swing it from shut to open, 6..11 break it
// (whole, cracked, splitting, falling, down, the stumps).
constexpr int kGateFrames = 12, kGateW = 36, kGateH = 44, kBreakFirst = 6;

void PaintGate(Image& img, int ox, int oy, bool faceRight, int f) {
    const Rgba oak{125, 85, 45}, band{60, 60, 65};
    const float hinge = float(ox) + (faceRight ? 4.0f : float(kGateW) - 4.0f);
    const float out = faceRight ? 1.0f : -1.0f;
    const float foot = float(oy) + float(kGateH) - 3, top = float(oy) + 6;
    if (f < kBreakFirst) {
        // Seen edge on as it opens: the leaf narrows and leans back.
        const float open = float(f) / float(kBreakFirst - 1);
        const float width = 26.0f * (1.0f - 0.8f * open), rise = 13.0f * (1.0f - open) + 3.0f;
        const std::vector<std::pair<float, float>> leaf = {
            {hinge, top}, {hinge + out * width, top + rise}, {hinge + out * width, foot + rise * 0.1f}, {hinge, foot - rise * 0.4f}};
        img.Polygon(leaf, Scale(oak, 1.0f - 0.3f * open));
        for (float t : {0.25f, 0.7f}) {
            const float y0 = top + (foot - top) * t;
            img.Line(hinge, y0, hinge + out * width, y0 + rise * (1.0f - t * 0.5f), 1.6f, band);
        }
        img.Line(hinge, top, hinge, foot, 1.8f, Scale(oak, 0.6f));
        return;
    }
    // Breaking: the whole leaf, shut, splitting from the middle.
    const int k = f - kBreakFirst;
    const float gap = k < 2 ? 0.0f : float(k - 1) * 3.0f;
    const float drop = k < 3 ? 0.0f : float(k - 2) * 6.0f;
    for (int plank = 0; plank < 5; ++plank) {
        const float x0 = hinge + out * float(plank) * 5.2f + out * (plank >= 2 ? gap : 0.0f);
        const float y0 = top + float(plank) * 2.6f + (plank % 2 ? drop : drop * 0.6f);
        const float y1 = foot - (plank % 2 ? 0.0f : 2.0f);
        if (y0 + 2 >= y1) {
            img.Line(x0, y1 - 2, x0 + out * 5.0f, y1, 2.2f, Scale(oak, 0.6f)); // on the ground
            continue;
        }
        img.Line(x0 + out * 2.5f, y0, x0 + out * 2.5f, y1, 5.0f, Scale(oak, 1.0f - 0.06f * float(plank)));
    }
    if (k >= 1) // the crack
        img.Line(hinge + out * 11, top + 8, hinge + out * 13, foot - 6, 1.0f, {40, 25, 15, 255});
    if (k < 3) img.Line(hinge, top + 14, hinge + out * 26, top + 27, 1.6f, band);
}

bool WriteGate(DataGenContext& ctx, std::string& list) {
    LcrFile file;
    file.typeCode = 25;
    file.frameRate = 6;
    file.sequences = {{0, kBreakFirst - 1, kSwing}, {kBreakFirst, kGateFrames - 1, kBreak}};
    // Four lists: up (224 shows it), right (32), down (96), left (160). A
    // leaf hangs on the wall's near side, facing the way it opens.
    constexpr int kLists = 4;
    Image sheet(kGateW * kGateFrames, kGateH * kLists);
    file.texture = std::string(kTextures) + "stadttor.png";
    file.directions.resize(kLists);
    for (int d = 0; d < kLists; ++d)
        for (int f = 0; f < kGateFrames; ++f) {
            const int ox = f * kGateW, oy = d * kGateH;
            PaintGate(sheet, ox, oy, d == 1 || d == 2, f);
            file.directions[size_t(d)].push_back(Frame(ox, oy, kGateW, kGateH));
        }
    return WriteKeyedFigure(ctx, kFolder, "stadttor.lcr", file, sheet, nullptr, list);
}

} // namespace siegeart

bool WriteSiegeFigures(DataGenContext& ctx, std::string& list) {
    return siegeart::WriteTrebuchet(ctx, list) && siegeart::WriteRam(ctx, list) && siegeart::WriteGate(ctx, list);
}

} // namespace datagen
