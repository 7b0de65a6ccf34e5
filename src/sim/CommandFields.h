#pragma once
// Typed commands. Every game command has a struct of named fields in
// namespace `cmd`, declared beside the handlers that carry it out, which
// lists its fields once, in the order they lie in the record's 16 argument
// bytes (a1's four bytes first, little-endian, then a2, a3, a4):
//
//     struct SettleLoan {
//         static constexpr GameCommandId kId = kSettleLoan;
//         uint8_t merchant = 0;
//         uint8_t loan = 0;
//         ...
//         void Fields(CCommandBytes& f) { f(merchant, loan).At(4)(sum); }
//         bool operator==(const SettleLoan&) const = default;
//     };
//
// The screens queue the struct (`QueueCommand(cmd::SettleLoan{...})`), the
// checks and executes read its fields, and the tests and the fuzz target
// build it, so that the layout is written in one place. A field's type is
// how it is read: a uint8_t is one byte, an int16_t two bytes read signed.

#include "sim/GameCommand.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace velmora {

// Lays fields over the 16 argument bytes, one after the other from offset
// 0: reading fills the fields from the bytes, writing the bytes from the
// fields. Bytes no field covers read as nothing and are written as zero.
class CCommandBytes {
public:
    using Bytes = std::array<uint8_t, 16>;
    CCommandBytes(Bytes& bytes, bool writing) : m_bytes(bytes), m_writing(writing) {}

    // Integral, enum and bool fields, each sizeof(T) bytes at the cursor.
    template <class... T> CCommandBytes& operator()(T&... fields) {
        (Field(fields), ...);
        return *this;
    }
    // The next field starts at argument byte `offset` (0..16).
    CCommandBytes& At(size_t offset) {
        if (offset > m_bytes.size()) m_overflow = true;
        m_at = offset;
        return *this;
    }
    // A piece of text of at most `maxChars` characters (CP1252 bytes): read,
    // it stops at a zero byte; written, a shorter piece ends with one. Takes
    // `maxChars` bytes.
    CCommandBytes& Text(std::string& text, size_t maxChars) {
        if (m_at + maxChars > m_bytes.size()) {
            m_overflow = true;
            return *this;
        }
        if (m_writing) {
            const size_t n = text.size() < maxChars ? text.size() : maxChars;
            for (size_t i = 0; i < n; ++i) m_bytes[m_at + i] = static_cast<uint8_t>(text[i]);
            if (n < maxChars) m_bytes[m_at + n] = 0;
        } else {
            text.clear();
            for (size_t i = 0; i < maxChars && m_bytes[m_at + i] != 0; ++i) text.push_back(static_cast<char>(m_bytes[m_at + i]));
        }
        m_at += maxChars;
        return *this;
    }

    bool Writing() const { return m_writing; }
    // A field reached past the 16 bytes: a mistake in a Fields list, which
    // the tests look for.
    bool Overflowed() const { return m_overflow; }

private:
    template <class T> static constexpr auto Unsigned() {
        if constexpr (std::is_same_v<T, bool>)
            return uint8_t{};
        else if constexpr (std::is_enum_v<T>)
            return std::make_unsigned_t<std::underlying_type_t<T>>{};
        else
            return std::make_unsigned_t<T>{};
    }
    template <class T> void Field(T& field) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a command field is a number, a flag or an enum");
        using U = decltype(Unsigned<T>());
        constexpr size_t n = sizeof(T);
        if (m_at + n > m_bytes.size()) {
            m_overflow = true;
            return;
        }
        if (m_writing) {
            const U v = static_cast<U>(field);
            for (size_t i = 0; i < n; ++i) m_bytes[m_at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
        } else {
            uint64_t v = 0;
            for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(m_bytes[m_at + i]) << (8 * i);
            if constexpr (std::is_same_v<T, bool>)
                field = v != 0;
            else
                field = static_cast<T>(static_cast<U>(v));
        }
        m_at += n;
    }

    Bytes& m_bytes;
    bool m_writing = false;
    bool m_overflow = false;
    size_t m_at = 0;
};

// A struct of a command: its id and its field list.
template <class C>
concept CommandStruct = requires(C c, CCommandBytes& f) {
    { C::kId } -> std::convertible_to<int32_t>;
    c.Fields(f);
};

// The record of a command struct, its sender left as the queue sets it.
template <CommandStruct C> CGameCommand ToCommand(C c) {
    CCommandBytes::Bytes bytes{};
    CCommandBytes f(bytes, true);
    c.Fields(f);
    CGameCommand out(C::kId);
    out.SetArgBytes(bytes);
    return out;
}

// The fields of a record read as command C (whatever its id).
template <CommandStruct C> C CommandAs(const CGameCommand& record) {
    CCommandBytes::Bytes bytes = record.ArgBytes();
    CCommandBytes f(bytes, false);
    C c{};
    c.Fields(f);
    return c;
}

// Whether C's fields fit in the 16 bytes.
template <CommandStruct C> bool FieldsFit() {
    CCommandBytes::Bytes bytes{};
    CCommandBytes f(bytes, true);
    C c{};
    c.Fields(f);
    return !f.Overflowed();
}

} // namespace velmora
