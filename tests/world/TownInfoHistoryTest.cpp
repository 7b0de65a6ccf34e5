// What the human players know of the towns: knowledge fresh where they keep
// offices or where their ships put in, older with the distance elsewhere,
// the flags read at that age, the players tracked, and the history's part of
// the world's save block.

#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/DataFolder.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/MerchantDay.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownInfoHistory.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kHistoryStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;
constexpr uint32_t kUnknown = CTownInfoHistory::kNothingKnown;
// A shortage takes two parts of the one word: the flag itself and, shifted into a field of its
// own, the number of the good, here 5.
constexpr uint32_t kShortageOf5 = TownSituation::kShortage | (5u << TownSituation::kShortageGoodShift);

// `towns` towns, all 255 apart, and merchants of whom `humans` lists the
// human ones (the others are computer merchants).
std::unique_ptr<CGameState> HistoryWorld(int towns, int merchants, const std::vector<int>& humans) {
    auto state = std::make_unique<CGameState>();
    CWorld& w = state->world;
    w.Clear(kHistoryStart);
    for (int t = 0; t < towns; ++t) w.AppendTown(static_cast<uint8_t>(t), 0, state->names);
    for (int m = 0; m < merchants; ++m) {
        const bool human = std::find(humans.begin(), humans.end(), m) != humans.end();
        w.AddMerchant(0, human ? 0 : 1, 3, 4);
    }
    w.FinishSetup(0);
    w.setupPhase = 0;
    // Written after the setup, so whatever it left in the flags is gone and the tests can compare
    // whole words against kUnknown.
    for (int t = 0; t < towns; ++t) w.GetTown(t)->situation = kUnknown;
    return state;
}

// The start of the next day, with the history's step.
void NextDay(CWorld& w) {
    // The clock moves first because the step files the towns' flags under the day the clock then
    // shows. Stepping before moving it would write over the day already recorded.
    w.tick += kTicksPerDay;
    w.history.DailyStep(w);
}

std::vector<uint8_t> HistoryBytes(const CTownInfoHistory& h) {
    ByteWriter out;
    h.Save(out);
    return out.Take();
}

TEST(TownInfoHistory, KnowledgeIsFreshAtTheOfficesAndAgesWithTheWay) {
    auto state = HistoryWorld(4, 3, {0, 2});
    CWorld& w = state->world;
    // The merchant comes first and the town second; merchant 2 gets no office, so he serves as the
    // contrast below.
    w.FindKontor(0, 0, true);
    w.SetTownDistance(0, 1, 40);  // 40 >> 4 = 2: three days
    w.SetTownDistance(0, 2, 200); // 12: thirteen days
    // A human needs two steps before his offices count: the first gives him a slot with every
    // delay at 15, the second works the delays out.
    NextDay(w);                   // both humans are taken up, knowing nothing yet
    EXPECT_EQ(w.history.GetLocalDelay(0, 0), 15);
    NextDay(w);
    // A delay is the distance shifted right by four, plus one, and at most 15. Town 3 is still 255
    // away: 255 >> 4 = 15, plus one is 16, cut to 15. The office's own town is 0.
    const uint8_t expected[4] = {0, 3, 13, 15};
    for (uint32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(w.history.GetLocalDelay(t, 0), expected[t]) << "town " << t;
        EXPECT_EQ(w.history.GetLocalDelay(t, 2), 15) << "without an office or a visit, town " << t;
    }
    EXPECT_EQ(w.history.GetLocalDelay(0, 1), 15) << "a computer merchant is not tracked";

    // A siege laid on town 1 reaches the office's owner three days late,
    // and the town of his office at once.
    w.GetTown(0)->situation = kUnknown | TownSituation::kEpidemic;
    w.GetTown(1)->situation = kUnknown | TownSituation::kSiege;
    // Day 0 is the first step that records the siege. With a delay of 3, day 2 still reads the day
    // before it, and day 3 reads day 0. Sixteen rounds are needed to reach day 15, when a delay of
    // 15 first reads day 0 too.
    for (int day = 0; day < 16; ++day) {
        NextDay(w);
        EXPECT_EQ(w.history.GetKnownFlags(w, 0, 0), kUnknown | TownSituation::kEpidemic) << "day " << day;
        const bool heard = day >= 3;
        EXPECT_EQ(w.history.GetKnownFlags(w, 1, 0) & TownSituation::kSiege, heard ? TownSituation::kSiege : 0u)
            << "day " << day;
        // The other human hears of it when the day he reads is 15 days old.
        EXPECT_EQ((w.history.GetKnownFlags(w, 1, 2) & TownSituation::kSiege) != 0, day >= 15) << "day " << day;
    }
}

TEST(TownInfoHistory, TheShortageComesFromTheDayReadOtherFlagsMustStillHold) {
    struct Case {
        const char* name;
        // `then` is recorded by the history, `now` is what holds when the question is asked,
        // `known` is the answer to the merchant, and `recorded` is the word kept for the old day,
        // which `now` must not alter.
        uint32_t then, now, known, recorded;
    };
    constexpr uint32_t kSiege = TownSituation::kSiege | kUnknown;
    constexpr uint32_t kNoGood = 24u << TownSituation::kShortageGoodShift;
    // The answer takes the shortage and its good from the old day alone, while another flag must
    // be set both then and now. So a lifted siege is dropped and a new fire is not yet heard of,
    // but a shortage that has ended is still reported.
    const Case cases[] = {
        {"a siege lifted since", kSiege, kUnknown, kUnknown, kSiege},
        {"a siege still laid", kSiege, kSiege, kSiege, kSiege},
        {"a fire that broke out since", kUnknown, TownSituation::kFire | kUnknown, kUnknown, kUnknown},
        {"an old shortage over now", kShortageOf5, kUnknown, kShortageOf5, kShortageOf5},
        {"no shortage then, one now", kUnknown, kShortageOf5, kUnknown, kUnknown},
        {"a field naming no good keeps no flag", TownSituation::kShortage | kNoGood, kUnknown, kNoGood, kNoGood},
    };
    for (const Case& c : cases) {
        // The list names merchant 1, who does not exist with a count of one, so merchant 0 is a
        // computer merchant and the world has no human.
        auto state = HistoryWorld(2, 1, {1});
        CWorld& w = state->world;
        CTown& town = *w.GetTown(1);
        town.situation = c.then;
        NextDay(w);
        town.situation = kUnknown;
        // Fifteen further steps make the first record exactly 15 days old. One more would
        // overwrite it, since the history holds 16 days.
        for (int day = 0; day < 15; ++day) NextDay(w);
        // Set after the last step, so this value is in no recorded day and can act only as the
        // present state.
        town.situation = c.now;
        // Merchant 0 is a computer merchant: he reads the oldest day.
        EXPECT_EQ(w.history.GetKnownFlags(w, 1, 0), c.known) << c.name;
        // The clock shifted right by eight is the day's number, and days share 16 places in turn.
        // Today plus one therefore falls on the place written 15 days ago, the oldest, which the
        // next step will overwrite.
        EXPECT_EQ(w.history.GetDayFlags(1, (w.tick >> 8) + 1), c.recorded) << c.name;
    }
}

TEST(TownInfoHistory, AShipPuttingInMakesItsTownAndTheNeighboursKnown) {
    auto state = HistoryWorld(4, 2, {0});
    CWorld& w = state->world;
    w.SetTownDistance(2, 3, 17); // one day's way: 2 days late
    w.SetTownDistance(2, 0, 90); // 5: 6 days late
    // This gives merchant 0 his slot, so that there are delays for the visit to lower.
    NextDay(w);
    MarkTownVisited(*state, 2, 0);
    MarkTownVisited(*state, 2, 1); // a computer merchant's ship: nothing
    // The visit works like an office for that day: 90 >> 4 = 5 gives 6 for town 0, 17 >> 4 = 1
    // gives 2 for town 3. Town 1 is 255 away and stays at 15.
    const uint8_t expected[4] = {6, 15, 0, 2};
    for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(w.history.GetLocalDelay(t, 0), expected[t]) << "town " << t;
    MarkTownVisited(*state, 4, 0); // no such town
    MarkTownVisited(*state, 200, 0);
    // A day on, everything is a day older.
    NextDay(w);
    // With no office to renew them the delays grow by one a day, and town 1 stays at the limit of
    // 15.
    const uint8_t older[4] = {7, 15, 1, 3};
    for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(w.history.GetLocalDelay(t, 0), older[t]) << "town " << t;
}

TEST(TownInfoHistory, EightHumansAreTrackedAndAMerchantWhoIsNoLongerHumanLeaves) {
    // Twelve merchants, 1 and 5 computer merchants: ten humans.
    auto state = HistoryWorld(3, 12, {0, 2, 3, 4, 6, 7, 8, 9, 10, 11});
    CWorld& w = state->world;
    NextDay(w);
    // Slots are given out in the order of the merchants' numbers, passing over 1 and 5. Humans 10
    // and 11 find all eight taken.
    const int tracked[8] = {0, 2, 3, 4, 6, 7, 8, 9};
    for (int s = 0; s < 8; ++s) EXPECT_EQ(w.history.SlotMerchant(s), tracked[s]) << "slot " << s;
    EXPECT_EQ(w.history.GetLocalDelay(0, 10), 15);

    w.FindKontor(10, 1, true);
    // Any merchant counts as human only while this is 0. The change alone does not free his slot,
    // as the size and slot checks before the next step show.
    w.GetMerchant(3)->computerFlags = 1;
    // Saving frees nothing: the slot waits for the day's step.
    const size_t size = w.history.GetSaveSize();
    EXPECT_EQ(size, CTownInfoHistory::kFixedSaveSize + 8 * CTownInfoHistory::kSlotSaveSize);
    EXPECT_EQ(HistoryBytes(w.history), HistoryBytes(w.history));
    EXPECT_EQ(w.history.SlotMerchant(2), 3);
    NextDay(w);
    EXPECT_EQ(w.history.SlotMerchant(2), 10) << "the freed slot goes to the next human";
    // Merchant 10 already has an office in town 1, yet the step that hands him the slot leaves 15
    // there; the office counts from the following step.
    EXPECT_EQ(w.history.GetLocalDelay(1, 10), 15) << "a new slot knows nothing before its first day";
    EXPECT_EQ(w.history.GetLocalDelay(0, 3), 15);
    NextDay(w);
    EXPECT_EQ(w.history.GetLocalDelay(1, 10), 0);
}

TEST(TownInfoHistory, ANewGameRecordsTheTownsAsTheyAreWithoutShortage) {
    auto state = HistoryWorld(3, 2, {0});
    CWorld& w = state->world;
    NextDay(w);
    w.GetTown(1)->situation = TownSituation::kFire | kShortageOf5;
    // Reset frees the slots and fills all 16 days with the towns' present flags, leaving out the
    // shortage, so even the oldest day has something to read.
    w.history.Reset(w);
    EXPECT_EQ(w.history.SlotMerchant(0), CTownInfoHistory::kFreeSlot);
    for (uint32_t day = 0; day < 16; ++day) {
        EXPECT_EQ(w.history.GetDayFlags(1, day), TownSituation::kFire | kUnknown);
        EXPECT_EQ(w.history.GetDayFlags(3, day), kUnknown) << "a town not in play knows no shortage";
    }
    // The clock's own day start runs the step.
    AdvanceTime(*state, w.tick + kTicksPerDay);
    EXPECT_EQ(w.history.SlotMerchant(0), 0);
}

// A history of four tracked humans with days behind them.
std::unique_ptr<CGameState> FourPlayers() {
    auto state = HistoryWorld(5, 6, {0, 2, 3, 5});
    CWorld& w = state->world;
    // Distances of 16 * (a + b) make the delay a + b + 1: from the office in town 1 to town 4 it
    // is 80 >> 4 = 5, plus one, 6. The largest is 112, which fits the byte.
    for (uint32_t a = 0; a < 5; ++a)
        for (uint32_t b = 0; b < 5; ++b) w.SetTownDistance(a, b, static_cast<uint8_t>(a == b ? 0 : 16 * (a + b)));
    w.FindKontor(0, 1, true);
    w.FindKontor(3, 4, true);
    // Twenty steps go once round the 16 recorded days and on, so no day from before the loop is
    // left, and the changing flags make the days differ.
    for (int day = 0; day < 20; ++day) {
        w.GetTown(uint32_t(day) % 5)->situation = kUnknown ^ (uint32_t(day) << 3);
        NextDay(w);
    }
    MarkTownVisited(*state, 2, 5);
    return state;
}

TEST(TownInfoHistory, SavedLoadedAndSavedAgainGivesTheSameBytes) {
    auto state = FourPlayers();
    const CTownInfoHistory& h = state->world.history;
    const std::vector<uint8_t> bytes = HistoryBytes(h);
    ASSERT_EQ(bytes.size(), CTownInfoHistory::kFixedSaveSize + 4 * CTownInfoHistory::kSlotSaveSize);
    EXPECT_EQ(h.GetSaveSize(), bytes.size());

    CTownInfoHistory back;
    ByteReader r(bytes);
    // The number of merchants is passed in because the block holds merchant numbers, which Load
    // checks against it.
    ASSERT_TRUE(back.Load(r, kSaveVersion, state->world.GetMerchantCount()));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(HistoryBytes(back), bytes);
    for (uint32_t t = 0; t < 5; ++t)
        for (uint32_t m = 0; m < 6; ++m) {
            // The world is passed as well, since the answer depends on the towns' present flags,
            // which the history's own block does not hold.
            EXPECT_EQ(back.GetKnownFlags(state->world, t, m), h.GetKnownFlags(state->world, t, m));
            EXPECT_EQ(back.GetLocalDelay(t, m), h.GetLocalDelay(t, m));
        }

    // Inside the world's block as well.
    ByteWriter world;
    state->world.Save(world);
    CWorld loaded;
    ByteReader wr(world.Data());
    std::string error;
    ASSERT_TRUE(loaded.Load(wr, kSaveVersion, &error)) << error;
    EXPECT_EQ(HistoryBytes(loaded.history), bytes);
}

TEST(TownInfoHistory, ADamagedBlockIsRefusedAndChangesNothing) {
    auto state = FourPlayers();
    const std::vector<uint8_t> good = HistoryBytes(state->world.history);
    // The fixed part ends with one byte for each slot, the number of its merchant; the delays of
    // the taken slots follow.
    constexpr size_t kPlayersAt = CTownInfoHistory::kFixedSaveSize - CTownInfoHistory::kSlots;
    auto patched = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The slots hold merchants 0, 2, 3 and 5 of six. So 6 is one too high, 0 in slot 1 repeats
    // slot 0, and 4 in the free slot 6 is a valid merchant but calls for delays that the block
    // does not have.
    const Case cases[] = {
        {"a player who is no merchant", patched(kPlayersAt + 1, 6)},
        {"one merchant in two slots", patched(kPlayersAt + 1, 0)},
        {"a delay beyond the oldest day", patched(CTownInfoHistory::kFixedSaveSize + 41, 16)},
        {"cut inside the days", {good.begin(), good.begin() + 1000}},
        {"cut inside a player's delays", {good.begin(), good.end() - 1}},
        {"a slot taken without its delays", patched(kPlayersAt + 6, 4)},
    };
    for (const Case& c : cases) {
        // The copy starts with the good contents, so a Load that wrote anything before finding the
        // damage would show in the bytes compared below.
        CTownInfoHistory h = state->world.history;
        ByteReader r(c.bytes);
        EXPECT_FALSE(h.Load(r, kSaveVersion, state->world.GetMerchantCount())) << c.name;
        EXPECT_EQ(HistoryBytes(h), good) << c.name;
    }

    // In the world's block the whole load fails with the history's message.
    ByteWriter world;
    state->world.Save(world);
    std::vector<uint8_t> image = world.Take();
    size_t places = 0;
    for (int i = 0; i < kForeignPlacesInPlay; ++i) places += state->world.foreignPlaces[i].GetSaveSize();
    // Counted from the end of the image: two last bytes, the foreign places before them, and the
    // history before those. The comparison below stops the test if anything is added behind the
    // history.
    const size_t historyAt = image.size() - 2 - places - good.size();
    ASSERT_TRUE(std::equal(good.begin(), good.end(), image.begin() + long(historyAt)));
    image[historyAt + kPlayersAt] = 200;
    CWorld loaded;
    ByteReader r(image);
    std::string error;
    EXPECT_FALSE(loaded.Load(r, kSaveVersion, &error));
    EXPECT_EQ(error, "The saved town history is damaged.");
}

// Six towns, four human merchants (0, 2, 3, 5) among six, the computer
// merchants' offices of a new game; each day one human's ship puts in
// somewhere, and on day 200 merchant 3 leaves the humans' ranks.
std::unique_ptr<CGameState> KnowledgeWorld() {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    test::MakeTownWorld(*state, 6, 6);
    for (uint16_t m : {2, 3, 5}) state->world.GetMerchant(m)->computerFlags = 0;
    for (uint32_t a = 0; a < 6; ++a)
        for (uint32_t b = 0; b < 6; ++b) state->world.SetTownDistance(a, b, static_cast<uint8_t>(20 * (a + b) + 7));
    return state;
}

void PlayKnowledgeDays(CGameState& state, int days) {
    constexpr uint16_t kHumans[4] = {0, 2, 3, 5};
    for (int d = 0; d < days; ++d) {
        AdvanceTime(state, state.world.tick + kTicksPerDay);
        // Nothing here reads the outbox, so it is emptied daily instead of growing through the
        // run.
        state.outbox.clear();
        // Counted from the world's own start and not from `d`, so a second call, or a loaded game,
        // carries on the same sequence. After 120 days the next is 121: merchant 2 puts in at town
        // 121 % 6 = 1.
        const uint32_t played = (state.world.tick - state.world.startTick) / kTicksPerDay;
        MarkTownVisited(state, played % 6, kHumans[played % 4]);
        if (played == 200) state.world.GetMerchant(3)->computerFlags = 1;
    }
}

TEST(TownInfoHistory, AYearOfKnowledgeRunsTheSameTwice) {
    test::InDataFolder here;
    uint64_t hashes[2] = {};
    for (uint64_t& hash : hashes) {
        auto state = KnowledgeWorld();
        PlayKnowledgeDays(*state, 365);
        const CTownInfoHistory& h = state->world.history;
        EXPECT_EQ(h.SlotMerchant(0), 0);
        // Slots 0 to 3 went to merchants 0, 2, 3 and 5. No fifth human waits, so the slot stays
        // free, and the save holds three sets of delays instead of four.
        EXPECT_EQ(h.SlotMerchant(2), CTownInfoHistory::kFreeSlot) << "merchant 3 left";
        EXPECT_EQ(h.GetSaveSize(), CTownInfoHistory::kFixedSaveSize + 3 * CTownInfoHistory::kSlotSaveSize);
        hash = test::HashState(*state);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(TownInfoHistory, ASavedGameGoesOnKnowingWhatTheRunningOneKnows) {
    test::InDataFolder here;
    auto state = KnowledgeWorld();
    PlayKnowledgeDays(*state, 120);
    auto loaded = test::ReloadedGame(*state);
    ASSERT_NE(loaded, nullptr);
    // The hundred days run from 121 to 220 and so pass day 200, when merchant 3 leaves; both games
    // must free his slot alike after the loading.
    PlayKnowledgeDays(*state, 100);
    PlayKnowledgeDays(*loaded, 100);
    EXPECT_TRUE(test::SavedGameImage(*loaded) == test::SavedGameImage(*state));
    EXPECT_EQ(HistoryBytes(loaded->world.history), HistoryBytes(state->world.history));
}

} // namespace
