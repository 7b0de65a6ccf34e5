#pragma once
// Executing game commands: the one command table and its dispatcher.
//
// Handlers live with the rules they carry out, in their own files; each group
// registers its handlers into the one command table (see CommandHandlers.cpp).
// Every id has a check (the sender, every index, every amount) that only
// reads the game, and an execute that changes the model and runs only when
// the check passed; a refused command changes nothing, alike on every machine.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Which player may issue a command. Player commands come from any slot and
// their checks ask whether the sender plays the merchant; host commands
// (world building, time, the battle clock, happenings drawn inside the tick)
// are dropped by the dispatcher when another slot sent them.
enum class CommandOrigin : uint8_t { Player, Host };

class CGameState;
class CShip;

// Whether a command may run as sent from `slot`: the merchant it acts for is
// played from that slot, every index lies in range and every amount is sane.
// Reads the game only.
using CommandCheck = bool (*)(const CGameState& state, const CGameCommand& cmd, int32_t slot);
// Carries out a command whose check passed, the same way on every machine.
using CommandExecute = void (*)(CGameState& state, const CGameCommand& cmd);

// The record a command's struct makes of `record`: its fields read and
// written again, the sender kept. Bytes that no field covers come back as
// zero; a second pass changes nothing. A struct whose fields run past the
// 16 bytes gives an empty record, which the tests look for.
using CommandRewrite = CGameCommand (*)(const CGameCommand& record);

// One line of a handler group's table.
struct CommandEntry {
    int32_t id = kCmdNone;
    CommandOrigin origin = CommandOrigin::Player;
    CommandCheck check = nullptr;
    CommandExecute execute = nullptr;
    CommandRewrite rewrite = nullptr;
};

template <CommandStruct C> using TypedCheck = bool (*)(const CGameState& state, const C& command, int32_t slot);
template <CommandStruct C> using TypedExecute = void (*)(CGameState& state, const C& command);
// An execute that reads the sender beside the fields: the record carries
// him outside its 16 argument bytes (only the host may give a ship, and a
// battle's order holds for the side its sender commands).
template <CommandStruct C> using SentExecute = void (*)(CGameState& state, const C& command, int32_t sender);
template <class F, class C>
concept ExecuteOf = std::same_as<F, TypedExecute<C>> || std::same_as<F, SentExecute<C>>;

// The table line of command C: its check and its execute read C's fields.
template <CommandStruct C, TypedCheck<C> Check, auto Execute>
    requires ExecuteOf<decltype(Execute), C>
constexpr CommandEntry Handles(CommandOrigin origin = CommandOrigin::Player) {
    return {C::kId, origin,
            [](const CGameState& state, const CGameCommand& record, int32_t slot) {
                return Check(state, CommandAs<C>(record), slot);
            },
            [](CGameState& state, const CGameCommand& record) {
                if constexpr (std::same_as<decltype(Execute), SentExecute<C>>)
                    Execute(state, CommandAs<C>(record), record.sender);
                else
                    Execute(state, CommandAs<C>(record));
            },
            [](const CGameCommand& record) {
                if (!FieldsFit<C>()) return CGameCommand();
                CGameCommand out = ToCommand(CommandAs<C>(record));
                out.sender = record.sender;
                return out;
            }};
}

class CCommandTable {
public:
    CCommandTable() = default;

    // Attaches one entry. Refuses ids outside 0..192, the ids that have no
    // effect, an entry without check or execute, and an id that already has
    // one (two groups claiming one id is a mistake worth hearing of at once).
    bool Register(const CommandEntry& entry);
    // Attaches every entry of a handler group's table.
    void Register(std::span<const CommandEntry> group);
    // Replaces the entry of `entry.id` (tests put recorders in; a recorder
    // without a check takes every command); returns the previous one, its id
    // filled in, so that it can be put back.
    CommandEntry Replace(const CommandEntry& entry);

    // Whether the command would run: a game command id with an entry, from
    // the host when the id is a host command, and passing its check.
    bool Accepts(const CGameState& state, const CGameCommand& cmd) const;
    // Runs the command's execute when it is accepted; otherwise nothing.
    void Execute(CGameState& state, const CGameCommand& cmd) const;

    bool HasHandler(int32_t id) const;
    CommandOrigin Origin(int32_t id) const;
    // The struct's rewrite of the id's records; null for an id whose
    // handlers read the record itself.
    CommandRewrite Rewrite(int32_t id) const;
    int HandlerCount() const;
    // The ids that have an entry, in id order.
    std::vector<int32_t> Ids() const;
    // Ids whose registration was refused, in the order tried.
    const std::vector<int32_t>& Refused() const { return m_refused; }

private:
    struct Entry {
        CommandOrigin origin = CommandOrigin::Player;
        CommandCheck check = nullptr;
        CommandExecute execute = nullptr;
        CommandRewrite rewrite = nullptr;
    };
    const Entry* Find(int32_t id) const;

    std::array<Entry, kGameCommandCount> m_entries{};
    std::vector<int32_t> m_refused;
};

// The most goods, men, weapons or money one command moves. Holds, stocks and
// purses stay far below it, so a larger amount can only come from a forged
// or damaged record and is refused rather than clamped.
inline constexpr int32_t kMaxCommandAmount = 1 << 28;

// An amount to trade, hire or give: at least 1 and at most the limit.
constexpr bool SaneAmount(int32_t amount) { return amount > 0 && amount <= kMaxCommandAmount; }
// An amount whose sign only gives a direction (or is not read).
constexpr bool SaneMagnitude(int32_t amount) { return amount >= -kMaxCommandAmount && amount <= kMaxCommandAmount; }

// Ids that are defined to do nothing (unused ids and the sync-check detail
// reports that nothing reads).
bool IsNoOpCommand(int32_t id);

// The one table of the game, filled on first use by every handler group.
CCommandTable& GameCommandTable();
// Fills a table with every handler group of the game (CommandHandlers.cpp).
void InstallGameCommandHandlers(CCommandTable& table);

// Executes one game command: ids above 192 and the no-op ids are ignored; a
// host command from a client slot is dropped; every other id runs when its
// check passes for the sending slot.
void ExecuteCommand(CGameState& state, const CGameCommand& cmd);

// The name of a command or session message, for the debug window and
// diagnostics ("?" for an unknown id).
std::string_view GameCommandName(int32_t id);

// Whether the sender of a command may act for the merchant: the host slot may
// (its commands carry the tick's actors, who act for everyone); a client slot
// only for the merchant its player plays (the game state's `slotMerchant`);
// nothing else may.
bool SenderActsFor(const CGameState& state, int32_t slot, uint32_t merchant);
bool SenderActsFor(const CGameState& state, const CGameCommand& cmd, uint32_t merchant);

// A command's indices as its checks read them: a ship in use (else null), a
// town or a merchant of the game. Any value a packet may carry is safe.
const CShip* UsedShip(const CGameState& state, int64_t index);
bool IsTown(const CGameState& state, int64_t town);
bool IsMerchant(const CGameState& state, int64_t merchant);

} // namespace velmora
