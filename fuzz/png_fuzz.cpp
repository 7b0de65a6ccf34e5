// Feeds arbitrary bytes to the PNG decoder of the graphics library (through
// libpng). Pictures lie loose in the data folder and are named by scripts.
// A picture that decodes must be as large as it says, in the depth its
// kind gives.
#include "platform/rdxcore/Core.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora::rdx;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = size >= 8 && std::memcmp(data, kSignature, 8) == 0;
    if (!png) return 0; // the TGA target takes the rest
    Surface picture;
    if (!DecodeImage(std::vector<uint8_t>(data, data + size), picture)) return 0;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    if (picture.Empty()) std::abort();
    if (picture.bitsPerPixel == 8 ? picture.indexed.size() != pixels : picture.argb.size() != pixels) std::abort();
    return 0;
}
