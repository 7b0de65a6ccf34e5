// The warning sign: a small triangular plaque on a post with a dark
// exclamation mark. The plaque is painted pale, for the game tints it by
// the shortage, from red (nothing at hand) through orange to yellow. Its
// four frames pulse bright, bright, dim, dim: the sign blinks.
#include "WarnSignArt.h"

#include "DataGen.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace datagen {

namespace {

constexpr int kWidth = 20, kHeight = 30, kFrames = 4;
// Three frames a second: a blink takes a little over a second.
constexpr uint32_t kFrameRate = 3;
constexpr float kPulse[kFrames] = {1.0f, 0.92f, 0.55f, 0.7f};

void PaintSign(Image& img, int ox, float pulse) {
    const float cx = float(ox) + kWidth / 2.0f;
    const Rgba wood{96, 68, 40}, ink{40, 24, 16};
    // The post, lit from the left.
    img.Line(cx, 15.0f, cx, float(kHeight - 1), 2.4f, wood);
    img.Line(cx - 0.6f, 15.0f, cx - 0.6f, float(kHeight - 2), 0.8f, Scale(wood, 1.3f));
    // The plaque: a dark rim, then the pale face, lit toward its top left.
    const std::vector<std::pair<float, float>> rim = {{cx, 0.5f}, {cx + 9.5f, 17.0f}, {cx - 9.5f, 17.0f}};
    const std::vector<std::pair<float, float>> face = {{cx, 3.2f}, {cx + 7.3f, 15.6f}, {cx - 7.3f, 15.6f}};
    img.Polygon(rim, Scale(ink, pulse));
    const Rgba pale = Scale({250, 250, 240}, pulse);
    img.Polygon(face, pale);
    img.Line(cx - 5.0f, 14.6f, cx + 5.0f, 14.6f, 1.0f, Scale(pale, 0.8f));
    // The exclamation mark.
    img.Line(cx, 6.5f, cx, 11.0f, 1.8f, ink);
    img.Disc(cx, 13.3f, 1.0f, ink);
}

} // namespace

bool WriteWarningSign(DataGenContext& ctx, std::string& list) {
    Image sheet(kWidth * kFrames, kHeight);
    LcrFile file;
    file.typeCode = 34;
    file.frameRate = kFrameRate;
    // The sign stands in no tile: it is drawn over the town.
    file.hasParts = false;
    // Keyed as the town's other pictures: the clear around the plaque
    // stays clear.
    file.colourKey = kTownColourKey;
    file.texture = "iso/creatures/tex/warnzeichen.png";
    file.sequences = {{0, kFrames - 1, 0}};
    file.directions.resize(1);
    for (int f = 0; f < kFrames; ++f) {
        const int ox = f * kWidth;
        PaintSign(sheet, ox, kPulse[f]);
        LcrFrame fr;
        fr.left = uint32_t(ox);
        fr.top = 0;
        fr.right = uint32_t(ox + kWidth - 1);
        fr.bottom = uint32_t(kHeight - 1);
        // The foot of the post stands on the sign's point.
        fr.hotX = uint32_t(ox + kWidth / 2);
        fr.hotY = uint32_t(kHeight - 1);
        file.directions[0].push_back(fr);
    }
    // The key takes the clear; a half-covered edge pixel is the plaque's.
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            Rgba c = sheet.Get(x, y);
            if (c.a < 128) {
                c = {255, 0, 255, 255};
            } else {
                c.a = 255;
            }
            sheet.Set(x, y, c);
        }
    const std::string name = "warnzeichen.lcr";
    if (!WritePng(ctx, file.texture.c_str(), sheet) || !ctx.WriteBinary("iso/creatures/" + name, WriteLcr(file)))
        return false;
    list += name;
    list.push_back('\0');
    return true;
}

} // namespace datagen
