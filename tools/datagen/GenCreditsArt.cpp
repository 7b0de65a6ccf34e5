// The credits and the end of a game: "scripts/credits_spa.ini" (the groups
// of lines and pictures the credits fade in and out: the parts this game is
// made of, the free fonts and libraries it uses) with its pictures, and the
// two boards of "scripts/options.ini" behind the credits (ANIM46) and the
// game-over table (ANIM48), each in the texture list its screen loads by
// its tag.
#include "DataGen.h"
#include "Image.h"

#include "common/Cp1252.h"

#include <string>
#include <vector>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr const char* kOptions = "./scripts/options.ini";
constexpr const char* kCredits = "./scripts/credits_spa.ini";
constexpr const char* kBoardsPicture = "textures/interface/creditsboards.png";
constexpr const char* kEmblemsPicture = "textures/interface/creditsemblems.png";
constexpr int kWidth = 800, kHeight = 600;
// The boards: the credits' night sea (its screen's tag 9) and the game
// over's table board (tag 12); a texture list per tag.
constexpr int kCreditsBoardTex = 4600;
constexpr int kGameOverBoardTex = 4800;
// Options' own picture timer.
constexpr int kTimer = 3700;
// The credits' pictures: a cog under sail and a merchant's seal.
constexpr int kShipTex = 40000, kSealTex = 40001;
constexpr int kEmblem = 160;

constexpr Rgba kNight{14, 20, 38};
constexpr Rgba kSea{20, 42, 66};
constexpr Rgba kOak{74, 48, 28};
constexpr Rgba kOakDark{40, 25, 14};
constexpr Rgba kBrass{196, 156, 72};
constexpr Rgba kSail{226, 214, 184};
constexpr Rgba kWax{150, 28, 24};

Image CreditsBoard() {
    Image img(kWidth, kHeight, kNight);
    img.VerticalGradient(0, 0, kWidth, 380, kNight, Scale(kSea, 0.8f));
    img.VerticalGradient(0, 380, kWidth, kHeight - 380, kSea, Scale(kNight, 0.7f));
    img.Noise(0, 380, kWidth, kHeight - 380, 0.15f, 4, 4600);
    // The waves catching the moon.
    for (int y = 400; y < kHeight; y += 23)
        for (int x = (y * 37) % 90; x < kWidth; x += 90)
            img.Line(float(x), float(y), float(x + 30), float(y), 1.5f, Scale(kSea, 1.8f));
    img.Disc(660.0f, 90.0f, 34.0f, Rgba{232, 226, 200});
    return img;
}

Image GameOverBoard() {
    Image img(kWidth, kHeight, kOak);
    img.VerticalGradient(0, 0, kWidth, kHeight, Scale(kOak, 1.1f), kOakDark);
    img.Noise(0, 0, kWidth, kHeight, 0.12f, 3, 4800);
    for (int y = 0; y < kHeight; y += 75) img.Line(0, float(y), float(kWidth), float(y), 2.0f, Scale(kOakDark, 0.8f));
    // The table's dark sheet with a brass rim, under the column titles and
    // the eight rows: below the goal's description (y 107) and round the
    // last row's figures (y 504), above the button (y 540).
    img.Fill(20, 126, 760, 404, Scale(kBrass, 0.7f));
    img.VerticalGradient(24, 130, 752, 396, Rgba{46, 36, 28}, Rgba{30, 24, 18});
    img.Bevel(20, 126, 760, 404, 2, 1.3f, 0.6f);
    return img;
}

Image Emblems() {
    Image img(2 * kEmblem, kEmblem);
    // A cog under sail.
    img.Polygon({{20, 110}, {140, 110}, {124, 140}, {36, 140}}, kOak);
    img.Line(80, 20, 80, 110, 4.0f, kOakDark);
    img.Polygon({{44, 28}, {116, 28}, {122, 96}, {38, 96}}, kSail);
    img.Line(44, 62, 118, 62, 3.0f, kWax);
    // A merchant's seal.
    img.Disc(kEmblem + 80.0f, 80.0f, 64.0f, kWax);
    img.Disc(kEmblem + 80.0f, 80.0f, 50.0f, Scale(kWax, 0.8f));
    img.Polygon({{kEmblem + 80.0f, 40}, {kEmblem + 110.0f, 80}, {kEmblem + 80.0f, 120}, {kEmblem + 50.0f, 80}},
                Scale(kWax, 1.3f));
    return img;
}

struct Ensemble {
    const char* times;
    std::vector<std::string> texts;     // "font|align|x|y|line|line..."
    std::vector<std::string> pictures;  // "x|y|id"
};

std::string Section(int n, const Ensemble& e) {
    std::string s = "[ENSEMBLE" + std::to_string(n) + "]\r\ntimes = " + e.times + "\r\n";
    s += "TextCount = " + std::to_string(e.texts.size()) + "\r\n";
    for (size_t i = 0; i < e.texts.size(); ++i) s += "Text_" + std::to_string(i) + " = " + e.texts[i] + "\r\n";
    s += "TextureCount = " + std::to_string(e.pictures.size()) + "\r\n";
    for (size_t j = 0; j < e.pictures.size(); ++j)
        s += "Texture_" + std::to_string(j) + " = " + e.pictures[j] + "\r\n";
    return s + "\r\n";
}

std::string CreditsScript() {
    // The headings are gold (\C + RRGGBB), the lines under them white. The
    // texts convert as the program runs: clang 14 crashes on a literal
    // converted at compile time inside a braced list like this one.
    const std::vector<Ensemble> ensembles = {
        {"300|1500|3500|1500",
         {"5|C|400|150|Velmora", velmora::Utf8ToCp1252("3|C|400|230|Comercio y navegación en las ciudades de la Hansa")},
         {"320|400|" + std::to_string(kShipTex)}},
        {"7000|1200|3600|1200",
         {velmora::Utf8ToCp1252("4|C|400|150|\\CE8C070El juego|la simulación del mundo y sus ciudades|"
                      "los barcos, los convoyes y las batallas en el mar|el comercio, las oficinas y los edificios")},
         {}},
        {"13200|1200|3600|1200",
         {velmora::Utf8ToCp1252("4|C|400|150|\\CE8C070La pantalla|el motor 2D, sus controles y sus fuentes|"
                      "la vista de la ciudad y el mapa marino|los menús, los pergaminos y el sonido")},
         {}},
        {"19400|1200|3600|1200",
         {velmora::Utf8ToCp1252("4|C|400|150|\\CE8C070Letras libres|DejaVu Sans|EB Garamond")},
         {}},
        {"25600|1200|3600|1200",
         {velmora::Utf8ToCp1252("4|C|400|150|\\CE8C070Bibliotecas libres|SDL2|FreeType|libpng|Ogg Vorbis|Xlib")},
         {}},
        {"31800|1200|3600|1500",
         {velmora::Utf8ToCp1252("3|C|400|430|Gracias por jugar.")},
         {"320|230|" + std::to_string(kSealTex)}},
    };
    std::string ini = "; The credits: each ENSEMBLE fades in, stays and fades out (times: start|in|stay|out ms).\r\n";
    ini += "[GENERAL]\r\nCount = " + std::to_string(ensembles.size()) + "\r\nTotalTime = 40000\r\n\r\n";
    for (size_t n = 0; n < ensembles.size(); ++n) ini += Section(static_cast<int>(n), ensembles[n]);
    ini += "[TEXLIST40000]\r\nCount = 2\r\nIDs = " + std::to_string(kShipTex) + " " + std::to_string(kSealTex) +
           "\r\nFiles = " + kCredits + "\r\n\r\n";
    ini += TextureSection(kShipTex, kEmblemsPicture, {Frame(0, 0, kEmblem, kEmblem)}, true);
    ini += TextureSection(kSealTex, kEmblemsPicture, {Frame(kEmblem, 0, kEmblem, kEmblem)}, true);
    return ini;
}

bool GenerateCreditsArt(datagen::DataGenContext& ctx) {
    Image boards(kWidth, 2 * kHeight);
    boards.Draw(CreditsBoard(), 0, 0);
    boards.Draw(GameOverBoard(), 0, kHeight);
    if (!WritePng(ctx, kBoardsPicture, boards) || !WritePng(ctx, kEmblemsPicture, Emblems())) return false;

    std::string ini = "; The credits' and the game over's boards.\r\n";
    ini += "[TEXLIST9]\r\nCount = 1\r\nIDs = " + std::to_string(kCreditsBoardTex) + "\r\nFiles = " + kOptions +
           "\r\n\r\n";
    ini += "[TEXLIST12]\r\nCount = 1\r\nIDs = " + std::to_string(kGameOverBoardTex) + "\r\nFiles = " + kOptions +
           "\r\n\r\n";
    ini += TextureSection(kCreditsBoardTex, kBoardsPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    ini += TextureSection(kGameOverBoardTex, kBoardsPicture, {Frame(0, kHeight, kWidth, kHeight)}, false);
    ini += datagen::PictureSection(46, kCreditsBoardTex, 0, kWidth, kHeight, kOptions, kTimer);
    ini += datagen::PictureSection(48, kGameOverBoardTex, 0, kWidth, kHeight, kOptions, kTimer);
    ctx.AddToFile("scripts/options.ini", ini);
    return ctx.WriteText("scripts/credits_spa.ini", CreditsScript());
}

} // namespace

VELMORA_DATAGEN("credits art", 47, GenerateCreditsArt);
