#include "app/HeadlessRunner.h"

#include "app/NetworkRunner.h"
#include "session/GameSession.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <cinttypes>
#include <string>

namespace velmora {

namespace {

// Digits only: a sign, blanks or a fraction are refused rather than read as
// some other number of days.
bool ParseDays(std::string_view text, uint32_t& days) {
    if (text.empty() || text.size() > 7) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > kMaxSimulatedDays) return false;
    days = value;
    return true;
}

} // namespace

int RunSimulation(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    auto refuse = [err](const std::string& text) {
        std::fprintf(err, "velmora --simulate: %s\n", text.c_str());
        return 1;
    };
    // A network game's run: hosting or joining.
    if (!args.empty() && (args[0] == kHostSwitch || args[0] == kJoinSwitch)) return RunNetworkSimulation(args, out, err);
    if (args.size() != 2)
        return refuse("Usage: velmora --simulate SAVE DAYS (a saved game's file and a number of game days).");
    uint32_t days = 0;
    if (!ParseDays(args[1], days))
        return refuse("The number of days must be a whole number from 0 to " + std::to_string(kMaxSimulatedDays) +
                      ", not \"" + std::string(args[1]) + "\".");

    CGameSession session;
    session.Reset();
    session.OpenLocalGame(kSessionSingle);
    std::string error;
    if (!session.LoadGameFile(std::string(args[0]), 0, false, false, 0, &error)) return refuse(error);

    // A day per time step, as a fast game runs: the session loop executes
    // what the previous day queued, then the day's ticks.
    const CGameState& state = session.State();
    for (uint32_t d = 0; d < days; ++d) {
        const uint32_t now = state.world.tick;
        session.QueueCommand(
            CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now), static_cast<int32_t>(now + kTicksPerDay), 0, 0));
        session.ProcessCommands(0);
    }
    std::fprintf(out, "%016" PRIx64 "\n", HashGameState(state));
    return std::fflush(out) == 0 ? 0 : 1;
}

} // namespace velmora
