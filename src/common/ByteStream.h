#pragma once
// Bounded little-endian byte writer and reader for save blocks, command
// records, network packets and data files. Records are always written field by
// field: never memcpy a C++ struct, whose layout and padding are not a format.
//
// The reader never reads past its end. A read that would overrun sets the
// failed flag, returns zero and leaves the position where it was, so a loader
// may read a whole record and check `Ok()` once at the end.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ByteWriter {
public:
    ByteWriter() = default;

    void U8(uint8_t v) { *Grow(1) = v; }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { PutLE(v, 2); }
    void I16(int16_t v) { PutLE(static_cast<uint16_t>(v), 2); }
    void U32(uint32_t v) { PutLE(v, 4); }
    void I32(int32_t v) { PutLE(static_cast<uint32_t>(v), 4); }
    void U64(uint64_t v) { PutLE(v, 8); }
    void F32(float v);
    void F64(double v);
    // Fields that a format stores high byte first.
    void U16BE(uint16_t v) { PutBE(v, 2); }
    void U32BE(uint32_t v) { PutBE(v, 4); }
    void I32BE(int32_t v) { PutBE(static_cast<uint32_t>(v), 4); }

    void Bytes(const void* p, size_t n);
    void Bytes(std::span<const uint8_t> s) { Bytes(s.data(), s.size()); }
    void Zeros(size_t n) { Grow(n); }
    // A fixed-size text field: the text cut to `size - 1` bytes, zero padded.
    void FixedString(std::string_view s, size_t size);

    // Overwrites a 32-bit value at an earlier position (sizes known only later).
    void PatchU32(size_t at, uint32_t v);

    size_t Size() const { return m_data.size(); }
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Take() { return std::move(m_data); }

private:
    // Appends `n` zero bytes and returns where they start: one room check
    // per field, not per byte. The buffer at least doubles when it grows, so
    // a long image is moved only a few times.
    uint8_t* Grow(size_t n) {
        const size_t at = m_data.size();
        if (m_data.capacity() - at < n) m_data.reserve(std::max({at * 2, at + n, size_t{256}}));
        m_data.resize(at + n);
        return m_data.data() + at;
    }
    void PutLE(uint64_t v, int n) {
        uint8_t* p = Grow(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void PutBE(uint64_t v, int n) {
        uint8_t* p = Grow(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
    }
    std::vector<uint8_t> m_data;
};

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit ByteReader(std::span<const uint8_t> s) : ByteReader(s.data(), s.size()) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    uint8_t U8() { return static_cast<uint8_t>(GetLE(1)); }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() { return static_cast<uint16_t>(GetLE(2)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() { return static_cast<uint32_t>(GetLE(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return GetLE(8); }
    float F32();
    double F64();
    uint16_t U16BE() { return static_cast<uint16_t>(GetBE(2)); }
    uint32_t U32BE() { return static_cast<uint32_t>(GetBE(4)); }
    int32_t I32BE() { return static_cast<int32_t>(U32BE()); }

    // Copies n bytes out; on overrun fills `out` with zeros and fails.
    bool Bytes(void* out, size_t n);
    // A view of the next n bytes (empty on overrun).
    std::span<const uint8_t> View(size_t n);
    bool Skip(size_t n);
    // A fixed-size text field, read up to its first zero byte.
    std::string FixedString(size_t size);

    // Checks a 16-bit marker (such as 0xAFFE); a mismatch fails the reader.
    bool Expect16(uint16_t marker);
    bool Expect32(uint32_t marker);

    // Marks the reader failed, for a loader that found a bad value.
    void Fail() { m_failed = true; }

    bool Ok() const { return !m_failed; }
    bool Failed() const { return m_failed; }
    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }
    bool Seek(size_t pos);

private:
    bool Has(size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }
    uint64_t GetLE(int n);
    uint64_t GetBE(int n);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace velmora
