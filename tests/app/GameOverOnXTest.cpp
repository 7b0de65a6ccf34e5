// The end of a game in the real program on a virtual X server: a loaded
// one-player game whose goal, a seat in the home town's council, its player
// already holds. At the goal's next check the game tells him so; "seguir
// jugando" on that window shows the end of the game with the merchants'
// ranking.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "rules/GameGoals.h"
#include "world/Event.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The event window stands in the middle of the town view (429 x 432); its
// two choices sit side by side 40 pixels above its foot, "seguir jugando"
// left of the middle.
constexpr int kEventLeft = kViewLeft + (kViewRight - kViewLeft - 429) / 2;
constexpr int kEventTop = kViewTop + (kViewBottom - kViewTop - 432) / 2;
constexpr int kGoOnX = kEventLeft + 429 / 2 - 15, kChoiceY = kEventTop + 432 - 40 + 8;
// The ranking's rows: the names above the figures, from y 164 on.
constexpr int kRowsLeft = 40, kRowsTop = 150, kRowsRight = 780, kRowsBottom = 560;

// The game's goal is a seat in the council, checked at the next tick as
// the game's rules schedule the check.
void CouncilIsTheGoal(CGameState& state, uint16_t) {
    state.settings.goal = static_cast<uint8_t>(goal::kRankInHomeTown);
    state.settings.goalTarget = CGameSettings::kNoTimeLimit;
    CEvent* check = state.events.Schedule(state.world.tick + 1);
    ASSERT_TRUE(check) << "no room for the goal's check";
    check->type = EREIGNIS_ENDBEDINGUNG;
    check->params = {};
    check->SetU16At(goal::kKind, goal::kRankInHomeTown);
    check->SetU16At(goal::kLimit, CGameSettings::kNoTimeLimit);
}

// The title "Fin de la partida", white at the top right.
bool EndShown(const Grab& g) {
    int white = 0;
    for (int y = 4; y < 40; ++y)
        for (int x = 560; x < 770; ++x)
            if (g.At(x, y)[0] > 220 && g.At(x, y)[1] > 220 && g.At(x, y)[2] > 220) ++white;
    return white > 100;
}

// Pixels of the local player's colour (0x5555FF) among the rows.
int LocalInk(const Grab& g) {
    int hits = 0;
    for (int y = kRowsTop; y < kRowsBottom; ++y)
        for (int x = kRowsLeft; x < kRowsRight; ++x) {
            const uint8_t* p = g.At(x, y);
            hits += p[2] > 180 && p[0] < 140 && p[1] < 140 && p[0] > 40;
        }
    return hits;
}

using GameOverOnX = TownOnX;

} // namespace

TEST_F(GameOverOnX, ACouncillorsGameWithThatGoalEndsWithTheRankingAndHisRow) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "meta", CouncilIsTheGoal));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    // At the first tick the goal's check finds him in the council: the news
    // window with its two choices stands over the town.
    const ::testing::AssertionResult told = LoadFirstSave([](const Grab& g) { return ParchmentOverView(g).has_value(); });
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "gameover_goal_news.png");
    ASSERT_TRUE(told) << "no word of the goal";
    SleepMs(1000);
    Click(kGoOnX, kChoiceY);
    const std::optional<Grab> end = Await(EndShown, 40);
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "gameover_ranking.png");
    ASSERT_TRUE(end) << "no end of the game; " << Log();
    SleepMs(500);
    const std::optional<Grab> ranking = TakeGrab();
    ASSERT_TRUE(ranking);
    EXPECT_GT(LocalInk(*ranking), 50) << "no row in the local player's colour";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(GameOverOnX, ACouncillorsGameWithThatGoalEndsWithTheRankingAndHisRow) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
