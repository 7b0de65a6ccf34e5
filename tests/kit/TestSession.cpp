/*
 * Holds one session, built on the first call and shared by later callers.
 */
#include "kit/TestSession.h"

#include "session/GameSession.h"
#include "sim/GameState.h"

namespace velmora {

CGameSession& TestSession() {
    static CGameSession session;
    return session;
}

CGameState& TestState() { return TestSession().MutableState(); }

} // namespace velmora
