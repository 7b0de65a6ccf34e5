/*
 * Exercises ByteWriter and ByteReader as a pair and pins what HashBytes returns. The round-trip
 * tests must read fields in the order and widths they were written, because the stream carries
 * nothing but the field bytes. The overrun test makes a fresh reader for each case, since a reader
 * that has failed stays failed.
 */
#include "common/ByteStream.h"
#include "common/Hash.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ByteStream, RoundTripsEveryFieldKind) {
    ByteWriter w;
    w.U8(0xAB);
    w.I16(-2);
    w.U32(0xDEADBEEF);
    w.I32(-123456);
    w.F32(1.5f);
    w.F64(-0.25);
    w.U32BE(0x01020304);
    w.FixedString("Lubeca", 8);
    ASSERT_EQ(w.Size(), 1u + 2 + 4 + 4 + 4 + 8 + 4 + 8);
    // Little-endian on disk, big-endian field high byte first.
    EXPECT_EQ(w.Data()[3], 0xEF);
    // The fields before this one take 1 + 2 + 4 + 4 + 4 + 8 = 23 bytes, so the big-endian field
    // starts at offset 23 with its highest byte.
    EXPECT_EQ(w.Data()[23], 0x01);

    ByteReader r(w.Data());
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I32(), -123456);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -0.25);
    EXPECT_EQ(r.U32BE(), 0x01020304u);
    EXPECT_EQ(r.FixedString(8), "Lubeca");
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteStream, LongImagesKeepEveryField) {
    // Far beyond the writer's first buffer, so it grows many times between
    // and inside fields.
    ByteWriter w;
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // The zero run has 0 to 6 bytes and the byte run 0 to 5, both depending on i, so the records
    // vary in length and empty runs are written as well.
    for (uint32_t i = 0; i < 20000; ++i) {
        w.U8(static_cast<uint8_t>(i));
        w.U32BE(i * 2654435761u);
        w.Zeros(i % 7);
        w.Bytes(bytes, i % 6);
        // The upper half holds 2 * i and the lower half i, so swapped halves would show for every
        // i above 0.
        w.U64(uint64_t{i} << 33 | i);
    }
    ByteReader r(w.Data());
    for (uint32_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(r.U8(), static_cast<uint8_t>(i)) << i;
        ASSERT_EQ(r.U32BE(), i * 2654435761u) << i;
        for (uint32_t z = 0; z < i % 7; ++z) ASSERT_EQ(r.U8(), 0) << i;
        for (uint32_t b = 0; b < i % 6; ++b) ASSERT_EQ(r.U8(), bytes[b]) << i;
        ASSERT_EQ(r.U64(), uint64_t{i} << 33 | i) << i;
    }
    EXPECT_TRUE(r.AtEnd() && r.Ok());
}

TEST(ByteStream, FixedStringIsCutAndTerminated) {
    ByteWriter w;
    // A width of 4 leaves room for three characters and the terminator.
    w.FixedString("Stralsund", 4);
    ASSERT_EQ(w.Size(), 4u);
    EXPECT_EQ(w.Data()[3], 0);
    ByteReader r(w.Data());
    EXPECT_EQ(r.FixedString(4), "Str");
}

struct OverrunCase {
    const char* name;
    size_t available;
    std::function<void(ByteReader&)> read;
};

TEST(ByteStream, ReadsPastTheEndFailWithoutReading) {
    // None of these bytes is zero, so a zero read after the failure cannot be data taken from the
    // buffer.
    const std::vector<uint8_t> bytes = {1, 2, 3};
    const OverrunCase cases[] = {
        {"u32 from 3 bytes", 3, [](ByteReader& r) { EXPECT_EQ(r.U32(), 0u); }},
        {"u16 after 2 of 3", 3, [](ByteReader& r) { r.U16(); EXPECT_EQ(r.U16(), 0u); }},
        {"skip too far", 3, [](ByteReader& r) { EXPECT_FALSE(r.Skip(4)); }},
        {"view too far", 3, [](ByteReader& r) { EXPECT_TRUE(r.View(10).empty()); }},
        {"huge length", 3, [](ByteReader& r) { EXPECT_FALSE(r.Skip(SIZE_MAX)); }},
        {"bytes into buffer", 3, [](ByteReader& r) {
             // Starts out nonzero, so the zero expected below shows that the failed read wrote to
             // the buffer.
             uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
             EXPECT_FALSE(r.Bytes(out, 8));
             EXPECT_EQ(out[0], 0);
         }},
        {"marker mismatch", 3, [](ByteReader& r) { EXPECT_FALSE(r.Expect16(0xAFFE)); }},
        {"seek past end", 3, [](ByteReader& r) { EXPECT_FALSE(r.Seek(4)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(bytes.data(), c.available);
        c.read(r);
        EXPECT_TRUE(r.Failed());
        // Once failed, every later read fails too and yields zero.
        EXPECT_EQ(r.U8(), 0);
    }
}

TEST(Hash, DiffersOnAnyByteAndIsStable) {
    std::vector<uint8_t> a = {1, 2, 3, 4};
    auto b = a;
    b[2] = 9;
    EXPECT_EQ(HashBytes(a), HashBytes(a));
    EXPECT_NE(HashBytes(a), HashBytes(b));
    // Golden value: the hash must not change between builds or machines.
    EXPECT_EQ(HashBytes(std::vector<uint8_t>{}), 0xcbf29ce484222325ull);
}
