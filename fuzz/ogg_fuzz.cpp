// Feeds arbitrary bytes to the Ogg Vorbis stream decoder of the music. The
// music files lie loose in the data folder. A stream that opens must read,
// seek and read again without leaving its frames.
#include "platform/audio/AudioDecode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    // Only what starts as an Ogg page reaches the Vorbis decoder.
    if (size < 4 || data[0] != 'O' || data[1] != 'g' || data[2] != 'g' || data[3] != 'S') return 0;
    auto stream = OpenStreamDecoder(std::vector<uint8_t>(data, data + size));
    if (!stream) return 0;
    if (stream->Channels() <= 0 || stream->Rate() <= 0) std::abort();
    std::vector<float> buffer(1024 * static_cast<size_t>(stream->Channels()));
    // A bounded number of reads: a long stream is cut, not fully decoded.
    for (int i = 0; i < 64; ++i) {
        const size_t n = stream->Read(buffer.data(), 1024);
        if (n > 1024) std::abort();
        if (n == 0) break;
    }
    stream->Seek(stream->TotalFrames() / 2);
    stream->Read(buffer.data(), 1024);
    stream->Seek(0);
    stream->Read(buffer.data(), 1024);
    return 0;
}
