// Fisher boats on the harbour's fisher routes: which route a boat takes,
// where it stops to fish and for how long, and that it sails for ever.
#include "creatures/FischerCr.h"

#include "creatures/CreatureClasses.h"
#include "townview/CreatureKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Two routes out of the harbour, in world pixels.
const std::vector<TownPoint> kRoutes[2] = {
    {{100, 60}, {200, 125}, {300, 190}, {400, 125}, {500, 60}},
    {{100, 300}, {200, 235}, {300, 170}},
};

// Each test gets a view with one boat variant loaded and the two routes above as its fisher
// routes; a test that needs other routes calls SetPaths again.
class FisherBoatTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("boat.tga");
        ICreatureFileReader reader;
        ASSERT_TRUE(CFischerCr::Variants().Add().Load(datagen::WriteLcr(test::FisherBoatFile()), "boat.lcr", 0, reader,
                                                      textures.Source()));
        RegisterCreatureClasses();
        PathLists paths;
        paths[kPathFisherRoutes] = {kRoutes[0], kRoutes[1]};
        view.SetPaths(paths);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the view goes before the variants, which are reached through a
        // static call and so would carry over into the next test, and the base fixture goes last.
        view.Reset();
        CFischerCr::Variants().Release();
        test::ViewFiguresTest::TearDown();
    }
    // Takes whole pixels and shifts them into 16.16 fixed point, so 110 is passed as 7208960. The
    // result is null if the view adds nothing or a creature of another class.
    CFischerCr* Boat(int32_t x, int32_t y) {
        return dynamic_cast<CFischerCr*>(view.AddCreature(x << 16, y << 16, CFischerCr::kTypeCode, 0, 32, 0, nullptr));
    }
};

TEST_F(FisherBoatTest, EachBoatTakesTheNearestFreeRouteAndGivesItBack) {
    // The start of route 1, (100, 300), is 10 pixels off each way, while route 0 starts 230 rows
    // away. The boat is moved onto that start and already heads for point 1.
    CFischerCr* a = Boat(110, 290);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetPath(), 1);
    EXPECT_EQ(a->WholeX(), 100);
    EXPECT_EQ(a->WholeY(), 300);
    EXPECT_EQ(a->GetPointIndex(), 1);
    EXPECT_EQ(a->GetHeading(), 32);
    // The nearest route is taken: the next boat gets the other one.
    CFischerCr* b = Boat(110, 290);
    EXPECT_EQ(b->GetPath(), 0);
    // One flag per route, 1 for free. Removing the first boat frees route 1 while the second still
    // holds route 0.
    EXPECT_EQ(view.GetPathFree(), (std::vector<uint8_t>{0, 0}));
    view.GetCreatures().RemoveAt(a->GetSlot());
    EXPECT_EQ(view.GetPathFree(), (std::vector<uint8_t>{0, 1}));
}

TEST_F(FisherBoatTest, WithoutARouteOfTwoPointsNoBoatSails) {
    // No route at all, then a single route of one point.
    const std::vector<std::vector<TownPoint>> cases[] = {{}, {{{100, 60}}}};
    for (const auto& routes : cases) {
        PathLists paths;
        paths[kPathFisherRoutes] = routes;
        view.SetPaths(paths);
        // The boat is still created and goes during the step, so its slot is kept: the pointer
        // must not be used afterwards.
        const uint16_t slot = Boat(100, 60)->GetSlot();
        Step(100);
        EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr);
    }
}

TEST_F(FisherBoatTest, ABoatFishesOnlyBeyondItsSecondPointEightToTwentyThreeCastsAndSailsOn) {
    // A fixed seed makes this generator's draws the same on every run.
    InterfaceRand().Seed(77);
    CFischerCr* boat = Boat(100, 60);
    ASSERT_TRUE(boat);
    int stops = 0, homecomings = 0;
    uint8_t last = boat->GetSequence();
    bool wasReturning = false;
    // Half an hour of harbour life in tenths of a second.
    for (int i = 0; i < 18000; ++i) {
        Step(100);
        const uint8_t seq = boat->GetSequence();
        // Counts the change into the stop, so a stop lasting many steps counts once.
        if (seq != last && seq == CFischerCr::kStop) {
            ++stops;
            SCOPED_TRACE(testing::Message() << "stop at " << boat->WholeX() << "," << boat->WholeY());
            // The index names the point ahead, 1 at the start, so 2 means the second point has
            // been reached.
            EXPECT_GE(boat->GetPointIndex(), 2);
            EXPECT_FALSE(boat->IsReturning());
            for (int p = 0; p < 2; ++p)
                EXPECT_FALSE(boat->WholeX() == kRoutes[0][size_t(p)].col && boat->WholeY() == kRoutes[0][size_t(p)].row);
        }
        // The casts are read only on the step that follows the stop, before fishing can use them
        // up.
        if (seq != last && seq == CFischerCr::kFish && last == CFischerCr::kStop) {
            EXPECT_GE(boat->GetCastsLeft(), 8);
            EXPECT_LE(boat->GetCastsLeft(), 23);
        }
        // The returning flag falling back to false marks one finished round trip.
        if (wasReturning && !boat->IsReturning()) ++homecomings;
        wasReturning = boat->IsReturning();
        last = seq;
    }
    // Without a minimum, a boat that never stopped would pass the checks inside the loop unseen.
    EXPECT_GE(stops, 3);
    EXPECT_GE(homecomings, 3) << "out and home again, for ever";
}

} // namespace
} // namespace velmora
