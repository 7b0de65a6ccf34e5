// A network game in lockstep: one world run as the host and as a client
// that only receives the host's commands. The computer merchants decide on
// both machines; what they post, and every draw of the session's rand, is
// the host's alone. Both machines must hold the same game every day.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kit/Lockstep.h"
#include "TownDayKit.h"
#include "common/Hash.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDecide.h"
#include "rules/Tick.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/Merchant.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kTowns = 6;
constexpr int kMerchants = 6;
constexpr uint32_t kDays = 40;

std::unique_ptr<CGameState> MakeSeat(int32_t slot) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    MakeTownWorld(*state, kTowns, kMerchants);
    CWorld& world = state->world;
    for (uint16_t m = 0; m < kMerchants; ++m) ArmMerchantEvent(state->events, m, world.tick + 1 + 37u * m);
    // Merchant 1 is esteemed in his office town, merchant 2 is bankrupt and
    // merchant 3 short of money: a guild, a fresh start and a loan to decide.
    CMerchant& esteemed = *world.GetMerchant(1);
    const uint8_t officeTown = world.GetKontor(esteemed.firstKontor)->town;
    esteemed.reputation[officeTown][1] = 6.0f;
    esteemed.cash = 1000000;
    world.GetMerchant(2)->cash = -60000;
    world.GetMerchant(3)->cash = -20000;
    return state;
}

TEST(MerchantLockstep, HostAndClientHoldTheSameGameEveryDay) {
    auto host = MakeSeat(0);
    auto client = MakeSeat(1);
    ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client));
    std::vector<int32_t> sent;
    for (uint32_t day = 0; day < kDays; ++day) {
        ASSERT_NO_FATAL_FAILURE(test::RunLockstepDay(*host, *client, sent)) << "day " << day;
        ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client)) << "day " << day;
    }
    // The run decided something worth comparing.
    auto posted = [&](int32_t id) { return std::count(sent.begin(), sent.end(), id); };
    EXPECT_GT(posted(kGuildMembership), 0);
    EXPECT_GT(posted(kResetComputerMerchant), 0);
    EXPECT_GT(posted(kGrantLoan), 0);
    EXPECT_NE(host->world.GetMerchant(1)->guildMask & ~(1u << host->world.GetMerchant(1)->homeTown), 0u);
    EXPECT_EQ(client->world.GetMerchant(2)->targetCapacity, 800000);
}

} // namespace
