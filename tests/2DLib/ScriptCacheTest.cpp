/*
 * Tests reading sections and keys from script text through a cache, and splitting a string into
 * tokens. Each fixture test starts with a freshly written script and a new cache, so no parse
 * carries over from one test to the next. Lookups name a section, a key and a file, and fall back
 * to the caller's default when the key is absent. Files are looked for on disk first and then
 * through a replaceable data-file reader, and a parse, even of a missing file, is kept while
 * caching is on.
 */
#include "2DLib/ScriptCache.h"
#include "kit/TempDir.h"
#include "platform/base/DataFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace velmora {
namespace {

// The text mixes LF and CRLF endings, repeats Size, and ends with two sections whose section and
// key names both join to "abc".
const char* kScript =
    "; a screen script\n"
    "TopKey = before any section\n"
    "[SCREEN0]\n"
    "  Size = 640 480 ; big\n"
    "Hex = 0x1F\n"
    "Oct = 010\n"
    "Neg = -12\n"
    "Colour = 0xFF000000\n"
    "Word = abc\n"
    "Empty =\n"
    "Size = 800 600\n"
    "; Commented = 1\n"
    "Not;ThisEither = 2\n"
    "no equals sign here\n"
    "Name = MixedCase Value\r\n"
    "[ Button3 ]\r\n"
    "Text=#12\r\n"
    "[ab]\n"
    "c = ab/c\n"
    "[a]\n"
    "bc = a/bc\n";

class ScriptCacheTest : public ::testing::Test {
protected:
    void SetUp() override { dir.Write("scripts/test.ini", kScript); }
    test::TempDir dir{true};
    CScriptCache cache;
};

TEST_F(ScriptCacheTest, ReadsIntegersAsPercentI) {
    const std::string file = "./scripts/test.ini";
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"Hex", 31}, {"Oct", 8}, {"Neg", -12}, {"Word", 77}, {"Empty", 77}, {"Missing", 77},
                 {"Colour", static_cast<int>(0xFF000000u)}, {"Size", 640}};
    // 77 is the default, so it marks a key that is missing, empty or not a number. A leading 0x
    // reads as hex and a leading 0 as octal (010 is 8), and reading stops at the first character
    // that doesn't fit: "640 480 ; big" gives 640.
    for (const auto& c : cases) EXPECT_EQ(cache.GetInt("SCREEN0", c.key, 77, file), c.expected) << c.key;
}

TEST_F(ScriptCacheTest, LineRulesCaseAndDuplicates) {
    const std::string file = "./scripts/test.ini";
    // The semicolon after '=' belongs to the value; the first "Size" counts.
    EXPECT_EQ(cache.GetString("screen0", "SIZE", "", file), "640 480 ; big");
    EXPECT_FALSE(cache.HasKey("SCREEN0", "; Commented", file));
    EXPECT_FALSE(cache.HasKey("SCREEN0", "Commented", file));
    EXPECT_FALSE(cache.HasKey("SCREEN0", "ThisEither", file));
    EXPECT_FALSE(cache.HasKey("SCREEN0", "Not;ThisEither", file));
    EXPECT_EQ(cache.GetString("Screen0", "name", "", "./SCRIPTS/Test.INI"), "MixedCase Value");
    // The section was written as "[ Button3 ]", so blanks inside the brackets don't count, and a
    // backslash path without "./" finds the same file.
    EXPECT_EQ(cache.GetString("button3", "text", "", "scripts\\test.ini"), "#12");
    EXPECT_EQ(cache.GetString("", "topkey", "", file), "before any section");
    // An existing empty value is found and has length 0.
    char buf[16] = "x";
    EXPECT_EQ(cache.GetString("SCREEN0", "Empty", "default", buf, sizeof buf, file), 0u);
    EXPECT_STREQ(buf, "");
    // Section and key names never run into each other.
    EXPECT_EQ(cache.GetString("ab", "c", "", file), "ab/c");
    EXPECT_EQ(cache.GetString("a", "bc", "", file), "a/bc");
    EXPECT_FALSE(cache.HasKey("a", "c", file));
}

TEST_F(ScriptCacheTest, CutsValuesAndDefaultsToTheBuffer) {
    dir.Write("long.ini", "[S]\nKey = 01234567890123456789\n");
    char buf[8];
    // Filling the buffer first means the later comparison holds only if the call writes its own
    // terminator.
    std::memset(buf, 'x', sizeof buf);
    // The count is of characters copied, not the full 20: 8 bytes hold 7 plus the terminator.
    EXPECT_EQ(cache.GetString("S", "Key", "", buf, sizeof buf, "long.ini"), 7u);
    EXPECT_STREQ(buf, "0123456");
    // A default longer than the buffer is cut the same way.
    EXPECT_EQ(cache.GetString("S", "Nope", "abcdefghijklmnop", buf, sizeof buf, "long.ini"), 7u);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(cache.GetString("S", "Nope", "", buf, sizeof buf, "long.ini"), 0u);
    EXPECT_EQ(cache.GetString("S", "Key", "", buf, 0, "long.ini"), 0u);
}

TEST_F(ScriptCacheTest, ParsesOnceWhileCachedAndAgainWhenOff) {
    dir.Write("once.ini", "[S]\nV = 1\n");
    EXPECT_EQ(cache.GetInt("S", "V", 0, "once.ini"), 1);
    dir.Write("once.ini", "[S]\nV = 2\nW = 3\n");
    EXPECT_EQ(cache.GetInt("S", "V", 0, "once.ini"), 1);
    // W is already on disk, but the kept parse predates it, so the default comes back.
    EXPECT_EQ(cache.GetInt("S", "W", 0, "once.ini"), 0);
    // A missing file is remembered too and yields defaults.
    EXPECT_EQ(cache.GetInt("S", "V", 5, "missing.ini"), 5);
    dir.Write("missing.ini", "[S]\nV = 9\n");
    EXPECT_EQ(cache.GetInt("S", "V", 5, "missing.ini"), 5);

    // The return value is the previous setting: true here, false when it is turned back on below.
    EXPECT_TRUE(cache.EnableCache(false));
    EXPECT_EQ(cache.GetInt("S", "V", 0, "once.ini"), 2);
    EXPECT_EQ(cache.GetInt("S", "V", 5, "missing.ini"), 9);
    // Off, keys still match exactly: a longer key with the same start is not taken.
    dir.Write("prefix.ini", "[S]\nSizeX = 4\n");
    EXPECT_EQ(cache.GetInt("S", "Size", -1, "prefix.ini"), -1);
    EXPECT_FALSE(cache.EnableCache(true));
    // The first parse had no W, so 3 shows that switching back on doesn't revive it.
    EXPECT_EQ(cache.GetInt("S", "W", 0, "once.ini"), 3);
}

TEST_F(ScriptCacheTest, DiskBeforeArchive) {
    // A data-file reader standing for the archives.
    std::map<std::string, std::string> packed = {
        {"./scripts/test.ini", "[SCREEN0]\r\nSize = 1 1\r\n"},
        {"./scripts/packed.ini", "[S]\r\nA = packed\r\n[T]\rB = cr only\r"}};
    std::vector<std::string> asked;
    auto previous = SetDataFileReader([&](std::string_view name, std::vector<uint8_t>& out) {
        asked.emplace_back(name);
        auto it = packed.find(std::string(name));
        if (it == packed.end()) return false;
        out.assign(it->second.begin(), it->second.end());
        return true;
    });
    EXPECT_EQ(cache.GetString("SCREEN0", "Size", "", "./scripts/test.ini"), "640 480 ; big");
    EXPECT_EQ(cache.GetString("S", "A", "", "./scripts/packed.ini"), "packed");
    EXPECT_EQ(cache.GetString("T", "B", "", "./scripts/packed.ini"), "cr only");
    // The reader captures locals by reference, so it is put back before the ASSERT, which could
    // leave the test early.
    SetDataFileReader(previous);
    // Of three lookups only one asks the reader: the disk file never does, and the second packed
    // lookup uses the kept parse.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "./scripts/packed.ini");
}

// The first call passes the text, and later calls pass null to go on from where the last token
// ended.
TEST(SplitTokenTest, SplitsWordsAndQuotes) {
    char a[] = "a,b";
    EXPECT_STREQ(SplitToken(a, ",", false), "a");
    EXPECT_STREQ(SplitToken(nullptr, ",", false), "b");
    EXPECT_EQ(SplitToken(nullptr, ",", false), nullptr);

    char q[] = "  \"Old Serif\" third";
    EXPECT_STREQ(SplitToken(q, " ", true), "Old Serif");
    EXPECT_STREQ(SplitToken(nullptr, " ", true), "third");
    EXPECT_EQ(SplitToken(nullptr, " ", true), nullptr);

    // Any separator of the set is skipped, in any order.
    char mixed[] = "640 \t 480\t\t16";
    EXPECT_STREQ(SplitToken(mixed, " \t", false), "640");
    EXPECT_STREQ(SplitToken(nullptr, " \t", false), "480");
    EXPECT_STREQ(SplitToken(nullptr, " \t", false), "16");

    char only[] = ",,,";
    // Text made only of separators gives one empty token first, and null only on the next call.
    EXPECT_STREQ(SplitToken(only, ",", false), "");
    EXPECT_EQ(SplitToken(nullptr, ",", false), nullptr);
    // An unterminated quote runs to the end of the text.
    char open[] = "\"abc";
    EXPECT_STREQ(SplitToken(open, " ", true), "abc");
    EXPECT_EQ(SplitToken(nullptr, " ", true), nullptr);
}

TEST_F(ScriptCacheTest, ClassifiesSectionsByPrefix) {
    EXPECT_EQ(cache.ClassifySection("./scripts/test.ini", "TEXLIST3") >> 16, 2u);
    EXPECT_EQ(cache.ClassifySection("./scripts/test.ini", "ScreenList1") >> 16, 5u);
    EXPECT_EQ(cache.ClassifySection("./scripts/test.ini", "Button4") >> 16, 10u);
    // A name that fits no known prefix still gets a kind, 18, in the upper 16 bits.
    EXPECT_EQ(cache.ClassifySection("./scripts/test.ini", "Whatever") >> 16, 18u);
    EXPECT_EQ(cache.ClassifySection("other.ini", "anim1") & 0xFFFF, 1u);
}

} // namespace
} // namespace velmora
