// What the queue's pending events tell of loans and council meetings. The
// walks follow the time list from its head, at most once round the pool.

#include "world/EventQueue.h"

#include <algorithm>

namespace velmora {

namespace {

// Loan event fields: the amount still owed, the two parties.
constexpr size_t kLoanAmount = 8;
constexpr size_t kLoanCreditor = 16;
constexpr size_t kLoanDebtor = 17;
// League meetings: a diet's town, a council session's town and subject.
constexpr size_t kDietTown = 8;
constexpr size_t kSessionTown = 12;
constexpr size_t kSessionSubject = 13;
constexpr uint32_t kMeetingWindow = 256;
constexpr uint32_t kMeetingPostponement = 512;
// Ticks, at 256 to the day: 7,680 in all.
constexpr uint32_t kSessionHorizon = 30 * 256;

// Returns copies, so the queue's own records stay untouched. In a copy `next` is the record's
// index and no longer a link, so a caller must not follow it to another loan. The parties are
// single bytes: a merchant above 255 matches nothing.
std::vector<CEvent> ListLoans(const CEventQueue& queue, size_t partyOffset, uint16_t merchant) {
    std::vector<CEvent> out;
    queue.WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.type == EREIGNIS_KREDITE && e.U8At(partyOffset) == merchant) {
            out.push_back(e);
            out.back().next = i;
        }
        return false;
    });
    return out;
}

// Sums are kept in 64 bits and cut only on the way out: two debts of 2,000,000,000 report
// 2,147,483,647 instead of wrapping negative.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void CEventQueue::SumLoansByWalk(uint16_t merchant, int32_t& net, int32_t& debts) const {
    int64_t owed = 0, claims = 0;
    WalkPending([&](uint16_t, const CEvent& e) {
        if (e.type != EREIGNIS_KREDITE) return false;
        const int64_t amount = e.I32At(kLoanAmount);
        if (e.U8At(kLoanDebtor) == merchant) owed += amount;
        if (e.U8At(kLoanCreditor) == merchant) claims += amount;
        return false;
    });
    debts = Clamped(owed);
    // Taken from the uncut sums: with claims of 4,000,000,000 and debts of 3,000,000,000 the net
    // is 1,000,000,000, where two clamped values would give 0.
    net = Clamped(claims - owed);
}

void CEventQueue::SumLoans(uint16_t merchant, int32_t& net, int32_t& debts) const {
    // The marks survive this call, so a record written through a held pointer after one read is
    // counted again at the next.
    RefreshLoanBook();
    // The loan fields hold a merchant in one byte: no record names a higher one.
    const int64_t owed = merchant < m_loans.owed.size() ? m_loans.owed[merchant] : 0;
    const int64_t claims = merchant < m_loans.claims.size() ? m_loans.claims[merchant] : 0;
    debts = Clamped(owed);
    net = Clamped(claims - owed);
}

void CEventQueue::MarkWritten(uint16_t index) const {
    // The flag keeps each index in the list once, however often its record is handed out.
    if (index >= m_loans.marked.size() || m_loans.marked[index]) return;
    m_loans.marked[index] = 1;
    m_loans.markedList.push_back(index);
}

void CEventQueue::SetPending(uint16_t index, bool pending) {
    if (index >= m_loans.pending.size()) return;
    m_loans.pending[index] = pending ? 1 : 0;
    // The totals do not move here; the mark makes the next refresh add or withdraw the record's
    // share.
    MarkWritten(index);
}

void CEventQueue::RecountLoanShare(uint16_t index) const {
    LoanShare& share = m_loans.shares[index];
    // Withdraws exactly what was added last time, from the stored share, because the record's
    // amount and parties may have been overwritten since. This also makes a repeated recount
    // harmless: a loan of 500 cut to 300 takes off 500 and adds 300, and a second pass takes off
    // 300 and adds 300.
    if (share.counted) {
        m_loans.owed[share.debtor] -= share.amount;
        m_loans.claims[share.creditor] -= share.amount;
    }
    const CEvent& e = Rec(index);
    share.counted = m_loans.pending[index] && e.type == EREIGNIS_KREDITE;
    if (!share.counted) return;
    share.amount = e.I32At(kLoanAmount);
    share.debtor = e.U8At(kLoanDebtor);
    share.creditor = e.U8At(kLoanCreditor);
    m_loans.owed[share.debtor] += share.amount;
    m_loans.claims[share.creditor] += share.amount;
}

void CEventQueue::RefreshLoanBook() const {
    for (uint16_t i : m_loans.markedList) RecountLoanShare(i);
}

void CEventQueue::SettleLoanBook() {
    // Must come before the marks go, or writes made since the last read would never reach the
    // totals.
    RefreshLoanBook();
    for (uint16_t i : m_loans.markedList) m_loans.marked[i] = 0;
    m_loans.markedList.clear();
}

void CEventQueue::RebuildLoanBook() {
    const size_t size = m_pool.Size();
    // Drops all marks too, so a pointer handed out earlier is no longer tracked.
    m_loans = LoanBook{};
    m_loans.shares.resize(size);
    m_loans.pending.resize(size);
    m_loans.marked.resize(size);
    WalkPending([&](uint16_t i, const CEvent&) {
        // Set first, since the recount takes only pending records into the totals.
        m_loans.pending[i] = 1;
        RecountLoanShare(i);
        return false;
    });
}

std::vector<CEvent> CEventQueue::ListDebtsOf(uint16_t merchant) const { return ListLoans(*this, kLoanDebtor, merchant); }

std::vector<CEvent> CEventQueue::ListClaimsOf(uint16_t merchant) const {
    return ListLoans(*this, kLoanCreditor, merchant);
}

uint32_t CEventQueue::GetCouncilSessionMask(uint8_t town, uint32_t now) const {
    uint32_t mask = 0;
    const uint32_t horizon = now + kSessionHorizon;
    WalkPending([&](uint16_t, const CEvent& e) {
        // The subject's low five bits choose the bit, which keeps the shift below 32: subject 33
        // sets bit 1.
        if (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8At(kSessionTown) == town)
            mask |= 1u << (e.U8At(kSessionSubject) & 31);
        return e.dueTick >= horizon;
    });
    return mask;
}

void CEventQueue::FindFreeMeetingDay(uint32_t& tick, uint8_t town) const {
    const uint32_t day = tick & ~0xFFu;
    tick = day;
    WalkPending([&](uint16_t, const CEvent& e) {
        const bool meeting = e.type == EREIGNIS_AELDERMANNWAHL ||
                             (e.type == EREIGNIS_HANSETAG && e.U8At(kDietTown) == town) ||
                             (e.type == EREIGNIS_STADTRATSSITZUNG && e.U8At(kSessionTown) == town);
        // Signed and wider than a tick, as a meeting may lie before the proposed day. Tick 1000
        // gives day 768; a meeting due at 900 is 132 apart and moves the result to 768 + 512 =
        // 1280.
        const int64_t apart = int64_t{e.dueTick} - day;
        if (meeting && apart >= -int64_t{kMeetingWindow} && apart <= kMeetingWindow)
            tick = (e.dueTick & ~0xFFu) + kMeetingPostponement;
        // Only an event of another kind ends the walk; a meeting in another town does not.
        const bool otherType = e.type != EREIGNIS_AELDERMANNWAHL && e.type != EREIGNIS_HANSETAG &&
                               e.type != EREIGNIS_STADTRATSSITZUNG;
        return otherType && apart > int64_t{kMeetingWindow};
    });
}

} // namespace velmora
