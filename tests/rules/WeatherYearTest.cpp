// A year of the world's weather on the generated chart, in a network game:
// the host places the storms and heavy weather, a client fed only the host's
// commands holds the same game every day, and a game saved in winter and
// loaded plays on as the one that was not.

#include "../world/TownDayKit.h"
#include "common/ByteStream.h"
#include "common/Hash.h"
#include "kit/DataFolder.h"
#include "kit/Lockstep.h"
#include "kit/Reload.h"
#include "kit/TestSession.h"
#include "rules/Tick.h"
#include "rules/Weather.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Ten towns of the north and east of the chart, cold enough for their
// ports to freeze now and then.
constexpr std::array<uint8_t, 10> kColdTownEntries = {30, 34, 35, 38, 27, 29, 20, 18, 39, 32};
// Day 300 of 1300: the year ahead holds the winter and every season of
// storms.
constexpr uint32_t kWeatherStart = 1300 * kTicksPerYear + 300 * kTicksPerDay;

std::unique_ptr<CGameState> ChartState() {
    auto state = std::make_unique<CGameState>();
    InDataFolder here;
    std::string error;
    EXPECT_TRUE(state->townTable.LoadAll() && state->navigator.Load(&error)) << error;
    return state;
}

std::unique_ptr<CGameState> WeatherSeat(int32_t slot) {
    auto state = ChartState();
    state->seat.ownSlot = slot;
    state->seat.modeFlags = 0x4;
    CWorld& world = state->world;
    world.Clear(kWeatherStart);
    for (uint8_t entry : kColdTownEntries) world.AppendTown(entry, entry % 7, state->names);
    world.AddMerchant(0, 0, 3, 4);
    world.AddMerchant(1, 1, 3, 4);
    world.FinishSetup(0);
    world.setupPhase = 0;
    world.UpdateDate();
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) SeedTown(world, *world.GetTown(i), 1000u + i);
    world.GetMerchant(1)->cash = 100000;
    AddOffice(world, 1, 2, {9, 9, 6, 6});
    state->ships.Clear(0, 3);
    // The towns' shared routes, which a started game builds and a load
    // builds again.
    state->navigator.BuildTownRoutes(state->world, state->townTable);
    state->events.Clear();
    CEvent* weather = state->events.Schedule(state->world.tick + 20);
    weather->type = EREIGNIS_WETTERKONTROLLE;
    weather->params.fill(0);
    return state;
}

std::vector<uint8_t> SaveImage(CGameState& s) {
    ByteWriter w;
    TestSession().SaveGameState(s, w);
    return w.Take();
}

// A single machine's days: the host's commands reach its game at once.
void PlayHostDays(CGameState& s, uint32_t days) {
    for (uint32_t t = 0; t < days * kTicksPerDay; ++t) {
        AdvanceTick(s);
        for (CGameCommand cmd : std::exchange(s.outbox, {})) {
            cmd.sender = 0;
            ExecuteCommand(s, cmd);
        }
        s.outbox.clear();
    }
}

TEST(WeatherYear, HostAndClientHoldTheSameWeatherEveryDay) {
    auto host = WeatherSeat(0);
    auto client = WeatherSeat(1);
    host->rand.Seed(90);
    ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client));
    std::vector<int32_t> sent;
    int iceBoundDays = 0, stormNearDays = 0, marks = 0;
    uint8_t lastMark = 0xFF;
    for (uint32_t day = 0; day < 365; ++day) {
        ASSERT_NO_FATAL_FAILURE(RunLockstepDay(*host, *client, sent)) << "day " << day;
        ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client)) << "day " << day;
        const CWorld& world = client->world;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
            iceBoundDays += (world.GetTown(t)->viewByte2 & weather::kIceBound) != 0;
            stormNearDays += (world.GetTown(t)->viewByte3 & weather::kStormNearTown) != 0;
        }
        if (world.markedTown != lastMark) ++marks;
        lastMark = world.markedTown;
        if (world.dayOfYear == weather::kLastWinterDay + 1) {
            for (uint32_t t = 0; t < world.GetTownCount(); ++t)
                EXPECT_EQ(world.GetTown(t)->viewByte2, 1) << "town " << t << " kept its ice";
        }
    }
    const auto storms = std::count(sent.begin(), sent.end(), int32_t{kStartWeather});
    EXPECT_GT(storms, 5) << "storms and heavy weather came";
    EXPECT_GT(marks, 20) << "the mark wandered";
    EXPECT_GT(iceBoundDays, 0) << "the northern ports were ice-bound a while";
    EXPECT_GT(stormNearDays, 0) << "storms came near the towns";
}

TEST(WeatherYear, AGameSavedInWinterPlaysOnAsTheOneThatWasNot) {
    auto state = WeatherSeat(0);
    state->rand.Seed(90);
    PlayHostDays(*state, 80); // into the new year's frost
    auto loaded = ReloadedGame(*state, ChartState());
    ASSERT_NE(loaded, nullptr);
    PlayHostDays(*state, 60);
    PlayHostDays(*loaded, 60);
    // The statistics are no part of the save image; the game is.
    EXPECT_EQ(HashBytes(SaveImage(*loaded)), HashBytes(SaveImage(*state)));
}

} // namespace
