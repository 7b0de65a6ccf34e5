// Feeds arbitrary bytes to the WAV reader, for samples and for streams. The
// sound files lie loose in the data folder. A file either side accepts must
// be accepted by the other with the same format and length, and must stream
// and seek within its frames.
#include "platform/audio/AudioDecode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    // Ogg images go to their own target.
    if (size >= 4 && data[0] == 'O' && data[1] == 'g' && data[2] == 'g' && data[3] == 'S') return 0;
    PcmClip clip;
    const bool sample = DecodeWav(data, size, clip);
    auto stream = OpenStreamDecoder(std::vector<uint8_t>(data, data + size));
    if (sample != (stream != nullptr)) std::abort();
    if (!stream) return 0;
    if (stream->Rate() != clip.rate || stream->Channels() != clip.channels ||
        stream->TotalFrames() != clip.Frames())
        std::abort();
    std::vector<float> buffer(256 * static_cast<size_t>(clip.channels));
    size_t frames = 0;
    while (size_t n = stream->Read(buffer.data(), 256)) {
        if (n > 256) std::abort();
        frames += n;
    }
    if (frames != clip.Frames()) std::abort();
    stream->Seek(clip.Frames() / 2);
    stream->Read(buffer.data(), 256);
    stream->Seek(clip.Frames() + 5);
    stream->Read(buffer.data(), 256);
    return 0;
}
