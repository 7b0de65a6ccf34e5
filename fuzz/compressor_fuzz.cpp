// Feeds arbitrary bytes to the block decoder: save, statistics, map and route
// files and the save image a network host sends are all decoded from outside
// input. A decoded block must re-encode and decode to the same bytes.
#include "session/Compressor.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::CCompressor c;
    std::vector<uint8_t> out;
    // Keep the fuzzer's memory small: images above 1 MB are refused unread.
    if (!c.Decompress(std::span<const uint8_t>(data, size), out, 1u << 20)) return 0;
    const auto block = c.Compress(out);
    std::vector<uint8_t> again;
    if (!c.Decompress(block, again) || again != out) std::abort();
    return 0;
}
