// Weddings as the event queue runs them: the matchmaker's letters and
// waits, the candidate's letter, and the wedding with its dowry and feast.

#include "rules/EventDispatch.h"
#include "rules/Weddings.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kDay = kTicksPerDay;

// Stands in for the game's view and records each picture call instead of drawing it. The two text
// arguments are dropped, so a test compares only the kind and the two numbers.
struct EventPictures : IGameView {
    void ShowEventPicture(int kind, int a, int b, std::string_view, std::string_view) override { shown.push_back({kind, a, b}); }
    std::vector<std::array<int, 3>> shown;
};

// A test queues an event with Add, fills its parameters through Ev, runs DispatchEvents at the
// world's tick and then reads the outcome from the merchants, the letters and the event's own
// slot. Time stands still unless the test moves the tick itself.
class Weddings : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        for (uint8_t t = 0; t < 10; ++t) state.world.AppendTown(t, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.AddMerchant(1, 1, 3, 4); // computer
        state.world.AddMerchant(2, 0, 3, 4); // human
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        // All three start unmarried, with -1 for no tick and 0xFF for no town, and worth far more
        // than the 10,000 the matchmaker asks for. A test then spoils one condition at a time.
        for (uint16_t m = 0; m < 3; ++m) {
            CMerchant& x = *state.world.GetMerchant(m);
            x.companyValue = 300000;
            x.spouseTown = 0xFF;
            x.spouseBirthTick = -1;
            x.marriageTick = -1;
        }
        // The view is reached through a global pointer, and this one is a member that dies with
        // the fixture. TearDown must put the old pointer back or later code would call a dead
        // object.
        previous = SetGameView(&view);
    }
    void TearDown() override { SetGameView(previous); }

    // Gives back the index, not a reference, so a test can look at the slot again after the
    // dispatch and see its new due tick or that it was freed. Parameters the caller leaves alone
    // read as zero.
    uint16_t Add(uint16_t type, uint32_t due) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(i);
        e.type = type;
        e.params.fill(0);
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }

    // Due at the current tick, so the next dispatch runs him. The three seeds differ, so a
    // letter's field shows which one it came from. His counter starts at zero through Add.
    uint16_t Matchmaker() {
        const uint16_t i = Add(EREIGNIS_WERBER, state.world.tick);
        Ev(i).SetU16At(matchmaker::kSeedA, 7);
        Ev(i).SetU16At(matchmaker::kSeedB, 11);
        Ev(i).SetU16At(matchmaker::kSeedC, 13);
        return i;
    }

    // Returns copies, so a result keeps its contents when later dispatches change the pool.
    std::vector<CLetter> LettersOf(int owner, uint8_t type) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner))
            if (state.letters.GetLetter(i)->type == type) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    CGameState state;
    EventPictures view;
    IGameView* previous = nullptr;
};

TEST_F(Weddings, TheMatchmakerWritesToSuitableUnmarriedHumansOnly) {
    // One below the limit of 10,000, so only merchant 0 is left to write to.
    state.world.GetMerchant(2)->companyValue = 9999;
    const uint16_t w = Matchmaker();
    const uint32_t now = state.world.tick;
    DispatchEvents(state, now);
    EXPECT_EQ(Ev(w).dueTick, now + 90 * kDay);
    const auto first = LettersOf(0, BRIEFSINN_WERBER_1STBRIEF);
    ASSERT_EQ(first.size(), 1u);
    // The first letter of the round: counter 1.
    EXPECT_EQ(first[0].key, 7 % 10);
    // The check for an empty name list keeps the test from dividing by zero.
    EXPECT_EQ(first[0].U16At(8), state.names.MaleCount() ? 11 % state.names.MaleCount() : 0);
    // The sum runs from 3000 to 8000 in whole thousands. With the tick's low three bits at 5, 35
    // mod 6 is 5, plus 3 makes 8000.
    EXPECT_EQ(first[0].U16At(12), ((now & 7) * 7 % 6 + 3) * 1000);
    EXPECT_EQ(first[0].U16At(14), state.world.dayOfYear + 14);
    EXPECT_EQ(Ev(w).U8At(matchmaker::kCounter), 1);
    EXPECT_TRUE(LettersOf(1, BRIEFSINN_WERBER_1STBRIEF).empty()) << "a computer merchant";
    EXPECT_TRUE(LettersOf(2, BRIEFSINN_WERBER_1STBRIEF).empty()) << "worth less than 10,000";
}

TEST_F(Weddings, AnOpenFirstLetterMakesTheMatchmakerWait) {
    const uint16_t w = Matchmaker();
    DispatchEvents(state, state.world.tick);
    // 42 days later the letter is still open: he waits 100 days and writes
    // to nobody.
    state.world.tick += 42 * kDay;
    state.world.UpdateDate();
    // The first round had put him off by 90 days, so he is not yet due after 42. Writing the due
    // tick directly bypasses the queue's order, which is why Resort must follow before the
    // dispatch.
    Ev(w).dueTick = state.world.tick;
    state.events.Resort();
    const size_t before = LettersOf(0, BRIEFSINN_WERBER_1STBRIEF).size();
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(Ev(w).dueTick, state.world.tick + 100 * kDay);
    EXPECT_EQ(LettersOf(0, BRIEFSINN_WERBER_1STBRIEF).size(), before);
    // A hundred days later it is not: a new letter for each of the two
    // humans, counters 3 and 4.
    state.world.tick = Ev(w).dueTick;
    state.world.UpdateDate();
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(LettersOf(0, BRIEFSINN_WERBER_1STBRIEF).size(), before + 1);
    // The counter carries on between rounds: two letters in the first, none in the round he
    // waited, two more now.
    EXPECT_EQ(Ev(w).U8At(matchmaker::kCounter), 4);
}

TEST_F(Weddings, ANotoriousOrMarriedMerchantHearsNothing) {
    CMerchant& m = *state.world.GetMerchant(0);
    m.notoriety = 20 << 8;
    Matchmaker();
    DispatchEvents(state, state.world.tick);
    EXPECT_TRUE(LettersOf(0, BRIEFSINN_WERBER_1STBRIEF).empty());
    // Removes the first matchmaker, who is still queued for a later day. With notoriety back at
    // zero, only the marriage can keep the letter away in the second half.
    state.events.Clear();
    m.notoriety = 0;
    m.marriageTick = static_cast<int32_t>(state.world.tick - kDay);
    Matchmaker();
    DispatchEvents(state, state.world.tick);
    EXPECT_TRUE(LettersOf(0, BRIEFSINN_WERBER_1STBRIEF).empty());
}

TEST_F(Weddings, TheTownNoiseReadsNothingOfTownsNotInPlay) {
    CWorld& world = state.world;
    // Only the low four bits of each value count: 15 + 2 + 4 + 8 = 29, where the full values would
    // add up to 349.
    world.GetTown(0)->stock[4] = 0x1F;          // 15
    world.GetTown(3)->citizens[2] = 0x12;       // 2
    world.GetTown(7)->demandToday[3] = 0x24;    // 4
    world.GetTown(9)->satisfaction[2] = 0x0108; // 8
    EXPECT_EQ(MatchmakerNoise(world), 29);
    // With four towns, numbers 7 and 9 do not exist and must add nothing, which leaves 3 + 5 = 8
    // from towns 0 and 3.
    CWorld small;
    small.Clear(1300 * kTicksPerYear);
    for (uint8_t t = 0; t < 4; ++t) small.AppendTown(t, 0, state.names);
    small.GetTown(0)->stock[4] = 3;
    small.GetTown(3)->citizens[2] = 5;
    EXPECT_EQ(MatchmakerNoise(small), 8);
}

TEST_F(Weddings, TheCandidatesLetterNamesABrideOrAGroom) {
    // Both passes share one state and the letters are not cleared between them, so the second pass
    // relies on the front letter being the new one.
    for (uint8_t male : {1, 0}) {
        SCOPED_TRACE(int(male));
        state.world.GetMerchant(0)->isMale = male;
        const uint16_t i = Add(EREIGNIS_NEUEBRAUT, state.world.tick);
        CEvent& e = Ev(i);
        e.SetU16At(candidate::kSeed, 7); // c mod 3 = 1, (c / 3) mod 5 = 2
        e.SetU16At(candidate::kFirstNameSeed, 1000);
        e.SetU16At(candidate::kFamilySeed, 2000);
        e.SetU8At(candidate::kTownSeed, 23);
        e.SetU8At(candidate::kMerchant, 0);
        e.SetU8At(candidate::kKey, 4);
        e.SetU8At(candidate::kPassedA, 9);
        e.SetU8At(candidate::kPassedB, 8);
        DispatchEvents(state, state.world.tick);
        // Unlike the matchmaker, who is put off to a later day, this event runs once and frees its
        // slot.
        EXPECT_EQ(Ev(i).type, kFreeEventType);
        const auto letters = LettersOf(0, BRIEFSINN_WERBER_2NDBRIEF);
        ASSERT_FALSE(letters.empty());
        const CLetter& l = letters.front();
        EXPECT_EQ(l.key, 4);
        EXPECT_EQ(l.U8At(8), 9);
        EXPECT_EQ(l.U8At(9), 8);
        EXPECT_EQ(l.U8At(10), 1);
        EXPECT_EQ(l.U8At(11), 3);
        EXPECT_EQ((l.U8At(12) & 0x80) != 0, male == 1);
        // Trait 7 of the table.
        EXPECT_EQ(l.U8At(14), male ? 14 : 16);
        EXPECT_EQ(l.U8At(15), 14);
    }
}

// ---------------------------------------------------------------------------
// The wedding.

class Wedding : public Weddings {
protected:
    void SetUp() override {
        // Must come first, since it lays out the towns and merchants used below.
        Weddings::SetUp();
        state.seat.localMerchant = 0;
        CKontor& office = *state.world.FindKontor(0, 0, true);
        office.buildDays = 0;
    }
    // Ships of the given capacities for merchant 0 in town 1.
    void GiveShips(std::initializer_list<int32_t> capacities) {
        for (int32_t c : capacities) {
            uint16_t index = 0xFFFF;
            CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, 1, ShipKind::InPort);
            ASSERT_NE(s, nullptr);
            CMerchant& m = *state.world.GetMerchant(0);
            s->owner = 0;
            s->town = 1;
            s->capacity = c;
            // Each ship goes in at the head of the owner's chain. The old head has to be saved
            // here before firstShip changes, or the ship would point to itself.
            s->nextOfOwner = m.firstShip;
            m.firstShip = index;
        }
    }
    uint16_t WeddingEvent(uint8_t standing) {
        const uint16_t i = Add(EREIGNIS_SPIELERHEIRAT, state.world.tick);
        CEvent& e = Ev(i);
        // In days, 7300 in all. The wedding turns it into a birth tick that far before now, and
        // the news gives the age as 20.
        e.SetU16At(wedding::kAgeDays, 20 * 365);
        e.SetU8At(wedding::kDowryGoods, 0x30); // grain and beer
        e.SetU8At(wedding::kTraitA, 2);
        e.SetU8At(wedding::kFirstName, 0x85);
        e.SetU8At(wedding::kFamilyName, 6);
        e.SetU8At(wedding::kTown, 4);
        e.SetU8At(wedding::kStanding, standing);
        e.SetU8At(wedding::kTraitB, 1);
        e.SetU8At(wedding::kMerchant, 0);
        return i;
    }
    // Follows the owner's chain, so the newest ship comes first. GiveShips puts the merchant's own
    // ships in town 1 and the spouse comes from town 4, so asking for town 4 yields just the
    // dowry. The pointers lead into the ship pool and must not be used after it is cleared.
    std::vector<const CShip*> ShipsIn(uint8_t town) const {
        std::vector<const CShip*> out;
        state.ships.Ships().ForEachInChain(state.world.GetMerchant(0)->firstShip, &CShip::nextOfOwner,
                                           [&](uint16_t, const CShip& s) {
                                               if (s.town == town) out.push_back(&s);
                                           });
        return out;
    }
};

TEST_F(Wedding, EightPointsOfCapacityBringAClassOneAndAClassZeroShip) {
    // Together 320000, which at 40000 a point makes the eight points.
    GiveShips({120000, 120000, 80000});
    const uint16_t i = WeddingEvent(0);
    const uint32_t now = state.world.tick;
    DispatchEvents(state, now);
    EXPECT_EQ(Ev(i).type, kFreeEventType);

    const CMerchant& m = *state.world.GetMerchant(0);
    EXPECT_EQ(m.marriageTick, static_cast<int32_t>(now));
    EXPECT_EQ(m.spouseBirthTick, static_cast<int32_t>(now - 20 * 365 * kDay));
    EXPECT_EQ(m.spouseTown, 4);
    EXPECT_EQ(m.spouseFirstName, 0x85);

    const auto dowry = ShipsIn(4);
    ASSERT_EQ(dowry.size(), 2u);
    // The newest ship heads the fleet list: class 0 after class 1.
    EXPECT_EQ(dowry[0]->shipClass, 0);
    EXPECT_EQ(dowry[1]->shipClass, 1);
    EXPECT_EQ(dowry[0]->crew, 5);
    EXPECT_EQ(dowry[1]->crew, 8);
    for (const CShip* s : dowry) {
        // The factor is 20, so the hull is about 20/32 of its maximum. The division comes first
        // and drops the remainder: a maximum of 100 gives 3 * 20 = 60, not 62.
        EXPECT_EQ(s->hull, s->maxHull / 32 * ((0 - 1) * 3 + 23));
        EXPECT_GT(s->cargo[0], 0) << "grain";
        EXPECT_LE(s->cargo[0], s->capacity / 2);
        EXPECT_EQ(s->cargo[0] % 2000, 0);
        EXPECT_EQ(s->cargo[3] % 200, 0);
    }

    const auto news = LettersOf(-2, 35);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].U16At(10), 0x85 * 256 + 6);
    EXPECT_EQ(news[0].U16At(14), 20);
    const auto letter = LettersOf(0, 37);
    ASSERT_EQ(letter.size(), 1u);
    EXPECT_EQ(letter[0].U16At(8), 1);
    EXPECT_EQ(letter[0].U16At(10), 0);
    // Counts the load of the class 1 ship, the older of the two, in units of 200. A load of 4000
    // and 600 would give 23.
    EXPECT_EQ(letter[0].U16At(12), (dowry[1]->cargo[0] + dowry[1]->cargo[3]) / 200);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], (std::array<int, 3>{14, 0, 0x85 * 256 + 6}));
    // The feast followed in the same run.
    EXPECT_EQ(LettersOf(0, 36).size(), 1u);
}

TEST_F(Wedding, AMarriedMerchantsSecondWeddingEndsWithoutEffect) {
    GiveShips({40000});
    WeddingEvent(0);
    DispatchEvents(state, state.world.tick);
    ASSERT_EQ(ShipsIn(4).size(), 1u);
    const int32_t married = state.world.GetMerchant(0)->marriageTick;

    // A day later, a second wedding that took effect would leave a different marriage tick, so the
    // comparison below can tell.
    state.world.tick += kDay;
    const uint16_t second = WeddingEvent(9);
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(Ev(second).type, kFreeEventType);
    EXPECT_EQ(ShipsIn(4).size(), 1u);
    EXPECT_EQ(state.world.GetMerchant(0)->marriageTick, married);
    EXPECT_EQ(LettersOf(0, 37).size(), 1u);
}

TEST_F(Wedding, DowryClassesFollowTheFleetsCapacity) {
    struct Case {
        int32_t capacity;
        uint8_t standing;
        std::vector<int> classes; // newest first
    };
    // At 40000 a point, 5, 6 and 7 points bring one ship of class 0, 1 and 2, while 10 and 20
    // points bring two ships. Standing 4 lowers 400000 to the result of 240000, as ten points less
    // four would.
    const Case cases[] = {
        {200000, 0, {0}},    {240000, 0, {1}},    {280000, 0, {2}},
        {400000, 0, {0, 2}}, {800000, 0, {1, 2}}, {400000, 4, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        state.events.Clear();
        state.ships.Clear();
        // Each case needs an unmarried merchant, because a second wedding has no effect. The chain
        // head is reset too, since clearing the pool leaves it naming a ship that is gone.
        CMerchant& m = *state.world.GetMerchant(0);
        m.firstShip = 0xFFFF;
        m.spouseTown = 0xFF;
        m.spouseBirthTick = -1;
        m.marriageTick = -1;
        GiveShips({c.capacity});
        WeddingEvent(c.standing);
        DispatchEvents(state, state.world.tick);
        std::vector<int> classes;
        for (const CShip* s : ShipsIn(4)) classes.push_back(s->shipClass);
        EXPECT_EQ(classes, c.classes);
    }
}

} // namespace
