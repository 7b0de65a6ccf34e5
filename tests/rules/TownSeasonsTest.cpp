// A town's weekly and yearly happenings as the event queue runs them: the
// shipyard's week, a merchant's festival, the stages of a harvest and a
// standing ship order from a loaded game.

#include "rules/EventDispatch.h"
#include "rules/TownSeasons.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Weekly and yearly town events are run against a small world of two towns, a human merchant 0 and
// a computer merchant 1, and judged by the town's fields, the events' due ticks and the letters
// sent. The shipyard's week is called directly, while festivals go through the event queue and
// DispatchEvents. Harvest and ship orders call their handler with the event in hand: true means
// the event lives on, false that it is over. A harvest keeps its stage in the event's own
// parameters, so repeated calls on one event walk it through its year.
constexpr uint32_t kDay = kTicksPerDay;

class TownSeasons : public ::testing::Test {
protected:
    // Clear starts the world on day 100 of the year 1300 before towns and merchants are added, so
    // the numbers 0 and 1 used by the tests follow from the order here.
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.AddMerchant(1, 1, 3, 4); // computer
    }

    // Returns the queued event itself, so later writes reach the queue. Zeroed parameters also put
    // a harvest at stage 0 without a word from the test.
    CEvent& Add(uint16_t type, uint32_t due) {
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(due));
        e.type = type;
        e.params.fill(0);
        return e;
    }

    // Returns copies in list order; the tests take back() as the latest letter.
    std::vector<CLetter> LettersOf(int owner) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    CGameState state;
};

TEST_F(TownSeasons, ShipyardWeekLiftsLevelsAndSmoothsTheRate) {
    CTown& town = *state.world.GetTown(0);
    // One over 100 units is enough for the first threshold. The whole target moves into the
    // quality within the week and is left at 0.
    town.shipyardQualityTarget = 100 * kYardExperienceUnit + 1;
    town.shipyardRate = 10.0f;
    town.shipyardBytes = {0, 0, 0, 0x80, 0, 0, 0, 0};
    RunShipyardWeek(state);

    EXPECT_EQ(town.shipyardQualityTarget, 0u);
    EXPECT_EQ(town.shipyardQuality, 100 * kYardExperienceUnit + 1);
    // Classes 0 and 1 need 100 units for level 1, class 2 needs 200; a
    // byte with bit 7 set other than 255 has no threshold and stays.
    EXPECT_EQ(town.shipyardBytes[0], 1);
    EXPECT_EQ(town.shipyardBytes[1], 1);
    EXPECT_EQ(town.shipyardBytes[2], 0);
    EXPECT_EQ(town.shipyardBytes[3], 0x80);
    // The division is done in whole numbers before the cast. The new rate is 25/26 of the old one
    // plus 1/26 of d, and as floats are compared exactly, the terms must keep this form.
    const float d = static_cast<float>((100 * kYardExperienceUnit + 1) / 19600);
    EXPECT_EQ(town.shipyardRate, 10.0f * 0.96153843f + d / 26.0f);

    // One step a week: the next week lifts nothing more at 100 units.
    RunShipyardWeek(state);
    EXPECT_EQ(town.shipyardBytes[0], 1);
}

TEST_F(TownSeasons, LargeClassBecomingBuildableIsAnnouncedOnlyInAQuietTown) {
    // The world is kept for both rounds, so quality, target and level byte are set back by hand,
    // and the letters are counted against the number before the week.
    for (uint32_t situation : {0u, TownSituation::kSiege}) {
        CTown& town = *state.world.GetTown(0);
        town.shipyardQuality = 0;
        town.shipyardQualityTarget = 300 * kYardExperienceUnit + 1;
        // 255 marks a class that cannot be built yet. At 300 units it drops to level 0 in both
        // rounds, so a siege holds back the letter but not the progress.
        town.shipyardBytes[3] = 0xFF;
        town.situation = situation;
        town.buildingFlags = TownBuildings::kShipOnSlipway;
        const size_t before = LettersOf(0).size();
        RunShipyardWeek(state);
        EXPECT_EQ(town.shipyardBytes[3], 0);
        const auto letters = LettersOf(0);
        EXPECT_EQ(letters.size() - before, situation == 0 ? 1u : 0u) << situation;
        if (situation == 0) {
            EXPECT_EQ(letters.back().type, 129);
            EXPECT_EQ(letters.back().key, 0);
        }
    }
}

TEST_F(TownSeasons, FestivalWithTwoGoodsCountsAndCredits) {
    CTown& town = *state.world.GetTown(0);
    town.population = 1000;
    CMerchant& human = *state.world.GetMerchant(0);
    CKontor& office = *state.world.FindKontor(0, 0, true);
    const int16_t standing = human.GetTownReputation(0);
    // The amount of a good the festival is measured by: population times a share of 0 to 99
    // percent from the reputation. A standing of 11 would give 1000 * 50 / 100 = 500. It is worked
    // out before the event runs, from the standing the event starts with.
    const int32_t unit = 1000 * std::clamp(standing + 39, 0, 99) / 100;
    office.stock.fill(0);
    office.stock[0] = 3 * unit; // grain
    office.stock[7] = 2 * unit; // wine

    state.world.tick += 7;
    CEvent& e = Add(EREIGNIS_STADTFEST, state.world.tick);
    e.SetU32At(8, 0);
    e.SetU32At(12, 0);
    e.SetU32At(16, CEventQueue::kFestivalOrdered);
    // 9 is no merchant of this world, so reading 0 afterwards proves that FindFestival filled it
    // in.
    uint8_t who = 9;
    uint32_t when = 0;
    ASSERT_TRUE(state.events.FindFestival(0, who, when));
    EXPECT_EQ(who, 0);
    EXPECT_TRUE(state.events.HasFestivalIn(0));
    EXPECT_FALSE(state.events.HasFestivalIn(1));
    // Running the event also takes it off the queue, which is why HasFestivalIn turns false below.
    DispatchEvents(state, state.world.tick);

    EXPECT_EQ(town.lastFestivalTick, state.world.tick);
    EXPECT_FALSE(state.events.HasFestivalIn(0));
    const auto letters = LettersOf(0);
    ASSERT_FALSE(letters.empty());
    EXPECT_EQ(letters.back().type, 36);
    EXPECT_EQ(letters.back().U16At(8), CEventQueue::kFestivalOrdered);
    EXPECT_EQ(letters.back().U16At(12), 1); // two goods: one unit of credit
    EXPECT_LT(office.stock[0], 3 * unit);
}

TEST_F(TownSeasons, ComputerFestivalOnlyStampsAndWeddingsAreNotFound) {
    CTown& town = *state.world.GetTown(1);
    state.world.FindKontor(1, 1, true);
    state.world.tick += 3;
    CEvent& e = Add(EREIGNIS_STADTFEST, state.world.tick);
    e.SetU32At(8, 1);
    e.SetU32At(12, 1);
    e.SetU32At(16, CEventQueue::kFestivalWedding);
    // Asked while the event is still queued: a wedding is passed over by the search although it is
    // pending for this town.
    EXPECT_FALSE(state.events.HasFestivalIn(1));
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(town.lastFestivalTick, state.world.tick);
    // The town gets its festival date, but a computer merchant gets no letter, and the event is
    // used up all the same.
    EXPECT_TRUE(LettersOf(1).empty());
    EXPECT_EQ(state.events.PendingCount(), 0u);
}

TEST_F(TownSeasons, HarvestStagesAndTheSummerMove) {
    CTown& town = *state.world.GetTown(0);
    state.world.dayOfYear = 100;
    CEvent& e = Add(EREIGNIS_MISSERNTE, 1000);
    e.SetU16At(harvest::kTown, 0);
    e.SetU32At(harvest::kDelay, 60 * kDay); // would fall on day 160
    // -1 lets the harvest come back. Stage 5 raises it to 0, and with 0 the next stage 5 is the
    // last.
    e.SetU16At(harvest::kRepeat, static_cast<uint16_t>(-1));
    e.SetU8At(harvest::kKind, harvest::kBad);

    // Stage 0: the bad harvest takes hold.
    town.situation = TownSituation::kGoodHarvest;
    // The opposite bit was set beforehand to show that a bad harvest replaces a good one. The next
    // stage follows 1,792 ticks later, which is 7 days.
    ASSERT_TRUE(OnMissernte(state, 0, e));
    EXPECT_EQ(town.situation & (TownSituation::kBadHarvest | TownSituation::kGoodHarvest), TownSituation::kBadHarvest);
    EXPECT_EQ(e.dueTick, 1000u + 1792);
    ASSERT_TRUE(OnMissernte(state, 0, e)); // stage 1: office letters
    // Stage 2: the chronicle hears of it; day 160 moves into autumn.
    const uint32_t before = e.dueTick;
    ASSERT_TRUE(OnMissernte(state, 0, e));
    // Adding the 100 days already gone turns the delay into a place in the year. Day 160 is tick
    // 40,960; 67,839 less that is 26,879, modulo 15,483 leaves 11,396, and 83,322 less that is
    // 71,926, on day 280. The remainder keeps any result within days 265 to 325.
    const int64_t x = int64_t{e.dueTick} - before + 100 * kDay;
    EXPECT_EQ(x, 83322 - ((67839 - 160 * 256) % 15483));
    EXPECT_GE(x / kDay, 265);
    EXPECT_LE(x / kDay, 325);
    ASSERT_TRUE(OnMissernte(state, 0, e)); // stage 3: the bits clear
    EXPECT_EQ(town.situation & TownSituation::kBadHarvest, 0u);
    ASSERT_TRUE(OnMissernte(state, 0, e)); // stage 4
    // Stage 5: returns on day 136 next year, reversed.
    state.world.dayOfYear = 300;
    const uint32_t at5 = e.dueTick;
    ASSERT_TRUE(OnMissernte(state, 0, e));
    // 501 is 365 + 136, so from day 300 the event waits 201 days.
    EXPECT_EQ(e.dueTick, at5 + (501 - 300) * kDay);
    EXPECT_EQ(e.U32At(harvest::kStage), 0u);
    EXPECT_EQ(e.U8At(harvest::kKind), harvest::kGood);
    EXPECT_EQ(e.U16At(harvest::kRepeat), 0);
    // The next year it ends after stage 5.
    for (int s = 0; s < 5; ++s) ASSERT_TRUE(OnMissernte(state, 0, e));
    EXPECT_FALSE(OnMissernte(state, 0, e));
    // Both years passed stage 2, so the chronicle holds at least two entries.
    const auto chronicle = LettersOf(kToGlobalList);
    ASSERT_GE(chronicle.size(), 2u);
    EXPECT_EQ(chronicle.back().type, 9);
}

TEST_F(TownSeasons, HarvestInBadTownOrStageEndsQuietly) {
    CEvent& e = Add(EREIGNIS_MISSERNTE, 1000);
    // The world has only towns 0 and 1, so the handler must end the event without touching a town.
    e.SetU16At(harvest::kTown, 7);
    EXPECT_FALSE(OnMissernte(state, 0, e));
    CTown& town = *state.world.GetTown(0);
    town.situation = TownSituation::kBadHarvest | TownSituation::kSiege;
    e.SetU16At(harvest::kTown, 0);
    // The stages run from 0 to 5. At 6 the event ends, but the harvest bit is still cleared, and
    // the siege bit beside it stays.
    e.SetU32At(harvest::kStage, 6);
    EXPECT_FALSE(OnMissernte(state, 0, e));
    EXPECT_EQ(town.situation, TownSituation::kSiege);
}

TEST_F(TownSeasons, ShipOrderOfAPoorMerchantEnds) {
    CEvent& e = Add(EREIGNIS_SCHIFFNEUBAU, 1000);
    e.SetU16At(8, 0);
    e.SetU32At(12, 0x3);
    e.SetU16At(16, 5);
    // The order is over at 32,999 in cash; below, merchant number 200, who does not exist, ends it
    // too.
    state.world.GetMerchant(0)->cash = 32999;
    EXPECT_FALSE(OnSchiffneubau(state, 0, e));
    e.SetU16At(8, 200);
    EXPECT_FALSE(OnSchiffneubau(state, 0, e));
}

} // namespace
