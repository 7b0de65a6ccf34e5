// The ship side menu's pictures and settings, in ink and watercolour on
// parchment: the four ship classes alone, in convoy and as a faint drawing
// behind the own-ship page, the window the rival's ship is seen through,
// the deck with its gun slots, the status and figure icons, cannon balls,
// coins and the barrel of the load gauge; section "SideMenuShip0" of
// "scripts/sidemenu.ini" with the three charts and the seven page buttons.
#include "DataGen.h"
#include "Image.h"
#include "ShipMenuArt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;

// The fourth number is opacity. kInkSoft is the same brown as kInk at 140 of 255, so fine lines
// show what lies beneath them. DrawShip multiplies this opacity by its wash.
constexpr Rgba kInk{46, 30, 18, 255};
constexpr Rgba kInkSoft{46, 30, 18, 140};
constexpr Rgba kPaper{236, 214, 168, 255};
constexpr Rgba kSea{92, 128, 150, 255};
constexpr Rgba kSeaDeep{52, 84, 110, 255};
constexpr Rgba kSky{200, 214, 214, 255};
constexpr Rgba kHull{120, 78, 44, 255};
constexpr Rgba kSail{240, 228, 200, 255};
constexpr Rgba kBrass{196, 150, 60, 255};
constexpr Rgba kIron{58, 58, 62, 255};
constexpr Rgba kRedWash{168, 52, 40, 255};

// These sizes serve twice: the drawing functions size their images by them, and
// GenerateShipMenuArt cuts its frame rectangles with them. kIcon is less free than the others,
// because DrawIcon places its strokes by fixed numbers meant for a 16 pixel cell.
constexpr int kShipW = 160, kShipH = 120;
constexpr int kMaskW = 150, kMaskH = 100;
constexpr int kMenuW = 210, kMenuH = 420;
constexpr int kIcon = 16;
constexpr int kDeckW = 198, kDeckH = 84;

// Formats one frame rectangle as left, top, width and height in pixels of its sheet, the form in
// which the frames are handed to TextureSection.
std::string R(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// A ship of class 0..3 in ink with washed sails: one mast for the small
// coaster up to four for the great galleon; `scale` shrinks it, `wash` its
// colours (the faint drawing behind the page).
void DrawShip(Image& img, float cx, float baseY, int cls, float scale, float wash) {
    // Only the opacity is thinned; red, green and blue stay as they are. With a wash of 0.16 the
    // opaque hull drops from 255 to 40 and the soft ink from 140 to 22. The wash has to stay
    // between 0 and 1 for the product to fit a byte.
    auto c = [&](Rgba col) {
        Rgba out = col;
        out.a = static_cast<uint8_t>(col.a * wash);
        return out;
    };
    // The length runs from 70 for class 0 to 124 for class 3 before scaling. The largest ship at
    // scale 1.6 is 198.4 wide, which just fits the 210 pixel page of BackPicture, so a longer hull
    // or a larger scale there would be cut off.
    const float len = (70.0f + 18.0f * cls) * scale;
    const float depth = (14.0f + 3.0f * cls) * scale;
    // The hull: a deck line, a rising stern castle and a curved keel.
    std::vector<std::pair<float, float>> hull;
    // The first pass walks the deck from left to right. The leftmost fifth is lifted to form the
    // stern: at t = 0 the lift is 0.32 of the depth, and it falls to nothing at t = 0.2.
    for (int i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.0f;
        const float x = cx - len / 2 + len * t;
        hull.push_back({x, baseY - depth * 0.2f - (t < 0.2f ? (0.2f - t) * depth * 1.6f : 0.0f)});
    }
    // The second pass returns from right to left along the keel, so that both passes join into one
    // outline that does not cross itself. The sine takes the keel to the full depth amidships and
    // leaves 0.4 of it at the ends, which are also drawn in by 6 percent of the length.
    for (int i = 16; i >= 0; --i) {
        const float t = static_cast<float>(i) / 16.0f;
        const float x = cx - len / 2 + len * (0.06f + 0.88f * t);
        hull.push_back({x, baseY + depth * (0.4f + 0.6f * std::sin(t * 3.14159f))});
    }
    img.Polygon(hull, c(kHull));
    img.Line(cx - len / 2, baseY - depth * 0.2f, cx + len / 2, baseY - depth * 0.2f, 1.2f * scale, c(kInk));
    img.Line(cx - len / 2 * 0.9f, baseY + depth * 0.35f, cx + len / 2 * 0.95f, baseY + depth * 0.3f, 0.8f, c(kInkSoft));
    const int masts = cls + 1;
    for (int m = 0; m < masts; ++m) {
        // Masts are spread evenly from 0.3 of the length left of the centre to 0.3 right of it;
        // three masts stand at -0.3, 0 and +0.3. The single mast is handled apart, since masts - 1
        // would be zero in the division, and it lands on the centre.
        const float mx = cx - len * 0.3f + len * 0.6f * (masts == 1 ? 0.5f : static_cast<float>(m) / (masts - 1));
        // With three or more masts the first one, at the stern, is 10 shorter than the rest: on
        // class 3 it is 66 high against 76, before scaling.
        const float h = (52.0f + 8.0f * cls - (m == 0 && masts > 2 ? 10.0f : 0.0f)) * scale;
        img.Line(mx, baseY - depth * 0.2f, mx, baseY - h, 1.4f * scale, c(kInk));
        // Square sails on the larger ships, a lateen on the coaster's mast.
        if (cls == 0) {
            // The long edge of the sail reaches 26 to the right of the mast and only 4 to the
            // left, which gives the slanted look of a lateen.
            img.Polygon({{mx, baseY - h}, {mx + 26 * scale, baseY - depth}, {mx - 4 * scale, baseY - depth}}, c(kSail));
        } else {
            const float w = (10.0f + 3.0f * cls) * scale;
            for (int s = 0; s < 2; ++s) {
                // Two sails share the height between masthead and deck. Each takes 0.38 of it and
                // the second starts 0.45 below the first, so a gap of 0.07 remains. For class 1 at
                // scale 1 that height is 60 - 17 = 43: sails of about 16.3, a step of 19.4 and a
                // gap of 3.
                const float top = baseY - h + 4 * scale + s * (h - depth) * 0.45f;
                const float bottom = top + (h - depth) * 0.38f;
                img.Polygon({{mx - w, top}, {mx + w, top}, {mx + w * 1.15f, bottom}, {mx - w * 1.15f, bottom}},
                            c(kSail));
                img.Line(mx - w, top, mx + w, top, 1.0f, c(kInkSoft));
            }
        }
        // The pennant reaches 6 below the masthead while the upper square sail begins at 4, so it
        // has to be drawn after the sails to stay whole.
        img.Polygon({{mx, baseY - h}, {mx + 8 * scale, baseY - h + 3 * scale}, {mx, baseY - h + 6 * scale}},
                    c(kRedWash));
    }
}

// A picture of the ship at sea; in convoy a second sail stands behind it.
Image ShipPicture(int cls, bool convoy) {
    Image img(kShipW, kShipH);
    // Sky and sea meet at two thirds of the height, 80 and 40 rows of the 120. Both parts are
    // integer divisions, so a height that is not a multiple of three would leave a row at the
    // bottom unpainted: 100 gives 66 + 33 = 99.
    img.VerticalGradient(0, 0, kShipW, kShipH * 2 / 3, kSky, Rgba{226, 222, 200, 255});
    img.VerticalGradient(0, kShipH * 2 / 3, kShipW, kShipH / 3, kSea, kSeaDeep);
    // The last argument depends on the class but not on the convoy flag, so the plain and the
    // convoy picture of a class ask for the same grain.
    img.Noise(0, 0, kShipW, kShipH, 0.05f, 6, 300 + static_cast<uint32_t>(cls));
    // The companion is drawn first so that the main ship can cover it. Its smaller scale and
    // higher waterline, 0.62 of the height against 0.72, make it look farther off. It is one class
    // smaller, except that class 0 has nothing below it and is accompanied by its own class.
    if (convoy) DrawShip(img, kShipW * 0.72f, kShipH * 0.62f, std::max(cls - 1, 0), 0.55f, 0.8f);
    DrawShip(img, kShipW * 0.45f, kShipH * 0.72f, cls, 0.95f, 1.0f);
    // The wave strokes come after the ships so that they also cross the hull. They step down to
    // the right from y = 90 to y = 118; a tenth stroke would start at 121.5, below the picture.
    for (int i = 0; i < 9; ++i) {
        const float y = kShipH * 0.75f + i * 3.5f;
        img.Line(5.0f + i * 13.0f, y, 14.0f + i * 13.0f, y - 1.0f, 1.0f, Rgba{230, 240, 240, 150});
    }
    return img;
}

// The faint drawing behind the own-ship page.
Image BackPicture(int cls) {
    Image img(kMenuW, kMenuH);
    // The hull's baseline lies at 0.78 of the page height, about y = 327, so the rigging rises
    // into the middle of the page.
    DrawShip(img, kMenuW * 0.5f, kMenuH * 0.78f, cls, 1.6f, 0.16f);
    return img;
}

// The window of the rival's ship: an oak frame with a round-topped opening.
Image Mask() {
    // The image starts as a solid oak plate, and the loop below then cuts the opening by writing
    // fully transparent pixels into it.
    Image img(kMaskW, kMaskH, Rgba{92, 60, 32, 255});
    img.Noise(0, 0, kMaskW, kMaskH, 0.12f, 4, 77);
    const float r = 30.0f;
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // This leaves a frame 8 pixels wide on each side, so the opening covers columns 8 to
            // 141 and rows 8 to 91. Only its top 30 rows need the rounding test that follows.
            bool open = fx >= 8 && fx < kMaskW - 8 && fy >= 8 && fy < kMaskH - 8;
            if (open && fy < 8 + r) {
                // dx is the horizontal distance to the nearer corner circle, whose centres lie at
                // x = 38 and x = 111 on row 38, and zero between them. On row 14 the height term
                // is 24 squared, 576: column 20 adds 18 squared and reaches exactly 900, so it is
                // cut, while column 19 gives 937 and stays oak. The 9 in kMaskW - 9 makes the
                // right corner mirror the left.
                const float dx = std::max({8 + r - fx, fx - (kMaskW - 9 - r), 0.0f});
                open = dx * dx + (8 + r - fy) * (8 + r - fy) <= r * r || (fx >= 8 + r && fx <= kMaskW - 9 - r);
            }
            if (open) img.Set(x, y, Rgba{0, 0, 0, 0});
        }
    // The bevel follows the image's outer edge, well inside the 8 pixel frame, so it does not
    // reach the opening.
    img.Bevel(0, 0, kMaskW, kMaskH, 2, 0.3f, 0.5f);
    return img;
}

Image Skull() {
    Image img(48, 48);
    img.Disc(24, 20, 14, Rgba{240, 236, 220, 255});
    img.Fill(16, 28, 16, 10, Rgba{240, 236, 220, 255});
    img.Disc(18, 20, 4, kInk);
    img.Disc(30, 20, 4, kInk);
    img.Line(6, 42, 42, 6, 4, Rgba{240, 236, 220, 255});
    img.Line(6, 6, 42, 42, 4, Rgba{240, 236, 220, 255});
    return img;
}

// The small icons, 16 x 16 each, in one strip.
enum Icon { kKnot, kCrew, kSunken, kSailIcon, kAnchor, kWeapons, kRepair, kDagger, kStore, kAutoTrade, kIconCount };

// x is the left edge of a 16 pixel cell and m its middle; heights are fixed from the top of the
// image. Nothing clips a stroke to its cell, so a mark that reaches past 8 pixels either side of m
// would run into its neighbour in the strip. Icons draws into the strip with this, while
// PageButtons gives it a small image of its own and x = 0.
void DrawIcon(Image& img, int which, float x) {
    const float m = x + 8;
    switch (which) {
    case kKnot:
        img.Disc(m, 8, 6, kInk);
        img.Disc(m, 8, 4, kPaper);
        img.Line(m, 8, m + 4, 4, 1.5f, kRedWash);
        break;
    case kCrew:
        img.Disc(m, 5, 3.5f, kInk);
        img.Polygon({{m - 6, 15}, {m + 6, 15}, {m + 4, 9}, {m - 4, 9}}, Rgba{40, 70, 120, 255});
        break;
    case kSunken:
        img.Fill(static_cast<int>(x), 10, 16, 6, kSea);
        img.Line(m - 5, 3, m + 3, 12, 2, kHull);
        img.Line(m + 1, 2, m + 1, 9, 1, kInk);
        break;
    case kSailIcon:
        img.Line(m, 1, m, 14, 1.2f, kInk);
        img.Polygon({{m - 6, 3}, {m + 6, 3}, {m + 7, 11}, {m - 7, 11}}, kSail);
        img.Polygon({{m - 7, 13}, {m + 7, 13}, {m + 5, 15}, {m - 5, 15}}, kHull);
        break;
    case kAnchor:
        img.Line(m, 2, m, 14, 1.6f, kIron);
        img.Line(m - 4, 5, m + 4, 5, 1.4f, kIron);
        img.Line(m - 6, 11, m, 14, 1.6f, kIron);
        img.Line(m + 6, 11, m, 14, 1.6f, kIron);
        img.Disc(m, 2, 1.6f, kIron);
        break;
    case kWeapons:
        img.Line(m - 6, 14, m + 6, 2, 1.6f, kIron);
        img.Line(m + 6, 14, m - 6, 2, 1.6f, kIron);
        img.Line(m - 4, 9, m - 1, 12, 1.6f, kBrass);
        img.Line(m + 4, 9, m + 1, 12, 1.6f, kBrass);
        break;
    case kRepair:
        img.Line(m - 5, 14, m + 3, 5, 1.8f, kHull);
        img.Fill(static_cast<int>(m), 1, 7, 5, kIron);
        break;
    case kDagger:
        img.Line(m, 1, m, 11, 2, Rgba{190, 196, 200, 255});
        img.Line(m - 4, 11, m + 4, 11, 1.6f, kBrass);
        img.Line(m, 12, m, 15, 2, kHull);
        break;
    case kStore:
        img.Fill(static_cast<int>(x) + 2, 4, 12, 11, kHull);
        img.Line(x + 2, 4, x + 14, 15, 1, kInk);
        img.Line(x + 14, 4, x + 2, 15, 1, kInk);
        img.Bevel(static_cast<int>(x) + 2, 4, 12, 11, 1, 0.3f, 0.4f);
        break;
    case kAutoTrade:
        img.Disc(m, 8, 6, kBrass);
        img.Line(m, 3, m, 13, 1.2f, kInk);
        img.Line(m - 5, 8, m + 5, 8, 1.2f, kInk);
        img.Polygon({{m, 2}, {m + 2, 6}, {m - 2, 6}}, kRedWash);
        break;
    // A value without a case, kIconCount included, draws nothing and leaves its cell as it was.
    default:
        break;
    }
}

// The enum value is also the cell number: icon i starts at x = 16 i, and GenerateShipMenuArt finds
// its rectangle by the same product. A new icon therefore goes before kIconCount, which sets the
// width of the strip, and needs a case in DrawIcon.
Image Icons() {
    Image img(kIcon * kIconCount, kIcon);
    for (int i = 0; i < kIconCount; ++i) DrawIcon(img, i, static_cast<float>(i * kIcon));
    return img;
}

// Cannon balls (10 and 6 across), a coin, the small barrel and the load
// sack, the captain's hat.
Image Small() {
    // The figures are packed by hand: large ball from x = 0, small ball from 10, coin from 16,
    // barrel from 30, sack from 43, hat from 55. GenerateShipMenuArt repeats these places as plain
    // numbers in its rectangles, so a figure moved here has to be moved there too.
    Image img(64, 16);
    img.Disc(5, 5, 4.8f, kIron);
    img.Disc(3.5f, 3.5f, 1.5f, Rgba{140, 140, 150, 255});
    img.Disc(13, 3, 2.8f, kIron);
    // The darker disc beneath is 1.5 larger in radius than the brass one and shows as the coin's
    // rim.
    img.Disc(23, 7, 6.5f, Rgba{150, 110, 30, 255});
    img.Disc(23, 7, 5.0f, kBrass);
    img.Line(21, 5, 25, 9, 1, Rgba{120, 84, 20, 255});
    img.Fill(31, 1, 10, 12, kHull);
    img.Line(31, 4, 41, 4, 1, kIron);
    img.Line(31, 10, 41, 10, 1, kIron);
    img.Polygon({{44, 12}, {54, 12}, {52, 3}, {46, 3}}, Rgba{196, 170, 120, 255});
    img.Line(46, 4, 52, 4, 1, kInk);
    img.Polygon({{56, 12}, {64, 12}, {62, 8}, {58, 8}}, kInk);
    img.Polygon({{57, 8}, {63, 8}, {60, 2}}, Rgba{60, 30, 20, 255});
    return img;
}

// The big barrel of the load gauge and the white area it is filled from.
Image Barrel() {
    Image img(36, 56);
    for (int y = 0; y < 56; ++y) {
        // t runs from about -0.98 at the top row to 0.98 at the bottom, so the curve bulges in the
        // middle: the half width is 15 at the ends and 17 at the centre, where 17.99 is cut to a
        // whole number. The same t shades the wood from about 0.85 at the ends to 1.05 in the
        // middle.
        const float t = (static_cast<float>(y) - 27.5f) / 28.0f;
        const int half = static_cast<int>(15 + 3 * std::sqrt(std::max(0.0f, 1 - t * t)));
        img.Fill(18 - half, y, 2 * half, 1, datagen::Scale(kHull, 0.85f + 0.2f * (1 - std::fabs(t))));
    }
    for (int y : {6, 48}) img.Fill(2, y, 32, 3, kIron);
    return img;
}

Image GaugeArea() {
    Image img(24, 48, Rgba{255, 255, 255, 230});
    img.Bevel(0, 0, 24, 48, 1, 0.1f, 0.3f);
    return img;
}

// Morale faces from grim to glad, then the wage purse; three skills.
Image Faces() {
    // Six cells of 24 pixels come first and three of 16 follow from x = 144. The frames for
    // kMoralHeuerId and kBonusId are cut on this same grid.
    Image img(24 * 6 + 16 * 3, 24);
    for (int f = 0; f < 5; ++f) {
        const float cx = 24.0f * f + 12;
        img.Disc(cx, 12, 10, Rgba{230, 196, 150, 255});
        img.Disc(cx - 4, 9, 1.5f, kInk);
        img.Disc(cx + 4, 9, 1.5f, kInk);
        // Heights grow downwards, so a negative bend lifts the middle of the mouth. Face 0 has a
        // bend of -2.8, with its middle at 12.2 above corners at 15.84, a frown. Face 2 is a
        // straight line at 15, and face 4 has its middle at 17.8 below corners at 14.16, a smile.
        const float bend = (static_cast<float>(f) - 2.0f) * 1.4f;
        img.Line(cx - 5, 15 - bend * 0.3f, cx, 15 + bend, 1.2f, kInk);
        img.Line(cx, 15 + bend, cx + 5, 15 - bend * 0.3f, 1.2f, kInk);
    }
    img.Disc(24 * 5 + 12, 14, 8, Rgba{140, 100, 60, 255});
    img.Line(24 * 5 + 8, 6, 24 * 5 + 16, 6, 2, kInk);
    const float s0 = 24 * 6;
    img.Disc(s0 + 8, 8, 6, Rgba{60, 90, 140, 255});
    img.Line(s0 + 16 + 3, 13, s0 + 16 + 13, 3, 2, kIron);
    img.Disc(s0 + 32 + 8, 8, 6, kBrass);
    img.Disc(s0 + 32 + 8, 8, 3, kPaper);
    return img;
}

// The deck: the speed strip's two ends and track, the hovered cell, the
// deck seen from above with 24 gun ports, six guns pointing up and six
// down, and the empty slot.
constexpr int kStripEnd = 8, kTrackW = 120, kStripH = 20, kGunW = 12, kGunH = 16;

Image Deck() {
    // The sheet is stacked from the top: the 20 rows of the speed strip, the 84 rows of the deck,
    // then two gun rows of 16 each. The 10 rows beyond them are not part of a frame.
    Image img(kDeckW, kStripH + kDeckH + 2 * kGunH + 10);
    img.Fill(0, 0, kStripEnd, kStripH, kHull);
    img.Fill(kStripEnd, 0, kTrackW, kStripH, Rgba{210, 190, 150, 255});
    // Four ticks at steps of 24 divide the 120 pixel track into five equal parts.
    for (int k = 1; k < 5; ++k) img.Line(kStripEnd + k * 24.0f, 2, kStripEnd + k * 24.0f, kStripH - 2, 1, kInkSoft);
    img.Fill(kStripEnd + kTrackW, 0, kStripEnd, kStripH, kHull);
    img.Disc(kStripEnd * 2 + kTrackW + 10, 10, 9, Rgba{255, 255, 255, 110});
    const int dy = kStripH;
    // The outline narrows to a point at the right, half way down the deck's height, which makes
    // that end the bow.
    std::vector<std::pair<float, float>> deck = {{6, dy + 10.0f},     {kDeckW - 30.0f, dy + 8.0f},
                                                 {kDeckW - 2.0f, dy + kDeckH / 2.0f},
                                                 {kDeckW - 30.0f, dy + kDeckH - 8.0f}, {6, dy + kDeckH - 10.0f}};
    img.Polygon(deck, Rgba{150, 104, 62, 255});
    for (int p = 0; p < 8; ++p) img.Line(8, dy + 14.0f + p * 8, kDeckW - 24.0f, dy + 14.0f + p * 8, 0.8f, kInkSoft);
    const int gy = dy + kDeckH;
    // Gun k stands in the middle of its 12 pixel cell and grows with k: from 6 to 11 long and from
    // 3 to 4.5 thick, brass for the first two and iron after that. The second row mirrors the
    // first about their shared border, starting 2 pixels from it. The longest barrel ends 13
    // pixels from that border, within the 16 of a cell.
    for (int k = 0; k < 6; ++k) {
        const float gx = static_cast<float>(k * kGunW) + 6;
        const float len = 6.0f + k;
        img.Line(gx, gy + kGunH - 2.0f, gx, gy + kGunH - 2.0f - len, 3.0f + k * 0.3f, k < 2 ? kBrass : kIron);
        img.Line(gx, gy + kGunH + 2.0f, gx, gy + kGunH + 2.0f + len, 3.0f + k * 0.3f, k < 2 ? kBrass : kIron);
    }
    img.Fill(6 * kGunW + 2, gy + 2, kGunW - 4, 6, Rgba{80, 50, 30, 160});
    return img;
}

// Writes an animation that holds a single picture: one frame of the given texture at the given
// size. Its timer is number 1 of the side menu script, so the TIMER1 section that
// GenerateShipMenuArt adds belongs with these sections.
std::string Anim(int section, int texture, int frame, int w, int h) {
    return "[ANIM" + std::to_string(section) + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " + std::to_string(texture) +
           " " + std::to_string(frame) + " 0 0 0 " + std::to_string(w) + " " + std::to_string(h) +
           " 0\r\nTimerCount = 1\r\nTimers = ./scripts/sidemenu.ini\r\nTimerIDs = 1\r\n\r\n";
}

// The seven page buttons and the fire button: a small plaque with a mark.
constexpr int kBtnW = 24, kBtnH = 22, kPageButtons = 8;

// Each column is a button and each row a look: neutral, hovered, pressed. Hovering brightens the
// plaque by 1.2 and pressing darkens it to 0.8, and the pressed look also swaps the bevel's two
// strengths.
Image PageButtons() {
    Image img(kBtnW * kPageButtons, kBtnH * 3);
    for (int b = 0; b < kPageButtons; ++b)
        for (int look = 0; look < 3; ++look) {
            const int x = b * kBtnW, y = look * kBtnH;
            img.Fill(x, y, kBtnW, kBtnH, datagen::Scale(Rgba{120, 80, 44, 255}, look == 1 ? 1.2f : look == 2 ? 0.8f : 1.0f));
            img.Bevel(x, y, kBtnW, kBtnH, 2, look == 2 ? 0.5f : 0.3f, look == 2 ? 0.3f : 0.5f);
            // The mark is drawn in an image of its own because DrawIcon can shift a mark sideways
            // but not down. The offsets 4 and 3 centre its 16 pixels in the 24 by 22 plaque.
            Image mark(kIcon, kIcon);
            // The order here is the button order: entry b belongs to section 10 + b, whose role is
            // set by the button keys of SideMenuShip0. The deck button and the fire button share
            // the weapons mark.
            static constexpr int kMarks[kPageButtons] = {kStore, kCrew, kWeapons, kSailIcon, kAnchor, kAutoTrade, kKnot, kWeapons};
            DrawIcon(mark, kMarks[b], 0);
            img.Draw(mark, x + 4, y + 3);
        }
    return img;
}

} // namespace

// Writes the pictures first and adds the script text only once they have all succeeded, so the
// script does not name a picture whose writing failed. Pictures written before a failure stay
// where they are. The script is gathered in one string and added in a single call at the end.
bool GenerateShipMenuArt(datagen::DataGenContext& ctx) {
    using namespace datagen;
    // The chain stops at the first picture that cannot be written, and ok then also keeps the
    // class loop below from starting.
    bool ok = WritePng(ctx, "textures/sidemenu/shipicons.png", Icons()) &&
              WritePng(ctx, "textures/sidemenu/shipsmall.png", Small()) &&
              WritePng(ctx, "textures/sidemenu/barrel.png", Barrel()) &&
              WritePng(ctx, "textures/sidemenu/gauge.png", GaugeArea()) &&
              WritePng(ctx, "textures/sidemenu/faces.png", Faces()) &&
              WritePng(ctx, "textures/sidemenu/deck.png", Deck()) && WritePng(ctx, "textures/sidemenu/mask.png", Mask()) &&
              WritePng(ctx, "textures/sidemenu/pirate.png", Skull()) &&
              WritePng(ctx, "textures/sidemenu/pagebuttons.png", PageButtons());
    // The position in this array is the ship class that DrawShip takes. The same position is added
    // to kShipId, kConvoyShipId and kBackShipId further down, so each of those needs four ids in a
    // row.
    const char* kClassFiles[] = {"goleta", "carabela", "nao", "galeon"};
    for (int cls = 0; ok && cls < 4; ++cls) {
        const std::string base = std::string("textures/sidemenu/") + kClassFiles[cls];
        ok = WritePng(ctx, (base + ".png").c_str(), ShipPicture(cls, false)) &&
             WritePng(ctx, (base + "_convoy.png").c_str(), ShipPicture(cls, true)) &&
             WritePng(ctx, (base + "_back.png").c_str(), BackPicture(cls));
    }
    if (!ok) return false;

    using namespace shipmenu;
    auto icon = [](int i) { return R(i * kIcon, 0, kIcon, kIcon); };
    std::string ini = "; The ship side menu's pictures.\r\n";
    // The position of a rectangle in the list is its frame number within the texture, so an
    // insertion in the middle renumbers all frames after it.
    auto tex = [&](int id, const char* file, std::vector<std::string> frames) {
        ini += TextureSection(id, file, frames, true);
    };
    const char* icons = "textures/sidemenu/shipicons.png";
    tex(kKnotenId, icons, {icon(kKnot)});
    tex(kKugelBigId, "textures/sidemenu/shipsmall.png", {R(0, 0, 10, 10)});
    tex(kKugelSmallId, "textures/sidemenu/shipsmall.png", {R(10, 0, 6, 6)});
    tex(kCrewSmallId, icons, {icon(kCrew)});
    tex(kSunkenId, icons, {icon(kSunken)});
    tex(kSailingId, icons, {icon(kSailIcon)});
    tex(kAnchorId, icons, {icon(kAnchor)});
    tex(kWeaponsId, icons, {icon(kWeapons)});
    tex(kMegaFassId, "textures/sidemenu/barrel.png", {R(0, 0, 36, 56)});
    tex(kMegaFassWhiteId, "textures/sidemenu/gauge.png", {R(0, 0, 24, 48)});
    tex(kFassId, "textures/sidemenu/shipsmall.png", {R(30, 0, 12, 14)});
    tex(kLastId, "textures/sidemenu/shipsmall.png", {R(43, 2, 12, 12)});
    tex(kWarenwertId, "textures/sidemenu/shipsmall.png", {R(16, 0, 14, 14)});
    tex(kKaptainId, "textures/sidemenu/shipsmall.png", {R(55, 1, 9, 12)});
    tex(kRepairId, icons, {icon(kRepair)});
    std::vector<std::string> faces;
    // Frames 0 to 4 are the faces from grim to glad and frame 5 is the purse.
    for (int f = 0; f < 6; ++f) faces.push_back(R(24 * f, 0, 24, 24));
    tex(kMoralHeuerId, "textures/sidemenu/faces.png", faces);
    tex(kBonusId, "textures/sidemenu/faces.png", {R(144, 0, 16, 16), R(160, 0, 16, 16), R(176, 0, 16, 16)});
    tex(kWaffenId, icons, {icon(kDagger)});
    tex(kLagerId, icons, {icon(kStore)});
    // Frame numbers of the deck texture: 0 to 2 are the strip's left end, track and right end, 3
    // the hovered cell, 4 a single pixel, 5 the deck, 6 to 11 the guns pointing up, 12 to 17 those
    // pointing down and 18 the empty slot.
    std::vector<std::string> deck = {R(0, 0, kStripEnd, kStripH), R(kStripEnd, 0, kTrackW, kStripH),
                                     R(kStripEnd + kTrackW, 0, kStripEnd, kStripH),
                                     R(2 * kStripEnd + kTrackW, 0, 20, 20), R(0, 0, 1, 1), R(0, kStripH, kDeckW, kDeckH)};
    const int gy = kStripH + kDeckH;
    for (int k = 0; k < 6; ++k) deck.push_back(R(k * kGunW, gy, kGunW, kGunH));
    for (int k = 0; k < 6; ++k) deck.push_back(R(k * kGunW, gy + kGunH, kGunW, kGunH));
    deck.push_back(R(6 * kGunW, gy, kGunW, 8));
    tex(kDeckId, "textures/sidemenu/deck.png", deck);
    for (int cls = 0; cls < 4; ++cls) {
        const std::string base = std::string("textures/sidemenu/") + kClassFiles[cls];
        tex(kShipId + cls, (base + ".png").c_str(), {R(0, 0, kShipW, kShipH)});
        tex(kConvoyShipId + cls, (base + "_convoy.png").c_str(), {R(0, 0, kShipW, kShipH)});
        tex(kBackShipId + cls, (base + "_back.png").c_str(), {R(0, 0, kMenuW, kMenuH)});
    }
    tex(kMaskeId, "textures/sidemenu/mask.png", {R(0, 0, kMaskW, kMaskH)});
    tex(kPiratId, "textures/sidemenu/pirate.png", {R(0, 0, 48, 48)});
    tex(kAutoTradeId, icons, {icon(kAutoTrade)});
    // The looks run in the inner loop so that button b with a look becomes frame 3 b + look, the
    // number the animations below ask for. The hovered deck button, b = 2 and look 1, is frame 7,
    // cut at x = 48 and y = 22.
    std::vector<std::string> buttonFrames;
    for (int b = 0; b < kPageButtons; ++b)
        for (int look = 0; look < 3; ++look) buttonFrames.push_back(R(b * kBtnW, look * kBtnH, kBtnW, kBtnH));
    tex(kPageButtonsId, "textures/sidemenu/pagebuttons.png", buttonFrames);

    // The page buttons (sections 10 to 17) and their looks.
    ini += "[TIMER1]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    // Their tooltips in the program's text table: goods, crew, deck, form,
    // leave and show convoy, route; the fire button shows none.
    static constexpr int kToolTips[kPageButtons] = {20028, 20029, 20030, 20031, 20032, 20034, 20033, 0};
    // Each button takes three animation numbers from 100 on: b = 2 has 106, 107 and 108 and
    // becomes section Button12. The disabled look reuses the neutral one. A tooltip number of 0
    // leaves the ToolTip line out altogether. The last two tooltips do not follow the count: the
    // route button has 20034 and the convoy display 20033.
    for (int b = 0; b < kPageButtons; ++b) {
        const int anim = 100 + 3 * b;
        for (int look = 0; look < 3; ++look) ini += Anim(anim + look, kPageButtonsId, 3 * b + look, kBtnW, kBtnH);
        const std::string n = std::to_string(anim), f = "./scripts/sidemenu.ini";
        ini += "[Button" + std::to_string(10 + b) + "]\r\nSize = " + std::to_string(kBtnW) + " " +
               std::to_string(kBtnH) + "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + f +
               "\r\nHover = " + std::to_string(anim + 1) + "\r\nHFile = " + f + "\r\nPressed = " +
               std::to_string(anim + 2) + "\r\nPFile = " + f + "\r\nDisable = " + n + "\r\nDFile = " + f +
               "\r\nTextCL = 0xFF000000\r\n" +
               (kToolTips[b] ? "ToolTip = " + std::to_string(kToolTips[b]) + "\r\n" : std::string()) + "\r\n";
    }
    // The charts: the ship list, the goods, the route stops.
    ini += "[Chart40]\r\nPos = 12 128\r\nColumns = 3\r\nColumnSize = 80 56 40\r\nColumnSpacing = 4 4 0\r\n"
           "RowHeight = 16\r\nRowSpacing = 2\r\nFontID = 1\r\nHeadFontID = 1\r\nHeadHeight = 18\r\n\r\n";
    // Columns and gaps add up to 184, 182 and 178 in the three charts. Starting at x = 12 they end
    // at 196 at most, inside the 210 pixel page. Wider columns have to be checked against that
    // sum.
    ini += "[Chart41]\r\nPos = 12 128\r\nColumns = 3\r\nColumnSize = 44 90 40\r\nColumnSpacing = 4 4 0\r\n"
           "RowHeight = 16\r\nRowSpacing = 2\r\nFontID = 1\r\nHeadFontID = -1\r\n\r\n";
    ini += "[Chart42]\r\nPos = 12 128\r\nColumns = 3\r\nColumnSize = 70 50 50\r\nColumnSpacing = 4 4 0\r\n"
           "RowHeight = 18\r\nRowSpacing = 2\r\nFontID = 1\r\nHeadFontID = 1\r\nHeadHeight = 18\r\n\r\n";
    auto id = [](int v) { return std::to_string(v); };
    // The numbers written out here repeat those given to the sections above: buttons 10 to 17 and
    // charts 40 to 42. The texture ids come from the shared header and follow it by themselves.
    // For the ships, Schnigge, Kraier, Kogge and Holk stand for classes 0 to 3 in that order, in
    // the plain, convoy and back sets alike. The deck at x = 6 is 198 wide and so ends at 204 of
    // 210.
    ini += "[SideMenuShip0]\r\nSize = " + id(kMenuW) + " " + id(kMenuH) +
           " 0\r\nBtnFile = ./scripts/sidemenu.ini\r\nScrollbarFile = ./scripts/parchment.ini\r\nScrollbarID = 1\r\n"
           "GoodsBtnID = 10\r\nCrewBtnID = 11\r\nDeckBtnID = 12\r\nKonvoiBuildBtnID = 13\r\nKonvoiDissolveBtnID = 14\r\n"
           "AutoTradeBtnID = 15\r\nKonvoiShowBtnID = 16\r\nFireButtonBtnID = 17\r\n"
           "ChartID = 40\r\nGoodsChartID = 41\r\nAutoTradeChartID = 42\r\nMatrosenEntlassenBtnID = 30\r\n"
           "KnotenTexID = " + id(kKnotenId) + "\r\nKugelBigTexID = " + id(kKugelBigId) + "\r\nKugelSmallTexID = " +
           id(kKugelSmallId) + "\r\nCrewSmallTexID = " + id(kCrewSmallId) + "\r\nSunkenTexID = " + id(kSunkenId) +
           "\r\nSailingTexID = " + id(kSailingId) + "\r\nAnchorTexID = " + id(kAnchorId) + "\r\nWeaponsTexID = " +
           id(kWeaponsId) + "\r\nMegaFassTexID = " + id(kMegaFassId) + "\r\nMegaFassWhiteTexID = " +
           id(kMegaFassWhiteId) + "\r\nFassTexID = " + id(kFassId) + "\r\nLastTexID = " + id(kLastId) +
           "\r\nWarenwertTexID = " + id(kWarenwertId) + "\r\nKaptainTexID = " + id(kKaptainId) +
           "\r\nRepairTexID = " + id(kRepairId) + "\r\nMoralHeuerTexID = " + id(kMoralHeuerId) +
           "\r\nBonusTexID = " + id(kBonusId) + "\r\nWaffenTexID = " + id(kWaffenId) + "\r\nLagerTexID = " +
           id(kLagerId) + "\r\nDeckTexID = " + id(kDeckId) + "\r\nSchniggeTexID = " + id(kShipId) +
           "\r\nKraierTexID = " + id(kShipId + 1) + "\r\nKoggeTexID = " + id(kShipId + 2) + "\r\nHolkTexID = " +
           id(kShipId + 3) + "\r\nSchniggeTex2ID = " + id(kConvoyShipId) + "\r\nKraierTex2ID = " +
           id(kConvoyShipId + 1) + "\r\nKoggeTex2ID = " + id(kConvoyShipId + 2) + "\r\nHolkTex2ID = " +
           id(kConvoyShipId + 3) + "\r\nSchniggeBackTexID = " + id(kBackShipId) + "\r\nKraierBackTexID = " +
           id(kBackShipId + 1) + "\r\nKoggeBackTexID = " + id(kBackShipId + 2) + "\r\nHolkBackTexID = " +
           id(kBackShipId + 3) + "\r\nMaskeTexID = " + id(kMaskeId) + "\r\nPiratTexID = " + id(kPiratId) +
           "\r\nAutoTradeTexID = " + id(kAutoTradeId) +
           "\r\nDeckTopLine = 40\r\nDeckBottomLine = 46\r\nTextXOffset = 12\r\nShipInfoHeadFontID = 2\r\n"
           "WeaponsCrewColor = 0xFF8C3C28\r\nGoodsColor = 0xFF3C6E8C\r\nShipInfoSymbolSpacing = 6\r\n"
           "Goods2DPos = 0 0 0\r\nCrew2DPos = 0 0 0\r\nDeck2DPos = 6 200 0\r\nKonvoiBuild2DPos = 0 0 0\r\n"
           "KonvoiDissolve2DPos = 0 0 0\r\nKonvoiShow2DPos = 0 0 0\r\nAutoTrade2DPos = 0 0 0\r\n"
           "Knoten2DPos = 30 160 0\r\nHeuer2DPos = 16 150 0\r\nMoral2DPos = 16 110 0\r\n"
           "MatrosenEntlassen2DPos = 16 200 0\r\n\r\n";
    // The crew tab's box of sailors to dismiss.
    ini += "[TextBox30]\r\nSize = 36 18\r\nBackground = 0xC0F0E0C0\r\nFont = 1\r\nTextColor = 0xFF3C2410\r\n\r\n";
    ctx.AddToFile("scripts/sidemenu.ini", ini);
    return true;
}

VELMORA_DATAGEN("ship menu art", 41, GenerateShipMenuArt);
