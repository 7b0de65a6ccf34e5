#pragma once
// What only this machine keeps of its lobby: its own slot's entry as its
// player typed it (the names his merchant takes once it exists, and the
// entry the session sends again when another player joins; the others see
// it only as the commands of his entry), the chat lines it shows, and the
// texts for a matchmaking program that the session gathered. The lobby
// screen writes and takes them here; the rest of the lobby table changes
// only by commands.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameSession;
struct CLobbySlot;

// The own slot's short name, gender and home town, and the player's names.
void StoreOwnLobbyEntry(CGameSession& session, int slot, const CLobbySlot& entry, std::string_view first,
                        std::string_view family);
// The chat lines go (a new lobby starts without the last one's).
void ClearLobbyChat(CGameSession& session);
// The texts gathered since the last call.
std::vector<std::string> TakeLobbyMatcherTexts(CGameSession& session);

} // namespace velmora
