// The real program as a headless runner: it loads a save written by the
// session, runs the days and prints the hash this process gets for the same
// load and days; anything it cannot run gives exit code 1 and one line.
#include "world/TownTable.h"
#include "world/NameLists.h"
#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "rules/Tick.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "world/Statistics.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Runs the game program as a child process on a saved game and checks its exit code and both
// output streams. Before each test the fixture builds a small game in the session and saves it, so
// the save exists by the time a test body starts. One test loads that save in this process too,
// plays the same days and compares its hash with the printed one; the other passes unusable
// arguments and files and expects a refusal. The relative paths work because the child inherits
// this process's working folder.
struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with the arguments in the working folder; what it writes
// goes through two files.
ProgramRun RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> all = {VELMORA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so that vector must stay unchanged until the
    // spawn; the null pointer after them ends the list.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "runner.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "runner.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, all[0].c_str(), &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    // A failed spawn leaves exitCode at -1, as does a child ended by a signal; both tests expect 0
    // or 1, so neither case can pass.
    if (!spawned) return run;
    int status = 0;
    // The files are complete only once the child has ended, so the wait comes before reading them.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    auto read = [](const char* name) {
        std::vector<uint8_t> bytes;
        ReadWholeFile(name, bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    run.out = read("runner.out");
    run.err = read("runner.err");
    return run;
}

std::string Hex(uint64_t hash) {
    // Sixteen digits, the newline and the ending zero take 18 bytes; 0x2a becomes 000000000000002a
    // and a newline.
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64 "\n", hash);
    return text;
}

class HeadlessRunner : public ::testing::Test {
protected:
    // The small game, saved by the session as "Partida uno".
    void SetUp() override {
        test::MakeSmallGame(TestSession());
        CGameCommand save(kSaveGameMsg, 0);
        save.SetTextPiece(8, "Partida uno", 12);
        ASSERT_FALSE(TestSession().SaveGame(save));
    }
    void TearDown() override { test::EndSmallGame(TestSession()); }

    // The same load and days in this process, through the session.
    static uint64_t RunInProcess(uint32_t days) {
        // SetUp and earlier cases use this same session, so each run starts over and loads the
        // save again.
        TestSession().Reset();
        TestSession().OpenLocalGame(kSessionSingle);
        std::string error;
        // EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns a hash.
        EXPECT_TRUE(TestSession().LoadGame("Partida uno", 0, false, CGameSession::kLoadSingle, 0, &error)) << error;
        for (uint32_t d = 0; d < days; ++d) {
            // Read again for each day, since the command before it has moved the tick on.
            const int32_t now = static_cast<int32_t>(TestState().world.tick);
            TestSession().QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + int32_t(kTicksPerDay), 0, 0));
            TestSession().ProcessCommands(0);
        }
        return test::HashState(TestState());
    }

    static constexpr const char* kSave = "Save/Ein/Partida uno.vlm";
    test::TempDir dir{true};
};

} // namespace

TEST_F(HeadlessRunner, PrintsTheHashOfTheSameDaysRunInProcess) {
    const std::string absolute = std::filesystem::absolute(kSave).string();
    struct Case {
        const char* what;
        std::string path;
        const char* days;
        bool withStatistics;
    } cases[] = {
        {"no days", kSave, "0", true},
        {"five days, the path as given", kSave, "5", true},
        {"five days, the full path", absolute, "5", true},
        {"five days without the statistics file", kSave, "5", false},
    };
    std::vector<uint64_t> seen;
    for (const Case& c : cases) {
        // The removal lasts for the rest of the test, so this case stands last; it comes before
        // both runs so that both load without the file.
        if (!c.withStatistics) std::filesystem::remove("Save/Ein/Partida uno.pst");
        const uint64_t expected = RunInProcess(static_cast<uint32_t>(std::stoul(c.days)));
        const ProgramRun run = RunProgram({"--simulate", c.path, c.days});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, Hex(expected)) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        seen.push_back(expected);
    }
    // The days ran, and the statistics file was read.
    EXPECT_NE(seen[0], seen[1]);
    // Both values come from loading by name, so equality shows that a repeated run in this process
    // gives the same hash; the full path itself is tested by the child's output.
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_NE(seen[1], seen[3]);
}

TEST_F(HeadlessRunner, BadArgumentsAndFilesExitWithOneLine) {
    dir.Write("Save/Ein/garbage.vlm", "not a compressed save at all");
    {
        // A well-packed file whose image is not a save.
        CCompressor c;
        const std::vector<uint8_t> image(64, 0x5A);
        const std::vector<uint8_t> block = c.Compress(image);
        ASSERT_TRUE(WriteFileAtomic("Save/Ein/foreign.vlm", block.data(), block.size()));
    }
    {
        // The real save cut in the middle of its blocks.
        std::vector<uint8_t> file, raw;
        ASSERT_TRUE(ReadWholeFile(kSave, file));
        CCompressor c;
        ASSERT_TRUE(c.Decompress(file, raw));
        // Halved after unpacking and then packed again, so the file still unpacks and the fault
        // lies in the save's own data.
        raw.resize(raw.size() / 2);
        const std::vector<uint8_t> block = c.Compress(raw);
        ASSERT_TRUE(WriteFileAtomic("Save/Ein/cut.vlm", block.data(), block.size()));
    }
    // Wrong argument counts come first, then day counts that a lenient parser such as strtoul
    // would take: it wraps -1, stops at the x and skips the blank. The twenty nines exceed 64
    // bits. The last five have a valid day count, so only the path is at fault.
    const std::vector<std::vector<std::string>> cases = {
        {"--simulate"},
        {"--simulate", kSave},
        {"--simulate", kSave, "5", "6"},
        {"--simulate", kSave, "-1"},
        {"--simulate", kSave, "5x"},
        {"--simulate", kSave, " 5"},
        {"--simulate", kSave, "1000001"},
        {"--simulate", kSave, "99999999999999999999"},
        {"--simulate", "Save/Ein/missing.vlm", "5"},
        {"--simulate", "Save/Ein", "5"},
        {"--simulate", "Save/Ein/garbage.vlm", "5"},
        {"--simulate", "Save/Ein/foreign.vlm", "5"},
        {"--simulate", "Save/Ein/cut.vlm", "5"},
    };
    for (const auto& args : cases) {
        std::string what;
        for (const auto& a : args) what += "[" + a + "]";
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_EQ(run.out, "") << what;
        // Must stop here when empty: size() - 1 would wrap to npos, which find also returns, and
        // the one-line check below would pass.
        ASSERT_FALSE(run.err.empty()) << what;
        EXPECT_EQ(run.err.rfind("velmora --simulate: ", 0), 0u) << what << ": " << run.err;
        // The first newline must be the last character, which rules out a second line and a
        // missing line end.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": one line, not " << run.err;
    }
}
