// The six global fonts: TrueType and OpenType files of Debian's fonts-dejavu
// and fonts-ebgaramond packages copied into "fonts/", and
// "scripts/ttffonts.ini" that names them. DejaVu Sans for small print (font
// 0), EB Garamond for the parchments, captions and titles. Both cover every
// Spanish and German letter of CP1252.
#include "DataGen.h"

#include <string>

namespace {

struct FontFile {
    const char* source;
    const char* target;
};

constexpr FontFile kFiles[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts/DejaVuSans.ttf"},
    {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", "fonts/EBGaramond12-Regular.otf"},
};

struct FontSection {
    int size;        // face width and height in pixels
    const char* file;
    int spaceWidth;
};

// The line offsets of the text layer (10, 10, 12, 14, 15, 40 pixels from the
// top of a line to its baseline) fit these sizes. The captions keep the
// regular cut: Debian's bold cut has no accented letters at all.
constexpr FontSection kFonts[6] = {
    {12, "fonts/DejaVuSans.ttf", 4},          {14, "fonts/EBGaramond12-Regular.otf", 4},
    {16, "fonts/EBGaramond12-Regular.otf", 4}, {18, "fonts/EBGaramond12-Regular.otf", 5},
    {20, "fonts/EBGaramond12-Regular.otf", 5},    {48, "fonts/EBGaramond12-Regular.otf", 12},
};

bool GenerateFonts(datagen::DataGenContext& ctx) {
    for (const auto& f : kFiles)
        if (!ctx.CopyFrom(f.source, f.target)) return false;
    std::string ini = "; The six global fonts: Params = width height 1 0\r\n[Codepage]\r\nPage = 1252\r\n\r\n";
    for (int i = 0; i < 6; ++i) {
        const auto& f = kFonts[i];
        ini += "[Font" + std::to_string(i) + "]\r\nParams = " + std::to_string(f.size) + " " + std::to_string(f.size) +
               " 1 0\r\nFont = \"" + f.file + "\"\r\nSpaceWidth = " + std::to_string(f.spaceWidth) + "\r\n\r\n";
    }
    return ctx.WriteText("scripts/ttffonts.ini", ini);
}

} // namespace

VELMORA_DATAGEN("fonts", 20, GenerateFonts);
