#pragma once
// The steps every synthesised sound of the data set is made with: silence,
// mixing at a time, a one-pole low pass, normalising to a peak and the
// 16-bit mono WAV container at 22,050 samples a second.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen::sound {

inline constexpr int kSampleRate = 22050;

using Buffer = std::vector<float>;

inline Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(seconds * kSampleRate), 0.0f); }

inline void Mix(Buffer& into, const Buffer& from, float at, float gain) {
    const size_t start = static_cast<size_t>(at * kSampleRate);
    if (into.size() < start + from.size()) into.resize(start + from.size(), 0.0f);
    for (size_t i = 0; i < from.size(); ++i) into[start + i] += from[i] * gain;
}

inline void LowPass(Buffer& b, float cutoff) {
    constexpr float pi = 3.14159265f;
    const float a = 1.0f - std::exp(-2.0f * pi * cutoff / kSampleRate);
    float y = 0;
    for (float& x : b) x = y += a * (x - y);
}

inline void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float x : b) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b) x *= peak / m;
}

inline std::vector<uint8_t> ToWav(const Buffer& b) {
    std::vector<uint8_t> v;
    auto u32 = [&](uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); };
    auto u16 = [&](uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); };
    auto tag = [&](const char (&t)[5]) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i])); };
    const uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
    v.reserve(44 + bytes);
    tag("RIFF");
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(bytes);
    for (float x : b) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))));
    return v;
}

} // namespace datagen::sound
