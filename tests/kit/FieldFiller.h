#pragma once
// A fourth archive for a record's field list: it gives every field the list
// names a value drawn from a seed, fitted to the width the list stores it in,
// so that a filled record saves, loads and saves again to the same bytes and
// a field added to a list is filled, saved, loaded and counted at once.
//
// The filler writes nothing and reads nothing (`kReading` is false, so the
// loader's checks do not run): the record keeps the shape its caller gave it
// (how many buildings, workshops or list entries, a grid's size), and counts
// a list derives from that shape are drawn into the list's own temporaries.
// What the loader checks (indices in range, links that end, a grid's size
// matching its cells) is the caller's to mend after the fill.

#include "world/WorldLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace velmora::test {

class FieldFiller {
public:
    static constexpr bool kReading = false;

    explicit FieldFiller(uint64_t seed, uint32_t saveVersion = kSaveVersion)
        : version(saveVersion), m_state(seed) {}

    const uint32_t version;

    template <class T> void U8(T&& v) { Assign(v, static_cast<uint8_t>(Next())); }
    template <class T> void I8(T&& v) { Assign(v, static_cast<int8_t>(Next())); }
    template <class T> void U16(T&& v) { Assign(v, static_cast<uint16_t>(Next())); }
    template <class T> void I16(T&& v) { Assign(v, static_cast<int16_t>(Next())); }
    template <class T> void U32(T&& v) { Assign(v, static_cast<uint32_t>(Next())); }
    template <class T> void I32(T&& v) { Assign(v, static_cast<int32_t>(Next())); }
    template <class T> void U16BE(T&& v) { Assign(v, static_cast<uint16_t>(Next())); }
    // Whole numbers of 64ths below a million or so: exact in a float, never
    // a NaN, whose payload would not compare equal to itself.
    template <class T> void F32(T&& v) { Assign(v, static_cast<float>(Signed(1 << 22)) / 64.0f); }
    template <class T> void F64(T&& v) { Assign(v, static_cast<double>(Signed(1 << 30)) / 1024.0); }
    template <class T> void Bool8(T&& v) { Assign(v, (Next() & 1) != 0); }
    void Bytes(void* p, size_t n) {
        auto* bytes = static_cast<uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(Next());
    }
    void Bytes(const void*, size_t) {}
    void Reserved(size_t) {}
    // Letters a..z, shorter than the field so the closing zero fits.
    void FixedString(std::string& s, size_t size) {
        s.assign(size > 0 ? Next() % size : 0, 'a');
        for (char& c : s) c = static_cast<char>('a' + Next() % 26);
    }
    void FixedString(const std::string&, size_t) {}

    bool Ok() const { return true; }
    void Fail() {}

private:
    // A field the list only writes (a constant marker) is left alone.
    template <class T, class V> static void Assign(T& field, V value) {
        if constexpr (!std::is_const_v<T>) field = static_cast<T>(value);
    }
    // splitmix64: every seed gives its own well-spread sequence.
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int64_t Signed(int64_t bound) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(2 * bound)) - bound; }

    uint64_t m_state;
};

// Fills every field of `record`'s list from `seed`.
template <class Record> void FillFields(Record& record, uint64_t seed, uint32_t version = kSaveVersion) {
    FieldFiller filler(seed, version);
    record.ReadWrite(filler);
}

} // namespace velmora::test
