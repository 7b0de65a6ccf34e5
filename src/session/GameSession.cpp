#include "session/GameSession.h"

namespace velmora {

CGameSession g_Session;

} // namespace velmora
