#pragma once
// A 64-bit FNV-1a hash of a byte image, for determinism guards: two runs from
// the same start must give the same save image, hence the same hash.

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

constexpr uint64_t HashBytes(std::span<const uint8_t> bytes, uint64_t seed = 0xcbf29ce484222325ull) {
    uint64_t h = seed;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

inline uint64_t HashBytes(const std::vector<uint8_t>& v) { return HashBytes(std::span<const uint8_t>(v)); }

} // namespace velmora
