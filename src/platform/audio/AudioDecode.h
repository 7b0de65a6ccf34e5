#pragma once
// Decoding of the game's audio files: WAV (8- or 16-bit PCM) for samples and
// streams, Ogg Vorbis for streams. Every reader is bounded by the image it is
// given; a damaged file is refused, never read past its end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Interleaved float frames in -1..1.
struct PcmClip {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

bool DecodeWav(const uint8_t* data, size_t size, PcmClip& out, std::string* error = nullptr);

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    virtual uint64_t TotalFrames() const = 0;
    // Reads up to `frames` interleaved frames; 0 at the end.
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
};

// A decoder over a whole file image: WAV or Ogg Vorbis by its first bytes.
std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::vector<uint8_t> bytes, std::string* error = nullptr);

// Writes a 16-bit PCM WAV image (the data generator's sounds, tests).
std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& interleaved, int rate, int channels);

} // namespace velmora
