// The network runner's script: the lines a script gives, with comments,
// blank lines and Windows line ends, and the lines refused with their
// number, which leave the lines read before alone and let no slot or id
// the game does not have through.

#include "kit/TempDir.h"
#include "session/RunnerScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// The last day a script may name, itself included: the tests accept day 400 and refuse day 401.
constexpr uint32_t kLastDay = 400;

TEST(RunnerScript, ALineQueuesItsCommandOnItsDayFromItsSlot) {
    // Six lines of text give three commands: the comment, the empty line and the line of blanks
    // give none, and the last command needs no line end. The fields are day, slot, command id and
    // four arguments. The numbers include a plus sign and both ends of the 32-bit range.
    const std::string text = "# slot 1 buys, slot 0 leaves\r\n"
                             "1 1 3 4000 65537 -2 0   # buy\r\n"
                             "\n"
                             "  \t\r\n"
                             "400 0 199 0 0 0 +0\n"
                             "2 7 4 1 6 2147483647 -2147483648";
    std::vector<RunnerScriptLine> lines;
    std::string why;
    ASSERT_TRUE(ParseRunnerScript(text, kLastDay, lines, why)) << why;
    ASSERT_EQ(lines.size(), 3u);
    const struct {
        uint32_t day;
        int32_t slot, id, a1, a2, a3, a4;
    } expected[] = {
        {1, 1, 3, 4000, 65537, -2, 0},
        {400, 0, 199, 0, 0, 0, 0},
        {2, 7, 4, 1, 6, INT32_MAX, INT32_MIN},
    };
    // The commands keep the order of the text, not of their days: day 400 stays ahead of day 2.
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const RunnerScriptLine& l = lines[i];
        EXPECT_EQ(l.day, expected[i].day);
        EXPECT_EQ(l.slot, expected[i].slot);
        EXPECT_EQ(l.cmd.id, expected[i].id);
        EXPECT_EQ(l.cmd.a1, expected[i].a1);
        EXPECT_EQ(l.cmd.a2, expected[i].a2);
        EXPECT_EQ(l.cmd.a3, expected[i].a3);
        EXPECT_EQ(l.cmd.a4, expected[i].a4);
    }
}

TEST(RunnerScript, ABadLineIsRefusedWithItsNumber) {
    // The first six cases break the form: a letter for a number, six or eight fields instead of
    // seven, a lone minus, a letter after a number, and a vertical tab, which does not separate
    // fields. The others are well formed but out of range, several by just one: 4294967296 is 2 to
    // the power of 32, and slot 8 follows slot 7, which the test above accepts.
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"1 0 2 x", "Line 2 of the script is not"},
        {"1 0 2 1 2 3", "Line 2 of the script is not"},
        {"1 0 2 1 2 3 4 5", "Line 2 of the script is not"},
        {"1 0 2 1 - 3 4", "Line 2 of the script is not"},
        {"1 0 2 1 2 3 4x", "Line 2 of the script is not"},
        {"1\v0 2 1 2 3 4", "Line 2 of the script is not"},
        {"1 0 2 1 4294967296 0 0", "Line 2 of the script holds a number beyond 32 bits"},
        {"1 0 2 1 -99999999999999999999999 0 0", "beyond 32 bits"},
        {"401 0 2 0 0 0 0", "Line 2 of the script names day 401"},
        {"-1 0 2 0 0 0 0", "names day -1"},
        {"1 8 2 0 0 0 0", "Line 2 of the script names slot 8"},
        {"1 -1 2 0 0 0 0", "names slot -1"},
        {"1 0 -1 0 0 0 0", "Line 2 of the script names command -1"},
        {"1 0 213 0 0 0 0", "names command 213"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // One line is already in the list, recognisable by its argument 9. It must be the only one
        // left after the refusal, although the script has a good line before the bad one and
        // another after it.
        std::vector<RunnerScriptLine> lines(1);
        lines[0].cmd = CGameCommand(4, 9);
        std::string why;
        EXPECT_FALSE(ParseRunnerScript(std::string("1 0 3 1 2 3 4\n") + c.line + "\n2 0 3 1 2 3 4\n", kLastDay, lines, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        ASSERT_EQ(lines.size(), 1u) << "a refused script adds no line";
        EXPECT_EQ(lines[0].cmd.a1, 9);
    }
}

TEST(RunnerScript, AScriptFileIsReadWholeOrSaysItCannotBe) {
    test::TempDir dir;
    dir.Write("script.txt", "3 2 5 1 2 0 0\n4 2 199 0 0 0 0");
    std::vector<RunnerScriptLine> lines;
    std::string why;
    ASSERT_TRUE(ReadRunnerScript(dir.File("script.txt"), kLastDay, lines, why)) << why;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].cmd.id, 199);
    // The list still holds the two lines of the first read, so the size check below shows that a
    // failed read neither clears it nor adds to it.
    EXPECT_FALSE(ReadRunnerScript(dir.File("none.txt"), kLastDay, lines, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
