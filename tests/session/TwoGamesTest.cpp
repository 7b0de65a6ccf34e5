// Two games advanced side by side in one process keep to themselves: each
// ends exactly where the same game run alone ends.

#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "rules/ChurchCommands.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kDays = 12;

// What a game's player does: each day he gives money to the donation fund
// of one town, then the day runs.
struct Player {
    int32_t town;
    int32_t money;
};

void PlayDay(CGameSession& session, const Player& player, int day) {
    const uint32_t now = session.State().world.tick;
    session.QueueCommand(cmd::FundProject{0, player.town, player.money + day});
    session.QueueCommand(
        CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now), static_cast<int32_t>(now + kTicksPerDay), 0, 0));
    session.ProcessCommands(0);
}

uint64_t PlayAlone(const Player& player) {
    auto session = std::make_unique<CGameSession>();
    MakeSmallGame(*session);
    for (int day = 0; day < kDays; ++day) PlayDay(*session, player, day);
    return HashState(session->State());
}

} // namespace

TEST(TwoGames, SideBySideEachEndsAsItsOwnRunAlone) {
    const Player first{1, 300};
    const Player second{3, 5000};
    const uint64_t firstAlone = PlayAlone(first);
    const uint64_t secondAlone = PlayAlone(second);
    ASSERT_NE(firstAlone, secondAlone) << "the two players must leave different games";

    auto a = std::make_unique<CGameSession>();
    auto b = std::make_unique<CGameSession>();
    MakeSmallGame(*a);
    MakeSmallGame(*b);
    for (int day = 0; day < kDays; ++day) {
        PlayDay(*a, first, day);
        PlayDay(*b, second, day);
    }
    EXPECT_EQ(HashState(a->State()), firstAlone);
    EXPECT_EQ(HashState(b->State()), secondAlone);
}

// Two games one after the other in one session: the second plays as it
// would in a fresh session. The first game's days left commands in the
// state's outbox that no pass had sent yet; they are that game's, and its
// end takes them along.
TEST(TwoGames, TheNextGameOfASessionEndsAsItsOwnRunAlone) {
    const Player player{1, 300};
    const uint64_t alone = PlayAlone(player);

    auto session = std::make_unique<CGameSession>();
    MakeSmallGame(*session);
    ASSERT_FALSE(session->State().outbox.empty()) << "the first game's days must leave commands to send";
    EndSmallGame(*session);
    EXPECT_TRUE(session->State().outbox.empty());
    MakeSmallGame(*session);
    for (int day = 0; day < kDays; ++day) PlayDay(*session, player, day);
    EXPECT_EQ(HashState(session->State()), alone);
}
