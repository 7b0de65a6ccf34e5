#pragma once
// What only this machine keeps of its lobby: the names its player typed,
// which his merchant takes once it exists (they reach the others only as
// the commands of his entry), and the texts for a matchmaking program that
// the session gathered. The lobby screen writes and takes them here; the
// rest of the lobby table changes only by commands.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameSession;

void SetLobbyOwnNames(CGameSession& session, std::string_view first, std::string_view family);
// The texts gathered since the last call.
std::vector<std::string> TakeLobbyMatcherTexts(CGameSession& session);

} // namespace velmora
