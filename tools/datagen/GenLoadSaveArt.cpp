// The sections of "scripts/options.ini" for the map choice and the load and
// save screens: a dark oak board with a sheet of dark, smoked vellum at the
// left (the details of a map or save, written in white) and a darker list
// pane at the right, one board
// for loading and one for saving (whose list starts lower, under the name
// field), the "Iniciando partida..." plate, the name field's frame, the
// check buttons of the game kinds and the name field itself. Also a second
// map setup beside the standard one, with a description for the choice.
#include "DataGen.h"
#include "Image.h"
#include "TownSites.h"

#include "common/Cp1252.h"
#include "session/Compressor.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/Random.h"

#include <string>
#include <vector>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr const char* kScript = "./scripts/options.ini";
constexpr const char* kBoardsPicture = "textures/interface/loadsaveboards.png";
constexpr const char* kPartsPicture = "textures/interface/loadsaveparts.png";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Textures of the front end's list 3700 (CLoadSaveScreen and CMapSelectScreen
// load it; the new-game board writes the list itself and the controls the
// screens share: the name frame ANIM33, the text button 3, the text box 0).
constexpr int kBoardTex = 3702;  // frame 0 load, frame 1 save
constexpr int kPartsTex = 3703;  // notice plate, name frame, check looks
constexpr int kTimer = 3700;
constexpr int kCheckW = 150, kCheckH = 26;
constexpr int kFrameW = 200, kFrameH = 30;
constexpr int kNoticeW = 800, kNoticeH = 100;

constexpr Rgba kOak{74, 48, 28};
constexpr Rgba kOakDark{40, 25, 14};
constexpr Rgba kParchment{214, 190, 140};
// The details are written in white: their sheet is dark enough to read it.
constexpr Rgba kVellum{64, 52, 42};
constexpr Rgba kPane{28, 22, 18, 255};
constexpr Rgba kBrass{196, 156, 72};

// The second map: the first 16 town sites, drawn from another seed.
constexpr int kIslandTowns = 16;
constexpr uint32_t kIslandSeed = 7321;

// The load board's sheet ends above the caption of the game kinds, which
// stands over their buttons; the save board has no such caption and its
// details start lower, so its sheet runs on.
Image Board(int listTop, int sheetBottom) {
    Image img(kWidth, kHeight, kOak);
    img.VerticalGradient(0, 0, kWidth, kHeight, Scale(kOak, 1.1f), kOakDark);
    img.Noise(0, 0, kWidth, kHeight, 0.12f, 3, 3700);
    // The grain of the boards.
    for (int y = 0; y < kHeight; y += 75) img.Line(0, float(y), float(kWidth), float(y), 2.0f, Scale(kOakDark, 0.8f));
    // The sheet of the details.
    const int sheet = sheetBottom - 44;
    img.Fill(24, 32, 358, sheet + 12, Scale(kOakDark, 0.6f));
    img.VerticalGradient(30, 38, 346, sheet, kVellum, Scale(kVellum, 0.8f));
    img.Noise(30, 38, 346, sheet, 0.08f, 2, 3701);
    img.Bevel(30, 38, 346, sheet, 2, 1.4f, 0.7f);
    // The list pane, framed in brass.
    img.Fill(420, listTop - 8, 330, 502 - listTop + 16, Scale(kBrass, 0.7f));
    img.Fill(424, listTop - 4, 322, 502 - listTop + 8, kPane);
    img.Bevel(420, listTop - 8, 330, 502 - listTop + 16, 2, 1.3f, 0.6f);
    return img;
}

std::string Picture(int id, int texture, int frame, int w, int h) {
    return datagen::PictureSection(id, texture, frame, w, h, kScript, kTimer);
}

bool GenerateLoadSaveArt(datagen::DataGenContext& ctx) {
    Image boards(kWidth, 2 * kHeight);
    boards.Draw(Board(138, 420), 0, 0);
    boards.Draw(Board(178, 448), 0, kHeight);
    // The save board's name field sits above its list, round the name box
    // (209 x 24 at 487, 138) with a margin of 7 and 6 pixels.
    boards.Fill(480, kHeight + 132, 223, 36, Scale(kOakDark, 0.7f));

    // The parts: the notice plate, the name frame, four looks of a check
    // button (neutral, hover, pressed, disabled).
    Image parts(kNoticeW, kNoticeH + kFrameH + 4 * kCheckH);
    parts.VerticalGradient(0, 0, kNoticeW, kNoticeH, kParchment, Scale(kParchment, 0.75f));
    parts.Bevel(0, 0, kNoticeW, kNoticeH, 3, 1.2f, 0.6f);
    parts.Fill(0, kNoticeH, kFrameW, kFrameH, Rgba{0, 0, 0, 0});
    parts.Bevel(0, kNoticeH, kFrameW, kFrameH, 3, 1.4f, 0.5f);
    for (int look = 0; look < 4; ++look) {
        const int y = kNoticeH + kFrameH + look * kCheckH;
        const float light = look == 1 ? 1.25f : look == 3 ? 0.6f : 1.0f;
        parts.Fill(0, y, kCheckH, kCheckH, Rgba{0, 0, 0, 0});
        parts.Disc(kCheckH / 2.0f, y + kCheckH / 2.0f, kCheckH / 2.0f - 3, Scale(kBrass, light));
        parts.Disc(kCheckH / 2.0f, y + kCheckH / 2.0f, kCheckH / 2.0f - 7, Scale(kPane, look == 2 ? 2.0f : 1.0f));
    }
    if (!WritePng(ctx, kBoardsPicture, boards) || !WritePng(ctx, kPartsPicture, parts)) return false;

    std::string ini = "; The map choice and the load and save screens: their boards and controls.\r\n";
    ini += TextureSection(kBoardTex, kBoardsPicture, {Frame(0, 0, kWidth, kHeight), Frame(0, kHeight, kWidth, kHeight)},
                          false);
    std::vector<std::string> partFrames = {Frame(0, 0, kNoticeW, kNoticeH), Frame(0, kNoticeH, kFrameW, kFrameH)};
    for (int look = 0; look < 4; ++look)
        partFrames.push_back(Frame(0, kNoticeH + kFrameH + look * kCheckH, kCheckW, kCheckH));
    ini += TextureSection(kPartsTex, kPartsPicture, partFrames, true);
    ini += Picture(40, kBoardTex, 0, kWidth, kHeight);
    ini += Picture(41, kBoardTex, 1, kWidth, kHeight);
    ini += Picture(52, kPartsTex, 0, kNoticeW, kNoticeH);
    ctx.AddToFile("scripts/options.ini", ini);

    velmora::CMapSetup map;
    velmora::CGameState state;
    state.rand.Seed(kIslandSeed);
    map.GenerateRandom(state, kIslandTowns, [](uint8_t entry) { return datagen::kTownSites[entry % 40].region; });
    using namespace velmora::literals;
    map.description = std::string("Dieciséis ciudades del oeste, con otro reparto de los oficios."_cp);
    velmora::CCompressor compressor;
    return ctx.WriteBinary("maps/Mar del oeste.gmf", compressor.Compress(map.SaveRaw()));
}

} // namespace

VELMORA_DATAGEN("load and save art", 46, GenerateLoadSaveArt);
