// The prepared scenario saves in "MISSAV/": the games the tutorial's steps
// and the campaigns start from. Each is a one-player game on the standard
// map built by the commands the new-game screen sends (its own home town,
// start money, ships and merchant), played a few days so that the markets
// and the harbour have moved, and written by the game's own save code. Its
// merchant is left as a free seat: the load screen hands that seat to the
// player who starts the scenario. Fixed seeds and no clock: the same bytes
// every run.
#include "DataGen.h"
#include "Scenarios.h"

#include "rules/GameCommand.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {
// Named within: the generators share their unity batches.
namespace scenarios {

namespace fs = std::filesystem;
using namespace velmora;

constexpr const char* kStandardMap = "Standard24";

// The working folder for the game: the session reads the data set from it.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : m_previous(fs::current_path(m_error)) {
        fs::current_path(folder, m_error);
    }
    ~InFolder() {
        std::error_code ignored;
        if (!m_previous.empty()) fs::current_path(m_previous, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool Ok() const { return !m_error; }

private:
    std::error_code m_error;
    fs::path m_previous;
};

bool StartScenario(CGameSession& session, const datagen::Scenario& s, std::string& why) {
    session.Reset();
    if (session.HostGame(1, false, "Escenario", false) != 1) {
        why = "the game could not be hosted";
        return false;
    }
    session.LoadNameLists();
    session.LoadChartTables();
    if (!session.LoadMapSetup(kStandardMap, &why)) return false;
    session.EditSettings().gameType = CGameSettings::kSinglePlayer;
    session.EditSettings().startWealth = s.money;
    session.StartNewGame(s.seed);
    session.QueueCommand(cmd::CreatePlayerMerchant{0, 0, s.home, s.money, s.ships, 1, s.birthDay, s.draw, 0});
    for (int i = 0; i < 100 && (i == 0 || session.OutgoingCount() > 0); ++i) session.ProcessCommands(0);
    const uint32_t merchant = session.localMerchant;
    if (!session.IsRunning() || merchant >= session.State().world.GetMerchantCount()) {
        why = "the player's merchant was not made";
        return false;
    }
    session.QueueCommand(cmd::AppendFirstName{{static_cast<uint16_t>(merchant), 0, s.firstName}});
    session.QueueCommand(cmd::AppendFamilyName{{static_cast<uint16_t>(merchant), 0, s.familyName}});
    session.ProcessCommands(0);
    // Days as the running game plays them: what one day queued runs with
    // the next.
    for (uint32_t d = 0; d < s.days; ++d) {
        const auto now = static_cast<int32_t>(session.State().world.tick);
        session.QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + static_cast<int32_t>(kTicksPerDay), 0, 0));
        session.ProcessCommands(0);
    }
    return true;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace scenarios
} // namespace

bool GenerateScenarioSaves(datagen::DataGenContext& ctx) {
    using namespace scenarios;
    // The saves are written beside the data set first and taken into it only
    // where they changed, so an unchanged save keeps its time.
    const fs::path scratch = fs::absolute(fs::path(ctx.Root()) / ".scenarios");
    std::error_code ec;
    fs::remove_all(scratch, ec);
    bool ok = true;
    {
        InFolder folder(ctx.Root());
        if (!folder.Ok()) {
            ctx.Error("cannot work in the data set's folder");
            return false;
        }
        for (const datagen::Scenario& s : datagen::kScenarios) {
            CGameSession session;
            std::string why;
            if (!StartScenario(session, s, why)) {
                ctx.Error(std::string("scenario ") + s.name + ": " + why);
                ok = false;
                continue;
            }
            CMerchant* player = session.MutableState().world.GetMerchant(static_cast<uint16_t>(session.localMerchant));
            // The computer runs him until a player takes the seat.
            player->computerFlags = kFreeSeat | 1;
            if (!session.WriteSaveFiles(scratch.string(), s.name, &why)) {
                ctx.Error(std::string("scenario ") + s.name + ": " + why);
                ok = false;
            }
        }
    }
    for (const datagen::Scenario& s : datagen::kScenarios)
        for (const char* extension : {".vlm", ".pst"}) {
            const std::string file = std::string(s.name) + extension;
            if (fs::exists(scratch / file)) ok = ctx.WriteBinary("MISSAV/" + file, FileBytes(scratch / file)) && ok;
        }
    fs::remove_all(scratch, ec);
    return ok;
}

// After everything the new game reads: the names, the chart, the town table
// and the standard map.
VELMORA_DATAGEN("scenario saves", 90, GenerateScenarioSaves);
