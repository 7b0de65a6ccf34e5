#pragma once
// Game text is CP1252 inside the program, in saves, commands and INI files
// (every format counts one byte per character). Source files are UTF-8, so
// Spanish literals go through `_cp`, which converts at compile time:
//
//     std::string_view title = "Año de gracia"_cp;
//
// A literal with a character that CP1252 cannot hold does not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Unicode code points of the CP1252 bytes 0x80..0x9F (0 where undefined).
inline constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point a CP1252 byte stands for (undefined bytes map to U+FFFD).
constexpr char32_t Cp1252ToUnicode(uint8_t b) {
    if (b < 0x80 || b >= 0xA0) return b;
    char16_t c = kCp1252High[b - 0x80];
    return c ? c : 0xFFFD;
}

// The CP1252 byte for a code point, or -1 when it has none.
constexpr int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input yields U+FFFD.
constexpr char32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto b0 = static_cast<uint8_t>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

// Run-time conversions (text input, file names, drawing).
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::string Cp1252ToUtf8(std::string_view cp);
std::u16string Cp1252ToUtf16(std::string_view cp);
// Case folding of CP1252 letters (A-Z and the accented capitals).
char Cp1252ToLower(char c);
char Cp1252ToUpper(char c);
bool Cp1252EqualsNoCase(std::string_view a, std::string_view b);

namespace detail {
template <size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <size_t N>
struct Cp1252Literal {
    std::array<char, N> bytes{};
    size_t size = 0;
    constexpr std::string_view view() const { return {bytes.data(), size}; }
    constexpr const char* c_str() const { return bytes.data(); }
};

template <size_t N>
consteval Cp1252Literal<N> ConvertLiteral(const char (&s)[N]) {
    Cp1252Literal<N> out;
    std::string_view in(s, N - 1);
    size_t i = 0;
    while (i < in.size()) {
        char32_t c = DecodeUtf8(in, i);
        int b = UnicodeToCp1252(c);
        if (b < 0) throw "character not representable in CP1252";
        out.bytes[out.size++] = static_cast<char>(b);
    }
    out.bytes[out.size] = 0;
    return out;
}

template <Utf8Literal L>
inline constexpr auto kCp1252Of = ConvertLiteral(L.text);
} // namespace detail

inline namespace literals {
// "Año"_cp: a std::string_view of the CP1252 bytes, zero-terminated.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
    return detail::kCp1252Of<L>.view();
}
} // namespace literals

} // namespace velmora
