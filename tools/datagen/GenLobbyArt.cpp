// The lobby of games of several players in "scripts/options.ini": its three
// boards (the choice of the kind of game, the list of games found, the
// slots and the chat: ANIM3, ANIM44, ANIM45) in the texture list its screen
// loads by its tag (5), the plain text buttons of the create, join and
// load actions (Button1), the chat line (TextBox1), the slot buttons that
// open (Button5) and close (Button14) a slot, and the markers of the kinds
// of game beside the list of games found (ANIM7, ANIM8). The player list
// of a saved game of several players has its own file, "scripts/mplayer.ini",
// whose screen (SCREEN3) stands on the list board.
#include "DataGen.h"
#include "Image.h"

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
constexpr const char* kBoardsPicture = "textures/interface/lobbyboards.png";
constexpr int kWidth = 800, kHeight = 600;
constexpr int kBoardTex = 5000;
constexpr int kTimer = 3700;
constexpr int kChoiceAnim = 3, kListAnim = 44, kLobbyAnim = 45;
constexpr const char* kPlatesPicture = "textures/interface/lobbyplates.png";
constexpr int kPlateTex = 5001;
constexpr int kPlate = 24;
// The slot buttons' looks (neutral, lit, pressed, disabled), each a row of
// the plates picture, then the two markers.
constexpr int kOpenSlotButton = 5, kCloseSlotButton = 14;
constexpr int kOpenSlotAnim = 5010, kCloseSlotAnim = 5020;
constexpr int kMarkerAnim = 7, kChosenMarkerAnim = 8;
constexpr Rgba kOpenGreen{96, 176, 88};
constexpr Rgba kCloseRed{184, 72, 56};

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

// A round brass plate with a sign: a plus (open the slot) or a cross
// (close it); `look` 0 plain, 1 lit, 2 pressed, 3 disabled.
Image SlotPlate(bool open, int look) {
    Image img(kPlate, kPlate);
    const float light = look == 1 ? 1.25f : look == 2 ? 0.8f : 1.0f;
    const Rgba rim = look == 3 ? Rgba{70, 70, 70} : Scale(kBrass, light);
    const Rgba face = look == 3 ? Rgba{48, 48, 48} : Scale(kTimberDark, light);
    img.Disc(11.5f, 11.5f, 11.5f, rim);
    img.Disc(11.5f, 11.5f, 9.5f, face);
    const Rgba sign = look == 3 ? Rgba{110, 110, 110} : Scale(open ? kOpenGreen : kCloseRed, light);
    if (open) {
        img.Line(11.5f, 6.0f, 11.5f, 17.0f, 2.6f, sign);
        img.Line(6.0f, 11.5f, 17.0f, 11.5f, 2.6f, sign);
    } else {
        img.Line(7.5f, 7.5f, 15.5f, 15.5f, 2.6f, sign);
        img.Line(15.5f, 7.5f, 7.5f, 15.5f, 2.6f, sign);
    }
    return img;
}

// A kind marker: a dim brass ring, or the chosen kind's lit one.
Image Marker(bool chosen) {
    Image img(kPlate, kPlate);
    img.Disc(11.5f, 11.5f, 9.0f, chosen ? Scale(kBrass, 1.3f) : Scale(kBrass, 0.5f));
    img.Disc(11.5f, 11.5f, 6.0f, chosen ? Rgba{241, 104, 0} : kTimberDark);
    return img;
}

std::string PlateButton(int section, int firstAnim) {
    const std::string s = kOptions;
    auto anim = [&](int k) { return std::to_string(firstAnim + k); };
    return "[Button" + std::to_string(section) + "]\r\nSize = " + std::to_string(kPlate) + " " + std::to_string(kPlate) +
           "\r\nMotion = -1\r\nNeutral = " + anim(0) + "\r\nNFile = " + s + "\r\nHover = " + anim(1) +
           "\r\nHFile = " + s + "\r\nPressed = " + anim(2) + "\r\nPFile = " + s + "\r\nDisable = " + anim(3) +
           "\r\nDFile = " + s + "\r\n\r\n";
}

bool GenerateLobbyArt(datagen::DataGenContext& ctx) {
    Image boards(kWidth, 3 * kHeight);
    boards.Draw(Board(5000, false, false), 0, 0);
    boards.Draw(Board(5001, true, false), 0, kHeight);
    boards.Draw(Board(5002, false, true), 0, 2 * kHeight);
    if (!WritePng(ctx, kBoardsPicture, boards)) return false;
    // Frames 0..3 open, 4..7 close, 8 and 9 the markers.
    Image plates(10 * kPlate, kPlate);
    std::vector<std::string> plateFrames;
    for (int i = 0; i < 10; ++i) {
        plates.Draw(i < 8 ? SlotPlate(i < 4, i % 4) : Marker(i == 9), i * kPlate, 0);
        plateFrames.push_back(Frame(i * kPlate, 0, kPlate, kPlate));
    }
    if (!WritePng(ctx, kPlatesPicture, plates)) return false;

    std::string ini = "; The lobby of games of several players: its boards, action buttons and chat line.\r\n";
    ini += "[TEXLIST5]\r\nCount = 2\r\nIDs = " + std::to_string(kBoardTex) + " " + std::to_string(kPlateTex) +
           "\r\nFiles = " + kOptions + "\r\n\r\n";
    ini += TextureSection(kBoardTex, kBoardsPicture,
                          {Frame(0, 0, kWidth, kHeight), Frame(0, kHeight, kWidth, kHeight),
                           Frame(0, 2 * kHeight, kWidth, kHeight)},
                          false);
    ini += datagen::PictureSection(kChoiceAnim, kBoardTex, 0, kWidth, kHeight, kOptions, kTimer);
    ini += datagen::PictureSection(kListAnim, kBoardTex, 1, kWidth, kHeight, kOptions, kTimer);
    ini += datagen::PictureSection(kLobbyAnim, kBoardTex, 2, kWidth, kHeight, kOptions, kTimer);
    ini += TextureSection(kPlateTex, kPlatesPicture, plateFrames, true);
    for (int look = 0; look < 4; ++look) {
        ini += datagen::PictureSection(kOpenSlotAnim + look, kPlateTex, look, kPlate, kPlate, kOptions, kTimer);
        ini += datagen::PictureSection(kCloseSlotAnim + look, kPlateTex, 4 + look, kPlate, kPlate, kOptions, kTimer);
    }
    ini += PlateButton(kOpenSlotButton, kOpenSlotAnim);
    ini += PlateButton(kCloseSlotButton, kCloseSlotAnim);
    ini += datagen::PictureSection(kMarkerAnim, kPlateTex, 8, kPlate, kPlate, kOptions, kTimer);
    ini += datagen::PictureSection(kChosenMarkerAnim, kPlateTex, 9, kPlate, kPlate, kOptions, kTimer);
    // The actions are captions alone, lit under the mouse.
    ini += "[Button1]\r\nSize = 300 30\r\nMotion = -1\r\nFontID = 3\r\nAlign = center\r\n\r\n";
    ini += "[TextBox1]\r\nSize = 380 20\r\nBackground = 0xB4000000\r\nFont = 0\r\nTextColor = 0xFFFFFFFF\r\n"
           "TextHLColor = 0xFFFFFFFF\r\nHAlign = left\r\nDecoration = 2 2 2 2\r\n\r\n";
    ctx.AddToFile("scripts/options.ini", ini);

    constexpr const char* kPlayerList = "./scripts/mplayer.ini";
    constexpr int kListScreen = 3, kListBoardTex = 5002, kListBoardAnim = 30;
    std::string list = "; The player list of a saved game of several players.\r\n";
    list += "[TEXLIST3]\r\nCount = 1\r\nIDs = " + std::to_string(kListBoardTex) + "\r\nFiles = " + kPlayerList +
            "\r\n\r\n";
    // The plain board: the found games' sheet would stand half over the
    // merchants' rows.
    list += TextureSection(kListBoardTex, kBoardsPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    list += "[TIMER" + std::to_string(kTimer) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    list += datagen::PictureSection(kListBoardAnim, kListBoardTex, 0, kWidth, kHeight, kPlayerList, kTimer);
    list += "[SCREEN" + std::to_string(kListScreen) + "]\r\nSize = 800 600\r\nBackdrop = " +
            std::to_string(kListBoardAnim) + "\r\n\r\n";
    ctx.AddToFile("scripts/mplayer.ini", list);
    return true;
}

} // namespace

VELMORA_DATAGEN("lobby art", 47, GenerateLobbyArt);
