// Feeds arbitrary bytes to the statistics history as it lies in a ".pst"
// file once unpacked (the unpacking has its own target). The file sits
// beside a save game and comes with the games other players send. A history
// that loads must save and load back to the same bytes.
#include "common/ByteStream.h"
#include "world/Statistics.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    CStatistics statistics;
    ByteReader r(data, size);
    if (!statistics.Load(r)) return 0;
    ByteWriter w;
    statistics.Save(w);
    if (w.Data().size() != statistics.GetSaveSize()) std::abort();
    CStatistics again;
    ByteReader back(w.Data());
    if (!again.Load(back)) std::abort();
    ByteWriter w2;
    again.Save(w2);
    if (w2.Data() != w.Data()) std::abort();
    return 0;
}
