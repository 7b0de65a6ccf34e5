#pragma once
// The player's answers to letters that ask for a decision.

#include "rules/GameCommand.h"
#include "world/LetterPool.h"

#include <cstdint>
#include <optional>

namespace velmora {

// What the player of `localMerchant` answering a letter of the pool becomes:
// the command that carries it (with the random values drawn here by `draw`,
// from a local generator), or nothing. `answer` is the button number minus
// 10; a negative answer does nothing.
std::optional<CGameCommand> BuildAnswer(const CLetterPool& pool, uint16_t letter, int answer, uint16_t localMerchant,
                                        CLetterPool::DrawFn draw);

} // namespace velmora
