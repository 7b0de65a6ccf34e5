// A game on the standard map saved once and loaded through every way the
// program loads a game: from the title screen in a program just started,
// inside a running game, by the headless runner, by a network host and by
// a client that receives it. Each builds the saved game and plays the same
// year to the same state hash: a load that left out the town table or the
// sea chart plays another, shrinking world.
#include "app/DataSetLink.h"
#include "app/HeadlessRunner.h"
#include "kit/StandardGame.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "rules/PlayerCommands.h"
#include "session/SaveBlocks.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint32_t kYear = 365;
constexpr const char* kName = "Un anio";
constexpr const char* kSave = "Save/Ein/Un anio.vlm";

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

class LoadPaths : public ::testing::Test {
protected:
    // The data set seen through links, with the maps for the new game; the
    // saves are the test's own.
    void SetUp() override {
        LinkDataSet(dir.Path());
        std::filesystem::create_symlink(std::filesystem::path(VELMORA_DATA_DIR) / "maps", dir.Path() / "maps");
    }
    TempDir dir{true};
};

TEST_F(LoadPaths, EveryLoadBuildsTheSavedGameAndPlaysTheSameYear) {
    // The game: started, a week played, saved.
    CGameSession game;
    ASSERT_TRUE(StartStandardGame(game, 1345));
    RunSessionDays(game, 7);
    CGameCommand save(kSaveGameMsg, game.ownSlot);
    save.SetTextPiece(8, kName, 12);
    std::string error;
    ASSERT_FALSE(game.SaveGame(save, &error)) << error;
    ASSERT_TRUE(std::filesystem::exists(kSave));
    // The player's merchant waits, run by the computer, for a player to take
    // his seat after a load; the rest of the saved game comes back as it was.
    game.MutableState().world.GetMerchant(static_cast<uint16_t>(game.localMerchant))->computerFlags = kFreeSeat | 1;
    const uint64_t saved = HashSharedGame(game.State());

    struct Path {
        const char* what;
        std::function<bool(CGameSession&, std::string*)> load;
    };
    const Path paths[] = {
        {"a load inside a running game",
         [](CGameSession& s, std::string* why) {
             return StartStandardGame(s, 77, 9) && s.LoadGame(kName, 0, false, CGameSession::kLoadSingle, 0, why);
         }},
        {"the title screen's load, in a program just started",
         [](CGameSession& s, std::string* why) {
             return s.LoadGame(kName, 0, false, CGameSession::kLoadSingle, 0, why);
         }},
        {"the network host's load, which keeps the file for the players",
         [](CGameSession& s, std::string* why) { return s.LoadGameFile(kSave, 0, true, false, 0, why); }},
        {"the network client's received game",
         [](CGameSession& s, std::string* why) {
             if (!s.LoadReceivedGame(FileBytes(kSave), why)) return false;
             s.LoadReceivedStatistics(FileBytes("Save/Ein/Un anio.pst"));
             return true;
         }},
    };
    uint64_t year = 0;
    for (const Path& p : paths) {
        CGameSession session;
        session.Reset();
        session.OpenLocalGame(kSessionSingle);
        ASSERT_TRUE(p.load(session, &error)) << p.what << ": " << error;
        EXPECT_EQ(HashSharedGame(session.State()), saved) << p.what;
        RunSessionDays(session, kYear);
        if (year == 0) year = HashGameState(session.State());
        EXPECT_EQ(HashGameState(session.State()), year) << p.what;
    }

    // The headless runner, as `velmora --simulate` runs it.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    const std::string days = std::to_string(kYear);
    const std::string_view args[] = {kSave, days};
    EXPECT_EQ(RunSimulation(args, out, err), 0);
    auto text = [](std::FILE* f) {
        std::rewind(f);
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    };
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016" PRIx64 "\n", year);
    EXPECT_EQ(text(out), hex) << "the headless runner";
    EXPECT_EQ(text(err), "");
}

TEST_F(LoadPaths, AGameSavedAutomaticallyPlaysOnAsTheGameThatWasNeverSaved) {
    // A month and more of the standard game, with time and autosaves run by
    // the session's own scheduler from here on.
    CGameSession game;
    ASSERT_TRUE(StartStandardGame(game, 1345));
    RunSessionDays(game, 40);
    ASSERT_GT(game.OutgoingCount(), 0) << "the last day queued commands that have not run yet";
    const uint16_t player = static_cast<uint16_t>(game.localMerchant);
    StartHostDrawsAfresh(game);
    const uint32_t before = game.State().world.tick;
    // One pass of the loop that is due both to advance time and to save.
    game.lastScheduledTime = 0;
    game.nextAutosave = 500;
    game.ProcessCommands(1000);
    const uint32_t after = game.State().world.tick;
    ASSERT_GT(after, before) << "the pass advanced time";
    ASSERT_TRUE(std::filesystem::exists("Save/Ein/AUTO.vlm"));

    // The save loaded as the load screen loads it: the player takes his
    // seat and time runs again.
    CGameSession loaded;
    loaded.Reset();
    loaded.OpenLocalGame(kSessionSingle);
    std::string error;
    ASSERT_TRUE(loaded.LoadGame("AUTO", 0, false, CGameSession::kLoadSingle, 0, &error)) << error;
    EXPECT_EQ(loaded.State().world.tick, before) << "the save came before the pass's time step";
    loaded.QueueCommand(cmd::ChooseSlotMerchant{0, player});
    loaded.QueueCommand(CGameCommand(kSetTimeParams, -1, -1, -1, -1));
    loaded.ProcessCommands(0);
    ASSERT_EQ(loaded.localMerchant, player);
    // Saved again, the game gives the file's bytes back.
    CGameCommand save(kSaveGameMsg, loaded.ownSlot);
    save.SetTextPiece(8, "AUTO otra", 12);
    ASSERT_FALSE(loaded.SaveGame(save, &error)) << error;
    EXPECT_EQ(FileBytes("Save/Ein/AUTO otra.vlm"), FileBytes("Save/Ein/AUTO.vlm"));
    // The loop's pass once more, as the running game ran it after its save:
    // the same time step and the same battle clock.
    loaded.ProcessCommands(0);
    loaded.lastScheduledTime = 0;
    loaded.ProcessCommands(1000);
    ASSERT_EQ(loaded.State().world.tick, after);
    EXPECT_EQ(HashGameState(loaded.State()), HashGameState(game.State())) << "after the pass";
    // A year on, the loaded game is still the game that was never saved.
    RunSessionDays(game, kYear);
    RunSessionDays(loaded, kYear);
    EXPECT_EQ(HashGameState(loaded.State()), HashGameState(game.State()));
}

} // namespace
