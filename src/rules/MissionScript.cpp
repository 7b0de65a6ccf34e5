/*
 * Interprets mission scripts stored as byte images. Each time a mission event falls due,
 * RunMissionScript picks up at the statement number kept in the event and runs statements in turn,
 * routing every opcode to the control code here or to the letter, query and action handlers.
 * CMissionRun gives them bounds-checked reads: a bad operand records a fault and yields a harmless
 * default, and the loop looks for the fault after the statement. A successful wait stores the
 * variables and next statement for a later run; every other way out of the loop ends the mission.
 */
#include "rules/MissionScript.h"

#include "common/Goods.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "world/MissionImage.h"

#include <cstdint>
#include <utility>

namespace velmora {

using namespace mission;

// ---------------------------------------------------------------------------
// The run.

CMissionRun::CMissionRun(CGameState& state, uint16_t index, CEvent& ev, const std::vector<uint8_t>& image,
                         std::vector<int32_t>& variables)
    : m_state(state), m_index(index), m_event(ev), m_image(image), m_vars(variables),
      m_statements(mission::StatementCount(image)) {}

uint16_t CMissionRun::MissionNumber() const { return m_event.U16At(kEventNumber); }

uint32_t CMissionRun::Now() const { return m_state.world.tick; }

// The image has a table of 4-byte offsets, so statement 3 is looked up at kImageTable + 12. Both
// the entry and the offset in it are checked, and the current statement changes only if both hold.
bool CMissionRun::Begin(uint16_t s) {
    const size_t entry = kImageTable + 4 * size_t{s};
    if (s >= m_statements || entry + 4 > m_image.size()) {
        Fault();
        return false;
    }
    const size_t at = ImageU32(m_image, entry);
    if (at >= m_image.size()) {
        Fault();
        return false;
    }
    m_statement = s;
    m_at = at;
    return true;
}

// Positions in this and the other operand readers count from the start of the current statement,
// where the opcode lies, not from the start of the image.
uint8_t CMissionRun::Byte(size_t pos) {
    if (m_at + pos >= m_image.size()) {
        Fault();
        return 0;
    }
    return m_image[m_at + pos];
}

int32_t CMissionRun::Immediate(size_t pos) {
    if (m_at + pos + 4 > m_image.size()) {
        Fault();
        return 0;
    }
    return static_cast<int32_t>(ImageU32(m_image, m_at + pos));
}

uint16_t CMissionRun::StatementAt(size_t pos) {
    if (m_at + pos + 2 > m_image.size()) {
        Fault();
        return 0;
    }
    const uint16_t s = ImageU16(m_image, m_at + pos);
    // The bad number is still returned and may reach the event, but the fault stops the loop
    // before it can be used.
    if (s >= m_statements) Fault();
    return s;
}

std::string_view CMissionRun::TextAt(size_t pos) {
    if (m_at + pos + 4 > m_image.size()) {
        Fault();
        return {};
    }
    const uint32_t ref = ImageU32(m_image, m_at + pos);
    if (!IsTextInside(m_image, ref)) {
        Fault();
        return {};
    }
    // The view's length is found by scanning for a zero byte, so the check above has to come
    // first.
    return std::string_view(reinterpret_cast<const char*>(m_image.data() + ref));
}

// Widens a text view to the end of the image, so that whatever follows the text can be read too:
// in a 100-byte image, a text at offset 40 gives a view of 60 bytes. A view that doesn't point
// into the image gives an empty one.
std::string_view CMissionRun::TextsFrom(std::string_view text) const {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(m_image.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(text.data());
    if (at < begin || at >= begin + m_image.size()) return {};
    return std::string_view(text.data(), m_image.size() - (at - begin));
}

// Returns a reference, so a bad index still needs somewhere to write: m_scratch takes the value
// and is set back to 0 on each such call.
int32_t& CMissionRun::Var(int64_t index) {
    if (!HasVar(index)) {
        Fault();
        m_scratch = 0;
        return m_scratch;
    }
    return m_vars[static_cast<size_t>(index)];
}

// The range is checked on the 64-bit index before the cast; otherwise 65536 would narrow to
// merchant 0. Callers must expect null after a fault.
CMerchant* CMissionRun::Merchant(int64_t index) {
    CMerchant* m = index >= 0 && index < m_state.world.GetMerchantCount()
                       ? m_state.world.GetMerchant(static_cast<uint16_t>(index))
                       : nullptr;
    if (!m) Fault();
    return m;
}

CTown* CMissionRun::Town(int64_t index) {
    CTown* t = index >= 0 && index < m_state.world.GetTownCount() ? m_state.world.GetTown(static_cast<uint32_t>(index))
                                                                    : nullptr;
    if (!t) Fault();
    return t;
}

CShip* CMissionRun::Ship(int64_t index) {
    CShip* s = index >= 0 && index < m_state.ships.ShipCount() ? m_state.ships.GetShip(static_cast<uint16_t>(index))
                                                                 : nullptr;
    if (!s) Fault();
    return s;
}

int CMissionRun::Good(int64_t index) {
    if (index < 0 || index >= kGoodsCount) {
        Fault();
        return -1;
    }
    return static_cast<int>(index);
}

namespace {

// ---------------------------------------------------------------------------
// Control opcodes.

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Opcode 14: a division by 0 is a fault; INT_MIN / -1 wraps to INT_MIN.
int32_t Divide(CMissionRun& run, int32_t a, int32_t b) {
    if (b == 0) {
        run.Fault();
        return 0;
    }
    // Dividing in 64 bits keeps INT_MIN / -1 defined; the same division in 32 bits would overflow.
    return Wrap(static_cast<int64_t>(a) / b);
}

bool Compare(uint8_t op, int32_t a, int32_t b) {
    switch (op) {
    case 23: return a < b;
    case 24: return a <= b;
    case 25: return a == b;
    case 26: return a != b;
    case 27: return a >= b;
    default: return a > b;
    }
}

// Opcode 60: whether key k may open a window of d ticks now. Slots s..s+n-1
// hold start ticks, s+n..s+2n-1 the keys that opened them.
void TimeWindow(CMissionRun& run) {
    const int64_t s = run.Byte(1);
    const int64_t n = run.V(2);
    const int32_t k = run.V(3);
    const uint32_t d = static_cast<uint32_t>(run.V(4));
    int32_t& answer = run.V(5);
    if (run.Faulted()) return;
    // Checking the last slot covers them all, as s is a byte and can't be negative: with s = 10
    // and n = 3, starts are 10 to 12, keys 13 to 15, and 15 is tested. With n = 0 nothing is
    // searched and the answer is 0.
    if (n < 0 || !run.HasVar(s + 2 * n - 1)) {
        if (n != 0) {
            run.Fault();
            return;
        }
    }
    const uint32_t now = run.Now();
    answer = 0;
    int64_t firstFree = s + n;
    for (int64_t i = s; i < s + n; ++i) {
        int32_t& start = run.Var(i);
        int32_t& key = run.Var(i + n);
        if (start == 0) {
            if (i < firstFree) firstFree = i;
            continue;
        }
        // A window started at tick 1000 with d = 50 is open up to tick 1049 and over at 1050.
        // While it is open, its own key gets the answer 0.
        if (now < d + static_cast<uint32_t>(start)) {
            if (key == k) return;
            continue;
        }
        if (key == k) {
            start = static_cast<int32_t>(now);
            answer = 1;
            return;
        }
        start = 0;
    }
    // A free slot is claimed only after the whole search, since k may still hold a later slot;
    // claiming earlier could enter the key twice.
    if (firstFree < s + n) {
        run.Var(firstFree) = static_cast<int32_t>(now);
        run.Var(firstFree + n) = k;
        answer = 1;
    }
}

// Runs one control opcode; true when it set the next statement itself.
bool RunControl(CMissionRun& run, uint8_t op) {
    switch (op) {
    case 10:
        run.V(1) = run.Immediate(2);
        return false;
    case 11:
        // The sum is formed in 64 bits and then cut to 32, so 2147483647 + 1 becomes -2147483648
        // instead of overflowing.
        run.V(3) = Wrap(int64_t{run.V(1)} + run.V(2));
        return false;
    case 12:
        run.V(3) = Wrap(int64_t{run.V(1)} - run.V(2));
        return false;
    case 13:
        run.V(3) = Wrap(int64_t{run.V(1)} * run.V(2));
        return false;
    case 14: {
        const int32_t q = Divide(run, run.V(1), run.V(2));
        run.V(3) = q;
        return false;
    }
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
        const bool taken = Compare(op, run.V(1), run.V(2));
        // Only the chosen target is read, so a bad number in the other branch causes no fault.
        const uint16_t target = taken ? run.StatementAt(3) : run.StatementAt(5);
        run.Event().SetU16At(kEventStatement, target);
        return true;
    }
    case 29:
        run.Event().SetU16At(kEventStatement, run.StatementAt(1));
        return true;
    case 60:
        TimeWindow(run);
        return false;
    case 88: {
        // An indirect read: if the first operand holds 7, variable 7 is copied. Opcode 89 is the
        // matching indirect write.
        const int32_t value = run.Var(run.V(1));
        run.V(2) = value;
        return false;
    }
    case 89: {
        const int32_t value = run.V(2);
        run.Var(run.V(1)) = value;
        return false;
    }
    default:
        return false;
    }
}

bool IsControl(uint8_t op) {
    return (op >= 10 && op <= 14) || (op >= 23 && op <= 29) || op == 60 || op == 88 || op == 89;
}

bool IsLetter(uint8_t op) {
    return op == 55 || op == 104 || op == 232 || op == 239 || op == 245 || op == 246 || op == 247;
}

// A waiting statement: true keeps the mission with its due tick and next
// statement set; false ends it.
bool Wait(CMissionRun& run, uint8_t op) {
    CEvent& ev = run.Event();
    const uint32_t now = run.Now();
    switch (op) {
    case kOpWaitUntil: {
        // At tick 1000 a target of 1255 ends the mission, as 999 is below 1000, while 1256 is
        // accepted.
        const uint32_t target = static_cast<uint32_t>(run.V(1));
        // Below 256 the difference wraps, and the target counts as ahead.
        if (run.Faulted() || target - kLeastWait < now) return false;
        ev.dueTick = target;
        ev.SetU16At(kEventStatement, static_cast<uint16_t>(run.Statement() + 1));
        return true;
    }
    case kOpWaitTicks: {
        const uint32_t ticks = static_cast<uint32_t>(run.V(1));
        // Read before the fault check, so that a bad statement number ends the mission now and not
        // after the wait.
        const uint16_t next = run.StatementAt(2);
        if (run.Faulted()) return false;
        ev.dueTick = now + ticks;
        ev.SetU16At(kEventStatement, next);
        return true;
    }
    case kOpRestartAfterDays: {
        const uint32_t days = static_cast<uint32_t>(run.V(1));
        if (run.Faulted()) return false;
        ev.dueTick = now + days * kTicksPerDay;
        // The script starts over, but with its variables as they stand, because the caller stores
        // them after any successful wait.
        ev.SetU16At(kEventStatement, 0);
        return true;
    }
    default:
        return false;
    }
}

// The mission is over: its use of the script goes back to the library, its
// variables are freed.
bool EndMission(CGameState& state, uint16_t index, uint32_t handle) {
    state.missions.ReleaseScript(handle);
    state.events.SetMissionVariables(index, {});
    return false;
}

} // namespace

bool RunMissionScript(CGameState& state, uint16_t index, CEvent& ev) {
    const uint32_t handle = ev.U32At(kEventScript);
    const std::vector<uint8_t>* image = state.missions.Script(handle);
    if (!image) {
        // Its file failed to load: there is no use to give back.
        state.events.SetMissionVariables(index, {});
        return false;
    }
    // The run holds the variables while it runs: a statement that schedules
    // an event may grow the queue and move what the queue keeps.
    std::vector<int32_t> variables;
    // The swap leaves the queue's own vector empty until a wait hands the variables back.
    if (std::vector<int32_t>* held = state.events.MissionVariables(index)) variables.swap(*held);
    CMissionRun run(state, index, ev, *image, variables);

    // A script that keeps jumping without ever waiting uses up this limit, and its mission then
    // ends; it is not resumed later.
    for (uint32_t executed = 0; executed < kMaxStatementsPerRun; ++executed) {
        // Running on past the last statement also stops here, since that number has no table
        // entry.
        if (!run.Begin(ev.U16At(kEventStatement))) break;
        const uint8_t op = run.Opcode();
        if (op == kOpWaitUntil || op >= kOpWaitTicks) {
            if (op == kOpEnd || !Wait(run, op)) break;
            state.events.SetMissionVariables(index, std::move(variables));
            return true;
        }
        if (!IsMeaningful(op)) break;
        bool jumped = false;
        if (IsControl(op)) jumped = RunControl(run, op);
        else if (IsLetter(op)) RunMissionLetter(run, op);
        else if (!RunMissionQuery(run, op)) RunMissionAction(run, op);
        if (run.Faulted()) break;
        // After a jump the event already holds the target, which this step would overwrite.
        if (!jumped) ev.SetU16At(kEventStatement, static_cast<uint16_t>(run.Statement() + 1));
    }
    // The script is released only once the loop is done, because run refers to its image
    // throughout.
    return EndMission(state, index, handle);
}

void RegisterMissionEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_MISSION, RunMissionScript); }

} // namespace velmora
