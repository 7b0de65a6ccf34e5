// A one-player game's attack on a town in the real program on a virtual X
// server: the player's armed convoy under the pirate flag reaches the town,
// the attack's question stands over the view, and "Dirigir manualmente"
// shows the town's harbour in the view with the battle's side menu, where
// the fight goes on.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "kit/TownRaid.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The answer button at the foot of a parchment: the lowest run of rows
// across the parchment's middle that are largely not paper; none without.
std::optional<std::pair<int, int>> ButtonAtFoot(const Grab& g, const ScreenBox& paper) {
    const int middle = (paper.left + paper.right) / 2;
    int last = -1, first = -1;
    for (int y = std::min(g.height - 1, paper.bottom + 20); y > paper.top + paper.Height() / 2; --y) {
        int other = 0;
        for (int x = middle - 50; x < middle + 50; ++x) other += !ParchmentPaper(g.At(x, y));
        const bool button = other > 70;
        if (button && last < 0) last = y;
        if (button) first = y;
        else if (last >= 0 && y < first - 2) break;
    }
    if (last < 0) return std::nullopt;
    return std::pair<int, int>{middle, (first + last) / 2};
}

using HarbourAttackOnX = TownOnX;

} // namespace

TEST_F(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int target = -1;
    size_t ships = 0;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "ataque", [&](CGameState& state, uint16_t me) {
        ConvoyOffATown(state, me, target, ships);
    }));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    // The question comes with the first steps of the loaded game and stands
    // over the view for ten seconds of the slowed time: the load is done
    // once either the town or the question shows, and the answer is given
    // from the grab that found it.
    ASSERT_TRUE(LoadFirstSave([](const Grab& g) { return TownShown(g) || ParchmentOverView(g).has_value(); }));
    const std::optional<Grab> asked = Await([](const Grab& g) { return ParchmentOverView(g).has_value(); }, 20);
    if (std::optional<Grab> seen = asked ? asked : TakeGrab()) Keep(*seen, "harbourattack_question.png");
    ASSERT_TRUE(asked) << "no question of the attack on town " << target << "; " << Log();
    const std::optional<ScreenBox> paper = ParchmentOverView(*asked);
    ASSERT_TRUE(paper);
    const std::optional<std::pair<int, int>> steer = ButtonAtFoot(*asked, *paper);
    ASSERT_TRUE(steer) << "no button below the question";
    Click(steer->first, steer->second);
    // The attacked town's harbour replaces the home town in the view, the
    // question gone, and the battle's side menu lists his ships.
    const std::optional<Grab> harbour = Await(
        [&](const Grab& g) {
            return !ParchmentOverView(g) && Changed(*asked, g, kViewLeft, kViewTop, kViewRight, kViewBottom) > 40 &&
                   Changed(*asked, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20;
        },
        30);
    if (std::optional<Grab> seen = harbour ? harbour : TakeGrab()) Keep(*seen, "harbourattack_harbour.png");
    ASSERT_TRUE(harbour) << "no harbour after \"Dirigir manualmente\" at " << steer->first << ", " << steer->second
                         << "; " << Log();
    // The fight goes on in the harbour: the view moves on under the same
    // side menu, with no end's word over it.
    const std::optional<Grab> fighting = Await(
        [&](const Grab& g) {
            return !ParchmentOverView(g) && Changed(*harbour, g, kViewLeft, kViewTop, kViewRight, kViewBottom) > 1 &&
                   Changed(*harbour, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) < 5;
        },
        20);
    if (std::optional<Grab> seen = fighting ? fighting : TakeGrab()) Keep(*seen, "harbourattack_fighting.png");
    EXPECT_TRUE(fighting) << "the attack did not go on in the harbour; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
