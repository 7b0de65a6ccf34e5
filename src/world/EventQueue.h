#pragma once
// The event queue: every pending event of the world in one pool of 24-byte
// records, threaded into a list ordered by due tick (equal ticks first in,
// first run) and a free list. Every world tick `DispatchEvents`
// (EventDispatch.cpp) runs the due events through the handler of their type,
// then the queue keeps the record for its next run or frees it. Because
// every machine runs the same ticks, the order rules are part of the
// lockstep contract.
//
// Records never move: the pool grows by 128 in new chunks, so a handler may
// hold its record while it schedules further events.
//
// Beside the saved list the queue keeps the records after the head in a
// search tree by due tick (EventOrder.h), so that a record finds its place
// without a walk past every waiting record. A record's due tick changes only
// while it heads the list (the running event); every other record is due at
// the tick the tree holds. The tree is rebuilt from the list after a load,
// and the walk takes over while the list is out of order (which only a
// damaged save or a handler breaking the rules can cause).

#include "common/Pool.h"
#include "world/Event.h"
#include "world/EventOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class ByteReader;
class ByteWriter;
class CEventQueue;
class CWorld;
struct MissionLoad;

class CEventQueue {
public:
    static constexpr uint16_t kGrowStep = 128;
    // Saved mayor elections beyond this tick (year 12,000) are re-dated.
    static constexpr uint32_t kElectionRepairTick = 1121279999u;
    // The computer merchants' new-business steps run at most this often.
    static constexpr uint32_t kNewBusinessSpacing = 23808;

    CEventQueue();
    ~CEventQueue();
    CEventQueue(const CEventQueue&) = delete;
    CEventQueue& operator=(const CEventQueue&) = delete;

    // --- The queue ---
    // Takes a free record (growing the pool when none is free), sets its due
    // tick and sorts it in behind every record due at or before it. The
    // caller sets the type and every parameter its handler reads (a reused
    // record keeps the bytes it last held). Null only when the pool holds
    // 65,535 records.
    CEvent* Schedule(uint32_t dueTick);
    // The same, returning the record's index (kNoEvent when full).
    uint16_t ScheduleIndex(uint32_t dueTick);
    // Moves the head record to its place after its due tick changed.
    void Resort();
    // The record at index; null at or above the capacity.
    CEvent* GetEvent(uint32_t index);
    const CEvent* GetEvent(uint32_t index) const;
    // Whether the head record is due at or before `now`.
    bool HeadDueBy(uint32_t now) const { return m_head < m_pool.Size() && m_pool[m_head].dueTick <= now; }
    // After the record at `index`, due at `wasDue`, has run at `now`: frees
    // it, or sorts it in again by the due tick it holds now. A record kept
    // without a later due tick waits for the next tick, so that it cannot run
    // again and again in one dispatch; with `mayRunAgainNow` a record kept
    // due at `now` runs once more in this dispatch, after every record
    // already due (a mission's wait of no time).
    void SettleRun(uint16_t index, bool keep, uint32_t wasDue, uint32_t now, bool mayRunAgainNow = false);
    // Unlinks and frees every pending event of the type.
    void RemoveAllOfType(uint16_t type);
    // Takes the first pending mission event (in run order) of the mission
    // number out of the queue and frees it with its variables; false when
    // there is none.
    bool RemoveMission(uint16_t missionNumber);
    // Moves the first pending mission event of the mission number to
    // `dueTick`, its record and variables kept; false when there is none or
    // the queue has no room.
    bool PostponeMission(uint16_t missionNumber, uint32_t dueTick);
    // The land-wagon events whose owner is told and that stand in the town,
    // for the town view's carriages (the walk stops at the first event of
    // another type due later than now + 2).
    std::vector<uint16_t> ListWagonsOfTown(uint8_t town, uint32_t now) const;
    // Sets the last turn notice of the merchant's turn event to now.
    void StampTurnReminder(uint16_t merchant, uint32_t now);
    // Whether a festival event for the town is queued.
    bool HasFestivalIn(uint8_t town) const;
    // The first pending festival a merchant ordered in the town (kind
    // kFestivalOrdered at offset 16): its merchant byte and due tick.
    bool FindFestival(uint8_t town, uint8_t& merchant, uint32_t& tick) const;
    // Festival kinds (offset 16 of a festival event).
    static constexpr uint32_t kFestivalWedding = 0;
    static constexpr uint32_t kFestivalOrdered = 2;
    // The alderman's tasks (EventQueueTasks.cpp): the open ones (not taken,
    // kind below 5) in run order, up to `max` into `out` (the rest 0xFFFF),
    // and their count; the first task the merchant holds (0xFFFF none, also
    // for a merchant out of range or no candidate).
    uint32_t ListOpenAldermanTasks(const CWorld& world, uint32_t max, uint16_t* out) const;
    uint16_t FindAldermanTask(const CWorld& world, uint32_t merchant) const;
    // Empties the queue and schedules the events of a new game.
    void ScheduleInitialEvents(uint32_t startTick, uint16_t rnd);

    uint16_t Head() const { return m_head; }
    uint16_t FreeHead() const { return m_pool.FreeHead(); }
    uint16_t Capacity() const { return m_pool.Size(); }
    bool Dispatching() const { return m_dispatching != 0; }
    void SetDispatching(bool on) { m_dispatching = on ? 1 : 0; }
    // Calls `fn` (index, record) along the time list, in run order, until it
    // returns true; a damaged list ends after as many steps as records.
    template <typename F> void WalkPending(F fn) const {
        size_t steps = 0;
        for (uint16_t i = Head(); i < Capacity() && steps++ <= Capacity();) {
            const CEvent& e = *GetEvent(i);
            if (fn(i, e)) return;
            i = e.next;
        }
    }
    // Pending events in run order.
    std::vector<uint16_t> PendingIndices() const;
    size_t PendingCount() const;

    // --- Loans and council meetings (EventQueueLoans.cpp) ---
    // What the loan events say of a merchant: `debts` the amounts he owes,
    // `net` the amounts owed to him minus `debts`. The totals are kept per
    // merchant as records change (see the loan book below), so a long queue
    // costs no walk per call; `SumLoansByWalk` is the walk they stand for.
    void SumLoans(uint16_t merchant, int32_t& net, int32_t& debts) const;
    void SumLoansByWalk(uint16_t merchant, int32_t& net, int32_t& debts) const;
    // Brings the loan book up to date with every record written since the
    // last call and forgets which those were. The dispatcher calls it at the
    // start of each tick, when no caller still holds a record to write.
    void SettleLoanBook();
    // Copies of the pending loan events he owes (or is owed), in run order,
    // each copy's `next` replaced by the record's own index.
    std::vector<CEvent> ListDebtsOf(uint16_t merchant) const;
    std::vector<CEvent> ListClaimsOf(uint16_t merchant) const;
    // Bit s set for each council session of the town on subject s pending
    // within 30 days of `now`.
    uint32_t GetCouncilSessionMask(uint8_t town, uint32_t now) const;
    // Moves a proposed meeting tick to the start of its day, and two days
    // on past any alderman election, or league diet or council session of
    // the town, held within a day of it.
    void FindFreeMeetingDay(uint32_t& tick, uint8_t town) const;

    // --- Elections, the league's votes and council sessions (EventQueueVotes.cpp) ---
    // The first alderman election or league diet due on the day of `now`
    // (0xFFFFFFFF none); the walk ends at the first event due after that day.
    uint32_t FindLeagueVoteToday(uint32_t now) const;
    // The first pending league diet; null none.
    const CEvent* FindHanseDiet() const;
    // The first alderman election in record order; null none.
    const CEvent* FindAldermanElection() const;
    // Whether the local merchant votes in the league and today's first
    // league vote still waits for his vote.
    bool GetLocalVoteFlagToday(const CWorld& world, uint32_t localMerchant, uint32_t now) const;
    // Up to 8 pending grievances that still stand (into `out`, the rest
    // 0xFFFF) and their count; the walk ends at the first event of another
    // type due more than 29 days after `now`.
    uint32_t ListHanseDietReasons(uint16_t out[8], uint32_t now) const;
    // The town's pending mayor election; null none.
    const CEvent* FindMayorElection(uint8_t town) const;
    // The town's first council session due by the end of today (`index`
    // 0xFFFF none) and, for a human merchant, whether his bit is still in
    // its mask of voters (his vote is still to come).
    void FindCouncilSessionToday(uint16_t& index, bool& inMask, uint8_t town, uint32_t merchant,
                                 const CWorld& world, uint32_t now) const;
    // The town's first council session due within 30 days (0xFFFF none).
    uint16_t FindCouncilSession(uint8_t town, uint32_t now) const;

    // --- Bids (EventQueueBids.cpp) ---
    // A merchant's bid at the ship or house auction at `index` while it
    // takes bids: the bid must top the price and come from another than
    // the highest bidder, and fit the price's 16 bits (at most 65,500).
    // The bidder then holds the price and the round starts afresh. False,
    // with nothing changed, otherwise.
    bool BidAtAuction(uint16_t index, uint8_t bidder, int32_t bid);

    // --- Data attached to records ---
    // A mission event's variables (null when it has none).
    std::vector<int32_t>* MissionVariables(uint16_t index);
    const std::vector<int32_t>* MissionVariables(uint16_t index) const;
    // Gives a mission event its variables (count at offset 18 follows).
    void SetMissionVariables(uint16_t index, std::vector<int32_t> variables);
    // A war fleet's results, newest first (null when it has no list).
    const std::vector<CWarFleetResult>* WarFleetResults(uint16_t index) const;
    void AddWarFleetResult(uint16_t index, const CWarFleetResult& result);
    void ClearWarFleetResults(uint16_t index);

    // --- Save block ---
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads a block of the given save version. On any fault the queue is
    // left as it was and `error` says why. With `missions`, the library
    // lists the game mode's missions and the mission events get their
    // scripts again.
    bool Load(ByteReader& r, uint32_t version, std::string* error = nullptr, const MissionLoad* missions = nullptr);
    // Frees every record and its attachments; the queue is empty.
    void Clear();

private:
    // The largest pool whose indices all stay below the "none" value and
    // that is a whole number of steps.
    static constexpr uint32_t kMaxCapacity = (0xFFFFu / kGrowStep) * kGrowStep;
    struct Attachment {
        std::vector<int32_t> variables;
        bool hasVariables = false;
        std::vector<CWarFleetResult> results;
        bool hasResults = false;
    };

    using EventPool = Pool<CEvent, &CEvent::next>;
    CEvent& Rec(uint16_t i) { return m_pool[i]; }
    const CEvent& Rec(uint16_t i) const { return m_pool[i]; }
    void FreeHeadRecord();
    bool SavesResultList(uint16_t index) const;
    void MoveToHead(uint16_t index);
    // Sorts a record not yet in the list in by the tree.
    void PlaceNew(uint16_t index);
    // Sorts the head record in by the tree, after its tick changed.
    void PlaceHead();
    // Links `index` into the list behind `before` (the head when none).
    void LinkBehind(uint16_t index, uint16_t before);
    // The walk along the list, while the tree is not in use.
    void WalkHeadIn();
    // Rebuilds the tree from the list; false (the tree unused) when the
    // records after the head are out of order.
    bool RebuildOrder();
    void DropOrder();
    void DropAttachments(uint16_t index);
    void RepairElections();
    bool LoadInto(ByteReader& r, uint32_t version, std::string* error, const MissionLoad* missions);
    // The block as the writer and the counter see it.
    template <class Archive> void WriteBlock(Archive& ar) const;
    void TakeFrom(CEventQueue& other);

    // The records; the free chain runs through the same link as the time list.
    EventPool m_pool{PoolGrowth{kGrowStep, kGrowStep}};
    // One entry per record, as many as the pool has slots.
    std::vector<Attachment> m_attach;
    int m_dispatching = 0;
    uint16_t m_head = kNoEvent;
    // The records after the head, in list order, while m_ordered.
    EventOrder m_order;
    std::vector<EventOrder::Entry> m_rebuild; // RebuildOrder's scratch
    bool m_ordered = true;

    // The loan book: each merchant's loan totals, kept from the records'
    // loan fields so that the merchant's day needs no walk of the queue.
    // Nothing of it is saved: a load or a clear counts it anew from the
    // list. A record may be written through any pointer handed out, so every
    // record handed out writable is marked, and the marked records are
    // counted again before the totals are read; the marks stay until
    // `SettleLoanBook`, as a caller may still write through its pointer
    // after a read.
    struct LoanShare {
        int32_t amount = 0;
        uint8_t creditor = 0;
        uint8_t debtor = 0;
        bool counted = false;
    };
    struct LoanBook {
        std::array<int64_t, 256> owed{};
        std::array<int64_t, 256> claims{};
        std::vector<LoanShare> shares;  // per slot: what the totals hold of it
        std::vector<uint8_t> pending;   // per slot: in the time list
        std::vector<uint8_t> marked;    // per slot: handed out writable
        std::vector<uint16_t> markedList;
    };
    void MarkWritten(uint16_t index) const;
    void SetPending(uint16_t index, bool pending);
    void RecountLoanShare(uint16_t index) const;
    void RefreshLoanBook() const;
    void RebuildLoanBook();
    // Mutable: reading the totals first counts the marked records again.
    mutable LoanBook m_loans;
};


} // namespace velmora
