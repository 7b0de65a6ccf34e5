// A year of a world that grows on its own: the computer merchants' offices,
// ships and businesses, a town's development, a monument, wall rings, the
// matchmaker and a wedding, and the game's goal. Run as a network game's host
// and client in lockstep, twice from one start, and saved, loaded and played
// on.

#include "kit/Lockstep.h"
#include "../world/TownDayKit.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "rules/GameGoals.h"
#include "rules/TownDevelopment.h"
#include "rules/Weddings.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kYearTowns = 8;
constexpr int kYearMerchants = 24; // the players from index 20 on

CEvent& AddEvent(CGameState& state, uint16_t type, uint32_t due) {
    CEvent& e = *state.events.Schedule(due);
    e.type = type;
    e.params.fill(0);
    return e;
}

std::unique_ptr<CGameState> GrowingWorld(int32_t slot) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    state->seat.modeFlags = 0x4;
    MakeTownWorld(*state, kYearTowns, kYearMerchants);
    CWorld& world = state->world;
    state->ships.Clear(0, 3);
    const uint32_t now = world.tick;
    state->events.ScheduleInitialEvents(now, 0x1357);
    // The new-office event comes early, so that it runs within the year.
    state->events.RemoveAllOfType(EREIGNIS_NEUES_KONTOR);
    AddEvent(*state, EREIGNIS_NEUES_KONTOR, now + 20 * kTicksPerDay);

    CMerchant& human = *world.GetMerchant(21);
    human.computerFlags = 0;
    human.companyValue = 400000;
    human.spouseTown = 0xFF;
    human.spouseBirthTick = -1;
    human.marriageTick = -1;
    world.FindKontor(21, human.homeTown, true)->buildDays = 0;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    for (uint32_t t = 0; t < kYearTowns; ++t) {
        CTown& town = *world.GetTown(t);
        EXPECT_TRUE(town.grid.LoadTow(t));
        town.buildingFlags |= TownBuildings::kShipOnSlipway;
        town.demandToday[0] += 50000;
        for (int good : {8, 11, 12, 15, 17}) town.stock[good] += 400 * GoodTradeUnit(good);
    }
    std::filesystem::current_path(cwd);

    // A young town without a mayor, a mayor's monument, a town's walls.
    CTown& young = *world.GetTown(3);
    young.mayor = 0xFE;
    CMerchant& candidate = *world.GetMerchant(6);
    candidate.townRank[candidate.homeTown] = 3;
    young.buildingFlags &= ~TownBuildings::kMarketOpen;
    CEvent& watch = AddEvent(*state, EREIGNIS_DARLEHENGEBERCONTROL, now + 3 * kTicksPerDay);
    watch.SetU32At(watcher::kTown, 3);
    world.GetTown(1)->mayor = 5;
    CEvent& monument = AddEvent(*state, EREIGNIS_DENKMAL_ENTSCHEIDUNG, now + 9 * kTicksPerDay);
    monument.SetU8At(8, 1);
    monument.SetU8At(9, 5);
    CEvent& walls = AddEvent(*state, EREIGNIS_AUTO_MAUER_ERWEITERUNG, now + 5 * kTicksPerDay);
    walls.SetU8At(8, 4);

    // A wedding the human fixed, and the game's goal: 200,000 citizens.
    CEvent& wedding = AddEvent(*state, EREIGNIS_SPIELERHEIRAT, now + 40 * kTicksPerDay);
    wedding.SetU16At(wedding::kAgeDays, 7000);
    wedding.SetU8At(wedding::kDowryGoods, 0x73);
    wedding.SetU8At(wedding::kTown, 2);
    wedding.SetU8At(wedding::kMerchant, 21);
    CEvent& goalEvent = AddEvent(*state, EREIGNIS_ENDBEDINGUNG, now + kTicksPerDay);
    goalEvent.SetU16At(goal::kKind, goal::kPopulation);
    goalEvent.SetU16At(goal::kLimit, 18);
    return state;
}

TEST(GrowthYear, HostAndClientGrowAlikeAndAYearTwiceIsOneGame) {
    uint64_t finals[2] = {};
    std::vector<int32_t> sent;
    for (uint64_t& final : finals) {
        auto host = GrowingWorld(0);
        auto client = GrowingWorld(1);
        host->rand.Seed(777);
        sent.clear();
        for (uint32_t day = 0; day < 365; ++day) {
            ASSERT_NO_FATAL_FAILURE(RunLockstepDay(*host, *client, sent)) << "day " << day;
            if (day % 30 == 0) {
                ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client)) << "day " << day;
            }
        }
        ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client));
        final = HashState(*host);
        const CMerchant& human = *host->world.GetMerchant(21);
        EXPECT_NE(human.marriageTick, -1) << "the wedding took place";
        EXPECT_NE(human.firstShip, 0xFFFF) << "and brought a dowry ship";
    }
    EXPECT_EQ(finals[0], finals[1]);
    auto posted = [&](int32_t id) { return std::count(sent.begin(), sent.end(), id); };
    EXPECT_GT(posted(kOrderShip), 0);
    EXPECT_GT(posted(kOrderBuildingByKind), 0);
    EXPECT_GT(posted(kAppointMayor), 0);
}

TEST(GrowthYear, SavedLoadedAndPlayedOnIsTheSameGame) {
    auto play = [](CGameState& s, int days) {
        for (int d = 0; d < days; ++d) {
            AdvanceTime(s, s.world.tick + kTicksPerDay);
            std::vector<CGameCommand> commands;
            commands.swap(s.outbox);
            for (CGameCommand c : commands) {
                c.sender = 0;
                ExecuteCommand(s, c);
            }
            // The sync check's reports go to the session, never to the world.
            std::erase_if(s.outbox, [](const CGameCommand& c) { return c.id > kLoadMissions; });
        }
    };
    auto state = GrowingWorld(0);
    state->rand.Seed(99);
    play(*state, 120);
    auto loaded = ReloadedGame(*state);
    ASSERT_NE(loaded, nullptr);
    play(*state, 120);
    play(*loaded, 120);
    // The statistics live in a file of their own; the game is the save.
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(*state));
}

} // namespace
