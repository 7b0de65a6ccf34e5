// The lobby of games of several players in "scripts/options.ini": its three
// boards (the choice of the kind of game, the list of games found, the
// slots and the chat: ANIM3, ANIM44, ANIM45) in the texture list its screen
// loads by its tag (5), the plain text buttons of the create, join and
// load actions (Button1), and the chat line (TextBox1).
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr const char* kOptions = "./scripts/options.ini";
constexpr const char* kBoardsPicture = "textures/interface/lobbyboards.png";
constexpr int kWidth = 800, kHeight = 600;
constexpr int kBoardTex = 5000;
constexpr int kTimer = 3700;
constexpr int kChoiceAnim = 3, kListAnim = 44, kLobbyAnim = 45;

constexpr Rgba kHarbour{22, 34, 52};
constexpr Rgba kTimber{70, 46, 28};
constexpr Rgba kTimberDark{38, 24, 14};
constexpr Rgba kBrass{196, 156, 72};

// A dark harbour board with a timber frame; `panels` darker sheets where
// the lists lie.
Image Board(uint32_t seed, bool listSheet, bool slotSheet) {
    Image img(kWidth, kHeight, kHarbour);
    img.VerticalGradient(0, 0, kWidth, kHeight, Scale(kHarbour, 1.2f), Scale(kHarbour, 0.6f));
    img.Noise(0, 0, kWidth, kHeight, 0.10f, 4, seed);
    img.Fill(0, 0, kWidth, 44, kTimber);
    img.Fill(0, kHeight - 70, kWidth, 70, kTimber);
    img.Noise(0, kHeight - 70, kWidth, 70, 0.12f, 3, seed + 1);
    img.Bevel(0, 0, kWidth, 44, 2, 1.3f, 0.6f);
    img.Bevel(0, kHeight - 70, kWidth, 70, 2, 1.3f, 0.6f);
    if (listSheet) {
        img.Fill(396, 252, 320, 226, Scale(kBrass, 0.6f));
        img.Fill(398, 254, 316, 222, kTimberDark);
    }
    if (slotSheet) {
        img.Fill(20, 60, 330, 440, Scale(kTimberDark, 1.2f));
        img.Bevel(20, 60, 330, 440, 2, 1.2f, 0.7f);
    }
    return img;
}

bool GenerateLobbyArt(datagen::DataGenContext& ctx) {
    Image boards(kWidth, 3 * kHeight);
    boards.Draw(Board(5000, false, false), 0, 0);
    boards.Draw(Board(5001, true, false), 0, kHeight);
    boards.Draw(Board(5002, false, true), 0, 2 * kHeight);
    if (!WritePng(ctx, kBoardsPicture, boards)) return false;

    std::string ini = "; The lobby of games of several players: its boards, action buttons and chat line.\r\n";
    ini += "[TEXLIST5]\r\nCount = 1\r\nIDs = " + std::to_string(kBoardTex) + "\r\nFiles = " + kOptions + "\r\n\r\n";
    ini += TextureSection(kBoardTex, kBoardsPicture,
                          {Frame(0, 0, kWidth, kHeight), Frame(0, kHeight, kWidth, kHeight),
                           Frame(0, 2 * kHeight, kWidth, kHeight)},
                          false);
    ini += datagen::PictureSection(kChoiceAnim, kBoardTex, 0, kWidth, kHeight, kOptions, kTimer);
    ini += datagen::PictureSection(kListAnim, kBoardTex, 1, kWidth, kHeight, kOptions, kTimer);
    ini += datagen::PictureSection(kLobbyAnim, kBoardTex, 2, kWidth, kHeight, kOptions, kTimer);
    // The actions are captions alone, lit under the mouse.
    ini += "[Button1]\r\nSize = 300 30\r\nMotion = -1\r\nFontID = 3\r\nAlign = center\r\n\r\n";
    ini += "[TextBox1]\r\nSize = 380 20\r\nBackground = 0xB4000000\r\nFont = 0\r\nTextColor = 0xFFFFFFFF\r\n"
           "TextHLColor = 0xFFFFFFFF\r\nHAlign = left\r\nDecoration = 2 2 2 2\r\n\r\n";
    ctx.AddToFile("scripts/options.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("lobby art", 47, GenerateLobbyArt);
