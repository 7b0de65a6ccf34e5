// The ship menu on the chart in the real program on a virtual X server: on
// the chart that F5 shows, a click on the home town's harbour label selects
// the player's ship and slides in the ship menu; a right click on another
// town then sends the ship there, its route drawn on the chart.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ChartOnX.h"

#include <string>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

class ShipMenuOnChart : public OrdersOnChart {
protected:
    // The chart takes its orders from the right button.
    void RightClick(int x, int y) { Click(x, y, 3); }
};

} // namespace

// F5 shows the chart centred on the home town; its harbour label counts the
// player's one ship. A click on it selects the ship and slides in the ship
// menu.
TEST_F(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    HomeOnChart home;
    Grab menu;
    ASSERT_TRUE(SelectTheShipAtHome(*sites, home, menu)) << m_why;
    EXPECT_TRUE(m_program.Running()) << Log();
}

// A new game's ship, selected at its harbour label, sails at once for the
// town the player right-clicks: no notice says its crew refuses, the chart
// draws its route, and the ship leaves its home harbour.
TEST_F(ShipMenuOnChart, TheSelectedShipSailsForTheTownRightClicked) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    HomeOnChart home;
    Grab selected;
    ASSERT_TRUE(SelectTheShipAtHome(*sites, home, selected)) << m_why;

    // The nearest other town whose button lies well inside the chart.
    const std::optional<std::pair<int, int>> target = NearestTownOnChart(*sites, home);
    ASSERT_TRUE(target) << "no other town on the chart around the home town";

    // A refused order shows its notice at once; an order that goes out is
    // drawn as the ship's route after the session's pass. A loaded machine
    // may miss a click: a second order for the same town changes nothing.
    auto notice = [&](const Grab& g) {
        return Changed(g, selected, kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom) > 25;
    };
    auto answered = [&](const Grab& g) { return notice(g) || NewRoutePixels(selected, g) > 20; };
    std::optional<Grab> answer;
    for (int click = 0; click < 2 && !answer; ++click) {
        RightClick(target->first, target->second);
        answer = Await(answered, 15);
    }
    ASSERT_TRUE(answer) << "the right click changed nothing on the chart; " << Log();
    ASSERT_FALSE(notice(*answer)) << "a notice opened over the chart: the crew refused to sail";
    EXPECT_GT(NewRoutePixels(selected, *answer), 20)
        << "no route drawn from the home town to the town at " << target->first << ", " << target->second;
    // The ship leaves within the next few days of the game: the ship menu
    // no longer names it in port, and its label leaves the home harbour.
    auto left = [&](const Grab& g) {
        const int label = Changed(g, selected, home.labelX - kLabelWidth / 2, home.labelY - kLabelHeight / 2,
                                  home.labelX + kLabelWidth / 2, home.labelY + kLabelHeight / 2);
        return Changed(g, selected, kPlaceLeft, kPlaceTop, kPlaceRight, kPlaceBottom) > 10 && label > 15;
    };
    std::optional<Grab> gone = Await([&](const Grab& g) { return notice(g) || left(g); }, 60);
    ASSERT_TRUE(gone) << "the ship did not leave its home harbour; " << Log();
    EXPECT_FALSE(notice(*gone)) << "a notice opened over the chart";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(ShipMenuOnChart, TheSelectedShipSailsForTheTownRightClicked) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
