/*
 * Checks that one ReadWrite field list serves saving, loading and size counting alike. Two small
 * records declare their fields through that template; the tests write them with a ByteWriter, load
 * the bytes back through a ByteReader and compare values, sizes and single bytes. The version
 * travels beside the data as an argument, so writer and reader must be given the same one.
 */
#include "common/Archive.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace velmora;

namespace {

// A record whose list has every kind of call, a member stored narrower than
// its type and a field that only newer images hold.
struct Sample {
    uint16_t owner = 0;
    int32_t narrow = 0; // stored in 16 bits
    std::array<float, 3> prices{};
    bool open = false;
    std::string name;
    uint32_t late = 7; // from version 5 on
    int16_t bigEndian = 0;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(owner);
        ar.I16(narrow);
        for (float& p : prices) ar.F32(p);
        ar.Bool8(open);
        ar.Reserved(3);
        ar.FixedString(name, 8);
        // The same condition holds for writing, reading and counting, so a version 4 image is four
        // bytes shorter and loading it leaves late at 7.
        if (ar.version >= 5) ar.U32(late);
        ar.U16BE(bigEndian);
    }
};

Sample Filled() {
    Sample s;
    s.owner = 0xBEEF;
    s.narrow = -1234;
    s.prices = {1.5f, -2.0f, 1e9f};
    s.open = true;
    s.name = "Visby";
    s.late = 0xDEADBEEF;
    s.bigEndian = -2;
    return s;
}

} // namespace

TEST(Archive, OneListWritesReadsAndCountsAlike) {
    for (uint32_t version : {4u, 5u}) {
        const Sample s = Filled();
        ByteWriter w;
        SaveFields(s, w, version);
        EXPECT_EQ(FieldsSize(s, version), w.Size()) << version;
        Sample back;
        ByteReader r(w.Data());
        ASSERT_TRUE(LoadFields(back, r, version));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back.owner, s.owner);
        EXPECT_EQ(back.narrow, s.narrow);
        EXPECT_EQ(back.prices, s.prices);
        EXPECT_TRUE(back.open);
        EXPECT_EQ(back.name, "Visby");
        EXPECT_EQ(back.late, version >= 5 ? s.late : 7u) << "an older image keeps the default";
        EXPECT_EQ(back.bigEndian, -2);
        // bigEndian is the last field of the list and -2 is 0xFFFE in 16 bits, so the image must
        // end in FF FE.
        EXPECT_EQ(w.Data()[w.Size() - 2], 0xFF) << "high byte first";
        EXPECT_EQ(w.Data()[w.Size() - 1], 0xFE);
    }
}

TEST(Archive, AShortImageFailsTheRead) {
    ByteWriter w;
    SaveFields(Filled(), w, 5);
    // The cuts leave nothing, half of the first two-byte field, and all but the low byte of
    // bigEndian, the last field.
    for (size_t cut : {size_t{0}, size_t{1}, w.Size() - 1}) {
        std::vector<uint8_t> bytes(w.Data().begin(), w.Data().begin() + static_cast<long>(cut));
        ByteReader r(bytes);
        Sample back;
        EXPECT_FALSE(LoadFields(back, r, 5)) << cut;
    }
}

namespace {
// A ship's name index, which the format stores high byte first.
struct NamedShip {
    uint16_t name = 0;
    template <class Archive> void ReadWrite(Archive& ar) { ar.U16BE(name); }
};
} // namespace

TEST(Archive, AHighByteFirstFieldKeepsItsByteOrder) {
    const NamedShip named{0x1234};
    ByteWriter w;
    SaveFields(named, w, 5);
    EXPECT_EQ(w.Data(), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(FieldsSize(named, 5), 2u);
    NamedShip back;
    ByteReader r(w.Data());
    ASSERT_TRUE(LoadFields(back, r, 5));
    EXPECT_EQ(back.name, 0x1234);
}
