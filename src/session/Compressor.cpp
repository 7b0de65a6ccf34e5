#include "session/Compressor.h"

#include <array>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

constexpr uint32_t kClassBase[8] = {0, 2, 6, 14, 30, 62, 126, 254};

void PutWordLE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t StoreBlock(const uint8_t* source, uint8_t* destination, uint32_t length) {
    PutWordLE(destination, static_cast<uint32_t>(-static_cast<int64_t>(length)));
    if (length) std::memcpy(destination + 4, source, length);
    return length + 4;
}

// The encoder's working state for one call. Chains link the last 510 entered
// positions that start with the same two bytes, newest first; the ring hands
// out entries in order, so the entry it reuses is always the oldest and the
// tail of its chain.
class BlockEncoder {
public:
    BlockEncoder(const uint8_t* src, uint8_t* dst, uint32_t length)
        : m_src(src), m_dst(dst), m_length(length) {
        m_heads.fill(kNone);
    }

    // Returns false when the stream stopped paying off (the caller stores).
    bool Run() {
        const uint32_t n = m_length;
        if (!Put(n, 32)) return false;
        if (!Literal(m_src[0])) return false;
        Enter(0);
        uint32_t p = 1;
        while (p + 1 < n) {
            if (m_src[p] == m_src[p + 1]) {
                uint32_t r = 1;
                for (uint32_t j = p + 2; j < n && m_src[j] == m_src[j - 1]; ++j) ++r;
                if (r >= 2) {
                    // A run of one byte: a literal, then a copy of distance 1,
                    // whatever the chains might have offered.
                    if (!Literal(m_src[p])) return false;
                    Enter(p);
                    ++p;
                    if (!Match(1, r)) return false;
                    EnterRange(p, r);
                    p += r;
                    continue;
                }
            }
            int16_t e = m_heads[Key(p)];
            if (e == kNone) {
                if (!Literal(m_src[p])) return false;
                Enter(p);
                ++p;
                continue;
            }
            uint32_t bestLen = 0;
            uint32_t bestPos = 0;
            for (; e != kNone; e = m_entries[e].next) {
                const uint32_t q = m_entries[e].pos;
                uint32_t l = 2;
                while (p + l < n && m_src[p + l] == m_src[q + l]) ++l;
                if (p + l == n) {
                    bestLen = l;
                    bestPos = q;
                    break;
                }
                if (l > bestLen) {
                    bestLen = l;
                    bestPos = q;
                }
            }
            if (!Match(p - bestPos, bestLen)) return false;
            EnterRange(p, bestLen);
            p += bestLen;
        }
        if (p + 1 == n && !Literal(m_src[p])) return false;
        // The closing word, even when no bit is waiting in it.
        return Flush();
    }

    uint32_t Size() const { return m_outSize; }

private:
    static constexpr int16_t kNone = -1;
    struct Entry {
        uint32_t pos = 0;
        int16_t next = kNone;   // older entry with the same key
        int16_t newer = kNone;  // newer entry with the same key
    };

    uint32_t Key(uint32_t p) const { return m_src[p] | (static_cast<uint32_t>(m_src[p + 1]) << 8); }

    void Enter(uint32_t p) {
        if (p + 1 >= m_length) return;  // a single byte left starts no match
        Entry& slot = m_entries[m_ringPos];
        if (m_entered >= CCompressor::kWindow) {
            if (slot.newer != kNone)
                m_entries[slot.newer].next = kNone;
            else
                m_heads[Key(slot.pos)] = kNone;
        } else {
            ++m_entered;
        }
        const uint32_t key = Key(p);
        const int16_t me = static_cast<int16_t>(m_ringPos);
        slot.pos = p;
        slot.next = m_heads[key];
        slot.newer = kNone;
        if (slot.next != kNone) m_entries[slot.next].newer = me;
        m_heads[key] = me;
        if (++m_ringPos == CCompressor::kWindow) m_ringPos = 0;
    }

    void EnterRange(uint32_t p, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) Enter(p + i);
    }

    bool Literal(uint8_t b) { return Put(static_cast<uint32_t>(b) << 1, 9); }

    bool Match(uint32_t distance, uint32_t length) {
        const uint32_t d = distance - 1;
        uint32_t c = 0;
        while (d > kClassBase[c] + (2u << c) - 1) ++c;
        if (!Put(1 + 2 * c + 16 * (d - kClassBase[c]), c + 5)) return false;
        uint32_t rest = length - 2;
        uint32_t w = 2;
        while (rest >= (1u << w) - 1) {
            if (!Put((1u << w) - 1, w)) return false;
            rest -= (1u << w) - 1;
            ++w;
        }
        return Put(rest, w);
    }

    // Fields are at most 32 bits wide; length fields grow one bit per step of
    // the length, so for any input we can hold they stay far below that.
    bool Put(uint32_t value, uint32_t width) {
        m_acc |= static_cast<uint64_t>(value) << m_bits;
        m_bits += width;
        while (m_bits >= 32) {
            if (!WriteWord(static_cast<uint32_t>(m_acc))) return false;
            m_acc >>= 32;
            m_bits -= 32;
        }
        return true;
    }

    bool Flush() { return WriteWord(static_cast<uint32_t>(m_acc)); }

    // The output may not reach the input's length: beyond that a stored block
    // is smaller, and the destination only holds length + 4 bytes.
    bool WriteWord(uint32_t word) {
        PutWordLE(m_dst + m_outSize, word);
        m_outSize += 4;
        return m_outSize < m_length;
    }

    const uint8_t* m_src;
    uint8_t* m_dst;
    uint32_t m_length;
    uint32_t m_outSize = 0;
    uint64_t m_acc = 0;
    uint32_t m_bits = 0;
    std::array<int16_t, 65536> m_heads;
    std::array<Entry, CCompressor::kWindow> m_entries{};
    uint32_t m_ringPos = 0;
    uint32_t m_entered = 0;
};

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Reads `width` (1..32) bits; false when the block ends first.
    bool Get(uint32_t width, uint32_t& value) {
        while (m_bits < width) {
            if (m_pos >= m_size) return false;
            m_acc |= static_cast<uint64_t>(m_data[m_pos++]) << m_bits;
            m_bits += 8;
        }
        value = static_cast<uint32_t>(m_acc & ((uint64_t{1} << width) - 1));
        m_acc >>= width;
        m_bits -= width;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    uint64_t m_acc = 0;
    uint32_t m_bits = 0;
};

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

} // namespace

uint32_t CCompressor::Compress(const uint8_t* source, uint8_t* destination, uint32_t length) {
    if (length == 0) {
        PutWordLE(destination, 0);
        return 4;
    }
    if (length < kMinCompressLength) return StoreBlock(source, destination, length);
    // About 140 KB of chain heads: too much for a thread's stack.
    auto encoder = std::make_unique<BlockEncoder>(source, destination, length);
    if (!encoder->Run()) return StoreBlock(source, destination, length);
    return encoder->Size();
}

std::vector<uint8_t> CCompressor::Compress(std::span<const uint8_t> source) {
    std::vector<uint8_t> out(source.size() + 4);
    out.resize(Compress(source.data(), out.data(), static_cast<uint32_t>(source.size())));
    return out;
}

uint32_t CCompressor::RawSize(std::span<const uint8_t> block) {
    if (block.size() < 4) return 0;
    const int32_t n = static_cast<int32_t>(block[0] | (block[1] << 8) | (block[2] << 16) |
                                           (static_cast<uint32_t>(block[3]) << 24));
    const int64_t raw = n < 0 ? -static_cast<int64_t>(n) : n;
    return static_cast<uint32_t>(raw);
}

bool CCompressor::Decompress(std::span<const uint8_t> block, std::span<uint8_t> destination,
                             uint32_t& rawSize, std::string* error) {
    rawSize = 0;
    if (block.size() < 4) return Refuse(error, "block too short for its header");
    const int32_t n = static_cast<int32_t>(block[0] | (block[1] << 8) | (block[2] << 16) |
                                           (static_cast<uint32_t>(block[3]) << 24));
    if (n == 0) return true;
    if (n < 0) {
        const uint64_t stored = static_cast<uint64_t>(-static_cast<int64_t>(n));
        if (stored > destination.size()) return Refuse(error, "block larger than its buffer");
        if (stored > block.size() - 4) return Refuse(error, "stored block truncated");
        std::memcpy(destination.data(), block.data() + 4, stored);
        rawSize = static_cast<uint32_t>(stored);
        return true;
    }
    const uint32_t total = static_cast<uint32_t>(n);
    if (total > destination.size()) return Refuse(error, "block larger than its buffer");
    uint8_t* out = destination.data();
    BitReader bits(block.data() + 4, block.size() - 4);
    uint32_t produced = 0;
    while (produced < total) {
        uint32_t flag;
        if (!bits.Get(1, flag)) return Refuse(error, "block truncated");
        if (flag == 0) {
            uint32_t byte;
            if (!bits.Get(8, byte)) return Refuse(error, "block truncated");
            out[produced++] = static_cast<uint8_t>(byte);
            continue;
        }
        uint32_t c, v;
        if (!bits.Get(3, c) || !bits.Get(c + 1, v)) return Refuse(error, "block truncated");
        const uint32_t distance = kClassBase[c] + v + 1;
        if (distance > produced) return Refuse(error, "match reaches before the start");
        uint32_t length = 2;
        for (uint32_t w = 2;; ++w) {
            // A length longer than what is left to produce is damage; so is a
            // field wider than any honest block could need.
            if (w > 31) return Refuse(error, "length code too long");
            uint32_t field;
            if (!bits.Get(w, field)) return Refuse(error, "block truncated");
            length += field;
            if (length > total - produced) return Refuse(error, "match runs past the end");
            if (field != (1u << w) - 1) break;
        }
        // Byte by byte: an overlapping copy repeats the last `distance` bytes.
        const uint8_t* from = out + produced - distance;
        for (uint32_t i = 0; i < length; ++i) out[produced + i] = from[i];
        produced += length;
    }
    rawSize = total;
    return true;
}

bool CCompressor::Decompress(std::span<const uint8_t> block, std::vector<uint8_t>& out,
                             uint32_t maxRawSize, std::string* error) {
    const uint32_t raw = RawSize(block);
    if (raw > maxRawSize || raw > kRawSizeMask) return Refuse(error, "block announces too many bytes");
    std::vector<uint8_t> buffer(raw);
    uint32_t produced = 0;
    if (!Decompress(block, std::span<uint8_t>(buffer), produced, error)) return false;
    buffer.resize(produced);
    out = std::move(buffer);
    return true;
}

} // namespace velmora
