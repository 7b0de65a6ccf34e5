/*
 * Handles three kinds of timed event: a town council's vote on a proposal, the special levy such a
 * vote can lead to, and the league's grievance against a town. A handler runs when its event falls
 * due and either moves dueTick and returns true to be run again, or returns false when it is
 * finished; the event's parameter bytes carry what must last between runs. The three form a chain:
 * a carried levy schedules the levy event, and a levy that hurts an outsider in a town outside the
 * league raises a grievance, which can end in a league diet.
 */
#include "rules/CouncilSessions.h"

#include "common/IntegerRoot.h"
#include "common/Saturating.h"
#include "rules/Elections.h"
#include "rules/EventDispatch.h"
#include "ships/PirateNest.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/LeagueVoters.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr uint8_t kSessionResultLetter = 107;
constexpr uint8_t kSpecialLevyLetter = 108;
constexpr uint8_t kGrievanceLetter = 119;
constexpr uint8_t kDietCalledLetter = 120;
constexpr int kCouncilSessionNotice = 32;
constexpr int kGrievanceNotice = 33;

// A council session: the computer votes come every 4 ticks until tick 220
// of the day, then every tick; the run at tick 255 closes it.
constexpr uint32_t kSlowVotesUntil = 220;
constexpr uint32_t kSlowVoteStep = 4;
// Keeps a few computer votes in play even when won seats and human voters have used up the pool.
constexpr int32_t kLeastCouncilPool = 4;
constexpr uint8_t kCouncilVoterRank = 4;
// A levy the council weighs: what the town levied in the last 84 days
// counts too, and the town's size makes it lighter.
constexpr uint32_t kRecentLevyTicks = 84 * kTicksPerDay;
constexpr int64_t kLevyPerPercent = 1500;
constexpr int32_t kLevyMostYes = 90, kLevyLeastYes = 10;
constexpr uint16_t kGuardLimitCeiling = 0x8000;
constexpr uint16_t kGuardLimitStep = 10;
constexpr int64_t kGuardsPerLimit = 203;
constexpr int64_t kGuardsHeadroom = 512;

// The special levy: owners who cannot pay owe it from a week on.
constexpr uint32_t kLevyIncomeKind = 2;
constexpr uint32_t kLevyDebtDelay = 7 * kTicksPerDay;
constexpr uint32_t kLevyLetterDebtFlag = 0x80000000u;
constexpr uint8_t kTownCreditor = 255;
constexpr size_t kLevyDebtAmount = 8, kLevyDebtStart = 12, kLevyDebtCreditor = 16, kLevyDebtDebtor = 17,
                 kLevyDebtTown = 20;
// An outsider hurt by a levy: the league hears of it a day later and asks
// for more, the more the levy took.
constexpr int32_t kLevyMotionStep = 50000;
constexpr uint8_t kLevyMotionCount = 5;
constexpr uint32_t kMarketOpenFlag = 0x100;

// League grievances under a human alderman: told a day after, reminded at
// 10 days, reproached at 21; without one the diet meets ten or more days on.
constexpr uint32_t kReminderAfter = 10 * kTicksPerDay;
constexpr uint32_t kReproachTestAfter = 20 * kTicksPerDay;
constexpr uint32_t kReproachAfter = 21 * kTicksPerDay;
constexpr uint32_t kAnnouncedAfter = kTicksPerDay;
constexpr uint32_t kDietNotBefore = 10 * kTicksPerDay;
constexpr uint8_t kKindAldermanOnlyA = 5, kKindAldermanOnlyB = 6, kKindWithAldermanNames = 7;
constexpr uint8_t kNoCaptainName = 25;

const CMerchant* SessionMerchant(const CWorld& world, uint32_t code) {
    return code < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(code)) : nullptr;
}

// ---- Council session ----

int32_t CouncilVotesOfRank(uint8_t rank) { return rank == 4 ? 1 : rank == 5 ? 2 : 3; }

// The computer councillors' yes votes of the pool `v`, by subject.
int64_t ComputerYesVotes(const CWorld& world, const CTown& town, const CEvent& ev, int64_t v) {
    using namespace councilvote;
    switch (ev.U8At(kSubject)) {
    case kLevy: {
        // Worked through: a levy of 50000 in a town of 2500 people with no recent levy is weighed
        // at 50000 - 50 * 100 = 45000, which costs 30 points of the 90; of 20 votes 60 percent, or
        // 12, are yes.
        int64_t a = ev.U32At(kAmount);
        // The upper 24 bits of taxRate are read as a tick, so the low byte is masked off before
        // the 84 days are added. The sum is taken in 64 bits and cannot wrap.
        if (uint64_t{world.tick} < uint64_t{town.taxRate & 0xFFFFFF00u} + kRecentLevyTicks) a += town.levyWindow;
        a -= int64_t{IntegerSqrt(town.population)} * 100;
        const int64_t p = std::clamp<int64_t>(kLevyMostYes - a / kLevyPerPercent, kLevyLeastYes, kLevyMostYes);
        return v * p / 100;
    }
    case kWall:
        // The order of these tests sets their priority: a pressing wall gets nine tenths whatever
        // the other figures say, and the ground share counts only when no other case applies; a
        // share of 70 then leaves 30 percent yes.
        if (ev.U8At(kWallPressing) != 0) return 9 * v / 10;
        if (town.wallPlanHead < town.Capacity()) return v >> 4;
        if (town.businessesInside < town.businessesTotal) return 4 * v / 5;
        return (100 - town.grid.GetGroundShare()) * v / 100;
    case kGuards: {
        const int64_t people = int64_t{town.population} * ((town.situation & TownSituation::kSiege) ? 2 : 1);
        // The figure c sets the people against the present limit: 3000 people and a limit of 15
        // give 3000 + 512 - 3045 = 467, so 20 votes bring 20 * 467 / 1024 = 9 yes. In a siege
        // people count double, c passes 920 and the answer is 18.
        const int64_t c = people + kGuardsHeadroom - kGuardsPerLimit * town.guardLimit;
        if (c < 100) return v / 10;
        if (c > 920) return 9 * v / 10;
        return (v * c) >> 10;
    }
    default: {
        const int64_t proposed = ev.U8At(kProposedRate), current = town.TaxRate();
        if (proposed < current) return 9 * v / 10;
        // Raising the rate from 5 to 10 gives 45 * 15 * 10 = 6750 parts in 10000, or 13 of 20
        // votes. At 25 the product is zero and just above it negative, which the caller clamps to
        // no yes votes.
        return v * ((current - proposed + 50) * (25 - proposed) * 10) / 10000;
    }
    }
}

// First run of a session: invites the human voters and fixes how many yes and no votes the
// computer councillors will give. After this only the order of those votes is open, not their
// number.
void OpenCouncilSession(CGameState& state, const CTown& town, CEvent& ev) {
    using namespace councilvote;
    const CWorld& world = state.world;
    for (size_t o : {kYes, kNo, kAbstentions, kYesToCome, kVoterMask}) ev.SetU8At(o, 0);
    int32_t pool = kCouncilVotes;
    // A seat won by a merchant takes one vote from the computer's pool, and a human voter takes
    // one, two or three by rank, so the pool shrinks as merchants gain weight in the town.
    for (uint8_t mark : town.councilMarks) pool -= mark < world.GetMerchantCount();
    uint8_t voters = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const uint8_t bit = HumanVoterBit(world, m);
        const uint8_t rank = world.GetMerchant(m)->townRank[town.index];
        if (bit == 0 || rank < kCouncilVoterRank) continue;
        GameView().InterruptForEvent(m, 0, 0, town.index, kCouncilSessionNotice, town.index);
        pool -= CouncilVotesOfRank(rank);
        voters |= bit;
    }
    ev.SetU8At(kVoterMask, voters);
    const int64_t v = std::max(pool, kLeastCouncilPool);
    const int64_t yes = std::clamp<int64_t>(ComputerYesVotes(world, town, ev, v), 0, v);
    ev.SetU8At(kYesToCome, static_cast<uint8_t>(yes));
    ev.SetU8At(kNoToCome, static_cast<uint8_t>(v - yes));
    ev.dueTick += kSlowVoteStep;
}

// Casts at most one waiting computer vote per run. The side with the larger 3 * waiting + cast
// goes next, and a tie goes to no. From 12 yes and 8 no waiting, six yes votes come first (36
// falls to 24, against 24), then the sides take turns.
void CastCouncilVote(CEvent& ev, uint32_t t) {
    using namespace councilvote;
    const uint8_t yesLeft = ev.U8At(kYesToCome), noLeft = ev.U8At(kNoToCome);
    const uint8_t yes = ev.U8At(kYes), no = ev.U8At(kNo);
    auto cast = [&](size_t left, size_t cast) {
        ev.SetU8At(left, static_cast<uint8_t>(ev.U8At(left) - 1));
        ev.SetU8At(cast, static_cast<uint8_t>(std::min(ev.U8At(cast) + 1, 255)));
    };
    if (noLeft == 0) {
        if (yesLeft > 0) cast(kYesToCome, kYes);
    } else if (yesLeft == 0 || 3 * yesLeft + yes <= 3 * noLeft + no) {
        cast(kNoToCome, kNo);
    } else {
        cast(kYesToCome, kYes);
    }
    ev.dueTick += t < kSlowVotesUntil ? kSlowVoteStep : 1;
}

// Reports first and acts second: the letter shows the present tax rate, which SetTaxRate below may
// replace. A merchant who is both mayor and proposer gets one letter.
void CloseCouncilSession(CGameState& state, CTown& town, const CEvent& ev, uint32_t runDue) {
    using namespace councilvote;
    const CWorld& world = state.world;
    const uint8_t subject = ev.U8At(kSubject), proposer = ev.U8At(kProposer);
    const uint8_t yes = ev.U8At(kYes), no = ev.U8At(kNo);
    const bool merchantMayor = SessionMerchant(world, town.mayor) != nullptr;
    const bool merchantProposer = SessionMerchant(world, proposer) != nullptr;
    if (merchantMayor || merchantProposer) {
        CLetter l;
        l.type = kSessionResultLetter;
        l.key = town.index;
        if (subject == kTaxRate) l.SetU16At(8, static_cast<uint16_t>(town.TaxRate() * 256 + ev.U8At(kProposedRate)));
        else l.SetU32At(8, ev.U32At(kAmount));
        l.SetU16At(12, static_cast<uint16_t>(yes * 256 + no));
        l.SetU16At(14, subject);
        if (merchantMayor) state.letters.PostLetter(town.mayor, l);
        if (merchantProposer && proposer != town.mayor) state.letters.PostLetter(proposer, l);
    }
    // A tie rejects the proposal.
    if (yes <= no) return;
    switch (subject) {
    case kLevy:
        // The levy is dated from the due tick this run had on entry, since casting has already
        // moved ev.dueTick. If no event can be scheduled the approved levy lapses.
        if (CEvent* levy = state.events.Schedule(runDue + kTicksPerDay)) {
            levy->type = EREIGNIS_BESONDERESTEUER;
            levy->params.fill(0);
            levy->SetU32At(speciallevy::kAmount, ev.U32At(kAmount));
            levy->SetU8At(speciallevy::kTown, town.index);
        }
        break;
    case kWall:
        if (town.grid.IsAnchorInside(1)) town.LayOutWallRing(1);
        else if (town.grid.IsAnchorInside(2)) town.LayOutWallRing(2);
        break;
    case kGuards:
        // The ceiling is tested before the step, so the limit ends at most at 0x8000 + 9, well
        // within 16 bits.
        if (town.guardLimit < kGuardLimitCeiling) town.guardLimit = static_cast<uint16_t>(town.guardLimit + kGuardLimitStep);
        break;
    default:
        town.SetTaxRate(ev.U8At(kProposedRate));
        break;
    }
}

// ---- Special levy ----

// What an owner cannot pay becomes debts to the town, none larger than
// the largest debt record; when the queue is full the rest is let go.
void BookLevyDebts(CGameState& state, uint16_t owner, uint8_t town, int64_t owed) {
    const uint32_t now = state.world.tick;
    while (owed > 0) {
        // An amount of two and a half times the largest record becomes two full debts and one of
        // half that size, all due seven days from now and starting at the beginning of today.
        const int32_t part = static_cast<int32_t>(std::min<int64_t>(owed, speciallevy::kLargestDebt));
        CEvent* debt = state.events.Schedule(now + kLevyDebtDelay);
        if (!debt) return;
        debt->type = EREIGNIS_KREDITE;
        debt->params.fill(0);
        debt->SetI32At(kLevyDebtAmount, part);
        debt->SetU32At(kLevyDebtStart, now & ~0xFFu);
        debt->SetU8At(kLevyDebtCreditor, kTownCreditor);
        debt->SetU8At(kLevyDebtDebtor, static_cast<uint8_t>(owner));
        debt->SetU8At(kLevyDebtTown, town);
        owed -= part;
    }
}

// The first league town whose mayor is no human merchant speaks against
// the town: its computer mayor, or its mayor's councillor seat. With none,
// the accuser bytes stay clear.
void NameAccuser(const CWorld& world, CEvent& g) {
    using namespace grievance;
    g.SetU8At(kAccuserTown, 0xFF);
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        // The accused cannot be picked as its own accuser: the grievance is raised only for a town
        // outside the league, and only league towns are looked at here.
        if (!(town.situation & TownSituation::kLeagueTown)) continue;
        if (const CMerchant* mayor = SessionMerchant(world, town.mayor)) {
            if (mayor->IsHuman()) continue;
            g.SetU8At(kAccuserFirstName, mayor->firstNameIndex);
            g.SetU8At(kAccuserFamilyName, mayor->familyNameIndex);
            g.SetU8At(kAccuserStanding, mayor->GetRankValue());
            g.SetU8At(kAccuserRank, mayor->homeTown < kMaxTowns ? mayor->townRank[mayor->homeTown] : 0);
        } else {
            const size_t k = ~town.mayor & 3u;
            g.SetU8At(kAccuserFirstName, town.councilFirstName[k]);
            g.SetU8At(kAccuserFamilyName, town.councilFamilyName[k]);
            g.SetU8At(kAccuserStanding, town.councilRankValue[k]);
            g.SetU8At(kAccuserRank, town.councilRank[k]);
        }
        g.SetU8At(kAccuserTown, static_cast<uint8_t>(t));
        return;
    }
}

void RaiseLevyGrievance(CGameState& state, const CTown& town, int32_t amount) {
    using namespace grievance;
    const uint32_t now = state.world.tick;
    CEvent* g = state.events.Schedule(now + kTicksPerDay);
    if (!g) return;
    g->type = EREIGNIS_HANSETAGGRUND;
    g->params.fill(0);
    g->SetU32At(kStart, now);
    g->SetU8At(kAccused, town.index);
    g->SetU8At(kKind, kKindLevy);
    g->SetU8At(kFirstParameter, 0xFF);
    g->SetU8At(kSecondParameter, 0);
    // A levy of 120000 makes 2 steps and motion 5 - 2 = 3; from 250000 on the motion is the
    // blockade.
    const int32_t steps = amount / kLevyMotionStep;
    g->SetU8At(kMotion, steps < kLevyMotionCount ? static_cast<uint8_t>(kLevyMotionCount - steps) : diet::kBlockade);
    NameAccuser(state.world, *g);
}

// ---- League grievances ----

// The family name of the pirate captain the grievance is about: its
// settlement slot (kept within the five slots), or the first slot that
// holds a settlement, written back; 25 when no slot holds one.
uint8_t GrievanceCaptainName(CGameState& state, CEvent& g) {
    using namespace grievance;
    const CShipManager& ships = state.ships;
    // With five slots a parameter of 7 is read as slot 2. The slot settled on is written back, so
    // later runs and the diet speak of the same settlement.
    int slot = g.U8At(kFirstParameter) % CShipManager::kNestSlots;
    if (!ships.NestExists(slot)) {
        slot = -1;
        for (int s = 0; s < CShipManager::kNestSlots && slot < 0; ++s)
            if (ships.NestExists(s)) slot = s;
    }
    if (slot < 0) {
        g.SetU8At(kFirstParameter, static_cast<uint8_t>(g.U8At(kFirstParameter) % CShipManager::kNestSlots));
        return kNoCaptainName;
    }
    g.SetU8At(kFirstParameter, static_cast<uint8_t>(slot));
    uint8_t first = 0, family = 0;
    ships.Nest(slot)->GetCaptainName(ships, first, family, state.names.FamilyCount());
    return family;
}

CLetter GrievanceLetter(const CWorld& world, uint8_t stage) {
    CLetter l;
    l.type = kGrievanceLetter;
    l.key = world.aldermanTown;
    l.SetU8At(14, stage);
    return l;
}

// A human alderman is told of the grievance, reminded, and reproached when
// he called no diet on it.
bool GrievanceBeforeHumanAlderman(CGameState& state, CEvent& g, uint8_t alderman) {
    using namespace grievance;
    CWorld& world = state.world;
    const uint32_t base = g.U32At(kStart);
    const uint8_t kind = g.U8At(kKind), motion = g.U8At(kMotion);
    const bool aldermanOnly = kind == kKindAldermanOnlyA || kind == kKindAldermanOnlyB;
    CMerchant& m = *world.GetMerchant(alderman);
    // The event's own due tick tells which of three runs this is: before day 10 the announcement,
    // before day 20 the reminder, after that the reproach. No other stage is stored, so the first
    // two branches must move dueTick past their own test.
    if (uint64_t{g.dueTick} < uint64_t{base} + kReminderAfter) {
        g.dueTick = base + kReminderAfter;
        CLetter l = GrievanceLetter(world, 0);
        l.SetU8At(8, g.U8At(kAccused));
        l.SetU8At(9, kind);
        if (kind == 0) {
            l.SetU8At(10, g.U8At(kFirstParameter));
        } else if (kind == kKindPirates) {
            l.SetU8At(10, GrievanceCaptainName(state, g));
        } else if (aldermanOnly || kind == kKindWithAldermanNames) {
            l.SetU8At(10, g.U8At(kFirstParameter));
            l.SetU8At(11, g.U8At(kSecondParameter));
            l.SetU8At(12, m.firstNameIndex);
            l.SetU8At(13, m.familyNameIndex);
        }
        if (aldermanOnly) {
            state.letters.PostLetter(alderman, l);
            return true;
        }
        state.letters.PostLetter(kToEveryMerchant, l);
        GameView().InterruptForEvent(alderman, 0, 0, world.aldermanTown, kGrievanceNotice, g.U8At(kAccused));
        return true;
    }
    if (uint64_t{g.dueTick} < uint64_t{base} + kReproachTestAfter) {
        if (motion != diet::kNoMotion && !aldermanOnly) state.letters.PostLetter(alderman, GrievanceLetter(world, 1));
        // Rounding down to the start of a day can take off up to 255 ticks, which is why the test
        // above asks for 20 days and not 21. From base 1000, day 21 is 6376, rounded to 6144,
        // still past day 20 at 6120.
        g.dueTick = (base + kReproachAfter) & ~0xFFu;
        return true;
    }
    // A grievance without a motion, or one for the alderman alone, lapses here with no reproach
    // and no loss of reputation.
    if (motion == diet::kNoMotion || aldermanOnly) return false;
    state.letters.PostLetter(alderman, GrievanceLetter(world, 2));
    m.LoseLeagueReputation(world);
    return false;
}

// Without a human alderman the league announces the grievance and calls
// the diet itself.
bool GrievanceBeforeLeague(CGameState& state, CEvent& g) {
    using namespace grievance;
    CWorld& world = state.world;
    const uint32_t base = g.U32At(kStart);
    const uint8_t kind = g.U8At(kKind), motion = g.U8At(kMotion), accused = g.U8At(kAccused);
    // These kinds are taken up only under a human alderman. The test also keeps kind below 5, so
    // it fits the low four bits packed with the motion into the letter further down.
    if (kind >= kKindAldermanOnlyA) return false;
    if (uint64_t{g.dueTick} < uint64_t{base} + kAnnouncedAfter) {
        CLetter l = GrievanceLetter(world, 0);
        l.SetU8At(8, accused);
        l.SetU8At(9, kind);
        if (kind == 0) l.SetU8At(10, g.U8At(kFirstParameter));
        else if (kind == kKindPirates) l.SetU8At(10, GrievanceCaptainName(state, g));
        state.letters.PostLetter(kToEveryMerchant, l);
        g.dueTick = base + kAnnouncedAfter;
        return true;
    }

    const uint8_t meeting = world.aldermanTown;
    uint32_t day = world.tick + kDietNotBefore;
    state.events.FindFreeMeetingDay(day, meeting);
    CEvent* d = state.events.Schedule(day);
    // If the diet cannot be scheduled the grievance ends without a letter, so no diet is announced
    // that does not exist.
    if (!d) return false;
    d->type = EREIGNIS_HANSETAG;
    d->params.fill(0);
    d->SetU8At(diet::kMeetingTown, meeting);
    d->SetU8At(diet::kTown, motion != diet::kWarFleet ? accused : 0xFF);
    d->SetU8At(diet::kReason, kind);
    d->SetU8At(diet::kReason + 1, motion);
    d->SetU8At(diet::kReason + 2, g.U8At(kFirstParameter));
    d->SetU8At(diet::kReason + 3, g.U8At(kSecondParameter));
    d->SetU8At(diet::kMotion, motion);

    CLetter l;
    l.type = kDietCalledLetter;
    l.key = meeting;
    uint8_t dd = 0, mm = 0;
    uint16_t yy = 0;
    TicksToDate(day, &dd, &mm, &yy);
    l.SetU8At(8, dd);
    l.SetU8At(9, mm);
    l.SetU8At(10, d->U8At(diet::kTown));
    l.SetU8At(11, static_cast<uint8_t>(motion * 16 + kind));
    if (kind == 0) l.SetU8At(12, g.U8At(kFirstParameter));
    if (const CMerchant* alderman = SessionMerchant(world, world.aldermanMerchant)) {
        l.SetU8At(13, alderman->GetRankValue());
        l.SetU8At(14, alderman->firstNameIndex);
        l.SetU8At(15, alderman->familyNameIndex);
    } else if (const CTown* town = world.GetTown(meeting)) {
        const size_t k = ~town->mayor & 3u;
        l.SetU8At(13, town->councilRankValue[k]);
        l.SetU8At(14, town->councilFirstName[k]);
        l.SetU8At(15, town->councilFamilyName[k]);
    }
    state.letters.PostLetter(kToEveryMerchant, l);
    return false;
}

} // namespace

// The session lives within one day: tick 0 opens it, later runs cast votes, and the run whose next
// due tick falls into the next day closes it. At tick 255 the due tick moves on to a low byte of
// 0, so the test below fails and the result is counted.
bool OnStadtratssitzung(CGameState& state, uint16_t, CEvent& ev) {
    using namespace councilvote;
    CTown* town = state.world.GetTown(ev.U8At(kTown));
    // A subject the council does not know ends the session unheard.
    if (!town || ev.U8At(kSubject) > kTaxRate) return false;
    const uint32_t t = state.world.tick & 0xFF;
    const uint32_t runDue = ev.dueTick;
    if (t == 0) OpenCouncilSession(state, *town, ev);
    else CastCouncilVote(ev, t);
    if (t < (ev.dueTick & 0xFF)) return true;
    CloseCouncilSession(state, *town, ev, runDue);
    return false;
}

bool OnBesonderesteuer(CGameState& state, uint16_t, CEvent& ev) {
    using namespace speciallevy;
    CWorld& world = state.world;
    const uint8_t townIndex = ev.U8At(kTown);
    CTown* town = world.GetTown(townIndex);
    const int32_t amount = ev.I32At(kAmount);
    // Only a positive sum is levied: a levy never pays the owners.
    if (!town || amount <= 0) return false;
    const auto& offices = world.Kontors();
    // The offices are gathered first because an owner's share needs both their number and their
    // total weight.
    std::vector<uint16_t> inTown;
    offices.ForEachInChain(town->firstKontor, &CKontor::nextInTown,
                           [&](uint16_t k, const CKontor&) { inTown.push_back(k); });
    if (inTown.empty()) return false;
    int64_t weights = 0;
    for (uint16_t k : inTown) weights += int64_t{offices[k].buildingCount} + offices[k].houseCount + 1;

    const uint32_t now = world.tick;
    town->AddIncome(amount, kLevyIncomeKind, now);
    const int64_t half = amount / 2;
    // Half of the levy is split evenly and half by weight. With 10000 and two offices of weight 1
    // and 4, the even part is 2500 each and the rest 1000 and 4000, making 3500 and 6500.
    const int64_t base = half / static_cast<int64_t>(inTown.size());
    bool hurtsOutsider = false;
    for (uint16_t k : inTown) {
        const CKontor& office = offices[k];
        const uint16_t owner = office.owner;
        CMerchant* m = owner < world.GetMerchantCount() ? world.GetMerchant(owner) : nullptr;
        if (!m) continue;
        const int64_t w = int64_t{office.buildingCount} + office.houseCount + 1;
        const int32_t share = Saturate32(base + half * w / weights);
        AddSaturated(m->accounts[kAccOtherPayments], share);
        uint32_t told = static_cast<uint32_t>(share);
        // Paying does not take cash below zero: a merchant with 2000 and a share of 3500 pays the
        // 2000, and the other 1500 becomes debt. One who is already below zero keeps his cash as
        // it is and owes the whole share.
        if (m->cash > share) {
            m->cash -= share;
        } else {
            int64_t owed = share;
            if (m->cash > 0) {
                owed -= m->cash;
                m->cash = 0;
            }
            if (owed > 0) {
                // The share is a non-negative 32-bit number, so bit 31 is free to tell the letter
                // that a debt was booked.
                told |= kLevyLetterDebtFlag;
                BookLevyDebts(state, owner, townIndex, owed);
            }
        }
        CLetter l;
        l.type = kSpecialLevyLetter;
        l.key = townIndex;
        l.SetU32At(8, told);
        l.SetU32At(12, static_cast<uint32_t>(amount));
        state.letters.PostLetter(owner, l);
        if (m->homeTown != townIndex && owner != town->mayor && (town->buildingFlags & kMarketOpenFlag))
            hurtsOutsider = true;
    }
    if (hurtsOutsider && !(town->situation & TownSituation::kLeagueTown)) RaiseLevyGrievance(state, *town, amount);
    return false;
}

// The path is chosen anew on each run, so a grievance announced under a human alderman passes to
// the league's own path if no human holds the office at the next run. A start of zero ends it at
// once.
bool OnHansetaggrund(CGameState& state, uint16_t, CEvent& ev) {
    if (ev.U32At(grievance::kStart) == 0) return false;
    const uint8_t alderman = state.world.aldermanMerchant;
    const CMerchant* m = SessionMerchant(state.world, alderman);
    if (m && m->IsHuman()) return GrievanceBeforeHumanAlderman(state, ev, alderman);
    return GrievanceBeforeLeague(state, ev);
}

// The levy and grievance events scheduled above come back to this code through these entries.
void RegisterCouncilSessionEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_STADTRATSSITZUNG, OnStadtratssitzung);
    table.SetHandler(EREIGNIS_HANSETAGGRUND, OnHansetaggrund);
    table.SetHandler(EREIGNIS_BESONDERESTEUER, OnBesonderesteuer);
}

} // namespace velmora
