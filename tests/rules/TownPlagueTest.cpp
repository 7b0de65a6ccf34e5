// A plague in a town: its daily limit and its steps, workers dying before
// beggars, the beggars kept alive, the chronicle's letter and the town's
// flag from the first run to the end tick.

#include "../world/TownDayKit.h"
#include "rules/TownCatastrophes.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

struct CatastropheViewLog : IGameView {
    struct Notice {
        uint16_t merchant;
        int mode, x, y, kind;
        uint16_t subject;
    };
    std::vector<Notice> notices;
    std::vector<std::array<int, 2>> pictures;
    using IGameView::InterruptForEvent;
    void InterruptForEvent(uint16_t merchant, int mode, int x, int y, int kind, uint16_t subject) override {
        notices.push_back({merchant, mode, x, y, kind, subject});
    }
    void ShowEventPicture(int kind, int first, int, std::string_view, std::string_view) override { pictures.push_back({kind, first}); }
};

class TownPlague : public ::testing::Test {
protected:
    void SetUp() override {
        // Merchant 0 (human, at home in town 0 and played here) and a
        // computer merchant with an office in town 1; none in town 0 yet.
        MakeTownWorld(state, 2, 2);
        state.seat.localMerchant = 0;
        previous = SetGameView(&view);
        Town().citizens = {500, 1000, 2000, 500};
        Town().population = 4000;
        for (CTownUnit& u : Town().production) u.workers = 10;
    }
    void TearDown() override { SetGameView(previous); }

    CTown& Town() { return *state.world.GetTown(0); }

    // A plague whose next step crosses into a new day (the day's count
    // starts afresh), with every step delay `delay`.
    CEvent& Plague(uint32_t endTick, uint8_t delay = 49, uint8_t town = 0) {
        const uint32_t dayStart = state.world.tick & ~0xFFu;
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(dayStart + 250));
        e.type = EREIGNIS_SEUCHEINDERSTADT;
        e.params.fill(0);
        for (size_t i = 0; i < 4; ++i) e.SetU8At(plague::kDelays + i, delay);
        e.SetU32At(plague::kEndTick, endTick);
        e.SetU16At(plague::kLimitToday, 100);
        e.SetU8At(plague::kTown, town);
        return e;
    }

    size_t ChronicleLetters(uint8_t type) {
        size_t n = 0;
        for (uint16_t i : state.letters.ListOf(kToGlobalList))
            if (state.letters.GetLetter(i)->type == type) ++n;
        return n;
    }

    CGameState state;
    CatastropheViewLog view;
    IGameView* previous = nullptr;
};

TEST_F(TownPlague, ATownOfFourThousandLosesEightAStepWorkersFirst) {
    CEvent& e = Plague(state.world.tick + 10 * kTicksPerDay);
    const uint32_t r = state.world.tick & 3;
    ASSERT_TRUE(OnSeucheinderstadt(state, 0, e));
    EXPECT_EQ(e.U16At(plague::kLimitToday), 20);
    EXPECT_EQ(e.U16At(plague::kDeathsToday), 8);
    // Two town units lost a worker each, with their households of the poor.
    EXPECT_EQ(Town().citizens, (std::array<int32_t, 4>{500, 1000, 1992, 500}));
    EXPECT_EQ(Town().population, 3992);
    int losers = 0;
    for (uint32_t k = 0; k < kTownUnitCount; ++k)
        if (Town().production[k].workers == 9) {
            ++losers;
            EXPECT_TRUE(k == r + 1 || k == r + 3) << k;
        }
    EXPECT_EQ(losers, 2);
    // The next step is 50 ticks on (the delay of index due & 3, plus one).
    EXPECT_EQ(e.dueTick, ((state.world.tick & ~0xFFu) + 250) + 50);
}

TEST_F(TownPlague, AnOfficesWorkersDieBeforeTheTownsOwn) {
    const uint16_t k = AddOffice(state.world, 1, 0, {9});
    CKontor& office = *state.world.GetKontor(k);
    CBusiness& b = *state.world.GetBusiness(office.firstBusiness);
    b.workers = 5;
    // The step's draw takes the businesses whose link agrees with the tick.
    state.world.tick = (state.world.tick & ~3u) | (b.next & 3u);
    CEvent& e = Plague(state.world.tick + 10 * kTicksPerDay);
    ASSERT_TRUE(OnSeucheinderstadt(state, 0, e));
    EXPECT_EQ(b.workers, 4);
    int unitLosses = 0;
    for (const CTownUnit& u : Town().production) unitLosses += 10 - u.workers;
    EXPECT_EQ(unitLosses, 1);
    EXPECT_EQ(Town().citizens[2], 1992);
}

TEST_F(TownPlague, TheBeggarsAreToppedUpAndNeverDieOut) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> before, after;
        uint16_t deaths, limit;
    };
    // With 4 poor or fewer no worker dies; the step falls on the beggars.
    const Case cases[] = {
        {"many beggars", {500, 1000, 4, 100}, {500, 1000, 4, 96}, 4, 5},
        // Fewer than 4: 4 more, the step 4 larger and the limit too.
        {"two beggars", {500, 1000, 4, 2}, {500, 1000, 4, 1}, 5, 9},
        {"none", {500, 1000, 4, 0}, {500, 1000, 4, 1}, 3, 9},
    };
    for (const Case& c : cases) {
        Town().citizens = c.before;
        Town().population = 1000; // a limit of 5: steps of (5 / 4 + 4) AND ~3 = 4
        CEvent& e = Plague(state.world.tick + 10 * kTicksPerDay);
        ASSERT_TRUE(OnSeucheinderstadt(state, 0, e)) << c.what;
        EXPECT_EQ(Town().citizens, c.after) << c.what;
        EXPECT_EQ(e.U16At(plague::kDeathsToday), c.deaths) << c.what;
        EXPECT_EQ(e.U16At(plague::kLimitToday), c.limit) << c.what;
        EXPECT_EQ(Town().population, c.after[0] + c.after[1] + c.after[2] + c.after[3]) << c.what;
        Town().situation &= ~TownSituation::kEpidemic;
    }
}

TEST_F(TownPlague, TheTownIsFlaggedFromTheFirstRunUntilTheEnd) {
    const uint32_t dayStart = state.world.tick & ~0xFFu;
    const uint32_t end = dayStart + 4 * kTicksPerDay;
    CEvent& e = Plague(end);
    ASSERT_TRUE(OnSeucheinderstadt(state, 0, e));
    EXPECT_TRUE(Town().situation & TownSituation::kEpidemic);
    EXPECT_EQ(ChronicleLetters(BRIEFSINN_PEST), 1u);
    // The local player lives in the town: every human merchant hears of it,
    // and the local player sees its picture.
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].merchant, 0);
    EXPECT_EQ(view.notices[0].kind, plague::kNewsKind);
    EXPECT_EQ(view.notices[0].y, 0);
    EXPECT_EQ(view.pictures, (std::vector<std::array<int, 2>>{{plague::kPicture, 0}}));

    int runs = 1;
    while (OnSeucheinderstadt(state, 0, e)) ASSERT_LT(++runs, 100);
    // Steps of 50 ticks from tick 250 of the first day: the 16th passes the
    // end and frees the record.
    EXPECT_EQ(runs, 15);
    EXPECT_EQ(e.dueTick, dayStart + 1050);
    EXPECT_FALSE(Town().situation & TownSituation::kEpidemic);
    EXPECT_EQ(ChronicleLetters(BRIEFSINN_PEST), 1u);
    EXPECT_EQ(view.notices.size(), 1u);
}

TEST_F(TownPlague, APlagueElsewhereIsOnlyWrittenDownAndABadTownEndsIt) {
    CEvent& other = Plague(state.world.tick + 10 * kTicksPerDay, 49, 1);
    ASSERT_TRUE(OnSeucheinderstadt(state, 0, other));
    EXPECT_TRUE(state.world.GetTown(1)->situation & TownSituation::kEpidemic);
    EXPECT_EQ(ChronicleLetters(BRIEFSINN_PEST), 1u);
    EXPECT_TRUE(view.notices.empty());
    EXPECT_TRUE(view.pictures.empty());

    CEvent& bad = Plague(state.world.tick + kTicksPerDay, 49, 2);
    EXPECT_FALSE(OnSeucheinderstadt(state, 0, bad));
}

} // namespace
