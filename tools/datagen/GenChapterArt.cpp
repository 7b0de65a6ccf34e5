// The chapter and campaign screens' board and pictures, and the sections of
// "scripts/missions_spa.ini" that list the tutorial's chapters
// ("Campaign_0") and the campaigns ("Campaign_1" on). Each chapter is a step
// of the tutorial script and starts from that step's prepared game; each
// campaign n from the prepared game named n.
#include "ChapterArt.h"
#include "DataGen.h"
#include "Image.h"
#include "Scenarios.h"

#include "common/Cp1252.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
// Named within: the generators share their unity batches.
namespace chapterart {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::Scale;

constexpr const char* kMissionScript = "./scripts/missions_spa.ini";
constexpr const char* kOptionsScript = "./scripts/options.ini";
constexpr const char* kBoardPicture = "textures/interface/chapterboard.png";
// Shares its value with kBoardTex without clashing, since one numbers the TEXLIST section and the
// other a texture section.
constexpr int kList = 41000;
constexpr int kBoardTex = 41000;
// Has to stay one above kBoardTex: the texture list counts up from kBoardTex, while the pictures'
// own sections count up from here.
constexpr int kFirstPicture = 41001;
constexpr int kBoardAnim = 47;
constexpr int kBoardTimer = 3700;
constexpr int kWidth = 800, kHeight = 600;
// The scenes in Picture use absolute coordinates for this size, and Board cuts its picture frame
// to it, so a new size means redrawing the scenes.
constexpr int kPictureW = 320, kPictureH = 240;

constexpr Rgba kOak{70, 46, 28};
constexpr Rgba kOakDark{36, 22, 12};
constexpr Rgba kPane{26, 20, 16};
constexpr Rgba kBrass{196, 156, 72};
constexpr Rgba kSea{52, 96, 140};
constexpr Rgba kSeaLight{120, 160, 196};
constexpr Rgba kSky{196, 210, 220};
constexpr Rgba kLand{132, 150, 84};
constexpr Rgba kWood{110, 70, 40};
constexpr Rgba kSail{236, 226, 200};
constexpr Rgba kRoof{160, 58, 40};
constexpr Rgba kWall{222, 200, 160};
constexpr Rgba kInk{40, 26, 14};

// Takes the opening, not the outer edge: the border grows 6 pixels outwards on each side. The pane
// is painted over the brass with a 2 pixel margin, which leaves 4 pixels of brass showing. An
// opening at 41, 123 of 320 by 240 gets brass from 35, 117, measuring 332 by 252.
void Framed(Image& img, int x, int y, int w, int h) {
    img.Fill(x - 6, y - 6, w + 12, h + 12, Scale(kBrass, 0.7f));
    img.Fill(x - 2, y - 2, w + 4, h + 4, kPane);
    img.Bevel(x - 6, y - 6, w + 12, h + 12, 2, 1.3f, 0.6f);
}

// Dark oak with a frame for the picture, a pane for the names and one for
// the description; the buttons lie on the oak below.
Image Board() {
    Image img(kWidth, kHeight, kOak);
    img.VerticalGradient(0, 0, kWidth, kHeight, Scale(kOak, 1.1f), kOakDark);
    img.Noise(0, 0, kWidth, kHeight, 0.12f, 3, 41000);
    // Seams between planks, eight of them from y = 0 to 525. They come after the grain so that it
    // doesn't speckle them, and before the frames so that the panes cover them.
    for (int y = 0; y < kHeight; y += 75) img.Line(0, float(y), float(kWidth), float(y), 2.0f, Scale(kOakDark, 0.8f));
    Framed(img, 41, 123, kPictureW, kPictureH);
    Framed(img, 386, 152, 344, 236);
    Framed(img, 41, 392, 689, 106);
    return img;
}

// Paints the whole picture, so it has to come before anything else in a scene. `horizon` is the
// row where sky ends and water begins, counted from the top; only the water gets noise.
void Sea(Image& img, int horizon) {
    img.VerticalGradient(0, 0, kPictureW, horizon, kSky, Scale(kSky, 0.85f));
    img.VerticalGradient(0, horizon, kPictureW, kPictureH - horizon, kSeaLight, kSea);
    img.Noise(0, horizon, kPictureW, kPictureH - horizon, 0.1f, 4, 41002);
}

// x, y is the foot of the mast at deck level, and k scales everything around it: 60k to either
// side, 110k up and 26k down. At 200, 180 with k = 0.9 the hull spans x 146 to 254 and the mast
// top is at y = 81.
void Ship(Image& img, float x, float y, float k) {
    img.Polygon({{x - 60 * k, y}, {x + 60 * k, y}, {x + 44 * k, y + 26 * k}, {x - 48 * k, y + 26 * k}}, kWood);
    img.Line(x, y, x, y - 110 * k, 4 * k, kInk);
    // Covers the middle of the mast, leaving 10k bare above the sail and 20k below it.
    img.Polygon({{x - 44 * k, y - 100 * k}, {x + 44 * k, y - 100 * k}, {x + 50 * k, y - 20 * k}, {x - 50 * k, y - 20 * k}},
                kSail);
    img.Line(x - 44 * k, y - 60 * k, x + 47 * k, y - 60 * k, 1.5f * k, Scale(kSail, 0.8f));
}

// x, y is the wall's top left corner; the roof rises another 0.8h above it and overhangs 4 pixels
// on each side. The door keeps its 12 by 22 pixels whatever the size of the house, so the wall
// must be larger than that.
void House(Image& img, float x, float y, float w, float h) {
    img.Fill(int(x), int(y), int(w), int(h), kWall);
    img.Polygon({{x - 4, y}, {x + w / 2, y - h * 0.8f}, {x + w + 4, y}}, kRoof);
    img.Fill(int(x + w / 2 - 6), int(y + h - 22), 12, 22, kInk);
}

// The number is a position in the texture list: the chapters in the order of kChapters, then the
// campaigns in the order of kCampaigns. Inserting a chapter therefore shifts the campaigns' cases
// too.
Image Picture(int which) {
    Image img(kPictureW, kPictureH, kPane);
    switch (which) {
    case 0: // the ships in port
        Sea(img, 110);
        // y + h equals the horizon, 110 here, so that the houses stand on the waterline.
        House(img, 20, 70, 50, 40);
        House(img, 80, 60, 40, 50);
        Ship(img, 200, 180, 0.9f);
        break;
    case 1: // the market: scales and sacks
        img.VerticalGradient(0, 0, kPictureW, kPictureH, kWall, Scale(kWall, 0.7f));
        img.Line(160, 40, 160, 200, 6, kInk);
        img.Line(70, 70, 250, 70, 5, kInk);
        img.Polygon({{40, 140}, {100, 140}, {90, 160}, {50, 160}}, kBrass);
        img.Polygon({{220, 130}, {280, 130}, {270, 150}, {230, 150}}, kBrass);
        // The cords run from the beam's ends to 5 pixels inside each pan's rim; moving a pan means
        // moving its two cords.
        img.Line(70, 70, 45, 140, 1.5f, kInk);
        img.Line(70, 70, 95, 140, 1.5f, kInk);
        img.Line(250, 70, 225, 130, 1.5f, kInk);
        img.Line(250, 70, 275, 130, 1.5f, kInk);
        img.Disc(60, 210, 24, kWood);
        img.Disc(260, 212, 22, Scale(kWood, 1.2f));
        break;
    case 2: // the chart
        img.Fill(0, 0, kPictureW, kPictureH, kSea);
        img.Noise(0, 0, kPictureW, kPictureH, 0.1f, 8, 41003);
        img.Polygon({{0, 0}, {140, 0}, {110, 60}, {60, 120}, {0, 150}}, kLand);
        img.Polygon({{200, 240}, {230, 170}, {300, 140}, {320, 150}, {320, 240}}, kLand);
        // Drawn after the land, which would otherwise hide the towns.
        for (auto [x, y] : {std::pair{90.0f, 70.0f}, std::pair{260.0f, 170.0f}, std::pair{40.0f, 130.0f}})
            img.Disc(x, y, 6, kRoof);
        break;
    case 3: // a course across the chart
        img.Fill(0, 0, kPictureW, kPictureH, kSea);
        img.Noise(0, 0, kPictureW, kPictureH, 0.1f, 8, 41004);
        img.Polygon({{0, 160}, {80, 140}, {120, 240}, {0, 240}}, kLand);
        img.Polygon({{220, 0}, {320, 0}, {320, 90}, {260, 70}}, kLand);
        for (int i = 0; i < 8; ++i) {
            // Runs from 0 to 7/8, so the last dot falls at 237.5, 71.25, in the water just short
            // of the far coast.
            const float t = float(i) / 8.0f;
            img.Disc(80 + t * 180, 150 - t * 90, 3, kSail);
        }
        // Comes after the dots so that its sail covers the first one, at 80, 150.
        Ship(img, 80, 170, 0.35f);
        break;
    case 4: // the trading office
        img.VerticalGradient(0, 0, kPictureW, 150, kSky, Scale(kSky, 0.8f));
        img.Fill(0, 150, kPictureW, 90, Scale(kWall, 0.6f));
        House(img, 90, 70, 140, 110);
        img.Disc(60, 205, 20, kWood);
        img.Disc(250, 208, 18, kWood);
        break;
    case 5: // the first campaign: a single cog off a small town
        Sea(img, 120);
        House(img, 30, 80, 40, 40);
        Ship(img, 210, 190, 0.7f);
        break;
    // Ships lower in the picture are larger, which gives the fleet its depth.
    default: // the second: a fleet
        Sea(img, 100);
        Ship(img, 80, 170, 0.5f);
        Ship(img, 180, 200, 0.7f);
        Ship(img, 270, 160, 0.45f);
        break;
    }
    // Goes on last, or the scene would paint over the edge.
    img.Bevel(0, 0, kPictureW, kPictureH, 2, 1.2f, 0.7f);
    return img;
}

// An entry's place in the table supplies both its quest number and its picture.
struct Entry {
    const char* name;
    const char* text; // UTF-8, "\\n" a line break
};

// The tutorial's steps, in the order of the tutorial script.
constexpr Entry kChapters[] = {
    {"Tus barcos", "Conoce tu casa de comercio y elige tu primer barco en el puerto."},
    {"El mercado", "Compra y vende en el mercado de tu ciudad: cómo se forman los precios."},
    {"La carta marina", "La carta del mar, sus ciudades y el mapa pequeño que la acompaña."},
    {"Órdenes de navegación", "Envía tu barco a otra ciudad y sigue su viaje en la carta."},
    {"La factoría", "Tu almacén en la ciudad y el administrador que comercia por ti."},
};

// `text2` opens with a backslash and an n as two characters, not a real line break, so the value
// stays on one line of the ini.
struct Campaign {
    const char* name;
    const char* text;
    const char* text2;
};
constexpr Campaign kCampaigns[] = {
    {"Un comienzo modesto", "Un solo barco y poco dinero en una ciudad pequeña.",
     "\\nHaz crecer tu casa hasta que la Hansa conozca tu nombre."},
    {"La flota del norte", "Tres barcos y una bolsa bien llena lejos de casa.",
     "\\nAbre rutas nuevas antes de que tus rivales se adelanten."},
};

} // namespace chapterart
} // namespace

// Returns the text for the mission script, but writes the pictures and the options script's
// section itself. An empty string means that a picture could not be written.
std::string datagen::ChapterSections(DataGenContext& ctx) {
    using namespace chapterart;
    // Five chapters and two campaigns, counted by hand: a new entry in either table needs this
    // raised and a case in Picture, or its texture number will have no section.
    constexpr int kPictures = 7;
    std::string ini = "\r\n; The tutorial's chapters and the campaigns, with their pictures.\r\n";
    // One more than the pictures, for the board; the IDs run from 41000 to 41007.
    ini += "[TEXLIST" + std::to_string(kList) + "]\r\nCount = " + std::to_string(kPictures + 1) + "\r\nIDs =";
    for (int i = 0; i <= kPictures; ++i) ini += " " + std::to_string(kBoardTex + i);
    ini += "\r\nFiles = " + std::string(kMissionScript) + "\r\n\r\n";
    if (!WritePng(ctx, kBoardPicture, Board())) return {};
    ini += TextureSection(kBoardTex, kBoardPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    for (int i = 0; i < kPictures; ++i) {
        const std::string file = "textures/interface/chapter" + std::to_string(i) + ".png";
        if (!WritePng(ctx, file.c_str(), Picture(i))) return {};
        ini += TextureSection(kFirstPicture + i, file.c_str(), {Frame(0, 0, kPictureW, kPictureH)}, false);
    }
    // Checks the number of chapters only; their order has to be kept in step with the script by
    // hand.
    static_assert(std::size(kChapters) == datagen::kTutorialSteps);
    // The tutorial counts as a campaign, so two entries give 3.
    ini += "[GENERAL]\r\nCampaignCount = " + std::to_string(std::size(kCampaigns) + 1) + "\r\n\r\n";
    ini += "[Campaign_0]\r\nName = Tutorial\r\nQuestCount = " + std::to_string(std::size(kChapters)) + "\r\n";
    for (size_t i = 0; i < std::size(kChapters); ++i) {
        const std::string n = std::to_string(i);
        // Converted because the tables are UTF-8 and the script is written in Cp1252, where an
        // accented letter such as "Ó" takes one byte instead of two.
        ini += "QuestName_" + n + " = " + velmora::Utf8ToCp1252(kChapters[i].name) + "\r\nQuestText_" + n + " = " +
               velmora::Utf8ToCp1252(kChapters[i].text) + "\r\nQuestTexture_" + n + " = " +
               std::to_string(kFirstPicture + static_cast<int>(i)) + "\r\n";
    }
    ini += "\r\n";
    for (size_t c = 0; c < std::size(kCampaigns); ++c) {
        ini += "[Campaign_" + std::to_string(c + 1) + "]\r\nName = " + velmora::Utf8ToCp1252(kCampaigns[c].name) +
               "\r\nText = " + velmora::Utf8ToCp1252(kCampaigns[c].text) + "\r\nText2 = " +
               velmora::Utf8ToCp1252(kCampaigns[c].text2) + "\r\nTexture = " +
               std::to_string(kFirstPicture + static_cast<int>(std::size(kChapters) + c)) + "\r\n\r\n";
    }
    // Reached only once every picture is written, so a failed run adds no board section here.
    ctx.AddToFile("scripts/options.ini", "; The chapter and campaign screens' board.\r\n" +
                                             PictureSection(kBoardAnim, kBoardTex, 0, kWidth, kHeight, kOptionsScript,
                                                            kBoardTimer));
    return ini;
}
