#pragma once
// Executing game commands: the one command table and its dispatcher.
//
// Handlers live with the rules they carry out, in their own files; each group
// registers its handlers into the one command table (see CommandHandlers.cpp).
// A handler checks first (the sender, every index, every rule) and only then
// changes the model; a dropped command changes nothing, alike on every machine.

#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Which player may issue a command. Player commands come from any slot and
// their handlers check the merchant; host commands (world building, time,
// the battle clock, happenings drawn inside the tick) are dropped by the
// dispatcher when another slot sent them.
enum class CommandOrigin : uint8_t { Player, Host };

class CGameState;

using CommandHandler = void (*)(CGameState& state, CGameCommand& cmd);

class CCommandTable {
public:
    CCommandTable() = default;

    // Attaches the handler of one id. Refuses ids outside 0..192, the ids
    // that have no effect, and an id that already has a handler (two groups
    // claiming one id is a mistake worth hearing of at once).
    bool Register(int32_t id, CommandHandler handler, CommandOrigin origin = CommandOrigin::Player);
    // Replaces a handler (tests put recorders in); returns the previous one.
    CommandHandler Replace(int32_t id, CommandHandler handler, CommandOrigin origin = CommandOrigin::Player);

    void Execute(CGameState& state, CGameCommand& cmd) const;

    bool HasHandler(int32_t id) const;
    CommandOrigin Origin(int32_t id) const;
    int HandlerCount() const;
    // Ids whose registration was refused, in the order tried.
    const std::vector<int32_t>& Refused() const { return m_refused; }

private:
    struct Entry {
        CommandHandler handler = nullptr;
        CommandOrigin origin = CommandOrigin::Player;
    };
    std::array<Entry, kGameCommandCount> m_entries{};
    std::vector<int32_t> m_refused;
};

// Ids that are defined to do nothing (unused ids and the sync-check detail
// reports that nothing reads).
bool IsNoOpCommand(int32_t id);

// The one table of the game, filled on first use by every handler group.
CCommandTable& GameCommandTable();
// Fills a table with every handler group of the game (CommandHandlers.cpp).
void InstallGameCommandHandlers(CCommandTable& table);

// Executes one game command: ids above 192 and the no-op ids are ignored; a
// host command from a client slot is dropped; every other id goes to its
// handler. The handler may use the record's arguments as scratch.
void ExecuteCommand(CGameState& state, CGameCommand& cmd);

// The name of a command or session message, for the debug window and
// diagnostics ("?" for an unknown id).
std::string_view GameCommandName(int32_t id);

// Whether the sender of a command may act for the merchant: the host slot may
// (its commands carry the tick's actors, who act for everyone); a client slot
// only for the merchant its player plays (the game state's `slotMerchant`);
// nothing else may.
bool SenderActsFor(const CGameState& state, const CGameCommand& cmd, uint32_t merchant);

} // namespace velmora
