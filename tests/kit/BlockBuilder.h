#pragma once
// Hand-made compressed blocks for the damaged-file tables: literals and
// matches written one by one in the block format, so that a test can make a
// few dozen bytes that claim, or unpack to, hundreds of megabytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::test {

class BlockBuilder {
public:
    // `rawLength` is the raw length the block announces, which need not be
    // what its codes produce.
    explicit BlockBuilder(uint32_t rawLength) { Put(rawLength, 32); }

    BlockBuilder& Literal(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) {
            Put(0, 1);
            Put(b, 8);
        }
        return *this;
    }

    // A copy of `length` (3 or more) bytes from `distance` (1..510) back:
    // the length goes into ever wider fields, each of them full but the last.
    BlockBuilder& Match(uint32_t distance, uint32_t length) {
        uint32_t c = 0;
        while (distance > (uint32_t{4} << c) - 2) ++c; // base[c + 1] = 2^(c+2) - 2
        Put(1, 1);
        Put(c, 3);
        Put(distance - ((uint32_t{2} << c) - 2) - 1, c + 1);
        uint64_t rest = length - 2;
        for (uint32_t w = 2;; ++w) {
            const uint64_t full = (uint64_t{1} << w) - 1;
            if (rest < full) {
                Put(rest, w);
                break;
            }
            Put(full, w);
            rest -= full;
        }
        return *this;
    }

    // The block, closed as the encoder closes it: one more word holding the
    // bits left over.
    std::vector<uint8_t> Finish() const {
        std::vector<uint8_t> out((m_bits.size() / 32 + 1) * 4, 0);
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i]) out[i / 8] = static_cast<uint8_t>(out[i / 8] | (1u << (i % 8)));
        return out;
    }

private:
    void Put(uint64_t value, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i) m_bits.push_back(((value >> i) & 1) != 0);
    }

    std::vector<bool> m_bits;
};

} // namespace velmora::test
