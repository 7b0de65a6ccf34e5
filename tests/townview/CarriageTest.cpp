// Land wagons' carriages on the town view's roads: which road a carriage
// takes, how its drive follows its wagon's event between the game's ticks,
// its turning and wheel frames, and when it goes.
#include "creatures/Kutsche.h"

#include "creatures/CreatureClasses.h"
#include "kit/StateHash.h"
#include "rules/LandWagons.h"
#include "session/GameSession.h"
#include "ui/Session.h"
#include "townview/CreatureKit.h"
#include "world/Event.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Point = CKutsche::Point;

// Three roads in world pixels, each its two edges as one line walked both
// ways: road 0 comes down from the top of the map and bends back left at
// its third point; roads 1 and 2 lead off to the lower left and right.
const std::vector<TownPoint> kRoads[3] = {
    {{300, 20}, {400, 85}, {500, 150}, {400, 215}},
    {{20, 300}, {120, 235}, {220, 170}},
    {{660, 300}, {560, 235}, {460, 170}},
};

class CarriageTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("carriage.tga");
        ICreatureFileReader reader;
        ASSERT_TRUE(CKutsche::Variants().Add().Load(datagen::WriteLcr(test::CarriageFile()), "carriage.lcr", 0, reader,
                                                    textures.Source()));
        RegisterCreatureClasses();
        PathLists paths;
        for (const auto& road : kRoads) {
            paths[1].push_back(road);
            paths[2].emplace_back(road.rbegin(), road.rend());
        }
        view.SetPaths(paths);
        CGameState& state = Game();
        view.SetTown(0);
        // Town 1 lies west of town 0 on the chart, town 2 east.
        for (uint8_t town = 0; town < 3; ++town) {
            TownTableEntry& entry = state.townTable.Edit(state.world.townTableIndex[town]);
            entry.symbolX = 100 + (town == 1 ? -100 : town == 2 ? 100 : 0);
            entry.symbolY = 100;
        }
        TheSession().timeMode = kTimeNormal;
        TheSession().msPerTick = 234;
    }
    void TearDown() override {
        view.Reset();
        CKutsche::Variants().Release();
        test::ViewFiguresTest::TearDown();
    }
    // A wagon from `from` to `to` at the stage its carriage shows.
    uint16_t Wagon(uint8_t from, uint8_t to, uint8_t countdown) {
        CGameState& state = Game();
        const uint16_t i = state.events.ScheduleIndex(state.world.tick + 1000);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_GEBURTSTAG;
        e.SetU8At(wagon::kOrigin, from);
        e.SetU8At(wagon::kDestination, to);
        e.SetU8At(wagon::kNotice, wagon::kTold);
        e.SetU8At(wagon::kStage, from == 0 ? wagon::kAtGate : wagon::kEntering);
        e.SetU8At(wagon::kCountdown, countdown);
        return i;
    }
    CKutsche* Carriage(uint16_t event) {
        view.AddWagonCarriage(event);
        CCreatureArray& table = view.GetCreatures();
        return dynamic_cast<CKutsche*>(table.GetAt(uint16_t(table.GetHighestIndex())));
    }
    bool Alive(uint16_t slot) { return view.GetCreatures().GetAt(slot) != nullptr; }
};

TEST_F(CarriageTest, ArrivingOnTheRoadApartLeavingOnTheRoadTowardTheDestination) {
    struct Case {
        const char* what;
        uint8_t from, to;
        uint8_t road;
        TownPoint start;
        uint8_t heading;
    } cases[] = {
        {"entering", 1, 0, 0, {300, 20}, 96},
        {"leaving west", 0, 1, 1, {220, 170}, 160},
        {"leaving east", 0, 2, 2, {460, 170}, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKutsche* k = Carriage(Wagon(c.from, c.to, 0));
        ASSERT_TRUE(k);
        EXPECT_EQ(k->GetRoad(), c.road);
        EXPECT_EQ(k->IsArriving(), c.to == 0);
        EXPECT_EQ(k->WholeX(), c.start.col);
        EXPECT_EQ(k->WholeY(), c.start.row);
        EXPECT_EQ(k->GetHeading(), c.heading);
        EXPECT_EQ(k->direction, c.heading);
        EXPECT_EQ(CKutsche::NearestOnRoad(c.start.col + 10, c.start.row + 22, c.road), 34) << "dy counts 17 / 11";
        EXPECT_EQ(CKutsche::NearestOnRoad(c.start.col, c.start.row, uint8_t((c.road + 1) % 3)), 0xFFFF);
        view.GetCreatures().DestroyAll();
        EXPECT_EQ(CKutsche::First(), nullptr) << "a removed carriage leaves the chain";
    }
    // The straight part of the entering road is driven in one go: its
    // length counts |dx| only.
    CKutsche* k = Carriage(Wagon(1, 0, 0));
    EXPECT_EQ(k->GetLength(), 300u);
    EXPECT_EQ(k->GetNextPoint(), 2) << "the point on the straight is skipped";
}

TEST_F(CarriageTest, TheDriveFollowsTheWagonBetweenTicksInEitherTimeMode) {
    struct Case {
        uint32_t mode, msPerTick, elapsed;
        uint32_t travelled; // of 300 pixels, from progress 85 (100 pixels)
    } cases[] = {
        {kTimeNormal, 234, 117, 100 + 300 * 117 / (234 * 255)},
        {kTimeNormal, 234, 500, 100 + 300 / 255},
        {kTimeFast, 25, 2000, 100 + 300 * 2000 / 860625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        TheSession().timeMode = c.mode;
        TheSession().msPerTick = c.msPerTick;
        const uint16_t event = Wagon(1, 0, 255 - 85);
        CKutsche* k = Carriage(event);
        ASSERT_TRUE(k);
        CKutsche::RefreshAll();
        EXPECT_EQ(k->GetProgress(), 85);
        Step(c.elapsed);
        EXPECT_EQ(k->GetTravelled(), c.travelled);
        EXPECT_EQ(k->WholeX(), 300 + int32_t(c.travelled));
        view.GetCreatures().DestroyAll();
    }
    // A long pause between ticks never drives past the wagon's next tick.
    TheSession().timeMode = kTimeNormal;
    TheSession().msPerTick = 234;
    CKutsche* k = Carriage(Wagon(1, 0, 255 - 85));
    CKutsche::RefreshAll();
    Step(1000);
    Step(1000);
    EXPECT_EQ(k->GetTravelled(), 100u + 300 / 255);
}

TEST_F(CarriageTest, WheelsTurnEveryThirtyFourPixelsAndTurnFramesPlayNearABend) {
    const uint16_t event = Wagon(1, 0, 255);
    CKutsche* k = Carriage(event);
    ASSERT_TRUE(k);
    // Drive the entering road pixel by pixel (255 progress steps of 300
    // pixels), noting frame and direction by the distance to the bend at x 500.
    for (uint32_t p = 1; p < 255; ++p) {
        Game().events.GetEvent(event)->SetU8At(wagon::kCountdown, uint8_t(255 - p));
        CKutsche::RefreshAll();
        Step(1);
        const int32_t toBend = k->WholeX() - 500;
        SCOPED_TRACE(testing::Message() << "x " << k->WholeX() << " frame " << int(k->frame));
        if (k->GetNextPoint() == 2 && toBend >= -17 && toBend <= 0) {
            EXPECT_GE(k->frame, 2) << "the first half of the right turn";
            EXPECT_LE(k->frame, 3);
            EXPECT_EQ(k->direction, 96);
        } else if (k->GetPreviousPoint() == 2 && toBend >= -17 && toBend <= 17 && k->WholeX() <= 500) {
            EXPECT_GE(k->frame, 4) << "the second half, drawn as it came";
            EXPECT_LE(k->frame, 5);
            EXPECT_EQ(k->direction, 96);
        } else if (k->GetPreviousPoint() == 0 && k->WholeX() - 300 < 160) {
            // From the start: frame 0 for 17 pixels, then 1 for 17, ...
            EXPECT_EQ(k->frame, ((k->WholeX() - 300 + 17) % 34) / 17);
            EXPECT_EQ(k->direction, 96);
        }
    }
    EXPECT_EQ(k->direction, 160) << "after the bend it heads down-left";
}

TEST_F(CarriageTest, ACarriageGoesWhenItsRoadEndsOutOfSightOrItsWagonIsDone) {
    // A leaving carriage whose wagon counted to the end stays at the end of
    // its road while in sight and goes once 100 pixels outside the view.
    const uint16_t leaving = Wagon(0, 1, 255);
    const uint16_t slot = Carriage(leaving)->GetSlot();
    CKutsche::RefreshAll();
    for (int i = 0; i < 5; ++i) Step(300);
    EXPECT_TRUE(Alive(slot));
    view.ScrollTo(20, 0);
    Step(10);
    EXPECT_FALSE(Alive(slot));

    // A leaving carriage whose wagon ends goes at once; an entering one
    // drives on to the end of its road.
    CKutsche* gone = Carriage(Wagon(0, 2, 10));
    CKutsche* coming = Carriage(Wagon(1, 0, 200));
    const uint16_t goneSlot = gone->GetSlot();
    CKutsche::ReleaseForEvent(gone->GetEvent());
    CKutsche::ReleaseForEvent(coming->GetEvent());
    EXPECT_EQ(coming->GetEvent(), -1);
    Step(10);
    EXPECT_FALSE(Alive(goneSlot));
    CKutsche::RefreshAll();
    EXPECT_EQ(coming->GetProgress(), 255);
    Step(300);
    EXPECT_EQ(coming->GetTravelled(), coming->GetLength() - 1);
}

TEST_F(CarriageTest, CarriagesOnlyReadTheirWagons) {
    const uint16_t entering = Wagon(1, 0, 200), leaving = Wagon(0, 2, 30);
    const uint64_t before = test::HashState(Game());
    Carriage(entering);
    Carriage(leaving);
    for (int tick = 0; tick < 40; ++tick) {
        CKutsche::RefreshAll();
        Step(117);
        Step(117);
    }
    CKutsche::ReleaseForEvent(leaving);
    CKutsche::ReleaseForEvent(entering);
    CKutsche::RefreshAll();
    Step(117);
    EXPECT_EQ(test::HashState(Game()), before);
}

TEST_F(CarriageTest, WithoutTwoPointsOnEveryRoadNoCarriageDrives) {
    PathLists roads = view.GetPaths();
    const PathLists cases[] = {
        PathLists{},
        [&] {
            PathLists p = roads;
            p[1][2].resize(1);
            return p;
        }(),
        [&] {
            PathLists p = roads;
            p[2].pop_back();
            return p;
        }(),
    };
    for (const PathLists& paths : cases) {
        view.SetPaths(paths);
        CKutsche* k = Carriage(Wagon(1, 0, 0));
        ASSERT_TRUE(k);
        const uint16_t slot = k->GetSlot();
        Step(10);
        EXPECT_FALSE(Alive(slot));
    }
}

} // namespace
} // namespace velmora
