/*
 * Handles the league's three kinds of vote as queued events: a town's mayor election, the alderman
 * election and the diet on a motion. The alderman election and the diet run over many ticks, with
 * the low byte of the event's due tick as their stage: stage 0 sets up, later stages move computer
 * votes one at a time from pools to tallies, and a final stage counts. Pools, tallies and
 * candidates live in the event's own bytes, so nothing is kept here between calls. A handler that
 * returns true has first moved the due tick on; false ends the event.
 */
#include "rules/LeagueTasks.h"
#include "rules/Elections.h"

#include "rules/Council.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantDay.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/LeagueVoters.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

// Days of the year count from 0, so a larger value in a mayor election's record means that its day
// has not been set yet.
constexpr uint16_t kLastDayOfYear = kDaysPerYear - 1;
// From the election at tick 250 of its day to the same day a year later.
constexpr uint32_t kNextYearsElection = kTicksPerYear + mayorvote::kElectionTick;

// Notices and pictures of the league's votes.
constexpr int kLeagueVoteNotice = 13;
constexpr int kAldermanElectedNotice = 17;
constexpr int kDietPicture = 30;
constexpr int kLocalAldermanPicture = 37;
constexpr int kOtherAldermanPicture = 6;
constexpr uint8_t kDietResultLetter = 11;

// The alderman election's stages: the set-up waits 10 ticks, the largest
// pools cast first until stage 192, every pool casts until stage 252, then
// the count.
constexpr uint32_t kElectionFirstStage = 10;
// Stages 10 to 191 cast under the largest-pool rule and 192 to 251 without it, which gives each
// candidate 15 free turns at the end.
constexpr uint32_t kLargestPoolStages = 192;
constexpr uint32_t kCountStage = 252;
// These bound the population range that town weights are measured against; kTownWeightScale is
// what the largest town gets.
constexpr int32_t kLeastLargestTown = 64;
constexpr int32_t kSmallTownMinimum = 32;
constexpr int32_t kSmallTownFloor = 16;
constexpr int32_t kTownWeightScale = 200;
constexpr int32_t kMerchantMayorWeight = 50;

// The diet's stages and its computer pool.
constexpr uint32_t kDietFirstStage = 10;
constexpr uint32_t kDietCastStages = 232;
// The computer pool is fixed at 10 once the merchants' votes and seats reach 28, so the towns keep
// a say and the pool cannot turn negative.
constexpr int32_t kDietSmallPool = 10;
constexpr int32_t kDietSmallPoolFrom = 28;
// Side 1's share of the pool is counted in sixteenths, so 16 gives it the whole pool.
constexpr int32_t kDietShareMost = 16;
constexpr int32_t kDietShareBase = 7;
constexpr int kDietGrainGood = 0;
// Indexed by the motion's distance from kLevyLarge, so the order must follow the motion codes.
constexpr int32_t kDietLevies[3] = {160000, 120000, 80000};
constexpr uint32_t kLevyExpenseKind = 10;
constexpr uint32_t kLevyShareKind = 4;
// A carried boycott, blockade or war fleet becomes the league's own event.
constexpr uint16_t kCarriedMotionType[3] = {EREIGNIS_KRIEGSFLOTTE, EREIGNIS_BLOCKADE, EREIGNIS_BOYKOTT};
constexpr size_t kLeagueActionTown = 20;

// Null for a code at or past the merchant count, which lets callers use this as the test whether a
// mayor or candidate code is a merchant at all.
const CMerchant* MerchantByCode(const CWorld& world, uint32_t code) {
    return code < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(code)) : nullptr;
}

void SetDayOfYear(CEvent& ev, uint16_t day) { ev.SetU16At(mayorvote::kDayOfYear, day); }

// ---- Alderman election ----

struct AldermanCandidate {
    // At most one of the two is set. Both stay null when the code names nobody valid, and such a
    // candidate weighs 0 in the pool.
    const CMerchant* merchant = nullptr;
    const CTown* town = nullptr;
};

AldermanCandidate CandidateOf(const CWorld& world, uint8_t code) {
    AldermanCandidate c;
    // The flag bit marks a merchant, with his index in the low seven bits; without it the whole
    // byte is a town index.
    if (code & aldermanvote::kMerchantCandidate) c.merchant = MerchantByCode(world, code & 0x7Fu);
    else c.town = world.GetTown(code);
    return c;
}

// The computer pool P shared by the candidates' weights: a merchant's total
// reputation, 50 for a town whose mayor is a merchant, else the town's
// population placed between the smallest and the largest of such towns.
std::array<int32_t, 4> ShareAldermanPool(const CWorld& world, const std::array<uint8_t, 4>& candidates, int32_t pool) {
    // The first pass measures only towns whose mayor is no merchant, since the others get a flat
    // weight and must not stretch the range.
    int32_t largest = 0, smallest = INT32_MAX;
    bool anyTown = false;
    for (uint8_t code : candidates) {
        const AldermanCandidate c = CandidateOf(world, code);
        if (!c.town || MerchantByCode(world, c.town->mayor)) continue;
        largest = std::max(largest, c.town->population);
        smallest = std::min(smallest, c.town->population);
        anyTown = true;
    }
    // Populations of 400 and 100 give max 400 and min 100, halved to 50, so the towns weigh 350 *
    // 200 / 350 = 200 and 50 * 200 / 350 = 28. Halving the minimum keeps the smallest town above
    // zero.
    int32_t max = std::max(largest, kLeastLargestTown);
    int32_t min = anyTown ? smallest : max;
    // Towns of equal or nearly equal size would leave no range to divide by. A single town of 300
    // gets min 149 and so the full weight of 200.
    if (min + 1 >= max) min = max / 2 - 1;
    else if (min < kSmallTownMinimum) min = kSmallTownFloor;
    else min /= 2;

    std::array<int64_t, 4> weights{};
    int64_t sum = 0;
    for (size_t i = 0; i < 4; ++i) {
        const AldermanCandidate c = CandidateOf(world, candidates[i]);
        int64_t w = 0;
        // A negative reputation counts as 0, so it cannot take votes from the other candidates'
        // sum.
        if (c.merchant) w = std::max<int16_t>(c.merchant->GetTotalReputation(world), 0);
        else if (c.town && MerchantByCode(world, c.town->mayor)) w = kMerchantMayorWeight;
        else if (c.town && max > min) w = int64_t{c.town->population - min} * kTownWeightScale / (max - min);
        weights[i] = std::max<int64_t>(w, 0);
        sum += weights[i];
    }
    // Weights that add up to nothing share the pool evenly.
    if (sum <= 0) {
        weights.fill(1);
        sum = 4;
    }
    std::array<int32_t, 4> pools{};
    // Division rounds down, so up to three votes of the pool may go to nobody: a pool of 10 over
    // three equal weights gives 3 each.
    for (size_t i = 0; i < 4; ++i) pools[i] = static_cast<int32_t>(weights[i] * pool / sum);
    return pools;
}

// Stage 0: fixes the candidates, tells the league's voters, and splits the votes no merchant holds
// among the candidates' pools. The due tick then moves to stage 10, so this runs once per
// election.
void StartAldermanElection(CGameState& state, CEvent& ev) {
    using namespace aldermanvote;
    CWorld& world = state.world;
    const uint8_t meeting = world.aldermanTown;
    ev.SetU8At(kMeetingTown, meeting);
    ev.SetU8At(kVoterMask, 0);

    const AldermanCandidates ranked = RankAldermanCandidates(state);
    std::array<uint8_t, 4> candidates{};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t merchant = ranked[20 + i];
        // A valid merchant from slots 20 to 23 of the ranking takes the place of entry i. His
        // index must stay below the flag bit, or the two could not be told apart in one byte.
        candidates[i] = merchant < world.GetMerchantCount() && merchant < kMerchantCandidate
                            ? static_cast<uint8_t>(merchant | kMerchantCandidate)
                            : ranked[i];
        ev.SetU8At(kCandidates + i, candidates[i]);
        // The same record serves every year's election, so last year's figures have to be cleared.
        ev.SetU8At(kTallies + i, 0);
        ev.SetU8At(kPools + i, 0);
    }

    const int32_t seats = CouncilSeatsOfMerchants(world);
    ev.SetU8At(kSeatsHeld, static_cast<uint8_t>(seats));
    // Starts with the council seats and grows by each voter's own votes; what is missing to
    // kLeagueVotes becomes the computer pool.
    int32_t sum = seats;
    uint8_t voters = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        if (!IsLeagueVoter(world, m)) continue;
        voters |= HumanVoterBit(world, m);
        GameView().InterruptForEvent(m, 0, 0, meeting, kLeagueVoteNotice, meeting);
        sum += LeagueVotesOf(world, m);
    }
    ev.SetU8At(kVoterMask, voters);

    int32_t pool = 0;
    if (sum < kLeagueVotes) {
        ev.SetU8At(kSeatShare, static_cast<uint8_t>(seats));
        pool = kLeagueVotes - sum;
    } else {
        // With too many votes the seats give way: 6 seats and a sum 2 over the limit leave a share
        // of 4, and the computer pool stays empty.
        ev.SetU8At(kSeatShare, static_cast<uint8_t>(std::clamp(seats - sum + kLeagueVotes, 0, 255)));
    }
    const std::array<int32_t, 4> pools = ShareAldermanPool(world, candidates, pool);
    for (size_t i = 0; i < 4; ++i) ev.SetU8At(kPools + i, static_cast<uint8_t>(std::clamp(pools[i], 0, 255)));
    ev.dueTick += kElectionFirstStage;
}

// One vote of candidate c moves from its pool to its tally; with
// `largestOnly`, only when no other pool is larger.
void CastAldermanVote(CEvent& ev, size_t c, bool largestOnly) {
    using namespace aldermanvote;
    const uint8_t own = ev.U8At(kPools + c);
    // Ties may cast. With pools of 12, 9, 9 and 3 only the first candidate casts until it is down
    // to 9 too, then the three largest shrink together.
    if (largestOnly)
        for (size_t k = 0; k < 4; ++k)
            if (ev.U8At(kPools + k) > own) return;
    // Needed after the check above as well, because four empty pools pass it and the subtraction
    // would wrap to 255.
    if (own == 0) return;
    ev.SetU8At(kPools + c, static_cast<uint8_t>(own - 1));
    ev.SetU8At(kTallies + c, static_cast<uint8_t>(std::min(ev.U8At(kTallies + c) + 1, 255)));
}

// Final stage: settles the tallies, installs the winner, renews the ranks that depend on the
// office and sets the record up for next year.
void CountAldermanElection(CGameState& state, CEvent& ev) {
    using namespace aldermanvote;
    CWorld& world = state.world;
    std::array<uint8_t, 4> candidates{}, tallies{};
    for (size_t i = 0; i < 4; ++i) {
        candidates[i] = ev.U8At(kCandidates + i);
        // Votes still waiting in a pool count in full, so the result does not depend on how many
        // turns a candidate had.
        tallies[i] = static_cast<uint8_t>(std::min(ev.U8At(kTallies + i) + ev.U8At(kPools + i), 255));
        ev.SetU8At(kTallies + i, tallies[i]);
        ev.SetU8At(kPools + i, 0);
    }
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        if (CTown* town = world.GetTown(t)) town->councilMarks.fill(0xFF);

    // Only a strictly higher tally replaces the leader, so a tie goes to the lower slot: 9, 12,
    // 12, 3 elects slot 1.
    size_t winner = 0;
    for (size_t i = 1; i < 4; ++i)
        if (tallies[i] > tallies[winner]) winner = i;

    // Kept because world.aldermanTown may change below, while the notices and the report still
    // need the town where the vote was held.
    const uint8_t meetingBefore = ev.U8At(kMeetingTown);
    const uint8_t former = world.aldermanMerchant;
    // The former alderman stays unless a branch below names a successor, for instance when the
    // winning code fits no merchant or town.
    uint8_t elected = former;
    const uint8_t code = candidates[winner];
    if (code & kMerchantCandidate) {
        if (const CMerchant* m = MerchantByCode(world, code & 0x7Fu)) {
            elected = static_cast<uint8_t>(code & 0x7Fu);
            if (world.GetTown(m->homeTown)) world.aldermanTown = m->homeTown;
        }
    } else if (const CTown* town = world.GetTown(code)) {
        world.aldermanTown = code;
        if (!MerchantByCode(world, town->mayor)) elected = town->mayor;
    }

    if (const CMerchant* m = MerchantByCode(world, elected); m && m->IsHuman()) {
        GameView().InterruptForEvent(elected, 0, 0, meetingBefore, kAldermanElectedNotice, meetingBefore);
        // The local seat decides only what this machine shows; the election's outcome must not
        // depend on it.
        if (elected == state.seat.localMerchant) {
            GameView().ShowEventPicture(kLocalAldermanPicture, elected, world.aldermanTown);
            GameView().RecordLastWon();
        } else {
            GameView().ShowEventPicture(kOtherAldermanPicture, elected, world.aldermanTown);
        }
    }

    // The new alderman takes office before the former one's ranks are
    // recounted, so that the former one steps down from rank 7 at once.
    world.aldermanMerchant = elected;
    if (MerchantByCode(world, former))
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) UpdateCareerRank(state, former, t);
    if (const CMerchant* m = MerchantByCode(world, elected)) UpdateCareerRank(state, elected, m->homeTown);
    // Comes after both rank updates, so that the councils are refreshed from the new ranks.
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTown(t)->RefreshCouncilRanks(world);
    ReportAldermanElection(state, candidates, tallies, meetingBefore, world.aldermanTown);
    // A new term brings the league's tasks for the next candidates; the host
    // sends them as commands, so every machine queues the same ones.
    if (state.seat.IsHost()) GenerateLeagueTasks(state);

    // Clearing the low byte puts next year's event back at stage 0; with 252 left in it, the next
    // call would count at once without a set-up.
    ev.dueTick = (ev.dueTick + kTicksPerYear) & ~0xFFu;
    ev.SetU8At(kMeetingTown, world.aldermanTown);
}

// ---- League diet ----

void StartDiet(CGameState& state, CEvent& ev) {
    using namespace diet;
    CWorld& world = state.world;
    const uint8_t meeting = world.aldermanTown;
    uint8_t voters = 0;
    int32_t own = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        if (!IsLeagueVoter(world, m)) continue;
        voters |= HumanVoterBit(world, m);
        GameView().InterruptForEvent(m, 0, 0, meeting, kLeagueVoteNotice, meeting);
        own += LeagueVotesOf(world, m);
    }
    ev.SetU8At(kVoterMask, voters);
    if (voters != 0) GameView().ShowEventPicture(kDietPicture, meeting, 0);

    const int32_t seats = CouncilSeatsOfMerchants(world);
    ev.SetU8At(kSeatsHeld, static_cast<uint8_t>(seats));
    // The towns' pool is what the merchants' own votes and council seats leave of the league's
    // votes, until the fixed small pool takes over.
    const int32_t pool = own + seats >= kDietSmallPoolFrom ? kDietSmallPool : aldermanvote::kLeagueVotes - own - seats;

    int64_t grain = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) grain += world.GetTown(t)->stock[kDietGrainGood];
    // The grain in all towns gives a swing of 0 to 4 without a random draw. Adding 5 keeps it from
    // going negative: a sum of -3 gives 2.
    const int32_t grainShare = static_cast<int32_t>((grain % 5 + 5) % 5);
    // The grievance's weight and the motion's severity sway the computer
    // towns; a share below nothing is none.
    const int32_t share = std::clamp(2 * ev.U8At(kReason + 1) - 2 * ev.U8At(kMotion) + grainShare + kDietShareBase, 0,
                                     kDietShareMost);
    // With a grievance weight of 3, a motion code of 2 and no grain swing the share is 6 - 4 + 7 =
    // 9, so a pool of 10 gives side 1 10 * 9 / 16 = 5 votes. Side 0, which carries the motion,
    // gets the rest including the rounding.
    const int32_t side1 = pool * share / kDietShareMost;
    ev.SetU8At(kPools + 1, static_cast<uint8_t>(side1));
    ev.SetU8At(kPools, static_cast<uint8_t>(pool - side1));
    ev.SetU8At(kTallies, 0);
    ev.SetU8At(kTallies + 1, 0);
    ev.SetU8At(kAbstentions, 0);
    ev.SetU8At(kAbstentionPool, 0);
    ev.dueTick += kDietFirstStage;
}

// Even stages serve side 0 and odd ones side 1. The first town's stock, taken good by good, makes
// the casting uneven, but it only delays votes, since CloseDietPools moves over whatever is left.
void CastDietVotes(const CWorld& world, CEvent& ev, uint32_t stage) {
    using namespace diet;
    const size_t side = stage % 2;
    const CTown* first = world.GetTown(0);
    const uint32_t stock = first ? static_cast<uint32_t>(first->stock[stage % 16]) : 0;
    const uint8_t pool = ev.U8At(kPools + side);
    // The threshold is the stages left, masked by the stock's bits. At stage 200 a stock of 100
    // gives 32 & 100 = 32, so the pool must hold more than 32 to cast; near the end it shrinks
    // towards 0. An empty pool never passes, so the subtraction cannot wrap.
    if (pool > ((kDietCastStages - stage) & stock)) {
        ev.SetU8At(kPools + side, static_cast<uint8_t>(pool - 1));
        ev.SetU8At(kTallies + side, static_cast<uint8_t>(std::min(ev.U8At(kTallies + side) + 1, 255)));
    }
    if (const uint8_t abstain = ev.U8At(kAbstentionPool); abstain > 0) {
        ev.SetU8At(kAbstentionPool, static_cast<uint8_t>(abstain - 1));
        ev.SetU8At(kAbstentions, static_cast<uint8_t>(std::min(ev.U8At(kAbstentions) + 1, 255)));
    }
}

// Runs one stage before the count, so that EndDiet can compare the tallies alone.
void CloseDietPools(CEvent& ev) {
    using namespace diet;
    auto move = [&](size_t from, size_t to) {
        ev.SetU8At(to, static_cast<uint8_t>(std::min(ev.U8At(to) + ev.U8At(from), 255)));
        ev.SetU8At(from, 0);
    };
    move(kPools, kTallies);
    move(kPools + 1, kTallies + 1);
    move(kAbstentionPool, kAbstentions);
}

// A carried levy: the motion's town pays what it can of it, and the other
// towns share it, each getting its part of what is left rounded to the
// nearest, the last one the rest.
void LeviedByTheLeague(CGameState& state, uint8_t townIndex, int32_t levy) {
    CWorld& world = state.world;
    CTown* town = world.GetTown(townIndex);
    const uint32_t others = world.GetTownCount() - 1;
    if (!town || others == 0) return;
    // The town pays no more than it has, and a treasury below zero counts as empty: 50,000 in hand
    // meets a levy of 160,000 with 50,000.
    levy = std::clamp(levy, 0, std::max(town->treasury, 0));
    if (levy == 0) return;
    town->AddIncome(levy, kLevyExpenseKind, world.tick);
    int32_t rest = levy;
    uint32_t left = others;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        if (t == townIndex) continue;
        // Dividing what is left each time makes the parts add up exactly: 100 over three towns
        // gives 33, 34 and 33.
        const int32_t part = left == 1 ? rest : static_cast<int32_t>((int64_t{rest} + left / 2) / left);
        world.GetTown(t)->AddIncome(part, kLevyShareKind, world.tick);
        rest -= part;
        --left;
    }
}

// The count: every merchant hears the result; true when the record lives
// on as the league's boycott, blockade or war fleet.
bool EndDiet(CGameState& state, CEvent& ev) {
    using namespace diet;
    // Motion and town are read before anything is written, because a carried motion overwrites
    // this same record below.
    const uint8_t motion = ev.U8At(kMotion);
    const uint8_t town = ev.U8At(kTown);
    const uint16_t side0 = ev.U8At(kTallies), side1 = ev.U8At(kTallies + 1);
    CLetter l;
    l.type = kDietResultLetter;
    l.key = ev.U8At(kMeetingTown);
    l.SetU16At(8, town);
    l.SetU16At(10, static_cast<uint16_t>(motion * 256 + ev.U8At(kReason)));
    l.SetU16At(12, side0);
    l.SetU16At(14, side1);
    state.letters.PostLetter(kToEveryMerchant, l);
    // A tie rejects the motion. The letter is already posted by then, so merchants hear of a
    // failed motion too.
    if (side0 <= side1) return false;

    if (motion <= kBoycott) {
        ev.type = kCarriedMotionType[motion];
        // The record now belongs to another event type, so the diet's bytes must not remain in it.
        for (size_t o = 8; o < 16; ++o) ev.SetU8At(o, 0xFF);
        ev.SetU32At(16, 0);
        // A war fleet gets the alderman's town here; a blockade or boycott gets the town the
        // motion names.
        ev.SetU8At(kLeagueActionTown, motion == kWarFleet ? state.world.aldermanTown : town);
        ev.SetU8At(21, 0);
        ev.SetU16At(22, 0xFFFF);
        ev.dueTick += kTicksPerDay;
        return true;
    }
    if (motion <= kLevySmall) LeviedByTheLeague(state, town, kDietLevies[motion - kLevyLarge]);
    return false;
}

} // namespace

// Holds a town's yearly mayor election when its day comes. A call on an earlier day only moves the
// event to the right one, and a day already past waits for next year without a vote.
bool OnBmWahl(CGameState& state, uint16_t, CEvent& ev) {
    using namespace mayorvote;
    CWorld& world = state.world;
    uint16_t day = ev.U16At(kDayOfYear);
    if (day > kLastDayOfYear) {
        // An unset day is taken from the event's own due tick, and the calendar day and month are
        // stored to match it.
        day = static_cast<uint16_t>(ev.dueTick / kTicksPerDay % kDaysPerYear);
        SetDayOfYear(ev, day);
        uint8_t d = 0, m = 0;
        uint16_t y = 0;
        TicksToDate(ev.dueTick, &d, &m, &y);
        ev.SetU8At(kDay, d);
        ev.SetU8At(kMonth, m);
    }
    const uint32_t year = world.tick / kTicksPerYear;
    const uint32_t today = world.tick / kTicksPerDay % kDaysPerYear;
    if (day > today) {
        ev.dueTick = (year * kDaysPerYear + day) * kTicksPerDay + kElectionTick;
        return true;
    }
    if (day == today) {
        if (CTown* town = world.GetTown(ev.U8At(kTown))) {
            // The flag is off for ElectMayor alone; leaving between these two calls would leave it
            // off for good.
            state.events.SetDispatching(false);
            ElectMayor(state, *town);
            state.events.SetDispatching(true);
        }
    }
    // For day 100 in year 3 this gives day 100 of year 4, at the election tick.
    ev.dueTick = year * kTicksPerYear + day * kTicksPerDay + kNextYearsElection;
    return true;
}

// Steps the election one stage per tick and keeps the event for good, since the count itself sets
// next year's date.
bool OnAeldermannwahl(CGameState& state, uint16_t, CEvent& ev) {
    const uint32_t stage = ev.dueTick & 0xFF;
    if (stage == 0) {
        StartAldermanElection(state, ev);
    } else if (stage < kCountStage) {
        // The stage picks the candidate in turn, so stage 193 casts for candidate 1.
        CastAldermanVote(ev, stage % 4, stage < kLargestPoolStages);
        ++ev.dueTick;
    } else {
        CountAldermanElection(state, ev);
    }
    return true;
}

bool OnHansetag(CGameState& state, uint16_t, CEvent& ev) {
    using namespace diet;
    const uint32_t stage = ev.dueTick & 0xFF;
    if (stage == 0) {
        // The league takes no motion against a league town.
        const CTown* town = state.world.GetTown(ev.U8At(kTown));
        if (town && (town->situation & TownSituation::kLeagueTown)) return false;
        StartDiet(state, ev);
        return true;
    }
    if (stage < kDietCastStages) {
        CastDietVotes(state.world, ev, stage);
        ++ev.dueTick;
        return true;
    }
    if (stage == kDietCastStages) {
        CloseDietPools(ev);
        ++ev.dueTick;
        return true;
    }
    // Reached at stage 233, after the pools were closed. The result decides whether the record
    // lives on as the league's action or ends.
    return EndDiet(state, ev);
}

void RegisterElectionEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_BM_WAHL, OnBmWahl);
    table.SetHandler(EREIGNIS_AELDERMANNWAHL, OnAeldermannwahl);
    table.SetHandler(EREIGNIS_HANSETAG, OnHansetag);
}

} // namespace velmora
