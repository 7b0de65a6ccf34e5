#include "session/Compressor.h"

#include "common/Refusal.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The stream's words are little-endian, and so are the hosts we build for.
static_assert(std::endian::native == std::endian::little);

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t StoreBlock(const uint8_t* source, uint8_t* destination, uint32_t length) {
    PutWordLE(destination, static_cast<uint32_t>(-static_cast<int64_t>(length)));
    if (length) std::memcpy(destination + 4, source, length);
    return length + 4;
}

// The distance class of a match: distances 1..2 are class 0, 3..6 class 1,
// and so on up to 255..510 in class 7.
uint32_t DistanceClass(uint32_t distance) {
    return static_cast<uint32_t>(std::bit_width(distance + 1)) - 2;
}

// Bits of a length field chain for a match of `length` bytes.
uint32_t LengthBits(uint32_t length) {
    uint32_t rest = length - 2, w = 2, bits = 0;
    while (rest >= (1u << w) - 1) {
        bits += w;
        rest -= (1u << w) - 1;
        ++w;
    }
    return bits + w;
}

constexpr uint32_t kLiteralBits = 9;
// A match this long is taken as found, without weighing the ways around it:
// runs and repeated records give such matches, and nothing cheaper is left.
constexpr uint32_t kLongMatch = 32;
// How many earlier places with the same three bytes are tried at each byte.
constexpr uint32_t kChainDepth = 16;
// The cheapest tokens are chosen over stretches of at most this many bytes.
constexpr uint32_t kStretch = 4096;
// The chain links of the last 512 positions: more than the window reaches.
constexpr uint32_t kRing = 512;
constexpr int32_t kNone = -1;

struct Record {
    uint32_t distance;
    uint32_t length;
};

// The encoder's working state for one call. At every byte it finds the
// matches of growing length inside the window (the nearest earlier place with
// the same two bytes, then places with the same three bytes, nearest first)
// and chooses the tokens by their exact cost in bits: the cheapest way to
// every byte of a stretch, walked back from the stretch's end. Long matches
// close a stretch and are taken as they are.
class BlockEncoder {
public:
    BlockEncoder(const uint8_t* src, uint8_t* dst, uint32_t length)
        : m_src(src), m_dst(dst), m_length(length) {
        m_head2.fill(kNone);
        m_head3.fill(kNone);
        m_prev.fill(kNone);
        for (uint32_t l = 2; l <= kLongMatch; ++l) m_lengthBits[l] = LengthBits(l);
    }

    bool Run() {
        const uint32_t n = m_length;
        if (!Put(n, 32)) return false;
        uint32_t start = 0;
        while (start < n) {
            uint32_t end = 0;
            Record tail{};
            ParseStretch(start, end, tail);
            if (!EmitStretch(start)) return false;
            if (tail.length) {
                if (!Match(tail.distance, tail.length)) return false;
                end += tail.length;
            }
            start = end;
        }
        return Flush();
    }

    uint32_t Size() const { return m_outSize; }

private:
    // The cheapest way found so far to a byte of the stretch: its cost in
    // bits from the stretch's start and the last token (length 1: a literal).
    struct Step {
        uint32_t cost;
        uint32_t length;
        uint32_t distance;
    };

    uint32_t Hash3(uint32_t p) const {
        const uint32_t v = m_src[p] | m_src[p + 1] << 8 | static_cast<uint32_t>(m_src[p + 2]) << 16;
        return (v * 2654435761u) >> 16;
    }
    uint32_t Key2(uint32_t p) const { return m_src[p] | static_cast<uint32_t>(m_src[p + 1]) << 8; }

    void Insert(uint32_t p) {
        if (p < m_inserted) return;
        m_inserted = p + 1;
        if (p + 1 >= m_length) return;
        m_head2[Key2(p)] = static_cast<int32_t>(p);
        if (p + 2 >= m_length) return;
        const uint32_t h = Hash3(p);
        m_prev[p % kRing] = m_head3[h];
        m_head3[h] = static_cast<int32_t>(p);
    }

    uint32_t MatchLength(uint32_t p, uint32_t q, uint32_t limit) const {
        uint32_t l = 0;
        while (l + 8 <= limit) {
            const uint64_t x = Load64(m_src + p + l) ^ Load64(m_src + q + l);
            if (x) return l + static_cast<uint32_t>(std::countr_zero(x)) / 8;
            l += 8;
        }
        while (l < limit && m_src[p + l] == m_src[q + l]) ++l;
        return l;
    }

    // The matches at p, each longer than the one before and in a farther
    // distance class (a nearer class costs fewer bits, so within a class only
    // the longest counts). Returns their number; p is not entered yet.
    uint32_t FindMatches(uint32_t p, Record* out) {
        const uint32_t limit = m_length - p;
        if (limit < 2) return 0;
        uint32_t count = 0, best = 1;
        const int32_t near2 = m_head2[Key2(p)];
        if (near2 != kNone && p - static_cast<uint32_t>(near2) <= CCompressor::kWindow) {
            const uint32_t q = static_cast<uint32_t>(near2);
            const uint32_t l = MatchLength(p, q, limit);
            out[count++] = {p - q, l};
            best = l;
            if (best >= kLongMatch) return count;
        }
        if (limit < 3) return count;
        int32_t e = m_head3[Hash3(p)];
        for (uint32_t depth = 0; e != kNone && depth < kChainDepth; ++depth, e = m_prev[static_cast<uint32_t>(e) % kRing]) {
            const uint32_t q = static_cast<uint32_t>(e);
            const uint32_t d = p - q;
            if (d > CCompressor::kWindow) break;
            if (best >= limit) break;
            // Only a longer match is of use: test its last byte first.
            if (m_src[q + best] != m_src[p + best]) continue;
            const uint32_t l = MatchLength(p, q, limit);
            if (l <= best) continue;
            if (count && DistanceClass(out[count - 1].distance) == DistanceClass(d))
                out[count - 1] = {d, l};
            else
                out[count++] = {d, l};
            best = l;
            if (best >= kLongMatch) break;
        }
        return count;
    }

    // Finds the cheapest tokens for src[start, end) into m_path (last token
    // first); when a long match turns up, the stretch ends before it and
    // `tail` holds it. Every byte passed is entered into the chains.
    void ParseStretch(uint32_t start, uint32_t& end, Record& tail) {
        const uint32_t n = m_length;
        const uint32_t span = std::min(kStretch, n - start);
        if (m_steps.size() < kStretch + 1) m_steps.resize(kStretch + 1);
        m_steps[0] = {0, 0, 0};
        m_reached = 0;
        Record found[8];  // one at most per distance class
        tail = {};
        uint32_t i = 0;
        for (; i < span; ++i) {
            const uint32_t p = start + i;
            const uint32_t base = m_steps[i].cost;
            const uint32_t count = p == 0 ? 0 : FindMatches(p, found);
            Insert(p);
            if (count && found[count - 1].length >= kLongMatch) {
                tail = found[count - 1];
                for (uint32_t j = 1; j < tail.length; ++j) Insert(p + j);
                break;
            }
            Relax(i + 1, base + kLiteralBits, 1, 0);
            uint32_t covered = 1;
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t bits = base + 5 + DistanceClass(found[k].distance);
                const uint32_t top = std::min(found[k].length, span - i);
                for (uint32_t l = covered + 1; l <= top; ++l)
                    Relax(i + l, bits + m_lengthBits[l], l, found[k].distance);
                covered = std::max(covered, top);
            }
        }
        end = start + i;
        // Walk back from the end of the stretch.
        m_path.clear();
        for (uint32_t at = i; at > 0;) {
            const Step& s = m_steps[at];
            m_path.push_back({s.distance, s.length});
            at -= s.length;
        }
    }

    void Relax(uint32_t at, uint32_t cost, uint32_t length, uint32_t distance) {
        // Steps beyond the farthest reached so far hold no path yet.
        while (m_reached < at) m_steps[++m_reached].cost = UINT32_MAX;
        Step& s = m_steps[at];
        if (cost < s.cost) s = {cost, length, distance};
    }

    bool EmitStretch(uint32_t start) {
        uint32_t p = start;
        for (auto it = m_path.rbegin(); it != m_path.rend(); ++it) {
            if (it->length == 1) {
                if (!Literal(m_src[p])) return false;
            } else if (!Match(it->distance, it->length)) {
                return false;
            }
            p += it->length;
        }
        return true;
    }

    bool Literal(uint8_t b) { return Put(static_cast<uint32_t>(b) << 1, 9); }

    bool Match(uint32_t distance, uint32_t length) {
        const uint32_t d = distance - 1;
        const uint32_t c = DistanceClass(distance);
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
    uint32_t m_inserted = 0;
    uint32_t m_reached = 0;
    std::array<int32_t, 65536> m_head2;
    std::array<int32_t, 65536> m_head3;
    std::array<int32_t, kRing> m_prev;
    std::array<uint32_t, kLongMatch + 1> m_lengthBits{};
    std::vector<Step> m_steps;
    std::vector<Record> m_path;
};

} // namespace

uint32_t CCompressor::Compress(const uint8_t* source, uint8_t* destination, uint32_t length) {
    if (length == 0) {
        PutWordLE(destination, 0);
        return 4;
    }
    if (length < kMinCompressLength) return StoreBlock(source, destination, length);
    // About 500 KB of chain heads: too much for a thread's stack.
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

namespace {

// Reads the stream 64 bits at a time while whole words are left, then byte
// by byte; a field that runs past the block's end is refused.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    void Refill() {
        if (m_pos + 8 <= m_size) {
            m_acc |= Load64(m_data + m_pos) << m_bits;
            m_pos += (63 - m_bits) >> 3;
            m_bits |= 56;
        } else {
            while (m_bits <= 56 && m_pos < m_size) {
                m_acc |= static_cast<uint64_t>(m_data[m_pos++]) << m_bits;
                m_bits += 8;
            }
        }
    }
    bool Need(uint32_t width) {
        if (m_bits < width) {
            Refill();
            if (m_bits < width) return false;
        }
        return true;
    }
    uint32_t Peek(uint32_t width) const { return static_cast<uint32_t>(m_acc & ((uint64_t{1} << width) - 1)); }
    void Drop(uint32_t width) {
        m_acc >>= width;
        m_bits -= width;
    }
    uint32_t Take(uint32_t width) {
        const uint32_t v = Peek(width);
        Drop(width);
        return v;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    uint64_t m_acc = 0;
    uint32_t m_bits = 0;
};

// A token's head (the flag and the byte, or the flag, class and distance)
// takes at most 12 bits; only near the block's end may fewer be left, and
// then the head's own width decides.
bool HeadAvailable(BitReader& bits) {
    if (!bits.Need(1)) return false;
    if (bits.Peek(1) == 0) return bits.Need(9);
    return bits.Need(4) && bits.Need(5 + ((bits.Peek(4) >> 1) & 7));
}

} // namespace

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
        if (!bits.Need(12) && !HeadAvailable(bits)) return Refuse(error, "block truncated");
        if (bits.Peek(1) == 0) {
            out[produced++] = static_cast<uint8_t>(bits.Peek(9) >> 1);
            bits.Drop(9);
            continue;
        }
        const uint32_t c = (bits.Peek(4) >> 1) & 7;
        const uint32_t v = (bits.Peek(5 + c) >> 4);
        bits.Drop(5 + c);
        const uint32_t distance = kClassBase[c] + v + 1;
        if (distance > produced) return Refuse(error, "match reaches before the start");
        uint32_t length = 2;
        for (uint32_t w = 2;; ++w) {
            if (w > 31) return Refuse(error, "length code too long");
            if (!bits.Need(w)) return Refuse(error, "block truncated");
            const uint32_t field = bits.Take(w);
            length += field;
            if (length > total - produced) return Refuse(error, "match runs past the end");
            if (field != (1u << w) - 1) break;
        }
        // An overlapping copy repeats the last `distance` bytes: eight at a
        // time when they lie at least eight back and the output has room for
        // the last word's overhang, a fill for a run of one byte.
        uint8_t* to = out + produced;
        const uint8_t* from = to - distance;
        if (distance >= 8 && produced + length + 8 <= total) {
            for (uint32_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
        }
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
