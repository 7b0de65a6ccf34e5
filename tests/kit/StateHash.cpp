#include "kit/StateHash.h"

#include "common/ByteStream.h"
#include "common/Hash.h"
#include "session/SaveBlocks.h"
#include "session/Statistics.h"
#include "sim/GameState.h"
#include "world/Random.h"

namespace velmora::test {

uint64_t HashState() {
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(TheGameState(), w);
    g_Statistics.Save(w);
    w.U32(g_Rand.State());
    return HashBytes(w.Data());
}

} // namespace velmora::test
