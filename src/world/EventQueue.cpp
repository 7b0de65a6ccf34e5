#include "world/EventQueue.h"

#include "world/World.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

namespace velmora {


CEventQueue::CEventQueue() = default;

CEventQueue::~CEventQueue() = default;

uint16_t CEventQueue::ScheduleIndex(uint32_t dueTick) {
    // Growth stops at a whole number of steps, as the saved capacity must be.
    if (m_pool.FreeHead() >= m_pool.Size() && m_pool.Size() + static_cast<uint32_t>(kGrowStep) > kMaxCapacity)
        return kNoEvent;
    const uint16_t i = m_pool.Alloc();
    if (i == kNoIndex) return kNoEvent;
    if (m_attach.size() < m_pool.Size()) {
        m_attach.resize(m_pool.Size());
        m_order.Fit(m_pool.Size());
    }
    if (m_loans.pending.size() < m_pool.Size()) {
        m_loans.shares.resize(m_pool.Size());
        m_loans.pending.resize(m_pool.Size());
        m_loans.marked.resize(m_pool.Size());
    }
    SetPending(i, true);
    Rec(i).dueTick = dueTick;
    if (m_ordered) {
        PlaceNew(i);
    } else {
        Rec(i).next = m_head;
        m_head = i;
        Resort();
    }
    return i;
}

CEvent* CEventQueue::Schedule(uint32_t dueTick) {
    uint16_t i = ScheduleIndex(dueTick);
    return i == kNoEvent ? nullptr : &Rec(i);
}

void CEventQueue::Resort() {
    if (m_head >= m_pool.Size()) return;
    if (m_ordered || RebuildOrder()) PlaceHead();
    else WalkHeadIn();
}

void CEventQueue::LinkBehind(uint16_t index, uint16_t before) {
    CEvent& prev = Rec(before == EventOrder::kNone ? m_head : before);
    Rec(index).next = prev.next < m_pool.Size() ? prev.next : kNoEvent;
    prev.next = index;
}

void CEventQueue::PlaceNew(uint16_t index) {
    const uint16_t size = m_pool.Size();
    CEvent& rec = Rec(index);
    if (m_head >= size) {
        rec.next = m_head;
        m_head = index;
        return;
    }
    CEvent& head = Rec(m_head);
    if (rec.dueTick < head.dueTick) {
        // It heads the list. The record it went before heads it no more, so
        // its tick (which may have changed while it ran) must be in order
        // with the records after it.
        const uint16_t old = m_head;
        rec.next = old;
        m_head = index;
        if (head.next < size && Rec(head.next).dueTick < head.dueTick) DropOrder();
        else m_order.InsertFirst(old, head.dueTick);
        return;
    }
    // Behind every record due at or before it, the head among them.
    LinkBehind(index, m_order.Insert(index, rec.dueTick));
}

void CEventQueue::PlaceHead() {
    const uint16_t size = m_pool.Size();
    const uint16_t p = m_head;
    CEvent& rec = Rec(p);
    // The tree must hold the list as it stands: the record after the head
    // first.
    const bool alone = rec.next >= size;
    if (alone ? !m_order.Empty() : m_order.First() != rec.next) {
        if (RebuildOrder()) PlaceHead();
        else WalkHeadIn();
        return;
    }
    if (alone || rec.dueTick < Rec(rec.next).dueTick) return; // it stays at the head
    m_head = m_order.PopFirst();
    // Behind every record due at or before it; the new head is one of them.
    LinkBehind(p, m_order.Insert(p, rec.dueTick));
    // The next run compares its record with the one after it: with many
    // events waiting, that record has long left the cache.
    if (m_order.First() < size) __builtin_prefetch(&Rec(m_order.First()));
}

void CEventQueue::WalkHeadIn() {
    const uint16_t p = m_head;
    CEvent& rec = Rec(p);
    if (rec.next >= m_pool.Size() || rec.dueTick < Rec(rec.next).dueTick) return;
    m_head = rec.next;
    // Insert p before the first record due strictly later (after every equal).
    uint16_t& link =
        m_pool.LinkWhere(m_head, &CEvent::next, [&](uint16_t, const CEvent& e) { return e.dueTick > rec.dueTick; });
    rec.next = link < m_pool.Size() ? link : kNoEvent;
    link = p;
}

bool CEventQueue::RebuildOrder() {
    DropOrder();
    m_rebuild.clear();
    bool inOrder = true, head = true;
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t i, const CEvent& e) {
        // The head's tick may be changing while it runs; from the second
        // record on the list must be in order.
        if (std::exchange(head, false)) return;
        if (!m_rebuild.empty() && e.dueTick < m_rebuild.back().due) inOrder = false;
        m_rebuild.push_back({i, e.dueTick});
    });
    if (!inOrder) return false;
    m_order.Fit(m_pool.Size());
    m_order.Build(m_rebuild);
    m_ordered = true;
    return true;
}

void CEventQueue::DropOrder() {
    m_order.Clear();
    m_ordered = false;
}

CEvent* CEventQueue::GetEvent(uint32_t index) {
    // The caller may change a loan through the pointer: the loan book counts
    // the record again before its totals are next read.
    if (index < m_pool.Size()) MarkWritten(static_cast<uint16_t>(index));
    return m_pool.Get(index);
}

const CEvent* CEventQueue::GetEvent(uint32_t index) const { return m_pool.Get(index); }

void CEventQueue::DropAttachments(uint16_t index) {
    if (index >= m_attach.size()) return;
    m_attach[index] = Attachment{};
}

void CEventQueue::FreeHeadRecord() {
    uint16_t i = m_head;
    CEvent& e = Rec(i);
    if (e.type == EREIGNIS_MISSION) e.SetU32At(12, 0);
    if (e.type == EREIGNIS_KRIEGSFLOTTE) e.SetU32At(8, 0);
    DropAttachments(i);
    m_head = e.next;
    e.type = kFreeEventType;
    m_pool.Free(i);
    SetPending(i, false);
    if (!m_ordered) return;
    // The record after it leaves the tree to head the list.
    if (m_head >= m_pool.Size() ? !m_order.Empty() : m_order.First() != m_head) {
        DropOrder();
    } else if (!m_order.Empty()) {
        m_order.PopFirst();
        if (m_order.First() < m_pool.Size()) __builtin_prefetch(&Rec(m_order.First()));
    }
}

void CEventQueue::MoveToHead(uint16_t index) {
    if (!m_pool.Unlink(m_head, &CEvent::next, index)) return;
    Rec(index).next = m_head;
    m_head = index;
    // Rare (a handler broke the rules): the array is rebuilt when next used.
    DropOrder();
}

void CEventQueue::SettleRun(uint16_t index, bool keep, uint32_t wasDue, uint32_t now, bool mayRunAgainNow) {
    if (index >= m_pool.Size()) return;
    // Keeping and freeing act on the head record. Handlers never schedule
    // before the running event, so it is still there; should one break that
    // rule, the record is brought back to the head so it is not run twice.
    if (m_head != index) MoveToHead(index);
    if (!keep) {
        FreeHeadRecord();
        return;
    }
    CEvent& ev = Rec(index);
    if (ev.dueTick <= wasDue && !(mayRunAgainNow && ev.dueTick == now)) ev.dueTick = now + 1;
    Resort();
}

void CEventQueue::RemoveAllOfType(uint16_t type) {
    DropOrder();
    // The link that leads to the record walked, so that it can be unlinked.
    uint16_t* link = &m_head;
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t i, CEvent& e) {
        if (e.type != type) {
            link = &e.next;
            return;
        }
        *link = e.next;
        if (e.type == EREIGNIS_MISSION) e.SetU32At(12, 0);
        if (e.type == EREIGNIS_KRIEGSFLOTTE) e.SetU32At(8, 0);
        DropAttachments(i);
        e.type = kFreeEventType;
        m_pool.Free(i);
        SetPending(i, false);
    });
}

bool CEventQueue::RemoveMission(uint16_t missionNumber) {
    uint16_t found = kNoEvent;
    WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.type != EREIGNIS_MISSION || e.U16At(16) != missionNumber) return false;
        found = i;
        return true;
    });
    if (found == kNoEvent || !m_pool.Unlink(m_head, &CEvent::next, found)) return false;
    CEvent& e = Rec(found);
    e.SetU32At(12, 0);
    DropAttachments(found);
    e.type = kFreeEventType;
    m_pool.Free(found);
    SetPending(found, false);
    RebuildOrder();
    return true;
}

bool CEventQueue::PostponeMission(uint16_t missionNumber, uint32_t dueTick) {
    uint16_t found = kNoEvent;
    WalkPending([&](uint16_t i, const CEvent& e) {
        if (e.type != EREIGNIS_MISSION || e.U16At(16) != missionNumber) return false;
        found = i;
        return true;
    });
    if (found == kNoEvent) return false;
    const CEvent copy = Rec(found);
    const std::vector<int32_t>* held = MissionVariables(found);
    std::vector<int32_t> variables = held ? *held : std::vector<int32_t>{};
    if (!RemoveMission(missionNumber)) return false;
    // The freed record is there for the new one, so this finds room.
    const uint16_t moved = ScheduleIndex(dueTick);
    if (moved == kNoEvent) return false;
    CEvent& e = Rec(moved);
    const uint16_t link = e.next;
    e = copy;
    e.next = link;
    e.dueTick = dueTick;
    if (held) SetMissionVariables(moved, std::move(variables));
    return true;
}

std::vector<uint16_t> CEventQueue::ListWagonsOfTown(uint8_t town, uint32_t now) const {
    std::vector<uint16_t> out;
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t i, const CEvent& e) {
        if (e.type != EREIGNIS_GEBURTSTAG) return e.dueTick > now + 2 ? Walk::Stop : Walk::Next;
        if ((e.U8At(11) & 1) == 0) return Walk::Next;
        const uint8_t stage = e.U8At(21);
        if ((stage == 1 && e.U8At(8) == town) || (stage == 6 && e.U8At(9) == town)) out.push_back(i);
        return Walk::Next;
    });
    return out;
}

void CEventQueue::StampTurnReminder(uint16_t merchant, uint32_t now) {
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t, CEvent& e) {
        if (e.type != EREIGNIS_HOTSEATSPIELER || e.U16At(12) != merchant) return Walk::Next;
        e.SetU32At(8, now);
        return Walk::Stop;
    });
}

std::vector<uint16_t> CEventQueue::PendingIndices() const {
    std::vector<uint16_t> out;
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t i, const CEvent&) { out.push_back(i); });
    return out;
}

size_t CEventQueue::PendingCount() const { return PendingIndices().size(); }

void CEventQueue::ScheduleInitialEvents(uint32_t startTick, uint16_t rnd) {
    Clear();
    auto add = [this](uint16_t type, uint32_t due) -> CEvent& {
        CEvent* e = Schedule(due);
        e->type = type;
        e->params = {};
        return *e;
    };
    add(EREIGNIS_AELDERMANNWAHL, (startTick + rnd + 23040) & ~0xFFu);
    CEvent& pepper = add(EREIGNIS_PFEFFER, startTick + 3);
    pepper.SetU8At(16, 255);
    add(EREIGNIS_CONTROL, startTick + 5);
    add(EREIGNIS_WERFTQUALITAET, startTick + 289);
    add(EREIGNIS_KREDITUPDATER, startTick + 10);
    CEvent& captains = add(EREIGNIS_KAPITAENUPDATE, startTick + 12);
    captains.SetU32At(8, rnd & 15u);
    captains.SetU32At(12, static_cast<uint32_t>(rnd >> 1));
    // The pirates' town and step come from the same value, which reaches
    // every machine in the new game's command.
    captains.SetU32At(16, static_cast<uint32_t>(rnd >> 4) % 37u);
    captains.SetU32At(20, static_cast<uint32_t>(rnd >> 9) % 23u + 1u);
    add(EREIGNIS_WETTERKONTROLLE, startTick + 20);
    CEvent& recruiter = add(EREIGNIS_WERBER, startTick + 128);
    recruiter.SetF32At(8, static_cast<float>(static_cast<double>(rnd >> 2) / 1987.0));
    recruiter.SetU32At(12, ((startTick + rnd) * 1987u) & 0xFFFFu);
    add(EREIGNIS_NEUESEELEUTE, (startTick | 0xFFu) + 256);
    CEvent& offers = add(EREIGNIS_STADTANGEBOTE, startTick + 23040);
    offers.SetU32At(8, (startTick & 1023u) % 40u);
    offers.SetU32At(12, rnd % 52u + 1u);
    add(EREIGNIS_NEUES_KONTOR, startTick + 69120);
    add(EREIGNIS_NEUES_SCHIFF, startTick);
    CEvent& business = add(EREIGNIS_NEUES_GEWERBE, startTick);
    business.SetU32At(12, kNewBusinessSpacing);
}

// ---------------------------------------------------------------------------
// Attachments.

std::vector<int32_t>* CEventQueue::MissionVariables(uint16_t index) {
    if (index >= m_pool.Size() || !m_attach[index].hasVariables) return nullptr;
    return &m_attach[index].variables;
}

const std::vector<int32_t>* CEventQueue::MissionVariables(uint16_t index) const {
    if (index >= m_pool.Size() || !m_attach[index].hasVariables) return nullptr;
    return &m_attach[index].variables;
}

void CEventQueue::SetMissionVariables(uint16_t index, std::vector<int32_t> variables) {
    if (index >= m_pool.Size()) return;
    Attachment& a = m_attach[index];
    a.variables = std::move(variables);
    a.hasVariables = !a.variables.empty();
    CEvent& e = Rec(index);
    e.SetU16At(18, static_cast<uint16_t>(std::min<size_t>(a.variables.size(), 0xFFFF)));
    e.SetU32At(12, a.hasVariables ? 1u : 0u);
}

const std::vector<CWarFleetResult>* CEventQueue::WarFleetResults(uint16_t index) const {
    if (index >= m_pool.Size() || !m_attach[index].hasResults) return nullptr;
    return &m_attach[index].results;
}

void CEventQueue::AddWarFleetResult(uint16_t index, const CWarFleetResult& result) {
    if (index >= m_pool.Size()) return;
    Attachment& a = m_attach[index];
    a.results.insert(a.results.begin(), result);
    a.hasResults = true;
    Rec(index).SetU32At(8, 1);
}

void CEventQueue::ClearWarFleetResults(uint16_t index) {
    if (index >= m_pool.Size()) return;
    m_attach[index].results.clear();
    m_attach[index].hasResults = false;
    Rec(index).SetU32At(8, 0);
}

void CEventQueue::Clear() {
    m_pool.Clear();
    m_attach.clear();
    m_head = kNoEvent;
    m_dispatching = 0;
    m_order.Clear();
    m_ordered = true;
    RebuildLoanBook();
}

// ---------------------------------------------------------------------------

float CEvent::F32At(size_t offset) const {
    uint32_t bits = U32At(offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void CEvent::SetF32At(size_t offset, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    SetU32At(offset, bits);
}

std::string_view EventTypeName(uint16_t type) {
    static constexpr std::string_view kNames[kEventTypeCount] = {
        "EREIGNIS_PFEFFER", "EREIGNIS_KREDITE", "EREIGNIS_BM_WAHL", "EREIGNIS_CONTROL",
        "EREIGNIS_HANDLER", "EREIGNIS_ANKLAGE", "EREIGNIS_WERFTQUALITAET", "EREIGNIS_STADTFEST",
        "EREIGNIS_KAPITAENUPDATE", "EREIGNIS_MISSERNTE", "EREIGNIS_VERSTEIGERUNG",
        "EREIGNIS_SCHIFFNEUBAU", "EREIGNIS_GEBURTSTAG", "EREIGNIS_WETTERKONTROLLE",
        "EREIGNIS_ENDBEDINGUNG", "EREIGNIS_EINBRECHER", "EREIGNIS_REISENDER", "EREIGNIS_LIEFERUNG",
        "EREIGNIS_EXPEDITION", "EREIGNIS_SPIELERANGEBOT", "EREIGNIS_HOTSEATSPIELER",
        "EREIGNIS_SPIELERHEIRAT", "EREIGNIS_WERBER", "EREIGNIS_NEUEBRAUT", "EREIGNIS_ANTEILE",
        "EREIGNIS_KREDITUPDATER", "EREIGNIS_NEUESEELEUTE", "EREIGNIS_MISSION",
        "EREIGNIS_SEUCHEINDERSTADT", "EREIGNIS_FEUERINDERSTADT", "EREIGNIS_AKTIONDERSTADT",
        "EREIGNIS_STADTLOGIK", "EREIGNIS_AELDERMANNWAHL", "EREIGNIS_HANSETAG",
        "EREIGNIS_STADTANGEBOTE", "EREIGNIS_BOYKOTT", "EREIGNIS_BLOCKADE", "EREIGNIS_TURMFEUER",
        "EREIGNIS_BELAGERUNGSFEUER", "EREIGNIS_KAPITAEN_ABSCHIED", "EREIGNIS_KAPITAEN_ABWERBEN",
        "EREIGNIS_KAPITAEN_FREIGEBEN", "EREIGNIS_NEUES_KONTOR", "EREIGNIS_NEUES_SCHIFF",
        "EREIGNIS_NEUES_GEWERBE", "EREIGNIS_HOTSEATGEBOT", "EREIGNIS_STADTRATSSITZUNG",
        "EREIGNIS_DARLEHENGEBERCONTROL", "EREIGNIS_HANSETAGGRUND", "EREIGNIS_BESONDERESTEUER",
        "EREIGNIS_ELDERMANNAUFGABE", "EREIGNIS_NORMALEINBRUCH", "EREIGNIS_KRIEGSFLOTTE",
        "EREIGNIS_EISFELDENDE", "EREIGNIS_HAUS_VERSTEIGERUNG", "EREIGNIS_STADTSTRAFE_ENDE",
        "EREIGNIS_DENKMAL_ENTSCHEIDUNG", "EREIGNIS_AUTO_MAUER_ERWEITERUNG",
    };
    return type < kEventTypeCount ? kNames[type] : std::string_view("?");
}

// Only festivals given by a merchant's order (kind 2) count; a wedding
// feast does not.
bool CEventQueue::FindFestival(uint8_t town, uint8_t& merchant, uint32_t& tick) const {
    bool found = false;
    m_pool.ForEachInChain(m_head, &CEvent::next, [&](uint16_t, const CEvent& e) {
        if (e.type != EREIGNIS_STADTFEST || e.U32At(12) != town || e.U32At(16) != kFestivalOrdered)
            return Walk::Next;
        merchant = e.U8At(8);
        tick = e.dueTick;
        found = true;
        return Walk::Stop;
    });
    return found;
}

bool CEventQueue::HasFestivalIn(uint8_t town) const {
    uint8_t merchant = 0;
    uint32_t tick = 0;
    return FindFestival(town, merchant, tick);
}

} // namespace velmora
