// The guild window: "scripts/BuildingParchment.ini", section
// "Gildeparchment", with its pictures in a texture list of their own
// (32070): the parchment strip behind an announced auction and the
// results, the sheet of the auction's articles (frame 0 the gilt frame
// round an article, frames 2 to 5 the four ship classes under sail), the
// carved ornament between the articles, and the small crew, condition and
// captain icons of a ship put up for auction.
#include "DataGen.h"
#include "Image.h"

#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::Scale;

// GenerateGuildArt adds its text to this same file, spelled without the leading "./". Both
// spellings must change together, or the texture list would point to a script that lacks its
// sections.
constexpr const char* kGuildArtScript = "./scripts/BuildingParchment.ini";
constexpr int kGuildArtList = 32070;
// The six picture ids must stay one unbroken run from strip to captain: GenerateGuildArt loops
// over them and takes the count from the ends, 32076 - 32071 + 1 = 6. An id added to the run needs
// a texture section too.
constexpr int kGuildArtStripId = 32071;
constexpr int kGuildArtSheetId = 32072;
constexpr int kGuildArtOrnamentId = 32073;
constexpr int kGuildArtCrewId = 32074;
constexpr int kGuildArtHeartId = 32075;
constexpr int kGuildArtCaptainId = 32076;

constexpr int kGuildArtStripW = 365;
constexpr int kGuildArtStripH = 96;
constexpr int kGuildArtItem = 72;
// Two leading cells plus one for each ship class. GuildSheet draws class c into cell c + 2, so
// class 3 takes x 360 to 431, the end of the 432 pixel wide sheet.
constexpr int kGuildArtSheetFrames = 6;
constexpr int kGuildArtOrnamentW = 160;
constexpr int kGuildArtOrnamentH = 14;
constexpr int kGuildArtIcon = 16;

constexpr Rgba kGuildArtPaper{236, 220, 178, 255};
constexpr Rgba kGuildArtPaperAged{204, 172, 118, 255};
constexpr Rgba kGuildArtInk{64, 38, 20, 255};
constexpr Rgba kGuildArtGold{210, 166, 66, 255};
constexpr Rgba kGuildArtOak{118, 78, 40, 255};
constexpr Rgba kGuildArtSea{70, 104, 128, 255};
constexpr Rgba kGuildArtSail{240, 232, 208, 255};
constexpr Rgba kGuildArtRed{150, 40, 32, 255};

// A strip of parchment with burnt, rolled ends.
Image GuildStrip() {
    Image img(kGuildArtStripW, kGuildArtStripH, Rgba{0, 0, 0, 0});
    img.VerticalGradient(10, 4, kGuildArtStripW - 20, kGuildArtStripH - 8, kGuildArtPaper, kGuildArtPaperAged);
    img.Noise(10, 4, kGuildArtStripW - 20, kGuildArtStripH - 8, 0.06f, 5, 7070);
    // The rolls come after the body because they overlap it: the body spans x 10 to 354, the rolls
    // 0 to 13 and 351 to 364, so each hides four pixels of its edge.
    for (int x : {0, kGuildArtStripW - 14}) {
        img.VerticalGradient(x, 0, 14, kGuildArtStripH, kGuildArtPaperAged, Scale(kGuildArtPaperAged, 0.7f));
        img.Bevel(x, 0, 14, kGuildArtStripH, 3, 0.35f, 0.45f);
    }
    // Both lines run from x 14 to 350, exactly between the rolls, and rows 8 and 87 each leave
    // eight rows to the edge.
    img.Fill(14, 8, kGuildArtStripW - 28, 1, Scale(kGuildArtPaperAged, 0.8f));
    img.Fill(14, kGuildArtStripH - 9, kGuildArtStripW - 28, 1, Scale(kGuildArtPaperAged, 0.8f));
    return img;
}

// A ship of class 0..3: more masts and a taller hull with the class.
void GuildShip(Image& img, float ox, int shipClass) {
    // Heights are measured upwards from the water line at y 56. The sea is painted first so that
    // the hull, which reaches two pixels below that line, lies over it.
    const float water = kGuildArtItem - 16.0f;
    img.Fill(static_cast<int>(ox) + 6, static_cast<int>(water), kGuildArtItem - 12, 10, kGuildArtSea);
    // Class 0 is 34 long and starts 19 pixels into its cell; class 3 is 52 long and starts at 10.
    // Both hulls stay within the background GuildSheet paints from 6 to 65.
    const float length = 34.0f + 6.0f * static_cast<float>(shipClass);
    const float height = 8.0f + 2.0f * static_cast<float>(shipClass);
    const float left = ox + (kGuildArtItem - length) / 2;
    img.Polygon({{left, water - height}, {left + length, water - height}, {left + length - 6, water + 2}, {left + 6, water + 2}},
                kGuildArtOak);
    // This gives 1, 2, 3 and 3 masts, so classes 2 and 3 are told apart by their measures alone.
    const int masts = shipClass < 2 ? shipClass + 1 : 3;
    for (int m = 0; m < masts; ++m) {
        // Dividing by masts + 1 keeps the masts off the hull's ends: one stands at the half, two
        // at the thirds, three at the quarters.
        const float x = left + length * static_cast<float>(m + 1) / static_cast<float>(masts + 1);
        const float top = water - height - 30.0f - 4.0f * static_cast<float>(shipClass);
        img.Line(x, water - height, x, top, 2.0f, Scale(kGuildArtOak, 0.7f));
        // The sail covers its mast but for four pixels at either end. For class 0 the mast runs
        // from y 48 up to 18 and the sail from 44 up to 22.
        img.Polygon({{x - 9, top + 4}, {x + 9, top + 4}, {x + 7, water - height - 4}, {x - 7, water - height - 4}},
                    kGuildArtSail);
    }
    img.Line(left + length / 2, water - height - 36.0f - 4.0f * static_cast<float>(shipClass), left + length / 2 + 8,
             water - height - 33.0f - 4.0f * static_cast<float>(shipClass), 2.0f, kGuildArtRed);
}

// Frame 0 a gilt frame round an article, frame 1 left blank, frames 2..5
// the ship classes.
Image GuildSheet() {
    Image img(kGuildArtItem * kGuildArtSheetFrames, kGuildArtItem, Rgba{0, 0, 0, 0});
    img.Fill(0, 0, kGuildArtItem, kGuildArtItem, kGuildArtGold);
    img.Bevel(0, 0, kGuildArtItem, kGuildArtItem, 5, 0.35f, 0.5f);
    // Hollows the gold square into a six pixel border, one pixel wider than the bevel. This needs
    // Fill to store the zero alpha rather than blend it.
    img.Fill(6, 6, kGuildArtItem - 12, kGuildArtItem - 12, Rgba{0, 0, 0, 0});
    for (int c = 0; c < 4; ++c) {
        const int ox = (c + 2) * kGuildArtItem;
        // The background has the same six pixel inset as the opening in frame 0, so a ship and the
        // gilt frame placed at one position fit together.
        img.VerticalGradient(ox + 6, 6, kGuildArtItem - 12, kGuildArtItem - 12, Rgba{196, 210, 214, 255},
                             Rgba{224, 216, 190, 255});
        GuildShip(img, static_cast<float>(ox), c);
    }
    return img;
}

// Two scrolls meeting at a small lozenge.
Image GuildOrnament() {
    Image img(kGuildArtOrnamentW, kGuildArtOrnamentH, Rgba{0, 0, 0, 0});
    const float mid = kGuildArtOrnamentW / 2.0f, y = kGuildArtOrnamentH / 2.0f;
    img.Line(8.0f, y, mid - 10, y, 2.0f, kGuildArtInk);
    img.Line(mid + 10, y, kGuildArtOrnamentW - 8.0f, y, 2.0f, kGuildArtInk);
    for (float x : {8.0f, kGuildArtOrnamentW - 8.0f}) img.Disc(x, y, 3.5f, kGuildArtInk);
    // The scroll lines stop at x 70 and resume at 90, leaving a pixel free on either side of the
    // lozenge, which spans 71 to 89.
    img.Polygon({{mid - 9, y}, {mid, y - 6}, {mid + 9, y}, {mid, y + 6}}, kGuildArtRed);
    img.Disc(mid, y, 2.0f, kGuildArtGold);
    return img;
}

// Three 16-pixel icons in a row: a sailor's head and shoulders, a heart,
// a captain's hat.
Image GuildIcons() {
    Image img(3 * kGuildArtIcon, kGuildArtIcon, Rgba{0, 0, 0, 0});
    const Rgba skin{226, 184, 140, 255};
    img.Fill(3, 11, 10, 5, Rgba{60, 80, 130, 255});
    img.Disc(8.0f, 6.0f, 4.0f, skin);
    img.Fill(4, 1, 8, 3, kGuildArtRed);
    const float hx = kGuildArtIcon + 8.0f;
    img.Disc(hx - 3.0f, 6.0f, 3.8f, kGuildArtRed);
    img.Disc(hx + 3.0f, 6.0f, 3.8f, kGuildArtRed);
    // The triangle's upper corners, 6.8 from the middle, meet the outer edges of the two discs
    // (3.0 + 3.8), so the three shapes join into one outline.
    img.Polygon({{hx - 6.8f, 7.0f}, {hx + 6.8f, 7.0f}, {hx, 14.5f}}, kGuildArtRed);
    const float cx = 2 * kGuildArtIcon + 8.0f;
    img.Polygon({{cx - 7.5f, 11.0f}, {cx, 3.0f}, {cx + 7.5f, 11.0f}}, Rgba{30, 26, 24, 255});
    img.Fill(2 * kGuildArtIcon + 1, 11, 14, 3, Rgba{30, 26, 24, 255});
    img.Disc(cx, 8.0f, 1.6f, kGuildArtGold);
    return img;
}

// Pictures go first: the first failed write ends the function with false, before any script text
// is added. After that the list, the window's section and the texture sections are gathered in one
// string and added in a single call.
bool GenerateGuildArt(datagen::DataGenContext& ctx) {
    const char* stripFile = "textures/buildings/guildstrip.png";
    const char* sheetFile = "textures/buildings/guildarticles.png";
    const char* ornamentFile = "textures/buildings/guildornament.png";
    const char* iconFile = "textures/buildings/guildicons.png";
    if (!datagen::WritePng(ctx, stripFile, GuildStrip()) || !datagen::WritePng(ctx, sheetFile, GuildSheet()) ||
        !datagen::WritePng(ctx, ornamentFile, GuildOrnament()) || !datagen::WritePng(ctx, iconFile, GuildIcons()))
        return false;
    std::vector<std::string> sheet;
    for (int f = 0; f < kGuildArtSheetFrames; ++f)
        sheet.push_back(datagen::Frame(f * kGuildArtItem, 0, kGuildArtItem, kGuildArtItem));
    std::string ini = "; The guild's window and its pictures.\r\n";
    std::string ids;
    for (int id = kGuildArtStripId; id <= kGuildArtCaptainId; ++id) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    ini += "[TEXLIST" + std::to_string(kGuildArtList) + "]\r\nCount = " +
           std::to_string(kGuildArtCaptainId - kGuildArtStripId + 1) + "\r\nIDs = " + ids + "\r\nFiles = " +
           kGuildArtScript + "\r\n\r\n";
    // IDBack is the only id here without a texture section written below; the others come from the
    // constants above.
    ini += "[Gildeparchment]\r\nIDBack = 21000\r\nPergamentID = " + std::to_string(kGuildArtStripId) +
           "\r\nCrewID = " + std::to_string(kGuildArtCrewId) + "\r\nHerzID = " + std::to_string(kGuildArtHeartId) +
           "\r\nKapitaenID = " + std::to_string(kGuildArtCaptainId) + "\r\nBuchID = " + std::to_string(kGuildArtSheetId) +
           "\r\nHakenID = " + std::to_string(kGuildArtOrnamentId) + "\r\n\r\n";
    ini += datagen::TextureSection(kGuildArtStripId, stripFile,
                                   {datagen::Frame(0, 0, kGuildArtStripW, kGuildArtStripH)}, true);
    ini += datagen::TextureSection(kGuildArtSheetId, sheetFile, sheet, true);
    ini += datagen::TextureSection(kGuildArtOrnamentId, ornamentFile,
                                   {datagen::Frame(0, 0, kGuildArtOrnamentW, kGuildArtOrnamentH)}, true);
    // The three ids share one file and differ only in their frame, at x 0, 16 and 32. Their order
    // must match the order in which GuildIcons draws.
    const int icons[] = {kGuildArtCrewId, kGuildArtHeartId, kGuildArtCaptainId};
    for (int i = 0; i < 3; ++i)
        ini += datagen::TextureSection(icons[i], iconFile,
                                       {datagen::Frame(i * kGuildArtIcon, 0, kGuildArtIcon, kGuildArtIcon)}, true);
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("guild art", 43, GenerateGuildArt);
