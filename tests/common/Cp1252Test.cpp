/*
 * Checks the CP1252 conversions at compile time and at run time, and the case folding of accented
 * letters.
 */
#include "common/Cp1252.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Cp1252, LiteralsConvertAtCompileTime) {
    constexpr std::string_view s = "Año ñ €ß"_cp;
    static_assert(s.size() == 8);
    EXPECT_EQ(static_cast<uint8_t>(s[1]), 0xF1);
    EXPECT_EQ(static_cast<uint8_t>(s[6]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(s[7]), 0xDF);
    EXPECT_EQ(s.data()[s.size()], '\0');
}

TEST(Cp1252, RunTimeConversionsRoundTrip) {
    const std::string utf8 = "Señor Müller — «Lübeck»";
    std::string cp = Utf8ToCp1252(utf8);
    EXPECT_EQ(cp.size(), 23u);
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
    // A character with no place in CP1252 becomes one question mark, not one for each of its UTF-8
    // bytes.
    EXPECT_EQ(Utf8ToCp1252("日"), "?");
    EXPECT_EQ(Cp1252ToUtf16("\x80")[0], u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x81), 0xFFFDu);
}

TEST(Cp1252, CaseFoldingCoversAccentedLetters) {
    EXPECT_TRUE(Cp1252EqualsNoCase("ÁGUILA"_cp, "águila"_cp));
    EXPECT_TRUE(Cp1252EqualsNoCase("ÑANDÚ"_cp, "ñandú"_cp));
    EXPECT_FALSE(Cp1252EqualsNoCase("a", "b"));
    // Most accented pairs lie 0x20 apart, but that step would turn 0xFF into 0xDF, the sharp s.
    EXPECT_EQ(Cp1252ToUpper(static_cast<char>(0xFF)), static_cast<char>(0x9F));
}
