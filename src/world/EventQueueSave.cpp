// The event block of a saved game: head, free head and capacity, every record
// as it stands (free ones included), then the data attached to records in
// index order: a mission's variables and a war fleet's list of results.
//
// The records keep 4-byte slots where the data hang. They are saved as
// tokens (non-zero while the data exist), never as addresses, so the same
// game always saves to the same bytes.

#include "world/EventQueue.h"

#include "common/ByteStream.h"
#include "sim/GameView.h"
#include "world/MissionLibrary.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr uint8_t kWarFleetStageWithList = 6;
constexpr uint8_t kResultFollows = 127;
constexpr size_t kResultSize = 5;

bool HasSavedResultList(const CEvent& e) {
    return e.type == EREIGNIS_KRIEGSFLOTTE && e.U8At(21) > kWarFleetStageWithList && e.U32At(8) != 0;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = "event block: " + text;
    return false;
}

// The library lists the game mode's missions, none started.
void PrepareMissionsForLoad(const MissionLoad* missions, CEventQueue& queue) {
    if (missions) missions->library.LoadForGameMode(missions->settings, false, queue, 0);
}

// The script handle of a saved mission event (0 none); each holds a use.
uint32_t MissionScriptHandle(const MissionLoad* missions, uint16_t number) {
    return missions ? missions->library.GetScript(static_cast<int16_t>(number)) : 0;
}

// The block header: the time list's head, the free list's head, the capacity.
template <class Archive> void ReadWriteHeader(Archive& ar, uint16_t& head, uint16_t& freeHead, uint16_t& capacity) {
    ar.U16(head);
    ar.U16(freeHead);
    ar.U16(capacity);
}
} // namespace

size_t CEventQueue::GetSaveSize() const {
    SizeArchive ar(kSaveVersion);
    WriteBlock(ar);
    return ar.size;
}

bool CEventQueue::SavesResultList(uint16_t i) const {
    const CEvent& e = Rec(i);
    return e.type == EREIGNIS_KRIEGSFLOTTE && e.U8At(21) > kWarFleetStageWithList && m_attach[i].hasResults &&
           !m_attach[i].results.empty();
}

void CEventQueue::Save(ByteWriter& w) const {
    WriteArchive ar(w, kSaveVersion);
    WriteBlock(ar);
}

template <class Archive> void CEventQueue::WriteBlock(Archive& ar) const {
    const uint16_t capacity = m_pool.Size();
    uint16_t head = m_head, freeHead = m_pool.FreeHead(), savedCapacity = capacity;
    ReadWriteHeader(ar, head, freeHead, savedCapacity);
    for (uint16_t i = 0; i < capacity; ++i) {
        CEvent e = Rec(i);
        // The result list's slot says whether a list follows, and nothing else.
        if (e.type == EREIGNIS_KRIEGSFLOTTE) e.SetU32At(8, m_attach[i].hasResults ? 1u : 0u);
        e.ReadWrite(ar);
    }
    for (uint16_t i = 0; i < capacity; ++i) {
        const CEvent& e = Rec(i);
        const Attachment& a = m_attach[i];
        if (e.type == EREIGNIS_MISSION) {
            // As many variables as the record counts, whatever the array holds.
            uint16_t count = e.U16At(18);
            for (uint16_t k = 0; k < count; ++k) {
                int32_t v = k < a.variables.size() ? a.variables[k] : 0;
                ar.I32(v);
            }
        }
        if (SavesResultList(i)) {
            for (size_t k = 0; k < a.results.size(); ++k) {
                CWarFleetResult res = a.results[k];
                res.ReadWrite(ar);
                uint8_t follows = k + 1 < a.results.size() ? kResultFollows : 0;
                ar.U8(follows);
            }
        }
    }
}

bool CEventQueue::Load(ByteReader& r, uint32_t version, std::string* error, const MissionLoad* missions) {
    CEventQueue loaded;
    if (!loaded.LoadInto(r, version, error, missions)) return false;
    Clear();
    TakeFrom(loaded);
    GameView().AuctionStateReset();
    RepairElections();
    RebuildOrder();
    RebuildLoanBook();
    return true;
}

bool CEventQueue::LoadInto(ByteReader& r, uint32_t version, std::string* error, const MissionLoad* missions) {
    ReadArchive ar(r, version);
    uint16_t head = 0, freeHead = 0, capacity = 0;
    ReadWriteHeader(ar, head, freeHead, capacity);
    if (!r.Ok()) return Fail(error, "truncated header");
    if (capacity % kGrowStep != 0) return Fail(error, "capacity is not a whole number of steps");
    if (static_cast<size_t>(capacity) * CEvent::kRecordSize > r.Remaining())
        return Fail(error, "capacity larger than the block");
    m_pool.Resize(capacity);
    m_attach.resize(capacity);
    for (uint16_t i = 0; i < capacity; ++i) Rec(i).ReadWrite(ar);
    if (!r.Ok()) return Fail(error, "truncated records");
    m_head = head;
    m_pool.SetFreeHead(freeHead);

    // Both lists must be whole: every link in range or an end mark, no
    // record met twice in either list.
    if (!m_pool.ChainIsSound(m_head)) return Fail(error, "time list runs in a circle");
    std::vector<uint8_t> seen(capacity, 0);
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t i, const CEvent&) { seen[i] = 1; });
    const char* freeFault = nullptr;
    m_pool.ForEachInChain(freeHead, &CEvent::next, [&](uint16_t i, const CEvent& e) {
        if (seen[i]) freeFault = "free list crosses the time list or itself";
        else if (e.type != kFreeEventType) freeFault = "a free record holds an event";
        seen[i] = 2;
        return freeFault ? Walk::Stop : Walk::Next;
    });
    if (freeFault) return Fail(error, freeFault);
    // A free list through every record that then turns back on itself.
    if (!m_pool.ChainIsSound(freeHead)) return Fail(error, "free list crosses the time list or itself");

    // Attachments, in index order; the slots get fresh tokens.
    PrepareMissionsForLoad(missions, *this);
    for (uint16_t i = 0; i < capacity; ++i) {
        CEvent& e = Rec(i);
        if (e.type == EREIGNIS_MISSION) {
            e.SetU32At(8, MissionScriptHandle(missions, e.U16At(16)));
            uint16_t count = e.U16At(18);
            if (count == 0) {
                e.SetU32At(12, 0);
                continue;
            }
            if (static_cast<size_t>(count) * 4 > r.Remaining()) return Fail(error, "truncated mission variables");
            std::vector<int32_t> vars(count);
            for (int32_t& v : vars) ar.I32(v);
            SetMissionVariables(i, std::move(vars));
        } else if (HasSavedResultList(e)) {
            std::vector<CWarFleetResult> results;
            for (;;) {
                if (r.Remaining() < kResultSize) return Fail(error, "truncated war-fleet results");
                CWarFleetResult res;
                res.ReadWrite(ar);
                results.push_back(res);
                uint8_t follows = 0;
                ar.U8(follows);
                if (follows == 0) break;
            }
            m_attach[i].results = std::move(results);
            m_attach[i].hasResults = true;
            e.SetU32At(8, 1);
        } else if (e.type == EREIGNIS_KRIEGSFLOTTE) {
            e.SetU32At(8, 0);
        }
    }
    if (!r.Ok()) return Fail(error, "truncated attachments");
    return true;
}

void CEventQueue::TakeFrom(CEventQueue& other) {
    m_pool = std::move(other.m_pool);
    m_attach = std::move(other.m_attach);
    m_head = other.m_head;
    m_dispatching = 0;
    DropOrder();
    other.Clear();
}

// Elections saved with a date beyond year 12,000 come back into the current
// or the next year, at tick 250 of their day of the year.
void CEventQueue::RepairElections() {
    std::vector<uint16_t> broken;
    for (uint16_t i : PendingIndices())
        if (Rec(i).type == EREIGNIS_BM_WAHL && Rec(i).dueTick > kElectionRepairTick) broken.push_back(i);
    for (uint16_t index : broken) {
        // Take it out of the list.
        m_pool.Unlink(m_head, &CEvent::next, index);
        CEvent& e = Rec(index);

        uint16_t dayOfYear = static_cast<uint16_t>(e.U16At(8) % kDaysPerYear);
        e.SetU16At(8, dayOfYear);
        uint64_t headDue = m_head < m_pool.Size() ? Rec(m_head).dueTick : 0;
        uint64_t due = (dayOfYear + (headDue / kTicksPerYear) * kDaysPerYear) * kTicksPerDay + 250;
        while (due <= headDue) due += kTicksPerYear;
        e.dueTick = static_cast<uint32_t>(std::min<uint64_t>(due, 0xFFFFFFFFu));
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(e.dueTick, &day, &month, &year);
        e.SetU8At(15, day);
        e.SetU8At(16, month);

        e.next = m_head < m_pool.Size() ? m_head : kNoEvent;
        m_head = index;
        Resort();
    }
}

} // namespace velmora
