#pragma once
// Decoding of the sound files the game plays into 16-bit interleaved PCM.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct PcmSound {
    uint32_t rate = 0;
    int channels = 0;          // 1 or 2
    std::vector<int16_t> data; // interleaved frames
    size_t Frames() const { return channels ? data.size() / static_cast<size_t>(channels) : 0; }
};

// A RIFF WAVE image with 8- or 16-bit PCM, mono or stereo. Every chunk size
// is checked against the image; a damaged image is refused.
bool DecodeWav(const uint8_t* image, size_t size, PcmSound& out, std::string* error = nullptr);
// An Ogg Vorbis image (false where the game was built without Vorbis).
bool DecodeOgg(const uint8_t* image, size_t size, PcmSound& out, std::string* error = nullptr);
// Either, by the image's signature.
bool DecodeSound(const uint8_t* image, size_t size, PcmSound& out, std::string* error = nullptr);

} // namespace velmora
