// Council sessions, special levies and league grievances: the council's
// pool and the computer councillors' yes share by subject, a session run
// through its day, the levy's split among the office owners and the debts
// of those who cannot pay, the grievance it raises, and the grievance's
// course with a human alderman and without one.

#include "VoteKit.h"

#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "world/Kontor.h"
#include "world/LeagueVoters.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The first three are letter types that the tests pass to LettersOf, and so is kDietCalled, the
// announcement of a called diet. A type that differs from what the rules write gives an empty
// list, so size checks come before the letters are indexed.
constexpr uint8_t kSessionLetter = 107;
constexpr uint8_t kLevyLetter = 108;
constexpr uint8_t kGrievanceLetter = 119;
constexpr uint8_t kDietCalled = 120;

// A year has 365 days and a day 256 ticks, so DayTick(1300, 90) is (474,500 + 90) * 256 =
// 121,495,040. Ticks 0 to 255 stay within the day, while 256 or more run into the next one. The
// low byte of the result is therefore the tick of the day, which the masks and same-day checks
// below rely on.
uint32_t DayTick(uint32_t year, uint32_t day, uint32_t tick = 0) { return (year * 365 + day) * 256 + tick; }

class CouncilSessions : public VoteWorld {
protected:
    // The base SetUp has to run first, since AddTowns works on the state it prepares. Tests that
    // call Reset inside a loop add their four towns again themselves.
    void SetUp() override {
        VoteWorld::SetUp();
        AddTowns(4);
    }
    // The clock is set to the due tick, so RunTo(state.world.tick) straight afterwards handles
    // just the opening of the session. Details a subject needs, such as a proposed rate or an
    // amount, must be written into the event before that call, because the opening already splits
    // the computer votes.
    uint16_t AddSession(uint8_t town, uint8_t subject, uint32_t due = DayTick(1300, 90)) {
        state.world.tick = due;
        const uint16_t i = AddEvent(EREIGNIS_STADTRATSSITZUNG, due);
        Ev(i).SetU8At(councilvote::kTown, town);
        Ev(i).SetU8At(councilvote::kSubject, subject);
        Ev(i).SetU8At(councilvote::kProposer, 0xFF);
        return i;
    }
};

TEST_F(CouncilSessions, TheCouncilsPoolLosesTheMerchantsSeatsAndTheHumansVotes) {
    const uint16_t human = AddHuman(1, 2);
    const uint16_t a = AddComputer(1), b = AddComputer(2);
    CTown& town = *state.world.GetTown(2);
    state.world.GetMerchant(human)->townRank[2] = 6;
    // Two seats carry a merchant's mark and cost the pool one vote each. The human costs it three,
    // leaving 22 - 2 - 3 = 17. The marks 0xFF and 0xFC name no merchant and take nothing away.
    town.councilMarks = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0xFF, 0xFC};
    const uint16_t i = AddSession(2, councilvote::kGuards);
    // Only the opening is run here, so the votes counted below are still to come. The session then
    // stays in the queue and moves its own due tick to tick 4 of the same day instead of ending.
    RunTo(state.world.tick);
    EXPECT_EQ(Ev(i).U8At(councilvote::kYesToCome) + Ev(i).U8At(councilvote::kNoToCome), 22 - 2 - 3);
    EXPECT_EQ(Ev(i).U8At(councilvote::kVoterMask), HumanVoterBit(state.world, human));
    EXPECT_EQ(NoticesOfKind(32), 1);
    EXPECT_EQ(Ev(i).dueTick, DayTick(1300, 90, 4));
}

// With nobody on the council but the computer councillors the pool is 22.
TEST_F(CouncilSessions, TheComputerYesShareFollowsTheSubject) {
    // Each share is taken of 22 votes and rounded down: 90 % is 19.8 and gives 19, 20 % is 4.4 and
    // gives 4, 482/1024 is 10.35 and gives 10, 17 % is 3.74 and gives 3, and 10 % is 2.2 and gives
    // 2.
    struct Case {
        const char* name;
        uint8_t subject;
        std::function<void(CTown&, CEvent&)> setUp;
        uint8_t yes;
    } cases[] = {
        {"a lower tax rate: 90 %", councilvote::kTaxRate,
         [](CTown& t, CEvent& e) { t.SetTaxRate(10); e.SetU8At(councilvote::kProposedRate, 5); }, 19},
        {"20 from 10: (40 x 5 x 10) / 10000 = 20 %", councilvote::kTaxRate,
         [](CTown& t, CEvent& e) { t.SetTaxRate(10); e.SetU8At(councilvote::kProposedRate, 20); }, 4},
        {"a rate past 25 gets none", councilvote::kTaxRate,
         [](CTown& t, CEvent& e) { t.SetTaxRate(10); e.SetU8At(councilvote::kProposedRate, 30); }, 0},
        {"guards for 2,000 people at limit 10: 482/1024", councilvote::kGuards,
         [](CTown& t, CEvent&) { t.population = 2000; t.guardLimit = 10; }, 10},
        {"guards in a siege count the people twice: 90 %", councilvote::kGuards,
         [](CTown& t, CEvent&) { t.population = 2000; t.guardLimit = 10; t.situation |= TownSituation::kSiege; }, 19},
        {"guards for few people: 10 %", councilvote::kGuards,
         [](CTown& t, CEvent&) { t.population = 100; t.guardLimit = 10; }, 2},
        {"a levy of 120,000 on 10,000 people: 17 %", councilvote::kLevy,
         [](CTown& t, CEvent& e) { t.population = 10000; e.SetU32At(councilvote::kAmount, 120000); }, 3},
        {"a small levy: 90 %", councilvote::kLevy,
         [](CTown& t, CEvent& e) { t.population = 10000; e.SetU32At(councilvote::kAmount, 1000); }, 19},
        {"a pressing wall: 90 %", councilvote::kWall,
         [](CTown&, CEvent& e) { e.SetU8At(councilvote::kWallPressing, 1); }, 19},
    };
    for (const Case& c : cases) {
        Reset();
        AddTowns(4);
        const uint16_t i = AddSession(1, c.subject);
        // The case changes both the town and the waiting event, so it must run after AddSession
        // has made the event and before RunTo opens the session. Changes made later would come
        // after the split.
        c.setUp(*state.world.GetTown(1), Ev(i));
        RunTo(state.world.tick);
        EXPECT_EQ(Ev(i).U8At(councilvote::kYesToCome), c.yes) << c.name;
        // What the yes share loses by rounding falls to the no side, so the two add up to the
        // whole pool: 19 yes leave 3 no.
        EXPECT_EQ(Ev(i).U8At(councilvote::kNoToCome), 22 - c.yes) << c.name;
    }
}

TEST_F(CouncilSessions, AnUnknownSubjectEndsWithoutVoteOrLetter) {
    // The mayor is human on purpose. A session that ran its course would write to him, so his
    // empty letter list shows that no result was sent, and not merely that nobody was there to
    // read it.
    const uint16_t mayor = AddHuman(1, 6);
    state.world.GetTown(1)->mayor = static_cast<uint8_t>(mayor);
    const uint16_t i = AddSession(1, 4);
    RunTo(DayTick(1300, 91));
    EXPECT_FALSE(Pending(i));
    EXPECT_TRUE(LettersOf(mayor, kSessionLetter).empty());
    EXPECT_TRUE(view.notices.empty());
}

// A day of the council: the votes come in through the day, the merchant
// mayor hears the result, and what is carried is done.
TEST_F(CouncilSessions, ASessionRunsItsDayAndCarriesTheProposal) {
    struct Case {
        const char* name;
        uint8_t subject;
        uint8_t proposed;
        bool carried;
    } cases[] = {
        {"a lower tax rate is carried", councilvote::kTaxRate, 5, true},
        {"a rate past 25 is not", councilvote::kTaxRate, 30, false},
        {"a small levy is carried and levied the next day", councilvote::kLevy, 0, true},
        {"more guards", councilvote::kGuards, 0, true},
    };
    for (const Case& c : cases) {
        Reset();
        AddTowns(4);
        const uint16_t mayor = AddHuman(1, 6);
        CTown& town = *state.world.GetTown(1);
        town.mayor = static_cast<uint8_t>(mayor);
        town.SetTaxRate(10);
        // The same 100 people gave guards only a tenth of the votes in the table above, where the
        // limit stood at 10. Here the limit starts at 0, and that lets the guards case be carried.
        town.population = 100;
        town.guardLimit = 0;
        const uint16_t i = AddSession(1, c.subject);
        // Both details are written whatever the subject, since each subject reads its own. This
        // keeps the loop free of a branch, and the unused one does not disturb the case.
        Ev(i).SetU8At(councilvote::kProposedRate, c.proposed);
        Ev(i).SetU32At(councilvote::kAmount, 1000);
        // Tick 254 is the last at which the session may still be waiting, and tick 255, the last
        // of the day, closes it. Running to both ticks pins the closing to the exact tick.
        RunTo(DayTick(1300, 90, 254));
        ASSERT_TRUE(Pending(i)) << c.name;
        RunTo(DayTick(1300, 90, 255));
        EXPECT_FALSE(Pending(i)) << c.name;
        const std::vector<CLetter> letters = LettersOf(mayor, kSessionLetter);
        ASSERT_EQ(letters.size(), 1u) << c.name;
        // One 16-bit word holds both totals, with yes in the high byte and no in the low byte. A
        // result of 17 to 2 would be stored as 17 * 256 + 2 = 4354.
        const int yes = letters[0].U16At(12) >> 8, no = letters[0].U16At(12) & 0xFF;
        EXPECT_EQ(yes + no, 22 - 3) << c.name << ": the mayor's own three votes are his to cast";
        EXPECT_EQ(yes > no, c.carried) << c.name;
        EXPECT_EQ(letters[0].U16At(14), c.subject) << c.name;
        switch (c.subject) {
        case councilvote::kTaxRate:
            // The old rate sits in the high byte and the proposed one in the low byte, so 10 to 5
            // reads 2565. The word is the same whether the proposal passes or fails. Only the
            // town's own rate shows the outcome.
            EXPECT_EQ(letters[0].U16At(8), 10 * 256 + c.proposed) << c.name;
            EXPECT_EQ(town.TaxRate(), c.carried ? c.proposed : 10) << c.name;
            break;
        case councilvote::kGuards:
            EXPECT_EQ(town.guardLimit, 10) << c.name;
            break;
        default: {
            EXPECT_EQ(letters[0].U32At(8), 1000u) << c.name;
            // Only the levy case gets here. Carrying it collects nothing at once: the session
            // leaves the queue and a levy event with the same amount and town takes its place, due
            // later than the first tick of the next day.
            const std::vector<uint16_t> pending = state.events.PendingIndices();
            ASSERT_EQ(pending.size(), 1u) << c.name;
            EXPECT_EQ(Ev(pending[0]).type, EREIGNIS_BESONDERESTEUER) << c.name;
            EXPECT_EQ(Ev(pending[0]).U32At(speciallevy::kAmount), 1000u) << c.name;
            EXPECT_EQ(Ev(pending[0]).U8At(speciallevy::kTown), 1) << c.name;
            EXPECT_GT(Ev(pending[0]).dueTick, DayTick(1300, 91)) << c.name;
            break;
        }
        }
    }
}

// ---- Special levy ----

class SpecialLevy : public CouncilSessions {
protected:
    // An office of the merchant in town 1 of weight 1 + buildings + houses.
    void Office(uint16_t merchant, uint16_t buildings, uint16_t houses) {
        CKontor* office = state.world.FindKontor(merchant, 1, true);
        // A fatal assertion in a helper leaves only the helper, so the test itself would run on
        // without the office. The figures after it would then be wrong as a result of this
        // failure.
        ASSERT_NE(office, nullptr);
        office->buildingCount = buildings;
        office->houseCount = houses;
    }
    uint16_t Levy(int32_t amount) {
        // The clock stands at tick 7, not at the start of the day, so that the tests can tell a
        // date counted from the exact tick from one cut down to the day. The debts further down
        // use both.
        state.world.tick = DayTick(1300, 120, 7);
        const uint16_t i = AddEvent(EREIGNIS_BESONDERESTEUER, state.world.tick);
        Ev(i).SetI32At(speciallevy::kAmount, amount);
        Ev(i).SetU8At(speciallevy::kTown, 1);
        return i;
    }
    std::vector<CEvent> DebtsOf(uint16_t merchant) const { return state.events.ListDebtsOf(merchant); }
};

// Of 120,000, one half is split evenly, 30,000 to each owner. The other 60,000 go by weight, 1 for
// the bare office and 1 + 1 + 1 = 3 for the other, which makes 15,000 and 45,000. The shares are
// thus 45,000 and 75,000, and the town receives their sum.
TEST_F(SpecialLevy, OwnersPayHalfEvenlyAndHalfByWeight) {
    const uint16_t a = AddHuman(1, 3), b = AddHuman(1, 3);
    Office(a, 0, 0);
    Office(b, 1, 1);
    state.world.GetMerchant(a)->cash = 1000000;
    state.world.GetMerchant(b)->cash = 1000000;
    const int32_t treasury = state.world.GetTown(1)->treasury;
    Levy(120000);
    RunTo(state.world.tick);
    EXPECT_EQ(state.world.GetMerchant(a)->cash, 1000000 - 45000);
    EXPECT_EQ(state.world.GetMerchant(b)->cash, 1000000 - 75000);
    EXPECT_EQ(state.world.GetMerchant(b)->accounts[kAccOtherPayments], 75000);
    EXPECT_EQ(state.world.GetTown(1)->treasury, treasury + 120000);
    const std::vector<CLetter> letters = LettersOf(b, kLevyLetter);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].U32At(8), 75000u);
    EXPECT_EQ(letters[0].U32At(12), 120000u);
    EXPECT_TRUE(DebtsOf(a).empty());
    // An empty queue proves two things at once: the levy event removed itself after running, and
    // neither a debt nor a grievance followed it.
    EXPECT_EQ(state.events.PendingCount(), 0u) << "home-town owners raise no grievance";
}

// The only owner bears both halves, the whole 1,200,000. His 100,000 in cash go first and leave
// 1,100,000 owed. At no more than 250,000 a debt that needs five of them, since four cover only
// 1,000,000.
TEST_F(SpecialLevy, WhatAnOwnerCannotPayBecomesDebtsOfAtMost250000) {
    const uint16_t a = AddHuman(1, 3);
    Office(a, 0, 0);
    state.world.GetMerchant(a)->cash = 100000;
    Levy(1200000);
    RunTo(state.world.tick);
    EXPECT_EQ(state.world.GetMerchant(a)->cash, 0);
    const std::vector<CEvent> debts = DebtsOf(a);
    ASSERT_EQ(debts.size(), 5u);
    int64_t owed = 0;
    for (const CEvent& d : debts) {
        EXPECT_LE(d.I32At(8), 250000);
        EXPECT_EQ(d.U8At(16), 255) << "owed to the town";
        EXPECT_EQ(d.U8At(20), 1);
        // The debt falls due exactly seven days after the levy, tick 7 included, while the date
        // stored at offset 12 is cut to the start of the levy's day.
        EXPECT_EQ(d.dueTick, DayTick(1300, 127, 7));
        EXPECT_EQ(d.U32At(12), DayTick(1300, 120));
        owed += d.I32At(8);
    }
    EXPECT_EQ(owed, 1100000);
    const std::vector<CLetter> letters = LettersOf(a, kLevyLetter);
    ASSERT_EQ(letters.size(), 1u);
    // The top bit marks a share that was not paid in full. The lower 31 bits still hold the whole
    // share, not the part left owing, so a reader has to mask the bit off before using the sum.
    EXPECT_EQ(letters[0].U32At(8), 0x80000000u | 1200000u);
}

TEST_F(SpecialLevy, AQueueWithNoRoomTakesNoMoreDebts) {
    const uint16_t a = AddHuman(1, 3);
    Office(a, 0, 0);
    state.world.GetMerchant(a)->cash = 0;
    // Schedule returns null once the queue is full, and that ends the loop. The due tick lies so
    // far ahead that none of these fillers can run and free a place.
    while (state.events.Schedule(0xFFFFFFF0u)) {
    }
    CEvent levy;
    levy.type = EREIGNIS_BESONDERESTEUER;
    levy.SetI32At(speciallevy::kAmount, 1000000);
    levy.SetU8At(speciallevy::kTown, 1);
    // The full queue has no place for the levy either, so its handler is called directly with
    // kNoEvent as the index. The owner owes 1,000,000 and no debt can be stored. The call must
    // still return, and it must leave his cash at 0, not below.
    EXPECT_FALSE(OnBesonderesteuer(state, kNoEvent, levy));
    EXPECT_EQ(state.world.GetMerchant(a)->cash, 0);
    EXPECT_TRUE(DebtsOf(a).empty());
}

TEST_F(SpecialLevy, ALevyNeverPaysTheOwners) {
    const uint16_t a = AddHuman(1, 3);
    Office(a, 0, 0);
    state.world.GetMerchant(a)->cash = 5000;
    // A negative amount would turn each share into a payment to the owner. The unchanged cash and
    // the missing letter show that such a share is passed over altogether.
    Levy(-50000);
    RunTo(state.world.tick);
    EXPECT_EQ(state.world.GetMerchant(a)->cash, 5000);
    EXPECT_TRUE(LettersOf(a, kLevyLetter).empty());
}

// An owner from elsewhere hurt by the levy in a town of no kind with an
// open market: the league hears of it a day later, asking more the more the
// levy took; the accuser is the first league town without a human mayor.
TEST_F(SpecialLevy, HurtingAnOutsiderRaisesAGrievance) {
    struct Case {
        int32_t amount;
        uint8_t motion;
        bool accuser;
    } cases[] = {{260000, diet::kBlockade, true}, {120000, 3, true}, {20000, 5, false}};
    for (const Case& c : cases) {
        Reset();
        AddTowns(4);
        const uint16_t outsider = AddHuman(2, 3);
        const uint16_t humanMayor = AddHuman(0, 6);
        Office(outsider, 0, 0);
        // The outsider can pay even the largest levy in full, so no debts enter the queue. That is
        // why exactly one pending event is expected, the grievance itself.
        state.world.GetMerchant(outsider)->cash = 10000000;
        state.world.GetTown(1)->buildingFlags |= 0x100;
        state.world.GetTown(0)->situation = TownSituation::kLeagueTown;
        // Town 0 comes first among the league towns but has a human mayor, so the search must pass
        // it by. It then finds town 3, or nobody when the case leaves that town out of the league.
        // The accuser's town is then 0xFF and his other bytes are 0.
        state.world.GetTown(0)->mayor = static_cast<uint8_t>(humanMayor);
        if (c.accuser) {
            CTown& accuser = *state.world.GetTown(3);
            accuser.situation = TownSituation::kLeagueTown;
            // A councillor as mayor is stored as the complement of his slot, so 0xFE is slot 1.
            // The names, standing and rank of the accuser must come from index 1 of the council
            // arrays.
            accuser.mayor = 0xFE;  // councillor slot 1
            accuser.councilFirstName[1] = 17;
            accuser.councilFamilyName[1] = 23;
            accuser.councilRankValue[1] = 9;
            accuser.councilRank[1] = 5;
        }
        Levy(c.amount);
        const uint32_t now = state.world.tick;
        RunTo(now);
        const std::vector<uint16_t> pending = state.events.PendingIndices();
        ASSERT_EQ(pending.size(), 1u) << c.amount;
        const CEvent& g = Ev(pending[0]);
        EXPECT_EQ(g.type, EREIGNIS_HANSETAGGRUND);
        EXPECT_EQ(g.dueTick, now + kTicksPerDay);
        EXPECT_EQ(g.U32At(grievance::kStart), now);
        EXPECT_EQ(g.U8At(grievance::kMotion), c.motion) << c.amount;
        EXPECT_EQ(g.U8At(grievance::kAccused), 1);
        EXPECT_EQ(g.U8At(grievance::kKind), grievance::kKindLevy);
        EXPECT_EQ(g.U8At(grievance::kFirstParameter), 0xFF);
        EXPECT_EQ(g.U8At(grievance::kAccuserTown), c.accuser ? 3 : 0xFF) << c.amount;
        EXPECT_EQ(g.U8At(grievance::kAccuserFirstName), c.accuser ? 17 : 0) << c.amount;
        EXPECT_EQ(g.U8At(grievance::kAccuserFamilyName), c.accuser ? 23 : 0) << c.amount;
        EXPECT_EQ(g.U8At(grievance::kAccuserStanding), c.accuser ? 9 : 0) << c.amount;
        EXPECT_EQ(g.U8At(grievance::kAccuserRank), c.accuser ? 5 : 0) << c.amount;
    }
}

// ---- League grievances ----

class Grievances : public CouncilSessions {
protected:
    // The event is shaped like the one a levy raises: it starts now and is due one day later. The
    // town, 2, and the parameters, 4 and 8, all differ, so a value copied to the wrong offset
    // shows up in the letters and the diet.
    uint16_t Grievance(uint8_t kind, uint8_t motion) {
        const uint32_t now = DayTick(1300, 100, 30);
        state.world.tick = now;
        const uint16_t i = AddEvent(EREIGNIS_HANSETAGGRUND, now + kTicksPerDay);
        Ev(i).SetU32At(grievance::kStart, now);
        Ev(i).SetU8At(grievance::kKind, kind);
        Ev(i).SetU8At(grievance::kMotion, motion);
        Ev(i).SetU8At(grievance::kAccused, 2);
        Ev(i).SetU8At(grievance::kFirstParameter, 4);
        Ev(i).SetU8At(grievance::kSecondParameter, 8);
        return i;
    }
};

TEST_F(Grievances, AHumanAldermanWhoCallsNoDietIsToldRemindedAndReproached) {
    const uint16_t alderman = AddHuman(0, 4), other = AddHuman(1, 4);
    state.world.aldermanMerchant = static_cast<uint8_t>(alderman);
    state.world.aldermanTown = 0;
    // The alderman's reproach costs him reputation in a league town. Town 3 is made one so that
    // the loss can be read there, and his figure is noted before anything runs.
    state.world.GetTown(3)->situation = TownSituation::kLeagueTown;
    const float civic = state.world.GetMerchant(alderman)->reputation[3][1];
    const uint16_t i = Grievance(0, diet::kBlockade);
    const uint32_t base = state.world.tick;

    // The grievance passes through three stages in one event, which sets its own next due tick
    // each time. After one day it tells every merchant, on the tenth day it reminds the alderman
    // alone, and on the twenty-first it reproaches him and leaves the queue.
    RunTo(base + kTicksPerDay);
    ASSERT_EQ(LettersOf(other, kGrievanceLetter).size(), 1u) << "every merchant hears of it";
    const CLetter told = LettersOf(alderman, kGrievanceLetter)[0];
    EXPECT_EQ(told.U8At(8), 2);
    EXPECT_EQ(told.U8At(10), 4);
    EXPECT_EQ(told.U8At(14), 0);
    EXPECT_EQ(NoticesOfKind(33), 1);
    EXPECT_EQ(Ev(i).dueTick, base + 10 * kTicksPerDay);

    RunTo(base + 10 * kTicksPerDay);
    ASSERT_EQ(LettersOf(alderman, kGrievanceLetter).size(), 2u);
    // Index 0 is the newest letter, so each stage reads its own letter there while the count grows
    // from one to three. Byte 14 tells the stages apart as 0, 1 and 2.
    EXPECT_EQ(LettersOf(alderman, kGrievanceLetter)[0].U8At(14), 1) << "the reminder";
    EXPECT_EQ(LettersOf(other, kGrievanceLetter).size(), 1u);
    // The mask clears the tick of the day. The grievance began on day 100 at tick 30, so this last
    // stage falls on day 121 at tick 0, not at tick 30.
    EXPECT_EQ(Ev(i).dueTick, (base + 21 * kTicksPerDay) & ~0xFFu);

    RunTo(Ev(i).dueTick);
    EXPECT_FALSE(Pending(i));
    ASSERT_EQ(LettersOf(alderman, kGrievanceLetter).size(), 3u);
    EXPECT_EQ(LettersOf(alderman, kGrievanceLetter)[0].U8At(14), 2) << "the reproach";
    EXPECT_FLOAT_EQ(state.world.GetMerchant(alderman)->reputation[3][1], civic - 1.5f);
}

TEST_F(Grievances, AnAnsweredGrievanceEndsQuietly) {
    const uint16_t alderman = AddHuman(0, 4);
    state.world.aldermanMerchant = static_cast<uint8_t>(alderman);
    const uint16_t i = Grievance(0, diet::kBlockade);
    RunTo(state.world.tick + kTicksPerDay);
    // A start of 0 marks the grievance as answered. The event is not taken out of the queue at
    // that moment. It still comes due once more, and then removes itself without a reminder.
    Ev(i).SetU32At(grievance::kStart, 0);
    RunTo(Ev(i).dueTick);
    EXPECT_FALSE(Pending(i));
    EXPECT_EQ(LettersOf(alderman, kGrievanceLetter).size(), 1u);
}

// Without a human alderman the league announces the diet and calls it on a
// free meeting day ten or more days ahead.
TEST_F(Grievances, WithoutAHumanAldermanTheLeagueCallsTheDiet) {
    const uint16_t human = AddHuman(1, 4);
    state.world.aldermanMerchant = 0xFD;
    state.world.aldermanTown = 0;
    CTown& meeting = *state.world.GetTown(0);
    // 0xFD is the complement of 2, and the alderman's own value is the same. The announcement must
    // therefore carry the figures 11, 12 and 13 from slot 2 of the meeting town.
    meeting.mayor = 0xFD;  // slot 2
    meeting.councilRankValue[2] = 11;
    meeting.councilFirstName[2] = 12;
    meeting.councilFamilyName[2] = 13;
    const uint16_t i = Grievance(0, diet::kBlockade);
    // A council session of the meeting town on the tenth day moves the diet
    // two days on.
    const uint32_t tenth = DayTick(1300, 111);
    // The grievance is handled on day 101, which makes day 111 the earliest choice for the diet.
    // With the town's session on that day the diet lands on day 113, at the first tick. The
    // session itself has not run by then, as the test stops on day 101.
    const uint16_t session = AddEvent(EREIGNIS_STADTRATSSITZUNG, tenth);
    Ev(session).SetU8At(councilvote::kTown, 0);
    Ev(session).SetU8At(councilvote::kSubject, 9);
    RunTo(Ev(i).dueTick);
    EXPECT_FALSE(Pending(i));
    const CEvent* d = state.events.FindHanseDiet();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dueTick, DayTick(1300, 113));
    EXPECT_EQ(d->U8At(diet::kMeetingTown), 0);
    EXPECT_EQ(d->U8At(diet::kTown), 2);
    // The reason is copied over as four bytes in a row: kind, motion and the two parameters. The
    // motion is also stored in a field of its own, so the two must agree.
    EXPECT_EQ(d->U8At(diet::kReason), 0);
    EXPECT_EQ(d->U8At(diet::kReason + 1), diet::kBlockade);
    EXPECT_EQ(d->U8At(diet::kReason + 2), 4);
    EXPECT_EQ(d->U8At(diet::kReason + 3), 8);
    EXPECT_EQ(d->U8At(diet::kMotion), diet::kBlockade);
    const std::vector<CLetter> letters = LettersOf(human, kDietCalled);
    ASSERT_EQ(letters.size(), 1u);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(DayTick(1300, 113), &day, &month, &year);
    EXPECT_EQ(letters[0].U8At(8), day);
    EXPECT_EQ(letters[0].U8At(9), month);
    EXPECT_EQ(letters[0].U8At(10), 2);
    // The motion goes into the high four bits of the byte, and the low four are 0 here.
    EXPECT_EQ(letters[0].U8At(11), diet::kBlockade * 16 + 0);
    EXPECT_EQ(letters[0].U8At(12), 4);
    EXPECT_EQ(letters[0].U8At(13), 11);
    EXPECT_EQ(letters[0].U8At(14), 12);
    EXPECT_EQ(letters[0].U8At(15), 13);
}

TEST_F(Grievances, AWarFleetDietNamesNoTownAndLateKindsAreDropped) {
    state.world.aldermanMerchant = 0xFF;
    // The helper accuses town 2, yet the diet must show 0xFF as its town. It is the war fleet
    // motion that drops the accused, since the blockade diet in the test before keeps it.
    const uint16_t fleet = Grievance(2, diet::kWarFleet);
    RunTo(Ev(fleet).dueTick);
    const CEvent* d = state.events.FindHanseDiet();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->U8At(diet::kTown), 0xFF);
    // The first diet has to go, or the search at the end would find it and say nothing about the
    // second grievance. That one uses a motion which did lead to a diet before, so only its kind,
    // 5, can be the reason for dropping it.
    state.events.RemoveAllOfType(EREIGNIS_HANSETAG);
    const uint16_t late = Grievance(5, diet::kBlockade);
    RunTo(Ev(late).dueTick);
    EXPECT_FALSE(Pending(late));
    EXPECT_EQ(state.events.FindHanseDiet(), nullptr);
}

// ---- What the town hall and the vote commands ask of the queue ----

TEST_F(CouncilSessions, TheQueueFindsTodaysVotesSessionsAndGrievances) {
    const uint16_t human = AddHuman(0, 5);
    const uint32_t today = DayTick(1300, 150);
    state.world.tick = today + 40;
    // A day holds 256 ticks, so 300 ticks past its start is already tomorrow. The diet must not
    // count as a vote of today, though FindHanseDiet, which does not look at the day, still
    // returns it.
    const uint16_t tomorrowsDiet = AddEvent(EREIGNIS_HANSETAG, today + 300);
    EXPECT_EQ(state.events.FindLeagueVoteToday(state.world.tick), 0xFFFFFFFFu);
    const uint16_t election = AddEvent(EREIGNIS_AELDERMANNWAHL, today + 60);
    Ev(election).SetU8At(aldermanvote::kVoterMask, HumanVoterBit(state.world, human));
    EXPECT_EQ(state.events.FindLeagueVoteToday(state.world.tick), election);
    EXPECT_TRUE(state.events.GetLocalVoteFlagToday(state.world, human, state.world.tick));
    // The election itself remains due today. Only the human's bit is gone, so the flag follows the
    // voter mask and not the mere presence of a vote.
    Ev(election).SetU8At(aldermanvote::kVoterMask, 0);
    EXPECT_FALSE(state.events.GetLocalVoteFlagToday(state.world, human, state.world.tick));
    EXPECT_EQ(state.events.FindAldermanElection(), &Ev(election));
    EXPECT_EQ(state.events.FindHanseDiet(), &Ev(tomorrowsDiet));

    const uint16_t session = AddEvent(EREIGNIS_STADTRATSSITZUNG, today + 200);
    Ev(session).SetU8At(councilvote::kTown, 2);
    Ev(session).SetU8At(councilvote::kVoterMask, HumanVoterBit(state.world, human));
    // Both variables are filled by the call. Asking for town 1, which has no session, must
    // overwrite the index from the call before with kNoEvent, so a caller can reuse the same
    // variables.
    uint16_t found = 0;
    bool inMask = false;
    state.events.FindCouncilSessionToday(found, inMask, 2, human, state.world, state.world.tick);
    EXPECT_EQ(found, session);
    EXPECT_TRUE(inMask);
    state.events.FindCouncilSessionToday(found, inMask, 1, human, state.world, state.world.tick);
    EXPECT_EQ(found, kNoEvent);
    EXPECT_EQ(state.events.FindCouncilSession(2, state.world.tick), session);

    // Four events are queued and one counts. The second has a start of 0, the third is due 40 days
    // ahead, too far off, and the last is of another type. Free entries of the array are filled
    // with kNoEvent, so a reader can stop at the first of them.
    uint16_t reasons[8];
    const uint16_t standing = AddEvent(EREIGNIS_HANSETAGGRUND, today + 500);
    Ev(standing).SetU32At(grievance::kStart, today);
    AddEvent(EREIGNIS_HANSETAGGRUND, today + 600);  // withdrawn
    const uint16_t far = AddEvent(EREIGNIS_HANSETAGGRUND, today + 40 * kTicksPerDay);
    Ev(far).SetU32At(grievance::kStart, today);
    AddEvent(EREIGNIS_KREDITE, today + 35 * kTicksPerDay);
    EXPECT_EQ(state.events.ListHanseDietReasons(reasons, state.world.tick), 1u);
    EXPECT_EQ(reasons[0], standing);
    EXPECT_EQ(reasons[1], kNoEvent);

    const uint16_t mayorElection = AddEvent(EREIGNIS_BM_WAHL, today + 9000);
    Ev(mayorElection).SetU8At(mayorvote::kTown, 3);
    EXPECT_EQ(state.events.FindMayorElection(3), &Ev(mayorElection));
    EXPECT_EQ(state.events.FindMayorElection(2), nullptr);
}

} // namespace
