#pragma once
// A one-player game on the standard map, started as the new-game screen
// starts it, and days run as the headless runner runs them: for the tests
// that save, load and play a whole world.

#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::test {

// The working folder must hold the data set (its scripts, chart and maps).
// The program's tables are read first, as the new-game screen reads them;
// then the host's commands build the map's world and the player's merchant
// lives in `home`. False, with a failure, when the game did not start.
inline bool StartStandardGame(CGameSession& session, uint32_t seed, uint8_t home = 4) {
    session.Reset();
    if (session.HostGame(1, false, "Estandar", false) != 1) {
        ADD_FAILURE() << "the game could not be hosted";
        return false;
    }
    session.LoadNameLists();
    session.LoadChartTables();
    if (!session.LoadMapSetup("Standard24")) {
        ADD_FAILURE() << "no standard map in the working folder";
        return false;
    }
    // A game of one player, saved among the one-player games.
    session.EditSettings().gameType = CGameSettings::kSinglePlayer;
    session.StartNewGame(seed);
    session.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, home, 0, 3), 1, 0));
    for (int i = 0; i < 100 && (i == 0 || session.OutgoingCount() > 0); ++i) session.ProcessCommands(0);
    if (!session.IsRunning() || session.localMerchant >= session.State().world.GetMerchantCount()) {
        ADD_FAILURE() << "the player's merchant was not made";
        return false;
    }
    return true;
}

// A day per time step, as `velmora --simulate` and a fast game run them:
// the session loop executes what the previous day queued, then the day.
inline void RunSessionDays(CGameSession& session, uint32_t days) {
    for (uint32_t d = 0; d < days; ++d) {
        const int32_t now = static_cast<int32_t>(session.State().world.tick);
        session.QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + int32_t(kTicksPerDay), 0, 0));
        session.ProcessCommands(0);
    }
}

// What a load starts afresh, given to a running game so that it can be
// compared with the same game saved and loaded at this tick. No save keeps
// the host's own draws: the session's generator (a load seeds it from the
// tick), the money lenders' walk over the towns and the festival draw (a
// load arms it anew at the next draw).
inline void StartHostDrawsAfresh(CGameSession& session) {
    CGameState& state = session.MutableState();
    state.rand.Seed(state.world.tick);
    state.lenderCursor = 0;
    state.world.festivalTown = 0xFF;
    state.world.festivalDueTick = 0;
}

// A game of the standard map for `players` players of a local network, the
// merchant of slot s living in town 4 + 3s and named as the slot's player
// typed it (Ana Vogt, Jon Lund...), saved as `name` among the games
// of several players in the working folder (which holds the data set): when
// loaded, its players' merchants wait for whoever takes them. The session
// is empty again afterwards. The saved file's path, or empty with a failure.
inline std::string SaveNetworkGame(CGameSession& session, int players, std::string_view name,
                                   uint32_t* savedDay = nullptr) {
    namespace fs = std::filesystem;
    fs::create_directories("maps");
    if (!fs::exists("maps/Standard24.gmf"))
        fs::create_symlink(fs::path(VELMORA_DATA_DIR) / "maps/Standard24.gmf", "maps/Standard24.gmf");
    EXPECT_EQ(session.HostGame(players, false, name, false), 1);
    CGameState& state = session.MutableState();
    EXPECT_TRUE(state.townTable.LoadAll());
    state.names.Load();
    EXPECT_TRUE(session.LoadMapSetup("Standard24"));
    session.StartNewGame(77);
    for (int slot = 0; slot < players; ++slot)
        session.IssueCommand(CGameCommand(kCreatePlayerMerchant, slot,
                                          CGameCommand::Pack8(0, static_cast<uint8_t>(4 + 3 * slot), 0, 2), slot == 0,
                                          0));
    for (int i = 0; i < 2000 && session.OutgoingCount() > 0; ++i) session.ProcessCommands(0);
    constexpr std::string_view kFirst[] = {"Ana", "Jon", "Eva", "Per", "Ida", "Ole", "Liv", "Tor"};
    constexpr std::string_view kFamily[] = {"Vogt", "Lund", "Berg", "Holm", "Dahl", "Falk", "Krog", "Moen"};
    for (int slot = 0; slot < players && slot < kSlotCount; ++slot) {
        const uint16_t merchant = session.State().slotMerchant[static_cast<size_t>(slot)];
        for (const auto& [id, text] : {std::pair{kAppendFirstName, kFirst[slot]}, std::pair{kAppendFamilyName, kFamily[slot]}}) {
            CGameCommand piece(id, CGameCommand::Pack16(merchant, 0));
            piece.SetTextPiece(8, text, 12);
            session.IssueCommand(piece);
        }
    }
    session.IssueCommand(CGameCommand(kLoadMissions));
    for (int i = 0; i < 2000 && session.OutgoingCount() > 0; ++i) session.ProcessCommands(0);
    session.MutableState().settings.gameType = CGameSettings::kLanGame;
    if (savedDay) *savedDay = session.State().world.tick / kTicksPerDay;
    const std::string folder = CGameSession::SaveFolder(CGameSettings::kLanGame);
    std::string why;
    const bool written = session.WriteSaveFiles(folder, name, &why);
    EXPECT_TRUE(written) << why;
    session.ResetGameState();
    session.Reset();
    return written ? fs::absolute(CGameSession::SavePath(folder, name, ".vlm")).string() : std::string();
}

} // namespace velmora::test
