// The tavern window's pictures and settings, in
// "scripts/BuildingParchment.ini":
// - texture list 31000: the portraits of the persons one meets in the
//   tavern (31007 informant, 31008 captain, 31009 sailor, 31010 pirate,
//   31011 the arms dealer and the other guests, 31099 thief, 31100
//   traveller), each a smoky tavern corner with its person standing where
//   the animated figure plays, so that the portrait reads whole when the
//   figures are off; and 31015, the captain's three skill icons (compass,
//   sabre, purse); 31016, the informant's lamp flickering, and 31017, the
//   smoke curling from the pipe the captain laid on the shelf, four frames
//   each; 31062 and 31063, the cathedral's nave before and after its
//   enlargement (the altar stands in the second), with the priest where his
//   scenes play, for the church window;
// - "ANIM6" and "ANIM11": those two loops, which run on the informant's
//   and the captain's pages beside the figure;
// - section "Kneipeparchment": the action button's and the quantity row's
//   places, the icons of the ship block and the captain, and the number of
//   its table ("Chart1", the arms dealer's columns);
// - "Chart1": five columns.
#include "DataGen.h"
#include "Image.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;

constexpr const char* kTavernScript = "./scripts/BuildingParchment.ini";
constexpr int kTavernList = 31000;
// A portrait spans the bars round the figure: 280 x 160.
constexpr int kPortraitW = 280;
constexpr int kPortraitH = 160;
constexpr int kSkillsId = 31015;
constexpr int kSkillIcon = 16;
constexpr int kTavernChart = 1;
// The two small loops beside the figure: four frames each, a new one every
// 180 ms, in the sections the window reads them from.
constexpr int kLampId = 31016;
constexpr int kPipeId = 31017;
constexpr int kLoopFrames = 4;
constexpr int kLoopStepMs = 180;
constexpr int kLampW = 40, kLampH = 48;
constexpr int kPipeW = 48, kPipeH = 40;
constexpr int kInformantSection = 6;
constexpr int kCaptainSection = 11;
// The shipyard's icons, shared by the building windows.
constexpr int kGoodsIcon = 32003;
constexpr int kCrewIcon = 32020;
constexpr int kHullIcon = 32024;
constexpr int kCaptainIcon = 32012;
constexpr int kTavernActionWidth = 176;
constexpr int kTavernPaperWidth = 425;

struct Portrait {
    int id;
    const char* file;
    int holeX, holeY;  // where the figure's frames take over
    Rgba coat;
    bool hat;
    bool beard;
};

// The cathedral's nave: the priest's scenes fill all but the right and
// lower strips of it, from its top-left corner.
constexpr int kNaveId = 31062;
constexpr int kEnlargedNaveId = 31063;
constexpr int kPriestSceneW = 272;
constexpr int kPriestSceneH = 152;

constexpr Portrait kPortraits[] = {
    {31007, "textures/buildings/tavern_informant.png", 50, 13, {80, 80, 70, 255}, true, false},
    {31008, "textures/buildings/tavern_captain.png", 0, 0, {30, 40, 80, 255}, true, true},
    {31009, "textures/buildings/tavern_sailor.png", 31, 0, {50, 70, 120, 255}, false, true},
    {31010, "textures/buildings/tavern_pirate.png", 43, 8, {120, 30, 30, 255}, true, true},
    {31011, "textures/buildings/tavern_dealer.png", 103, 0, {90, 70, 40, 255}, false, false},
    {31099, "textures/buildings/tavern_thief.png", 103, 0, {40, 40, 44, 255}, true, false},
    {31100, "textures/buildings/tavern_traveller.png", 103, 0, {100, 90, 60, 255}, true, false},
};

void Oval(Image& img, float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) img.Set(x, y, c);
        }
}

// A dark corner of the tavern: panelling, a shelf of mugs, a lamp's glow
// and the smoke hanging under the beams; the person stands in the part the
// figure fills.
Image TavernPortrait(const Portrait& p, uint32_t seed) {
    Image img(kPortraitW, kPortraitH);
    img.VerticalGradient(0, 0, kPortraitW, kPortraitH, Rgba{92, 62, 36, 255}, Rgba{46, 30, 18, 255});
    for (int x = 0; x < kPortraitW; x += 24) img.Fill(x, 0, 2, kPortraitH, Rgba{38, 24, 14, 255});
    img.Fill(0, 10, kPortraitW, 8, Rgba{60, 38, 20, 255});
    img.Fill(0, 58, kPortraitW, 4, Rgba{120, 84, 46, 255});
    for (int x = 8; x < kPortraitW; x += 30) {
        img.Fill(x, 46, 10, 12, Rgba{150, 130, 100, 255});
        img.Fill(x + 10, 49, 3, 5, Rgba{130, 110, 84, 255});
    }
    img.Fill(0, kPortraitH - 30, kPortraitW, 30, Rgba{104, 68, 36, 255});
    img.Fill(0, kPortraitH - 30, kPortraitW, 2, Rgba{140, 98, 54, 255});
    img.Noise(0, 0, kPortraitW, kPortraitH, 0.07f, 3, seed);
    // The lamp and its warm light.
    const float lx = p.holeX > 60 ? 40.0f : kPortraitW - 30.0f;
    for (int y = 0; y < kPortraitH; ++y)
        for (int x = 0; x < kPortraitW; ++x) {
            const float d = std::hypot(x - lx, y - 30.0f);
            if (d < 70.0f) img.Blend(x, y, Rgba{255, 200, 110, 255}, 0.35f * (1.0f - d / 70.0f));
        }
    img.Disc(lx, 30.0f, 5.0f, Rgba{255, 230, 150, 255});
    // The person, in the middle of the figure's place.
    const float cx = p.holeX + (kPortraitW - 8 - p.holeX) / 2.0f;
    const float top = 30.0f + p.holeY;
    const Rgba skin{226, 184, 146, 255};
    img.Polygon({{cx - 30, kPortraitH - 4.0f}, {cx - 24, top + 40}, {cx + 24, top + 40}, {cx + 30, kPortraitH - 4.0f}},
                p.coat);
    img.Line(cx, top + 42, cx, kPortraitH - 6.0f, 2.0f, datagen::Scale(p.coat, 0.7f));
    Oval(img, cx, top + 22, 13, 16, skin);
    if (p.beard) Oval(img, cx, top + 32, 11, 8, Rgba{90, 60, 34, 255});
    img.Disc(cx - 5, top + 19, 1.6f, Rgba{30, 20, 14, 255});
    img.Disc(cx + 5, top + 19, 1.6f, Rgba{30, 20, 14, 255});
    if (p.hat) {
        img.Fill(static_cast<int>(cx) - 20, static_cast<int>(top) + 4, 40, 5, datagen::Scale(p.coat, 0.5f));
        img.Fill(static_cast<int>(cx) - 12, static_cast<int>(top) - 8, 24, 13, datagen::Scale(p.coat, 0.5f));
    }
    // Smoke under the beams, over everything.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < kPortraitW; ++x) {
            const float n = datagen::ValueNoise(x / 26.0f, y / 10.0f, seed + 7);
            if (n > 0.55f) img.Blend(x, y, Rgba{190, 180, 170, 255}, (n - 0.55f) * 0.8f * (1.0f - y / 70.0f));
        }
    return img;
}

// The nave of stone with its tall blue window and the priest standing
// under it, as his scenes begin; the enlarged nave has its altar and a
// second pair of arches, so that the picture reads whole with the figures off.
Image ChurchNave(bool enlarged, uint32_t seed) {
    Image img(kPortraitW, kPortraitH);
    const float sw = static_cast<float>(kPriestSceneW), sh = static_cast<float>(kPriestSceneH);
    img.VerticalGradient(0, 0, kPortraitW, kPortraitH, Rgba{150, 144, 134, 255}, Rgba{100, 96, 90, 255});
    for (int x = 0; x < kPortraitW; x += 30) img.Fill(x, 0, 1, kPortraitH, Rgba{120, 116, 108, 255});
    img.Noise(0, 0, kPortraitW, kPortraitH, 0.06f, 3, seed);
    const Rgba shade{112, 106, 98, 255};
    const int arches = enlarged ? 4 : 2;
    for (int a = 0; a < arches; ++a) {
        const float ax = (a + 0.5f) * kPortraitW / arches;
        Oval(img, ax, 34.0f, kPortraitW / (2.6f * arches), 22.0f, shade);
        img.Fill(static_cast<int>(ax - kPortraitW / (2.6f * arches)), 34, static_cast<int>(kPortraitW / (1.3f * arches)),
                 kPortraitH - 40, shade);
    }
    img.Polygon({{sw / 2 - 22, 8.0f}, {sw / 2 + 22, 8.0f}, {sw / 2 + 22, 60.0f}, {sw / 2 - 22, 60.0f}}, Rgba{80, 110, 190, 255});
    img.Line(sw / 2, 8.0f, sw / 2, 60.0f, 2.0f, Rgba{50, 40, 36, 255});
    img.Fill(0, kPriestSceneH - 6, kPortraitW, kPortraitH - kPriestSceneH + 6, Rgba{88, 82, 76, 255});
    // The priest, his hands at his sides.
    const float x = sw * 0.45f, feet = sh - 6.0f;
    const Rgba robe{30, 26, 30, 255};
    img.Polygon({{x - 22, feet}, {x - 16, feet - 78}, {x + 16, feet - 78}, {x + 22, feet}}, robe);
    img.Disc(x, feet - 92, 13.0f, Rgba{224, 182, 140, 255});
    img.Line(x + 14, feet - 70, x + 30, feet - 40, 6.0f, robe);
    img.Fill(static_cast<int>(x) - 3, static_cast<int>(feet) - 70, 6, 30, Rgba{230, 220, 200, 255});
    if (enlarged) {
        img.Fill(static_cast<int>(sw * 0.12f), static_cast<int>(sh - 46), static_cast<int>(sw * 0.3f), 40, Rgba{230, 226, 214, 255});
        img.Bevel(static_cast<int>(sw * 0.12f), static_cast<int>(sh - 46), static_cast<int>(sw * 0.3f), 40, 3, 0.3f, 0.4f);
        img.Fill(static_cast<int>(sw * 0.27f) - 3, static_cast<int>(sh - 76), 6, 30, Rgba{210, 170, 60, 255});
    }
    return img;
}

// The captain's skills: a compass, a sabre, a purse.
Image SkillIcons() {
    Image img(3 * kSkillIcon, kSkillIcon);
    const Rgba ink{60, 40, 20, 255}, brass{196, 150, 62, 255}, steel{170, 176, 186, 255};
    img.Disc(8, 8, 7, brass);
    img.Disc(8, 8, 5, Rgba{240, 230, 200, 255});
    img.Line(8, 3, 8, 13, 1.5f, ink);
    img.Line(3, 8, 13, 8, 1.0f, ink);
    img.Line(kSkillIcon + 3, 13, kSkillIcon + 13, 3, 2.0f, steel);
    img.Line(kSkillIcon + 3, 9, kSkillIcon + 7, 13, 2.0f, brass);
    img.Disc(2 * kSkillIcon + 8, 10, 5.5f, Rgba{140, 96, 50, 255});
    img.Fill(2 * kSkillIcon + 6, 2, 4, 4, Rgba{110, 74, 38, 255});
    img.Disc(2 * kSkillIcon + 8, 10, 2, brass);
    return img;
}

// The informant's lamp: its iron cage stays, the flame and its glow sway.
Image LampFrames() {
    Image img(kLoopFrames * kLampW, kLampH);
    const Rgba iron{46, 38, 32, 255};
    for (int f = 0; f < kLoopFrames; ++f) {
        const float ox = static_cast<float>(f * kLampW), cx = ox + kLampW / 2.0f;
        const float sway = std::sin(f * 1.5708f) * 2.0f, tall = 9.0f + (f % 2 == 0 ? 2.0f : 0.0f);
        for (int y = 0; y < kLampH; ++y)
            for (int x = f * kLampW; x < (f + 1) * kLampW; ++x) {
                const float d = std::hypot(x + 0.5f - cx - sway * 0.5f, y + 0.5f - 26.0f);
                const float a = 0.55f * (1.0f - d / (16.0f + f % 2 * 2.0f));
                if (a > 0.0f) img.Set(x, y, Rgba{255, 196, 96, static_cast<uint8_t>(a * 255.0f)});
            }
        img.Line(cx, 2, cx, 12, 1.2f, iron);
        img.Fill(static_cast<int>(cx) - 7, 12, 14, 2, iron);
        img.Fill(static_cast<int>(cx) - 7, 38, 14, 3, iron);
        img.Line(cx - 7, 13, cx - 7, 38, 1.2f, iron);
        img.Line(cx + 7, 13, cx + 7, 38, 1.2f, iron);
        img.Polygon({{cx - 3.5f, 34}, {cx + 3.5f, 34}, {cx + sway, 34 - tall}}, Rgba{255, 170, 60, 255});
        img.Polygon({{cx - 1.5f, 34}, {cx + 1.5f, 34}, {cx + sway * 0.6f, 34 - tall * 0.6f}}, Rgba{255, 240, 170, 255});
    }
    return img;
}

// The captain's clay pipe on a small shelf and its smoke, which drifts
// up and to the side a little further each frame.
Image PipeFrames() {
    Image img(kLoopFrames * kPipeW, kPipeH);
    const Rgba clay{226, 214, 190, 255};
    for (int f = 0; f < kLoopFrames; ++f) {
        const float ox = static_cast<float>(f * kPipeW);
        // The little shelf it rests on, with a bracket under it.
        img.Fill(f * kPipeW + 2, kPipeH - 4, kPipeW - 4, 3, Rgba{120, 84, 46, 255});
        img.Fill(f * kPipeW + 2, kPipeH - 1, kPipeW - 4, 1, Rgba{60, 38, 20, 255});
        img.Line(ox + 8, kPipeH - 5.0f, ox + 30, kPipeH - 8.0f, 2.0f, clay);
        img.Disc(ox + 33, kPipeH - 9.0f, 3.5f, clay);
        img.Disc(ox + 33, kPipeH - 10.5f, 1.6f, Rgba{200, 90, 40, 255});
        for (int puff = 0; puff < 4; ++puff) {
            const float rise = static_cast<float>((puff * 8 + f * 2) % 32);
            const float px = ox + 33 + std::sin((rise + f) * 0.35f) * 4.0f + rise * 0.2f;
            const float py = kPipeH - 14.0f - rise;
            const uint8_t alpha = static_cast<uint8_t>(150.0f * (1.0f - rise / 32.0f));
            img.Disc(px, py, 2.5f + rise * 0.08f, Rgba{200, 196, 190, alpha});
        }
    }
    return img;
}

std::string LoopSection(int section, int texture, int w, int h) {
    std::string s = "[ANIM" + std::to_string(section) + "]\r\nCount = " + std::to_string(kLoopFrames) + "\r\n";
    for (int f = 0; f < kLoopFrames; ++f)
        s += "FrameCount" + std::to_string(f) + " = 1\r\nFrame" + std::to_string(f) + " = " + std::to_string(texture) +
             " " + std::to_string(f) + " 0 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 0\r\n";
    s += "TimerCount = 1\r\nTimers = " + std::string(kTavernScript) + "\r\nTimerIDs = " + std::to_string(texture) +
         "\r\n\r\n[TIMER" + std::to_string(texture) + "]\r\nCount = " + std::to_string(kLoopFrames) + "\r\nTimes =";
    for (int f = 1; f <= kLoopFrames; ++f) s += " " + std::to_string(f * kLoopStepMs);
    return s + "\r\n\r\n";
}

std::string FrameRect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

bool GenerateTavernArt(datagen::DataGenContext& ctx) {
    std::string ids, textures;
    int count = 0;
    uint32_t seed = 4100;
    for (const Portrait& p : kPortraits) {
        if (!datagen::WritePng(ctx, p.file, TavernPortrait(p, seed++))) return false;
        ids += (ids.empty() ? "" : " ") + std::to_string(p.id);
        textures += datagen::TextureSection(p.id, p.file, {FrameRect(0, 0, kPortraitW, kPortraitH)}, false);
        ++count;
    }
    const struct {
        int id;
        const char* file;
        bool enlarged;
    } naves[] = {{kNaveId, "textures/buildings/church_nave.png", false},
                 {kEnlargedNaveId, "textures/buildings/church_nave_enlarged.png", true}};
    for (const auto& nave : naves) {
        if (!datagen::WritePng(ctx, nave.file, ChurchNave(nave.enlarged, seed++))) return false;
        ids += " " + std::to_string(nave.id);
        textures += datagen::TextureSection(nave.id, nave.file, {FrameRect(0, 0, kPortraitW, kPortraitH)}, false);
        ++count;
    }
    if (!datagen::WritePng(ctx, "textures/buildings/tavern_skills.png", SkillIcons())) return false;
    ids += " " + std::to_string(kSkillsId);
    textures += datagen::TextureSection(kSkillsId, "textures/buildings/tavern_skills.png",
                                        {FrameRect(0, 0, kSkillIcon, kSkillIcon),
                                         FrameRect(kSkillIcon, 0, kSkillIcon, kSkillIcon),
                                         FrameRect(2 * kSkillIcon, 0, kSkillIcon, kSkillIcon)},
                                        true);
    ++count;
    struct Loop {
        int id;
        const char* file;
        Image frames;
        int w, h;
    };
    const Loop loops[] = {{kLampId, "textures/buildings/tavern_lamp.png", LampFrames(), kLampW, kLampH},
                          {kPipeId, "textures/buildings/tavern_pipe.png", PipeFrames(), kPipeW, kPipeH}};
    for (const Loop& loop : loops) {
        if (!datagen::WritePng(ctx, loop.file, loop.frames)) return false;
        std::vector<std::string> frames;
        for (int f = 0; f < kLoopFrames; ++f) frames.push_back(FrameRect(f * loop.w, 0, loop.w, loop.h));
        ids += " " + std::to_string(loop.id);
        textures += datagen::TextureSection(loop.id, loop.file, frames, true);
        ++count;
    }
    std::string ini = "; The tavern window: its persons' portraits, the captain's skills and its settings.\r\n";
    ini += "[TEXLIST" + std::to_string(kTavernList) + "]\r\nCount = " + std::to_string(count) + "\r\nIDs = " + ids +
           "\r\nFiles = " + kTavernScript + "\r\n\r\n" + textures;
    ini += "[Kneipeparchment]\r\nBestaet2DPos = " + std::to_string((kTavernPaperWidth - kTavernActionWidth) / 2) +
           " 440 100\r\nQuantity2DPos = 20 482 100\r\nCrewID = " + std::to_string(kCrewIcon) +
           "\r\nHerzID = " + std::to_string(kHullIcon) + "\r\nKapEigenID = " + std::to_string(kSkillsId) +
           "\r\nWarenID = " + std::to_string(kGoodsIcon) + "\r\nKapitaenID = " + std::to_string(kCaptainIcon) +
           "\r\nChartID = " + std::to_string(kTavernChart) + "\r\n\r\n";
    // The arms dealer's table: the weapon, his stock, the buy and the sell
    // buttons and the partner's hold.
    ini += "[Chart" + std::to_string(kTavernChart) +
           "]\r\nColumns = 5\r\nRows = 4\r\nFontID = 1\r\nRowHeight = 22\r\nRowSpacing = 4\r\nHeadFontID = 0\r\n"
           "HeadHeight = 20\r\nPos = 0 0\r\nColumnSize = 92 50 66 66 60\r\nColumnSpacing = 4 4 4 4 4\r\n\r\n";
    ini += LoopSection(kInformantSection, kLampId, kLampW, kLampH);
    ini += LoopSection(kCaptainSection, kPipeId, kPipeW, kPipeH);
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("tavern art", 42, GenerateTavernArt);
