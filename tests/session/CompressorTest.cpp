#include "session/Compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Pack(std::span<const uint8_t> raw) {
    CCompressor c;
    return c.Compress(raw);
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& block) {
    CCompressor c;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(c.Decompress(block, out, CCompressor::kRawSizeMask, &error)) << error;
    return out;
}

// A reader of the token stream written independently of the decoder, so the
// tests see which tokens the encoder chose.
struct Token {
    bool match;
    uint32_t value;  // the byte, or the distance
    uint32_t length;
    bool operator==(const Token&) const = default;
};

std::vector<Token> Tokens(const std::vector<uint8_t>& block) {
    std::vector<Token> tokens;
    size_t bit = 32;
    auto get = [&](uint32_t w) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < w; ++i, ++bit) v |= ((block[bit / 8] >> (bit % 8)) & 1u) << i;
        return v;
    };
    const uint32_t n = block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24;
    if (static_cast<int32_t>(n) <= 0) {
        ADD_FAILURE() << "stored block has no tokens";
        return tokens;
    }
    uint32_t produced = 0;
    while (produced < n) {
        if (get(1) == 0) {
            tokens.push_back({false, get(8), 1});
            ++produced;
            continue;
        }
        const uint32_t c = get(3);
        const uint32_t d = (2u << c) - 2 + get(c + 1) + 1;
        uint32_t l = 2;
        for (uint32_t w = 2;; ++w) {
            const uint32_t f = get(w);
            l += f;
            if (f != (1u << w) - 1) break;
        }
        tokens.push_back({true, d, l});
        produced += l;
    }
    return tokens;
}

// Deterministic inputs of varied entropy: text-like, records of small numbers,
// long runs, repeats at every distance class, and noise.
std::vector<uint8_t> Corpus(uint32_t seed, size_t size, int kind) {
    std::vector<uint8_t> v(size);
    uint32_t s = seed * 2654435761u + 1;
    auto next = [&] { s = s * 214013 + 2531011; return (s >> 16) & 0x7FFF; };
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0: v[i] = static_cast<uint8_t>(next()); break;
        case 1: v[i] = static_cast<uint8_t>("etaoin shrdlu"[next() % 13]); break;
        case 2: v[i] = (i % 16 < 4) ? static_cast<uint8_t>(next() % 4) : 0; break;
        case 3: v[i] = static_cast<uint8_t>((i / (1 + next() % 3000 + 1)) & 0xFF); break;
        default: {
            const size_t back = 1 + next() % 600;
            v[i] = (i >= back && next() % 8) ? v[i - back] : static_cast<uint8_t>(next());
        }
        }
    }
    return v;
}

TEST(Compressor, WorkedExamples) {
    EXPECT_EQ(Pack(Bytes("abc")), (std::vector<uint8_t>{0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}));
    // A literal, then 15 copies at distance 1: 23 bits in the closing word.
    EXPECT_EQ(Pack(Bytes(std::string(16, 'a'))), (std::vector<uint8_t>{0x10, 0, 0, 0, 0xC2, 0xC2, 0x1F, 0}));
    EXPECT_EQ(Pack({}), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(Compressor, BlocksOfEarlierSavesStillDecode) {
    // Written by the game's first encoder, which spent two literals on a run
    // and took the longest match on the first two bytes: files on players'
    // disks hold such blocks. Each must give back its bytes exactly.
    struct Case {
        const char* name;
        std::vector<uint8_t> raw;
        std::vector<uint8_t> block;
    };
    const std::vector<Case> cases = {
        {"a run, ending on a full word and an empty closing word", Bytes(std::string(16, 'a')),
         {0x10, 0, 0, 0, 0xC2, 0x84, 0x85, 0x2F, 0, 0, 0, 0}},
        {"a long run", std::vector<uint8_t>(1000, 0x5A),
         {0xE8, 0x03, 0x00, 0x00, 0xB4, 0x68, 0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0x07, 0x00, 0x00, 0x00}},
        {"records of small numbers", Corpus(9, 300, 2),
         {0x2C, 0x01, 0x00, 0x00, 0x04, 0x00, 0x18, 0x18, 0x00, 0x10, 0x7E, 0x5C, 0xFC, 0xC8, 0xF0, 0x49,
          0x80, 0x80, 0x84, 0x5F, 0x08, 0xA4, 0x08, 0x40, 0xD8, 0x06, 0x0C, 0xA4, 0xF8, 0x42, 0x40, 0x40,
          0x82, 0x1F, 0x29, 0xCD, 0xF0, 0xE5, 0xE0, 0xCB, 0x49, 0x3B, 0x00, 0x20, 0xEC, 0x72, 0x1D, 0xF8,
          0xB2, 0xD0, 0xA7, 0x96, 0xFC, 0xA9, 0x73, 0xF1, 0xA5, 0x7F, 0x6C, 0xF4, 0x27, 0x65, 0x00, 0xC2,
          0x07, 0x03, 0x01, 0x00, 0x61, 0x97, 0xD9, 0xF1, 0xCF, 0x86, 0x1B, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unpack(c.block), c.raw) << c.name;
        // Today's encoder is never larger on the same bytes.
        EXPECT_LE(Pack(c.raw).size(), c.block.size()) << c.name;
    }
}

TEST(Compressor, ShortAndIncompressibleInputsAreStored) {
    for (uint32_t len = 1; len < 16; ++len) {
        const auto raw = Bytes(std::string(len, 'x'));
        const auto block = Pack(raw);
        ASSERT_EQ(block.size(), len + 4);
        EXPECT_EQ(static_cast<int32_t>(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24),
                  -static_cast<int32_t>(len));
        EXPECT_EQ(Unpack(block), raw);
    }
    const auto noise = Corpus(7, 5000, 0);
    const auto block = Pack(noise);
    EXPECT_EQ(block.size(), noise.size() + 4);
    EXPECT_EQ(Unpack(block), noise);
}

TEST(Compressor, RunOfOneByteIsALiteralAndOneMatch) {
    const std::vector<uint8_t> raw(1000, 0x5A);
    const auto block = Pack(raw);
    EXPECT_EQ(block.size(), 12u);
    EXPECT_EQ(Tokens(block), (std::vector<Token>{{false, 0x5A, 1}, {true, 1, 999}}));
    EXPECT_EQ(Unpack(block), raw);
}

TEST(Compressor, NearestOfEqualMatchesAndMatchToTheEnd) {
    // Three earlier "abc" all match the closing "abc" up to the end of the
    // input: the newest (nearest) entry of the chain is taken.
    const auto raw = Bytes("abcXabcYabcZ12345678901234567890abc");
    const auto tokens = Tokens(Pack(raw));
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), (Token{true, 24, 3}));
    EXPECT_EQ(Unpack(Pack(raw)), raw);
}

TEST(Compressor, RoundTripsAGeneratedCorpus) {
    for (int kind = 0; kind < 5; ++kind) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            const size_t size = (seed * 997 * (kind + 1)) % 20000 + seed;
            const auto raw = Corpus(seed, size, kind);
            const auto block = Pack(raw);
            ASSERT_LE(block.size(), raw.size() + 4);
            ASSERT_EQ(Unpack(block), raw) << "kind " << kind << " seed " << seed;
        }
    }
    // Structured data must actually shrink.
    const auto records = Corpus(3, 30000, 2);
    EXPECT_LT(Pack(records).size(), records.size() / 3);
}

TEST(Compressor, DecodingWritesNothingPastTheRawSize) {
    // Matches are copied a word at a time: the bytes after the image in a
    // larger buffer belong to the caller and stay as they were.
    for (int kind : {2, 3, 4}) {
        const auto raw = Corpus(4, 5000, kind);
        const auto block = Pack(raw);
        std::vector<uint8_t> out(raw.size() + 64, 0xEE);
        uint32_t produced = 0;
        CCompressor c;
        ASSERT_TRUE(c.Decompress(block, std::span<uint8_t>(out), produced)) << kind;
        ASSERT_EQ(produced, raw.size());
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), out.begin())) << kind;
        EXPECT_EQ(std::count(out.begin() + long(raw.size()), out.end(), 0xEE), 64) << kind;
    }
}

TEST(Compressor, DamagedBlocksAreRefused) {
    const auto raw = Corpus(5, 3000, 4);
    const auto good = Pack(raw);
    ASSERT_GT(good[0] | good[1] << 8, 0);

    struct Case { const char* name; std::vector<uint8_t> block; size_t capacity; };
    auto truncated = good;
    truncated.resize(good.size() / 2);
    auto stored = Pack(Bytes("short"));
    stored.pop_back();
    // A first token that is a match: nothing to copy from yet.
    const std::vector<uint8_t> matchFirst{0x20, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0};
    // Header of INT32_MIN: "stored" with 2^31 bytes.
    const std::vector<uint8_t> hugeStored{0, 0, 0, 0x80, 1, 2, 3};
    const std::vector<Case> cases = {
        {"header cut", {0x10, 0}, 100},
        {"stream truncated", truncated, raw.size()},
        {"stored truncated", stored, 100},
        {"match before start", matchFirst, 100},
        {"raw larger than buffer", good, raw.size() - 1},
        {"huge stored", hugeStored, 100},
    };
    CCompressor c;
    for (const auto& tc : cases) {
        std::vector<uint8_t> out(tc.capacity);
        uint32_t produced = 0;
        std::string error;
        EXPECT_FALSE(c.Decompress(tc.block, out, produced, &error)) << tc.name;
        EXPECT_FALSE(error.empty()) << tc.name;
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(c.Decompress(good, out, static_cast<uint32_t>(raw.size() - 1)));
}

TEST(Compressor, FlippedBitsNeverEscapeTheBuffer) {
    // Under the sanitizers: every single-bit change of a real block either
    // decodes to some bytes of the announced size or is refused.
    const auto raw = Corpus(9, 600, 4);
    const auto good = Pack(raw);
    CCompressor c;
    for (size_t bit = 32; bit < good.size() * 8; ++bit) {
        auto bad = good;
        bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        std::vector<uint8_t> out(raw.size());
        uint32_t produced = 0;
        if (c.Decompress(bad, out, produced)) {
            EXPECT_EQ(produced, raw.size());
        }
    }
}

} // namespace
} // namespace velmora
