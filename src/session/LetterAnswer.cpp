/*
 * Turns the button chosen on a letter into a queued command for the local merchant; when
 * BuildAnswer gives no command, nothing is queued.
 */
#include "session/LetterAnswer.h"

#include "rules/LetterCommands.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Random.h"

namespace velmora {

void AnswerLetter(CGameSession& session, uint16_t letter, int answer) {
    auto draw = [] { return InterfaceRand().Next(); };
    const uint16_t local = static_cast<uint16_t>(session.localMerchant);
    if (std::optional<CGameCommand> cmd = BuildAnswer(session.State().letters, letter, answer, local, draw))
        session.QueueCommand(*cmd);
}

} // namespace velmora
