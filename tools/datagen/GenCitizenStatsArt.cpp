// The inhabitants dialog's arrows and its section of "scripts/parchment.ini":
// two small ink-edged arrows side by side, a red one pointing down for a
// mood that falls and a green one pointing up for a mood that rises.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::TextureSection;
using datagen::WritePng;

// In the parchment texture list's range, loaded by the dialog itself.
constexpr int kCitizenArrowsId = 16451;
constexpr int kCitizenArrow = 16;

constexpr Rgba kCitizenInk{46, 28, 14, 255};
constexpr Rgba kCitizenFallingRed{178, 34, 24, 255};
constexpr Rgba kCitizenRisingGreen{44, 128, 48, 255};

// An arrow in the cell at `ox`, its point down when `down`.
void CitizenArrow(Image& img, float ox, bool down, Rgba fill) {
    const float s = kCitizenArrow;
    auto at = [&](float x, float y) { return std::pair<float, float>{ox + x, down ? y : s - y}; };
    const std::vector<std::pair<float, float>> shape = {at(5, 1.5f),  at(11, 1.5f), at(11, 8),  at(14.5f, 8),
                                                        at(8, 14.5f), at(1.5f, 8),  at(5, 8)};
    img.Polygon(shape, kCitizenInk);
    const std::vector<std::pair<float, float>> inner = {at(6, 2.5f), at(10, 2.5f), at(10, 9),  at(12.5f, 9),
                                                        at(8, 13),   at(3.5f, 9),  at(6, 9)};
    img.Polygon(inner, fill);
}

bool GenerateCitizenStatsArt(datagen::DataGenContext& ctx) {
    Image arrows(2 * kCitizenArrow, kCitizenArrow);
    CitizenArrow(arrows, 0, true, kCitizenFallingRed);
    CitizenArrow(arrows, kCitizenArrow, false, kCitizenRisingGreen);
    if (!WritePng(ctx, "textures/parchment/citizenarrows.png", arrows)) return false;
    std::string ini = "; The inhabitants dialog: its arrows, falling then rising.\r\n";
    ini += TextureSection(kCitizenArrowsId, "textures/parchment/citizenarrows.png",
                          {Frame(0, 0, kCitizenArrow, kCitizenArrow), Frame(kCitizenArrow, 0, kCitizenArrow, kCitizenArrow)},
                          true);
    ini += "[CitizenStats0]\r\nPfeilTexID = " + std::to_string(kCitizenArrowsId) + "\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("citizen-stats-art", 22, GenerateCitizenStatsArt);
