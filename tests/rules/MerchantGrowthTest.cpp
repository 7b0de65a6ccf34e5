// The computer merchants' growth as the event queue runs it: the richest
// opens a new office, the smallest fleet orders a ship, and the host orders
// the businesses the markets lack most.

#include "rules/EventDispatch.h"
#include "rules/MerchantDay.h"
#include "rules/MerchantGrowth.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kDay = kTicksPerDay;

// A test builds a world with MakeWorld, runs one event through RunOnce and reads the effect from
// the offices or from the commands left in state.outbox. MakeWorld remakes the world but leaves
// state.events and state.outbox alone, so a test that builds several worlds in a loop must clear
// what the last pass left there.
class MerchantGrowth : public ::testing::Test {
protected:
    // `towns` towns with closed markets and no trade worked well; merchant
    // 0 human, the others computer merchants of the first kind.
    void MakeWorld(int towns, int merchants) {
        state.seat.ownSlot = 0;
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        for (int t = 0; t < towns; ++t) state.world.AppendTown(static_cast<uint8_t>(t), 0, state.names);
        // Homes go round the towns: with 2 towns and 3 merchants, merchant 1 lives in town 1 and
        // merchant 2 in town 0, since 2 % 2 = 0.
        for (int m = 0; m < merchants; ++m)
            state.world.AddMerchant(static_cast<uint8_t>(m % towns), m == 0 ? 0 : 1, 3, 4);
        state.world.setupPhase = 0;
        state.world.UpdateDate();
    }

    CEvent& Add(uint16_t type, uint32_t due) {
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(due));
        e.type = type;
        e.params.fill(0);
        return e;
    }

    // Runs the one event of the type due now; its next due tick.
    uint32_t RunOnce(uint16_t type) {
        // Counts on the handler putting its event back in the same slot with a new due tick, so
        // the event is fetched again by index after the dispatch. The clock itself stays at now;
        // two calls in a row run at the same tick.
        const uint32_t now = state.world.tick;
        const uint16_t i = state.events.ScheduleIndex(now);
        CEvent& e = *state.events.GetEvent(i);
        e.type = type;
        e.params.fill(0);
        DispatchEvents(state, now);
        return state.events.GetEvent(i)->dueTick - now;
    }

    int OfficesOf(uint16_t merchant) const {
        int n = 0;
        state.world.Kontors().ForEachInChain(state.world.GetMerchant(merchant)->firstKontor, &CKontor::nextOfOwner,
                                             [&](uint16_t, const CKontor&) { ++n; });
        return n;
    }

    std::vector<CGameCommand> Commands(int32_t id) const {
        std::vector<CGameCommand> out;
        for (const CGameCommand& c : state.outbox)
            if (c.id == id) out.push_back(c);
        return out;
    }

    CGameState state;
};

TEST_F(MerchantGrowth, AComputerMerchantWithFiveOfficesMayGrowButNotWithSix) {
    // Cash is 50,000 per office in both passes, so the merchant with six is the richer (300,000
    // against 250,000) and still founds nothing: the number of offices stops him, not his purse.
    for (int offices : {5, 6}) {
        SCOPED_TRACE(offices);
        MakeWorld(8, 2);
        CTown& target = *state.world.GetTown(7);
        target.buildingFlags |= TownBuildings::kMarketOpen;
        target.production[9].typeEfficiency = 1100;
        CMerchant& m = *state.world.GetMerchant(1);
        // With true as its third argument FindKontor makes the office if there is none; without
        // it, as in the check below, it looks and returns null.
        for (int t = 0; t < offices; ++t) state.world.FindKontor(1, static_cast<uint16_t>(t), true);
        m.cash = 50000 * offices;
        const uint32_t wait = RunOnce(EREIGNIS_NEUES_KONTOR);
        if (offices == 5) {
            EXPECT_NE(state.world.FindKontor(1, 7), nullptr);
            EXPECT_EQ(wait, (7u + 1u + 120u) * 72u);
        } else {
            EXPECT_EQ(OfficesOf(1), 6);
            EXPECT_EQ(wait, growth::kRetryShort);
        }
        // The event has put itself back in the queue, and MakeWorld would not take it out before
        // the next pass.
        state.events.Clear();
    }
}

TEST_F(MerchantGrowth, OfficeFoundingWaitsForAnOpenMarketAndSkipsTheIndebted) {
    MakeWorld(3, 3);
    // Merchant 1 has the money and town 2 a trade worked well, so the closed market is what stands
    // in the way here.
    state.world.GetMerchant(1)->cash = 200000;
    state.world.GetTown(2)->production[9].typeEfficiency = 1100;
    EXPECT_EQ(RunOnce(EREIGNIS_NEUES_KONTOR), growth::kRetryLong) << "no open market anywhere";
    EXPECT_EQ(OfficesOf(1), 0);

    // A merchant in debt is not rich: the richest is merchant 1 although
    // merchant 2's debt would read as a fortune.
    state.world.GetTown(2)->buildingFlags |= TownBuildings::kMarketOpen;
    // Read as unsigned, -5 would be 4,294,967,291 and beat the 200,000 of merchant 1.
    state.world.GetMerchant(2)->cash = -5;
    RunOnce(EREIGNIS_NEUES_KONTOR);
    EXPECT_EQ(OfficesOf(1), 1);
    EXPECT_EQ(OfficesOf(2), 0);
}

TEST_F(MerchantGrowth, TheSmallestFleetOrdersAShipOnTheHostOnly) {
    for (int32_t slot : {0, 1}) {
        SCOPED_TRACE(slot);
        MakeWorld(2, 3);
        state.seat.ownSlot = slot;
        state.outbox.clear();
        for (uint32_t t = 0; t < 2; ++t) {
            CTown& town = *state.world.GetTown(t);
            town.population = 100000;
            town.buildingFlags |= TownBuildings::kShipOnSlipway;
            for (int g : {8, 11, 12, 15, 17}) town.stock[g] = 1000000;
        }
        // The wait is the same on both slots, since the event queue is part of the shared game;
        // the order itself is queued on slot 0 alone.
        EXPECT_EQ(RunOnce(EREIGNIS_NEUES_SCHIFF), growth::kRetryLong);
        const auto orders = Commands(kOrderShip);
        if (slot != 0) {
            EXPECT_TRUE(orders.empty());
        } else {
            // Merchants 1 and 2 have no ships: the later one is chosen. He
            // is rich, and his home town takes large ships.
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].a1, 3);
            EXPECT_EQ(orders[0].a2, 2);
            EXPECT_EQ(orders[0].a3, state.world.GetMerchant(2)->homeTown);
            EXPECT_EQ(orders[0].a4, 1);
        }
        state.events.Clear();
    }
}

TEST_F(MerchantGrowth, AWorldWithShipsEnoughOrdersNone) {
    MakeWorld(2, 2);
    state.world.GetTown(0)->population = 399;
    state.world.GetMerchant(0)->activeShips = 1;
    EXPECT_EQ(RunOnce(EREIGNIS_NEUES_SCHIFF), growth::kRetryShort);
    EXPECT_TRUE(Commands(kOrderShip).empty());
}

TEST_F(MerchantGrowth, TheBusinessRhythmFollowsPopulationAndTheHumansWorkforce) {
    // Row two: the growth factor stands at its top, 1536 against 1024, and 10,000 becomes 6666.
    // Row three: 1024 * 100 / 101 = 1013, plus 102 for level 1, is 1115, which gives 9183. Row one
    // has the same 1013 without the level's part; that is below 1024 and must not lengthen the
    // interval. In row four the last workforce plus 1 would wrap to 0, a divisor the rhythm has to
    // get past.
    struct Case {
        int32_t crew;
        uint32_t lastWorkforce;
        uint8_t level;
        uint32_t interval;
    };
    // 110,592,000 / (1 + 11,058) = 10,000 ticks, shortened when the largest
    // human workforce grows fast, by a third at most.
    const Case cases[] = {
        {100, 100, 0, 10000},
        {100, 0, 0, 10000 * 1024 / 1536},
        {100, 100, 1, 10000 * 1024 / (1024 * 100 / 101 + 102)},
        {0, 0xFFFFFFFFu, 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crew);
        MakeWorld(1, 2);
        state.world.GetTown(0)->population = 11058;
        state.world.GetMerchant(0)->fleetCrew = c.crew;
        state.world.startLevel = c.level;
        CEvent& e = Add(EREIGNIS_NEUES_GEWERBE, state.world.tick);
        e.SetU32At(8, c.lastWorkforce);
        NewBusinessRhythm(state, e);
        EXPECT_EQ(e.U32At(12), c.interval);
        // The current crew replaces the last workforce at offset 8, so the next run measures
        // growth from here.
        EXPECT_EQ(e.U32At(8), static_cast<uint32_t>(c.crew));
        state.events.Clear();
    }
}

// ---------------------------------------------------------------------------
// The business building: towns on their generated ground, grain wanted and
// nothing else.

class BusinessBuilding : public MerchantGrowth {
protected:
    void SetUp() override {
        // Merchants are considered for businesses from index 20 on, so 22 are needed for number 21
        // to be the rich one.
        MakeWorld(3, 22);
        const std::filesystem::path cwd = std::filesystem::current_path();
        // LoadTow finds its files from the working directory, which belongs to the whole process
        // and is put back below. The loop uses EXPECT and not ASSERT for that reason: a failed
        // ASSERT would leave SetUp with the directory still changed.
        std::filesystem::current_path(VELMORA_DATA_DIR);
        for (uint32_t t = 0; t < 3; ++t) {
            CTown& town = *state.world.GetTown(t);
            EXPECT_TRUE(town.grid.LoadTow(t));
            town.population = 5000;
            for (int g = 0; g < kTradeGoodsCount; ++g) town.stock[g] = 1000000;
            // Some grain in store, far less than is wanted in the season.
            town.stock[0] = 100000;
            town.demandToday[0] = 20000;
            town.production[9].typeEfficiency = 1100;
            town.fishingYield = 0;
        }
        std::filesystem::current_path(cwd);
        // Months count from 0: 5 is June, inside the grain season that runs from 2 to 10.
        state.world.month = 5;
        for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) state.world.GetMerchant(m)->cash = 0;
        rich = state.world.GetMerchant(21);
        rich->cash = 100000;
        state.world.FindKontor(21, 1, true);
    }

    std::vector<CGameCommand> Orders() const { return Commands(kOrderBuildingByKind); }
    // a1 carries the owner in its lowest byte and the town in the next; the kind of building is
    // the lowest byte of a2.
    static uint8_t Owner(const CGameCommand& c) { return CGameCommand::Byte(c.a1, 0); }
    static uint8_t Town(const CGameCommand& c) { return CGameCommand::Byte(c.a1, 1); }
    static uint8_t Type(const CGameCommand& c) { return CGameCommand::Byte(c.a2, 0); }

    CMerchant* rich = nullptr;
};

TEST_F(BusinessBuilding, GrainFarmsAreWantedFromMarchToNovemberOnly) {
    for (uint8_t month : {0, 1, 2, 10, 11}) {
        SCOPED_TRACE(int(month));
        state.outbox.clear();
        state.world.month = month;
        BuildBusinessesAI(state);
        const auto orders = Orders();
        if (month < 2 || month > 10) {
            EXPECT_TRUE(orders.empty());
            continue;
        }
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(Type(orders[0]), 9);
        EXPECT_EQ(Owner(orders[0]), 21);
        EXPECT_EQ(Town(orders[0]), 1);
    }
}

TEST_F(BusinessBuilding, NothingIsBuiltWithoutARichPlayerMerchantOrWhatIsBuildingInAKindTown) {
    // Exactly 40,000 is not enough: the limit must be passed.
    rich->cash = 40000;
    BuildBusinessesAI(state);
    EXPECT_TRUE(Orders().empty()) << "nobody from index 20 on has more than 40,000";

    rich->cash = 100000;
    CTown& kindTown = *state.world.GetTown(2);
    kindTown.situation |= 0x20;
    const uint16_t item = kindTown.AllocBuildingItem();
    kindTown.GetBuilding(item)->kind = 9;
    // Linked in front of the construction list: next takes the old head before the head moves. The
    // rich merchant's office is in town 1, so a farm being built in town 2 holds back the order
    // there too.
    kindTown.GetBuilding(item)->next = kindTown.constructionHead;
    kindTown.constructionHead = item;
    BuildBusinessesAI(state);
    EXPECT_TRUE(Orders().empty()) << "a grain farm under construction in a town of a kind";
}

TEST_F(BusinessBuilding, OfTwoTownsOfEqualPriorityTheFirstIsTried) {
    state.world.FindKontor(21, 2, true);
    for (int later : {0, 1}) {
        SCOPED_TRACE(later);
        state.outbox.clear();
        // The draws the step makes for the three towns' priorities.
        CRand copy = state.rand;
        // Drawn from a copy, so state.rand still gives the step the same three numbers. The lower
        // sum of population and draw goes first: with r1 = 7 and r2 = 3 town 2 gets 150,004
        // people, both sums are 150,007 and town 1 wins the tie; one person fewer puts town 2
        // ahead.
        const int r0 = copy.Next(), r1 = copy.Next(), r2 = copy.Next();
        state.world.GetTown(0)->population = 5000;
        state.world.GetTown(1)->population = 150000;
        // Town 2 equals town 1, or stands one above it.
        state.world.GetTown(2)->population = 150000 + r1 - r2 - later;
        (void)r0;
        BuildBusinessesAI(state);
        const auto orders = Orders();
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(Town(orders[0]), later ? 2 : 1);
    }
}

TEST_F(BusinessBuilding, AFishermensHouseGoesToAComputerOfficeOrToTheTown) {
    // Oil is wanted most; town 2, with fishing grounds, is the only one. Its
    // office belongs to merchant 2, a human who never asked for one.
    for (uint32_t t = 0; t < 3; ++t) {
        CTown& town = *state.world.GetTown(t);
        town.stock[0] = 1000000;
        town.demandToday[0] = 0;
        town.stock[10] = 0;
        town.demandToday[10] = 100000;
    }
    // MakeWorld made merchant 2 a computer merchant. With his flags cleared his office is passed
    // over, and the town itself becomes the owner.
    state.world.GetMerchant(2)->computerFlags = 0;
    state.world.FindKontor(2, 2, true);
    state.world.GetTown(2)->fishingYield = 900;
    BuildBusinessesAI(state);
    auto orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(Type(orders[0]), growth::kFishermensHouse);
    EXPECT_EQ(Town(orders[0]), 2);
    EXPECT_EQ(Owner(orders[0]), kTownOwner);

    state.outbox.clear();
    state.world.FindKontor(21, 2, true);
    BuildBusinessesAI(state);
    orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(Owner(orders[0]), 21);
}

} // namespace
