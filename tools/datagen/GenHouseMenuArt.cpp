// The house, workshop and warehouse menus' pictures:
// - "scripts/BuildingParchment.ini": "Button3", a pickaxe that pulls a
//   building down, and "Button4", the auctioneer's gavel that sells it, each
//   on a round oak plate in three looks and a greyed one (textures 32040
//   and 32041 of list 32000).
// - "scripts/sidemenu.ini": texture 20017 of list 20000, the small worker
//   the workshop menu puts before its worker count.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::Scale;

// Written into the button and picture sections as the place to look up the looks; it must name the
// file that GenerateHouseMenuArt adds them to.
constexpr const char* kHouseArtScript = "./scripts/BuildingParchment.ini";
constexpr int kHouseArtPickaxeId = 32040;
constexpr int kHouseArtGavelId = 32041;
// Each button takes four section numbers in a row, one per look: 32140 to 32143 here and 32144 to
// 32147 for the gavel. With a fifth look the two blocks would collide.
constexpr int kHouseArtPickaxeAnims = 32140;
constexpr int kHouseArtGavelAnims = 32144;
constexpr int kHouseArtWorkerId = 20017;
// The tools are drawn with fixed coordinates made for a 28 pixel cell, so a new size here would
// move the plate and the frames but not the marks.
constexpr int kHouseArtPlate = 28;
constexpr int kHouseArtWorker = 16;
// Neutral, pointed at, pressed, disabled.
constexpr int kHouseArtLooks = 4;

constexpr Rgba kHouseArtOak{128, 84, 44, 255};
constexpr Rgba kHouseArtRim{70, 44, 22, 255};
constexpr Rgba kHouseArtHaft{176, 128, 74, 255};
constexpr Rgba kHouseArtIron{150, 150, 158, 255};
constexpr Rgba kHouseArtGavelWood{104, 58, 30, 255};

// One look of a plate: lighter when pointed at, darker when pressed, grey
// when the button cannot be used.
Rgba HouseArtPlateLook(Rgba c, int look) {
    if (look == 1) return Scale(c, 1.2f);
    if (look == 2) return Scale(c, 0.8f);
    if (look == 3) {
        // The plain average of the channels cannot exceed the largest of them, so it fits a byte.
        // The oak, 128 + 84 + 44 = 256, becomes grey 85; alpha is kept.
        const uint8_t g = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
        return Rgba{g, g, g, c.a};
    }
    return c;
}

// Paints the ground for one look, so it must run before the tool is drawn. The rim disc has radius
// 13 and the oak 11, which leaves a two pixel ring, and one pixel stays free to the cell's edge.
void HouseArtPlate(Image& img, int ox, int look) {
    const float c = kHouseArtPlate / 2.0f, x = static_cast<float>(ox) + c;
    img.Disc(x, c, c - 1, HouseArtPlateLook(kHouseArtRim, look));
    img.Disc(x, c, c - 3, HouseArtPlateLook(kHouseArtOak, look));
}

// Lays the looks side by side in a 112 by 28 sheet, in the order HouseArtPlateLook numbers them.
// Each colour passes through that function, so tool and plate change together.
Image HouseArtPickaxes() {
    Image img(kHouseArtLooks * kHouseArtPlate, kHouseArtPlate);
    for (int look = 0; look < kHouseArtLooks; ++look) {
        const int ox = look * kHouseArtPlate;
        const float x = static_cast<float>(ox);
        HouseArtPlate(img, ox, look);
        // The haft from lower left to upper right, the curved head across it.
        img.Line(x + 8, 21, x + 19, 8, 2.4f, HouseArtPlateLook(kHouseArtHaft, look));
        // The points follow the upper edge to the tip at (25, 14) and return along the lower one.
        // Drawn after the haft, the head lies across its upper end.
        img.Polygon({{x + 9, 6}, {x + 15, 6.5f}, {x + 21, 9}, {x + 25, 14}, {x + 20, 11}, {x + 15, 9.5f}, {x + 9, 9}},
                    HouseArtPlateLook(kHouseArtIron, look));
        // The iron is brightened before the look is applied, so the glint stays lighter than the
        // head even when greyed, about 198 against 152.
        img.Line(x + 9, 7.5f, x + 13, 7.5f, 1.0f, HouseArtPlateLook(Scale(kHouseArtIron, 1.3f), look));
    }
    return img;
}

// Has the same cell size and look order as the pickaxe sheet, which lets HouseArtLooks and
// HouseArtButton serve both.
Image HouseArtGavels() {
    Image img(kHouseArtLooks * kHouseArtPlate, kHouseArtPlate);
    for (int look = 0; look < kHouseArtLooks; ++look) {
        const int ox = look * kHouseArtPlate;
        const float x = static_cast<float>(ox);
        HouseArtPlate(img, ox, look);
        // The handle, the head across its top and the block it strikes.
        img.Line(x + 9, 20, x + 17, 11, 2.2f, HouseArtPlateLook(kHouseArtHaft, look));
        img.Polygon({{x + 12, 6}, {x + 18, 4}, {x + 23, 11}, {x + 17, 13}}, HouseArtPlateLook(kHouseArtGavelWood, look));
        img.Fill(ox + 6, 21, 14, 3, HouseArtPlateLook(Scale(kHouseArtGavelWood, 0.8f), look));
    }
    return img;
}

// A worker in a brown smock with a cap.
Image HouseArtWorker() {
    Image img(kHouseArtWorker, kHouseArtWorker);
    img.Disc(8, 4.5f, 2.8f, Rgba{214, 170, 130, 255});
    // The cap follows the head because it covers the top of the disc.
    img.Polygon({{5, 2}, {11, 2}, {10.5f, 3.5f}, {5.5f, 3.5f}}, Rgba{60, 50, 40, 255});
    img.Polygon({{3, 15}, {13, 15}, {11.5f, 8}, {4.5f, 8}}, Rgba{120, 80, 40, 255});
    img.Line(4, 9, 2, 13, 1.4f, Rgba{214, 170, 130, 255});
    img.Line(12, 9, 14, 13, 1.4f, Rgba{214, 170, 130, 255});
    return img;
}

// Section firstAnim + look shows frame look of the texture: with 32144 and texture 32041, section
// 32146 shows frame 2, the pressed gavel.
std::string HouseArtLooks(int firstAnim, int texture) {
    std::string out;
    for (int look = 0; look < kHouseArtLooks; ++look)
        out += datagen::PictureSection(firstAnim + look, texture, look, kHouseArtPlate, kHouseArtPlate, kHouseArtScript, 1);
    return out;
}

// Refers to the sections HouseArtLooks writes and so needs the same firstAnim. Button 3 gets 32140
// as neutral, 32141 as hover, 32142 as pressed and 32143 as disabled.
std::string HouseArtButton(int section, int firstAnim) {
    const std::string s = kHouseArtScript;
    auto anim = [&](int k) { return std::to_string(firstAnim + k); };
    return "[Button" + std::to_string(section) + "]\r\nSize = " + std::to_string(kHouseArtPlate) + " " + std::to_string(kHouseArtPlate) +
           "\r\nMotion = -1\r\nNeutral = " + anim(0) + "\r\nNFile = " + s + "\r\nHover = " + anim(1) +
           "\r\nHFile = " + s + "\r\nPressed = " + anim(2) + "\r\nPFile = " + s + "\r\nDisable = " + anim(3) +
           "\r\nDFile = " + s + "\r\n\r\n";
}

// Returns false at the first picture that cannot be written, before either script is touched. Only
// texture sections are written here, not the lists 32000 and 20000, so a new texture id must be
// entered in its list as well.
bool GenerateHouseMenuArt(datagen::DataGenContext& ctx) {
    if (!datagen::WritePng(ctx, "textures/buildings/pickaxe.png", HouseArtPickaxes()) ||
        !datagen::WritePng(ctx, "textures/buildings/gavel.png", HouseArtGavels()) ||
        !datagen::WritePng(ctx, "textures/sidemenu/worker.png", HouseArtWorker()))
        return false;
    std::string ini = "; The building menus' pickaxe and gavel.\r\n";
    // The position of a frame in this list is the frame number HouseArtLooks uses, so the cells
    // must stay in look order. The file name has to match the one passed to WritePng above.
    ini += datagen::TextureSection(kHouseArtPickaxeId, "textures/buildings/pickaxe.png",
                                   {datagen::Frame(0, 0, kHouseArtPlate, kHouseArtPlate), datagen::Frame(kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate),
                                    datagen::Frame(2 * kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate), datagen::Frame(3 * kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate)},
                                   true);
    ini += datagen::TextureSection(kHouseArtGavelId, "textures/buildings/gavel.png",
                                   {datagen::Frame(0, 0, kHouseArtPlate, kHouseArtPlate), datagen::Frame(kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate),
                                    datagen::Frame(2 * kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate), datagen::Frame(3 * kHouseArtPlate, 0, kHouseArtPlate, kHouseArtPlate)},
                                   true);
    ini += HouseArtLooks(kHouseArtPickaxeAnims, kHouseArtPickaxeId) + HouseArtLooks(kHouseArtGavelAnims, kHouseArtGavelId);
    ini += HouseArtButton(3, kHouseArtPickaxeAnims) + HouseArtButton(4, kHouseArtGavelAnims);
    // The guild window's generator adds to this file too, so section names and ids must differ
    // between the two.
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    ctx.AddToFile("scripts/sidemenu.ini", "; The workshop menu's worker.\r\n" +
                                              datagen::TextureSection(kHouseArtWorkerId, "textures/sidemenu/worker.png",
                                                                      {datagen::Frame(0, 0, kHouseArtWorker, kHouseArtWorker)}, true));
    return true;
}

} // namespace

// The generator has internal linkage, and this line is the only use of it; without it nothing
// would refer to the function.
VELMORA_DATAGEN("house menu art", 42, GenerateHouseMenuArt);
