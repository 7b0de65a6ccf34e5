// The trade window's pictures and its sections of "scripts/parchment.ini":
// the window's sheet of parchment with a ruled goods table, the barrel, load
// and coin symbols of its rows, and three small pen-and-wash pictures of the
// partners (a market stall, a trading office and a cog) that stand in its
// upper corners. The table's chart and the window's settings follow.
#include "DataGen.h"
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr float kPi = 3.14159265f;

// Resource ids, in the parchment texture list.
constexpr int kPaperId = 16040;
// The ids are used twice below, once to declare each picture's texture section and once in the
// window's settings, so both uses must go through these constants or the window would ask for a
// picture that was never declared.
constexpr int kBarrelId = 16041;
constexpr int kLoadId = 16042;
constexpr int kMoneyId = 16043;
constexpr int kOfficeId = 16044;
constexpr int kMarketId = 16045;
constexpr int kShipId = 16046;
constexpr int kChartSection = 20;

// With its shadow (10 wide) the window fits the town view of the smallest
// screen (509 x 552), over which it stands centred.
constexpr int kPaperWidth = 496;
constexpr int kPaperHeight = 550;
// A symbol has to fit the height of a table row: 16 pixels within the 19 of kRowHeight.
constexpr int kSymbol = 16;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;

// The table: six columns (good, left amount, two buttons, right amount,
// average price) of 20 rows under a heading row.
constexpr int kChartX = 36;
// These measures serve twice: Paper() paints its rules from them and GenerateTradeArt() writes
// them as the chart's settings. A number changed in only one of the two places would shift the
// text off the painted lines.
constexpr int kChartY = 60;
constexpr int kHeadHeight = 20;
constexpr int kRowHeight = 19;
// The single pixel between two rows is where Paper() draws its faint line; row height and spacing
// together give a pitch of 20 pixels.
constexpr int kRowSpacing = 1;
constexpr int kRows = 20;
// The widths sum to 372; with five gaps of 8 the table is 412 wide and runs from x = 36 to 448 on
// the 496 pixel sheet. The column count is also written out as a plain 6 in the chart section, so
// a new column must be added there too.
constexpr int kColumnWidths[6] = {100, 56, 48, 48, 56, 64};
constexpr int kColumnSpacing = 8;

// All these colours are opaque. Where a fainter stroke is wanted, the drawing code takes the red,
// green and blue and puts in its own alpha, or hands Blend() a strength.
constexpr Rgba kPaper{232, 212, 168, 255};
constexpr Rgba kPaperAged{200, 166, 112, 255};
constexpr Rgba kBurnt{118, 78, 40, 255};
constexpr Rgba kInk{58, 34, 18, 255};
constexpr Rgba kWash{92, 64, 38, 255};
constexpr Rgba kOak{132, 88, 46, 255};
constexpr Rgba kOakDark{74, 46, 22, 255};
constexpr Rgba kIron{70, 70, 76, 255};
constexpr Rgba kGold{214, 170, 70, 255};
constexpr Rgba kGoldLight{252, 230, 150, 255};
constexpr Rgba kSilver{196, 200, 206, 255};
constexpr Rgba kSack{190, 160, 110, 255};
constexpr Rgba kRed{160, 44, 34, 255};
constexpr Rgba kStripe{236, 226, 200, 255};
constexpr Rgba kSail{240, 230, 204, 255};
constexpr Rgba kSea{70, 104, 130, 255};

// Gives a sub-image as "x y width height", not as two corners: the second coin pile becomes "16 0
// 16 16".
std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// Each column adds its width and a gap, then the gap after the last column is taken off again, so
// the result spans only what lies between the table's outer edges.
int ChartWidth() {
    int w = 0;
    for (int c : kColumnWidths) w += c + kColumnSpacing;
    return w - kColumnSpacing;
}

// The sheet: aged paper darker towards a burnt, slightly torn border, a ruled
// frame, and faint lines under every row of the table.
Image Paper() {
    Image img(kPaperWidth, kPaperHeight);
    for (int y = 0; y < kPaperHeight; ++y)
        for (int x = 0; x < kPaperWidth; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Distance in pixels to the nearest of the four sides; it drives the tear, the ageing
            // and the burn alike.
            const float edge = std::min({fx, fy, kPaperWidth - 1 - fx, kPaperHeight - 1 - fy});
            // Adding x and y gives one running coordinate that changes along the horizontal and
            // the vertical sides alike, so a single strip of noise frays all four.
            const float tear = 3.0f * datagen::ValueNoise(fx / 7 + fy / 7, 0.5f, 31);
            const float inside = edge - tear;
            // Pixels outside the torn line are never set, which is what gives the sheet its ragged
            // outline.
            if (inside < 0) continue;
            const float grain = 0.6f * datagen::ValueNoise(fx / 18, fy / 18, 32) + 0.4f * datagen::ValueNoise(fx / 5, fy / 5, 33);
            // Ageing fades slowly, over some 40 pixels from the border, while the burn in the next
            // step drops to about a third of its strength after 3. The clamp keeps the sum of
            // base, grain and border a valid mixing share.
            Rgba c = Mix(kPaper, kPaperAged, std::clamp(0.2f + 0.5f * grain + 0.4f * std::exp(-inside / 40), 0.0f, 1.0f));
            c = Mix(c, kBurnt, 0.6f * std::exp(-inside / 3.0f));
            // Softens the torn edge over one and a half pixels: 0.75 inside the line gives an
            // alpha of 127, and from 1.5 inwards the paper is opaque.
            c.a = static_cast<uint8_t>(255 * std::clamp(inside / 1.5f, 0.0f, 1.0f));
            img.Set(x, y, c);
        }
    // The right and bottom values subtract 15 because the last pixel is size - 1: 495 - 14 = 481
    // leaves the same margin as on the left.
    const float left = 14, top = 14, right = kPaperWidth - 15, bottom = kPaperHeight - 15;
    for (float inset : {0.0f, 4.0f}) {
        const Rgba rule{kInk.r, kInk.g, kInk.b, static_cast<uint8_t>(inset == 0 ? 150 : 90)};
        img.Line(left + inset, top + inset, right - inset, top + inset, 1.0f, rule);
        img.Line(left + inset, bottom - inset, right - inset, bottom - inset, 1.0f, rule);
        img.Line(left + inset, top + inset, left + inset, bottom - inset, 1.0f, rule);
        img.Line(right - inset, top + inset, right - inset, bottom - inset, 1.0f, rule);
    }
    const float x0 = kChartX, x1 = static_cast<float>(kChartX + ChartWidth());
    img.Line(x0, kChartY + kHeadHeight - 2.0f, x1, kChartY + kHeadHeight - 2.0f, 1.2f, Rgba{kInk.r, kInk.g, kInk.b, 170});
    // Starts at 1 because the heading has its own stronger rule, so 20 rows get 19 dividing lines.
    // The first falls at 60 + 20 + 20 - 1 = 99, just below row 0, which covers 80 to 98.
    for (int r = 1; r < kRows; ++r) {
        const float y = static_cast<float>(kChartY + kHeadHeight + r * (kRowHeight + kRowSpacing)) - 1;
        img.Line(x0, y, x1, y, 0.6f, Rgba{kInk.r, kInk.g, kInk.b, 40});
    }
    return img;
}

// A small cask with iron hoops.
Image Barrel() {
    Image img(kSymbol, kSymbol);
    for (int y = 1; y < 15; ++y) {
        // The sine widens the cask towards its middle: 10 pixels across at y = 1, 12 at y = 8.
        const float bulge = 1.5f * std::sin(kPi * (static_cast<float>(y) - 1) / 14);
        const float half = 4.5f + bulge;
        for (int x = 0; x < kSymbol; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 8;
            if (std::fabs(dx) > half) continue;
            // The cosine peaks at dx / half = -0.3, so the light falls from the left: about 1.15
            // at the brightest, 0.9 on the left rim and 0.5 on the right.
            const float shade = 0.7f + 0.45f * std::cos(kPi / 2 * (dx / half + 0.3f));
            Rgba c = Scale(kOak, shade);
            if (static_cast<int>(dx + 8) % 3 == 0) c = Scale(c, 0.85f);
            // Comes after the stave seams and replaces the colour outright, so the hoops run
            // unbroken across them but keep the round shading.
            if (y == 3 || y == 12) c = Scale(kIron, shade);
            img.Set(x, y, c);
        }
    }
    return img;
}

// A tied sack, the sign of a full load.
Image Load() {
    Image img(kSymbol, kSymbol);
    img.Polygon({{3, 15}, {13, 15}, {14, 9}, {11, 5}, {5, 5}, {2, 9}}, kSack);
    img.Polygon({{6, 5}, {10, 5}, {11, 2}, {5, 2}}, Scale(kSack, 0.85f));
    img.Line(5, 5, 11, 5, 1.2f, kOakDark);
    img.Noise(0, 0, kSymbol, kSymbol, 0.12f, 2, 41);
    // Drawn after the noise so the dark crease at the sack's foot stays even.
    img.Line(4, 14, 12, 14, 0.8f, Scale(kSack, 0.6f));
    return img;
}

// Two small piles of coins: silver for a sale (sub-image 0), gold for a
// purchase (sub-image 1).
Image Money() {
    Image img(2 * kSymbol, kSymbol);
    for (int frame = 0; frame < 2; ++frame) {
        const Rgba metal = frame == 0 ? kSilver : kGold;
        const float ox = static_cast<float>(frame * kSymbol);
        // Coins are stacked from the bottom up, since each one must cover the upper part of the
        // one before. Their centres sway half a pixel to either side, and the widest reach, 2.3 to
        // 13.7, stays inside the 16 pixel frame, so silver never spills into the gold sub-image.
        for (int coin = 0; coin < 4; ++coin) {
            const float cy = 13.0f - 2.5f * static_cast<float>(coin);
            const float cx = ox + 8 + (coin % 2 == 0 ? -0.5f : 0.5f);
            // A slightly larger, darker disc set lower leaves a rim showing under the coin, which
            // separates it from its neighbour.
            img.Disc(cx, cy + 0.8f, 5.2f, Scale(metal, 0.55f));
            img.Disc(cx, cy, 5.0f, metal);
            img.Disc(cx - 1.2f, cy - 0.6f, 1.6f, frame == 0 ? Rgba{240, 242, 246, 255} : kGoldLight);
        }
    }
    return img;
}

// The wash under a picture: the pen drawing sits on a soft brown ground.
void Ground(Image& img, int y) {
    for (int x = 2; x < kPictureWidth - 2; ++x) {
        const float t = static_cast<float>(x) / kPictureWidth;
        // The height swells in the left half of the picture and thins out in the right. Where it
        // comes out below one, the cast gives no rows and the ground has a gap.
        const float h = 2 + 2 * std::sin(t * 2 * kPi) + datagen::ValueNoise(t * 9, 0.5f, 51);
        for (int k = 0; k < static_cast<int>(h); ++k) img.Blend(x, y - k, kWash, 0.35f);
    }
}

// A merchant's house with a stepped gable and a hoist beam.
Image Office() {
    Image img(kPictureWidth, kPictureHeight);
    // The ground goes in first so that the house stands in front of it.
    Ground(img, kPictureHeight - 2);
    img.Polygon({{14, 45}, {50, 45}, {50, 20}, {46, 20}, {46, 15}, {42, 15}, {42, 10}, {37, 10}, {37, 5},
                 {27, 5}, {27, 10}, {22, 10}, {22, 15}, {18, 15}, {18, 20}, {14, 20}},
                Rgba{176, 86, 58, 255});
    // The grain is laid before windows and door, which therefore stay flat in colour.
    img.Noise(14, 5, 36, 40, 0.12f, 3, 52);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int x = 20 + col * 10, y = 21 + row * 8;
            img.Fill(x, y, 5, 5, Rgba{60, 52, 46, 255});
            img.Fill(x + 1, y + 1, 3, 3, Rgba{150, 170, 180, 255});
        }
    // Must follow the windows: the door covers the middle one of the bottom row, at x = 30, y =
    // 37, completely.
    img.Fill(29, 37, 6, 8, kOakDark);
    img.Line(32, 9, 32, 3, 1.5f, kOakDark);
    img.Line(32, 3, 38, 3, 1.5f, kOakDark);
    img.Line(38, 3, 38, 12, 0.6f, kInk);
    // Only the two side walls and the base get an ink line; the steps of the gable are left to the
    // colour edge.
    for (auto [a, b] : std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>>{
             {{14, 20}, {14, 45}}, {{50, 20}, {50, 45}}, {{14, 45}, {50, 45}}})
        img.Line(a.first, a.second, b.first, b.second, 0.8f, kInk);
    return img;
}

// A stall with a striped awning and goods on its counter.
Image Market() {
    Image img(kPictureWidth, kPictureHeight);
    Ground(img, kPictureHeight - 2);
    img.Line(12, 44, 12, 14, 1.6f, kOakDark);
    img.Line(52, 44, 52, 14, 1.6f, kOakDark);
    // Eight strips of 6 pixels span x = 8 to 56, overhanging the posts at 12 and 52. The point at
    // y = 22 gives each strip its scalloped hem.
    for (int s = 0; s < 8; ++s) {
        const float x = 8 + 6.0f * static_cast<float>(s);
        img.Polygon({{x, 10}, {x + 6, 10}, {x + 6, 20}, {x + 3, 22}, {x, 20}}, s % 2 ? kStripe : kRed);
    }
    img.Line(8, 10, 56, 10, 1.0f, kInk);
    img.Fill(10, 32, 44, 5, kOak);
    img.Bevel(10, 32, 44, 5, 1, 0.25f, 0.3f);
    // The symbols of the table rows are reused as goods. The cask's lowest painted row, 14, lands
    // at y = 31, right on the counter that begins at 32.
    img.Draw(Barrel(), 14, 17);
    img.Draw(Load(), 34, 17);
    img.Disc(46, 29, 3, Rgba{196, 60, 40, 255});
    img.Disc(50, 30, 2.5f, Rgba{220, 170, 60, 255});
    return img;
}

// A cog under sail on a little sea.
Image Ship() {
    Image img(kPictureWidth, kPictureHeight);
    // The sea is strongest under the ship, 0.5 at x = 32, and fades to about 0.03 at the sides, so
    // the picture has no hard border. The hull is drawn over it and ends at y = 42, leaving water
    // below the keel.
    for (int x = 2; x < kPictureWidth - 2; ++x)
        for (int y = 38; y < 46; ++y)
            img.Blend(x, y, kSea, 0.5f * (1 - std::fabs(static_cast<float>(x) - 32) / 32));
    img.Polygon({{10, 34}, {54, 34}, {48, 42}, {16, 42}}, kOak);
    img.Line(10, 34, 54, 34, 1.0f, kOakDark);
    img.Line(14, 38, 51, 38, 0.6f, kOakDark);
    img.Line(32, 34, 32, 6, 1.6f, kOakDark);
    // Painted after the mast, which then shows only above and below the cloth.
    img.Polygon({{20, 9}, {44, 9}, {46, 30}, {18, 30}}, kSail);
    img.Line(30, 10, 34, 29, 4.0f, Rgba{kRed.r, kRed.g, kRed.b, 150});
    img.Noise(18, 9, 28, 21, 0.06f, 4, 61);
    img.Polygon({{32, 3}, {40, 5}, {32, 7}}, kRed);
    return img;
}

// The && chain stops at the first picture that cannot be written, and the function then returns
// before any settings are added, so parchment.ini gets no sections from here that name absent
// pictures.
bool GenerateTradeArt(datagen::DataGenContext& ctx) {
    const bool ok = WritePng(ctx, "textures/parchment/trade.png", Paper()) &&
                    WritePng(ctx, "textures/parchment/tradebarrel.png", Barrel()) &&
                    WritePng(ctx, "textures/parchment/tradeload.png", Load()) &&
                    WritePng(ctx, "textures/parchment/trademoney.png", Money()) &&
                    WritePng(ctx, "textures/parchment/tradeoffice.png", Office()) &&
                    WritePng(ctx, "textures/parchment/trademarket.png", Market()) &&
                    WritePng(ctx, "textures/parchment/tradeship.png", Ship());
    if (!ok) return false;
    std::string ini = "; The trade window: its sheet, its symbols and pictures, its table and\r\n; its settings.\r\n";
    ini += TextureSection(kPaperId, "textures/parchment/trade.png", {Rect(0, 0, kPaperWidth, kPaperHeight)}, true);
    ini += TextureSection(kBarrelId, "textures/parchment/tradebarrel.png", {Rect(0, 0, kSymbol, kSymbol)}, true);
    ini += TextureSection(kLoadId, "textures/parchment/tradeload.png", {Rect(0, 0, kSymbol, kSymbol)}, true);
    ini += TextureSection(kMoneyId, "textures/parchment/trademoney.png",
                          {Rect(0, 0, kSymbol, kSymbol), Rect(kSymbol, 0, kSymbol, kSymbol)}, true);
    for (auto [id, file] : {std::pair{kOfficeId, "textures/parchment/tradeoffice.png"},
                            std::pair{kMarketId, "textures/parchment/trademarket.png"},
                            std::pair{kShipId, "textures/parchment/tradeship.png"}})
        ini += TextureSection(id, file, {Rect(0, 0, kPictureWidth, kPictureHeight)}, true);

    // Both lists get one entry per column, parted by single spaces: "100 56 48 48 56 64" and six
    // times 8.
    std::string sizes, spacings;
    for (int c : kColumnWidths) {
        sizes += (sizes.empty() ? "" : " ") + std::to_string(c);
        spacings += (spacings.empty() ? "" : " ") + std::to_string(kColumnSpacing);
    }
    ini += "[Chart" + std::to_string(kChartSection) + "]\r\nColumns = 6\r\nRows = " + std::to_string(kRows) +
           "\r\nFontID = 1\r\nRowHeight = " + std::to_string(kRowHeight) + "\r\nRowSpacing = " +
           std::to_string(kRowSpacing) + "\r\nHeadFontID = 1\r\nHeadHeight = " + std::to_string(kHeadHeight) +
           "\r\nPos = 0 0\r\nColumnSize = " + sizes + "\r\nColumnSpacing = " + spacings + "\r\n\r\n";
    // 60 + 20 + 20 * 20 = 480. The quantity, price, close and info positions all hang on this
    // value, so more rows push them down towards the frame; the info line already stands at 512 on
    // the 550 pixel sheet.
    const int chartBottom = kChartY + kHeadHeight + kRows * (kRowHeight + kRowSpacing);
    const int quantityY = chartBottom + 6;
    // Positions count from the sheet's own corner, as the chart's matches the painted table. The
    // pictures stand 22 pixels in from either side, the right one at 496 - 22 - 64 = 410, and end
    // at y = 58, just above the heading row at 60.
    ini += "[Tradeparchment0]\r\nPaperTexID = " + std::to_string(kPaperId) + "\r\nFassTexID = " +
           std::to_string(kBarrelId) + "\r\nLastTexID = " + std::to_string(kLoadId) + "\r\nMoneyTexID = " +
           std::to_string(kMoneyId) + "\r\nKontorTexID = " + std::to_string(kOfficeId) + "\r\nMarktTexID = " +
           std::to_string(kMarketId) + "\r\nSchiffTexID = " + std::to_string(kShipId) + "\r\nChartID = " +
           std::to_string(kChartSection) + "\r\nChartFile = ./scripts/parchment.ini\r\nTitleYPos = 22\r\nInfoYPos = " +
           std::to_string(quantityY + 26) + "\r\nInfoXOffs = 16\r\nQuantitySpacing = 6\r\nChart2DPos = " +
           std::to_string(kChartX) + " " + std::to_string(kChartY) + " 0\r\nQuantity2DPos = " +
           std::to_string(kChartX) + " " + std::to_string(quantityY) + " 0\r\nPrice2DPos = " +
           std::to_string(kPaperWidth - 100) + " " + std::to_string(quantityY + 4) + " 0\r\nClose2DPos = " +
           std::to_string(kPaperWidth - 44) + " " + std::to_string(quantityY) + " 0\r\nLeftImg2DPos = 22 10 0\r\nRightImg2DPos = " +
           std::to_string(kPaperWidth - 22 - kPictureWidth) + " 10 0\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("trade-art", 21, GenerateTradeArt);
