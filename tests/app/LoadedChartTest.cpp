// A loaded game's sea chart in the real program on a virtual X server: a
// game saved, loaded inside the running game and again from the title in a
// fresh run; each time F8 shows the chart, a click on the harbour label
// chooses the ship, a right click on another town sends it there and a
// click on the home town shows the town again.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ChartOnX.h"
#include "app/ViewOnX.h"

#include <string>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

class LoadedChart : public OrdersOnChart {
protected:
    void SetUp() override {
        m_serverSeconds = 420;
        OrdersOnChart::SetUp();
    }

    // The chart of the loaded game takes the player's orders.
    void ChartAnswers() {
        const std::optional<HomeSites> sites = ReadSites();
        ASSERT_TRUE(sites) << "no standard map or town table in the data set";
        Press(XK_F8);
        const std::optional<Grab> chart = Await([](const Grab& g) { return ChartShown(g) && HomeButton(g); });
        ASSERT_TRUE(chart) << "F8 did not show the chart with the home town; " << Log();
        const std::optional<HomeOnChart> home = Locate(*chart, sites->home);
        ASSERT_TRUE(home) << "no home town button on the chart";
        // The harbour label chooses the ship lying there: the ship menu
        // slides in beside the chart.
        Click(home->labelX, home->labelY);
        const std::optional<Grab> chosen = Await([&](const Grab& g) {
            return ChartShown(g) && Changed(*chart, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20;
        });
        ASSERT_TRUE(chosen) << "the harbour label chose no ship; " << Log();
        const std::optional<std::pair<int, int>> target = NearestTownOnChart(*sites, *home);
        ASSERT_TRUE(target) << "no other town on the chart around the home town";
        EXPECT_TRUE(SailTo(*target, *chosen)) << "the right click sent no ship; " << Log();
        const std::optional<Grab> town = ShowHomeTown(*sites, *home);
        EXPECT_TRUE(town) << "a click on the home town did not show it; " << Log();
    }
};

} // namespace

TEST_F(LoadedChart, TakesOrdersAfterALoadInsideTheGameAndFromTheTitle) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    ASSERT_TRUE(Await(TownShown, 60)) << "no home town; " << Log();
    // Saved under a new name from the options.
    Press(XK_Escape);
    ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
    Click(380, 558);
    ASSERT_TRUE(Await(SavesBoardShown)) << "no save screen; " << Log();
    Click(590, 150);
    for (KeySym k : {XK_c, XK_a, XK_r, XK_t, XK_a}) Press(k, 30);
    Press(XK_Return);
    ASSERT_TRUE(Await(TownShown, 40)) << "not back in the game; " << Log();
    for (int i = 0; i < 50 && !HasFile(m_dir.Path(), "carta.vlm"); ++i) SleepMs(100);
    ASSERT_TRUE(HasFile(m_dir.Path(), "carta.vlm")) << "nothing saved; " << Log();

    {
        SCOPED_TRACE("loaded inside the game");
        Press(XK_Escape);
        ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
        Click(250, 558);
        ASSERT_TRUE(LoadFirstSave());
        ChartAnswers();
    }
    {
        SCOPED_TRACE("loaded from the title in a fresh run");
        m_program.Stop();
        ASSERT_TRUE(Start()) << "no menu in the second run; " << Log();
        Click(kTitleLoadX, kTitleLoadY);
        ASSERT_TRUE(LoadFirstSave());
        ChartAnswers();
    }
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(LoadedChart, TakesOrdersAfterALoadInsideTheGameAndFromTheTitle) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
