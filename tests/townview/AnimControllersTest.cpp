// Animation controllers: which controller a track gets, how each plays its
// sequences by the game clock, and the broken tracks refused at load.
#include "2DLib/FrameClock.h"
#include "townview/AnimControllers.h"
#include "townview/ObjectFile.h"
#include "townview/StdObj.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace velmora {
namespace {

// The number of parameters decides which controller plays the track, so their count matters as
// much as their values. By position they are frame time and play mode, followed by what the chosen
// controller needs.
struct Sequence {
    std::vector<uint32_t> params;
    int frames = 1;
};

// The controllers read the global frame clock and draw from the interface's random numbers. The
// clock is saved and put back around each test, and the fixed seed makes the random choices the
// same in every run.
class AnimControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock = g_FrameClock;
        InterfaceRand().Seed(7);
    }
    void TearDown() override { g_FrameClock = m_clock; }

    // Each sequence is written out and read back, so the tracks pass through the same reading code
    // as an object file. Frames are 4 pixels wide and lie side by side; ten of them fit the strip
    // of 40.
    static PartTableList Track(const std::vector<Sequence>& sequences) {
        PartTableList list;
        for (const Sequence& s : sequences) {
            PartTableSpec spec{s.params, 0, 0, {}, "", 0};
            for (int f = 0; f < s.frames; ++f) spec.frames.push_back({uint16_t(4 * f), 0, 4, 4});
            ByteWriter w;
            WritePartTable(w, spec);
            ByteReader r(w.Data());
            EXPECT_NE(AppendPartTable(list, r, 0), nullptr);
        }
        return list;
    }

    // What the track shows: sequence x 10 + frame, or -1 while hidden.
    static int Shown(const IAnimController& c) {
        return (c.TrackState() & kTrackStopped) ? -1 : (c.TrackState() & kTrackSequenceMask) * 10 + c.CurrentFrame();
    }

    // Updates at every time given (run while before `runUntil`) and lists
    // what the track shows, each change once.
    static std::vector<int> Play(IAnimController& c, const PartTableList& track, const std::vector<uint32_t>& times,
                                 uint32_t runUntil = UINT32_MAX) {
        // Equal neighbours are merged, so the list gives the order of pictures and not their
        // length. A one-frame sequence that starts again is not visible in it.
        std::vector<int> shown;
        for (uint32_t t : times) {
            g_FrameClock.gameClock = t;
            c.Update(track, 0, 0, m_strip, m_data, t < runUntil);
            if (shown.empty() || shown.back() != Shown(c)) shown.push_back(Shown(c));
        }
        return shown;
    }

    static std::vector<uint32_t> Every(uint32_t step, uint32_t until) {
        std::vector<uint32_t> t;
        for (uint32_t at = 0; at <= until; at += step) t.push_back(at);
        return t;
    }

    static inline const SpriteFrame m_strip{0, 0, 40, 40};
    static inline const CStdObjData m_data{};
    CFrameClock m_clock;
};

TEST_F(AnimControllersTest, ParameterCountPicksTheController) {
    // A null name stands for a parameter count that has no controller.
    const std::pair<size_t, const char*> cases[] = {
        {2, typeid(CAnimController).name()}, {4, typeid(CAnimRandom).name()},
        {5, typeid(CAnimPause).name()},      {7, typeid(CAnimGroup).name()},
        {9, typeid(CAnimGroupRepeat).name()}, {0, nullptr}, {3, nullptr}, {6, nullptr}, {10, nullptr},
    };
    for (const auto& [count, cls] : cases) {
        const auto c = MakeAnimController(count);
        ASSERT_EQ(c != nullptr, cls != nullptr) << count;
        if (!c) continue;
        // Goes through a reference so that typeid names the class actually made and not the
        // interface.
        const IAnimController& made = *c;
        EXPECT_STREQ(typeid(made).name(), cls) << count;
        EXPECT_EQ(c->TrackState(), kTrackIdle | kTrackStopped) << count; // nothing drawn before the first update
    }
}

TEST_F(AnimControllersTest, SequencesPlayByTheClock) {
    struct Case {
        const char* what;
        std::vector<Sequence> track;
        std::vector<uint32_t> times;
        uint32_t runUntil;
        std::vector<int> shown;
    };
    // A four-parameter sequence ends with its successor and its chance, so {100, 0, 1, 0} on
    // sequence 0 goes on with sequence 1. In the seven-parameter form the last two are the
    // sequence's own group and the next one: group 0 leads to group 1 and back.
    const Case cases[] = {
        {"loop", {{{100, 0}, 4}}, Every(10, 1000), UINT32_MAX, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {"ping-pong", {{{100, 1}, 4}}, Every(10, 1000), UINT32_MAX, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"catches up in one step", {{{100, 0}, 10}}, {0, 10, 350}, UINT32_MAX, {0, 3}},
        {"chance 0 always follows next (from the first start on)",
         {{{100, 0, 1, 0}, 2}, {{100, 0, 0, 0}, 2}},
         Every(10, 1000),
         UINT32_MAX,
         {10, 11, 0, 1, 10, 11, 0, 1, 10, 11}},
        {"stopped hides at the next change", {{{100, 0}, 4}}, Every(10, 400), 150, {0, 1, -1}},
        {"a pause waits before the next chance", {{{100, 0, 50, 1, 300}, 2}}, Every(10, 1000), UINT32_MAX, {0, 1, 0, 1, 0}},
        {"groups follow their next group",
         {{{100, 0, 50, 1, 0, 0, 1}, 2}, {{100, 0, 50, 1, 0, 1, 0}, 1}},
         Every(10, 800),
         UINT32_MAX,
         {0, 1, 10, 0, 1, 10, 0, 1}},
    };
    for (const Case& c : cases) {
        const PartTableList track = Track(c.track);
        // The first sequence decides the controller for the whole track.
        const auto controller = MakeAnimController(c.track[0].params.size());
        ASSERT_NE(controller, nullptr) << c.what;
        EXPECT_EQ(Play(*controller, track, c.times, c.runUntil), c.shown) << c.what;
    }
}

TEST_F(AnimControllersTest, StoppedPausingTrackShowsAgainAtItsNextChance) {
    // A chance of 1 in 1000 every 50 ms: the track waits and shows its frame.
    const PartTableList track = Track({{{100, 0, 50, 1000, 0}, 2}});
    CAnimPause c;
    EXPECT_EQ(Play(c, track, {0}), (std::vector<int>{0}));
    c.Stop(track, 0, 0, m_strip, m_data);
    EXPECT_EQ(Play(c, track, {20, 50}), (std::vector<int>{-1, 0}));
    // 50 + 50 is the next chance; a frame being played from 50 on would last until 150.
    EXPECT_EQ(c.NextTime(), 100u); // waiting for the next chance, not playing
}

// Counts the plays between two idle moments, twenty times over. The set must be exactly {2, 3, 4}:
// two repeats plus a spread of 3, which adds 0, 1 or 2.
TEST_F(AnimControllersTest, RepeatGroupPlaysRepeatsPlusASpread) {
    // Two plays, plus 0..2 more, then a pause of 1000 ms.
    const PartTableList track = Track({{{10, 0, 1, 1, 1000, 0, 0, 2, 3}, 2}});
    CAnimGroupRepeat c;
    std::set<int> counts;
    uint32_t t = 0;
    for (int choice = 0; choice < 20; ++choice) {
        int plays = 0;
        do {
            // Steps of 5 ms are shorter than the frame time of 10, so no start falls between two
            // updates and goes uncounted.
            g_FrameClock.gameClock = t;
            c.Update(track, 0, 0, m_strip, m_data, true);
            if (c.Mode() == CAnimStep::kModeStarted) ++plays;
            t += 5;
        } while (!(c.TrackState() & kTrackIdle));
        counts.insert(plays);
        // Jumps over the pause, so the next round begins with a new choice.
        t += 1000;
    }
    EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
}

TEST_F(AnimControllersTest, BrokenTracksAreNamed) {
    struct Case {
        std::vector<Sequence> track;
        const char* why; // empty: playable
    };
    // A chance of 0 is allowed with four parameters, where it means that the successor always
    // follows, but refused with five or more. Group 0 must have a sequence, even if the others
    // lead to a different group. A track with a single 0 as its parameters is reported for its
    // frame time, while three parameters have no controller and pass.
    const Case cases[] = {
        {{{{100, 0}, 2}}, ""},
        {{{{0, 0}, 2}}, "sequence 0 has a frame time of 0"},
        {{{{100, 0}, 2}, {{0}, 2}}, "sequence 1 has a frame time of 0"},
        {{{{100, 0, 1, 0}, 1}}, "sequence 0 follows with one outside its track"},
        {{{{100, 0, 1, 0}, 1}, {{100, 0, 0, 5}, 1}}, ""},
        {{{{100, 0, 50, 0, 0}, 1}}, "sequence 0 has a chance of 0"},
        {{{{100, 0, 50, 2, 0, 0, 0}, 1}, {{100, 0, 50, 0, 0, 1, 0}, 1}}, "sequence 1 has a chance of 0"},
        {{{{100, 0, 50, 2, 0, 1, 1, 1, 0}, 1}}, "group 0 has no sequence"},
        {{{{100, 0, 50, 2, 0, 0, 3}, 1}}, "group 3 has no sequence"},
        {{{{100, 0, 50, 2, 0, 0, 1}, 1}, {{100, 0, 50, 2, 0, 1, 0}, 1}}, ""},
        {{{{0, 0, 0}, 1}}, ""}, // no controller: stands still, nothing to check
    };
    for (const Case& c : cases) EXPECT_EQ(CheckAnimationTrack(Track(c.track)), c.why) << c.why;
}

} // namespace
} // namespace velmora
