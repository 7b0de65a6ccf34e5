#pragma once
// The game's own block compressor. Every file of our own formats (save games,
// statistics, map setups, route files, the last-won record) is one block, and
// so is the save image sent to a joining player, so the bit format below is a
// file format: change nothing in it.
//
// Block: s32 n, little-endian. n > 0: compressed, n is the raw length and the
// bit stream follows (the header word is itself the first 32 bits of the
// stream). n < 0: stored, -n raw bytes follow. n = 0: empty.
//
// Bit stream: 32-bit little-endian words filled from the least significant bit;
// a field's least significant bit comes first and may straddle two words.
//   literal: 0, then the byte in 8 bits
//   match:   1, class c in 3 bits, v in c + 1 bits, then the length fields
// Distance D = base[c] + v + 1 with base[c] = 2^(c+1) - 2, so 1..510.
// Length L = 2 + the sum of fields of width 2, 3, 4, ...; a field that is all
// ones is followed by the next wider one, any other value ends the length.
// The encoder always closes with one more word holding the bits left over,
// padded with zeros, even when none are left over.
//
// The compressor is an LZ77 with a 510-byte window that chooses its tokens by
// their exact cost in bits; the same bytes always give the same block. Files
// of earlier versions of the game chose other tokens and decode alike. All
// working state lives in the call, so a network thread may decode an image
// while the game thread saves.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CCompressor {
public:
    // Readers size their raw buffer from the low 30 bits of the header word.
    static constexpr uint32_t kRawSizeMask = 0x3FFFFFFF;
    // Inputs below this length are always stored.
    static constexpr uint32_t kMinCompressLength = 16;
    static constexpr uint32_t kWindow = 510;

    virtual ~CCompressor() = default;

    // Writes the block for `length` bytes of `source` into `destination`, which
    // must hold length + 4 bytes (a block is never larger), and returns the
    // block's size in bytes.
    uint32_t Compress(const uint8_t* source, uint8_t* destination, uint32_t length);
    std::vector<uint8_t> Compress(std::span<const uint8_t> source);

    // The raw length a block announces (0 for a block too short to hold one).
    static uint32_t RawSize(std::span<const uint8_t> block);

    // Decodes a block into `destination`. A block that is truncated, that would
    // produce more than `destination` holds, or whose matches reach before the
    // start of the output is refused: returns false with a reason in `error`
    // (when given). On success `rawSize` is the number of bytes produced.
    bool Decompress(std::span<const uint8_t> block, std::span<uint8_t> destination,
                    uint32_t& rawSize, std::string* error = nullptr);
    // Decodes into a new buffer; blocks announcing more than `maxRawSize` bytes
    // are refused before anything is allocated.
    bool Decompress(std::span<const uint8_t> block, std::vector<uint8_t>& out,
                    uint32_t maxRawSize = kRawSizeMask, std::string* error = nullptr);
};

} // namespace velmora
