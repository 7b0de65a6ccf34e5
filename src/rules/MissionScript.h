#pragma once
// The mission interpreter: a mission event (type 27) runs its script from
// the statement it stopped at until a statement waits or ends the mission.
// The script computes on its own 32-bit variables, reads the world through
// the query opcodes (MissionQueries.cpp) and changes it through the action
// and letter opcodes (MissionActions.cpp).
//
// Scripts are data: whatever a statement names at run time (a variable by
// another's value, a jump, a count of variables, a town, a ship, a
// merchant) is checked where it is used, and any fault, a division by 0, or
// a run that never reaches a wait ends the mission the same way on every
// machine.

#include "world/Event.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

class CGameState;
class CMerchant;
class CTown;
class CShip;
class CEventHandlerTable;

namespace mission {
// Statements one run executes at most before the mission is ended as a
// script that never waits.
inline constexpr uint32_t kMaxStatementsPerRun = 100000;
// A wait-until target less than this far ahead ends the mission.
inline constexpr uint32_t kLeastWait = 256;
} // namespace mission

// One run of a mission event: its script, its variables and the statement
// being executed, as the opcodes see them.
class CMissionRun {
public:
    CMissionRun(CGameState& state, uint16_t index, CEvent& ev, const std::vector<uint8_t>& image,
                std::vector<int32_t>& variables);

    CGameState& State() { return m_state; }
    CEvent& Event() { return m_event; }
    uint16_t EventIndex() const { return m_index; }
    uint16_t MissionNumber() const;
    uint32_t Now() const;
    uint32_t StatementCount() const { return m_statements; }
    // The statement being executed and its opcode.
    uint16_t Statement() const { return m_statement; }
    uint8_t Opcode() const { return m_image[m_at]; }
    // Points the run at statement `s`; false (and a fault) when the table
    // has no such statement.
    bool Begin(uint16_t s);

    // Operands of the statement by their byte position after the opcode
    // (1 is the byte right after it). Reads past the image fault and give 0.
    uint8_t Byte(size_t pos);
    int32_t Immediate(size_t pos);
    uint16_t StatementAt(size_t pos);
    // A text reference's text; empty (and a fault) outside the image.
    std::string_view TextAt(size_t pos);
    // The image's bytes from the start of a text TextAt gave to the end of
    // the image: texts laid end to end after it, zero bytes included.
    std::string_view TextsFrom(std::string_view text) const;
    // The variable named by the operand byte at `pos`.
    int32_t& V(size_t pos) { return Var(Byte(pos)); }
    // A variable by index; outside the mission's variables a fault and a
    // scratch variable that nothing reads.
    int32_t& Var(int64_t index);
    bool HasVar(int64_t index) const { return index >= 0 && static_cast<uint64_t>(index) < m_vars.size(); }
    size_t VariableCount() const { return m_vars.size(); }

    // Records the world names by a variable's value; out of range they
    // fault and give null.
    CMerchant* Merchant(int64_t index);
    CTown* Town(int64_t index);
    CShip* Ship(int64_t index);
    // A good 0..23, or a fault and -1.
    int Good(int64_t index);

    void Fault() { m_fault = true; }
    bool Faulted() const { return m_fault; }

private:
    CGameState& m_state;
    uint16_t m_index;
    CEvent& m_event;
    const std::vector<uint8_t>& m_image;
    std::vector<int32_t>& m_vars;
    uint32_t m_statements;
    uint16_t m_statement = 0;
    size_t m_at = 0;
    int32_t m_scratch = 0;
    bool m_fault = false;
};

// The mission event's handler: true keeps the event (its due tick and next
// statement set), false ends the mission (its script released, its
// variables freed).
bool RunMissionScript(CGameState& state, uint16_t index, CEvent& ev);
void RegisterMissionEvents(CEventHandlerTable& table);

// The query opcodes: true when `op` is one (it ran, and may have faulted).
bool RunMissionQuery(CMissionRun& run, uint8_t op);
// The action and letter opcodes (MissionActions.cpp).
void RunMissionAction(CMissionRun& run, uint8_t op);
void RunMissionLetter(CMissionRun& run, uint8_t op);

} // namespace velmora
