// Elections and the league diet: the mayor election's day and re-arming,
// the alderman election's pools, seat share, count and change of office,
// and the diet's pools, count, carried motions and levies.

#include "VoteKit.h"

#include "rules/Elections.h"
#include "world/LeagueVoters.h"

#include <numeric>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kMayorChronicle = 85;
constexpr uint8_t kDietLetter = 11;

uint32_t DayTick(uint32_t year, uint32_t day, uint32_t tick = 0) { return (year * 365 + day) * 256 + tick; }

class Elections : public VoteWorld {};

TEST_F(Elections, MayorElectionsRunOnTheirDayAndComeBackAYearLater) {
    AddTowns(3);
    AddComputer(1);
    struct Case {
        const char* name;
        uint32_t now;       // when the record runs
        uint16_t dayWord;   // as written at the town's founding or the last run
        bool elects;
        uint32_t nextDue;
        uint16_t day;
    } cases[] = {
        {"a founding year's word takes the day from the due tick", DayTick(1300, 364, 250), 1300, true,
         DayTick(1301, 364, 250), 364},
        {"an election dated the year's last day", DayTick(1300, 364, 250), 364, true, DayTick(1301, 364, 250), 364},
        {"an election still to come this year waits for its day", DayTick(1300, 100, 17), 200, false,
         DayTick(1300, 200, 250), 200},
        {"an election whose day has passed waits for next year", DayTick(1300, 100, 17), 40, false,
         DayTick(1301, 40, 250), 40},
    };
    for (const Case& c : cases) {
        state.letters.Clear();
        state.world.tick = c.now;
        state.world.UpdateDate();
        const uint16_t i = AddEvent(EREIGNIS_BM_WAHL, c.now);
        Ev(i).SetU16At(mayorvote::kDayOfYear, c.dayWord);
        Ev(i).SetU8At(mayorvote::kTown, 1);
        RunTo(c.now);
        ASSERT_TRUE(Pending(i)) << c.name;
        EXPECT_EQ(Ev(i).dueTick, c.nextDue) << c.name;
        EXPECT_EQ(Ev(i).U16At(mayorvote::kDayOfYear), c.day) << c.name;
        EXPECT_EQ(LettersOf(kToGlobalList, kMayorChronicle).size(), c.elects ? 1u : 0u) << c.name;
        if (c.dayWord > 364) {
            EXPECT_EQ(Ev(i).U8At(mayorvote::kDay), 31) << c.name;
            EXPECT_EQ(Ev(i).U8At(mayorvote::kMonth), 12) << c.name;
        }
        state.events.RemoveAllOfType(EREIGNIS_BM_WAHL);
    }
}

// Ten towns; the meeting town 0 is the one league town and no merchant is
// its mayor, so it stands alone and the computer pool goes whole to it.
class AldermanElection : public Elections {
protected:
    void MakeLeague() {
        AddTowns(10);
        state.world.aldermanTown = 0;
        state.world.GetTown(0)->situation = TownSituation::kLeagueTown;
    }
    uint16_t StartElection() {
        const uint32_t due = DayTick(1300, 80);
        state.world.tick = due;
        const uint16_t i = AddEvent(EREIGNIS_AELDERMANNWAHL, due);
        RunTo(due);
        return i;
    }
};

TEST_F(AldermanElection, TheComputerPoolIsWhatSeatsAndHumanVotesLeaveOf38) {
    struct Case {
        const char* name;
        int seatTowns;                // towns whose four marks a computer merchant holds
        std::vector<uint8_t> humans;  // the humans' home-town ranks
        uint8_t seatShare, seatsHeld;
        int pool;
        int voters;
        uint8_t mask;
    } cases[] = {
        {"20 seats and 10 votes: seats count whole", 5, {7, 7, 7, 4}, 20, 20, 8, 4, 0x0F},
        {"32 seats and 18 votes: no pool, seats count 20/32", 8, {7, 7, 7, 7, 7, 7}, 20, 32, 0, 6, 0x3F},
        {"nobody: the computer towns hold every vote", 0, {}, 0, 0, 38, 0, 0},
        {"rank 3 does not vote in the league", 0, {3, 3, 5}, 0, 0, 37, 1, 0x04},
    };
    for (const Case& c : cases) {
        Reset();
        MakeLeague();
        const uint16_t holder = AddComputer(1);
        for (uint8_t rank : c.humans) AddHuman(0, rank);
        for (int t = 1; t <= c.seatTowns; ++t) state.world.GetTown(static_cast<uint32_t>(t))->councilMarks.fill(static_cast<uint8_t>(holder));
        const uint16_t e = StartElection();
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kSeatShare), c.seatShare) << c.name;
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kSeatsHeld), c.seatsHeld) << c.name;
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kCandidates), 0) << c.name;
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kPools), c.pool) << c.name << ": the one candidate holds the pool";
        for (size_t k = 1; k < 4; ++k) EXPECT_EQ(Ev(e).U8At(aldermanvote::kPools + k), 0) << c.name;
        EXPECT_EQ(NoticesOfKind(13), c.voters) << c.name;
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kVoterMask), c.mask) << c.name;
        EXPECT_EQ(Ev(e).dueTick, DayTick(1300, 80, 10)) << c.name;
    }
}

// Candidates whose weights come to nothing (empty places, a town of no
// people) still share the pool, evenly.
TEST_F(AldermanElection, WeightsOfNothingShareThePoolEvenly) {
    MakeLeague();
    state.world.GetTown(0)->population = 0;
    const uint16_t holder = AddComputer(1);
    // The sitting alderman's town stands with him; his reputation is none.
    state.world.aldermanMerchant = static_cast<uint8_t>(holder);
    state.world.GetMerchant(holder)->reputation = {};
    state.world.GetMerchant(holder)->standing = {};
    const uint16_t e = StartElection();
    EXPECT_EQ(Ev(e).U8At(aldermanvote::kCandidates), 0x80 | holder);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Ev(e).U8At(aldermanvote::kPools + k), 9) << k;
}

// The computer votes trickle in over the stages and the count adds what is
// left; the election comes back a year later at the start of its day.
TEST_F(AldermanElection, TheWholeElectionCastsThePoolAndComesBackNextYear) {
    MakeLeague();
    const uint16_t e = StartElection();
    RunTo(DayTick(1300, 80, 200));
    EXPECT_GT(Ev(e).U8At(aldermanvote::kTallies), 0);
    RunTo(DayTick(1300, 80, 252));
    EXPECT_EQ(Ev(e).U8At(aldermanvote::kTallies), 38);
    EXPECT_EQ(Ev(e).dueTick, DayTick(1301, 80));
    EXPECT_EQ(state.world.aldermanTown, 0);
    EXPECT_EQ(state.world.aldermanMerchant, state.world.GetTown(0)->mayor) << "the mayor's councillor";
}

struct CountCase {
    const char* name;
    std::array<uint8_t, 4> candidates;
    std::array<uint8_t, 4> tallies;
    uint8_t alderman;     // expected afterwards
    uint8_t meetingTown;  // expected afterwards
    std::vector<int> pictures;
    int lastWon;
};

// At the count: equal tallies go to the first place; a town's win makes its
// mayor's councillor the alderman; a human winner is told and shown his
// picture; the former alderman steps down at once; all marks are cleared.
TEST_F(AldermanElection, TheCountChoosesTheWinnerAndChangesTheOffice) {
    const CountCase cases[] = {
        {"four equal tallies: the first place", {2, 3, 0x80 | 0, 0x80 | 2}, {5, 5, 5, 5}, 0xFC, 2, {}, 0},
        {"the local merchant wins", {2, 0x80 | 0, 3, 4}, {1, 9, 3, 0}, 0, 4, {37}, 1},
        {"another human wins", {2, 0x80 | 1, 3, 4}, {1, 9, 3, 0}, 1, 5, {6}, 0},
        {"a computer merchant wins", {2, 0x80 | 2, 3, 4}, {1, 9, 3, 0}, 2, 6, {}, 0},
        {"an empty place cannot win: the human alderman stays", {0xFF, 3, 4, 5}, {9, 1, 1, 1}, 3, 7, {6}, 0},
    };
    for (const CountCase& c : cases) {
        Reset();
        AddTowns(10);
        AddHuman(4, 5);      // 0, played here
        AddHuman(5, 5);      // 1
        AddComputer(6);      // 2
        AddHuman(7, 4);      // 3, the sitting alderman
        CWorld& world = state.world;
        world.aldermanMerchant = 3;
        world.aldermanTown = 7;
        world.GetMerchant(3)->townRank.fill(7);
        world.GetTown(2)->mayor = 0xFC;
        world.GetTown(1)->councilMarks = {0, 1, 2, 3};
        const uint32_t due = DayTick(1300, 80, 252);
        world.tick = due;
        const uint16_t e = AddEvent(EREIGNIS_AELDERMANNWAHL, due);
        Ev(e).SetU8At(aldermanvote::kMeetingTown, 7);
        for (size_t k = 0; k < 4; ++k) {
            Ev(e).SetU8At(aldermanvote::kCandidates + k, c.candidates[k]);
            Ev(e).SetU8At(aldermanvote::kTallies + k, c.tallies[k]);
        }
        RunTo(due);
        EXPECT_EQ(world.aldermanMerchant, c.alderman) << c.name;
        EXPECT_EQ(world.aldermanTown, c.meetingTown) << c.name;
        EXPECT_EQ(view.pictures, c.pictures) << c.name;
        EXPECT_EQ(view.lastWon, c.lastWon) << c.name;
        EXPECT_EQ(NoticesOfKind(17), c.pictures.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(world.GetTown(1)->councilMarks, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF})) << c.name;
        if (c.alderman < world.GetMerchantCount()) {
            EXPECT_EQ(world.GetMerchant(c.alderman)->townRank[0], 7) << c.name;
        }
        if (c.alderman != 3) {
            EXPECT_LT(world.GetMerchant(3)->townRank[7], 7) << c.name << ": the former alderman";
        }
        EXPECT_EQ(Ev(e).dueTick, DayTick(1301, 80)) << c.name;
        EXPECT_EQ(Ev(e).U8At(aldermanvote::kMeetingTown), c.meetingTown) << c.name;
    }
}

// ---- The league diet ----

class Diet : public Elections {
protected:
    void SetUp() override {
        Elections::SetUp();
        AddTowns(5);
        state.world.aldermanTown = 0;
        state.world.GetTown(0)->situation = TownSituation::kLeagueTown;
    }
    uint16_t AddDiet(uint32_t due, uint8_t town, uint8_t motion) {
        state.world.tick = due;
        const uint16_t i = AddEvent(EREIGNIS_HANSETAG, due);
        Ev(i).SetU8At(diet::kMeetingTown, 0);
        Ev(i).SetU8At(diet::kTown, town);
        Ev(i).SetU8At(diet::kMotion, motion);
        return i;
    }
    uint16_t AtCount(uint8_t motion, uint8_t side0, uint8_t side1) {
        const uint16_t i = AddDiet(DayTick(1300, 90, diet::kResultStage), 3, motion);
        Ev(i).SetU8At(diet::kTallies, side0);
        Ev(i).SetU8At(diet::kTallies + 1, side1);
        Ev(i).SetU8At(diet::kReason, 6);
        return i;
    }
};

TEST_F(Diet, AMotionAgainstALeagueTownIsDropped) {
    state.world.GetTown(3)->situation = TownSituation::kLeagueTown;
    AddHuman(0, 5);
    const uint16_t i = AddDiet(DayTick(1300, 90), 3, diet::kBlockade);
    RunTo(state.world.tick);
    EXPECT_FALSE(Pending(i));
    EXPECT_TRUE(view.notices.empty());
}

// The computer towns' 38 votes less the humans' are split by the reason's
// weight and the motion; a share below nothing gives side 1 none, and the
// ninth human has no bit to vote with.
TEST_F(Diet, TheOpeningSplitsTheComputerPoolAndCallsTheVoters) {
    struct Case {
        const char* name;
        uint8_t weight, motion;
        int32_t grain;  // in all towns
        int humans;
        uint8_t pool0, pool1, mask;
    } cases[] = {
        {"h = 2x3 - 2x1 + 0 + 7 = 11 of 16", 3, 1, 0, 0, 12, 26, 0},
        {"grain adds its remainder of 5", 3, 1, 4, 0, 3, 35, 0},
        {"h above 16 gives side 1 all", 9, 0, 0, 0, 0, 38, 0},
        {"h below nothing gives side 1 none", 0, 5, 0, 0, 38, 0, 0},
        {"eight voters of rank 4: 30 votes left", 3, 1, 0, 8, 10, 20, 0xFF},
        {"a ninth human is left out", 3, 1, 0, 9, 10, 20, 0xFF},
    };
    for (const Case& c : cases) {
        Reset();
        AddTowns(5);
        state.world.aldermanTown = 0;
        for (int h = 0; h < c.humans; ++h) AddHuman(1, 4);
        for (uint32_t t = 0; t < 5; ++t) state.world.GetTown(t)->stock[0] = 0;
        state.world.GetTown(2)->stock[0] = c.grain;
        const uint16_t i = AddDiet(DayTick(1300, 90), 3, c.motion);
        Ev(i).SetU8At(diet::kReason + 1, c.weight);
        RunTo(state.world.tick);
        ASSERT_TRUE(Pending(i)) << c.name;
        EXPECT_EQ(Ev(i).U8At(diet::kPools), c.pool0) << c.name;
        EXPECT_EQ(Ev(i).U8At(diet::kPools + 1), c.pool1) << c.name;
        EXPECT_EQ(Ev(i).U8At(diet::kVoterMask), c.mask) << c.name;
        EXPECT_EQ(NoticesOfKind(13), std::min(c.humans, 8)) << c.name;
        EXPECT_EQ(view.pictures, c.humans ? std::vector<int>{30} : std::vector<int>{}) << c.name;
        EXPECT_EQ(Ev(i).dueTick, DayTick(1300, 90, 10)) << c.name;
    }
}

// Run through, every computer vote ends in a tally, and the letter carries
// both.
TEST_F(Diet, AWholeDietCastsEveryVoteAndReportsBothTallies) {
    const uint16_t human = AddHuman(1, 5);
    const uint16_t i = AddDiet(DayTick(1300, 90), 3, diet::kBoycott);
    Ev(i).SetU8At(diet::kReason + 1, 3);
    RunTo(DayTick(1300, 90, 231));
    RunTo(DayTick(1300, 90, 233));
    const std::vector<CLetter> letters = LettersOf(human, kDietLetter);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].U16At(12) + letters[0].U16At(14), 37) << "38 less the human's own vote";
    EXPECT_EQ(letters[0].key, 0);
    EXPECT_EQ(letters[0].U16At(8), 3);
}

TEST_F(Diet, ACarriedBoycottBlockadeOrWarFleetBecomesTheLeaguesEvent) {
    struct Case {
        uint8_t motion;
        uint16_t type;
        uint8_t town;
    } cases[] = {{diet::kWarFleet, EREIGNIS_KRIEGSFLOTTE, 0}, {diet::kBlockade, EREIGNIS_BLOCKADE, 3},
                 {diet::kBoycott, EREIGNIS_BOYKOTT, 3}};
    const uint16_t human = AddHuman(1, 5);
    for (const Case& c : cases) {
        state.letters.Clear();
        const uint16_t i = AtCount(c.motion, 12, 11);
        const uint32_t due = Ev(i).dueTick;
        // The league's action has no handler here; it is taken out before it
        // runs.
        RunTo(due);
        ASSERT_TRUE(Pending(i)) << int(c.motion);
        const CEvent& ev = Ev(i);
        EXPECT_EQ(ev.type, c.type);
        EXPECT_EQ(ev.dueTick, due + kTicksPerDay);
        for (size_t o = 8; o < 16; ++o) EXPECT_EQ(ev.U8At(o), 0xFF) << o;
        EXPECT_EQ(ev.U32At(16), 0u);
        EXPECT_EQ(ev.U8At(20), c.town);
        EXPECT_EQ(ev.U8At(21), 0);
        EXPECT_EQ(ev.U16At(22), 0xFFFF);
        const std::vector<CLetter> letters = LettersOf(human, kDietLetter);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0].U16At(10), c.motion * 256 + 6);
        EXPECT_EQ(letters[0].U16At(12), 12);
        EXPECT_EQ(letters[0].U16At(14), 11);
        state.events.RemoveAllOfType(c.type);
    }
}

TEST_F(Diet, EqualSidesCarryNothing) {
    const uint16_t human = AddHuman(1, 5);
    const uint16_t i = AtCount(diet::kBlockade, 10, 10);
    RunTo(state.world.tick);
    EXPECT_FALSE(Pending(i));
    EXPECT_EQ(state.events.PendingCount(), 0u);
    ASSERT_EQ(LettersOf(human, kDietLetter).size(), 1u);
    EXPECT_EQ(LettersOf(human, kDietLetter)[0].U16At(12), 10);
}

// A carried levy takes at most the treasury and shares it out, rounded,
// the last town getting the rest.
TEST_F(Diet, ACarriedLevyTakesAtMostTheTreasuryAndSharesIt) {
    struct Case {
        uint8_t motion;
        int32_t treasury;
        int32_t paid;
        std::array<int32_t, 4> shares;  // towns 0, 1, 2, 4
    } cases[] = {
        {diet::kLevyLarge, 1000000, 160000, {40000, 40000, 40000, 40000}},
        {diet::kLevySmall, 1000000, 80000, {20000, 20000, 20000, 20000}},
        {diet::kLevyMiddle, 100002, 100002, {25001, 25000, 25001, 25000}},
        {diet::kLevyMiddle, -5, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (uint32_t t = 0; t < 5; ++t) state.world.GetTown(t)->treasury = 0;
        state.world.GetTown(3)->treasury = c.treasury;
        const uint16_t i = AtCount(c.motion, 20, 3);
        RunTo(state.world.tick);
        EXPECT_FALSE(Pending(i));
        EXPECT_EQ(state.world.GetTown(3)->treasury, c.treasury - c.paid) << c.treasury;
        const uint32_t others[4] = {0, 1, 2, 4};
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(state.world.GetTown(others[k])->treasury, c.shares[k]) << c.treasury << " town " << others[k];
    }
}

} // namespace
