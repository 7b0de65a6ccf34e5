#pragma once
// One list of a saved record's fields, run by three archives: the writer, the
// bounded reader and the size counter. A record lists its fields once,
//
//     template <class Archive> void ReadWrite(Archive& ar) {
//         ar.U16(owner);
//         if (ar.version >= kVersionRentLevels)
//             for (uint8_t& v : rentLevel) ar.U8(v);
//     }
//
// and its Save, Load and GetSaveSize are thin calls of it, so a field added
// to the list is written, read and counted alike. Each call names the width
// the format gives the field, whatever the member's own type; the reader
// converts the stored value to the member's type.
//
// `version` is the save version the image has (the writer and the counter
// write the current one). The reader never reads past its end: an overrun
// fails it, leaves the fields read as zero, and `Ok()` says so at the end.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace velmora {

class WriteArchive {
public:
    static constexpr bool kReading = false;

    WriteArchive(ByteWriter& w, uint32_t saveVersion) : version(saveVersion), m_w(w) {}

    const uint32_t version;

    template <class T> void U8(const T& v) { m_w.U8(static_cast<uint8_t>(v)); }
    template <class T> void I8(const T& v) { m_w.I8(static_cast<int8_t>(v)); }
    template <class T> void U16(const T& v) { m_w.U16(static_cast<uint16_t>(v)); }
    template <class T> void I16(const T& v) { m_w.I16(static_cast<int16_t>(v)); }
    template <class T> void U32(const T& v) { m_w.U32(static_cast<uint32_t>(v)); }
    template <class T> void I32(const T& v) { m_w.I32(static_cast<int32_t>(v)); }
    void F32(const float& v) { m_w.F32(v); }
    void F64(const double& v) { m_w.F64(v); }
    void Bool8(const bool& v) { m_w.U8(v ? 1 : 0); }
    void Bytes(const void* p, size_t n) { m_w.Bytes(p, n); }
    // Space the format keeps but the game does not use: zeros on writing,
    // skipped on reading.
    void Reserved(size_t n) { m_w.Zeros(n); }
    // A fixed-size text field (cut to size - 1 bytes, zero padded).
    void FixedString(const std::string& s, size_t size) { m_w.FixedString(s, size); }
    // A 16-bit field that the format keeps high byte first.
    template <class T> void U16BE(const T& v) { m_w.U16BE(static_cast<uint16_t>(v)); }

    bool Ok() const { return true; }
    void Fail() {}
    // For a record that writes itself into the stream.
    ByteWriter& Writer() { return m_w; }

private:
    ByteWriter& m_w;
};

class ReadArchive {
public:
    static constexpr bool kReading = true;

    ReadArchive(ByteReader& r, uint32_t saveVersion) : version(saveVersion), m_r(r) {}

    const uint32_t version;

    template <class T> void U8(T& v) { v = static_cast<T>(m_r.U8()); }
    template <class T> void I8(T& v) { v = static_cast<T>(m_r.I8()); }
    template <class T> void U16(T& v) { v = static_cast<T>(m_r.U16()); }
    template <class T> void I16(T& v) { v = static_cast<T>(m_r.I16()); }
    template <class T> void U32(T& v) { v = static_cast<T>(m_r.U32()); }
    template <class T> void I32(T& v) { v = static_cast<T>(m_r.I32()); }
    void F32(float& v) { v = m_r.F32(); }
    void F64(double& v) { v = m_r.F64(); }
    void Bool8(bool& v) { v = m_r.U8() != 0; }
    void Bytes(void* p, size_t n) { m_r.Bytes(p, n); }
    void Reserved(size_t n) { m_r.Skip(n); }
    void FixedString(std::string& s, size_t size) { s = m_r.FixedString(size); }
    template <class T> void U16BE(T& v) { v = static_cast<T>(m_r.U16BE()); }

    bool Ok() const { return m_r.Ok(); }
    // Marks the image damaged, for a list that found a bad value.
    void Fail() { m_r.Fail(); }
    ByteReader& Reader() { return m_r; }

private:
    ByteReader& m_r;
};

class SizeArchive {
public:
    static constexpr bool kReading = false;

    explicit SizeArchive(uint32_t saveVersion) : version(saveVersion) {}

    const uint32_t version;

    template <class T> void U8(const T&) { size += 1; }
    template <class T> void I8(const T&) { size += 1; }
    template <class T> void U16(const T&) { size += 2; }
    template <class T> void I16(const T&) { size += 2; }
    template <class T> void U32(const T&) { size += 4; }
    template <class T> void I32(const T&) { size += 4; }
    void F32(const float&) { size += 4; }
    void F64(const double&) { size += 8; }
    void Bool8(const bool&) { size += 1; }
    void Bytes(const void*, size_t n) { size += n; }
    void Reserved(size_t n) { size += n; }
    void FixedString(const std::string&, size_t n) { size += n; }
    template <class T> void U16BE(const T&) { size += 2; }

    bool Ok() const { return true; }
    void Fail() {}

    size_t size = 0;
};

// The thin calls a record's Save, Load and GetSaveSize make of its list.
// `ReadWrite` is a member template taking the archive; the writer and the
// counter only read the record's fields.
template <class Record> void SaveFields(const Record& record, ByteWriter& w, uint32_t version) {
    WriteArchive ar(w, version);
    const_cast<Record&>(record).ReadWrite(ar);
}

template <class Record> size_t FieldsSize(const Record& record, uint32_t version) {
    SizeArchive ar(version);
    const_cast<Record&>(record).ReadWrite(ar);
    return ar.size;
}

// Reads into `record` in place; false when the image ran short or the list
// found a bad value. Loaders that must leave the record untouched on failure
// read into a copy.
template <class Record> bool LoadFields(Record& record, ByteReader& r, uint32_t version) {
    ReadArchive ar(r, version);
    record.ReadWrite(ar);
    return ar.Ok();
}

} // namespace velmora
