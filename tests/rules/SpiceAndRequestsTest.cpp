// Spice deliveries from beyond the chart and the towns' requests for goods.

#include "common/Goods.h"
#include "rules/SpiceAndRequests.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kSpiceStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;

// Towns along the chart's south-west: town t's harbour lies 100 t from the
// landing point, town 5 as near as town 1. Each town uses 100 units of
// spice a day and holds 1000.
std::unique_ptr<CGameState> SpiceWorld(int towns, int32_t slot = 0) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    CWorld& w = state->world;
    w.Clear(kSpiceStart);
    for (int t = 0; t < towns; ++t) {
        w.AppendTown(static_cast<uint8_t>(t), 0, state->names);
        TownTableEntry& e = state->townTable.Edit(static_cast<uint8_t>(t));
        e.approachX = 100 * (t == 5 ? 1 : t);
        e.approachY = spice::kLandingY;
        CTown& town = *w.GetTown(static_cast<uint32_t>(t));
        town.demandToday[spice::kGood] = 100;
        town.stock[spice::kGood] = 1000;
        town.population = 1000;
    }
    w.AddMerchant(0, 0, 3, 4);
    w.FinishSetup(0);
    w.setupPhase = 0;
    w.UpdateDate();
    return state;
}

CEvent SpiceRecord(uint32_t due, uint32_t amount, uint8_t town) {
    CEvent e;
    e.type = EREIGNIS_PFEFFER;
    e.dueTick = due;
    e.SetU32At(spice::kNextDue, due);
    e.SetU32At(spice::kAmount, amount);
    e.SetU8At(spice::kTown, town);
    return e;
}

} // namespace

TEST(Spice, DeliveriesLandInOneOfTheFourTownsNearestTheLandingPoint) {
    auto state = SpiceWorld(6);
    size_t count = 0;
    const auto towns = SpiceLandingTowns(*state, count);
    ASSERT_EQ(count, 4u);
    // Town 5 is met before town 1, as near: it keeps the place.
    EXPECT_EQ(std::vector<uint8_t>(towns.begin(), towns.end()), (std::vector<uint8_t>{0, 5, 1, 2}));

    auto two = SpiceWorld(2);
    SpiceLandingTowns(*two, count);
    EXPECT_EQ(count, 2u);
}

TEST(Spice, TheHostLandsTheDeliveryAndDrawsTheNext) {
    struct Case {
        const char* what;
        int32_t stock;        // of every town, before the delivery
        uint32_t nextAmount;
    } cases[] = {
        // 40 days of 600 a day, less 6 x 1000 and the 5000 landed.
        {"short of spice", 1000, 40 * 600 - 6000 - 5000},
        // Above 40 days: nothing is brought, but the deliveries go on.
        {"well stocked", 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = SpiceWorld(6);
        for (uint32_t t = 0; t < 6; ++t) state->world.GetTown(t)->stock[spice::kGood] = c.stock;
        state->rand.Seed(31337);
        CRand mirror = state->rand;
        CEvent ev = SpiceRecord(kSpiceStart, 5000, 2);
        ASSERT_TRUE(OnPfeffer(*state, 0, ev));
        EXPECT_EQ(state->world.GetTown(2)->stock[spice::kGood], c.stock + 5000);
        EXPECT_EQ(state->world.GetTown(2)->spiceDeliveries, 1);
        const uint32_t due = kSpiceStart + 2560 + static_cast<uint32_t>(mirror.Next() % 1024);
        const uint8_t nearest[] = {0, 5, 1, 2};
        const uint8_t town = nearest[mirror.Next() % 4];
        EXPECT_EQ(ev.dueTick, due);
        EXPECT_EQ(ev.U32At(spice::kNextDue), due);
        EXPECT_EQ(ev.U32At(spice::kAmount), c.nextAmount);
        EXPECT_EQ(ev.U8At(spice::kTown), town);
        EXPECT_TRUE(state->outbox.empty());
    }
}

TEST(Spice, InANetworkGameTheHostSendsTheNextDeliveryAndClientsWait) {
    auto host = SpiceWorld(6, 0);
    auto client = SpiceWorld(6, 1);
    host->seat.modeFlags = CSeat::kNetworkModes & 0x4;
    client->seat.modeFlags = CSeat::kNetworkModes & 0x4;
    host->rand.Seed(9);
    client->rand.Seed(9);
    CEvent onHost = SpiceRecord(kSpiceStart, 700, 3);
    CEvent onClient = onHost;
    EXPECT_FALSE(OnPfeffer(*host, 0, onHost)) << "command 131 brings the next one";
    EXPECT_FALSE(OnPfeffer(*client, 0, onClient));
    for (auto* s : {host.get(), client.get()}) EXPECT_EQ(s->world.GetTown(3)->stock[spice::kGood], 1700);
    ASSERT_EQ(host->outbox.size(), 1u);
    const CGameCommand& cmd = host->outbox[0];
    EXPECT_EQ(cmd.id, kSchedulePepper);
    EXPECT_GE(static_cast<uint32_t>(cmd.a1), kSpiceStart + 2560);
    EXPECT_LT(static_cast<uint32_t>(cmd.a1), kSpiceStart + 2560 + 1024);
    EXPECT_EQ(cmd.a2, 40 * 600 - 6700);
    EXPECT_TRUE(client->outbox.empty());
    EXPECT_EQ(client->rand.State(), 9u) << "a client draws nothing";

    // A delivery for no town in play lands nowhere.
    CEvent nowhere = SpiceRecord(kSpiceStart, 700, 255);
    OnPfeffer(*client, 0, nowhere);
    for (uint32_t t = 0; t < 6; ++t) EXPECT_LE(client->world.GetTown(t)->stock[spice::kGood], 1700);
}

namespace {

// Towns asking for grain or beer (bits 0 and 1 of the request mask), none
// of either in stock.
std::unique_ptr<CGameState> RequestWorld(int towns) {
    auto state = SpiceWorld(towns);
    for (uint32_t t = 0; t < static_cast<uint32_t>(towns); ++t) {
        CTown& town = *state->world.GetTown(t);
        town.offerMask = 0x3;
        for (uint8_t g : requests::kGoods) town.stock[g] = 0;
        town.producedToday.fill(0);
        town.demandToday[0] = town.demandToday[1] = 0;
        for (auto& th : town.thresholds) th = {20001, 30000, 40000, 50000};
    }
    return state;
}

CEvent RequestRecord(uint32_t cursor, uint32_t step) {
    CEvent e;
    e.type = EREIGNIS_STADTANGEBOTE;
    e.dueTick = kSpiceStart;
    e.SetU32At(requests::kCursor, cursor);
    e.SetU32At(requests::kStep, step);
    return e;
}

} // namespace

TEST(TownRequests, OnlyATownThatLacksTheGoodMakesNoneAndPaysDearAsksForIt) {
    auto state = RequestWorld(5);
    CWorld& w = state->world;
    w.GetTown(1)->thresholds[0][0] = 20000; // grain not dear enough
    w.GetTown(2)->producedToday[0] = 5;     // made some today
    w.GetTown(3)->stock[0] = 2000;          // has some
    for (uint32_t t = 1; t < 4; ++t) w.GetTown(t)->offerMask = 0x1;
    // Town 4 asks only for beer, a barrel good: dear above 10,000.
    w.GetTown(4)->offerMask = 0x2;
    w.GetTown(4)->thresholds[3][0] = 10001;
    CEvent ev = RequestRecord(0, 1);
    ASSERT_TRUE(OnStadtangebote(*state, 0, ev));

    // The cursor visits towns 1, 2, 3, 4, 0, ...: town 4 at the fourth try,
    // town 0 at the fifth.
    const TownRequestEntry beer = ReadTownRequest(*state, 0);
    EXPECT_EQ(beer.town, 4);
    EXPECT_EQ(beer.good, 3);
    EXPECT_EQ(beer.flag, 1) << "0 < (59 + 4) mod 4";
    EXPECT_EQ(beer.units, 15001 / 200);
    // w = 1000 mod 16 + 3 + 180 = 191; 191 x 200 x 0.174 x 0.01.
    EXPECT_EQ(beer.unitPrice, 66u);
    EXPECT_EQ(beer.untilTick, kSpiceStart + (3 + 3 + 9) * 256u);
    const TownRequestEntry grain = ReadTownRequest(*state, 1);
    EXPECT_EQ(grain.town, 0);
    EXPECT_EQ(grain.good, 0);
    EXPECT_EQ(grain.units, 30001 / 2000);
    EXPECT_EQ(grain.unitPrice, 206u) << "188 x 2000 x 0.055 x 0.01";
    EXPECT_EQ(grain.untilTick, kSpiceStart + (0 + 0 + 9) * 256u);
    for (size_t k = 2; k < 7; ++k) EXPECT_EQ(ReadTownRequest(*state, k).town, 255) << k;

    // The masks now ask for what is out of stock: town 3 has grain.
    EXPECT_EQ(w.GetTown(3)->offerMask & 0x1, 0);
    EXPECT_EQ(w.GetTown(0)->offerMask & 0x1, 1);
    EXPECT_EQ(ev.dueTick, kSpiceStart + 7 * 256u) << "town 0's population 1000: 0 + 7 days";
}

TEST(TownRequests, TheLastTwoRequestsAskFourTimesTheAmountForLess) {
    auto state = RequestWorld(10);
    CEvent ev = RequestRecord(0, 3);
    ASSERT_TRUE(OnStadtangebote(*state, 0, ev));
    for (size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const TownRequestEntry r = ReadTownRequest(*state, k);
        ASSERT_LT(r.town, 10);
        EXPECT_EQ(r.good, 0);
        EXPECT_EQ(r.units, k < 5 ? 30001 / 2000 : 4 * 20001 / 2000);
        EXPECT_EQ(r.unitPrice, k < 5 ? 206u : 206u * 170 / 220);
    }
}

TEST(TownRequests, AWorldWithoutTownsOrADamagedStepEndsTheRun) {
    auto none = SpiceWorld(0);
    CEvent ev = RequestRecord(0, 1);
    EXPECT_TRUE(OnStadtangebote(*none, 0, ev));
    EXPECT_EQ(ev.dueTick, kSpiceStart + 7 * 256u);

    auto state = RequestWorld(3);
    CEvent stuck = RequestRecord(40, 0);
    EXPECT_TRUE(OnStadtangebote(*state, 0, stuck));
    EXPECT_EQ(ReadTownRequest(*state, 0).town, 255);
}
