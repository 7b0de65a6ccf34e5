// The mission library: the game mode's missions from the mission list, how
// often each is started, the opening run of a script and what a script
// from a damaged or hostile data set may not do.

#include "kit/TempDir.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/MissionLibrary.h"
#include "world/WorldLimits.h"
#include "common/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Every load and opening run happens at this tick, and the scripts' own ticks are judged against
// it: 6000 lies ahead, 1000 is past, and a wait of 512 ticks falls due at 5512.
constexpr uint32_t kNow = 5000;

// A script image: the variable count, the statement table, the statements.
std::string Script(uint16_t variables, const std::vector<std::vector<uint8_t>>& statements) {
    std::vector<uint8_t> image = {0, 0, static_cast<uint8_t>(variables), static_cast<uint8_t>(variables >> 8)};
    // Table entries are offsets from the start of the image, low byte first, so the first one
    // skips the 4-byte header and the table itself. With two statements of 6 and 4 bytes the table
    // holds 12 and 18, and the image ends at 22.
    uint32_t at = static_cast<uint32_t>(4 + 4 * statements.size());
    for (const auto& s : statements) {
        for (int b = 0; b < 4; ++b) image.push_back(static_cast<uint8_t>(at >> (8 * b)));
        at += static_cast<uint32_t>(s.size());
    }
    for (const auto& s : statements) image.insert(image.end(), s.begin(), s.end());
    return std::string(image.begin(), image.end());
}

// A statement that stores a constant in V[var]: opcode 10, the variable, then 32 bits with the low
// byte first. The cast to uint32_t keeps the bits of a negative number, so -5 becomes FB FF FF FF.
std::vector<uint8_t> Set(uint8_t var, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return {10, var, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// A two-byte statement. The cases below use opcode 0 to wait until the tick held in V[var] and 254
// to end the script.
std::vector<uint8_t> Op(uint8_t op, uint8_t var) { return {op, var}; }
// A wait of V[var] ticks, going on at statement 0 after it.
std::vector<uint8_t> WaitTicks(uint8_t var) { return {253, var, 0, 0}; }

// Each test gets its own directory, queue and library. The directory is declared first, so it
// exists before the library and outlives it.
class MissionLibrary : public ::testing::Test {
protected:
    // A mission list whose single-player mode includes groups A and B.
    void WriteList(const std::string& groupA, const std::string& groupB, const std::string& missions) {
        // Single player takes both groups and hotseat only B, so one list serves tests of either
        // mode. A group holds mission numbers parted by blanks; [Missions] maps a number to its
        // script file.
        dir.Write("scripts/missions_spa.ini", "[Einzelspiel]\nIncludeGroup=A B\n[Hotseat]\nIncludeGroup=B\n"
                                              "[GroupA]\nInclude=" +
                                                  groupA + "\n[GroupB]\nInclude=" + groupB + "\n[Missions]\n" +
                                                  missions);
    }
    // The mission events in the queue: (mission number, due tick).
    std::vector<std::pair<uint16_t, uint32_t>> MissionEvents() const {
        // Keeps the queue's order and does not merge repeats, so a mission started twice appears
        // twice.
        std::vector<std::pair<uint16_t, uint32_t>> out;
        for (uint16_t i : events.PendingIndices()) {
            const CEvent* e = events.GetEvent(i);
            if (e->type == EREIGNIS_MISSION) out.push_back({e->U16At(16), e->dueTick});
        }
        return out;
    }
    // Points at the library's own entry, not at a copy, so fetch it again after a load. Null means
    // the number is not in the table.
    const CMissionLibrary::Entry* Find(int16_t number) const {
        for (size_t i = 0; i < library.Count(); ++i)
            if (library.At(i).number == number) return &library.At(i);
        return nullptr;
    }

    TempDir dir{true};
    CGameSettings settings;
    CEventQueue events;
    CMissionLibrary library;
};

// Mission 5 stands in both groups but gets one table entry; the repeat shows in its use count and
// in a second event.
TEST_F(MissionLibrary, AMissionInTwoGroupsStartsTwice) {
    settings.gameType = CGameSettings::kSinglePlayer;
    WriteList("3 5", "5", "3=wait.bin\n5=wait.bin\n");
    dir.Write("missions_addon/wait.bin", Script(1, {Set(0, 512), WaitTicks(0)}));

    library.LoadForGameMode(settings, false, events, kNow);
    ASSERT_EQ(library.Count(), 2u);
    EXPECT_EQ(library.At(0).number, 3);
    EXPECT_EQ(library.At(0).uses, 0);
    EXPECT_EQ(library.At(1).uses, 0);
    EXPECT_TRUE(library.At(0).script.empty()) << "listed, not loaded";
    EXPECT_TRUE(MissionEvents().empty());

    // With true the same call also reads the scripts, runs their openings and queues one event per
    // use. V[0] is 512, so all three fall due at 5512.
    library.LoadForGameMode(settings, true, events, kNow);
    EXPECT_EQ(Find(3)->uses, 1);
    EXPECT_EQ(Find(5)->uses, 2);
    using Ev = std::pair<uint16_t, uint32_t>;
    EXPECT_EQ(MissionEvents(), (std::vector<Ev>{{3, kNow + 512}, {5, kNow + 512}, {5, kNow + 512}}));
    // The event continues after the wait, with its variables and its script.
    const CEvent* e = events.GetEvent(events.PendingIndices().front());
    EXPECT_EQ(e->U16At(20), 2);
    EXPECT_EQ(e->U16At(18), 1);
    // The event holds its script as a handle at offset 8, which the library must be able to
    // resolve for as long as the event waits.
    EXPECT_NE(library.Script(e->U32At(8)), nullptr);
}

TEST_F(MissionLibrary, TwoBlanksCountTheNextNumberTwice) {
    settings.gameType = CGameSettings::kHotseat;
    // Group A is empty and hotseat does not include it anyway. The pair of blanks before 5 gives
    // it a second use, while the trailing blank adds nothing: 1 + 2 = 3 events.
    WriteList("", "3  5 ", "3=a.bin\n5=a.bin\n");
    // V[0] is never set, so it is 0; a wait of zero ticks still counts as a start.
    dir.Write("missions_addon/a.bin", Script(1, {WaitTicks(0)}));
    library.LoadForGameMode(settings, true, events, kNow);
    EXPECT_EQ(Find(3)->uses, 1);
    EXPECT_EQ(Find(5)->uses, 2);
    EXPECT_EQ(MissionEvents().size(), 3u);
}

// Runs openings straight from an image, without list, files or queue. An opening starts its
// mission by reaching a wait; one that ends, fails or waits for a tick already past does not.
TEST_F(MissionLibrary, TheOpeningDecidesWhenAMissionStarts) {
    struct Case {
        const char* what;
        std::string script;
        bool started;
        uint32_t due;
    } cases[] = {
        {"wait until a tick to come", Script(1, {Set(0, 6000), Op(0, 0)}), true, 6000},
        {"wait until a tick long past", Script(1, {Set(0, 1000), Op(0, 0)}), false, 0},
        {"wait two days", Script(2, {Set(1, 512), Set(0, 7), WaitTicks(1)}), true, kNow + 512},
        {"ends at once", Script(1, {Op(254, 0)}), false, 0},
        {"an unknown opcode", Script(1, {Op(7, 0)}), false, 0},
        {"a variable it does not declare", Script(1, {Set(1, 6000), Op(0, 1)}), false, 0},
        {"waits on an undeclared variable", Script(1, {WaitTicks(200)}), false, 0},
        {"no statements", Script(1, {}), false, 0},
        {"shorter than its header", std::string("\0\0", 2), false, 0},
        {"a statement beyond the image", Script(1, {Set(0, 1)}).substr(0, 10), false, 0},
    };
    // With one declared variable only V[0] exists, so Set(1, ...) fails. The image cut to 10 bytes
    // keeps the header (4), the table (4) and just two of the statement's six bytes.
    for (const Case& c : cases) {
        const std::vector<uint8_t> image(c.script.begin(), c.script.end());
        const CMissionLibrary::Opening o = CMissionLibrary::RunOpening(image, kNow);
        EXPECT_EQ(o.started, c.started) << c.what;
        if (c.started) EXPECT_EQ(o.due, c.due) << c.what;
        else EXPECT_TRUE(o.variables.empty()) << c.what << ": its variables are freed";
    }
    // A statement table that points outside the image.
    std::string wild = Script(1, {Set(0, 1), WaitTicks(0)});
    // Byte 8 is the low byte of the second table entry, so its offset goes from 18 to 127 in an
    // image of 22 bytes. The first entry stays valid: one good statement must not be enough for a
    // start.
    wild[8] = '\x7F';
    const std::vector<uint8_t> image(wild.begin(), wild.end());
    EXPECT_FALSE(CMissionLibrary::RunOpening(image, kNow).started);
}

TEST_F(MissionLibrary, ADroppedStartGivesBackItsUseAndFreesTheScript) {
    settings.gameType = CGameSettings::kSinglePlayer;
    WriteList("4", "", "4=late.bin\n");
    // The opening waits for tick 1000, already past at 5000, so no event is queued. The use taken
    // for it has to go back, or the script would stay loaded with no event left to release it.
    dir.Write("missions_addon/late.bin", Script(1, {Set(0, 1000), Op(0, 0)}));
    library.LoadForGameMode(settings, true, events, kNow);
    ASSERT_NE(Find(4), nullptr);
    EXPECT_EQ(Find(4)->uses, 0);
    EXPECT_TRUE(Find(4)->script.empty());
    EXPECT_TRUE(MissionEvents().empty());
}

TEST_F(MissionLibrary, ScriptsAndModesThatGiveNoMission) {
    settings.gameType = CGameSettings::kSinglePlayer;
    WriteList("1 2 3 4", "", "1=../escape.bin\n2=sub/dir.bin\n3=missing.bin\n4=empty.bin\n");
    // The first two files exist where their names lead and hold a script that could start, so only
    // the name can be the reason for refusing them. Missions 3 and 4 fail on the file itself: one
    // is absent, the other has no bytes.
    dir.Write("escape.bin", Script(1, {WaitTicks(0)}));
    dir.Write("missions_addon/sub/dir.bin", Script(1, {WaitTicks(0)}));
    dir.Write("missions_addon/empty.bin", "");
    library.LoadForGameMode(settings, true, events, kNow);
    // An unusable script does not take its mission out of the table; the entry stays, without
    // script or uses.
    EXPECT_EQ(library.Count(), 4u);
    for (size_t i = 0; i < library.Count(); ++i) {
        EXPECT_TRUE(library.At(i).script.empty()) << library.At(i).number;
        EXPECT_EQ(library.At(i).uses, 0);
    }
    EXPECT_TRUE(MissionEvents().empty());

    settings.gameType = 6;
    // The library still holds four entries here, so the zero also shows that the earlier table is
    // cleared.
    library.LoadForGameMode(settings, true, events, kNow);
    EXPECT_EQ(library.Count(), 0u) << "a game type above 5 has no missions";
    EXPECT_FALSE(CMissionLibrary::IsSafeScriptName("a\\b.bin"));
    EXPECT_FALSE(CMissionLibrary::IsSafeScriptName(""));
    EXPECT_TRUE(CMissionLibrary::IsSafeScriptName("m12.bin"));
}

TEST_F(MissionLibrary, ScriptsAreHandedOutAndGivenBack) {
    settings.gameType = CGameSettings::kSinglePlayer;
    WriteList("8", "", "8=a.bin\n");
    dir.Write("missions_addon/a.bin", Script(1, {WaitTicks(0)}));
    library.LoadForGameMode(settings, false, events, kNow);
    // Handle 0 means no script, and a request that fails takes no use.
    EXPECT_EQ(library.GetScript(9), 0u) << "a mission not in the table";
    EXPECT_EQ(library.At(0).uses, 0);

    // Both requests share one loaded script, and each adds a use that needs its own release. The
    // count goes 2, 1, 0, and the script is freed at 0.
    const uint32_t first = library.GetScript(8);
    const uint32_t second = library.GetScript(8);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(library.At(0).uses, 2);
    library.ReleaseScript(first);
    EXPECT_NE(library.Script(first), nullptr);
    library.ReleaseScript(first);
    EXPECT_EQ(library.Script(first), nullptr) << "freed with its last use";
    // Neither handle names a loaded script: 0 stands for none and 99 was never handed out. The
    // calls must simply return.
    library.ReleaseScript(0);
    library.ReleaseScript(99);
}

TEST_F(MissionLibrary, ALoadedGameGivesItsMissionEventsTheirScripts) {
    settings.gameType = CGameSettings::kSinglePlayer;
    WriteList("3", "", "3=a.bin\n");
    // The negative value tests the sign on its way through script, event and save; V[0] is never
    // set and must come back as 0.
    dir.Write("missions_addon/a.bin", Script(2, {Set(1, -5), WaitTicks(1)}));
    library.LoadForGameMode(settings, true, events, kNow);
    ASSERT_EQ(MissionEvents().size(), 1u);
    ByteWriter saved;
    events.Save(saved);

    // This library is not loaded by hand. The queue's Load receives it with the settings and has
    // to fill its table, so that the event gets a script and the entry a use.
    CMissionLibrary fresh;
    CEventQueue loaded;
    const MissionLoad missions{fresh, settings};
    ByteReader r(saved.Data());
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, nullptr, &missions));
    ASSERT_EQ(fresh.Count(), 1u);
    EXPECT_EQ(fresh.At(0).uses, 1);
    const uint16_t ev = loaded.PendingIndices().front();
    EXPECT_NE(fresh.Script(loaded.GetEvent(ev)->U32At(8)), nullptr);
    EXPECT_EQ(*loaded.MissionVariables(ev), (std::vector<int32_t>{0, -5}));
    // Equal bytes on a second save also cover saved fields that the checks above do not read.
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), saved.Data());
}

} // namespace
