/*
 * Table-driven checks of two string helpers for script values, one cutting out the first bare or
 * quoted word, the other trimming the ends and folding case; every row is printed on failure.
 */
#include "2DLib/ScriptText.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ScriptText, FirstWordTakesTheFileNameOfAValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"  anim.tga 12 3", "anim.tga"},
        {"\tfont.ttf", "font.ttf"},
        {"\"Old Harbour.ttf\" 14", "Old Harbour.ttf"},
        // An unclosed quote runs to the end of the value.
        {" \"open quote", "open quote"},
        {"\"\"", ""},
        {" \t ", ""},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(FirstWord(in), out) << in;
}

TEST(ScriptText, LowerTrimmedMatchesKeywordsWrittenAnyWay) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Center\t", "center"},
        {"VCENTER", "vcenter"},
        {"Left Top", "left top"},
        {"\xC1GUILA", "\xE1guila"}, // CP1252 capitals fold too
        {" \t", ""},
        {"", ""},
    };
    // Only the outer blanks go: "Left Top" keeps its inner one, so a value of two keywords can
    // still be split later.
    for (auto [in, out] : cases) EXPECT_EQ(LowerTrimmed(in), out) << in;
}

} // namespace
} // namespace velmora
