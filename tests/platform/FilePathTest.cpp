#include "platform/base/FilePath.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(FilePath, NormalizesSeparatorsAndDotPrefixes) {
    const std::pair<const char*, const char*> cases[] = {
        {".\\VQ.CFG", "VQ.CFG"},
        {"./scripts/default.ini", "scripts/default.ini"},
        {"scripts\\\\sub//x.ini", "scripts/sub/x.ini"},
        {".\\.\\a", "a"},
        {".", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(NormalizePath(in), out) << in;
}

// Only A-Z fold: the bytes next to them (@ and `, [ and {) and accented
// CP1252 letters stay apart, or a data file could answer to a wrong name.
TEST(FilePath, NamesEqualWithoutCaseOnlyForAsciiLetters) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Scripts\\Default.INI", "scripts\\default.ini", true},
        {"", "", true},
        {"Town", "Towns", false},
        {"@", "`", false},
        {"[", "{", false},
        {"\xC1", "\xE1", false}, // Á and á
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(FilePath, ResolvesEveryComponentIgnoringCase) {
    test::TempDir dir(true);
    dir.Write("scripts/default.ini", "[x]\n");
    dir.Write("iso/towns/stadtplatz01.tow", "");
    const std::pair<const char*, const char*> cases[] = {
        {"Scripts\\Default.INI", "scripts/default.ini"},
        {".\\SCRIPTS\\default.ini", "scripts/default.ini"},
        {"ISO/Towns/StadtPlatz01.TOW", "iso/towns/stadtplatz01.tow"},
        // A missing file keeps its own spelling below the folders that exist.
        {"Scripts\\New.ini", "scripts/New.ini"},
        {"Nowhere\\File.ini", "Nowhere/File.ini"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(ResolvePath(in), out) << in;
    EXPECT_TRUE(FileExists("Scripts\\Default.INI"));
    EXPECT_TRUE(DirectoryExists("ISO\\TOWNS"));
    EXPECT_FALSE(FileExists("scripts"));
}

TEST(FilePath, AtomicWriteReplacesOnlyOnSuccess) {
    test::TempDir dir(true);
    ASSERT_TRUE(WriteFileAtomic("save.bin", "good", 4));
    std::string content;
    ASSERT_TRUE(ReadWholeFile("SAVE.BIN", content));
    EXPECT_EQ(content, "good");
    // A write into a missing folder fails and leaves nothing behind.
    EXPECT_FALSE(WriteFileAtomic("missing/save.bin", "bad", 3));
    ASSERT_TRUE(ReadWholeFile("save.bin", content));
    EXPECT_EQ(content, "good");
}
