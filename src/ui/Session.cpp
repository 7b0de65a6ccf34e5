/*
 * Makes the one session on the first call and returns it afterwards.
 */
#include "ui/Session.h"

#include "session/GameSession.h"

namespace velmora {

CGameSession& TheSession() {
    static CGameSession session;
    return session;
}

} // namespace velmora
