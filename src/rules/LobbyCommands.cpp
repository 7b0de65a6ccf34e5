// The lobby's commands: before a network game starts, every machine keeps
// the lobby's slot table in agreement through them: who sits in which slot,
// each player's name, home town, gender and readiness, the chat, and, for a
// saved game, which merchant each slot plays. They write the table and the
// merchants' kind words alike on every machine and call no screen; the lobby
// reads the table. Outside the lobby they change nothing.
//
// A player speaks only for his own slot (162, 163, 165); only the host opens
// and closes slots and hands out merchants (164, 166). At one computer no
// network lobby opens: there the host gives up a saved game's seat by 165.

#include "rules/GameCommand.h"
#include "rules/LobbyCommands.h"
#include "rules/PlayerCommands.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The byte of 166 for a slot that plays no merchant.
constexpr uint8_t kLobbyNoMerchantByte = 0xFF;
// 164 of this kind: the host ends the game for everyone.
constexpr int32_t kLobbyHostEndsGameKind = 1;
// The mark of a merchant whose player was deleted from a saved game's seat
// at one computer: the computer runs him until another seat takes him, as
// it runs every seat nobody takes once the game starts.
constexpr uint16_t kDeletedPlayer = 0x0001;

// Appends a piece to a text bounded at `limit` characters; what lies beyond
// is dropped.
void AppendLobbyText(std::string& text, std::string_view piece, size_t limit) {
    const size_t room = limit - std::min(text.size(), limit);
    text.append(piece.substr(0, room));
}

// A slot's merchant is free for another player (a saved game's seat that
// nobody takes goes to the computer at the start).
void ReleaseSlotMerchant(CGameState& state, size_t slot) {
    if (CMerchant* m = state.world.GetMerchant(state.slotMerchant[slot])) m->computerFlags |= kFreeSeat;
    state.slotMerchant[slot] = kNoSlotMerchant;
}

// A slot of this machine's own lobby that its sender speaks for.
bool IsSendersLobbySlot(const CGameState& state, int32_t slot, int32_t sender) {
    return state.lobby.open && slot >= 0 && slot < kSlotCount && slot == sender;
}

// A saved game's seat at one computer that plays a merchant, which the host
// may give up until the players' turns begin (message 193).
bool IsSeatAtOneComputer(const CGameState& state, int32_t slot, int32_t sender) {
    return !state.lobby.open && state.seat.IsOneComputer() && state.seat.severalPlayers == 0 &&
           sender == kHostSlot && slot >= 0 && slot < kSlotCount &&
           state.world.GetMerchant(state.slotMerchant[static_cast<size_t>(slot)]) != nullptr;
}

// 162: a piece of a slot's entry, its town, gender and readiness.
bool CheckSetLobbySlotInfo(const CGameState& state, const cmd::SetLobbySlotInfo& c, int32_t sender) {
    return IsSendersLobbySlot(state, c.slot, sender);
}

void RunSetLobbySlotInfo(CGameState& state, const cmd::SetLobbySlotInfo& c) {
    CLobbyTable& lobby = state.lobby;
    const uint8_t s = c.slot;
    CLobbySlot& slot = lobby.slots[s];
    slot.homeTown = c.HomeTown();
    slot.male = c.male != 0;
    slot.ready = c.Ready();
    // The own player who took back his readiness may start again.
    if (s == state.seat.ownSlot && !slot.ready && slot.infoReceived) lobby.startEnabled = true;
    slot.infoReceived = true;
    const size_t offset = c.nameOffset;
    if (slot.name.size() > offset) slot.name.resize(offset);
    AppendLobbyText(slot.name, c.name, CLobbyTable::kMaxName);
}

// 163: a piece of a lobby chat line; a short piece ends the line.
bool CheckAddChatLine(const CGameState& state, const cmd::AddChatLine& c, int32_t sender) {
    return IsSendersLobbySlot(state, c.slot, sender);
}

void RunAddChatLine(CGameState& state, const cmd::AddChatLine& c) {
    const uint8_t s = c.slot;
    std::string& line = state.lobby.slots[s].pendingChat;
    const size_t from = size_t{c.piece} * CLobbyTable::kChatPiece;
    if (line.size() > from) line.resize(from);
    AppendLobbyText(line, c.text, CLobbyTable::kMaxChatLine);
    if (c.text.size() < CLobbyTable::kChatPiece) state.lobby.AddChatLine(s);
}

// 164: the host's mask of taken slots. Every machine applies the whole mask
// (also the machine it cuts off), so the merchants' kind words stay alike.
bool CheckSetLobbySlots(const CGameState& state, const cmd::SetLobbySlots& c, int32_t) {
    return state.lobby.open && (c.mask >> kSlotCount) == 0;
}

void RunSetLobbySlots(CGameState& state, const cmd::SetLobbySlots& c) {
    CLobbyTable& lobby = state.lobby;
    const uint32_t mask = c.mask;
    const int32_t own = state.seat.ownSlot;
    for (size_t s = 0; s < kSlotCount; ++s) {
        CLobbySlot& slot = lobby.slots[s];
        if (mask & (1u << s)) {
            // A slot the mask opens is empty; its merchant, when it had one,
            // was released when it closed. Machines that joined later opened
            // their lobby with fewer slots, so that a slot's merchant is left
            // alone here, never reset on some machines only.
            if (slot.state == CLobbySlot::kFree) {
                slot.state = CLobbySlot::kTaken;
                slot.ready = false;
                slot.infoReceived = false;
            }
            continue;
        }
        if (static_cast<int32_t>(s) == own) {
            lobby.sessionEnded = true;
            lobby.statusPair = c.kind == kLobbyHostEndsGameKind ? CLobbyTable::kHostEndedGame
                                                           : CLobbyTable::kHostCutConnection;
        }
        if (slot.state == CLobbySlot::kTaken || slot.state == CLobbySlot::kHostOwn) {
            slot.state = CLobbySlot::kFree;
            slot.ready = false;
            slot.infoReceived = false;
            ReleaseSlotMerchant(state, s);
        }
    }
    if (c.kind == kLobbyHostEndsGameKind && own == kHostSlot) lobby.hostEndsGame = true;
}

// 165: a player leaves his slot, which stays open for another; at one
// computer the host deletes a saved game's player from his seat.
bool CheckResetLobbySlot(const CGameState& state, const cmd::ResetLobbySlot& c, int32_t sender) {
    return IsSendersLobbySlot(state, c.slot, sender) || IsSeatAtOneComputer(state, c.slot, sender);
}

void RunResetLobbySlot(CGameState& state, const cmd::ResetLobbySlot& c) {
    const auto s = static_cast<size_t>(c.slot);
    if (!state.lobby.open) {
        if (CMerchant* m = state.world.GetMerchant(state.slotMerchant[s])) m->computerFlags |= kDeletedPlayer;
        ReleaseSlotMerchant(state, s);
        return;
    }
    if (c.slot == state.seat.ownSlot) state.lobby.sessionEnded = true;
    CLobbySlot& slot = state.lobby.slots[s];
    slot.state = CLobbySlot::kTaken;
    slot.ready = false;
    slot.infoReceived = false;
    slot.homeTown = static_cast<uint8_t>(std::min<uint32_t>(state.world.GetTownCount(), CLobbySlot::kNoTown));
    ReleaseSlotMerchant(state, s);
}

// 166: the host's merchant for every slot of a saved game, a byte each
// (0xFF none).
bool CheckSetSlotMerchants(const CGameState& state, const cmd::SetSlotMerchants& c, int32_t) {
    if (!state.lobby.open) return false;
    for (uint8_t b : c.merchants)
        if (b != kLobbyNoMerchantByte && !IsMerchant(state, b)) return false;
    return true;
}

void RunSetSlotMerchants(CGameState& state, const cmd::SetSlotMerchants& c) {
    for (size_t s = 0; s < kSlotCount; ++s) {
        const uint8_t b = c.merchants[s];
        if (b == kLobbyNoMerchantByte) {
            state.slotMerchant[s] = kNoSlotMerchant;
            continue;
        }
        state.slotMerchant[s] = b;
        state.world.GetMerchant(b)->computerFlags = 0;
    }
}

constexpr CommandEntry kLobbyCommands[] = {
    Handles<cmd::SetLobbySlotInfo, CheckSetLobbySlotInfo, RunSetLobbySlotInfo>(),
    Handles<cmd::AddChatLine, CheckAddChatLine, RunAddChatLine>(),
    Handles<cmd::SetLobbySlots, CheckSetLobbySlots, RunSetLobbySlots>(CommandOrigin::Host),
    Handles<cmd::ResetLobbySlot, CheckResetLobbySlot, RunResetLobbySlot>(),
    Handles<cmd::SetSlotMerchants, CheckSetSlotMerchants, RunSetSlotMerchants>(CommandOrigin::Host),
};

} // namespace

void RegisterLobbyCommands(CCommandTable& table) { table.Register(kLobbyCommands); }

} // namespace velmora
