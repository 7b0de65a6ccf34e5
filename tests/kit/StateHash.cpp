#include "kit/StateHash.h"

#include "session/SaveBlocks.h"

namespace velmora::test {

// The program's own hash, so that a hash a test records is the one the
// headless runner prints.
uint64_t HashState(const CGameState& state) { return HashGameState(state); }

} // namespace velmora::test
