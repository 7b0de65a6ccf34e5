#include "session/LetterAnswer.h"

#include "rules/LetterCommands.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Random.h"

namespace velmora {

void AnswerLetter(CGameState& state, uint16_t letter, int answer) {
    auto draw = [] { return InterfaceRand().Next(); };
    const uint16_t local = static_cast<uint16_t>(state.seat.localMerchant);
    if (std::optional<CGameCommand> cmd = BuildAnswer(state.letters, letter, answer, local, draw))
        g_Session.QueueCommand(*cmd);
}

} // namespace velmora
