// Land wagons in the real program on a virtual X server: a councillor's
// convoy ordered at his home town's stables waits at the town's gate when
// the game is loaded, and its carriage drives out along one of the town's
// roads once the game runs.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "buildings/BarnParchment.h"
#include "creatures/Kutsche.h"
#include "rules/GameCommand.h"
#include "rules/LandWagons.h"
#include "session/GameSession.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/TownTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

constexpr uint8_t kKindBarn = 39;
constexpr uint8_t kGrain = 0;
// The convoy: five loads of grain, under the lowest escort.
constexpr uint8_t kLoads = 5;
// The game's pace: a tick every 0.4 s. The carriage then takes some two
// minutes for its road, about ten pixels a second. It sets out from the
// road's inner end among the houses, where roofs and walls hide it, and
// comes out through the gate onto the open road within seconds; it is still
// on the part of the road in view while it is watched.
constexpr uint32_t kPace = 400;
// Pixels along the road between two samples, and the least drive seen.
constexpr int kSampleStep = 4, kLeastDrive = 60;

// What the test's own game decided: the convoy's road out of the home town
// and the way to its destination on the chart.
struct Convoy {
    int destination = -1;
    int64_t towardX = 0, towardY = 0;
    bool atGate = false;
};
Convoy g_convoy;

// The councillor's home town trades over land with the town at the other
// end of a route; both have their stables and his offices. He sends five
// loads of grain from home: the stables' commands, run by the game.
void SendsAConvoy(CGameState& state, uint16_t me) {
    CWorld& world = state.world;
    const uint8_t home = world.GetMerchant(me)->homeTown;
    const int other = OnALandRoute(state, home, 30);
    ASSERT_GE(other, 0);
    for (const uint8_t t : {home, uint8_t(other)}) {
        CTown& town = *world.GetTown(t);
        town.buildingFlags |= TownBuildings::kLandRouteOpen;
        const uint16_t i = town.AllocBuildingItem();
        ASSERT_NE(i, kNoBuilding);
        CTownBuilding& b = *town.GetBuilding(i);
        b.kind = kKindBarn;
        b.owner = kTownOwner;
        b.next = town.publicHead;
        town.publicHead = i;
    }
    uint8_t partner = 255;
    ASSERT_EQ(world.CheckLandRoute(home, &partner), 0);
    ASSERT_EQ(partner, other);
    CKontor* office = world.FindKontor(me, home, true);
    ASSERT_NE(office, nullptr);
    ASSERT_NE(world.FindKontor(me, uint16_t(other), true), nullptr);
    office->stock[kGrain] = 10 * int32_t(GoodTradeUnit(kGrain));
    std::array<uint8_t, CBarnParchment::kRows> amounts{};
    amounts[kGrain] = kLoads;
    for (CGameCommand c : CBarnParchment::ConvoyCommands(home, uint8_t(other), uint8_t(me), amounts, 0)) {
        c.sender = 0;
        ExecuteCommand(state, c);
    }
    state.events.WalkPending([&](uint16_t, const CEvent& e) {
        g_convoy.atGate = g_convoy.atGate || (e.type == EREIGNIS_GEBURTSTAG && e.U8At(wagon::kOrigin) == home &&
                                              e.U8At(wagon::kStage) == wagon::kAtGate);
        return false;
    });
    const TownTableEntry& a = state.townTable.Get(world.townTableIndex[home]);
    const TownTableEntry& b = state.townTable.Get(world.townTableIndex[other]);
    g_convoy.destination = other;
    g_convoy.towardX = int64_t(b.symbolX) - a.symbolX;
    g_convoy.towardY = int64_t(b.symbolY) - a.symbolY;
}

struct ScreenPoint {
    int x = 0, y = 0;
};

// A carriage-sized box standing on a point of the road: the carriage's
// picture rises above its wheels.
constexpr int kHalfWidth = 22, kAbove = 36, kBelow = 4;

// The share (percent) of a carriage-sized box on (x, y) where two grabs
// differ.
int ChangedAround(const Grab& a, const Grab& b, ScreenPoint p) {
    return Changed(a, b, p.x - kHalfWidth, p.y - kAbove, p.x + kHalfWidth, p.y + kBelow);
}

class TownWagonsOnX : public TownOnX {
protected:
    TownWagonsOnX() { m_serverSeconds = 420; }
};

} // namespace

TEST_F(TownWagonsOnX, AConvoyFromTheStablesDrivesItsCarriageOutAlongARoad) {
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    g_convoy = {};
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "carro", SendsAConvoy, kPace));
    ASSERT_TRUE(g_convoy.atGate) << "the convoy did not reach the gate";

    // The road the carriage takes out of the town, as the view chooses it
    // on the town's roads, and its points on the way out.
    PathLists paths;
    ASSERT_EQ(ParsePathFile(Bytes("iso/maps/" + std::to_string(home->layout) + ".nod"), paths), "");
    const TilePixel middle = TileAnchor(kStandardTileShape, int(home->map.width) / 2, int(home->map.height) / 2);
    const int road = CKutsche::ChooseRoad(paths, {middle.x, middle.y}, false, g_convoy.towardX, g_convoy.towardY);
    ASSERT_GE(road, 0) << "the home town has no roads";
    std::vector<CKutsche::Point> way = CKutsche::RoadCentres(paths, road);
    std::reverse(way.begin(), way.end());
    ASSERT_GE(way.size(), 2u);

    // The town map centres the view ahead of the road's start: the start
    // lies some way in from the view's edge the road comes from.
    const CKutsche::Point start = way[0], ahead = way[1];
    const double dx = ahead.x - start.x, dy = ahead.y - start.y, len = std::max(1.0, std::hypot(dx, dy));
    const int centreX = start.x + int(dx / len * 160), centreY = start.y + int(dy / len * 180);
    const MapPress press = PressFor(home->map, centreX / kTileWidth, centreY / kRowPairHeight * 2);

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    const std::optional<Grab> shown = TakeGrab();
    ASSERT_TRUE(shown) << Log();
    Click(press.x, press.y);
    ASSERT_TRUE(Await([&](const Grab& g) { return ShiftMatch(*shown, g, 0, 0) < 60; }, 20)) << "the view did not move";
    m_left = press.left;
    m_top = press.top;
    // The road on the screen, sampled every few pixels from its start.
    const TilePixel corner = TileAnchor(kStandardTileShape, m_left, m_top);
    std::vector<ScreenPoint> samples;
    for (size_t i = 1; i < way.size(); ++i) {
        const CKutsche::Point &a = way[i - 1], &b = way[i];
        const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / kSampleStep));
        for (int s = 0; s < steps; ++s) {
            const ScreenPoint p{kViewLeft + a.x + (b.x - a.x) * s / steps - corner.x,
                                kViewTop + a.y + (b.y - a.y) * s / steps - corner.y};
            if (InView(p.x, p.y - kAbove / 2, kHalfWidth)) samples.push_back(p);
        }
    }
    ASSERT_GE(samples.size(), 40u) << "the road's start lies off the view";
    SCOPED_TRACE(testing::Message() << "road " << road << " from " << start.x << ", " << start.y << ", on the screen "
                                    << samples[0].x << ", " << samples[0].y);

    // The carriage is still near the road's inner start, maybe hidden by
    // the houses and walls; it is watched until it has driven out a way.
    const std::optional<Grab> before = TakeGrab();
    ASSERT_TRUE(before) << Log();
    Keep(*before, "town_wagon_start.png");
    // The front-most place along the road that changed like a carriage
    // since the first grab (a brown carriage on the earth road changes only
    // part of its box): it moves on along the road, grab by grab.
    const auto front = [&](const Grab& g) {
        int at = -1;
        for (size_t i = 0; i < samples.size(); ++i)
            if (ChangedAround(*before, g, samples[i]) >= 20) at = int(i);
        return at;
    };
    // Townsfolk walk the gate roads too and flicker in and out: the carriage
    // is the last steady run of fronts, each a little on from the one before.
    std::vector<int> fronts;
    size_t runStart = 0;
    const auto driven = [&] { return fronts.empty() ? 0 : (fronts.back() - fronts[runStart]) * kSampleStep; };
    std::optional<Grab> last;
    for (int i = 0; i < 45 && driven() < kLeastDrive; ++i) {
        SleepMs(700);
        last = TakeGrab();
        ASSERT_TRUE(last) << Log();
        if (const int f = front(*last); f >= 0) {
            // A carriage neither goes back nor leaps ahead between grabs.
            if (!fronts.empty() && (f < fronts.back() - 3 || f > fronts.back() + 10)) runStart = fronts.size();
            fronts.push_back(f);
        }
    }
    ASSERT_TRUE(last);
    Keep(*last, "town_wagon_driving.png");
    ASSERT_GE(fronts.size(), 2u) << "nothing like a carriage moved on the road; " << Log();
    std::string seen;
    for (int f : fronts) seen += " " + std::to_string(f * kSampleStep);
    EXPECT_GE(fronts.size() - runStart, 3u) << "nothing drove steadily along the road:" << seen;
    EXPECT_GE(driven(), kLeastDrive) << "the carriage drove too little (pixels along the road):" << seen;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(TownWagonsOnX, AConvoyFromTheStablesDrivesItsCarriageOutAlongARoad) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
