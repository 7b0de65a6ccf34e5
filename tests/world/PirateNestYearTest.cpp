// A year of a small world with three pirate settlements: the same start
// gives the same state, and the game saves, loads and saves the same bytes.

#include "kit/DataFolder.h"
#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Six towns, four merchants, three settlements set up by their command; the
// host's requests (the settlements' launches among them) are carried out
// after every day, as the session would.
std::unique_ptr<CGameState> YearWithSettlements(int days) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    MakeTownWorld(*state, 6, 4);
    for (int slot = 0; slot < 3; ++slot)
        ExecuteCommand(*state, CGameCommand(kCreatePirateNests, slot, slot, 1000 + slot * 77, 0x5A5A + slot));
    for (int d = 0; d < days; ++d) {
        AdvanceTime(*state, state->world.tick + kTicksPerDay);
        std::vector<CGameCommand> asked;
        asked.swap(state->outbox);
        for (CGameCommand cmd : asked) {
            cmd.sender = 0;
            ExecuteCommand(*state, cmd);
        }
    }
    return state;
}

using velmora::test::InDataFolder;

TEST(PirateNestYear, AYearWithThreeSettlementsRunsTheSameTwice) {
    InDataFolder here;
    auto first = YearWithSettlements(365);
    auto second = YearWithSettlements(365);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(first->ships.NestExists(slot)) << slot;
    EXPECT_GT(first->ships.CountPirateNestShips(), 3) << "the settlements grew their fleets";
    EXPECT_EQ(HashState(*first), HashState(*second));
}

TEST(PirateNestYear, SettlementsSaveLoadAndSaveTheSameBytes) {
    InDataFolder here;
    auto state = YearWithSettlements(60);
    ByteWriter first;
    TestSession().SaveGameState(*state, first);
    CGameState loaded;
    ByteReader r(first.Data());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(loaded, r, false, &error)) << error;
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(loaded.ships.NestExists(slot)) << slot;
    ByteWriter second;
    TestSession().SaveGameState(loaded, second);
    EXPECT_TRUE(first.Data() == second.Data());
}

} // namespace
