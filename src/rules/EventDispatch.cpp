#include "rules/EventDispatch.h"

#include "world/EventQueue.h"
#include "rules/LeagueActions.h"
#include "rules/MerchantDay.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <vector>

namespace velmora {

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

constexpr std::array<TypeRule, kEventTypeCount> kRules = [] {
    std::array<TypeRule, kEventTypeCount> r{};
    for (auto& t : r) t.after = After::ByResult;
    for (uint16_t t : {2, 8, 13, 22, 25, 32, 34, 42, 43}) r[t].after = After::Kept;
    r[EREIGNIS_CONTROL] = {After::Kept, 2560};         // every 10 days
    r[EREIGNIS_WERFTQUALITAET] = {After::Kept, 1792};  // every week
    for (uint16_t t : {7, 15, 23, 49, 51, 53}) r[t].after = After::Freed;
    return r;
}();

// Types the dispatcher carries out itself, with no handler of their own.
bool IsBuiltIn(uint16_t type) {
    return type == EREIGNIS_NEUESEELEUTE || type == EREIGNIS_STADTSTRAFE_ENDE ||
           type == EREIGNIS_NEUES_GEWERBE;
}

// An event whose handler has not been built into this program waits a day
// at a time, so that it is neither lost nor run again and again in one tick.
constexpr uint32_t kUnhandledDelay = 256;

// The population class of the beggars, from whom taverns draw sailors.
constexpr int kBeggarClass = 3;

// The fresh sailors of the taverns, for every merchant from the last to the
// first.
void RefreshTavernSailors(CWorld& world) {
    std::vector<int32_t> beggars(world.GetTownCount());
    for (uint32_t t = 0; t < beggars.size(); ++t) beggars[t] = world.GetTown(t)->citizens[kBeggarClass];
    for (uint16_t m = world.GetMerchantCount(); m-- > 0;) world.GetMerchant(m)->RefreshTavernSailors(beggars);
}

// The end of a town's penalty: the town's bit of the merchant's ban mask
// clears (towns 32 and above share the bits of towns 0..7).
void ClearTownBan(CWorld& world, uint32_t merchant, uint32_t town) {
    CMerchant* m = merchant <= 0xFFFF ? world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (m && town < static_cast<uint32_t>(kMaxTowns)) m->banMask &= ~(1u << (town % 32));
}

void RunBuiltIn(CGameState& state, CEvent& ev, uint32_t now) {
    switch (ev.type) {
    case EREIGNIS_NEUESEELEUTE:
        RefreshTavernSailors(state.world);
        // From tick 255 of a day on, the event runs at ticks 48, 112, 176
        // and 240 of every day.
        ev.dueTick = (ev.dueTick + 64) & ~0xFu;
        break;
    case EREIGNIS_STADTSTRAFE_ENDE:
        ClearTownBan(state.world, ev.U32At(12), ev.U32At(8));
        break;
    case EREIGNIS_NEUES_GEWERBE:
        if (now - ev.U32At(16) >= CEventQueue::kNewBusinessSpacing) {
            NewBusinessStep(state);
            ev.SetU32At(16, now);
        }
        // Only the host decides for the computer merchants.
        if (state.seat.IsHost()) BuildBusinessesAI(state);
        ev.dueTick += ev.U32At(12);
        break;
    default:
        break;
    }
}

// A mission that waits no time runs again in the same dispatch, after the
// records already due; so many such runs a dispatch at most, so that a
// script that never waits cannot hold the tick.
constexpr uint32_t kMissionRerunsPerDispatch = 64;

void RunHead(CGameState& state, const CEventHandlerTable& handlers, uint32_t now, uint32_t& missionReruns) {
    CEventQueue& queue = state.events;
    const uint16_t index = queue.Head();
    CEvent& ev = *queue.GetEvent(index);
    const uint32_t wasDue = ev.dueTick;
    const uint16_t type = ev.type;

    bool keep;
    if (type >= kEventTypeCount) {
        keep = false;
    } else if (IsBuiltIn(type)) {
        RunBuiltIn(state, ev, now);
        keep = type != EREIGNIS_STADTSTRAFE_ENDE;
    } else if (EventHandler handler = handlers.Handler(type); handler == nullptr) {
        ev.dueTick = wasDue + kUnhandledDelay;
        keep = true;
    } else {
        if (type == EREIGNIS_HANDLER) queue.SetDispatching(false);
        const bool result = handler(state, index, ev);
        queue.SetDispatching(true);
        const TypeRule& rule = kRules[type];
        switch (rule.after) {
        case After::Kept: keep = true; break;
        case After::Freed: keep = false; break;
        default: keep = result; break;
        }
        if (type == EREIGNIS_HOTSEATSPIELER) keep = result && state.seat.severalPlayers != 0;
        if (keep) ev.dueTick += rule.repeat;
    }
    const bool rerun = keep && type == EREIGNIS_MISSION && ev.dueTick == now &&
                       missionReruns < kMissionRerunsPerDispatch;
    if (rerun) ++missionReruns;
    queue.SettleRun(index, keep, wasDue, now, rerun);
}

} // namespace

bool CEventHandlerTable::SetHandler(uint16_t type, EventHandler handler) {
    if (type >= kEventTypeCount || IsBuiltIn(type) || handler == nullptr || m_handlers[type] != nullptr)
        return false;
    m_handlers[type] = handler;
    return true;
}

EventHandler CEventHandlerTable::ReplaceHandler(uint16_t type, EventHandler handler) {
    if (type >= kEventTypeCount || IsBuiltIn(type)) return nullptr;
    EventHandler old = m_handlers[type];
    m_handlers[type] = handler;
    return old;
}

bool CEventHandlerTable::HasHandler(uint16_t type) const {
    return type < kEventTypeCount && m_handlers[type] != nullptr;
}

const CEventHandlerTable& GameEventHandlers() {
    static const CEventHandlerTable table = [] {
        CEventHandlerTable t;
        InstallEventHandlers(t);
        return t;
    }();
    return table;
}

void DispatchEvents(CGameState& state, uint32_t now) { DispatchEvents(state, GameEventHandlers(), now); }

void DispatchEvents(CGameState& state, const CEventHandlerTable& handlers, uint32_t now) {
    CEventQueue& queue = state.events;
    // Between ticks nobody holds a record to write: the loan book may forget
    // which records were handed out.
    queue.SettleLoanBook();
    if (!queue.HeadDueBy(now)) return;
    queue.SetDispatching(true);
    uint32_t missionReruns = 0;
    while (queue.HeadDueBy(now)) RunHead(state, handlers, now, missionReruns);
    queue.SetDispatching(false);
}

namespace {

// The league action (boycott, blockade, war fleet) a convoy serves, or null.
const CEvent* LeagueActionOf(const CGameState& state, const CConvoy& c) {
    const CEvent* e = state.events.GetEvent(c.event);
    if (!e) return nullptr;
    const bool league = e->type == EREIGNIS_BOYKOTT || e->type == EREIGNIS_BLOCKADE || e->type == EREIGNIS_KRIEGSFLOTTE;
    return league ? e : nullptr;
}

} // namespace

bool CanServeEvent(CGameState& state, uint16_t convoy, uint16_t ship) {
    const CConvoy* c = state.ships.GetConvoy(convoy);
    const CShip* s = state.ships.GetShip(ship);
    return c && s && c->AcceptsShipForTownCall(state.events, state.world.GetTownCount(), *s);
}

// The fleet-service reward of a ship that joined an event's fleet: its owner
// gains civic standing in the league towns, and the first call-up slot he
// held is answered (the slots live until the reckoning).
void RewardFleetService(CGameState& state, uint16_t convoy, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    if (!s) return;
    if (CMerchant* m = state.world.GetMerchant(s->owner)) m->RewardFleetService(state.world);
    const CConvoy* c = state.ships.GetConvoy(convoy);
    CEvent* e = c ? const_cast<CEvent*>(LeagueActionOf(state, *c)) : nullptr;
    if (!e || e->U8At(league::kStage) > league::kStageReckoning) return;
    for (int slot = 0; slot < league::kCallUpSlots; ++slot)
        if (e->U8At(league::kCalledUp + slot) == s->owner) {
            e->SetU8At(league::kCalledUp + slot, 255);
            break;
        }
}

bool IsWarFleetOf(const CGameState& state, uint16_t convoy) {
    const CConvoy* c = state.ships.GetConvoy(convoy);
    const CEvent* e = c ? state.events.GetEvent(c->event) : nullptr;
    return e && e->type == EREIGNIS_KRIEGSFLOTTE && e->U16At(league::kFleet) == convoy;
}

bool IsActiveWarFleetOf(const CGameState& state, uint16_t convoy) {
    return IsWarFleetOf(state, convoy) &&
           state.events.GetEvent(state.ships.GetConvoy(convoy)->event)->U8At(league::kStage) >
               league::kLastStageBeforeHunt;
}

} // namespace velmora
