// A network game's happenings in lockstep: one world run as the host and as
// a client fed only the host's commands. The control event, the captains'
// events, spice and town requests run on both; every draw of the session's
// rand is the host's. Both machines must hold the same game every day.

#include "kit/Lockstep.h"
#include "../world/TownDayKit.h"
#include "common/Hash.h"
#include "kit/SmallGame.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDecide.h"
#include "rules/Tick.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kLockstepTowns = 6;
constexpr int kLockstepMerchants = 9; // more merchants than towns: the world's happenings are drawn
constexpr uint32_t kLockstepDays = 45;

std::unique_ptr<CGameState> NetworkSeat(int32_t slot) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    state->seat.modeFlags = 0x4;
    // New year's day, so the year's ship auctions are planned too.
    MakeTownWorld(*state, kLockstepTowns, kLockstepMerchants, 1300 * kTicksPerYear + 2 * kTicksPerDay);
    CWorld& world = state->world;
    state->ships.Clear(0, 3);
    state->events.ScheduleInitialEvents(world.tick, 0x2345);
    for (uint16_t m = 0; m < kLockstepMerchants; ++m) ArmMerchantEvent(state->events, m, world.tick + 1 + 37u * m);
    world.GetTown(1)->situation |= TownSituation::kLeagueTown;
    world.GetTown(4)->situation |= 0x80;
    // Every merchant sails two ships; some captains are old.
    for (uint16_t m = 0; m < kLockstepMerchants; ++m) {
        for (int k = 0; k < 2; ++k) {
            const uint16_t s = AddFleetShip(*state, static_cast<uint8_t>(m), static_cast<uint8_t>((m + k) % kLockstepTowns),
                                            "Hansa", kShipIdle);
            CCaptain& c = *state->ships.GetPerson(state->ships.GetShip(s)->captain);
            if ((m + k) % 3 == 0) c.birthTick = world.tick - 60 * kTicksPerYear;
        }
    }
    // The human's office, full and unguarded, with an administrator.
    CKontor& office = *world.FindKontor(0, 2, true);
    office.capacity = 2000;
    office.guards = 0;
    office.stock[0] = 600 * 2000;
    office.administrator = state->ships.AllocCaptain(world, false);
    world.GetMerchant(3)->companyValue = 500000;
    return state;
}

TEST(HappeningsLockstep, HostAndClientHoldTheSameGameEveryDay) {
    auto host = NetworkSeat(0);
    auto client = NetworkSeat(1);
    host->rand.Seed(20240);
    ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client));
    std::vector<int32_t> sent;
    for (uint32_t day = 0; day < kLockstepDays; ++day) {
        ASSERT_NO_FATAL_FAILURE(test::RunLockstepDay(*host, *client, sent)) << "day " << day;
        ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client)) << "day " << day;
    }
    auto posted = [&](int32_t id) { return std::count(sent.begin(), sent.end(), id); };
    EXPECT_GT(posted(kSchedulePepper), 0);
    EXPECT_GT(posted(kSetFeaturedGoods), 0);
    EXPECT_GT(posted(kRequestSyncCheck), 0);
    EXPECT_GT(posted(kScheduleAuction), 0);
    EXPECT_GT(posted(kScheduleBurglary), 0);
    EXPECT_GT(posted(kTrainCaptain) + posted(kCaptainLeaves) + posted(kSetAdministratorPay), 0);
    // The computer merchants' old captains have said farewell, on both.
    const uint32_t fifty = client->world.tick - 50 * kTicksPerYear;
    for (uint16_t i = 0; i < client->ships.ShipCount(); ++i) {
        const CShip& s = *client->ships.GetShip(i);
        const CCaptain* c = client->ships.GetPerson(s.captain);
        if (s.state == kShipFree || s.owner == 0 || !c || client->ships.IsPersonFree(s.captain)) continue;
        EXPECT_GE(c->birthTick, fifty) << "ship " << i;
    }
}

} // namespace
