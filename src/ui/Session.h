#pragma once
// The running game as the screens see it: the program's one session, made
// on first use. A screen reads the game through the session's state and
// changes it only by queuing a command.

namespace velmora {

class CGameSession;

CGameSession& TheSession();

} // namespace velmora
