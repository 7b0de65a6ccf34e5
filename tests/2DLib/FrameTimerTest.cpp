/*
 * Drives CFrameTimer and C2DMotion with a clock set by hand. A timer turns a script section into
 * rising keys and answers from the clock with the next key and the percentage covered toward it; a
 * motion uses such a timer to place a point between waypoints. Clock and script cache are global,
 * so the fixture resets both before and after each test.
 */
#include "2DLib/FrameClock.h"
#include "2DLib/FrameTimer.h"
#include "2DLib/Motion2D.h"
#include "2DLib/ScriptCache.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class TimerScripts : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
        dir.Write("t.ini",
                  "[TIMER1]\nCount = 3\nTimes = 100 300\n"
                  "[TIMER2]\nCount = 2\n"
                  "[TIMER3]\nCount = 2\nTimes = 100 300\n"
                  "[TIMER4]\nCount = 3\nTimes = 100 200 300\n"
                  "[TIMER5]\nCount = 1\nTimes = 1000\n"
                  "[TIMER6]\nCount = 999999999\n"
                  "[MOTION2D1]\nCount = 2\nWayPoints = 0 0 0 100 50 0\nTimer = 5\n"
                  "[MOTION2D2]\nCount = 3\nWayPoints = 1 2 3 4 5 6 7\nTimer = 5\nTimerFile = t.ini\nAutoStart = 1\n"
                  "[MOTION2D3]\nCount = 2\nWayPoints = 0 0 0 10 0 0\n"
                  "[MOTION2D4]\nCount = 2\nWayPoints = 0 0 0 10 0 0\nTimer = 5\nTimerFile =\n");
    }
    void TearDown() override {
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
    }
    static void SetClock(uint32_t ms) { g_FrameClock.gameClock = ms; }
    test::TempDir dir{true};
};

TEST_F(TimerScripts, KeysFromTimesAndSteps) {
    CFrameTimer t;
    ASSERT_TRUE(t.Load("t.ini", 1));
    // Count is the number of intervals, so 3 gives four keys with the leading 0. The time missing
    // from the list repeats the last step: 300 + (300 - 100) = 500. Without Times the step is 1.
    EXPECT_EQ(t.GetKeys(), (std::vector<float>{0, 100, 300, 500}));
    EXPECT_EQ(t.GetTotal(), 500.0f);
    ASSERT_TRUE(t.Load("t.ini", 2));
    EXPECT_EQ(t.GetKeys(), (std::vector<float>{0, 1, 2}));
    EXPECT_FALSE(t.Load("t.ini", 9));
    EXPECT_EQ(t.GetKeyCount(), 0u);
    EXPECT_FALSE(t.Load("t.ini", -1));
    EXPECT_FALSE(t.Load("t.ini", 6)); // an absurd count is refused, not allocated
}

TEST_F(TimerScripts, SegmentsLoopingAndOnce) {
    CFrameTimer t;
    ASSERT_TRUE(t.Load("t.ini", 3)); // keys 0, 100, 300
    SetClock(1000);
    t.Start(true, true);
    int next = 0;
    float pct = -1;
    // 350 ms into a loop of 300 leaves 50, halfway to key 100. At 1200 the elapsed 200 is halfway
    // from 100 to 300. The clock runs backwards here, so the answer cannot depend on the previous
    // call.
    SetClock(1350);
    EXPECT_TRUE(t.GetCurrent(next, pct));
    EXPECT_EQ(next, 1);
    EXPECT_NEAR(pct, 50.0f, 0.01f);
    SetClock(1200);
    EXPECT_TRUE(t.GetCurrent(next, pct));
    EXPECT_EQ(next, 2);
    EXPECT_NEAR(pct, 50.0f, 0.01f);

    t.Start(true, false);
    // Started at 1200, so 1300 ms have passed of a total of 300. A timer that does not loop ends
    // on its last key at 0 percent, not 100.
    SetClock(1300 + 1200);
    EXPECT_TRUE(t.GetCurrent(next, pct));
    EXPECT_EQ(next, 2);
    EXPECT_EQ(pct, 0.0f);
    EXPECT_FALSE(t.IsRunning());

    // Before its start time a timer reports key 1 at 0 percent.
    t.Start(true, false, 5000.0f);
    EXPECT_TRUE(t.GetCurrent(next, pct));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(pct, 0.0f);
}

TEST_F(TimerScripts, AddKeyAndSetKeys) {
    CFrameTimer t;
    EXPECT_TRUE(t.AddKey(0));
    EXPECT_TRUE(t.AddKey(500));
    EXPECT_FALSE(t.AddKey(500));
    EXPECT_EQ(t.GetKeys(), (std::vector<float>{0, 500}));
    t.Start(true, true);
    EXPECT_TRUE(t.IsStarted());
    EXPECT_TRUE(t.AddKey(900)); // stops the running timer
    EXPECT_FALSE(t.IsStarted());
    EXPECT_EQ(t.GetStartTime(), -1.0f);
    float keys[] = {0, 10, 20};
    EXPECT_FALSE(t.SetKeys(0, keys));
    EXPECT_TRUE(t.SetKeys(3, keys));
    EXPECT_EQ(t.GetTotal(), 20.0f);
    // Keys set from code leave the timer without a section number.
    EXPECT_EQ(t.GetNumber(), -1);
    t.MakeDefault();
    EXPECT_EQ(t.GetKeys(), (std::vector<float>{0, 1000}));
    EXPECT_EQ(t.GetNumber(), 0);
    EXPECT_EQ(t.GetScriptFile(), "./scripts/default.ini");
    EXPECT_FALSE(t.SetNumber(-1));
}

TEST_F(TimerScripts, MotionMovesAlongItsWaypoints) {
    C2DMotion m;
    ASSERT_TRUE(m.Load("t.ini", 1)); // TimerFile defaults to the motion's file
    ASSERT_EQ(m.GetWaypoints().size(), 2u);
    EXPECT_FALSE(m.IsAutoStart());
    SetClock(0);
    Point3 p;
    m.GetPositionAt(250.0f, p); // the first question starts it
    // Timer 5 runs from 0 to 1000, so 250 is a quarter of the way to (100, 50, 0): 25, and 12.5
    // truncated to 12.
    EXPECT_EQ(p, (Point3{25, 12, 0}));
    EXPECT_TRUE(m.IsAutoStart());
    SetClock(500);
    EXPECT_TRUE(m.UpdatePosition());
    EXPECT_EQ(m.GetLastPosition(), (Point3{50, 25, 0}));
    // The clock has not moved since the last update, so there is no new position.
    EXPECT_FALSE(m.UpdatePosition());

    C2DMotion seven;
    ASSERT_TRUE(seven.Load("t.ini", 2));
    // Seven numbers make two whole points; the odd one is dropped despite the Count of 3.
    EXPECT_EQ(seven.GetWaypoints().size(), 2u);
    EXPECT_TRUE(seven.GetTimer()->IsStarted());

    C2DMotion bad;
    EXPECT_FALSE(bad.Load("t.ini", 3)); // no Timer
    EXPECT_FALSE(bad.Load("t.ini", 4)); // empty TimerFile
    EXPECT_TRUE(bad.GetWaypoints().empty());
    EXPECT_FALSE(bad.Save("out.ini")); // no timer: nothing to save
}

TEST_F(TimerScripts, MotionFromCodeMoves) {
    C2DMotion m;
    Point3 points[] = {{0, 0, 0}, {0, 200, 0}};
    float times[] = {0, 1000};
    ASSERT_TRUE(m.SetWaypoints(2, points, times));
    SetClock(100);
    Point3 p;
    // The first question starts the timer at 100, so at 600 half of the 1000 ms has passed: 100 of
    // 200.
    m.GetPosition(p);
    SetClock(600);
    m.GetPosition(p);
    EXPECT_EQ(p, (Point3{0, 100, 0}));

    C2DMotion d;
    d.SetDefault();
    EXPECT_EQ(d.GetWaypoints().size(), 2u);
    C2DMotion copy;
    m.CopyTo(copy);
    EXPECT_EQ(copy.GetWaypoints().size(), 2u);
    ASSERT_NE(copy.GetTimer(), nullptr);
    // The copy has its own timer object, so the two motions do not share one.
    EXPECT_NE(copy.GetTimer(), m.GetTimer());
}

TEST_F(TimerScripts, MotionSaveRoundTrip) {
    C2DMotion m;
    ASSERT_TRUE(m.Load("t.ini", 1));
    m.SetSection(7);
    ASSERT_TRUE(m.Save("t.ini"));
    // Makes the load read what Save wrote to disk instead of a cached script.
    g_ScriptCache.Clear();
    C2DMotion back;
    ASSERT_TRUE(back.Load("t.ini", 7));
    EXPECT_EQ(back.GetWaypoints(), m.GetWaypoints());
    EXPECT_EQ(back.GetTimer()->GetKeys(), m.GetTimer()->GetKeys());
}

} // namespace
} // namespace velmora
