// The tavern's and church's scenes: for each of the nineteen kinds a run
// of 8-bit bitmaps under "images/Gebaeude_innen/" (a sailor, an informant, a
// pirate, the priest with and without his altar, a captain, an arms dealer,
// a burglar, a traveller), and their frame counts and times in section
// "GebaeudeAni" of "scripts/animation.ini". A start kind walks its figure in
// from the side; a loop kind breathes and gestures; the priest lifts his
// hands, and bows to give thanks.
#include "DataGen.h"
#include "Image.h"
#include "townview/InteriorSceneKinds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;

// The bars round a scene frame a 280 x 160 box; a scene reaches from its
// place to the right bar and down to the lower one.
constexpr int kSceneRight = 132;
constexpr int kSceneBottom = 152;
// Written as the same FrameTime for each kind, so the length of a run follows from its frame
// count: 8 frames last 880 ms and the first kind's 14 last 1540 ms.
constexpr int kSceneFrameMs = 110;

enum class Who { Sailor, Informant, Pirate, Priest, Captain, Dealer, Burglar, Traveller };

struct KindArt {
    Who who;
    // Both the number of bitmaps written and the FramesAni value in the ini. SceneFrame also
    // spreads one full movement over it, so more frames make the movement finer and longer, not
    // repeated.
    int frames;
    bool start;     // walks in
    bool altar;
    bool thanks;    // the priest bows
    bool spits;
};

// The row number is the kind number: it picks the entry of kInteriorSceneKinds, the bitmap paths
// and the ini keys, so rows must keep their order. A row left out at the end would still compile
// as all zeros, with 0 frames and hence no bitmaps.
constexpr KindArt kKindArt[velmora::kInteriorSceneKindCount] = {
    {Who::Sailor, 14, true, false, false, false},    {Who::Sailor, 8, false, false, false, false},
    {Who::Informant, 8, true, false, false, false},  {Who::Informant, 8, false, false, false, false},
    {Who::Pirate, 8, true, false, false, false},     {Who::Pirate, 8, false, false, false, false},
    {Who::Priest, 10, false, false, false, false},   {Who::Priest, 8, false, false, true, false},
    {Who::Priest, 10, false, true, false, false},    {Who::Priest, 8, false, true, true, false},
    {Who::Sailor, 8, false, false, false, true},     {Who::Captain, 8, true, false, false, false},
    {Who::Captain, 8, false, false, false, false},   {Who::Dealer, 8, true, false, false, false},
    {Who::Dealer, 8, false, false, false, false},    {Who::Burglar, 8, true, false, false, false},
    {Who::Burglar, 8, false, false, false, false},   {Who::Traveller, 8, true, false, false, false},
    {Who::Traveller, 8, false, false, false, false},
};

// The switch names each enumerator and has no default; the empty colour at the end is reached only
// by a value outside Who.
Rgba CoatOf(Who who) {
    switch (who) {
    case Who::Sailor: return {50, 70, 120, 255};
    case Who::Informant: return {80, 80, 70, 255};
    case Who::Pirate: return {120, 30, 30, 255};
    case Who::Priest: return {30, 26, 30, 255};
    case Who::Captain: return {30, 40, 80, 255};
    case Who::Dealer: return {90, 70, 40, 255};
    case Who::Burglar: return {40, 40, 44, 255};
    case Who::Traveller: return {100, 90, 60, 255};
    }
    return {};
}

// Paints one frame from back to front: room, body, head, arm, dress, altar. Later shapes cover
// earlier ones, so the order of the calls is part of the picture. Nothing is carried from frame to
// frame; all movement comes from kind and frame.
Image SceneFrame(int kind, int frame, int w, int h) {
    const KindArt& art = kKindArt[kind];
    const bool church = art.who == Who::Priest;
    Image img(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The room behind: the tavern's panelling or the church's stone.
    img.VerticalGradient(0, 0, w, h, church ? Rgba{150, 144, 134, 255} : Rgba{96, 64, 38, 255},
                         church ? Rgba{100, 96, 90, 255} : Rgba{56, 36, 22, 255});
    for (int x = 0; x < w; x += church ? 30 : 22) img.Fill(x, 0, 1, h, church ? Rgba{120, 116, 108, 255} : Rgba{40, 26, 16, 255});
    // The last argument depends on the kind and not on the frame, so a whole run asks for the same
    // noise and the wall does not flicker behind the figure.
    img.Noise(0, 0, w, h, 0.06f, 3, 3000 + static_cast<uint32_t>(kind));
    if (church) {
        img.Polygon({{fw / 2 - 22, 8.0f}, {fw / 2 + 22, 8.0f}, {fw / 2 + 22, 60.0f}, {fw / 2 - 22, 60.0f}}, Rgba{80, 110, 190, 255});
        img.Line(fw / 2, 8.0f, fw / 2, 60.0f, 2.0f, Rgba{50, 40, 36, 255});
    } else {
        img.Fill(0, h - 34, w, 34, Rgba{110, 72, 38, 255});
        img.Bevel(0, h - 34, w, 6, 2, 0.3f, 0.4f);
    }
    const int frames = art.frames;
    // Runs from 0 on the first frame to exactly 1 on the last, so a walking figure ends on its
    // standing place; frame 3 of 8 gives 3/7, about 0.43. A single frame takes 0, as the division
    // would be by zero.
    const float t = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.0f;
    // A start kind walks in from the right; the others stand in the middle.
    float x = fw * 0.45f + (art.start ? (1.0f - t) * fw * 0.5f : 0.0f);
    // The dealer stands further left, since his two upright bars reach 50 pixels to the right of
    // x. In a frame 200 wide he walks from 160 to 80, the others from 190 to 90.
    if (art.who == Who::Dealer) x = fw * 0.4f + (art.start ? (1.0f - t) * fw * 0.4f : 0.0f);
    // In the tavern the feet stand 20 pixels up, inside the 34 pixel strip at the bottom, which is
    // already painted and so lies behind the figure.
    const float feet = fh - (church ? 6.0f : 20.0f);
    // One full sine wave per run, 0 at both ends, so a loop closes without a jump. It moves
    // shoulders, head and arm by up to 2 pixels while the feet stay where they are.
    const float breath = std::sin(t * 6.28318f) * 2.0f;
    // Half a sine wave: upright at both ends and lowest in the middle. With 8 frames the deepest
    // bow is on frames 3 and 4, about 13.6 of the 14 pixels.
    const float bow = art.thanks ? std::sin(t * 3.14159f) * 14.0f : 0.0f;
    const Rgba coat = CoatOf(art.who), skin{224, 182, 140, 255};
    img.Polygon({{x - 22, feet}, {x - 16, feet - 78 + breath}, {x + 16, feet - 78 + breath}, {x + 22, feet}}, coat);
    const float headX = x + bow * 0.6f + (art.spits ? std::sin(t * 3.14159f) * 8.0f : 0.0f);
    const float headY = feet - 92 + breath + bow;
    img.Disc(headX, headY, 13.0f, skin);
    // An arm: raised in blessing, lifting a mug, or at the side.
    const float lift = church && !art.thanks ? std::sin(t * 3.14159f) * 30.0f : std::sin(t * 6.28318f) * 6.0f;
    img.Line(x + 14, feet - 70 + breath, x + 30, feet - 40 - lift, 6.0f, coat);
    // What is worn on the head hangs on headX and headY and so follows breath, bow and spit. The
    // sailor's mug takes lift instead, which keeps it round the end of his arm.
    switch (art.who) {
    case Who::Sailor:
        img.Fill(static_cast<int>(x + 26), static_cast<int>(feet - 52 - lift), 12, 16, Rgba{150, 110, 60, 255});
        img.Polygon({{headX - 14, headY - 6}, {headX + 14, headY - 6}, {headX, headY - 20}}, Rgba{40, 50, 90, 255});
        break;
    case Who::Pirate:
        img.Fill(static_cast<int>(headX - 16), static_cast<int>(headY - 14), 32, 6, Rgba{20, 20, 20, 255});
        img.Disc(headX + 5, headY - 2, 3.0f, Rgba{20, 20, 20, 255});
        break;
    case Who::Captain:
        img.Fill(static_cast<int>(headX - 18), static_cast<int>(headY - 18), 36, 8, Rgba{20, 24, 50, 255});
        img.Fill(static_cast<int>(x - 4), static_cast<int>(feet - 70), 8, 4, Rgba{220, 190, 70, 255});
        break;
    case Who::Dealer:
        img.Line(x + 40, feet - 90, x + 40, feet, 2.5f, Rgba{200, 200, 210, 255});
        img.Line(x + 50, feet - 80, x + 50, feet, 2.5f, Rgba{200, 200, 210, 255});
        break;
    case Who::Burglar:
        img.Fill(static_cast<int>(headX - 14), static_cast<int>(headY - 4), 28, 6, Rgba{20, 20, 20, 255});
        break;
    case Who::Traveller:
        img.Line(x - 30, feet - 100, x - 26, feet, 3.0f, Rgba{110, 80, 40, 255});
        img.Fill(static_cast<int>(headX - 20), static_cast<int>(headY - 14), 40, 5, Rgba{90, 70, 40, 255});
        break;
    case Who::Informant:
        img.Polygon({{headX - 16, headY + 4}, {headX, headY - 18}, {headX + 16, headY + 4}}, Rgba{70, 70, 60, 255});
        // The hood's triangle has just covered the middle of the head, so a smaller disc of skin
        // goes on top to open the face again; it has to come after the polygon.
        img.Disc(headX, headY + 2, 8.0f, skin);
        break;
    case Who::Priest:
        img.Fill(static_cast<int>(x - 3), static_cast<int>(feet - 70 + breath), 6, 30, Rgba{230, 220, 200, 255});
        break;
    }
    // Painted after the priest, so the altar stands in front of him where they meet. In a frame
    // 200 wide it covers x 24 to 83, while his robe begins at 68. Its foot is 6 pixels above the
    // bottom, level with his feet.
    if (art.altar) {
        img.Fill(static_cast<int>(fw * 0.12f), static_cast<int>(fh - 46), static_cast<int>(fw * 0.3f), 40, Rgba{230, 226, 214, 255});
        img.Bevel(static_cast<int>(fw * 0.12f), static_cast<int>(fh - 46), static_cast<int>(fw * 0.3f), 40, 3, 0.3f, 0.4f);
        img.Fill(static_cast<int>(fw * 0.27f) - 3, static_cast<int>(fh - 76), 6, 30, Rgba{210, 170, 60, 255});
    }
    // Flies in the second half of the run, away from the moving head. With 8 frames it shows on
    // frames 5, 6 and 7, at 30, 36 and 42 pixels right of the head's centre and 10, 14 and 18
    // below it.
    if (art.spits && frame > art.frames / 2)
        img.Disc(headX + 24 + (frame - art.frames / 2) * 6.0f, headY + 6 + (frame - art.frames / 2) * 4.0f, 2.5f,
                 Rgba{230, 230, 220, 255});
    return img;
}

// One palette for every scene: a 6 x 6 x 6 colour cube, and 40 grey steps
// for the stone, the plaster and the altar, which the cube would tint.
constexpr int kSceneCube = 216;
// The cube's 216 entries and these 40 fill the 256 colours of an 8-bit bitmap exactly; a change to
// one count needs the opposite change to the other.
constexpr int kSceneGreys = 40;

// Finds the palette entry by arithmetic instead of a search, so it must stay the inverse of
// ScenePaletteColour. Alpha is ignored.
uint8_t ScenePaletteIndex(Rgba c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // Channels less than 24 apart count as grey. The church wall {150, 144, 134} averages 142,
    // which rounds to step 22 and index 238; the palette holds grey 143 there.
    if (hi - lo < 24) return static_cast<uint8_t>(kSceneCube + ((c.r + c.g + c.b) / 3 * (kSceneGreys - 1) + 127) / 255);
    // Rounds 0..255 to the nearest of six levels 51 apart. The pirate's coat {120, 30, 30} gives
    // levels 2, 1, 1, so index 79, which shows as {102, 51, 51}.
    auto level = [](int v) { return (v * 5 + 127) / 255; };
    return static_cast<uint8_t>(level(c.r) * 36 + level(c.g) * 6 + level(c.b));
}

// Gives 0x00RRGGBB. Written low byte first by u32, this becomes the blue, green, red, zero order
// of a BMP colour table.
uint32_t ScenePaletteColour(int i) {
    if (i >= kSceneCube) return static_cast<uint32_t>((i - kSceneCube) * 255 / (kSceneGreys - 1)) * 0x010101u;
    return static_cast<uint32_t>(i / 36 * 51) << 16 | static_cast<uint32_t>(i / 6 % 6 * 51) << 8 | static_cast<uint32_t>(i % 6 * 51);
}

std::vector<uint8_t> SceneBmp(const Image& img) {
    const int w = img.Width(), h = img.Height();
    // BMP rows take a multiple of 4 bytes: a width of 130 gives a stride of 132.
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    // The pixels follow the 14 byte file header, the 40 byte info header and 256 colours of 4
    // bytes, at 1078. The u16 and u32 calls below must add up to this offset.
    const uint32_t pixelsAt = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(pixelsAt + static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    u32(0);
    u32(pixelsAt);
    u32(40);
    u32(static_cast<uint32_t>(w));
    // A positive height means the rows are stored bottom up, which is why the pixel loop below
    // starts at h - 1.
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(8);
    u32(0);
    u32(static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    for (int i = 0; i < 256; ++i) u32(ScenePaletteColour(i));
    for (int y = h - 1; y >= 0; --y) {
        const size_t start = b.size();
        for (int x = 0; x < w; ++x) b.push_back(ScenePaletteIndex(img.Get(x, y)));
        // Fills the row up to the stride with zero bytes; at a width already divisible by 4 it
        // adds nothing.
        b.resize(start + stride, 0);
    }
    return b;
}

bool GenerateInteriorScenes(datagen::DataGenContext& ctx) {
    std::string ini = "; The tavern's and church's scenes: frames and milliseconds per frame of each kind.\r\n"
                      "[GebaeudeAni]\r\nAnims = " + std::to_string(velmora::kInteriorSceneKindCount) + "\r\n";
    for (int kind = 0; kind < velmora::kInteriorSceneKindCount; ++kind) {
        const velmora::InteriorSceneKind& k = velmora::kInteriorSceneKinds[kind];
        // The place must lie left of and above the two bars, or the size would not be positive. A
        // place at -60, -40 would give a picture of 192 x 192.
        const int w = kSceneRight - k.dx, h = kSceneBottom - k.dy;
        for (int f = 0; f < kKindArt[kind].frames; ++f)
            if (!ctx.WriteBinary(velmora::InteriorSceneFramePath(kind, f), SceneBmp(SceneFrame(kind, f, w, h)))) return false;
        // The count comes from the same row as the bitmaps just written, so the two agree; kind 0
        // gives "FramesAni0 = 14" and "FrameTime0 = 110".
        ini += "FramesAni" + std::to_string(kind) + " = " + std::to_string(kKindArt[kind].frames) + "\r\nFrameTime" +
               std::to_string(kind) + " = " + std::to_string(kSceneFrameMs) + "\r\n";
    }
    // Reached only when each bitmap has been written; a failed write returns before the section is
    // added.
    ctx.AddToFile("scripts/animation.ini", ini + "\r\n");
    return true;
}

} // namespace

VELMORA_DATAGEN("interior scenes", 41, GenerateInteriorScenes);
