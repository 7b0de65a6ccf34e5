// The animals' creature files. Each file is one variant of its class: a
// sheet of frames (a row per direction, a column per frame), a sheet of
// shadows for the land animals and birds, the class's sequences and the
// parameter record of its class chunk.
//
// Four-legged animals, frames per direction: walking 0..3, lying down
// 4..5, resting 6..7, standing up 8..9, running 10..13, breaking into a run
// 14..15, slowing to a walk 16..17 and, for the forest animals, lowering the
// head to graze 18..21 (raised by playing them back).
#include "GenCreatureAnimals.h"

#include "DataGen.h"
#include "FigureFiles.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

// Folder for the .lcr files; WriteAnimalFile hands it to WriteKeyedFigure separately from the file
// name.
constexpr const char* kAnimalFolder = "iso/creatures/";
constexpr const char* kAnimalTextures = "iso/creatures/tex/";
// The direction number is both the row in every sheet and the eighth of a turn in BeastHeading, so
// rows and angles have to keep the same order.
constexpr int kAnimalDirections = 8;
constexpr float kAnimalPi = 3.14159265f;
// A print-frame slot the animal never shows.
constexpr uint32_t kNoPrint = 0xFFFF;

// Sequence ids of the animals (the play mode travels in the sequence byte).
constexpr uint32_t kSeqGlide = 0, kSeqStand = 1, kSeqWalk = 2, kSeqRest = 3, kSeqLieDown = 5, kSeqStandUp = 7,
                   kSeqStartRun = 9, kSeqStopRun = 10, kSeqRun = 11, kSeqGraze = 14;

// What a frame shows of a four-legged animal.
struct BeastPose {
    float stride = 0;  // leg swing, -1..1
    float lying = 0;   // 0 standing .. 1 lying
    // 0 holds the head 1.2 head radii above the body line, 0.5 level with it, 1 the same distance
    // below.
    float headDown = 0;
    float stretch = 0; // running: longer, lower
};

// Measurements, colours and file words of one animal. The tables fill it by position, so a field
// added or moved here shifts every row that follows it.
struct Beast {
    const char* file;
    uint32_t typeCode, variant;
    Rgba body, trim;
    int width, height;
    // PaintBeast sets the body from -bodyLength to +bodyLength around its middle, so this is half
    // the trunk, without the radius added at each end.
    float bodyLength, bodyRadius, legLength, headRadius;
    bool twoLegs; // hens
    // These decide which sequences a file lists. Only grazes also changes the sheet, adding frames
    // 18 to 21; the rest and run frames are painted either way.
    bool rests, runs, grazes;
    uint32_t speed, frameRate;
    uint32_t counterBase, counterRange;
    // Third and fourth class words of a beast. WriteRat leaves them out, which is why its row has
    // zeros here.
    uint32_t printKind, footSpread;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Beast>& Beasts() {
    static const std::vector<Beast> beasts = {
        // In the streets: a dog, a pig and a hen.
        {"stadttier", 17, 0, {150, 110, 70}, {90, 60, 35}, 26, 20, 6.0f, 3.2f, 5.0f, 2.8f, false, true, true, false, 220,
         8, 40, 30, 0, 3},
        {"stadttier_schwein", 17, 1, {235, 175, 165}, {205, 135, 125}, 28, 20, 6.5f, 4.2f, 3.5f, 3.0f, false, true, false,
         false, 150, 6, 50, 30, 0, 4},
        {"stadttier_huhn", 17, 2, {240, 236, 225}, {200, 40, 30}, 16, 16, 2.5f, 2.6f, 3.0f, 1.7f, true, false, true, false,
         120, 10, 30, 20, 0, 1},
        // Before the walls: a deer and a boar.
        {"waldtier", 16, 0, {160, 105, 55}, {235, 225, 205}, 34, 30, 8.0f, 3.6f, 9.0f, 3.0f, false, true, true, true, 500,
         10, 50, 40, 1, 4},
        {"waldtier_keiler", 16, 1, {75, 60, 50}, {40, 32, 28}, 30, 22, 7.0f, 4.2f, 4.5f, 3.2f, false, true, true, true, 380,
         8, 50, 40, 1, 4},
    };
    return beasts;
}

// Light falls from the upper left: a pixel 2 left of and 2 above the centre of a disc of radius 4
// gets 1 + 0.35 * 4 / 8 = 1.175. The limits matter on tiny discs such as the rat's muzzle, whose
// rim lies far out relative to their size.
Rgba BeastLit(Rgba c, float x, float y, float cx, float cy, float size) {
    const float k = 1.0f + 0.35f * ((cx - x) + (cy - y)) / size;
    return Scale(c, std::fmax(0.45f, std::fmin(1.4f, k)));
}

// A shaded disc with a soft rim one pixel wide. With radius 3.2, coverage is full up to a distance
// of 2.7, a half at 3.2 and nothing at 3.7; the loops run a pixel wider so that the rim is not cut
// off.
void BeastDisc(Image& img, float cx, float cy, float r, Rgba c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d <= r + 0.5f)
                img.Blend(x, y, BeastLit(c, float(x), float(y), cx, cy, r * 2.0f), std::fmin(1.0f, r + 0.5f - d));
        }
}

// The unit step of direction d (eighths, 0 up, clockwise) on the flattened ground.
void BeastHeading(int d, float& sx, float& sy) {
    const float a = float(d) * 2.0f * kAnimalPi / float(kAnimalDirections);
    sx = std::sin(a);
    // Screen rows grow downwards, hence the minus that makes direction 0 point up. Direction 2
    // gives (1, 0) and direction 1 about (0.71, -0.46).
    sy = -std::cos(a) * 0.65f;
}

// Paints one frame into the cell whose top left corner is (ox, oy). Legs come first, then body,
// neck, head and tail, so each part covers the joint of the one before.
void PaintBeast(Image& img, int ox, int oy, const Beast& b, int d, const BeastPose& p) {
    float sx = 0, sy = 0;
    BeastHeading(d, sx, sy);
    // The feet stand two pixels above the cell's lower edge. The hot spot and the shadow both
    // count from that row, so it can't move alone.
    const float cx = float(ox) + float(b.width) / 2, foot = float(oy) + float(b.height) - 2;
    const float len = b.bodyLength * (1.0f + 0.25f * p.stretch);
    // Lying down takes away four fifths of the leg and the body sinks with it: the deer's 9 pixels
    // become 1.8, and its body line drops from about 11 pixels above the foot to 4.
    const float legs = b.legLength * (1.0f - 0.8f * p.lying) * (1.0f - 0.15f * p.stretch);
    const float bodyY = foot - legs - b.bodyRadius * 0.6f;
    // 1 when the animal faces up or down, 0 when it is seen from the side. It spreads the leg
    // pairs to 1.68 pixels off the middle in the first case and draws them in to 0.48 in the
    // second.
    const float across = 1.0f - std::fabs(sx);
    const Rgba legColour = Scale(b.body, 0.65f);
    // A half-lying frame still shows its shortened legs; a fully lying one hides them under the
    // body.
    if (p.lying < 0.9f) {
        const int count = b.twoLegs ? 2 : 4;
        for (int leg = 0; leg < count; ++leg) {
            const float along = b.twoLegs ? 0.0f : (leg < 2 ? 0.65f : -0.65f) * len;
            const float side = (leg % 2 ? 1.2f : -1.2f) * (0.4f + across);
            const float lx = cx + along * sx + side, ly = bodyY + along * sy;
            // Legs 0 and 1 are the front pair, 2 and 3 the hind pair, so 0 and 3 are diagonal and
            // swing together against the other two. A hen's two legs simply swing opposite ways.
            // The reach is 2 pixels at a walk and 4 at full stretch.
            const float swing = ((leg == 0 || leg == 3) ? p.stride : -p.stride) * (2.0f + 2.0f * p.stretch);
            img.Line(lx, ly, lx + swing * sx, foot + along * sy * 0.3f, b.twoLegs ? 1.0f : 1.7f,
                     b.twoLegs ? Rgba{215, 160, 40} : legColour);
        }
    }
    // Seven overlapping discs from rump to chest make the trunk; each is shaded on its own.
    for (int i = -3; i <= 3; ++i) {
        const float t = float(i) / 3.0f;
        BeastDisc(img, cx + t * len * sx, bodyY + t * len * sy, b.bodyRadius, b.body);
    }
    // The head: forward and up, or down to the grass.
    const float reach = 1.3f * len;
    const float hx = cx + reach * sx, hy = bodyY + reach * sy - b.headRadius * (1.2f - 2.4f * p.headDown);
    img.Line(cx + 0.7f * len * sx, bodyY + 0.7f * len * sy, hx, hy, b.headRadius, b.body);
    BeastDisc(img, hx, hy, b.headRadius, Scale(b.body, 1.05f));
    if (b.twoLegs) {
        img.Fill(int(hx - 0.5f), int(hy - b.headRadius - 1), 2, 2, b.trim); // the comb
        img.Fill(int(hx + sx * b.headRadius), int(hy), 1, 1, {220, 170, 40});
    } else {
        BeastDisc(img, hx + 0.6f * b.headRadius * sx, hy + 0.5f, b.headRadius * 0.45f, b.trim);
    }
    // The tail, and the deer's antlers.
    img.Line(cx - len * sx, bodyY - len * sy, cx - 1.5f * len * sx, bodyY - 1.5f * len * sy - 2, 1.0f,
             Scale(b.trim, 0.8f));
    // The antlers hang on the deer's type and variant numbers, so renumbering its row in Beasts
    // would take them away or give them to another animal.
    if (b.typeCode == 16 && b.variant == 0) {
        img.Line(hx, hy - b.headRadius, hx - 2, hy - b.headRadius - 5, 0.9f, {110, 85, 55});
        img.Line(hx, hy - b.headRadius, hx + 2, hy - b.headRadius - 5, 0.9f, {110, 85, 55});
    }
}

// Turns a frame number into a pose and so fixes the frame layout that the sequences in WriteBeast
// refer to; the two have to change together. The last branch takes everything from 18 up, where
// the head sinks by quarters: 0.25 at frame 18, 1 at frame 21.
BeastPose PoseOf(int f) {
    BeastPose p;
    // Four steps of a sine: 0, 1, 0, -1. Frame 0 has the legs in line, which lets it serve as the
    // standing picture too.
    const auto stride = [](int k) { return std::sin(float(k) * 2.0f * kAnimalPi / 4.0f); };
    if (f < 4) p.stride = stride(f);
    else if (f < 6) p.lying = f == 4 ? 0.5f : 1.0f;
    else if (f < 8) p.lying = 1.0f, p.headDown = f == 7 ? 0.3f : 0.0f;
    else if (f < 10) p.lying = f == 8 ? 1.0f : 0.5f;
    else if (f < 14) p.stride = stride(f - 10), p.stretch = 1.0f;
    else if (f < 16) p.stride = stride(f - 14), p.stretch = f == 14 ? 0.5f : 1.0f;
    else if (f < 18) p.stride = stride(f - 16), p.stretch = f == 16 ? 1.0f : 0.5f;
    else p.headDown = float(f - 17) / 4.0f;
    return p;
}

// The shadow of a frame: the figure's opaque pixels flattened and sheared
// down to the right.
void PaintAnimalShadow(const Image& frames, Image& shadows, int ox, int oy, int w, int h, int sox, int soy, int sh,
                       int lift) {
    // The row of the feet, from which heights are measured; both callers pass a lift of 0.
    const int footY = oy + h - 2 + lift;
    for (int y = oy; y < oy + h; ++y)
        for (int x = ox; x < ox + w; ++x) {
            // Reads the pixels already painted, so the figure has to be in its cell before its
            // shadow is made. Faint rim pixels cast none.
            if (frames.Get(x, y).a < 128) continue;
            const int up = footY - y;
            // Each two rows of height move the shadow one pixel right, each three move it one up.
            // For the deer, 30 high with a shadow cell of 16, the foot row lands on row 12 and the
            // cell's top row on row 3, 14 pixels further right.
            const int tx = sox + (x - ox) + up / 2 + 2, ty = soy + sh - 4 - up / 3;
            // The right edge needs no test: the furthest pixel lands at w + h / 2, and the callers
            // make the shadow cell four pixels wider than that.
            if (tx >= sox && ty >= soy && ty < soy + sh) shadows.Set(tx, ty, {90, 90, 100, 255});
        }
}

// Right and bottom are the last pixels inside the cell, while the single part holds a width and
// height. For the dog's frame 2 in direction 1 this gives 52 to 77 across, 20 to 39 down and, with
// hotY 18, a hot spot at (65, 38).
LcrFrame FrameAt(int ox, int oy, int w, int h, int hotY) {
    LcrFrame fr;
    fr.left = uint32_t(ox);
    fr.top = uint32_t(oy);
    fr.right = uint32_t(ox + w - 1);
    fr.bottom = uint32_t(oy + h - 1);
    fr.hotX = uint32_t(ox + w / 2);
    fr.hotY = uint32_t(oy + hotY);
    fr.parts = {{fr.left, fr.top, uint32_t(w), uint32_t(h)}};
    return fr;
}

// All names come from the one base name: the .lcr file, its .png and, where there are shadows, the
// _s.png. A null shadow sheet, as for fish, leaves the shadow name unset.
bool WriteAnimalFile(DataGenContext& ctx, const char* file, LcrFile& lcr, const Image& sheet, const Image* shadows,
                     std::string& list) {
    lcr.texture = std::string(kAnimalTextures) + file + ".png";
    if (shadows) lcr.shadowTexture = std::string(kAnimalTextures) + file + "_s.png";
    return WriteKeyedFigure(ctx, kAnimalFolder, std::string(file) + ".lcr", lcr, sheet, shadows, list);
}

bool WriteBeast(DataGenContext& ctx, const Beast& b, std::string& list) {
    const int frames = b.grazes ? 22 : 18;
    // The shadow cell is wider by half the figure's height for the slant and only a third as high,
    // plus a margin, matching the slopes in PaintAnimalShadow.
    const int w = b.width, h = b.height, sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * frames, h * kAnimalDirections), shadows(sw * frames, sh * kAnimalDirections);
    LcrFile lcr;
    lcr.typeCode = b.typeCode;
    lcr.variant = b.variant;
    lcr.speed = b.speed;
    lcr.frameRate = b.frameRate;
    // Each entry is first frame, last frame and id. Gliding shares the walking frames, and
    // standing is frame 0 alone.
    lcr.sequences = {{0, 3, kSeqGlide}, {0, 0, kSeqStand}, {0, 3, kSeqWalk}};
    if (b.rests)
        for (const LcrSequence& s : {LcrSequence{6, 7, kSeqRest}, LcrSequence{4, 5, kSeqLieDown},
                                     LcrSequence{8, 9, kSeqStandUp}})
            lcr.sequences.push_back(s);
    if (b.runs)
        for (const LcrSequence& s : {LcrSequence{10, 13, kSeqRun}, LcrSequence{14, 15, kSeqStartRun},
                                     LcrSequence{16, 17, kSeqStopRun}})
            lcr.sequences.push_back(s);
    if (b.grazes) lcr.sequences.push_back({18, 21, kSeqGraze});
    // Counter, prints (the left foot on the second walking and running
    // frame, the right on the fourth), then the four print lists.
    lcr.classWords = {b.counterBase, b.counterRange, b.printKind, b.footSpread};
    // The numbers are frames within a direction: 1 and 11 have the stride at one extreme, 3 and 13
    // at the other. Every beast gets the same lists; for the pig, which lists no run, 11 and 13
    // belong to no sequence.
    const uint32_t lists[4][4] = {{1, 11, kNoPrint, kNoPrint},
                                  {kNoPrint, kNoPrint, kNoPrint, kNoPrint},
                                  {kNoPrint, kNoPrint, kNoPrint, kNoPrint},
                                  {3, 13, kNoPrint, kNoPrint}};
    for (const auto& l : lists) lcr.classWords.insert(lcr.classWords.end(), l, l + 4);
    lcr.directions.resize(kAnimalDirections);
    for (int d = 0; d < kAnimalDirections; ++d)
        for (int f = 0; f < frames; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            // The order matters, as the shadow is taken from the pixels PaintBeast has just set.
            PaintBeast(sheet, ox, oy, b, d, PoseOf(f));
            PaintAnimalShadow(sheet, shadows, ox, oy, w, h, sox, soy, sh, 0);
            LcrFrame fr = FrameAt(ox, oy, w, h, h - 2);
            fr.shadow = {uint32_t(sox), uint32_t(soy), uint32_t(sw), uint32_t(sh)};
            // In its own cell the shadow of the foot lies at column w / 2 + 2 and row sh - 4.
            // Taking these from the foot's place in the sheet gives the anchor, so the offsets
            // here and in PaintAnimalShadow belong together.
            fr.shadowAnchorX = uint32_t(ox + w / 2 - (w / 2 + 2));
            fr.shadowAnchorY = uint32_t(oy + h - 2 - (sh - 4));
            lcr.directions[size_t(d)].push_back(fr);
        }
    return WriteAnimalFile(ctx, b.file, lcr, sheet, &shadows, list);
}

// The plague rat: small, dark, quick; four walking frames.
bool WriteRat(DataGenContext& ctx, std::string& list) {
    // A Beast only so that PaintBeast can draw it. With no resting, running or grazing the sheet
    // stops at frame 3, and PoseOf yields nothing but walking poses.
    const Beast rat{"pestratte", 26, 0, {80, 70, 60}, {170, 120, 115}, 14, 10, 3.0f, 1.9f, 1.0f, 1.4f, false, false, false,
                    false, 400, 12, 30, 20, 0, 0};
    const int w = rat.width, h = rat.height, sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * 4, h * kAnimalDirections), shadows(sw * 4, sh * kAnimalDirections);
    LcrFile lcr;
    lcr.typeCode = rat.typeCode;
    lcr.speed = rat.speed;
    lcr.frameRate = rat.frameRate;
    lcr.sequences = {{0, 3, kSeqGlide}, {0, 0, kSeqStand}, {0, 3, kSeqWalk}};
    lcr.classWords = {rat.counterBase, rat.counterRange};
    lcr.directions.resize(kAnimalDirections);
    for (int d = 0; d < kAnimalDirections; ++d)
        for (int f = 0; f < 4; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            PaintBeast(sheet, ox, oy, rat, d, PoseOf(f));
            PaintAnimalShadow(sheet, shadows, ox, oy, w, h, sox, soy, sh, 0);
            LcrFrame fr = FrameAt(ox, oy, w, h, h - 2);
            fr.shadow = {uint32_t(sox), uint32_t(soy), uint32_t(sw), uint32_t(sh)};
            // The same sum as in WriteBeast, with w / 2 cancelled out.
            fr.shadowAnchorX = uint32_t(ox - 2);
            fr.shadowAnchorY = uint32_t(oy + h - 2 - (sh - 4));
            lcr.directions[size_t(d)].push_back(fr);
        }
    return WriteAnimalFile(ctx, rat.file, lcr, sheet, &shadows, list);
}

// Gulls: gliding on still wings (frames 0..1), flapping up (2..5, held at
// the top, then played back down). The shadow is a small grey shape; the
// game lifts the bird by its altitude above it.
struct Gull {
    const char* file;
    uint32_t variant;
    Rgba body, wing;
    // Reach of one wing from the middle of the body, not from tip to tip.
    float span;
    uint32_t altitudeBase, altitudeRange;
};

void PaintGull(Image& img, int ox, int oy, int w, int h, const Gull& g, int d, int f) {
    float sx = 0, sy = 0;
    BeastHeading(d, sx, sy);
    const float cx = float(ox) + float(w) / 2, cy = float(oy) + float(h) / 2;
    // Wing tips: raised by the flap, swept back a little.
    static const float kLift[6] = {0.1f, -0.1f, 0.4f, 0.9f, 0.3f, -0.5f};
    // The frame number picks the lift, so it must stay within 0 to 5. With a span of 11, frame 3
    // raises the tips by about 5 pixels and frame 5 drops them by 2.75.
    const float lift = kLift[f] * g.span * 0.5f;
    // A quarter turn on the flattened ground: the 0.65 is taken out of sy and put into the other
    // axis. Flying up the screen gives (1, 0), flying right (0, 0.65).
    const float px = -sy / 0.65f, py = sx * 0.65f; // across the heading
    for (int side = -1; side <= 1; side += 2) {
        const float tipX = cx + side * px * g.span - sx * 2, tipY = cy + side * py * g.span - lift - sy * 2;
        // The elbow is halfway out but already has 0.6 of the lift, which bends the wing instead
        // of leaving it a straight line.
        const float elbowX = cx + side * px * g.span * 0.5f, elbowY = cy + side * py * g.span * 0.5f - lift * 0.6f;
        img.Line(cx, cy, elbowX, elbowY, 2.2f, g.wing);
        img.Line(elbowX, elbowY, tipX, tipY, 1.6f, g.wing);
        img.Line(tipX - side * px, tipY - side * py, tipX, tipY, 1.2f, {40, 40, 45});
    }
    // Painted after the wings, so that the body covers their roots.
    for (int i = -2; i <= 2; ++i) BeastDisc(img, cx + float(i) * sx * 1.3f, cy + float(i) * sy * 1.3f, 1.8f, g.body);
    BeastDisc(img, cx + sx * 3.5f, cy + sy * 3.5f, 1.5f, g.body);
    img.Fill(int(cx + sx * 5.0f), int(cy + sy * 5.0f), 1, 1, {230, 180, 40});
}

bool WriteGull(DataGenContext& ctx, const Gull& g, std::string& list) {
    constexpr int kFrames = 6, w = 30, h = 22;
    Image sheet(w * kFrames, h * kAnimalDirections), shadows(w * kFrames, h * kAnimalDirections);
    LcrFile lcr;
    lcr.typeCode = 15;
    lcr.variant = g.variant;
    lcr.speed = 700;
    lcr.frameRate = 8;
    // The flapping sequence uses id 1, the number that is kSeqStand for the walking animals.
    lcr.sequences = {{0, 1, kSeqGlide}, {2, 5, 1}};
    // Altitude base and range, the frame count above which it flaps,
    // counter base and range.
    lcr.classWords = {g.altitudeBase, g.altitudeRange, 2, 30, 20};
    lcr.directions.resize(kAnimalDirections);
    for (int d = 0; d < kAnimalDirections; ++d)
        for (int f = 0; f < kFrames; ++f) {
            const int ox = f * w, oy = d * h;
            PaintGull(sheet, ox, oy, w, h, g, d, f);
            for (int y = oy; y < oy + h; ++y)
                for (int x = ox; x < ox + w; ++x)
                    if (sheet.Get(x, y).a >= 128) shadows.Set(x, y, {90, 90, 100, 255});
            // The hot spot is the middle of the cell, where PaintGull centres the body, since a
            // bird has no foot line.
            LcrFrame fr = FrameAt(ox, oy, w, h, h / 2);
            fr.shadow = {uint32_t(ox), uint32_t(oy), uint32_t(w), uint32_t(h)};
            // The shadow cell has the size and layout of the figure's cell and holds its outline
            // unslanted, so the two corners simply coincide.
            fr.shadowAnchorX = uint32_t(ox);
            fr.shadowAnchorY = uint32_t(oy);
            lcr.directions[size_t(d)].push_back(fr);
        }
    return WriteAnimalFile(ctx, g.file, lcr, sheet, &shadows, list);
}

// Fish: dark shapes under the water, their tails beating (four frames).
bool WriteFish(DataGenContext& ctx, const char* file, uint32_t variant, float size, std::string& list) {
    constexpr int kFrames = 4, w = 24, h = 16;
    Image sheet(w * kFrames, h * kAnimalDirections);
    LcrFile lcr;
    lcr.typeCode = 27;
    lcr.variant = variant;
    lcr.speed = 160;
    lcr.frameRate = 6;
    lcr.sequences = {{0, 3, kSeqWalk}};
    lcr.classWords = {40, 30};
    lcr.directions.resize(kAnimalDirections);
    const Rgba dark{30, 40, 48};
    for (int d = 0; d < kAnimalDirections; ++d)
        for (int f = 0; f < kFrames; ++f) {
            const int ox = f * w, oy = d * h;
            float sx = 0, sy = 0;
            BeastHeading(d, sx, sy);
            const float cx = float(ox) + float(w) / 2, cy = float(oy) + float(h) / 2;
            // Sideways sweep of the tail over the four frames: 0, 2, 0, -2 pixels.
            const float beat = std::sin(float(f) * kAnimalPi / 2.0f) * 2.0f;
            for (int i = -3; i <= 3; ++i) {
                const float t = float(i) / 3.0f;
                // The discs shrink to half towards both ends, for the small fish from a radius of
                // 1.75 to 0.875, which gives the tapered shape.
                BeastDisc(sheet, cx + t * size * sx, cy + t * size * sy, size * 0.35f * (1.0f - 0.5f * std::fabs(t)), dark);
            }
            const float tailX = cx - 1.5f * size * sx, tailY = cy - 1.5f * size * sy;
            // Only the far end of the tail moves, at right angles to the heading, so it stays
            // joined to the body.
            sheet.Line(cx - size * sx, cy - size * sy, tailX - sy * beat, tailY + sx * beat, 2.0f, dark);
            lcr.directions[size_t(d)].push_back(FrameAt(ox, oy, w, h, h / 2));
        }
    return WriteAnimalFile(ctx, file, lcr, sheet, nullptr, list);
}

} // namespace

// The names enter the list in the order of these calls. The first figure that can't be written
// ends the work with false, and those after it are not attempted.
bool WriteAnimalFigures(DataGenContext& ctx, std::string& list) {
    for (const Beast& b : Beasts())
        if (!WriteBeast(ctx, b, list)) return false;
    if (!WriteRat(ctx, list)) return false;
    const Gull gulls[] = {{"moewe", 0, {245, 245, 240}, {190, 195, 200}, 11.0f, 50, 90},
                          {"moewe_grau", 1, {225, 225, 222}, {120, 125, 135}, 12.0f, 70, 100}};
    for (const Gull& g : gulls)
        if (!WriteGull(ctx, g, list)) return false;
    return WriteFish(ctx, "fisch", 0, 5.0f, list) && WriteFish(ctx, "fisch_gross", 1, 7.0f, list);
}

} // namespace datagen
