/*
 * Drives one shared session from queueing a command to running it, together with the clock that
 * posts time steps and autosaves, the speed and sync messages, and the passing of turns. Commands
 * go in through QueueCommand, IssueCommand or ScheduleTime, wait in the outgoing block and run in
 * ProcessCommands, while the fixture's Run hands one message straight to HandleMessage. The
 * fixture swaps the transport, the view and the kTakeBath handler for recorders and puts the old
 * ones back afterwards. Clock values are passed in as plain numbers, so limits can be checked to
 * the millisecond.
 */
#include "session/GameSession.h"
#include "session/Transport.h"
#include "world/NameLists.h"

#include "common/Cp1252.h"
#include "common/Hash.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "rules/BattleCommands.h"
#include "rules/SyncCheck.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/NameLists.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>
#include "world/PriceModel.h"
#include "world/Random.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// Records the commands of one id as they execute.
std::vector<int32_t> g_executed;
// Only a1 is kept, so a test numbers its commands there to check both count and order. The game
// state is left untouched.
void Record(CGameState&, const CGameCommand& cmd) { g_executed.push_back(cmd.a1); }

// What the network side was asked to do, in order.
class RecordingTransport : public ITransport {
public:
    // All four methods write to one list, so the order between different calls can be checked,
    // such as a drop before a reserve.
    std::vector<std::string> calls;
    void DropSlot(uint32_t s) override { calls.push_back("drop:" + std::to_string(s)); }
    void ReserveSlot(uint32_t s) override { calls.push_back("reserve:" + std::to_string(s)); }
    void EndNetworkSession() override { calls.push_back("end"); }
    void ShowJoinRefused(std::string_view caption, std::string_view) override {
        calls.push_back("refused:" + std::string(caption));
    }
};

// What the screens were told: news lines and the session's notices.
class RecordingView : public IGameView {
public:
    std::vector<std::string> news;
    std::vector<std::string> calls;
    // The answer ShowNextPendingNotification gives; no test here changes it from false.
    bool givesTurn = false;
    void AddNews(std::string_view text) override { news.emplace_back(text); }
    void AfterTimeStep() override { calls.push_back("step"); }
    void ShowOwnBattle() override { calls.push_back("battle"); }
    bool ShowNextPendingNotification() override {
        calls.push_back("notice");
        return givesTurn;
    }
};

// The session, the game state and the command table outlive each test, so whatever a test swaps or
// starts has to be undone in TearDown, or the next test inherits it.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        TestSession().Reset();
        TestSession().OpenLocalGame(kSessionSingle);
        // Each swap returns what was installed before. TearDown needs those values to restore the
        // old transport, view and table entry.
        previousTransport = TestSession().SetTransport(&transport);
        previousView = SetGameView(&view);
        // The world starts without merchants, so the first one a test adds is number 0 and the
        // next is number 1.
        TestState().world.Clear(1300 * kTicksPerYear);
        // The battle clock rides with the scheduler; it keeps still unless a
        // test starts it.
        TestState().battles.clockReady = 0;
        // The list is global and still holds the commands of the test before.
        g_executed.clear();
        previous = GameCommandTable().Replace({kTakeBath, CommandOrigin::Player, nullptr, Record});
    }
    void TearDown() override {
        // The recorders are members of the fixture and die with it. The session must let go of
        // their pointers before that.
        GameCommandTable().Replace(previous);
        TestSession().SetTransport(previousTransport);
        SetGameView(previousView);
        TestSession().Reset();
        TestState().world.Clear(0);
    }
    // The commands waiting in the outgoing block.
    std::vector<CGameCommand> Outgoing() {
        // The commands are copied out, so the result stays usable after the block is reset or
        // processed; the autosave test runs such a copy later.
        std::vector<CGameCommand> out;
        for (const CGameCommand& c : TestSession().outgoing.Commands()) out.push_back(c);
        return out;
    }
    // Runs a copy, because HandleMessage may rewrite the record it is given. A test that wants to
    // see the rewriting calls HandleMessage itself.
    void Run(const CGameCommand& cmd, uint32_t clock = 0) {
        CGameCommand c = cmd;
        TestSession().HandleMessage(c, clock);
    }

    RecordingTransport transport;
    RecordingView view;
    ITransport* previousTransport = nullptr;
    IGameView* previousView = nullptr;
    CommandEntry previous;
};

} // namespace

// One block holds 52 commands. The other 8 of the 60 wait for the next pass, and the third pass
// shows that nothing runs twice.
TEST_F(Session, SixtyQueuedCommandsRun52ThenEightInOrder) {
    for (int i = 0; i < 60; ++i) TestSession().QueueCommand(CGameCommand(kTakeBath, i));
    TestSession().ProcessCommands(0);
    ASSERT_EQ(g_executed.size(), 52u);
    TestSession().ProcessCommands(0);
    ASSERT_EQ(g_executed.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(g_executed[i], i);
    TestSession().ProcessCommands(0);
    EXPECT_EQ(g_executed.size(), 60u);
}

// Without a network a game command runs inside IssueCommand and leaves nothing in the block. With
// a network flag set the same call only queues it, so the executed count stays at 1.
TEST_F(Session, IssueExecutesAtOnceOnlyWithoutNetwork) {
    TestSession().IssueCommand(CGameCommand(kTakeBath, 7));
    EXPECT_EQ(g_executed, std::vector<int32_t>{7});
    TestSession().IssueCommand(CGameCommand(kStopTime));
    EXPECT_EQ(TestSession().OutgoingCount(), 1) << "session messages always travel in the stream";
    TestSession().modeFlags |= kSessionNetworkAlt;
    TestSession().outgoing.Reset();
    TestSession().IssueCommand(CGameCommand(kTakeBath, 8));
    EXPECT_EQ(g_executed.size(), 1u);
    EXPECT_EQ(TestSession().OutgoingCount(), 1);
}

// Elapsed time is divided by the tick length and the remainder is carried over. At 234 ms per
// tick, 1000 ms gives 4 ticks and carries 64. A 5000 ms frame holds 21 ticks but posts 8 and still
// carries just 86, so the surplus ticks are dropped. Fast mode divides by fastMsPerTick instead:
// 10000 / 25 is 400, cut to 256.
TEST_F(Session, SchedulerTurnsElapsedTimeIntoOneTimeStep) {
    struct Case {
        const char* what;
        uint32_t mode, fastMs, elapsed;
        uint32_t ticks, carried;
    } cases[] = {
        {"normal", kTimeNormal, 25, 1000, 4, 64},
        {"long frame", kTimeNormal, 25, 5000, 8, 86},
        {"fast", kTimeFast, 25, 10000, 256, 0},
        {"slow", kTimeSlow, 25, 10000, 1, 3250},
        {"too short", kTimeNormal, 25, 233, 0, 233},
    };
    for (const Case& c : cases) {
        TestSession().outgoing.Reset();
        // The case before left its step outstanding, which would keep this one from posting
        // anything.
        TestSession().timeOutstanding = 0;
        TestSession().timeRuns = 1;
        TestSession().msPerTick = 234;
        TestSession().fastMsPerTick = c.fastMs;
        TestSession().timeMode = c.mode;
        TestSession().lastScheduledTime = 100000;
        const uint32_t now = TestState().world.tick;
        TestSession().ScheduleTime(100000 + c.elapsed);
        // The carried time is not stored by itself: it is the gap between the clock and
        // lastScheduledTime.
        EXPECT_EQ(100000 + c.elapsed - TestSession().lastScheduledTime, c.carried) << c.what;
        auto out = Outgoing();
        if (c.ticks == 0) {
            EXPECT_TRUE(out.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0], CGameCommand(kAdvanceTimeMsg, int32_t(now), int32_t(now + c.ticks), 0, 0)) << c.what;
        EXPECT_EQ(TestSession().timeOutstanding, 1u);
        // Nothing more while that step is outstanding.
        TestSession().ScheduleTime(200000 + c.elapsed);
        EXPECT_EQ(Outgoing().size(), 1u) << c.what;
    }
}

TEST_F(Session, TheBattleClockSendsItsStepsAfterTheTimeStep) {
    TestSession().timeRuns = 1;
    TestSession().msPerTick = 234;
    TestSession().timeMode = kTimeNormal;
    TestSession().lastScheduledTime = 100000;
    TestSession().timeOutstanding = 1; // no time step in the way
    TestState().battles.Clear();
    // The first call only sets the starting point. The step sent 100 ms later is measured from
    // here, and the reset in between leaves that step alone in the block.
    TestSession().ScheduleTime(100000); // the battle clock starts here
    TestSession().outgoing.Reset();
    TestSession().ScheduleTime(100100);
    const std::vector<CGameCommand> out = Outgoing();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], ToCommand(cmd::BattleTimeStep{28}));
    // None while that one is on its way, nor while time stands.
    TestSession().ScheduleTime(100300);
    // Marks the clock ready again, so that from here on only the standing time can hold the next
    // step back.
    TestState().battles.clockReady = 1;
    TestSession().timeRuns = 0;
    TestSession().ScheduleTime(100500);
    EXPECT_EQ(Outgoing().size(), 1u);
    // Several players at one machine: the battle clock runs while time stands.
    TestSession().severalPlayersMode = 1;
    TestSession().ScheduleTime(102000);
    ASSERT_EQ(Outgoing().size(), 2u);
    EXPECT_EQ(Outgoing()[1], ToCommand(cmd::BattleTimeStep{2}));
    TestSession().severalPlayersMode = 0;
}

TEST_F(Session, TimeStepsRunTheWorldAndStopWhenTheQueueIsFull) {
    TestSession().timeRuns = 1;
    TestSession().msPerTick = 234;
    const uint32_t start = TestState().world.tick;
    // The session clock starts at 0, so 1000 ms gives 4 ticks of 234 ms and leaves
    // lastScheduledTime at 936. The check at the end of this test counts from that value.
    TestSession().ProcessCommands(1000); // schedules 4 ticks and runs them
    EXPECT_EQ(TestState().world.tick, start + 4);
    EXPECT_EQ(TestSession().timeOutstanding, 0u);
    EXPECT_EQ(TestSession().inTimeStep, 0u);

    // A client never schedules time.
    TestSession().ownSlot = 1;
    TestSession().ProcessCommands(5000);
    EXPECT_EQ(TestState().world.tick, start + 4);
    TestSession().ownSlot = 0;

    // More than 50 waiting commands: no time step this pass, and the elapsed
    // time it counted is lost.
    for (int i = 0; i < 51; ++i) TestSession().QueueCommand(CGameCommand(kTakeBath, i));
    TestSession().ScheduleTime(6000);
    EXPECT_EQ(TestSession().timeOutstanding, 0u);
    // From 936 to 6000 are 5064 ms, or 21 ticks and 150 ms. The mark moves to 5850 although no
    // step was posted, so those 21 ticks are not made up later.
    EXPECT_EQ(TestSession().lastScheduledTime, 6000u - (6000u - 936u) % 234u);
}

TEST_F(Session, SpeedMessages) {
    struct Step {
        int32_t a1;
        uint32_t before;
        uint32_t after, previous;
    } steps[] = {
        {1, 468, 3515, 468}, {3, 3515, 468, 468}, {0, 3515, 468, 468}, {0, 234, 117, 117},
        {0, 78, 78, 117},    {1, 234, 351, 351},  {2, 117, 3515, 117},  {5, 234, 234, 117},
    };
    // Sets the speed to resume for the first rows. The loop never resets it, so each row's
    // expected value builds on the rows before and their order matters.
    TestSession().previousMsPerTick = 468;
    for (const Step& s : steps) {
        // Only the current speed is set per row. With a1 of 0 the game gets faster, so 234 becomes
        // 117 while 78 stays as the fastest. With 1 it gets slower, 234 to 351, and 468 falls to
        // the pause speed 3515. With 2 it pauses, with 3 it resumes the previous speed, and 5
        // changes nothing.
        TestSession().msPerTick = s.before;
        Run(CGameCommand(kStepSpeed, s.a1));
        EXPECT_EQ(TestSession().msPerTick, s.after) << s.a1 << " at " << s.before;
        EXPECT_EQ(TestSession().previousMsPerTick, s.previous) << s.a1 << " at " << s.before;
        // The speed the world reads and the options show goes with it.
        EXPECT_EQ(kSpeedMsPerTick[TestSession().State().settings.gameSpeed], s.after) << s.a1 << " at " << s.before;
    }
    // The toggle is rewritten in the record: to slow down, then to resume.
    TestSession().msPerTick = 234;
    CGameCommand toggle(kStepSpeed, 4);
    // Called directly rather than through Run, whose copy would hide the new a1. The same toggle
    // becomes 2 while the game runs at a regular speed and 3 while it is paused.
    TestSession().HandleMessage(toggle, 0);
    EXPECT_EQ(toggle.a1, 2);
    EXPECT_EQ(TestSession().msPerTick, 3515u);
    toggle.a1 = 4;
    TestSession().HandleMessage(toggle, 0);
    EXPECT_EQ(toggle.a1, 3);
    EXPECT_EQ(TestSession().msPerTick, 234u);

    // 200 {-1, -1, 1, -1}: fast mode, counting starts anew.
    TestSession().lastScheduledTime = 10;
    Run(CGameCommand(kSetTimeParams, -1, -1, 1, -1), 777);
    EXPECT_EQ(TestSession().timeMode, kTimeFast);
    EXPECT_EQ(TestSession().timeRuns, 1u);
    EXPECT_EQ(TestSession().lastScheduledTime, 777u);
    // A field of -1 leaves its setting alone, so time keeps running here. The 0 in the last field
    // switches automatic saves off.
    Run(CGameCommand(kSetTimeParams, 3515, 40, -1, 0), 800);
    EXPECT_EQ(TestSession().msPerTick, 3515u);
    EXPECT_EQ(TestSession().previousMsPerTick, 234u) << "a pause speed is not a regular speed";
    EXPECT_EQ(TestSession().fastMsPerTick, 40u);
    EXPECT_EQ(TestSession().automaticSaves, 0u);
    Run(CGameCommand(kStopTime));
    EXPECT_EQ(TestSession().timeRuns, 0u);
}

TEST_F(Session, TheSpeedTheWorldReadsFollowsMessage200) {
    // Every machine executes the message, so every machine changes the
    // setting at the same point; a tick length of no speed level keeps it.
    struct Step {
        int32_t msPerTick;
        int32_t speed;
    } steps[] = {{3515, 5}, {234, 2}, {25, 2}, {-1, 2}, {468, 0}, {78, 4}, {117, 3}, {351, 1}, {0, 1}};
    // Starts at a level the first row does not expect, so that row has to change it. The rows with
    // 25, -1 and 0 match no level and keep the value of the row before.
    TestState().settings.gameSpeed = 3;
    for (const Step& s : steps) {
        Run(CGameCommand(kSetTimeParams, s.msPerTick, -1, -1, -1));
        EXPECT_EQ(TestState().settings.gameSpeed, s.speed) << s.msPerTick;
    }
}

TEST_F(Session, AutosavesOnlyWhileAGameRunsAndNotInSlowMode) {
    TestSession().timeRuns = 1;
    TestSession().autosaveInterval = 100000;
    TestSession().nextAutosave = 1000;
    TestSession().timeOutstanding = 1; // keep time steps out of the way
    TestSession().ScheduleTime(5000);
    EXPECT_TRUE(Outgoing().empty()) << "not before the game runs";

    // Starting the game sets the next save one interval ahead, 5000 + 100000. The old due time of
    // 1000 is dropped, or a save would be posted at once.
    Run(CGameCommand(kGameReady), 5000);
    EXPECT_TRUE(TestSession().IsRunning());
    EXPECT_EQ(TestSession().nextAutosave, 105000u);
    TestSession().timeMode = kTimeSlow;
    TestSession().ScheduleTime(200000);
    EXPECT_TRUE(Outgoing().empty()) << "never in slow mode";
    TestSession().timeMode = kTimeNormal;
    // The same clock value as in slow mode, where the save was held back. It is posted now, and
    // the next one counts from this moment, 200000 + 100000, not from the missed 105000.
    TestSession().ScheduleTime(200000);
    auto out = Outgoing();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, kSaveGameMsg);
    EXPECT_EQ(out[0].a1, -1);
    EXPECT_EQ(out[0].TextPiece(8, 12), "AUTO");
    EXPECT_EQ(TestSession().nextAutosave, 300000u);

    // Executing the save writes it; a skipped save is tried again in a minute.
    test::TempDir dir(true);
    TestSession().ProcessCommands(300000);
    EXPECT_TRUE(FileExists("Save/Mehr/AUTO.vlm"));
    EXPECT_TRUE(FileExists("Save/Mehr/AUTO.pst"));
    EXPECT_EQ(TestSession().nextAutosave, 400000u);
    TestSession().automaticSaves = 0;
    // With automatic saves off, the message moves the due time by 60000 ms instead of a full
    // interval.
    Run(out[0], 400000);
    EXPECT_EQ(TestSession().nextAutosave, 460000u);
}

TEST_F(Session, AutosaveIntervalFromTheScriptsFile) {
    test::TempDir dir(true);
    TestSession().autosaveInterval = 0;
    EXPECT_EQ(TestSession().GetAutosaveInterval(), 15u * 60000);
    // Zero makes the getter work the interval out again, so the file written next is read.
    TestSession().autosaveInterval = 0;
    dir.Write("scripts.ini", "[TIME_BETWEEN_SAVES]\nminutes=1\n");
    // The file asks for 1 minute and gets 2, the shortest interval allowed.
    EXPECT_EQ(TestSession().GetAutosaveInterval(), 2u * 60000);
    // The argument is not in minutes: 3 gives ten minutes and 9 gives thirty.
    TestSession().SetAutosaveInterval(3);
    EXPECT_EQ(TestSession().GetAutosaveInterval(), 600000u);
    TestSession().SetAutosaveInterval(9);
    EXPECT_EQ(TestSession().GetAutosaveInterval(), 1800000u);
}

TEST_F(Session, SyncReportMismatchSavesAndReportsOnce) {
    Run(CGameCommand(kGameReady));
    TestSession().outgoing.Reset();
    // A report as the slot's machine sent it.
    auto from = [](int32_t slot, const CGameCommand& report) {
        // The constructor sets no sender, yet the sender decides how a report is used: slot 0 sets
        // the reference and the others are compared with it.
        CGameCommand c = report;
        c.sender = slot;
        return c;
    };
    Run(from(0, CGameCommand(kSyncReport, 11, 0x00050100, 13, 14)));
    EXPECT_EQ(TestSession().syncRecord.a1, 11) << "the host's newer report becomes the reference";
    Run(from(1, CGameCommand(kSyncReport, 11, 0x00050100, 13, 14)));
    EXPECT_TRUE(Outgoing().empty()) << "a matching report changes nothing";
    // Only the first value differs, 12 against 11, and that is enough. The save is queued before
    // the failure report, so it runs first.
    Run(from(2, CGameCommand(kSyncReport, 12, 0x00050100, 13, 14)));
    auto out = Outgoing();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, kSaveGameMsg);
    EXPECT_EQ(out[0].TextPiece(8, 12), "NETZWERK");
    EXPECT_EQ(out[1], ToCommand(cmd::ReportSyncFailure{}));
    Run(from(3, CGameCommand(kSyncReport, 99, 0x00050100, 13, 14)));
    EXPECT_EQ(Outgoing().size(), 2u) << "later reports of that tick are ignored";
    // After the low 16 bits of the tick wrap, reports still count as newer.
    TestSession().syncRecord.a2 = 0xFFF0;
    // The low half falls from 0xFFF0 to 0x0010, which is 32 ticks forward across the wrap. A plain
    // comparison of the low halves would take the report for an old one.
    Run(from(0, CGameCommand(kSyncReport, 1, 0x00010010, 3, 4)));
    EXPECT_EQ(TestSession().syncRecord.a2, 0x00010010);
    // Clients ignore reports.
    TestSession().ownSlot = 2;
    Run(from(0, CGameCommand(kSyncReport, 5, 0x00020000, 3, 4)));
    EXPECT_EQ(TestSession().syncRecord.a1, 1);
}

TEST_F(Session, SeveralPlayersModeAndTheLocalMerchant) {
    TestState().world.AddMerchant(0, 0, 0, 0);
    TestState().world.AddMerchant(0, 1, 0, 0);
    TestState().world.AddMerchant(0, 0, 0, 0);
    Run(CGameCommand(kEnterSeveralPlayersMode));
    // Merchants 0 and 2 are human and 1 is a computer merchant, which gets no turn.
    EXPECT_EQ(TestSession().localMerchant, 2u);
    EXPECT_EQ(TestSession().modeFlags, kSessionHotseat | kSessionRunning);
    EXPECT_EQ(TestSession().timeMode, kTimeFast);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"step", "battle"}));
    view.calls.clear();

    // A whole day per time step, posted under the fast-mode token.
    const uint32_t now = TestState().world.tick;
    // The clock stands at 0 and no time has passed, yet a full day is posted: this mode does not
    // measure elapsed time.
    TestSession().ScheduleTime(0);
    auto out = Outgoing();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], CGameCommand(kAdvanceTimeMsg, int32_t(now), int32_t(now + 256), 1, 0));
    // An interruption (time mode 0) ends the day's advance at once. With
    // no notice waiting no turn is given: the local merchant stays and fast
    // time resumes.
    TestSession().timeMode = kTimeNormal;
    TestSession().ProcessCommands(0);
    EXPECT_EQ(TestState().world.tick, now);
    EXPECT_EQ(TestSession().timeOutstanding, 0u);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"step", "step"}));
    EXPECT_EQ(TestSession().localMerchant, 2u);
    EXPECT_EQ(TestSession().timeMode, kTimeFast);
    // A notice for merchant 0 gives him the turn.
    TestSession().pending[0] = CPendingNotification{0, 5, 6, 9, 0};
    // The step covers no ticks, so the turn changes through the notice alone and not through game
    // time.
    Run(CGameCommand(kAdvanceTimeMsg, int32_t(now), int32_t(now), 1, 0));
    EXPECT_EQ(TestSession().localMerchant, 0u);
    // 200 in this mode stops time.
    Run(CGameCommand(kSetTimeParams, 100, -1, 1, -1));
    // The message asks for running time and 100 ms per tick, and neither is taken over.
    EXPECT_EQ(TestSession().timeRuns, 0u);
    EXPECT_EQ(TestSession().msPerTick, 468u);
}

TEST_F(Session, SlotMessagesConcernOnlyTheirSlot) {
    TestSession().ownSlot = 3;
    Run(CGameCommand(kJoinRefused, 2, 2));
    EXPECT_TRUE(transport.calls.empty());
    Run(CGameCommand(kJoinRefused, 3, 2));
    EXPECT_EQ(transport.calls.back(), std::string("refused:") + std::string("¡Contraseña incorrecta!"_cp));
    Run(CGameCommand(kPlayerLeft, 3, 0xFFFF, 0));
    EXPECT_EQ(transport.calls.back(), "end");
    TestSession().ownSlot = 0;
    // The last field asks to keep the slot for the player's return. The slot is dropped first and
    // reserved afterwards, and the next two checks hold that order.
    Run(CGameCommand(kPlayerLeft, 5, 0xFFFF, 1));
    EXPECT_EQ(transport.calls[transport.calls.size() - 2], "drop:5");
    EXPECT_EQ(transport.calls.back(), "reserve:5");
    Run(CGameCommand(kPlayerLeft, 9, 0xFFFF, 1));
    EXPECT_EQ(transport.calls.back(), "reserve:5") << "a slot beyond 7 is ignored";

    // The player list names the merchant from the name lists.
    TestState().names.Clear();
    TestState().world.AddMerchant(0, 0, 0, 0);
    CMerchant& played = *TestState().world.GetMerchant(0);
    ASSERT_TRUE(TestState().names.AddCustomName(&played.firstNameIndex, &played.familyNameIndex, 0, true));
    TestState().names.SetCustomName(0, played.firstNameIndex, "Juan");
    TestState().names.SetCustomName(2, played.familyNameIndex, "Garcia");
    // The address is packed with its first part in the lowest byte, so 0xC0 is printed first, as
    // 192.
    Run(CGameCommand(kPlayerListEntry, 2, 0x0100A8C0, 0, 0));
    // Cleared before the checks, because a failing ASSERT leaves the test at once and TearDown
    // does not clear the names.
    TestState().names.Clear();
    ASSERT_EQ(view.news.size(), 1u);
    EXPECT_NE(view.news[0].find("Juan Garcia, ID: 2, IP: 192.168.0.1"), std::string::npos) << view.news[0];
    Run(CGameCommand(kPlayerListEntry, 2, 0, 0, 1));
    EXPECT_EQ(view.news.size(), 1u);
    Run(CGameCommand(kPlayerDisconnected, 4));
    EXPECT_EQ(view.news.back(), "Se ha desconectado el jugador 4");
}

TEST_F(Session, NetworkQueueWaitsUntilTheThreadTakesTheCommands) {
    TestSession().modeFlags = kSessionNetwork | kSessionRunning;
    // Fills the block to its limit of 52, so the next command finds no room and has to wait for
    // the thread.
    for (int i = 0; i < 52; ++i) TestSession().QueueCommand(CGameCommand(kTakeBath, i));
    std::atomic<bool> taken{false};
    std::thread network([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(TestSession().outgoingMutex);
        TestSession().outgoing.Reset();
        // Set while the lock is still held, so whoever sees the emptied block under that lock also
        // sees the flag.
        taken = true;
    });
    TestSession().QueueCommand(CGameCommand(kTakeBath, 52));
    // These checks use EXPECT because an ASSERT could return before the join, and destroying a
    // thread that is not joined ends the program.
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(TestSession().OutgoingCount(), 1);
    network.join();
}

TEST_F(Session, AGameWeekFromQueuedCommandsIsDeterministic) {
    auto runWeek = [this]() {
        TestSession().Reset();
        TestSession().OpenLocalGame(kSessionSingle);
        // Each week starts from a fresh game: what the first left pending
        // (loans, auctions, wagons) and its draws are not the second's.
        TestSession().ResetGameState();
        TestState().rand = CRand{};
        TestState().prices = CPriceModel{};
        // An ASSERT cannot be used here, since it returns without a value and this lambda returns
        // the hash.
        EXPECT_TRUE(test::PlaySessionWeek(TestSession(), [](int frame) {
            if (frame % 7 == 0) TestSession().QueueCommand(CGameCommand(kTakeBath, frame));
        }));
        ByteWriter w;
        TestState().world.Save(w);
        return HashBytes(w.Data());
    };
    const uint64_t first = runWeek();
    // The hash covers only the saved world, which the recorder never touches. The executed
    // commands are therefore compared separately.
    const std::vector<int32_t> firstCommands = g_executed;
    g_executed.clear();
    EXPECT_EQ(runWeek(), first);
    EXPECT_EQ(g_executed, firstCommands);
}
