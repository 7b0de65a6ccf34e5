// What the queue's pending events tell of elections, the league's votes and
// council sessions. The walks follow the time list from its head, at most
// once round the pool.

#include "world/EventQueue.h"

#include "world/LeagueVoters.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr size_t kElectionTownByte = 14;
constexpr size_t kAldermanVoterMask = 20;
constexpr size_t kDietVoterMask = 22;
constexpr size_t kGrievanceStart = 8;
constexpr size_t kCouncilTownByte = 12;
constexpr size_t kCouncilVoterMask = 19;
constexpr uint32_t kDietReasonLimit = 8;
constexpr uint32_t kDietReasonHorizon = 7424;
constexpr uint32_t kCouncilHorizon = 30 * 256;

bool IsLeagueVote(const CEvent& e) { return e.type == EREIGNIS_AELDERMANNWAHL || e.type == EREIGNIS_HANSETAG; }

// Clears the low eight bits, which gives the first tick of a 256-tick day: 1000 becomes 768.
uint32_t VoteDayStart(uint32_t tick) { return tick & ~0xFFu; }

} // namespace

// Gives the pool index of the first election or diet due within the day of now, or 0xFFFFFFFF.
// With now 1000 that day is ticks 768 to 1023.
uint32_t CEventQueue::FindLeagueVoteToday(uint32_t now) const {
    uint32_t found = 0xFFFFFFFFu;
    const uint32_t today = VoteDayStart(now);
    WalkPending([&](uint16_t i, const CEvent& e) {
        // Returning true ends the walk. The time list runs by due tick, so nothing after this
        // record can fall today.
        if (e.dueTick >= today + kTicksPerDay) return true;
        if (IsLeagueVote(e) && e.dueTick >= today) {
            found = i;
            return true;
        }
        return false;
    });
    return found;
}

const CEvent* CEventQueue::FindHanseDiet() const {
    const CEvent* found = nullptr;
    WalkPending([&](uint16_t, const CEvent& e) {
        if (e.type == EREIGNIS_HANSETAG) found = &e;
        return found != nullptr;
    });
    return found;
}

// Scans the pool by index instead of walking the time list, so with several elections the lowest
// index wins, not the earliest date.
const CEvent* CEventQueue::FindAldermanElection() const {
    for (uint16_t i = 0; i < Capacity(); ++i)
        if (Rec(i).type == EREIGNIS_AELDERMANNWAHL) return &Rec(i);
    return nullptr;
}

bool CEventQueue::GetLocalVoteFlagToday(const CWorld& world, uint32_t localMerchant, uint32_t now) const {
    if (!IsLeagueVoter(world, localMerchant)) return false;
    // Without a vote today the index is 0xFFFFFFFF, so the answer must be tested before the mask
    // is read.
    const CEvent* vote = GetEvent(FindLeagueVoteToday(now));
    if (!vote) return false;
    const uint8_t mask = vote->U8At(vote->type == EREIGNIS_AELDERMANNWAHL ? kAldermanVoterMask : kDietVoterMask);
    return (mask & HumanVoterBit(world, localMerchant)) != 0;
}

uint32_t CEventQueue::ListHanseDietReasons(uint16_t out[8], uint32_t now) const {
    uint32_t count = 0;
    for (uint32_t k = 0; k < kDietReasonLimit; ++k) out[k] = kNoEvent;
    WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.type == EREIGNIS_HANSETAGGRUND) {
            // A reason whose start field is zero is passed over, and once eight are stored further
            // ones are dropped, which keeps the writes inside out.
            if (e.U32At(kGrievanceStart) != 0 && count < kDietReasonLimit) out[count++] = i;
            return false;
        }
        // Only events of other types end the walk, when due more than 7424 ticks past now. The
        // 64-bit difference goes negative for an overdue event, where 32 bits would wrap and stop
        // too early.
        return int64_t{e.dueTick} - now > int64_t{kDietReasonHorizon};
    });
    return count;
}

const CEvent* CEventQueue::FindMayorElection(uint8_t town) const {
    const CEvent* found = nullptr;
    WalkPending([&](uint16_t, const CEvent& e) {
        if (e.type == EREIGNIS_BM_WAHL && e.U8At(kElectionTownByte) == town) found = &e;
        return found != nullptr;
    });
    return found;
}

void CEventQueue::FindCouncilSessionToday(uint16_t& index, bool& inMask, uint8_t town, uint32_t merchant,
                                          const CWorld& world, uint32_t now) const {
    // Both results are set first, since the walk may match nothing and the mask is read only from
    // a session found.
    index = kNoEvent;
    inMask = false;
    const uint32_t tomorrow = VoteDayStart(now) + kTicksPerDay;
    WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.dueTick >= tomorrow) return true;
        if (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8At(kCouncilTownByte) == town) {
            index = i;
            return true;
        }
        return false;
    });
    if (const CEvent* session = GetEvent(index))
        inMask = (session->U8At(kCouncilVoterMask) & HumanVoterBit(world, merchant)) != 0;
}

uint16_t CEventQueue::FindCouncilSession(uint8_t town, uint32_t now) const {
    uint16_t found = kNoEvent;
    // Counts from now itself, not from the start of its day: with now 100, a session due at 7779
    // is found and one at 7780 is not.
    const uint32_t horizon = now + kCouncilHorizon;
    WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.dueTick >= horizon) return true;
        if (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8At(kCouncilTownByte) == town) found = i;
        return found != kNoEvent;
    });
    return found;
}

} // namespace velmora
