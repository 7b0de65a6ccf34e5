// The tally marks of the town hall's votes, in
// "scripts/BuildingParchment.ini" (named by texture list 32000): 32006 to
// 32009 one to four upright ink strokes, 32010 a bundle of four struck
// through by a fifth. Text markup draws a whole picture, so each mark is a
// file of its own, as high as a line of the parchments' font.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

using datagen::Image;
using datagen::Rgba;

constexpr int kTallyFirstId = 32006;
constexpr int kTallyHeight = 16;
constexpr int kTallyStrokeStep = 5;
constexpr Rgba kTallyInk{40, 26, 14, 255};

// Strokes lean a little and vary in length, as by a quick hand.
Image TallyMark(int strokes, bool struck) {
    const int width = kTallyStrokeStep * strokes + 4;
    Image img(width, kTallyHeight);
    for (int s = 0; s < strokes; ++s) {
        const float x = 3.0f + static_cast<float>(kTallyStrokeStep * s);
        const float lean = (s % 2 == 0) ? 0.6f : 0.2f;
        img.Line(x + lean, 2.0f + static_cast<float>(s % 2), x - lean, 13.0f, 1.6f, kTallyInk);
    }
    if (struck) img.Line(1.0f, 11.0f, static_cast<float>(width) - 1.0f, 4.0f, 1.6f, kTallyInk);
    return img;
}

bool GenerateTallyArt(datagen::DataGenContext& ctx) {
    std::string ini = "; The tally marks of the town hall's votes.\r\n";
    for (int k = 0; k < 5; ++k) {
        const std::string name = "textures/buildings/tally" + std::to_string(k + 1) + ".png";
        const Image mark = k < 4 ? TallyMark(k + 1, false) : TallyMark(4, true);
        if (!datagen::WritePng(ctx, name.c_str(), mark)) return false;
        ini += datagen::TextureSection(kTallyFirstId + k, name.c_str(), {datagen::Frame(0, 0, mark.Width(), mark.Height())},
                                       true);
    }
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("tally art", 41, GenerateTallyArt);
