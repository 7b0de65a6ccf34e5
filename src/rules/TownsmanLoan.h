#pragma once
// A townsman's loan from a merchant that is still open to the merchant's
// answer: the one both the answer command and the letter that asks it agree
// on.

#include <cstdint>

namespace velmora {

class CEvent;
class CGameState;

// The loan event at `index` when it is a loan whose creditor is a merchant
// and whose debtor is a townsman, in a town of the world, its creditor not
// yet told; null otherwise.
const CEvent* OpenTownsmanLoan(const CGameState& state, int64_t index);

} // namespace velmora
