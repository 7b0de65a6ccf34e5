/*
 * Implements the parts of the byte writer and reader that are not inline. Floats travel as the bit
 * patterns of equally wide integers, so they share the integers' byte order. Reads go through Has,
 * and once the failed flag is set nothing here clears it, so later reads yield zeros or nothing.
 */
#include "common/ByteStream.h"

#include <bit>

namespace velmora {

void ByteWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void ByteWriter::Bytes(const void* p, size_t n) {
    // Grow may move the buffer, so p must not point into this writer's own data.
    if (n) std::memcpy(Grow(n), p, n);
}

void ByteWriter::FixedString(std::string_view s, size_t size) {
    if (size == 0) return;
    // A field of 8 takes at most 7 bytes of text; "abc" is followed by 5 zeros.
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    Bytes(s.data(), n);
    Zeros(size - n);
}

void ByteWriter::PatchU32(size_t at, uint32_t v) {
    if (at + 4 > m_data.size()) return;
    for (int i = 0; i < 4; ++i) m_data[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

float ByteReader::F32() { return std::bit_cast<float>(U32()); }
double ByteReader::F64() { return std::bit_cast<double>(U64()); }

uint64_t ByteReader::GetLE(int n) {
    if (!Has(static_cast<size_t>(n))) return 0;
    uint64_t v = 0;
    // The bytes 34 12 (hex) give 0x1234; GetBE reads them as 0x3412.
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += static_cast<size_t>(n);
    return v;
}

uint64_t ByteReader::GetBE(int n) {
    if (!Has(static_cast<size_t>(n))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | m_data[m_pos + i];
    m_pos += static_cast<size_t>(n);
    return v;
}

bool ByteReader::Bytes(void* out, size_t n) {
    if (!Has(n)) {
        if (n) std::memset(out, 0, n);
        return false;
    }
    if (n) std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

std::span<const uint8_t> ByteReader::View(size_t n) {
    if (!Has(n)) return {};
    std::span<const uint8_t> s(m_data + m_pos, n);
    m_pos += n;
    return s;
}

bool ByteReader::Skip(size_t n) {
    if (!Has(n)) return false;
    m_pos += n;
    return true;
}

std::string ByteReader::FixedString(size_t size) {
    // Takes the whole field even if the text ends early, so the next read starts at the next
    // field.
    auto v = View(size);
    std::string s;
    for (uint8_t c : v) {
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

bool ByteReader::Expect16(uint16_t marker) {
    // An overrun reads as 0, which could equal a marker of 0; returning the flag still reports
    // failure.
    if (U16() != marker) m_failed = true;
    return !m_failed;
}

bool ByteReader::Expect32(uint32_t marker) {
    if (U32() != marker) m_failed = true;
    return !m_failed;
}

bool ByteReader::Seek(size_t pos) {
    // Seeking to the very end is allowed, but seeking cannot revive a failed reader.
    if (m_failed || pos > m_size) {
        m_failed = true;
        return false;
    }
    m_pos = pos;
    return true;
}

} // namespace velmora
