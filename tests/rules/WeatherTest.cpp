// The world's weather: the ice of the ports and its thaw, the season looks,
// the wandering mark, storms and heavy weather placed by the host, and the
// towns with a storm in front of them.

#include "../world/TownDayKit.h"
#include "rules/EventDispatch.h"
#include "rules/Weather.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

struct NewsLog : IGameView {
    std::vector<std::string> lines;
    void AddNews(std::string_view text) override { lines.emplace_back(text); }
};

// A chart of open water everywhere.
void OpenSea(CGameState& state) {
    constexpr int kW = 640, kH = 472;
    std::string error;
    ASSERT_TRUE(state.navigator.SetData(kW, kH, std::vector<uint8_t>(size_t(kW) * kH, 0), {{0, 0}},
                                        {NavMatrixEntry{}}, &error))
        << error;
}

// The first seed of the session's rand whose draws pass `accept`.
template <typename F> uint32_t SeedWhere(F accept) {
    for (uint32_t seed = 1; seed < 1000000; ++seed) {
        CRand r;
        r.Seed(seed);
        if (accept(r)) return seed;
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

class Weather : public ::testing::Test {
protected:
    void SetUp() override {
        MakeTownWorld(state, 10, 2);
        state.ships.Clear(0, 3);
        state.seat.ownSlot = 0;
        // Town i stands at (600 + 100 i, 400): coldness (x - 2y + 3600) / 50.
        for (uint8_t i = 0; i < 10; ++i) {
            state.townTable.Edit(i).symbolX = 600 + 100 * i;
            state.townTable.Edit(i).symbolY = 400;
        }
        previous = SetGameView(&news);
    }
    void TearDown() override { SetGameView(previous); }

    CTown& Town(uint32_t i) { return *state.world.GetTown(i); }
    int32_t Thickness(uint32_t i) { return static_cast<int32_t>(Town(i).viewWord); }

    // Commands 120 the host queued: kind, lifetime, x, y.
    std::vector<CGameCommand> Hazards() {
        std::vector<CGameCommand> out;
        for (const CGameCommand& c : state.outbox)
            if (c.id == kStartWeather) out.push_back(c);
        return out;
    }

    CGameState state;
    NewsLog news;
    IGameView* previous = nullptr;
};

TEST_F(Weather, TheColdnessDivisionIsUnsigned) {
    EXPECT_EQ(TownColdness(state, Town(0)), (600u - 800u + 3600u) / 50u);
    // Far enough south-west the numerator is negative and wraps.
    state.townTable.Edit(0).symbolX = 0;
    state.townTable.Edit(0).symbolY = 2000;
    EXPECT_EQ(TownColdness(state, Town(0)), 85899337u);
    // Such a town's ice grows by a third of the huge figure a day.
    RunWinterIce(state, 340);
    EXPECT_GE(Town(0).viewWord, 85899337u / 3);
    EXPECT_LE(Town(0).viewWord, (85899337u + 59) / 3);
    // Its signed thickness wraps to below 0 in the end: no thaw touches it
    // and its level byte is what the shift gives.
    Town(0).viewWord = 0x7FFFFFF0u;
    RunWinterIce(state, 341);
    EXPECT_LT(Thickness(0), 0);
    EXPECT_EQ(Town(0).viewByte2 & 0x7F, static_cast<uint8_t>((Thickness(0) >> 9) + 2) & 0x7F);
    RunWinterIce(state, 40);
    EXPECT_LT(Thickness(0), 0);
}

TEST_F(Weather, IceGrowsInWinterMeltsBeforeSpringAndIsGoneOnDayFiftyEight) {
    const uint32_t c = TownColdness(state, Town(2));
    RunWinterIce(state, 340);
    EXPECT_GE(Thickness(2), static_cast<int32_t>(c / 3));
    EXPECT_LE(Thickness(2), static_cast<int32_t>((59 + c) / 3));

    for (uint32_t i = 0; i < 10; ++i) Town(i).viewWord = 5000;
    RunWinterIce(state, 40);
    const int32_t meltLeast = static_cast<int32_t>(static_cast<uint32_t>(2.5 * c) / 3);
    const int32_t meltMost = static_cast<int32_t>((c - 1 + static_cast<uint32_t>(2.5 * c)) / 3);
    EXPECT_LE(Thickness(2), 5000 - meltLeast);
    EXPECT_GE(Thickness(2), 5000 - meltMost);

    for (uint32_t i = 0; i < 10; ++i) {
        Town(i).viewWord = 9000;
        Town(i).eventWord = 5000;
        Town(i).viewByte3 = weather::kIceCountdown | weather::kMarkedTown;
        Town(i).viewByte2 = i % 2 ? 0x87 : 4;
    }
    RunWinterIce(state, weather::kLastWinterDay);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(Town(i).viewWord, 0u) << i;
        EXPECT_EQ(Town(i).eventWord, 0u) << i;
        EXPECT_EQ(Town(i).viewByte2, 1) << i;
        EXPECT_EQ(Town(i).viewByte, i % 2 ? 5 : 4) << i;
        EXPECT_EQ(Town(i).viewByte3, weather::kMarkedTown) << i;
    }
}

TEST_F(Weather, TheWarmestTownsLoseTheirIceOnTheFirstDayOfTheThaw) {
    // x - 2y + 3600 below 50: coldness 0, nothing to draw from.
    state.townTable.Edit(3).symbolX = 0;
    state.townTable.Edit(3).symbolY = 1780;
    ASSERT_EQ(TownColdness(state, Town(3)), 0u);
    Town(3).viewWord = 3000;
    RunWinterIce(state, weather::kFirstThawDay);
    EXPECT_EQ(Thickness(3), 0);
}

TEST_F(Weather, TheIceCountdownRunsInDaysOfTheGameSpeed) {
    struct Case {
        int32_t speed;
        uint32_t least, most;
    };
    // Coldness 64 here: NextBelow(100) + 4 × 64 + 256, 512 to 611 ticks,
    // which are 2 or 3 days rounded up at the fast speeds.
    state.townTable.Edit(4).symbolX = 0;
    state.townTable.Edit(4).symbolY = 200;
    ASSERT_EQ(TownColdness(state, Town(4)), 64u);
    const Case cases[] = {{0, 512, 611}, {2, 512, 611}, {3, 2 * 2 * 256, 3 * 2 * 256}, {4, 2 * 3 * 256, 3 * 3 * 256}};
    for (const Case& c : cases) {
        state.settings.gameSpeed = c.speed;
        Town(4).viewWord = 0;
        Town(4).viewByte2 = 1;
        Town(4).eventWord = 0;
        Town(4).viewByte3 = 0;
        RunWinterIce(state, 340); // the level rises from 1 to 2
        EXPECT_GE(Town(4).eventWord, c.least) << c.speed;
        EXPECT_LE(Town(4).eventWord, c.most) << c.speed;
        EXPECT_TRUE(Town(4).viewByte3 & weather::kIceCountdown);
    }
    // It falls by a day a winter day; at 0 the bit goes.
    Town(4).eventWord = 300;
    Town(4).viewWord = 0;
    Town(4).viewByte2 = 2;
    RunWinterIce(state, 341);
    EXPECT_EQ(Town(4).eventWord, 44u);
    EXPECT_TRUE(Town(4).viewByte3 & weather::kIceCountdown);
    RunWinterIce(state, 342);
    EXPECT_EQ(Town(4).eventWord, 0u);
    EXPECT_FALSE(Town(4).viewByte3 & weather::kIceCountdown);
}

TEST_F(Weather, AnIceBoundPortFreezesByChanceAndThawsLevelPlusOneDaysLater) {
    CTown& port = Town(5);
    CTown& open = Town(6);
    int frozen = 0, openFrozen = 0;
    constexpr int kTrials = 4000;
    for (int trial = 0; trial < kTrials; ++trial) {
        Town(0).stock[4] = trial; // a new seed each time
        for (uint32_t i = 0; i < 10; ++i) Town(i).viewWord = 0;
        port.situation &= ~TownSituation::kIce;
        open.situation &= ~TownSituation::kIce;
        port.viewWord = 4096; // level 10
        open.viewWord = 1400; // level 4
        RunWinterIce(state, 10);
        frozen += (port.situation & TownSituation::kIce) != 0;
        openFrozen += (open.situation & TownSituation::kIce) != 0;
    }
    // 384 in 25,600: 60 of 4,000 expected.
    EXPECT_GT(frozen, 30);
    EXPECT_LT(frozen, 95);
    EXPECT_EQ(openFrozen, 0);

    // The last freeze: its thaw, and the news both ways.
    ASSERT_FALSE(news.lines.empty());
    EXPECT_NE(news.lines.back().find(" está helado."_cp), std::string::npos);
    const CEvent* thaw = nullptr;
    uint16_t thawIndex = kNoEvent;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (e->type == EREIGNIS_EISFELDENDE && e->U32At(weather::kThawTown) == 5) {
            thaw = e;
            thawIndex = i;
        }
    }
    ASSERT_NE(thaw, nullptr);
    EXPECT_EQ(thaw->dueTick, state.world.tick + ((port.viewByte2 & 0x7F) + 1) * kTicksPerDay);
    EXPECT_EQ(port.viewByte2 & 0x7F, 10);
    port.situation |= TownSituation::kIce;
    EXPECT_FALSE(OnEisfeldende(state, thawIndex, *state.events.GetEvent(thawIndex)));
    EXPECT_FALSE(port.situation & TownSituation::kIce);
    EXPECT_EQ(news.lines.back(), "El puerto de " + std::string(state.names.GetTownName(5)) + " ha sido abierto.");
}

TEST_F(Weather, TheIceIsSeededFromTownsZeroThreeSevenAndNine) {
    auto winter = [](CGameState& s) {
        std::vector<uint32_t> ice;
        for (uint32_t day : {333u, 334u, 335u, 336u}) RunWinterIce(s, day);
        for (uint32_t i = 0; i < 4; ++i) ice.push_back(s.world.GetTown(i)->viewWord);
        return ice;
    };
    auto world = [](int towns, auto change) {
        auto s = std::make_unique<CGameState>();
        MakeTownWorld(*s, towns, 2);
        for (uint32_t i = 0; i < s->world.GetTownCount(); ++i) {
            CTown& t = *s->world.GetTown(i);
            t.satisfaction[2] = static_cast<int16_t>(-7 - int(i));
            t.demandToday[3] = 1000 + int(i);
            t.citizens[2] = 700 + int(i);
            t.stock[4] = 90000 + int(i);
        }
        change(*s);
        return s;
    };
    auto none = [](CGameState&) {};
    const std::vector<uint32_t> base = winter(*world(10, none));
    EXPECT_EQ(winter(*world(10, none)), base);
    // A figure of another town changes nothing.
    EXPECT_EQ(winter(*world(10, [](CGameState& s) { s.world.GetTown(5)->citizens[2] += 9; })), base);
    // Each figure of the four does.
    EXPECT_NE(winter(*world(10, [](CGameState& s) { s.world.GetTown(3)->citizens[2] += 9; })), base);
    EXPECT_NE(winter(*world(10, [](CGameState& s) { s.world.GetTown(9)->satisfaction[2] += 9; })), base);
    // A world of four towns reads 0 for towns 7 and 9.
    const auto zeroed = [](CGameState& s) {
        s.world.GetTown(7)->demandToday[3] = 0;
        s.world.GetTown(9)->satisfaction[2] = 0;
    };
    auto four = world(4, none);
    auto ten = world(10, zeroed);
    EXPECT_EQ(winter(*four), winter(*ten));
}

TEST_F(Weather, TheSeasonsMarkTheFirstOfMarchMayAndOctober) {
    struct Case {
        uint16_t dayOfYear;
        uint8_t look, level;
    };
    const Case cases[] = {{59, 6, 1}, {60, 9, 9}, {120, 0, 9}, {273, 1, 9}, {200, 9, 9}};
    for (const Case& c : cases) {
        state.world.SetDate(c.dayOfYear, 1300);
        for (uint32_t i = 0; i < 10; ++i) Town(i).viewByte = Town(i).viewByte2 = 9;
        RunSeasonMarks(state);
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(Town(i).viewByte, c.look) << c.dayOfYear;
            EXPECT_EQ(Town(i).viewByte2, c.level) << c.dayOfYear;
        }
    }
}

TEST_F(Weather, TheMarkMovesEveryFourthDayFromDayFiftyEightAndIsClearedOutside) {
    auto marked = [&] {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < 10; ++i)
            if (Town(i).viewByte3 & weather::kMarkedTown) out.push_back(i);
        return out;
    };
    uint8_t last = 0xFF;
    for (uint32_t day = 60; day < 100; day += 4) {
        Town(0).weaponStock[0] = int32_t(day);
        MoveWorldMark(state, day);
        ASSERT_LT(state.world.markedTown, 10);
        EXPECT_NE(state.world.markedTown, last);
        EXPECT_EQ(marked(), std::vector<uint32_t>{state.world.markedTown});
        last = state.world.markedTown;
    }
    MoveWorldMark(state, 336);
    EXPECT_EQ(state.world.markedTown, 0xFF);
    EXPECT_TRUE(marked().empty());

    // One town: the mark has nowhere to go and stays.
    CGameState single;
    MakeTownWorld(single, 1, 1);
    MoveWorldMark(single, 60);
    EXPECT_EQ(single.world.markedTown, 0);
    MoveWorldMark(single, 64);
    EXPECT_EQ(single.world.markedTown, 0);
    EXPECT_TRUE(single.world.GetTown(0)->viewByte3 & weather::kMarkedTown);
}

TEST_F(Weather, TheStormTableFollowsTheBitsOfTheDayTimesANinth) {
    // Rounded once to single precision, d × (1/9) has a clear low byte
    // exactly on the multiples of nine (worked out in exact arithmetic).
    for (uint32_t d = 0; d < 365; ++d) EXPECT_EQ(StormDayUsesTableA(d), d % 9 != 0) << d;
}

TEST_F(Weather, AStormOfTheLastRowOfTableAAlwaysComesWhenThereIsRoom) {
    OpenSea(state);
    const uint32_t stormDay = 93; // a storm day of table A
    ASSERT_TRUE(StormDayUsesTableA(stormDay));
    const uint32_t seed = SeedWhere([](CRand& r) { return ((r.Next() * 14) >> 15) == 13; });
    state.rand.Seed(seed);
    RunStormStep(state, stormDay);
    const std::vector<CGameCommand> storms = Hazards();
    ASSERT_EQ(storms.size(), 1u);
    const weather::StormArea& row = weather::kStormAreasA[13];
    EXPECT_EQ(storms[0].a1, weather::kStormHazard);
    EXPECT_GE(storms[0].a2, 2560);
    EXPECT_LE(storms[0].a2, 3840);
    EXPECT_GE(storms[0].a3, weather::StormCellToChart(row.x0));
    EXPECT_LT(storms[0].a3, weather::StormCellToChart(row.x0 + row.w));
    EXPECT_GE(storms[0].a4, weather::StormCellToChart(row.y0));
    EXPECT_LT(storms[0].a4, weather::StormCellToChart(row.y0 + row.h));

    // Without room for five commands, nothing.
    state.outbox.clear();
    state.seat.outgoingWaiting = 48;
    state.rand.Seed(seed);
    RunStormStep(state, stormDay);
    EXPECT_TRUE(Hazards().empty());
}

TEST_F(Weather, NoHazardComesNearAnother) {
    OpenSea(state);
    // Table B's second row is table A's last-but-one, a narrow strip in the
    // north; the chance of row 1 is a third.
    const uint32_t day = 99;
    ASSERT_FALSE(StormDayUsesTableA(day));
    const uint32_t seed = SeedWhere([](CRand& r) {
        const int z = (r.Next() * 14) >> 15;
        return z == 1 && r.Next() <= 10911;
    });
    const weather::StormArea& strip = weather::kStormAreasA[weather::kStormOrderB[1]];
    // Six markers cover the strip: every point of it lies within the spacing
    // of one of them.
    for (int x : {1480, 1530})
        for (int y : {100, 160, 220})
            ASSERT_TRUE(state.ships.AddHazard(state.world, state.townTable, 1, 5000, uint16_t(x), uint16_t(y)));
    ASSERT_EQ(weather::StormCellToChart(strip.x0), 1454);
    state.rand.Seed(seed);
    RunStormStep(state, day);
    EXPECT_TRUE(Hazards().empty());

    // Gone, the markers leave room: the same draws place bad weather.
    for (SeaHazard& h : state.ships.hazards) h.ship = 0xFFFF;
    state.rand.Seed(seed);
    RunStormStep(state, day);
    ASSERT_EQ(Hazards().size(), 1u);
    EXPECT_EQ(Hazards()[0].a1, weather::kBadWeatherHazard);
}

TEST_F(Weather, HeavyWeatherComesOnlyOutsideItsRowsSeason) {
    OpenSea(state);
    // Row 0 (its season from day 90 to day 330) is drawn first.
    const uint32_t seed = SeedWhere([](CRand& r) { return int64_t{r.Next()} * 1024 <= 30 * 32767; });
    state.rand.Seed(seed);
    RunColdSeasonStep(state, 340);
    const std::vector<CGameCommand> placed = Hazards();
    ASSERT_GE(placed.size(), 1u);
    EXPECT_EQ(placed[0].a1, weather::kColdHazard);
    EXPECT_LT(placed[0].a3, 68 + 3 * 152);
    EXPECT_LT(placed[0].a4, 68 + 3 * 36);

    state.outbox.clear();
    state.rand.Seed(seed);
    RunColdSeasonStep(state, 100);
    EXPECT_TRUE(Hazards().empty());
}

TEST_F(Weather, ClientsPlaceNoWeatherAndTheEventKeepsItsDay) {
    OpenSea(state);
    state.world.SetDate(93, 1300);
    CEvent ev;
    ev.type = EREIGNIS_WETTERKONTROLLE;
    ev.dueTick = state.world.tick + 20;
    const uint32_t seed = SeedWhere([](CRand& r) { return ((r.Next() * 14) >> 15) == 13; });
    state.rand.Seed(seed);
    state.seat.ownSlot = 1;
    EXPECT_TRUE(OnWetterkontrolle(state, 0, ev));
    EXPECT_TRUE(state.outbox.empty());
    EXPECT_EQ(state.rand.State(), seed);
    EXPECT_EQ(ev.dueTick, state.world.tick + 20 + kTicksPerDay);
    EXPECT_EQ(ev.U32At(weather::kDayCounter), 1u);

    state.seat.ownSlot = 0;
    EXPECT_TRUE(OnWetterkontrolle(state, 0, ev));
    EXPECT_EQ(Hazards().size(), 1u);
    EXPECT_EQ(ev.U32At(weather::kDayCounter), 2u);
}

TEST_F(Weather, TownsWithAStormInFrontOfThemAreFlagged) {
    // Town 2 stands at (800, 400).
    struct Case {
        uint16_t kind;
        int dx, dy;
        bool flagged;
    };
    const Case cases[] = {
        {weather::kStormHazard, 150, -150, true},
        {weather::kStormHazard, 151, 0, false},
        {weather::kStormHazard, 0, 151, false},
        {weather::kBadWeatherHazard, 10, 10, false},
        {weather::kColdHazard, 10, 10, false},
    };
    for (const Case& c : cases) {
        for (SeaHazard& h : state.ships.hazards) h = SeaHazard{};
        state.ships.hazards[3] = SeaHazard{7, 100, uint16_t(800 + c.dx), uint16_t(400 + c.dy), c.kind, 0};
        Town(2).viewByte3 = weather::kStormNearTown;
        MarkStormsNearTowns(state);
        EXPECT_EQ((Town(2).viewByte3 & weather::kStormNearTown) != 0, c.flagged) << c.dx << ", " << c.dy;
    }
}

} // namespace
