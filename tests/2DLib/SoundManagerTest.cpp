/*
 * Drives the sound manager and the interface sound list against a fake audio output, with scripts
 * and square-wave files written for each test. Time is under the test's control: the game clock
 * moves only when a test advances it and runs the fades frame by frame, while playback moves on
 * when a test mixes frames and throws them away. The fader has a timer of its own and works while
 * the test sleeps, so its results are polled for. The last test runs the same classes on the
 * generated data set and is skipped where that is absent.
 */
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/SoundManager.h"
#include "kit/FakeAudio.h"
#include "kit/TempDir.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <thread>

namespace velmora {
namespace {

// Creates the directories up to the last slash before writing. The ASSERT leaves only this helper:
// a failed write marks the test as failed, but the caller runs on.
void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) MakeDirectories(path.substr(0, slash));
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 21 samples are one more than the 20 voices, so a test can fill every voice and still ask
        // for another sample.
        std::string ini = "[SoundList1]\nCount=21\nFiles=sfx\nIDs=";
        for (int id = 1; id <= 21; ++id) ini += std::to_string(id) + (id < 21 ? " " : "\n");
        for (int id = 1; id <= 21; ++id) {
            ini += "[SAMPLE" + std::to_string(id) + "]\nSampleFile=sfx/s" + std::to_string(id) + ".wav\n";
            Put("sfx/s" + std::to_string(id) + ".wav", test::SquareWav(2000));
        }
        ini += "[SoundList6000]\nCount=1\nFiles=bell\nIDs=6000\n[SAMPLE6000]\nSampleFile=sfx/bell.wav\nLoudness=50\n";
        ini += "[SoundList7]\nCount=2\nIDs=1 2\n";  // no Files: not loaded
        // The section names one building track but no volume level, so the manager falls back to
        // its default of 2.
        ini += "[Gebaeude]\nTitel=1\nTitel0=music/building.wav\n";
        dir.Write("scripts/sound.ini", ini);
        Put("sfx/bell.wav", test::SquareWav(2000));
        // The wave length is counted in samples: 22050 * 3 last 3 s at 22050 Hz, the 3000 ms that
        // PlayMusic returns for this file.
        Put("music/game.wav", test::SquareWav(22050 * 3));
        Put("music/title.wav", test::SquareWav(22050 * 3));
        Put("music/building.wav", test::SquareWav(22050 * 3));
        Put("music/sea.wav", test::SquareWav(22050 * 3));
        // A tenth of a second, short enough for one call of Mix to play it to its end.
        Put("music/event.wav", test::SquareWav(2205));
        // The script cache is global and outlives the fixture, so it is emptied before and after
        // each test; otherwise one test could read the sound.ini of another.
        g_ScriptCache.Clear();
        // The third function stands in for the sleep: whatever time is asked for, it waits 1 ms,
        // so a waiting fader soon sees a new timer value.
        sm.SetClocks([this] { return now.load(); }, [this] { return timer.load(); },
                     [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    void TearDown() override {
        // now and timer are declared after sm and are therefore destroyed before it, while its
        // clock functions still refer to them. The manager is shut down here, with both still
        // alive.
        sm.Shutdown();
        g_ScriptCache.Clear();
    }
    // The output is opened before the lists are loaded. List 7 is asked for as well, to show that
    // a list without Files stays empty.
    void Start() {
        sm.LoadConfig();
        sm.Startup();
        ASSERT_TRUE(sm.IsSoundOn());
        sm.LoadSoundList(CSoundManager::kSoundScript, 1);
        sm.LoadSoundList(CSoundManager::kSoundScript, 6000);
        sm.LoadSoundList(CSoundManager::kSoundScript, 7);
    }
    // Runs the fades over `ms` of game clock in frames of 20 ms.
    void Frames(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 20) {
            // The clock moves before the fades run, so each frame sees its own time. A span that
            // is no multiple of 20 is rounded up to a whole frame.
            now += 20;
            sm.UpdateFades();
        }
    }
    void Mix(size_t frames) {
        // Two values per frame, left and right. The mixed sound is discarded; the call is made
        // only to move playback on.
        std::vector<int16_t> out(frames * 2);
        AilMix(sm.GetDriver(), out.data(), frames);
    }
    test::TempDir dir{true};
    // Declared before sm, so the fake output is still installed when the manager is destroyed.
    test::ScopedFakeAudio fake;
    CSoundManager sm;
    std::atomic<uint32_t> now{1000};
    std::atomic<uint32_t> timer{0};
};

TEST_F(SoundManagerTest, FormatLadderThenSoundOff) {
    fake.log.accept = [](const AilPcmFormat&, bool) { return false; };
    sm.Startup();
    // The primary output is tried once, at the best format. After that come the three rates in 16
    // bits and then the same three in 8 bits, so depth is given up last.
    const std::vector<std::tuple<bool, uint32_t, uint16_t>> expected = {
        {true, 44100, 16}, {false, 44100, 16}, {false, 22050, 16}, {false, 11025, 16},
        {false, 44100, 8},  {false, 22050, 8},  {false, 11025, 8}};
    ASSERT_EQ(fake.log.attempts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& a = fake.log.attempts[i];
        EXPECT_EQ(std::make_tuple(a.primary, a.rate, a.bits), expected[i]) << i;
    }
    EXPECT_FALSE(sm.IsSoundOn());
    sm.LoadSoundList(CSoundManager::kSoundScript, 1);
    // The last argument forces a sample through where it would otherwise be held back, but without
    // an output even that plays nothing.
    EXPECT_EQ(sm.PlaySample(1, false, false, -1, 64, false, true), nullptr);
    EXPECT_EQ(sm.PlayMusic("music/game.wav", 100, false, true, true), 0u);
    EXPECT_EQ(sm.GetMusicRemainingMs(), -1);
    sm.UpdateFades();
    sm.FadeOutMusic();
    EXPECT_FALSE(sm.IsFaderRunning());
}

// Without any output (no sound card, no sound server) the first try says so:
// no other format is tried, and the player reads one "sound off" line.
TEST_F(SoundManagerTest, NoOutputAtAllIsOneTryAndOneLine) {
    struct Case {
        const char* name;
        bool realSdl;  // SDL's own output, with an audio driver that is not there
    };
    for (const Case& c : {Case{"fake output without a card", false}, Case{"SDL without a driver", true}}) {
        fake.log.attempts.clear();
        fake.log.accept = [](const AilPcmFormat&, bool) { return false; };
        fake.log.noOutput = true;
        // Copied into a string, because the later setenv may invalidate the pointer that getenv
        // returned.
        std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        AudioOutputFactory previous;
        if (c.realSdl) {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            // An empty factory takes the fake away, so the call below reaches SDL itself. The
            // previous factory is kept to be put back after the case.
            previous = AilSetOutputFactory({});
            HDIGDRIVER none = nullptr;
            const AilPcmFormat format;
            EXPECT_EQ(AIL_waveOutOpen(&none, nullptr, -1, &format), kAilNoOutput);
            EXPECT_EQ(none, nullptr);
        }
        testing::internal::CaptureStderr();
        CSoundManager manager;
        manager.Startup();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.realSdl) {
            AilSetOutputFactory(previous);
            setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        } else {
            // Only the fake logs its attempts, so the number of tries can be checked in this case
            // alone.
            EXPECT_EQ(fake.log.attempts.size(), 1u) << c.name;
        }
        EXPECT_FALSE(manager.IsSoundOn()) << c.name;
        EXPECT_EQ(said.rfind("Sound off: no audio output", 0), 0u) << c.name << ": " << said;
        // The first line feed is also the last character, so there is exactly one line. Empty
        // output would pass here, since npos equals size() - 1 wrapped around, but the check of
        // the prefix above rules it out.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": " << said;
        manager.Shutdown();
    }
}

TEST_F(SoundManagerTest, AnEmulatedPrimaryOutputFallsBack) {
    fake.log.description = "Emulated";
    // Every format is accepted, so it is the description alone that makes the manager give up the
    // primary output and open a second one.
    fake.log.accept = [](const AilPcmFormat&, bool primary) { return true || primary; };
    sm.Startup();
    ASSERT_EQ(fake.log.attempts.size(), 2u);
    EXPECT_FALSE(fake.log.attempts[1].primary);
    EXPECT_TRUE(sm.IsSoundOn());
}

TEST_F(SoundManagerTest, VoicesCacheAndPans) {
    Start();
    EXPECT_EQ(sm.GetSoundListCount(1), 21);
    EXPECT_EQ(sm.GetSoundListCount(7), 0);
    // In these calls the third argument reserves the voice, the fifth is the pan from 0 to 127
    // with 64 in the middle, and the last forces the sample.
    for (int id = 1; id <= 20; ++id) ASSERT_NE(sm.PlaySample(id, false, false, -1, 64, false, false), nullptr) << id;
    EXPECT_EQ(sm.CountPlayingSamples(), 20);
    EXPECT_EQ(sm.PlaySample(21, false, false, -1, 64, false, false), nullptr);  // all 20 voices busy

    // Free all voices but the one playing sample 1, the oldest in the cache:
    // sample 21 would need its cache slot, so it is not played.
    for (int i = 0; i < CSoundManager::kVoices; ++i)
        if (sm.GetVoiceKey(i) != 1) AIL_end_sample(sm.GetVoice(i));
    EXPECT_EQ(sm.PlaySample(21, false, false, -1, 64, false, false), nullptr);
    // With sample 1 ended as well, its cache slot can be given up and sample 21 gets in.
    for (int i = 0; i < CSoundManager::kVoices; ++i) AIL_end_sample(sm.GetVoice(i));
    HSAMPLE* v = sm.PlaySample(21, false, false, -1, 64, false, false);
    ASSERT_NE(v, nullptr);

    // The bell never rings twice at once.
    ASSERT_NE(sm.PlaySample(6000, false, false, -1, 64, false, false), nullptr);
    EXPECT_EQ(sm.PlaySample(6000, false, false, -1, 64, false, false), nullptr);

    // Swapped speakers mirror every pan; loudness 50 % at sound volume 80.
    sm.m_swapSpeakers = true;
    // The bell from above must end first, or the rule against ringing twice would refuse it here.
    for (int i = 0; i < CSoundManager::kVoices; ++i) AIL_end_sample(sm.GetVoice(i));
    HSAMPLE* bell = sm.PlaySample(6000, false, false, -1, 0, false, false);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(AIL_sample_pan(*bell), 127);
    // 80 * 127 / 127 is 80, and 50 % of that is 40. The pan of 0 above became 127 - 0, and the 10
    // below becomes 117.
    EXPECT_EQ(AIL_sample_volume(*bell), 50 * (80 * 127 / 127) / 100);
    sm.SetSamplePan(*bell, 10);
    EXPECT_EQ(AIL_sample_pan(*bell), 117);
}

TEST_F(SoundManagerTest, ReservedVoicesStayUntilForgotten) {
    Start();
    HSAMPLE* v = sm.PlaySample(3, false, true, -1, 64, false, false);
    ASSERT_NE(v, nullptr);
    HSAMPLE voice = *v;
    AIL_end_sample(voice);
    HSAMPLE* other = sm.PlaySample(4, false, false, -1, 64, false, false);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(*other, voice);  // the reserved voice is not taken though it is free
    sm.ForgetSample(voice);
    sm.StopAllSamples();
    // Once the voice is forgotten and everything has stopped, the search hands out the voice that
    // sample 3 had, which shows that the reservation is gone.
    EXPECT_EQ(*sm.PlaySample(5, false, false, -1, 64, false, false), voice);
}

TEST_F(SoundManagerTest, BuildingMusicDucksTheMusicAndLeavingBringsItBack) {
    Start();
    EXPECT_EQ(sm.GetBuildingMusicLevel(), 2);  // the key is missing
    EXPECT_EQ(sm.PlayMusic("music/game.wav", 100, false, true, false), 3000u);
    HSTREAM music = sm.GetMusicStream();
    EXPECT_EQ(AIL_stream_volume(music), 0);
    // One step per 62 ms, counted from the frame that took the last step:
    // with 20 ms frames a step lands every 80 ms.
    Frames(80 * 79);
    // After 79 steps the volume is still short of its goal; the 80th step, at 6400 ms, reaches it.
    EXPECT_LT(AIL_stream_volume(music), 80);
    Frames(80);
    EXPECT_EQ(AIL_stream_volume(music), 80);  // faded in to 100 % of 80

    sm.SetLowPassFilter(true, 0);
    EXPECT_TRUE(sm.IsBuildingMusicActive());
    ASSERT_NE(sm.GetBuildingStream(), nullptr);
    // Entering the building moves the running stream into the fading copy instead of closing it,
    // so the same handle can come back later.
    EXPECT_EQ(sm.GetMusicCopy(), music);
    Frames(3000);
    // At the pace of the fade-in, 3000 ms give some 37 steps. The 7000 ms in all give 87, more
    // than the 78 from 80 down to 2.
    const int halfway = AIL_stream_volume(music);
    EXPECT_GT(halfway, 2);
    EXPECT_LT(halfway, 80);
    Frames(4000);
    EXPECT_EQ(AIL_stream_volume(music), 2);  // sinks to the level in buildings and keeps playing
    EXPECT_EQ(AIL_stream_status(music), SMP_PLAYING);
    EXPECT_EQ(sm.PlayMusic("music/title.wav", 100, false, false, false), 0u);  // not inside a building
    EXPECT_EQ(sm.PlaySample(1, false, false, -1, 64, false, false), nullptr);
    EXPECT_NE(sm.PlaySample(1, false, false, -1, 64, false, true), nullptr);  // forced

    sm.SetLowPassFilter(false, 0);
    EXPECT_FALSE(sm.IsBuildingMusicActive());
    EXPECT_EQ(sm.GetBuildingStream(), nullptr);
    // The copy becomes the music again under its old handle, so the piece goes on instead of
    // starting anew, and rises from 2 back to 80.
    EXPECT_EQ(sm.GetMusicStream(), music);
    Frames(80 * 80);
    EXPECT_EQ(AIL_stream_volume(music), 80);
}

TEST_F(SoundManagerTest, ExclusiveTitleMusicIsLoudAtOnce) {
    Start();
    sm.PlayMusic("music/game.wav", 100, false, true, false);
    Frames(7000);
    HSTREAM game = sm.GetMusicStream();
    sm.PlayMusic("music/title.wav", 50, true, true, false);
    // 50 % of the music volume 80, reached without a single frame of fading. The game music
    // meanwhile becomes the copy that sinks.
    EXPECT_EQ(AIL_stream_volume(sm.GetMusicStream()), 40);
    EXPECT_EQ(sm.GetMusicCopy(), game);
    Frames(7000);
    EXPECT_EQ(sm.GetMusicCopy(), nullptr);  // faded out and closed
}

TEST_F(SoundManagerTest, AnInterruptPausesEverythingAndResumes) {
    Start();
    sm.PlayMusic("music/game.wav", 100, false, true, false);
    Frames(7000);
    sm.PlayAmbience("music/sea.wav", 1000, 100);
    HSTREAM ambience = sm.GetAmbienceStream();
    ASSERT_NE(ambience, nullptr);
    HSTREAM music = sm.GetMusicCopy();  // the ambience turned the music into the fading copy
    ASSERT_NE(music, nullptr);
    sm.PlaySample(1, false, false, -1, 64, false, false);
    sm.PlayInterruptStream("music/event.wav", 100);
    EXPECT_TRUE(sm.IsInterrupted());
    EXPECT_EQ(sm.CountPlayingSamples(), 0);
    // The fading copy is dropped for good, whereas the ambience below is only stopped and plays on
    // after the event.
    EXPECT_EQ(sm.GetMusicCopy(), nullptr);
    EXPECT_EQ(AIL_stream_status(ambience), SMP_STOPPED);
    EXPECT_EQ(sm.PlaySample(1, false, false, -1, 64, false, false), nullptr);
    // Nothing has been mixed yet, so the event has not ended and the check must leave the
    // interruption in place.
    sm.CheckInterruptDone();
    EXPECT_TRUE(sm.IsInterrupted());
    // Even at 44100 Hz, the highest rate tried, 10000 frames last about 0.23 s.
    Mix(10000);  // the 0.1 s event ends
    sm.CheckInterruptDone();
    EXPECT_FALSE(sm.IsInterrupted());
    EXPECT_EQ(sm.GetInterruptStream(), nullptr);
    EXPECT_EQ(AIL_stream_status(ambience), SMP_PLAYING);
}

TEST_F(SoundManagerTest, TheFaderLowersTheMusicOneStepEvery62Ms) {
    Start();
    // Exclusive music starts at full volume, so the fader has 80 steps to go and no frames are
    // needed first.
    sm.PlayMusic("music/title.wav", 100, true, true, false);
    HSTREAM music = sm.GetMusicStream();
    ASSERT_EQ(AIL_stream_volume(music), 80);
    sm.FadeOutMusic();
    EXPECT_TRUE(sm.IsFaderRunning());
    EXPECT_EQ(sm.PlayMusic("music/game.wav", 100, false, true, false), 0u);  // not while fading
    // The fader works beside the test, so a result is polled for up to 2000 waits of 1 ms and then
    // judged once more. A condition that never comes true fails the test instead of hanging it.
    auto waitFor = [&](auto cond) {
        for (int i = 0; i < 2000 && !cond(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return cond();
    };
    // One millisecond short of a step. The real pause gives the fader time to look at the timer
    // and leave the volume alone.
    timer = 61;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(AIL_stream_volume(music), 80);
    timer = 62;
    EXPECT_TRUE(waitFor([&] { return AIL_stream_volume(music) == 79; }));
    // Steps missed by a jump of the timer are made up: 40 steps since the start leave 80 - 40 =
    // 40.
    timer = 62 * 40;
    EXPECT_TRUE(waitFor([&] { return AIL_stream_volume(music) == 40; }));
    // 5000 / 62 gives 80 whole steps, which brings the volume to 0; the fader then closes the
    // stream and ends.
    timer = 5000;
    EXPECT_TRUE(waitFor([&] { return !sm.IsFaderRunning(); }));
    EXPECT_EQ(sm.GetMusicStream(), nullptr);
    EXPECT_FALSE(sm.HasMusic());
}

TEST_F(SoundManagerTest, TutorialTextsPlayOnceAndCloseWhenDone) {
    Start();
    sm.m_tutorial = true;
    sm.PlayBuildingMusic(CSoundManager::kUseFile, "music/event.wav");
    ASSERT_NE(sm.GetBuildingStream(), nullptr);
    // Outside the tutorial, building music holds back samples that are not forced.
    EXPECT_NE(sm.PlaySample(2, false, false, -1, 64, false, false), nullptr);  // samples go on
    Mix(10000);
    sm.UpdateFades();
    EXPECT_EQ(sm.GetBuildingStream(), nullptr);
    // The end of the text closes its stream but does not leave the building state; only switching
    // the filter off does that.
    EXPECT_TRUE(sm.IsBuildingMusicActive());
    sm.SetLowPassFilter(false, 0);
    EXPECT_FALSE(sm.IsBuildingMusicActive());
}

TEST(SoundEffectList, FourVoicesTenImagesAndVolume) {
    test::TempDir dir(true);
    for (int id = 0; id < CSoundEffectList::kSounds; ++id) {
        const std::string name = CSoundEffectList::GetName(id);
        if (id >= 3 && id <= 6) continue;  // the hawk once is enough
        std::string path = name;
        // The names are written with backslashes, while Put looks for a forward slash to find the
        // directory it has to create.
        std::replace(path.begin(), path.end(), '\\', '/');
        Put(path, test::SquareWav(4000));
    }
    test::ScopedFakeAudio fake;
    AilPcmFormat fmt;
    HDIGDRIVER d = nullptr;
    ASSERT_EQ(AIL_waveOutOpen(&d, nullptr, -1, &fmt), 0);
    {
        // The list fills its ten places and registers itself as the interface player when it is
        // built, so the files must exist by now. The block ends its life before the driver it
        // plays on is closed.
        CSoundEffectList list(d);
        EXPECT_EQ(list.GetClassName(), "CSoundEffectList");
        EXPECT_EQ(GetUiSoundPlayer(), &list);
        EXPECT_EQ(list.GetLoadOrder().size(), 10u);
        // Five drawables pressed in one frame: four sounds play, the fifth is dropped.
        for (int id = 0; id < 5; ++id) GetUiSoundPlayer()->PlayUiSound(id);
        int playing = 0;
        for (int i = 0; i < CSoundEffectList::kVoices; ++i) playing += AIL_sample_status(list.GetVoice(i)) == SMP_PLAYING;
        EXPECT_EQ(playing, 4);
        // Ids 10 to 19 in turn evict 0 to 9, oldest first.
        for (int id = 10; id < 20; ++id) {
            list.Load(id);
            EXPECT_FALSE(list.IsLoaded(id - 10));
            // Loading 10 drops 0 and leaves 1 in front; loading 19 drops 9 and leaves 10, the
            // first of the new ones.
            EXPECT_EQ(list.GetLoadOrder().front(), id - 9 < 10 ? id - 9 : 10);
        }
        list.SetVolume(50);
        // 50 % of 127 is 63.5, cut to 63.
        EXPECT_EQ(AIL_sample_volume(list.GetVoice(0)), 63);
    }
    EXPECT_EQ(GetUiSoundPlayer(), nullptr);
    AIL_waveOutClose(d);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The generated data set: its sound script, samples and music work together.
TEST(SoundDataSet, ListsSamplesAndMusicOfTheDataSet) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(VELMORA_DATA_DIR)) GTEST_SKIP() << "no data set";
    const fs::path old = fs::current_path();
    // The script and the sound files are named by relative paths, so the test works from inside
    // the data directory and returns at the end.
    fs::current_path(VELMORA_DATA_DIR);
    g_ScriptCache.Clear();
    {
        test::ScopedFakeAudio fake;
        CSoundManager sm;
        sm.LoadConfig();
        EXPECT_EQ(sm.GetBuildingMusicLevel(), 2);
        sm.Startup();
        ASSERT_TRUE(sm.IsSoundOn());
        // Startup also creates the list of interface sounds, and Shutdown below takes it away
        // again.
        ASSERT_NE(GetSoundEffectList(), nullptr);
        EXPECT_TRUE(GetSoundEffectList()->IsLoaded(0));  // the first ten interface sounds are in memory
        sm.LoadSoundList(CSoundManager::kSoundScript, 8000);
        sm.LoadSoundList("./scripts/sound.ini", 6000);
        EXPECT_EQ(sm.FindListSample(8000), 1);
        EXPECT_EQ(sm.FindListSample(6000), 1);
        EXPECT_NE(sm.PlaySample(8000, false, false, -1, 64, false, false), nullptr);
        EXPECT_NE(sm.PlaySample(6000, false, false, -1, 64, false, false), nullptr);
        const std::string title = g_ScriptCache.GetString("Hauptmenu", "Titel0", "", CSoundManager::kSoundScript);
        const std::string ending = g_ScriptCache.GetString("Hauptmenu", "Titel1", "", CSoundManager::kSoundScript);
        EXPECT_GT(sm.GetStreamDurationMs(title.c_str()), 10000u);
        EXPECT_GT(sm.GetStreamDurationMs(ending.c_str()), 5000u);
        sm.PlayMusic(title.c_str(), 100, true, true, false);
        EXPECT_TRUE(sm.HasMusic());
        sm.SetLowPassFilter(true, 0);  // the building track of the data set
        EXPECT_NE(sm.GetBuildingStream(), nullptr);
        for (int id = 0; id < CSoundEffectList::kSounds; ++id) {
            std::vector<uint8_t> bytes;
            std::string name = CSoundEffectList::GetName(id);
            // Here the names go in unchanged, backslashes included, as ReadDataFile has to find
            // the files under them.
            EXPECT_TRUE(ReadDataFile(name, bytes)) << name;
        }
        sm.Shutdown();
        EXPECT_EQ(GetSoundEffectList(), nullptr);
    }
    g_ScriptCache.Clear();
    fs::current_path(old);
}

} // namespace
} // namespace velmora
