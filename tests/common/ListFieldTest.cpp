/*
 * Checks reading the fields of a list parted by bars, counted from 1, as text and as numbers, and
 * the parsing of hex digits.
 */
#include "common/ListField.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velmora;

TEST(ListField, FieldsByNumber) {
    struct Case {
        std::string_view text;
        int n;
        std::string_view field;
        int number;
    };
    const Case cases[] = {
        {"0|1000|1000|1000", 1, "0", 0},
        {"0|1000|1000|1000", 2, "1000", 1000},
        {"0|1000|1000|1000", 4, "1000", 1000},
        {"0|1000|1000|1000", 5, "", 0},           // beyond the last field
        {"7|C|400", 0, "7", 7},                   // below 2 reads the first
        {"7|C|400", -3, "7", 7},
        {"2|C|400|100|Line one|Line two", 6, "Line two", 0},
        {"a||b", 2, "", 0},
        {"|", 2, "", 0},
        {"", 1, "", 0},
        {" -12x|3", 1, " -12x", -12},
        {"99999999999|1", 1, "99999999999", INT_MAX},  // stops at the limit, never wraps
        {"-99999999999", 1, "-99999999999", INT_MIN},
    };
    // The number comes from the start of the field: " -12x" gives -12 although the text keeps its
    // blank and its x, and "Line two" gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
        EXPECT_EQ(GetListField(c.text, c.n), c.field);
        EXPECT_EQ(GetListFieldInt(c.text, c.n), c.number);
    }
}

TEST(ListField, HexDigitsAndOthers) {
    // The digits count 1 * 256 + 10 * 16 + 15 = 431, in either case of letter.
    EXPECT_EQ(ParseHex("1aF"), 431u);
    EXPECT_EQ(ParseHex("zz"), 0u);
    EXPECT_EQ(ParseHex("FF0000"), 0xFF0000u);
    EXPECT_EQ(ParseHex("1z"), 16u);  // a stray character still shifts by one digit
    EXPECT_EQ(ParseHex(""), 0u);
}
