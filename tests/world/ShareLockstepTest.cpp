// Share blocks and the money lenders in a network game: the host draws the
// lenders' offers and sends them; a client fed the host's commands holds
// the same game every day of a year. And a game saved and loaded goes on
// exactly as the one that was never saved.

#include <gtest/gtest.h>

#include <memory>

#include "TownDayKit.h"
#include "common/Hash.h"
#include "rules/CompanyShares.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "world/Statistics.h"
#include "world/WorldLimits.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Merchant.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kShareTowns = 5;
constexpr int kShareMerchants = 7;

// The shared game: the save image's blocks and the statistics (the rand is
// each machine's own).
uint64_t SharedGameHash(const CGameState& state) {
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(state, w);
    state.statistics.Save(w);
    return HashBytes(w.Data());
}

void AddShareBlock(CGameState& state, uint32_t due, uint8_t company, uint8_t holder, uint8_t count, int32_t ref) {
    CEvent& e = *state.events.Schedule(due);
    e.type = EREIGNIS_ANTEILE;
    e.params = {};
    e.SetI32At(kShareRefValue, ref);
    e.SetU8At(kShareCompany, company);
    e.SetU8At(kShareHolder, holder);
    e.SetU8At(kShareCount, count);
}

std::unique_ptr<CGameState> MakeShareSeat(int32_t slot) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    state->rand.Seed(4242);
    MakeTownWorld(*state, kShareTowns, kShareMerchants);
    const uint32_t now = state->world.tick;
    CEvent& lender = *state->events.Schedule(now + 10);
    lender.type = EREIGNIS_KREDITUPDATER;
    lender.params = {};
    for (uint16_t m = 0; m < kShareMerchants; ++m) {
        CMerchant& merchant = *state->world.GetMerchant(m);
        merchant.companyValue = 50000 + 150000 * m;
        merchant.cash = m == 2 ? 1000 : 200000;
    }
    AddShareBlock(*state, now + 3, 1, 0, 10, 20000);
    AddShareBlock(*state, now + 5, 2, 0, 25, 1000);
    AddShareBlock(*state, now + 7, 2, kShareMarket, 15, 1000);
    AddShareBlock(*state, now + 9, 0, 3, 5, 10000);
    return state;
}

// One tick on both machines; the host's commands reach both.
void StepBoth(CGameState& host, CGameState& client, uint32_t& offers) {
    AdvanceTick(host);
    AdvanceTick(client);
    client.outbox.clear();
    for (CGameCommand cmd : host.outbox) {
        cmd.sender = 0;
        offers += cmd.id == kSetCreditOffer;
        ExecuteCommand(host, cmd);
        ExecuteCommand(client, cmd);
    }
    host.outbox.clear();
}

TEST(ShareLockstep, HostAndClientHoldTheSameGameForAYear) {
    auto host = MakeShareSeat(0);
    auto client = MakeShareSeat(1);
    ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client));
    uint32_t offers = 0;
    for (uint32_t day = 0; day < kDaysPerYear; ++day) {
        for (uint32_t t = 0; t < kTicksPerDay; ++t) StepBoth(*host, *client, offers);
        ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client)) << "day " << day;
    }
    EXPECT_GT(offers, 0u);
    // Dividends were paid: the daily samples moved them into the history.
    const CMerchantHistory* history = host->statistics.FindMerchantHistory(0);
    ASSERT_NE(history, nullptr);
    int64_t dividends = host->world.GetMerchant(0)->accounts[18];
    for (const CMerchantSample& s : history->monthly) dividends += s.bonuses;
    for (const CMerchantSample& s : history->daily) dividends += s.bonuses;
    EXPECT_GT(dividends, 0);
}

TEST(ShareLockstep, ASavedGameGoesOnAsTheOneNeverSaved) {
    auto original = MakeShareSeat(0);
    auto twin = MakeShareSeat(1);
    uint32_t offers = 0;
    for (uint32_t t = 0; t < 100 * kTicksPerDay; ++t) StepBoth(*original, *twin, offers);

    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(*original, w);
    auto loaded = std::make_unique<CGameState>();
    loaded->seat.ownSlot = 0;
    ByteReader r(w.Data());
    for (const SaveBlock& b : SaveBlocks()) {
        std::string error;
        ASSERT_TRUE(b.load(*loaded, r, kSaveVersion, &error)) << b.name << ": " << error;
    }
    AfterLoadBlocks(*loaded, false);
    loaded->statistics = original->statistics;
    loaded->rand.Seed(original->rand.State());
    ASSERT_EQ(SharedGameHash(*loaded), SharedGameHash(*original));

    for (uint32_t day = 0; day < 120; ++day) {
        for (uint32_t t = 0; t < kTicksPerDay; ++t) StepBoth(*original, *loaded, offers);
        ASSERT_EQ(SharedGameHash(*loaded), SharedGameHash(*original)) << "day " << day;
    }
}

} // namespace
