// Writes the seed corpora of the fuzz targets: velmora_fuzz_seeds DATA OUT
// fills OUT/<target>/ from the generated data set in DATA and from what the
// game's own code makes (a saved small game, its statistics and names, map
// setups, command packets). Small pictures, sounds, films and a small sea
// chart are made here, so that no target starts from a file too large to mutate well.
#include "CommandGame.h"
#include "common/ByteStream.h"
#include "kit/SmallGame.h"
#include "platform/audio/AudioDecode.h"
#include "platform/video/Video.h"
#include "rules/AnswerCommands.h"
#include "rules/BankCommands.h"
#include "rules/BattleCommands.h"
#include "rules/BuildingCommands.h"
#include "rules/CrewCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
#include "rules/InformantNews.h"
#include "rules/MarketCommands.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/SailCommands.h"
#include "rules/TavernCommands.h"
#include "rules/TownOfficeCommands.h"
#include "rules/TownWorks.h"
#include "session/CommandBlock.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "session/RouteFiles.h"
#include "sim/GameState.h"
#include "world/ExpeditionTable.h"
#include "world/FestivalTerms.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Statistics.h"
#include "world/Town.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using Bytes = std::vector<uint8_t>;

fs::path g_data, g_out;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write seed %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

Bytes ReadData(const std::string& file) {
    std::ifstream in(g_data / file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "the data set lacks %s\n", file.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Prefixed(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Data files copied as they are, named by their file name.
void CopyData(const std::string& target, std::initializer_list<const char*> files) {
    for (const char* file : files) Write(target, fs::path(file).filename().string(), ReadData(file));
}

// The split form of SplitInput: each part but the last behind its length.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    size_t i = 0;
    for (const Bytes& p : parts) {
        if (++i < parts.size()) {
            out.push_back(static_cast<uint8_t>(p.size()));
            out.push_back(static_cast<uint8_t>(p.size() >> 8));
        }
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A 24 x 16 chart with an island in the middle and a navigation point in
// each corner of the sea; every point reaches every other straight.
Bytes SmallChart() {
    constexpr int kWidth = 24, kHeight = 16;
    ByteWriter grid;
    grid.U16(kWidth);
    grid.U16(kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) grid.U8(x >= 9 && x < 15 && y >= 5 && y < 11 ? 1 : 0);
    const int points[4][2] = {{2, 2}, {21, 2}, {21, 13}, {2, 13}};
    ByteWriter vec;
    vec.U16(4);
    vec.U16(0);
    for (const auto& p : points) {
        vec.I16(static_cast<int16_t>(p[0]));
        vec.I16(static_cast<int16_t>(p[1]));
    }
    ByteWriter matrix;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            const double dx = points[a][0] - points[b][0], dy = points[a][1] - points[b][1];
            matrix.I32(static_cast<int32_t>(std::lround(std::sqrt(dx * dx + dy * dy) * 1000)));
            matrix.I16(static_cast<int16_t>(b));
        }
    return Joined({grid.Data(), vec.Data(), matrix.Data()});
}

// Small TGA pictures of each kind the decoder reads.
Bytes Tga(int type, int bits, int width, int height, const Bytes& map, int mapBits, const Bytes& pixels) {
    Bytes b(18, 0);
    b[1] = map.empty() ? 0 : 1;
    b[2] = static_cast<uint8_t>(type);
    const int entries = map.empty() ? 0 : static_cast<int>(map.size()) / ((mapBits + 7) / 8);
    b[5] = static_cast<uint8_t>(entries);
    b[6] = static_cast<uint8_t>(entries >> 8);
    b[7] = static_cast<uint8_t>(map.empty() ? 0 : mapBits);
    b[12] = static_cast<uint8_t>(width);
    b[14] = static_cast<uint8_t>(height);
    b[16] = static_cast<uint8_t>(bits);
    b[17] = 0x20;
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

void PictureSeeds() {
    Bytes rgb;
    for (int i = 0; i < 4 * 3; ++i)
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(i * 20 + c * 70));
    Write("tga_fuzz", "rgb24.tga", Tga(2, 24, 4, 3, {}, 0, rgb));
    // Run-length, 32 bits: a run of five, then seven literal pixels.
    Bytes rle{0x84, 10, 20, 30, 255, 0x06};
    for (int i = 0; i < 7 * 4; ++i) rle.push_back(static_cast<uint8_t>(i * 9));
    Write("tga_fuzz", "rle32.tga", Tga(10, 32, 4, 3, {}, 0, rle));
    Bytes map, indices;
    for (int i = 0; i < 16; ++i) map.insert(map.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8)});
    for (int i = 0; i < 12; ++i) indices.push_back(static_cast<uint8_t>(i));
    Write("tga_fuzz", "mapped.tga", Tga(1, 8, 4, 3, map, 24, indices));
    Write("tga_fuzz", "grey.tga", Tga(3, 8, 4, 3, {}, 0, indices));
    CopyData("tga_fuzz", {"Invalid.tga"});
    CopyData("png_fuzz", {"textures/interface/symbols.png", "textures/interface/icon.png",
                          "textures/interface/pointers.png"});
}

void SoundSeeds() {
    std::vector<int16_t> clip;
    for (int i = 0; i < 32; ++i) clip.push_back(static_cast<int16_t>(i * 1000 - 16000));
    Write("wav_fuzz", "tiny_stereo.wav", EncodeWav16(clip, 22050, 2));
    Write("wav_fuzz", "tiny_mono.wav", EncodeWav16(clip, 11025, 1));
    CopyData("wav_fuzz", {"sound/sound09.wav", "musik/MenueSounds/alleButtons.WAV"});
    CopyData("ogg_fuzz", {"musik/gebaeude0.ogg"});
}

// Films coded as the data generator codes the event films, only small: a
// palette of a 6 x 6 x 6 colour cube and 40 greys, and a fire that flickers
// over a still ground, so that most of each frame is kept from the one
// before; and a tiny film of four colours whose last frame repeats nothing.
void FilmSeeds() {
    std::vector<uint32_t> palette;
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b) palette.push_back(0xFF000000u | r * 51 << 16 | g * 51 << 8 | b * 51);
    for (uint32_t i = 0; i < 40; ++i) palette.push_back(0xFF000000u | (i * 255 / 39) * 0x010101u);
    constexpr int kWidth = 40, kHeight = 25;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 6; ++f) {
        std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool fire = x >= 15 && x < 25 && y >= 8 + (x * 7 + f * 3) % 5;
                frame[size_t(y) * kWidth + size_t(x)] =
                    static_cast<uint8_t>(fire ? 36 * 5 + 6 * ((x + y + f) % 4) : y < 10 ? 216 + y * 3 : 36 * 2 + 6 * 1 + x / 8);
            }
        frames.push_back(std::move(frame));
    }
    Write("video_fuzz", "fire.vmf", EncodeFilm(kWidth, kHeight, 110, palette, frames));
    const std::vector<uint32_t> four = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    Write("video_fuzz", "tiny.vmf",
          EncodeFilm(5, 3, 140, four,
                     {{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
                      {1, 1, 1, 1, 1, 2, 0, 2, 0, 2, 3, 3, 3, 3, 3},
                      {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}}));
}

void TextSeeds() {
    CopyData("ini_fuzz", {"scripts/options.ini", "registry.cfg", "game.ini"});
    CopyData("script_fuzz", {"scripts/default.ini", "scripts/sound.ini", "scripts/ttffonts.ini"});
    CopyData("texlist_fuzz", {"scripts/default.ini", "scripts/options.ini"});
    CopyData("towntable_fuzz", {"scripts/StadtDaten.ini"});
    CopyData("resstrings_fuzz", {"scripts/textos_spa.txt"});
    CopyData("tow_fuzz", {"iso/towns/stadtplatz00.tow", "iso/towns/stadtplatz01.tow"});
    CopyData("objectfile_fuzz", {"iso/objects/grass_1.obj", "iso/objects/water_1.obj"});
    CopyData("lcr_fuzz", {"iso/creatures/buerger_arm.lcr", "iso/creatures/pestratte.lcr", "iso/creatures/blide.lcr"});
    CopyData("townmap_fuzz", {"iso/maps/254.map", "iso/maps/254.spw", "iso/maps/254.nod"});
    CopyData("expedition_map_fuzz", {CExpeditionTable::kFileName});
    const char* display[] = {"gl.cfg", "game.ini", "registry.cfg"};
    for (uint8_t i = 0; i < 3; ++i) Write("display_fuzz", display[i], Prefixed(i, ReadData(display[i])));
    const char* names[] = {CNameLists::kIniFile,    CNameLists::kTownFile,   CNameLists::kMaleFile,
                           CNameLists::kFemaleFile, CNameLists::kFamilyFile, CNameLists::kShipFile};
    for (uint8_t i = 0; i < 6; ++i)
        Write("namelists_fuzz", fs::path(names[i]).filename().string(), Prefixed(i, ReadData(names[i])));
    Write("navigation_fuzz", "small_chart", SmallChart());
}

// A small game as the tests play it: its save image, statistics and names,
// its map setups, and packets of one command of every id from a player.
void GameSeeds() {
    CGameSession session;
    test::MakeSmallGame(session);
    CGameState& state = session.MutableState();
    CNameLists& names = state.names;
    const std::string added = "Santa Fuzz";
    uint16_t index = 0;
    names.AddShipName(added, &index);

    ByteWriter image;
    session.SaveGameState(state, image);
    // An even first byte sends the input to the save loader; the image's own
    // first byte (of its marker) is even.
    Write("savegame_fuzz", "small_game", image.Data());
    CCompressor compressor;
    Write("compressor_fuzz", "small_game.vlm", compressor.Compress(image.Data()));
    ByteWriter statistics;
    state.statistics.Save(statistics);
    Write("statistics_fuzz", "small_game.pst", statistics.Data());
    Write("compressor_fuzz", "small_game.pst", compressor.Compress(statistics.Data()));
    ByteWriter block;
    names.Save(block);
    Write("namelists_fuzz", "save_block", Prefixed(6, block.Data()));

    // The same game with a sea battle under way between merchants 0 and 1,
    // for the battles' block.
    {
        CGameSession fight;
        test::MakeSmallGame(fight);
        CGameState& game = fight.MutableState();
        uint16_t sides[2] = {0xFFFF, 0xFFFF};
        for (uint8_t m = 0; m < 2; ++m) {
            sides[m] = test::AddFleetShip(game, m, 1, m == 0 ? "Alba" : "Lobo", kShipIdle);
            game.ships.RemoveFromPortList(sides[m]);
            CShip& s = *game.ships.GetShip(sides[m]);
            s.state = kShipAtSea;
            s.town = 255;
            s.SetChartPos(900 + 10 * m, 700, 0x4000);
            game.ships.PushSeaList(sides[m]);
        }
        game.battles.openSlots = 1;
        StartSeaBattle(game, sides[0], sides[1]);
        ExecuteCommand(game, ToCommand(cmd::BattleDecision{0, 0, 1}));
        ExecuteCommand(game, ToCommand(cmd::BattleTimeStep{32}));
        ByteWriter battleImage;
        fight.SaveGameState(game, battleImage);
        Write("savegame_fuzz", "sea_battle", battleImage.Data());
    }

    // A route as a player saves it: the local merchant's ship sailing three
    // towns, written by the game's route-file writer in a folder of its own.
    {
        CGameSession routed;
        test::MakeSmallGame(routed);
        CGameState& game = routed.MutableState();
        const uint16_t ship = test::AddFleetShip(game, 0, 0, "Buena Ruta", kShipIdle);
        const uint16_t first = test::GiveShipRoute(game, ship, {0, 2, 4});
        const fs::path here = fs::current_path();
        const fs::path folder = fs::temp_directory_path() / ("velmora_route_seed_" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
        std::string error;
        const bool saved = first != 0xFFFF && SaveRouteFile(game.ships.Routes(), first, "small_game", &error);
        std::ifstream in(RouteFilePath("small_game"), std::ios::binary);
        const Bytes route(std::istreambuf_iterator<char>(in), {});
        fs::current_path(here);
        fs::remove_all(folder);
        if (!saved || route.empty()) {
            std::fprintf(stderr, "the small game's route does not save: %s\n", error.c_str());
            std::exit(1);
        }
        Write("route_files_fuzz", "small_game.rou", route);
    }

    CMapSetup random;
    random.GenerateRandom(state, 24);
    Write("savegame_fuzz", "random_map", Prefixed(1, random.SaveRaw()));
    const fs::path here = fs::current_path();
    fs::current_path(g_data);
    CMapSetup standard;
    std::string error;
    if (!standard.Load("Standard24", &error)) {
        std::fprintf(stderr, "the data set's map does not load: %s\n", error.c_str());
        std::exit(1);
    }
    fs::current_path(here);
    Write("savegame_fuzz", "standard_map", Prefixed(1, standard.SaveRaw()));
    CopyData("compressor_fuzz", {"maps/Standard24.gmf"});

    // Client slot 1 plays merchant 1 in the command target's game; the news
    // and the sale to the prince below are ones that game accepts.
    CGameSession commandGame;
    fuzz::MakeCommandGame(commandGame);
    const CGameState& game = commandGame.State();
    auto accepted = [&](const CCommandBlock& block, int32_t id) {
        for (const CGameCommand& cmd : block.Commands())
            if (cmd.id == id && !GameCommandTable().Accepts(game, cmd)) {
                std::fprintf(stderr, "the seeds' command %d is refused by the command target's game\n", id);
                std::exit(1);
            }
    };
    for (int32_t id : GameCommandTable().Ids()) {
        CCommandBlock packet;
        CGameCommand cmd(id, 1, CGameCommand::Pack16(1, 3), 10, 0);
        cmd.sender = 1;
        packet.Append(cmd);
        ByteWriter w;
        packet.WritePacket(w);
        Write("command_fuzz", "id" + std::to_string(id), Prefixed(1, w.Data()));
        ByteWriter record;
        cmd.Write(record);
        Write("command_fuzz", "record" + std::to_string(id), Prefixed(0x81, record.Data()));
    }
    // Offers and answers as a player makes them: merchant 1 offers merchant
    // 2 money and goods, holds a festival, and closes an offer.
    using C = CGameCommand;
    const uint8_t home = game.world.GetMerchant(1)->homeTown;
    const C answers[] = {
        ToCommand(cmd::MakeOffer{5, 700, 1, 2, home, 2, 1500}),
        ToCommand(cmd::MakeOffer{6, 900, 1, 2, home, 0, C::Pack16(3, 2)}),
        ToCommand(cmd::HoldFestival{1, game.world.tick + 512, home, FestivalCost(game.world.GetTown(home)->population)}),
        ToCommand(cmd::CloseOffer{5, 1, 2, 1}),
        ToCommand(cmd::SettleTownsmanLoan{0, 0, 0}),
    };
    CCommandBlock offers;
    for (C cmd : answers) {
        cmd.sender = 1;
        offers.Append(cmd);
    }
    ByteWriter offerPacket;
    offers.WritePacket(offerPacket);
    Write("command_fuzz", "offers_and_answers", Prefixed(1, offerPacket.Data()));
    // The town hall and the tavern as merchant 1 visits them at home; the
    // informant there asks the game's price.
    CInformantOffer news;
    if (!ComposeNewsOffer(game, home, 1, news, [] { return 0; })) {
        std::fprintf(stderr, "the command target's game has no informant at merchant 1's home\n");
        std::exit(1);
    }
    const C visits[] = {
        ToCommand(cmd::TakeBath{1, static_cast<int32_t>(game.world.tick)}),
        ToCommand(cmd::BribeCouncillor{{1, 1, 2000, home}}),
        ToCommand(cmd::TownTreasury{1, home, 1, 500}),
        news.command,
        ToCommand(cmd::ArmsDealerDeal{80, 3, home, 1, 0, 1, 0xFFFF}),
        ToCommand(cmd::TavernPersonDone{40, 1, home, 6}),
        ToCommand(cmd::ThiefDeal{700, 2, home, 1, 2}),
    };
    CCommandBlock tavern;
    for (C cmd : visits) {
        cmd.sender = 1;
        tavern.Append(cmd);
    }
    ByteWriter tavernPacket;
    accepted(tavern, kBuyNews);
    tavern.WritePacket(tavernPacket);
    Write("command_fuzz", "town_hall_and_tavern", Prefixed(1, tavernPacket.Data()));

    // Dealings with the prince as merchant 1 makes them at his home town's
    // city gate: a sale, a standing request, a contract accepted and
    // delivered, a present and a besieged town's answer.
    const C prince[] = {
        ToCommand(cmd::SellGoodsToPrince{4, PrinceSalePrice(game, home, fuzz::kPrinceWants), fuzz::kPrinceWants, 1,
                                         home}),
        ToCommand(cmd::AddRequest{3, 30, 3, 1, home, 1}),
        ToCommand(cmd::AcceptContract{home, 1, (home + 1) % 5, 0}),
        ToCommand(cmd::DeliverContract{home, 1, (home + 1) % 5,
                                       (game.world.tick + 12000) / kTicksPerDay * kTicksPerDay}),
        ToCommand(cmd::GivePresent{home, 3125}),
        ToCommand(cmd::AnswerSiege{0, home, 0, 1}),
    };
    CCommandBlock dealings;
    for (C cmd : prince) {
        cmd.sender = 1;
        dealings.Append(cmd);
    }
    ByteWriter princePacket;
    accepted(dealings, kSellGoodsToPrince);
    dealings.WritePacket(princePacket);
    Write("command_fuzz", "prince_dealings", Prefixed(1, princePacket.Data()));

    // The bank and the builders as a player uses them: a loan to merchant
    // 2, a bid, a land convoy, a building ordered and pulled down, a patrol
    // ship offered.
    const C business[] = {
        ToCommand(cmd::GrantLoan{1200, 0, 0, 0, 0, 1000, 2, 0, 1, 2, home, 0xF1}),
        ToCommand(cmd::BidAtAuction{1, 0, 500}),
        ToCommand(cmd::SendLandConvoy{home, 0, 1, 1, 10, 40, 0, 3, 0}),
        ToCommand(cmd::OrderBuildingByKind{1, home, 10, 10, 6, 32}),
        ToCommand(cmd::DemolishBuilding{home, 1, 10, 10}),
        ToCommand(cmd::OfferPatrolShip{home, 0, 300}),
    };
    CCommandBlock businessBlock;
    for (C cmd : business) {
        cmd.sender = 1;
        businessBlock.Append(cmd);
    }
    ByteWriter businessPacket;
    businessBlock.WritePacket(businessPacket);
    Write("command_fuzz", "bank_and_buildings", Prefixed(1, businessPacket.Data()));

    // A network runner's script as the network runs write one: merchant 0
    // of slot 0 buys, hires, sails ship 0, orders an office and sells; slot
    // 1 leaves.
    const CMerchant& first = *state.world.GetMerchant(0);
    const int32_t ship = 0, away = (first.homeTown + 1) % 5;
    const C plays[] = {
        ToCommand(cmd::BuyToShip{4000, 2, static_cast<uint16_t>(ship), 0, first.homeTown}),
        ToCommand(cmd::HireSailors{ship, 6}),
        ToCommand(cmd::SailShip{ship, away}),
        ToCommand(cmd::SellFromShip{2000, 2, static_cast<uint16_t>(ship), 0, static_cast<uint16_t>(away)}),
        ToCommand(cmd::OrderBuildingByType{0, static_cast<uint8_t>(away), 0, 0, kKontorTypeCode, 0}),
    };
    std::string script = "# DAY SLOT ID A1 A2 A3 A4\n";
    const int days[] = {1, 2, 3, 5, 30};
    for (size_t i = 0; i < std::size(plays); ++i)
        script += std::to_string(days[i]) + " 0 " + std::to_string(plays[i].id) + ' ' + std::to_string(plays[i].a1) + ' ' +
                  std::to_string(plays[i].a2) + ' ' + std::to_string(plays[i].a3) + ' ' + std::to_string(plays[i].a4) +
                  (i == 2 ? "  # to the next town\r\n" : "\n");
    script += "\n12 1 " + std::to_string(kPlayerLeft) + " 0 0 0 0\n";
    Write("runner_script_fuzz", "script.txt", Bytes(script.begin(), script.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_fuzz_seeds DATA-FOLDER SEED-FOLDER\n");
        return 2;
    }
    g_data = fs::absolute(argv[1]);
    g_out = fs::absolute(argv[2]);
    PictureSeeds();
    SoundSeeds();
    FilmSeeds();
    TextSeeds();
    GameSeeds();
    return 0;
}
