/*
 * Converts run-time text between UTF-8, UTF-16 and one-byte CP1252, and folds case on CP1252
 * bytes. Each conversion passes through a Unicode code point, while the case functions work on the
 * byte alone and need no locale. Bytes undefined in CP1252 leave as U+FFFD, so they do not survive
 * a round trip.
 */
#include "common/Cp1252.h"

namespace velmora {

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // DecodeUtf8 moves i past at least one byte, so the loop ends and the output never
        // outgrows the reserve. Malformed input gives U+FFFD, which has no CP1252 byte and becomes
        // the replacement.
        int b = UnicodeToCp1252(DecodeUtf8(utf8, i));
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp) {
    std::string out;
    out.reserve(cp.size() * 2);
    for (char ch : cp) {
        char32_t c = Cp1252ToUnicode(static_cast<uint8_t>(ch));
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Byte 0x80 is U+20AC and comes out as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view cp) {
    std::u16string out;
    out.reserve(cp.size());
    for (char ch : cp) out.push_back(static_cast<char16_t>(Cp1252ToUnicode(static_cast<uint8_t>(ch))));
    return out;
}

char Cp1252ToLower(char c) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    // Latin-1 capitals À..Þ except × (0xD7).
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
    if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 16);
    if (b == 0x9F) return static_cast<char>(0xFF);
    return c;
}

char Cp1252ToUpper(char c) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
    if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<char>(b - 16);
    // 0xFF pairs with 0x9F because 0xFF - 32 would be 0xDF, the ß.
    if (b == 0xFF) return static_cast<char>(0x9F);
    return c;
}

bool Cp1252EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp1252ToLower(a[i]) != Cp1252ToLower(b[i])) return false;
    return true;
}

} // namespace velmora
