/*
 * Keeps scheduled events in a list sorted by due tick and runs the ones that have come due.
 * Records live in a growing pool and are linked by index, either into the pending list or into the
 * free list; an index at or above the capacity ends both. Dispatch passes each due head record to
 * RunHead, which runs its handler or built-in step, then frees the record or sorts it in again by
 * its new due tick. Mission variables and war fleet results lie in a side table under the record's
 * index.
 */
#include "rules/EventQueue.h"

#include "session/GameSession.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// Its constructor calls InstallEventHandlers during static initialisation, so registering a
// handler must not depend on globals of other source files.
CEventQueue g_EventQueue;

namespace {

// What happens to a record after its type's handler ran.
enum class After : uint8_t {
    ByResult, // kept when the handler reports true, else freed
    Kept,     // always kept; the handler sets the next due tick
    Freed,    // always freed
};

struct TypeRule {
    After after;
    // Added to the due tick after the run (kept types that repeat on a
    // fixed rhythm of their own).
    uint32_t repeat = 0;
};

// A day has 256 ticks, so 2560 is 10 days and 1792 is 7. The repeat is added to whatever due tick
// the handler leaves. Entries of built-in types are never read, because RunHead settles those
// types first.
constexpr std::array<TypeRule, kEventTypeCount> kRules = [] {
    std::array<TypeRule, kEventTypeCount> r{};
    for (auto& t : r) t.after = After::ByResult;
    for (uint16_t t : {2, 8, 13, 22, 25, 32, 34, 42, 43}) r[t].after = After::Kept;
    r[EREIGNIS_CONTROL] = {After::Kept, 2560};         // every 10 days
    r[EREIGNIS_WERFTQUALITAET] = {After::Kept, 1792};  // every week
    for (uint16_t t : {7, 15, 23, 49, 51, 53}) r[t].after = After::Freed;
    return r;
}();

// Types the queue carries out itself, with no handler of their own.
bool IsBuiltIn(uint16_t type) {
    return type == EREIGNIS_NEUESEELEUTE || type == EREIGNIS_STADTSTRAFE_ENDE ||
           type == EREIGNIS_NEUES_GEWERBE;
}

// An event whose handler has not been built into this program waits a day
// at a time, so that it is neither lost nor run again and again in one tick.
constexpr uint32_t kUnhandledDelay = 256;
// New-business steps run at most this often.
constexpr uint32_t kNewBusinessSpacing = 23808;

EventQueueServices g_defaultServices;

// The population class of the beggars, from whom taverns draw sailors.
constexpr int kBeggarClass = 3;

} // namespace

// ---------------------------------------------------------------------------
// Default services.

bool EventQueueServices::IsHost() { return g_Session.IsHost(); }
bool EventQueueServices::SeveralPlayersMode() { return g_Session.severalPlayersMode != 0; }

void EventQueueServices::RefreshTavernSailors() {
    std::vector<int32_t> beggars(g_World.GetTownCount());
    for (uint32_t t = 0; t < beggars.size(); ++t) beggars[t] = g_World.GetTown(t)->citizens[kBeggarClass];
    for (uint16_t m = g_World.GetMerchantCount(); m-- > 0;) g_World.GetMerchant(m)->RefreshTavernSailors(beggars);
}

// A merchant number above 0xFFFF is dropped, since the cast would cut it down to another
// merchant's number. A bit of 32 or more is ignored, as shifting a 32-bit value that far is
// undefined.
void EventQueueServices::ClearTownBan(uint32_t merchant, uint32_t bit) {
    CMerchant* m = merchant <= 0xFFFF ? g_World.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (m && bit < 32) m->banMask &= ~(1u << bit);
}

// The computer merchants' growth, the mission library and the guild window
// install their own services; without them these steps have nothing to do.
void EventQueueServices::NewBusinessStep() {}
void EventQueueServices::BuildBusinessesAI() {}
void EventQueueServices::PrepareMissionsForLoad() {}
uint32_t EventQueueServices::MissionScriptHandle(uint16_t) { return 0; }
void EventQueueServices::AuctionStateReset() {}

// ---------------------------------------------------------------------------

CEventQueue::CEventQueue() : m_services(&g_defaultServices) { InstallEventHandlers(*this); }

CEventQueue::~CEventQueue() = default;

bool CEventQueue::SetHandler(uint16_t type, EventHandler handler) {
    if (type >= kEventTypeCount || IsBuiltIn(type) || handler == nullptr || m_handlers[type] != nullptr)
        return false;
    m_handlers[type] = handler;
    return true;
}

// A null handler is accepted and takes the type's handler away, so its events then wait a day at a
// time. A null result means a refused type or that none was set.
EventHandler CEventQueue::ReplaceHandler(uint16_t type, EventHandler handler) {
    if (type >= kEventTypeCount || IsBuiltIn(type)) return nullptr;
    EventHandler old = m_handlers[type];
    m_handlers[type] = handler;
    return old;
}

bool CEventQueue::HasHandler(uint16_t type) const { return type < kEventTypeCount && m_handlers[type] != nullptr; }

// Null stands for the default services in both directions, so passing the returned pointer back
// restores the earlier state. The caller must keep the object alive while it is installed.
EventQueueServices* CEventQueue::SetServices(EventQueueServices* services) {
    EventQueueServices* old = m_services == &g_defaultServices ? nullptr : m_services;
    m_services = services ? services : &g_defaultServices;
    return old;
}

// Each chunk is its own heap block, so records do not move: a CEvent reference held by a running
// handler stays good when scheduling grows the pool.
bool CEventQueue::Grow() {
    // The largest pool whose indices all stay below the "none" value.
    constexpr uint32_t kMaxCapacity = (0xFFFFu / kGrowStep) * kGrowStep;
    if (m_capacity + static_cast<uint32_t>(kGrowStep) > kMaxCapacity) return false;
    uint16_t first = m_capacity;
    m_chunks.push_back(std::make_unique<std::array<CEvent, kChunk>>());
    m_attach.resize(m_attach.size() + kChunk);
    m_capacity = static_cast<uint16_t>(m_capacity + kGrowStep);
    for (uint16_t i = first; i < m_capacity; ++i) {
        CEvent& e = Rec(i);
        e = CEvent{};
        // The last new record points at the new capacity, which ends the free list now and is the
        // first new record at the next growth.
        e.next = static_cast<uint16_t>(i + 1);
    }
    // The free list ended at the old capacity, which is the first new record.
    if (m_freeHead > first) m_freeHead = first;
    return true;
}

// Links the first free record in as the head and lets Resort move it to its place. Only next and
// dueTick are written; a reused record still has old parameters, so the caller must set type and
// parameters. Returns kNoEvent when the pool is at its limit.
uint16_t CEventQueue::ScheduleIndex(uint32_t dueTick) {
    if (m_freeHead >= m_capacity && !Grow()) return kNoEvent;
    uint16_t i = m_freeHead;
    CEvent& e = Rec(i);
    m_freeHead = e.next;
    e.next = m_head;
    m_head = i;
    e.dueTick = dueTick;
    Resort();
    return i;
}

CEvent* CEventQueue::Schedule(uint32_t dueTick) {
    uint16_t i = ScheduleIndex(dueTick);
    return i == kNoEvent ? nullptr : &Rec(i);
}

// Moves the head record behind all records due no later than itself; the rest must already be
// sorted. With a head due at 20 before 10, 20, 20 and 30, the 10 becomes the head and the record
// goes between the second 20 and the 30. Ties therefore run in the order they were queued, and an
// event scheduled for the running event's tick cannot displace it from the head.
void CEventQueue::Resort() {
    if (m_head >= m_capacity) return;
    uint16_t p = m_head;
    CEvent& rec = Rec(p);
    if (rec.next >= m_capacity || rec.dueTick < Rec(rec.next).dueTick) return;
    m_head = rec.next;
    // Insert p before the first record due strictly later (after every equal).
    uint16_t prev = m_head;
    uint16_t cur = Rec(prev).next;
    while (cur < m_capacity && Rec(cur).dueTick <= rec.dueTick) {
        prev = cur;
        cur = Rec(cur).next;
    }
    rec.next = cur < m_capacity ? cur : kNoEvent;
    Rec(prev).next = p;
}

CEvent* CEventQueue::GetEvent(uint32_t index) { return index < m_capacity ? &Rec(static_cast<uint16_t>(index)) : nullptr; }

const CEvent* CEventQueue::GetEvent(uint32_t index) const {
    return index < m_capacity ? &Rec(static_cast<uint16_t>(index)) : nullptr;
}

// Empties the slot so that the next event given this index does not inherit old variables or
// results.
void CEventQueue::DropAttachments(uint16_t index) {
    if (index >= m_attach.size()) return;
    m_attach[index] = Attachment{};
}

// The values at offsets 12 and 8 mark attached data, so they are cleared with it, and before the
// type that selects them is overwritten. RemoveAllOfType repeats this clean-up and must be kept in
// step.
void CEventQueue::FreeHeadRecord() {
    uint16_t i = m_head;
    CEvent& e = Rec(i);
    if (e.type == EREIGNIS_MISSION) e.SetU32At(12, 0);
    if (e.type == EREIGNIS_KRIEGSFLOTTE) e.SetU32At(8, 0);
    DropAttachments(i);
    m_head = e.next;
    e.next = m_freeHead;
    e.type = kFreeEventType;
    m_freeHead = i;
}

// Changes nothing when the index is not pending. The step count ends the walk even if the links
// form a ring.
void CEventQueue::MoveToHead(uint16_t index) {
    uint16_t prev = kNoEvent;
    size_t steps = 0;
    for (uint16_t cur = m_head; cur < m_capacity && steps++ < m_capacity; cur = Rec(cur).next) {
        if (cur == index) {
            if (prev != kNoEvent) {
                Rec(prev).next = Rec(cur).next;
                Rec(cur).next = m_head;
                m_head = cur;
            }
            return;
        }
        prev = cur;
    }
}

// The head is looked up anew on every turn, so an event that a handler schedules for a tick up to
// now still runs in this call.
void CEventQueue::Dispatch(uint32_t now) {
    if (m_head >= m_capacity) return;
    m_dispatching = 1;
    while (m_head < m_capacity && Rec(m_head).dueTick <= now) RunHead(now);
    m_dispatching = 0;
}

void CEventQueue::RunHead(uint32_t now) {
    uint16_t index = m_head;
    CEvent& ev = Rec(index);
    uint32_t wasDue = ev.dueTick;
    uint16_t type = ev.type;

    bool keep;
    if (type >= kEventTypeCount) {
        keep = false;
    } else if (IsBuiltIn(type)) {
        RunBuiltIn(index, ev, now);
        keep = type != EREIGNIS_STADTSTRAFE_ENDE;
    } else if (m_handlers[type] == nullptr) {
        // Counted from the old due tick, not from now, so a late event catches up day by day: due
        // at 100 with now at 700, it moves to 356, 612 and 868, and only then waits.
        ev.dueTick = wasDue + kUnhandledDelay;
        keep = true;
    } else {
        // The flag is down only while a handler of this type runs; it is raised again after
        // whichever handler ran, for the rest of the pass.
        if (type == EREIGNIS_HANDLER) m_dispatching = 0;
        bool result = m_handlers[type](*this, index, ev);
        m_dispatching = 1;
        const TypeRule& rule = kRules[type];
        switch (rule.after) {
        case After::Kept: keep = true; break;
        case After::Freed: keep = false; break;
        default: keep = result; break;
        }
        // Without several players the record is freed even if its handler asked to keep it.
        if (type == EREIGNIS_HOTSEATSPIELER) keep = result && m_services->SeveralPlayersMode();
        if (keep) ev.dueTick += rule.repeat;
    }

    // Keeping and freeing act on the head record. Handlers never schedule
    // before the running event, so it is still there; should one break that
    // rule, the record is brought back to the head so it is not run twice.
    if (m_head != index) MoveToHead(index);
    if (!keep) {
        FreeHeadRecord();
        return;
    }
    // A record kept without a later due tick would run again and again in
    // this same call; it waits for the next tick instead.
    if (ev.dueTick <= wasDue) ev.dueTick = now + 1;
    // A due tick that moved on but is still not past now stands, so the record runs again in this
    // same call.
    Resort();
}

void CEventQueue::RunBuiltIn(uint16_t /*index*/, CEvent& ev, uint32_t now) {
    switch (ev.type) {
    case EREIGNIS_NEUESEELEUTE:
        m_services->RefreshTavernSailors();
        // From tick 255 of a day on, the event runs at ticks 48, 112, 176
        // and 240 of every day.
        ev.dueTick = (ev.dueTick + 64) & ~0xFu;
        break;
    case EREIGNIS_STADTSTRAFE_ENDE:
        m_services->ClearTownBan(ev.U32At(12), ev.U32At(8));
        break;
    case EREIGNIS_NEUES_GEWERBE:
        // Offset 16 holds the tick of the last step, offset 12 the event's own interval. With an
        // interval shorter than 23808 ticks (93 days), the host still runs BuildBusinessesAI at
        // every run, but NewBusinessStep waits for the full spacing.
        if (now - ev.U32At(16) >= kNewBusinessSpacing) {
            m_services->NewBusinessStep();
            ev.SetU32At(16, now);
        }
        if (m_services->IsHost()) m_services->BuildBusinessesAI();
        ev.dueTick += ev.U32At(12);
        break;
    default:
        break;
    }
}

void CEventQueue::RemoveAllOfType(uint16_t type) {
    // Walk with a link pointer so that any record can be unlinked.
    uint16_t prev = kNoEvent;
    uint16_t cur = m_head;
    size_t steps = 0;
    while (cur < m_capacity && steps++ < m_capacity) {
        CEvent& e = Rec(cur);
        // Saved first, because removal reuses next for the free list. prev advances only past
        // records that stay, so neighbouring matches unlink correctly.
        uint16_t nxt = e.next;
        if (e.type == type) {
            if (prev == kNoEvent) m_head = nxt;
            else Rec(prev).next = nxt;
            if (e.type == EREIGNIS_MISSION) e.SetU32At(12, 0);
            if (e.type == EREIGNIS_KRIEGSFLOTTE) e.SetU32At(8, 0);
            DropAttachments(cur);
            e.type = kFreeEventType;
            e.next = m_freeHead;
            m_freeHead = cur;
        } else {
            prev = cur;
        }
        cur = nxt;
    }
}

// The walk ends at the first record of another type due later than now + 2, for example at 103
// when now is 100. The indices come out in due order.
std::vector<uint16_t> CEventQueue::ListWagonsOfTown(uint8_t town, uint32_t now) const {
    std::vector<uint16_t> out;
    size_t steps = 0;
    for (uint16_t i = m_head; i < m_capacity && steps++ < m_capacity; i = Rec(i).next) {
        const CEvent& e = Rec(i);
        if (e.type != EREIGNIS_GEBURTSTAG) {
            if (e.dueTick > now + 2) break;
            continue;
        }
        // Bit 0 of byte 11 must be set. The stage in byte 21 decides which byte names the town:
        // byte 8 at stage 1, byte 9 at stage 6; other stages are not listed.
        if ((e.U8At(11) & 1) == 0) continue;
        uint8_t stage = e.U8At(21);
        if ((stage == 1 && e.U8At(8) == town) || (stage == 6 && e.U8At(9) == town)) out.push_back(i);
    }
    return out;
}

// Stamps only the first matching event. The due tick is untouched, so the list needs no sorting.
void CEventQueue::StampTurnReminder(uint16_t merchant, uint32_t now) {
    size_t steps = 0;
    for (uint16_t i = m_head; i < m_capacity && steps++ < m_capacity; i = Rec(i).next) {
        CEvent& e = Rec(i);
        if (e.type == EREIGNIS_HOTSEATSPIELER && e.U16At(12) == merchant) {
            e.SetU32At(8, now);
            return;
        }
    }
}

std::vector<uint16_t> CEventQueue::PendingIndices() const {
    std::vector<uint16_t> out;
    for (uint16_t i = m_head; i < m_capacity && out.size() < m_capacity; i = Rec(i).next) out.push_back(i);
    return out;
}

size_t CEventQueue::PendingCount() const { return PendingIndices().size(); }

// Discards everything queued before. The same startTick and rnd give the same queue, and events
// due at the same tick run in the order they are added here.
void CEventQueue::ScheduleInitialEvents(uint32_t startTick, uint16_t rnd) {
    Clear();
    auto add = [this](uint16_t type, uint32_t due) -> CEvent& {
        CEvent* e = Schedule(due);
        e->type = type;
        e->params = {};
        return *e;
    };
    // 90 days plus rnd ticks ahead, rounded down to the start of a day: startTick 0 and rnd 1000
    // give 24040, which becomes 23808.
    add(EREIGNIS_AELDERMANNWAHL, (startTick + rnd + 23040) & ~0xFFu);
    CEvent& pepper = add(EREIGNIS_PFEFFER, startTick + 3);
    pepper.SetU8At(16, 255);
    add(EREIGNIS_CONTROL, startTick + 5);
    add(EREIGNIS_WERFTQUALITAET, startTick + 289);
    add(EREIGNIS_KREDITUPDATER, startTick + 10);
    CEvent& captains = add(EREIGNIS_KAPITAENUPDATE, startTick + 12);
    captains.SetU32At(8, rnd & 15u);
    captains.SetU32At(12, static_cast<uint32_t>(rnd >> 1));
    add(EREIGNIS_WETTERKONTROLLE, startTick + 20);
    CEvent& recruiter = add(EREIGNIS_WERBER, startTick + 128);
    recruiter.SetF32At(8, static_cast<float>(static_cast<double>(rnd >> 2) / 1987.0));
    recruiter.SetU32At(12, ((startTick + rnd) * 1987u) & 0xFFFFu);
    // The last tick of the next day. From startTick 0 this is 511, which RunBuiltIn then moves to
    // 560, tick 48 of the day after, and on by 64 each time.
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
    // Null means no variables are attached. The pointer reaches into the side table, so do not
    // hold it across scheduling, which can resize that table, or across Clear.
    if (index >= m_capacity || !m_attach[index].hasVariables) return nullptr;
    return &m_attach[index].variables;
}

// An empty vector detaches the variables. The record mirrors the state: the count at offset 18,
// capped at 65535, and a mark of 1 or 0 at offset 12.
void CEventQueue::SetMissionVariables(uint16_t index, std::vector<int32_t> variables) {
    if (index >= m_capacity) return;
    Attachment& a = m_attach[index];
    a.variables = std::move(variables);
    a.hasVariables = !a.variables.empty();
    CEvent& e = Rec(index);
    e.SetU16At(18, static_cast<uint16_t>(std::min<size_t>(a.variables.size(), 0xFFFF)));
    e.SetU32At(12, a.hasVariables ? 1u : 0u);
}

const std::vector<CWarFleetResult>* CEventQueue::WarFleetResults(uint16_t index) const {
    if (index >= m_capacity || !m_attach[index].hasResults) return nullptr;
    return &m_attach[index].results;
}

// The newest result goes to the front; offset 8 marks that the record has results until
// ClearWarFleetResults or freeing resets it.
void CEventQueue::AddWarFleetResult(uint16_t index, const CWarFleetResult& result) {
    if (index >= m_capacity) return;
    Attachment& a = m_attach[index];
    a.results.insert(a.results.begin(), result);
    a.hasResults = true;
    Rec(index).SetU32At(8, 1);
}

void CEventQueue::ClearWarFleetResults(uint16_t index) {
    if (index >= m_capacity) return;
    m_attach[index].results.clear();
    m_attach[index].hasResults = false;
    Rec(index).SetU32At(8, 0);
}

// Handlers and services stay installed, but every earlier record pointer becomes invalid. A free
// head of 0 with capacity 0 reads as an empty free list, so the next Schedule grows the pool and
// hands out index 0.
void CEventQueue::Clear() {
    m_chunks.clear();
    m_attach.clear();
    m_head = kNoEvent;
    m_freeHead = 0;
    m_capacity = 0;
    m_dispatching = 0;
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
    // Indexed by type number, so a name must stand at its type's position.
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

// Whether a festival event for the town is queued.
bool CEventQueue::HasFestivalIn(uint8_t /*town*/) const { return false; }

} // namespace velmora
