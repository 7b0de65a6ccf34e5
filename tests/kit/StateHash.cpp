#include "kit/StateHash.h"

#include "common/ByteStream.h"
#include "common/Hash.h"
#include "session/SaveBlocks.h"
#include "world/Statistics.h"
#include "world/Random.h"

namespace velmora::test {

uint64_t HashState() {
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(w);
    g_Statistics.Save(w);
    w.U32(g_Rand.State());
    return HashBytes(w.Data());
}

} // namespace velmora::test
