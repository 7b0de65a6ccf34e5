#pragma once
// The close callback of a letter shown with buttons.

#include <cstdint>

namespace velmora {

class CGameSession;

// Queues the command the local player's answer to a letter becomes, drawing
// from the screens' own generator.
void AnswerLetter(CGameSession& session, uint16_t letter, int answer);

} // namespace velmora
