// The mission interpreter's control statements: waits and ends, arithmetic
// and jumps, indirect variables, the time-window table, the script's uses,
// and scripts that are damaged or never wait.

#include "MissionAssembler.h"
#include "platform/base/System.h"
#include "rules/EventDispatch.h"
#include "rules/MissionScript.h"
#include "sim/GameState.h"
#include "kit/MessageBoxes.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/MissionImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Drives the mission interpreter with short scripts written as text, assembled into images and
// attached to queued events. A test starts an instance, then either runs the interpreter on that
// event directly or lets the dispatcher do it, and reads the outcome from the event's due tick,
// statement number and variables. Direct runs show what one pass does; dispatches show how passes
// at the same tick follow each other. The last tests leave the interpreter and check the image
// validator and the assembler themselves. The clock starts on a day boundary, at 256 ticks a day
// and 93440 (365 * 256) a year.
constexpr uint32_t kStart = 1300 * 93440u + 100 * 256u;

// A failed assembly is reported with its line but does not stop the test; the caller still gets
// whatever image came back.
std::vector<uint8_t> Image(const std::string& source) {
    const missionasm::Assembled a = missionasm::Assemble(source);
    EXPECT_TRUE(a.ok) << "line " << a.line << ": " << a.error;
    return a.image;
}

// Holds one game state per test. Start and Run are the two halves of a mission's life: Start takes
// a use of the script and gives the event its variables, and a Run that returns false has given
// both back.
class MissionScript : public ::testing::Test {
protected:
    void SetUp() override { state.world.Clear(kStart); }

    uint32_t Now() const { return state.world.tick; }

    // Adds the script as mission `number` (once) and starts an instance of
    // it at statement 0, due at `due`, with the given variables.
    uint16_t Start(int16_t number, const std::string& source, std::vector<int32_t> vars, uint32_t due) {
        // A second instance of the same number shares the image already added, so its source
        // argument is not assembled again.
        if (!state.missions.Script(HandleOf(number))) {
            EXPECT_TRUE(state.missions.AddScript(number, Image(source)));
        }
        // Each instance takes its own use here. The image is freed when the last instance ends,
        // which the tests on ending missions rely on.
        const uint32_t handle = state.missions.GetScript(number);
        EXPECT_NE(handle, 0u);
        const uint16_t index = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(index);
        e.type = EREIGNIS_MISSION;
        // The zeroed parameters also put the statement number at 0, so it needs no setting of its
        // own.
        e.params = {};
        e.SetU32At(mission::kEventScript, handle);
        e.SetU16At(mission::kEventNumber, static_cast<uint16_t>(number));
        state.events.SetMissionVariables(index, std::move(vars));
        return index;
    }

    // Handles are the position plus one, so 0 is free to mean that no script has this number. The
    // lookup goes round GetScript so that checking for an image does not take a use of it.
    uint32_t HandleOf(int16_t number) const {
        for (size_t i = 0; i < state.missions.Count(); ++i)
            if (state.missions.At(i).number == number) return static_cast<uint32_t>(i + 1);
        return 0;
    }

    // One run of the event as the dispatcher makes it; true when kept.
    bool Run(uint16_t index) { return RunMissionScript(state, index, *state.events.GetEvent(index)); }

    // Valid only while the mission is kept: an ended one has no variables, and the pointer read
    // here would be null.
    int32_t Var(uint16_t index, size_t v) { return (*state.events.MissionVariables(index))[v]; }
    uint16_t Statement(uint16_t index) { return state.events.GetEvent(index)->U16At(mission::kEventStatement); }

    CGameState state;
};

TEST_F(MissionScript, WaitUntilNeedsADayAheadAndWrapsBelowOneDay) {
    const std::string source = "var t\nwait_until t\nend\n";
    struct Case {
        int64_t ahead; // from now; below 0 an absolute target
        bool kept;
    };
    // With 256 ticks a day, 256 ahead is just enough and 255 ends the mission. The negative
    // entries stand for absolute targets from 0 to 255, which lie far in the past and yet are
    // kept.
    const Case cases[] = {{256, true}, {255, false}, {0, false}, {1000, true}, {-1, true}, {-256, true}};
    int16_t number = 100;
    for (const Case& c : cases) {
        // Below zero the target is -ahead - 1, so -1 gives tick 0 and -256 gives tick 255, the two
        // ends of the first day.
        const uint32_t target = c.ahead >= 0 ? Now() + static_cast<uint32_t>(c.ahead)
                                             : static_cast<uint32_t>(-c.ahead - 1);
        const uint16_t ev = Start(number++, source, {static_cast<int32_t>(target)}, Now());
        EXPECT_EQ(Run(ev), c.kept) << c.ahead;
        if (c.kept) {
            EXPECT_EQ(state.events.GetEvent(ev)->dueTick, target);
            EXPECT_EQ(Statement(ev), 1);
        } else {
            EXPECT_EQ(state.events.MissionVariables(ev), nullptr);
        }
    }
}

TEST_F(MissionScript, WaitUntilBelowOneDayRunsOnTheNextTick) {
    // The target t is 0, so the wait falls below one day. Run directly, such an event keeps its
    // target as due tick, as the test before shows; after a dispatch it is due one tick on.
    Start(1, "var t count one\ntop:\nadd count one count\nwait_until t\njump top\n", {0, 0, 1}, Now());
    DispatchEvents(state, Now());
    const uint16_t ev = state.events.Head();
    EXPECT_EQ(Var(ev, 1), 1) << "the wait wrapped: not run twice in one dispatch";
    EXPECT_EQ(state.events.GetEvent(ev)->dueTick, Now() + 1);
    state.world.tick += 1;
    DispatchEvents(state, Now());
    EXPECT_EQ(Var(state.events.Head(), 1), 2);
}

// Records what the mission's counter held when another event ran.
int32_t g_seenCount = -1;
// Reads variable 1, so a script used with it must declare its counter second. With several
// missions pending the last one would win, so the test keeps just one at a time.
bool RecordCount(CGameState& state, uint16_t, CEvent&) {
    for (uint16_t i : state.events.PendingIndices())
        if (state.events.GetEvent(i)->type == EREIGNIS_MISSION) g_seenCount = (*state.events.MissionVariables(i))[1];
    return false;
}

TEST_F(MissionScript, NoTimeWaitsRunAgainInTheSameDispatchAfterTheRecordsDue) {
    // The handler is replaced in a table of this test's own, which is then passed to the dispatch
    // by hand.
    CEventHandlerTable table;
    InstallEventHandlers(table);
    table.ReplaceHandler(EREIGNIS_PFEFFER, RecordCount);
    struct Case {
        const char* name;
        const char* source;
    };
    // Counts to two: the first pass waits no time, the second a day.
    const Case cases[] = {
        {"wait ticks", "var zero count one two day\n"
                       "top:\nadd count one count\njge count two late soon\n"
                       "soon:\nwait_ticks zero top\nlate:\nwait_ticks day top\n"},
        {"restart", "var zero count one two day\n"
                    "add count one count\njge count two late soon\n"
                    "soon:\nrestart_after_days zero\nlate:\nwait_ticks day late\n"},
    };
    int16_t number = 200;
    for (const Case& c : cases) {
        // Reset for each case, so that a recorder that did not run fails the check instead of
        // passing on the last case's count.
        g_seenCount = -1;
        const uint16_t ev = Start(number++, c.source, {0, 0, 1, 2, 256}, Now());
        CEvent& other = *state.events.Schedule(Now());
        other.type = EREIGNIS_PFEFFER;
        DispatchEvents(state, table, Now());
        // The mission's first pass raises the count to 1 and waits no time. The other record, due
        // at the same tick, then runs and sees 1; only after it does the mission run again, reach
        // 2 and wait its 256 ticks.
        EXPECT_EQ(g_seenCount, 1) << c.name;
        EXPECT_EQ(Var(ev, 1), 2) << c.name;
        EXPECT_EQ(state.events.GetEvent(ev)->dueTick, Now() + 256) << c.name;
        // Clears the waiting mission, or the recorder would find it beside the next case's.
        state.events.RemoveAllOfType(EREIGNIS_MISSION);
    }
}

TEST_F(MissionScript, RestartAfterDaysBeginsAgainAtTheFirstStatement) {
    const uint16_t ev = Start(1, "var two count one\nadd count one count\nrestart_after_days two\n", {2, 0, 1}, Now());
    ASSERT_TRUE(Run(ev));
    EXPECT_EQ(Statement(ev), 0);
    // Two days of 256 ticks each.
    EXPECT_EQ(state.events.GetEvent(ev)->dueTick, Now() + 512);
}

TEST_F(MissionScript, OpcodesWithoutMeaningAndEndFinishTheMission) {
    int16_t number = 300;
    for (const char* op : {"op48", "op61", "op117", "op227", "op252", "end"}) {
        // The wait after the tested statement is there to tell ending from skipping: a statement
        // merely passed over would reach the wait, and the mission would be kept.
        const uint16_t ev = Start(number, "var v\n" + std::string(op) + "\nwait_ticks v top\ntop:\nend\n", {256}, Now());
        EXPECT_FALSE(Run(ev)) << op;
        EXPECT_EQ(state.missions.Script(HandleOf(number)), nullptr) << op << ": the only use freed the image";
        ++number;
    }
}

TEST_F(MissionScript, ArithmeticWrapsComparesSignedAndDivisionByZeroEnds) {
    // v0 a, v1 b, v2 result, v3 branch taken (1) or not (2)
    struct Case {
        const char* op;
        int32_t a, b;
        bool ends;
        int32_t result;
    };
    // Results wrap at 32 bits: 65536 * 65536 is 2^32 and leaves 0. Division cuts toward zero, so
    // -7 / 2 is -3, and INT_MIN / -1, which C++ leaves undefined, has to give INT_MIN. Only the
    // zero divisor ends the mission, and its result column is not read.
    const Case cases[] = {
        {"add", INT_MAX, 1, false, INT_MIN},  {"sub", INT_MIN, 1, false, INT_MAX},
        {"mul", 65536, 65536, false, 0},      {"div", -7, 2, false, -3},
        {"div", INT_MIN, -1, false, INT_MIN}, {"div", 5, 0, true, 0},
    };
    int16_t number = 400;
    for (const Case& c : cases) {
        const std::string source = std::string("var a b r day\n") + c.op + " a b r\nwait_ticks day top\ntop:\nend\n";
        const uint16_t ev = Start(number++, source, {c.a, c.b, 0, 256}, Now());
        EXPECT_EQ(Run(ev), !c.ends) << c.op << " " << c.a << " " << c.b;
        if (!c.ends) {
            EXPECT_EQ(Var(ev, 2), c.result) << c.op << " " << c.a << " " << c.b;
        }
    }
    // Jumps compare signed: -1 < 0 takes the first target.
    const char* jumps[] = {"jlt", "jle", "jeq", "jne", "jge", "jgt"};
    // The answers for a = -1 and b = 0, in the order of the jumps above. Compared unsigned, -1
    // would be the largest value and the four ordering jumps would all turn round.
    const bool taken[] = {true, true, false, true, false, false};
    for (size_t j = 0; j < 6; ++j) {
        // The first branch jumps over the second, so r receives exactly one addition and ends as 1
        // or 2.
        const std::string source = std::string("var a b r one two day\n") + jumps[j] +
                                   " a b yes no\nyes:\nadd r one r\njump out\nno:\nadd r two r\nout:\nwait_ticks day out\n";
        const uint16_t ev = Start(number++, source, {-1, 0, 0, 1, 2, 256}, Now());
        ASSERT_TRUE(Run(ev));
        EXPECT_EQ(Var(ev, 2), taken[j] ? 1 : 2) << jumps[j];
    }
}

TEST_F(MissionScript, IndirectVariablesAreCheckedWhenUsed) {
    const std::string source = "var i j k day\nload_indirect i j\nstore_indirect k k\nwait_ticks day top\ntop:\nend\n";
    // V[k] = 2 names k itself: the write leaves it as it was.
    uint16_t ev = Start(1, source, {3, 0, 2, 256}, Now());
    ASSERT_TRUE(Run(ev));
    // i holds 3, so j receives V[3], the day length of 256.
    EXPECT_EQ(Var(ev, 1), 256);
    EXPECT_EQ(Var(ev, 2), 2);
    // Four variables make 0 to 3 the valid indices; 4 is the first one outside.
    for (int32_t bad : {4, -1, INT_MAX}) {
        ev = Start(1, source, {bad, 0, 2, 256}, Now());
        EXPECT_FALSE(Run(ev)) << bad;
    }
}

TEST_F(MissionScript, TimeWindowsOpenOncePerKeyAndWindow) {
    // s0 s1 keys0 keys1 | n key length answer day
    const std::string source = "var s0 s1 k0 k1 n key len answer day\n"
                               "time_window s0 n key len answer\nwait_ticks day top\ntop:\nend\n";
    // Pads the table with zeros, which mark free slots, and returns the two window starts, their
    // two keys and the answer. Windows last 100 ticks, so one begun at now - 50 is still open and
    // one begun at now - 100 has just run out.
    auto ask = [&](int32_t n, int32_t key, std::vector<int32_t> table) {
        table.resize(4);
        std::vector<int32_t> vars = table;
        vars.insert(vars.end(), {n, key, 100, 0, 256});
        const uint16_t ev = Start(1, source, vars, Now());
        EXPECT_TRUE(Run(ev));
        return std::vector<int32_t>{Var(ev, 0), Var(ev, 1), Var(ev, 2), Var(ev, 3), Var(ev, 7)};
    };
    const int32_t now = static_cast<int32_t>(Now());
    // No slots: never.
    EXPECT_EQ(ask(0, 7, {})[4], 0);
    // A free slot takes the key.
    EXPECT_EQ(ask(2, 7, {}), (std::vector<int32_t>{now, 0, 7, 0, 1}));
    // The key's window is still open.
    EXPECT_EQ(ask(2, 7, {now - 50, 0, 7, 0})[4], 0);
    // Its window ran out: the same slot opens again.
    EXPECT_EQ(ask(2, 7, {now - 100, 0, 7, 0}), (std::vector<int32_t>{now, 0, 7, 0, 1}));
    // A full table of open windows of other keys.
    EXPECT_EQ(ask(2, 9, {now - 1, now - 2, 7, 8})[4], 0);
    // A run-out window of another key is cleared but not taken in this pass.
    EXPECT_EQ(ask(2, 9, {now - 100, now - 2, 7, 8}), (std::vector<int32_t>{0, now - 2, 7, 8, 0}));
    // A table reaching past the variables ends the mission.
    const uint16_t ev = Start(1, source, {0, 0, 0, 0, 5, 7, 100, 0, 256}, Now());
    // Five slots need five starts and five keys, ten variables from s0 on, and the script has only
    // nine.
    EXPECT_FALSE(Run(ev));
}

TEST_F(MissionScript, EndingOneOfTwoInstancesKeepsTheImage) {
    const std::string source = "var day\nwait_ticks day top\ntop:\nend\n";
    const uint16_t a = Start(7, source, {256}, Now());
    const uint16_t b = Start(7, source, {256}, Now());
    // Labels take no statement number, so statement 1 is the end itself and the next run finishes
    // this instance without waiting out the day.
    state.events.GetEvent(a)->SetU16At(mission::kEventStatement, 1);
    EXPECT_FALSE(Run(a));
    EXPECT_NE(state.missions.Script(HandleOf(7)), nullptr);
    state.events.GetEvent(b)->SetU16At(mission::kEventStatement, 1);
    EXPECT_FALSE(Run(b));
    EXPECT_EQ(state.missions.Script(HandleOf(7)), nullptr);
}

TEST_F(MissionScript, AScriptThatNeverWaitsEndsAfterAFixedNumberOfStatements) {
    const uint16_t ev = Start(1, "var n one\ntop:\nadd n one n\njump top\n", {0, 1}, Now());
    // The loop has no wait to leave by, so only the interpreter's limit on statements brings this
    // call back.
    EXPECT_FALSE(Run(ev));
    // Within a dispatch too: the tick goes on.
    Start(2, "var n one\ntop:\nadd n one n\njump top\n", {0, 1}, Now());
    DispatchEvents(state, Now());
    EXPECT_EQ(state.events.PendingCount(), 0u);
    // A script that waits no time again and again is put off to the next tick.
    const uint16_t loop = Start(3, "var zero\ntop:\nwait_ticks zero top\n", {0}, Now());
    DispatchEvents(state, Now());
    // The loop asks to run again at the same tick each time; the dispatch must still finish,
    // leaving the mission waiting rather than ended.
    EXPECT_EQ(state.events.GetEvent(loop)->dueTick, Now() + 1);
}

TEST_F(MissionScript, AMissionWithoutItsScriptEndsAtItsFirstRun) {
    const uint16_t ev = state.events.ScheduleIndex(Now());
    CEvent& e = *state.events.GetEvent(ev);
    e.type = EREIGNIS_MISSION;
    e.params = {};
    state.events.SetMissionVariables(ev, {1, 2});
    // The parameters are all zero, so the script handle is 0 and names no image. The run must
    // still give back the variables.
    EXPECT_FALSE(Run(ev));
    EXPECT_EQ(state.events.MissionVariables(ev), nullptr);
}

TEST_F(MissionScript, RemoveMissionTakesTheFirstPendingInstance) {
    const std::string source = "var day\nwait_ticks day top\ntop:\nend\n";
    // Started first but due last, so removal by order of starting would take the wrong one.
    // Mission 6 is due before both and must be passed over because its number differs.
    const uint16_t late = Start(5, source, {256}, Now() + 50);
    const uint16_t early = Start(5, source, {256}, Now() + 10);
    Start(6, source, {256}, Now() + 5);
    EXPECT_TRUE(state.events.RemoveMission(5));
    EXPECT_TRUE(state.events.GetEvent(early)->IsFree());
    EXPECT_EQ(state.events.MissionVariables(early), nullptr);
    EXPECT_FALSE(state.events.GetEvent(late)->IsFree());
    EXPECT_TRUE(state.events.RemoveMission(5));
    EXPECT_FALSE(state.events.RemoveMission(5));
    EXPECT_EQ(state.events.PendingCount(), 1u);
}

TEST_F(MissionScript, DamagedImagesAreRefusedWithAMessage) {
    const std::vector<uint8_t> good = Image("var a day\nset a 5\njump top\ntop:\nshow_text a \"hola\"\nwait_ticks day top\n");
    ASSERT_TRUE(mission::ValidateImage(good, nullptr));
    // The table of statement offsets begins at byte 4 with four bytes an entry, so 4, 8, 12 and 16
    // lead to the set, the jump, the text and the wait.
    const size_t first = mission::ImageU32(good, 4);
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
        bool truncate;
    };
    const size_t jump = mission::ImageU32(good, 8);
    const size_t text = mission::ImageU32(good, 12);
    // Each entry spoils one byte of a good image. The script declares variables 0 and 1, so 2 is
    // the first undeclared one, and it has four statements, so a jump to 9 leaves it. A 0x7F in
    // the second byte of an offset moves it to 0x7F00 or beyond, far outside the image.
    const Case cases[] = {
        {"offset outside the image", 5, 0x7F, false},
        {"variable not declared", first + 1, 2, false},
        {"jump past the last statement", jump + 1, 9, false},
        {"text outside the image", text + 3, 0x7F, false},
        {"text without its end", good.size() - 1, 'x', false},
        {"operands cut off", 0, 0, true},
        {"no table", 2, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Keeps two bytes of the last statement, its opcode and the variable, and cuts off the
        // jump target.
        if (c.truncate) bad.resize(mission::ImageU32(good, 16) + 2);
        else bad[c.at] = c.value;
        // Six bytes end in the middle of the first table entry, which takes bytes 4 to 7.
        if (std::string(c.name) == "no table") bad.resize(6);
        std::string why;
        EXPECT_FALSE(mission::ValidateImage(bad, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // Has to exist before the script is added, since it records the box the refusal shows.
    test::MessageBoxRecorder boxes;
    std::vector<uint8_t> bad = good;
    bad[first + 1] = 9;
    EXPECT_FALSE(state.missions.AddScript(3, bad));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(state.missions.LastRefusal().find("undeclared"), std::string::npos);
}

TEST(MissionAssembler, ReportsTheLineOfAFault) {
    struct Case {
        const char* source;
        int line;
    };
    const Case cases[] = {
        {"var a\nset b 1\n", 2},
        {"var a\nfly a\n", 2},
        {"var a\n\njump nowhere\n", 3},
        {"var a\nset a\n", 2},
        {"var a\nset a 1 2\n", 2},
        {"var a\nshow_text a \"open\n", 2},
        {"var a a\n", 1},
        {"var a\nshow_text a \"{b}\"\n", 2},
        {"var a\nshow_text a \"{a\"\n", 2},
        {"var a\nshow_text a \"{256}\"\n", 2},
    };
    for (const Case& c : cases) {
        const missionasm::Assembled a = missionasm::Assemble(c.source);
        EXPECT_FALSE(a.ok) << c.source;
        EXPECT_EQ(a.line, c.line) << c.source << ": " << a.error;
    }
    // Texts are CP1252; a list of variables counts itself.
    const missionasm::Assembled a =
        missionasm::Assemble("var a b c d e\nshow_text a \"Lübeck\"\nidle_ship_elsewhere a b c d e\nend\n");
    ASSERT_TRUE(a.ok) << a.error;
    const size_t idle = mission::ImageU32(a.image, 8);
    EXPECT_EQ(a.image[idle], 50);
    EXPECT_EQ(a.image[idle + 1], 2);
    // One count byte and five variable bytes.
    EXPECT_EQ(mission::OperandBytes(a.image, idle), 6);
    // The text's offset stands two bytes into the statement, after the opcode and the variable,
    // and is counted from the start of the image.
    const uint32_t ref = mission::ImageU32(a.image, mission::ImageU32(a.image, 4) + 2);
    // The literal is split because b, e and c are hex digits and would otherwise be read as part
    // of the \xFC escape.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.image.data() + ref)), "L\xFC" "beck");

    // Braces name a variable's byte or a byte; an escaped one stays a brace.
    const missionasm::Assembled b = missionasm::Assemble("var a b\nshow_text a \"%n{b}%-{7}{9}\\{\"\nend\n");
    ASSERT_TRUE(b.ok) << b.error;
    const uint32_t text = mission::ImageU32(b.image, mission::ImageU32(b.image, 4) + 2);
    // b is variable 1 and becomes byte 1, while {7} and {9} become those bytes themselves. The
    // percent signs pass through unchanged.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.image.data() + text)), std::string("%n\x01%-\x07\x09{"));
}

} // namespace
