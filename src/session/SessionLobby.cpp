// The session's side of the lobby: what this machine sends of its player's
// entry and chat, and how a lobby that ended ends the network session.

#include "session/GameSession.h"
#include "session/LobbyOwn.h"
#include "session/Transport.h"
#include "sim/GameState.h"
#include "rules/LobbyCommands.h"
#include "rules/PlayerCommands.h"

#include <algorithm>
#include <utility>

namespace velmora {

void CGameSession::OpenLobby(int players) {
    CLobbyTable& lobby = MutableState().lobby;
    lobby.ClearSlots(players);
    lobby.open = true;
    lobby.loadedGame = !saveImage.empty();
    lobby.sessionEnded = false;
    lobby.statusPair = 0;
    lobby.hostEndsGame = false;
    lobby.mapReceived = false;
    lobby.setupReceived = false;
}

void StoreOwnLobbyEntry(CGameSession& session, int slot, const CLobbySlot& entry, std::string_view first,
                        std::string_view family) {
    CLobbyTable& lobby = session.MutableState().lobby;
    if (slot >= 0 && slot < kSlotCount) {
        CLobbySlot& own = lobby.slots[static_cast<size_t>(slot)];
        own.name = entry.name.substr(0, CLobbyTable::kMaxName);
        own.male = entry.male;
        own.homeTown = entry.homeTown;
    }
    lobby.ownFirstName = std::string(first.substr(0, CLobbyTable::kMaxName));
    lobby.ownFamilyName = std::string(family.substr(0, CLobbyTable::kMaxName));
}

void ClearLobbyChat(CGameSession& session) {
    CLobbyTable& lobby = session.MutableState().lobby;
    lobby.chat.clear();
    for (CLobbySlot& slot : lobby.slots) slot.pendingChat.clear();
}

std::vector<std::string> TakeLobbyMatcherTexts(CGameSession& session) {
    return std::exchange(session.MutableState().lobby.matcherTexts, {});
}

std::vector<CGameCommand> CGameSession::LobbyPlayerInfo(const CGameState& state, uint32_t modeFlags) {
    std::vector<CGameCommand> out;
    // Several players at one machine keep their lobby to themselves.
    if (modeFlags == kSessionHotseat) return out;
    const CLobbyTable& lobby = state.lobby;
    const int32_t own = state.seat.ownSlot;
    if (!lobby.open || own < 0 || own >= kSlotCount) return out;
    if (own == kHostSlot) out.push_back(ToCommand(cmd::SetLobbySlots{static_cast<uint32_t>(lobby.SlotMask()), 0}));
    const auto slot = static_cast<size_t>(own);
    if (lobby.loadedGame && state.slotMerchant[slot] != kNoSlotMerchant)
        out.push_back(ToCommand(cmd::ChooseSlotMerchant{own, state.slotMerchant[slot]}));
    // Pieces from offset 0 while the offset is not past the name, so that a
    // name whose length is a multiple of 12 (an empty one too) ends with a
    // piece without characters.
    const CLobbySlot& entry = lobby.slots[slot];
    const std::string_view name = std::string_view(entry.name).substr(0, CLobbyTable::kMaxName);
    const auto townAndReady =
        static_cast<uint8_t>((entry.homeTown & 0x7F) | (entry.ready ? cmd::SetLobbySlotInfo::kReadyBit : 0));
    for (size_t offset = 0; offset <= name.size(); offset += CLobbyTable::kNamePiece) {
        out.push_back(ToCommand(cmd::SetLobbySlotInfo{static_cast<uint8_t>(own), townAndReady,
                                                      static_cast<uint8_t>(entry.male ? 1 : 0),
                                                      static_cast<uint8_t>(offset),
                                                      std::string(name.substr(offset, CLobbyTable::kNamePiece))}));
    }
    return out;
}

void CGameSession::SendChat(std::string_view text, uint32_t slot) {
    const int32_t sender = slot < static_cast<uint32_t>(kSlotCount) ? static_cast<int32_t>(slot) : ownSlot;
    if (sender < 0 || sender >= kSlotCount) return;
    text = text.substr(0, CLobbyTable::kMaxChatLine);
    // Every full piece, then always one with fewer than 14 characters
    // (perhaps none), which ends the line.
    for (size_t piece = 0;; ++piece) {
        const size_t from = piece * CLobbyTable::kChatPiece;
        const std::string_view part = text.substr(std::min(from, text.size()));
        QueueCommand(cmd::AddChatLine{static_cast<uint8_t>(sender), static_cast<uint8_t>(piece),
                                      std::string(part.substr(0, CLobbyTable::kChatPiece))});
        if (part.size() < CLobbyTable::kChatPiece) break;
    }
}

void CGameSession::AfterLobbyCommand() {
    CLobbyTable& lobby = MutableState().lobby;
    if (lobby.hostEndsGame) {
        lobby.hostEndsGame = false;
        for (uint32_t s = 1; s < static_cast<uint32_t>(kSlotCount); ++s) Transport().DropSlot(s);
    }
    if (!lobby.sessionEnded || !lobby.open) return;
    lobby.Close();
    if (IsNetwork()) Transport().EndNetworkSession();
}

} // namespace velmora
