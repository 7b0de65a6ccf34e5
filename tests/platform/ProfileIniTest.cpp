/*
 * Writes small INI files into a temporary folder and checks what the profile functions read from
 * them and write back. Both tests share one text that packs the awkward cases together: duplicate
 * keys, quotes, comments and empty values. TempDir(true) must stay alive through a test, because
 * the relative file names resolve inside it.
 */
#include "platform/base/ProfileIni.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
// Name occurs twice on purpose: a read must return the first value, and a write must replace only
// that one.
const char* kIni =
    "; options\r\n"
    "[OPTIONS]\r\n"
    "Name = Hans Vogel  \r\n"
    "name=second\r\n"
    "Quoted=\"  padded  \"\r\n"
    ";Commented=1\r\n"
    "Volume=  75abc\r\n"
    "Negative=-12\r\n"
    "Empty=\r\n"
    "\r\n"
    "[SpielEinst]\r\n"
    "Jahr=1300\r\n";
}

TEST(ProfileIni, ReadsWithWindowsRules) {
    test::TempDir dir(true);
    dir.Write("vq.cfg", kIni);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"options", "NAME", "Hans Vogel"},      // case-insensitive, trimmed, value with spaces
        {"OPTIONS", "Quoted", "  padded  "},    // one pair of quotes removed
        {"OPTIONS", "Commented", "dflt"},       // ';' lines are comments
        {"OPTIONS", "Empty", ""},               // present but empty is not missing
        {"OPTIONS", "Missing", "dflt"},
        {"Nowhere", "Name", "dflt"},
        {"SPIELEINST", "jahr", "1300"},
    };
    // The file was written as vq.cfg but is asked for as .\VQ.CFG, so each row also checks
    // backslash and case handling in paths.
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", ".\\VQ.CFG"), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString("OPTIONS", "Name", "x", "missing.cfg"), "x");
    // Conversion skips blanks and stops at the first non-digit. Text without digits gives 0; the
    // default 5 is for a missing key.
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "Volume", 5, "vq.cfg"), 75);
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "Negative", 5, "vq.cfg"), -12);
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "Name", 5, "vq.cfg"), 0);
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "Nope", 5, "vq.cfg"), 5);

    char buf[6];
    // Six bytes hold five characters and the terminator, which the returned count leaves out.
    EXPECT_EQ(GetPrivateProfileString("OPTIONS", "Name", "", buf, sizeof buf, "vq.cfg"), 5u);
    EXPECT_STREQ(buf, "Hans ");
}

TEST(ProfileIni, WritesCreateAndReplace) {
    test::TempDir dir(true);
    EXPECT_TRUE(WritePrivateProfileString("OPTIONS", "Name", "Ana Ruiz", "new.cfg"));
    EXPECT_TRUE(WritePrivateProfileInt("OPTIONS", "Speed", -3, "new.cfg"));
    EXPECT_TRUE(WritePrivateProfileString("Other", "k", "v", "new.cfg"));
    EXPECT_TRUE(WritePrivateProfileString("options", "NAME", "Eva", "new.cfg"));
    EXPECT_TRUE(WritePrivateProfileString("", "", "", "new.cfg")) << "a flush succeeds";
    // The second write to Name kept its place and the first spelling of section and key.
    EXPECT_EQ(dir.Read("new.cfg"), "[OPTIONS]\r\nName=Eva\r\nSpeed=-3\r\n\r\n[Other]\r\nk=v\r\n");
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "Speed", 0, "new.cfg"), -3);

    dir.Write("dup.cfg", kIni);
    EXPECT_TRUE(WritePrivateProfileString("OPTIONS", "name", "Neu", "dup.cfg"));
    EXPECT_EQ(GetPrivateProfileString("OPTIONS", "Name", "", "dup.cfg"), "Neu");
    EXPECT_NE(dir.Read("dup.cfg").find("Name=Neu\r\nname=second"), std::string::npos);
    // A duplicate key is listed once, and an empty value still counts as a key.
    EXPECT_EQ(GetPrivateProfileKeys("OPTIONS", "dup.cfg"),
              (std::vector<std::string>{"Name", "Quoted", "Volume", "Negative", "Empty"}));
    EXPECT_TRUE(DeletePrivateProfileSection("options", "dup.cfg"));
    EXPECT_EQ(GetPrivateProfileSectionNames("dup.cfg"), std::vector<std::string>{"SpielEinst"});
    EXPECT_FALSE(WritePrivateProfileString("A", "b", "c", "no/such/folder.cfg"));
}
