#include "2DLib/ScriptCache.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/SoundManager.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace velmora;

namespace {

// A WAV image of a tone, `ms` long, mono 16-bit at 8000 Hz.
std::string ToneWav(int ms, int hz = 440) {
    const int rate = 8000, n = rate * ms / 1000;
    std::string out = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + 2 * n);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(2 * n);
    for (int i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(6.283 * hz * i / rate))));
    return out;
}

// Records the formats asked for; opens only from the n-th attempt on.
struct FakeDevice : IAudioDevice {
    struct Log {
        std::vector<std::pair<uint32_t, int>> formats;
        std::vector<int> preferences;
        int openFrom = 0;
        std::string description = "fake";
    };
    explicit FakeDevice(Log* log) : m_log(log) {}
    bool Open(HDIGDRIVER, const AilPcmFormat& f, std::string& description) override {
        m_log->formats.emplace_back(f.rate, f.bits);
        m_log->preferences.push_back(AIL_get_preference(DIG_USE_WAVEOUT));
        description = m_log->description;
        return static_cast<int>(m_log->formats.size()) > m_log->openFrom;
    }
    void Close() override {}
    Log* m_log;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScriptCache.Clear();
        dir.Write("musik/title.wav", ToneWav(3000));
        dir.Write("musik/game.wav", ToneWav(3000, 330));
        dir.Write("musik/building.wav", ToneWav(2000, 220));
        dir.Write("musik/short.wav", ToneWav(50));
        dir.Write("sound/click.wav", ToneWav(200));
        std::string ini = "[SoundList1]\nCount=21\nFiles=x\nIDs=";
        for (int id = 1; id <= 21; ++id) ini += std::to_string(id) + " ";
        ini += "\n[SoundList6000]\nCount=1\nFiles=x\nIDs=6000\n[SAMPLE6000]\nSampleFile=sound\\click.wav\n";
        for (int id = 1; id <= 21; ++id)
            ini += "[SAMPLE" + std::to_string(id) + "]\nSampleFile=sound/click.wav\nLoudness=50\n";
        ini += "[Gebaeude]\nTitel=1\nTitel0=musik\\building.wav\n";
        dir.Write("scripts/sound.ini", ini);
        AilSetDeviceFactory([this] { return std::make_unique<FakeDevice>(&log); });
        sm.SetClocks([this] { return now.load(); }, [this] { return threadNow.load(); });
    }
    void TearDown() override {
        sm.Shutdown();
        AilSetDeviceFactory({});
        g_ScriptCache.Clear();
    }
    void Start() {
        sm.LoadConfig();
        sm.Startup();
        ASSERT_TRUE(sm.HasDriver());
    }
    // Runs the game clock forward frame by frame.
    void Frames(uint32_t ms, uint32_t frame = 20) {
        for (uint32_t t = 0; t < ms; t += frame) {
            now += frame;
            sm.UpdateFades();
        }
    }

    test::TempDir dir{true};
    FakeDevice::Log log;
    std::atomic<uint32_t> now{1000}, threadNow{1000};
    CSoundManager sm;
};

} // namespace

TEST_F(SoundManagerTest, FormatLadderAndSoundOff) {
    log.openFrom = 100;
    sm.Startup();
    const std::vector<std::pair<uint32_t, int>> expected = {
        {44100, 16}, {44100, 16}, {22050, 16}, {11025, 16}, {44100, 8}, {22050, 8}, {11025, 8}};
    EXPECT_EQ(log.formats, expected);
    EXPECT_EQ(log.preferences, (std::vector<int>{0, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(sm.HasDriver());
    // Sound off: everything is harmless.
    sm.LoadSoundList("scripts/sound.ini", 1);
    EXPECT_EQ(sm.GetSoundListCount(1), 0);
    EXPECT_EQ(sm.PlaySample(1, false, false, -1, 64, false, false), nullptr);
    EXPECT_EQ(sm.PlayMusic("musik/title.wav", 100, true, true, false), 0u);
    sm.UpdateFades();
    sm.SetLowPassFilter(true, 0);
    sm.FadeOutMusic();
    EXPECT_EQ(sm.GetMusicRemainingMs(), -1);
}

TEST_F(SoundManagerTest, EmulatedPrimaryOutputFallsBackToWaveOut) {
    log.description = "Emulated";
    Start();
    EXPECT_EQ(log.formats.size(), 2u);
    EXPECT_EQ(log.preferences, (std::vector<int>{0, 1}));
}

TEST_F(SoundManagerTest, VoicesAreLimitedAndTheBellNeverDoubles) {
    Start();
    sm.LoadSoundList("scripts/sound.ini", 1);
    sm.LoadSoundList("scripts/sound.ini", 6000);
    EXPECT_EQ(sm.GetSoundListCount(1), 21);
    EXPECT_EQ(sm.GetSoundListCount(6000), 1);
    EXPECT_EQ(sm.GetSoundListCount(7), 0);

    HSAMPLE* bell = sm.PlaySample(6000, false, false, -1, 64, false, false);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(sm.PlaySample(6000, false, false, -1, 64, false, false), nullptr) << "the letter bell rings once";
    for (int i = 0; i < 19; ++i) ASSERT_NE(sm.PlaySample(1, false, false, -1, 64, false, false), nullptr) << i;
    EXPECT_EQ(sm.CountPlayingSamples(), 20);
    EXPECT_EQ(sm.PlaySample(2, false, false, -1, 64, false, false), nullptr) << "a 21st sample is not played";
    // Loudness 50 at sound volume 80 and full level: 50 * (80 * 127 / 127) / 100.
    HSAMPLE* one = sm.PlaySample(1, false, false, -1, 64, false, true);
    EXPECT_EQ(one, nullptr);
    sm.StopAllSamples();
    one = sm.PlaySample(1, false, false, -1, 64, false, false);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(AIL_sample_volume(*one), 40);
    sm.SetSampleVolume(*one, 64);
    EXPECT_EQ(AIL_sample_volume(*one), 50 * (80 * 64 / 127) / 100);
}

TEST_F(SoundManagerTest, CacheSlotOfAPlayingSampleIsNotReused) {
    Start();
    sm.LoadSoundList("scripts/sound.ini", 1);
    HSAMPLE* first = sm.PlaySample(1, false, false, -1, 64, false, false);
    ASSERT_NE(first, nullptr);
    HSAMPLE firstVoice = *first;
    for (int id = 2; id <= 20; ++id) {
        HSAMPLE* s = sm.PlaySample(id, false, false, -1, 64, false, false);
        ASSERT_NE(s, nullptr);
        AIL_end_sample(*s);
    }
    EXPECT_EQ(sm.PlaySample(21, false, false, -1, 64, false, false), nullptr)
        << "the oldest cached sample still plays";
    AIL_end_sample(firstVoice);
    EXPECT_NE(sm.PlaySample(21, false, false, -1, 64, false, false), nullptr);
}

TEST_F(SoundManagerTest, SwappedSpeakersMirrorThePanAndReservedVoicesStay) {
    Start();
    sm.LoadSoundList("scripts/sound.ini", 1);
    sm.m_swapSpeakers = true;
    HSAMPLE* s = sm.PlaySample(3, false, true, -1, 0, true, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(AIL_sample_pan(*s), 127);
    EXPECT_NE(AIL_sample_status(*s), SMP_PLAYING) << "prepared only";
    HSAMPLE reserved = *s;
    HSAMPLE* next = sm.PlaySample(3, false, false, -1, 64, false, false);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(*next, reserved) << "a reserved voice is not taken";
    sm.ForgetSample(reserved);
    sm.StopAllSamples();
    EXPECT_EQ(*sm.PlaySample(3, false, false, -1, 64, false, false), reserved);
}

TEST_F(SoundManagerTest, BuildingMusicDucksTheMusicAndLeavingBringsItBack) {
    Start();
    sm.PlayMusic("musik/game.wav", 100, true, true, false);
    ASSERT_NE(sm.GetMusicStream(), nullptr);
    EXPECT_EQ(AIL_stream_volume(sm.GetMusicStream()), 80) << "exclusive music is at full volume at once";
    EXPECT_EQ(sm.GetBuildingMusicLevel(), 2) << "the level key is missing";

    sm.SetLowPassFilter(true, 0);
    EXPECT_TRUE(sm.IsBuildingMusicActive());
    ASSERT_NE(sm.GetBuildingStream(), nullptr);
    HSTREAM ducked = sm.GetMusicCopy();
    ASSERT_NE(ducked, nullptr);
    Frames(2500);
    int half = AIL_stream_volume(ducked);
    EXPECT_GT(half, 2);
    EXPECT_LT(half, 80);
    // One step every 62 ms, taken on the first 20 ms frame after it is due.
    Frames(4500);
    EXPECT_EQ(AIL_stream_volume(ducked), 2) << "down to the building level";
    EXPECT_EQ(AIL_stream_status(ducked), SMP_PLAYING) << "ducked music keeps playing";
    EXPECT_EQ(sm.PlayMusic("musik/title.wav", 100, false, true, false), 0u) << "no new music in a building";

    sm.SetLowPassFilter(false, 0);
    EXPECT_EQ(sm.GetMusicStream(), ducked);
    EXPECT_EQ(sm.GetBuildingStream(), nullptr);
    Frames(7000);
    EXPECT_EQ(AIL_stream_volume(ducked), 80) << "back up to the full level";
}

TEST_F(SoundManagerTest, InterruptPausesAndResumes) {
    Start();
    sm.LoadSoundList("scripts/sound.ini", 1);
    sm.PlayMusic("musik/game.wav", 100, true, true, false);
    HSTREAM music = sm.GetMusicStream();
    HSAMPLE* voice = sm.PlaySample(1, false, false, -1, 64, false, false);
    ASSERT_NE(voice, nullptr);
    sm.PlayInterruptStream("musik/short.wav", 100);
    EXPECT_TRUE(sm.IsInterrupted());
    EXPECT_EQ(AIL_stream_status(music), SMP_STOPPED);
    EXPECT_EQ(AIL_sample_status(*voice), SMP_DONE) << "voices are silenced";
    EXPECT_EQ(sm.PlaySample(1, false, false, -1, 64, false, false), nullptr) << "no samples during an interrupt";
    sm.CheckInterruptDone();
    EXPECT_TRUE(sm.IsInterrupted()) << "still playing";
    // Play the 50 ms interrupt to its end through the mixer.
    std::vector<uint8_t> block(4 * 4096);
    AilMix(sm.GetDriver(), block.data(), 4096);
    sm.CheckInterruptDone();
    EXPECT_FALSE(sm.IsInterrupted());
    EXPECT_EQ(AIL_stream_status(music), SMP_PLAYING);
    EXPECT_EQ(AIL_stream_volume(music), 0) << "fades back in";
}

TEST_F(SoundManagerTest, FaderLowersTheMusicOneStepEvery62Ms) {
    Start();
    sm.PlayMusic("musik/game.wav", 100, true, true, false);
    HSTREAM music = sm.GetMusicStream();
    sm.FadeOutMusic();
    ASSERT_TRUE(sm.IsFading());
    auto waitFor = [&](int volume) {
        for (int i = 0; i < 2000 && AIL_stream_volume(music) != volume; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return AIL_stream_volume(music);
    };
    EXPECT_EQ(waitFor(80), 80);
    threadNow += 61;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(AIL_stream_volume(music), 80);
    threadNow += 1;
    EXPECT_EQ(waitFor(79), 79);
    threadNow += 62 * 10;
    EXPECT_EQ(waitFor(69), 69);
    EXPECT_EQ(sm.PlayMusic("musik/title.wav", 100, true, true, false), 0u) << "no new music while fading";
    threadNow += 5000;
    for (int i = 0; i < 2000 && sm.IsFading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(sm.IsFading());
    EXPECT_EQ(sm.GetMusicStream(), nullptr);
    EXPECT_FALSE(sm.HasMusic());
}

TEST_F(SoundManagerTest, InterfaceSoundsUseFourVoicesAndTenImages) {
    for (int i = 2; i <= 14; ++i) dir.Write("sound/sound" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wav", ToneWav(100));
    dir.Write("musik/MenueSounds/okbottun_menu.WAV", ToneWav(100));
    Start();
    ASSERT_NE(g_pSoundEffectList, nullptr);
    CSoundEffectList& fx = *g_pSoundEffectList;
    for (int id = 0; id < 10; ++id) EXPECT_NE(std::find(fx.LoadOrder().begin(), fx.LoadOrder().end(), id), fx.LoadOrder().end());
    for (int i = 0; i < 5; ++i) fx.Play(7 + i);
    int playing = 0;
    for (int v = 0; v < 4; ++v) playing += AIL_sample_status(fx.Voice(v)) == SMP_PLAYING;
    EXPECT_EQ(playing, 4) << "the fifth sound is dropped";
    // Loading ids 10..19 evicts 0..9 oldest first.
    for (int id = 10; id < 20; ++id) {
        fx.Load(id);
        EXPECT_EQ(fx.LoadOrder().front(), id - 9 < 10 ? id - 9 : 10);
    }
    EXPECT_FALSE(fx.IsLoaded(0));
    EXPECT_TRUE(fx.IsLoaded(19));
    fx.SetVolume(50);
    EXPECT_EQ(AIL_sample_volume(fx.Voice(0)), 63);
    sm.SetSoundVolume(127);
    EXPECT_EQ(AIL_sample_volume(fx.Voice(0)), 127);
}

TEST(AudioLayer, DamagedWavImagesAreRefused) {
    std::string good = ToneWav(10);
    struct Case {
        const char* name;
        std::string image;
    };
    std::string longChunk = good;
    longChunk[40] = '\x7F';
    longChunk[43] = '\x7F';
    std::string notPcm = good;
    notPcm[20] = 3;
    const Case cases[] = {
        {"empty", ""},
        {"not riff", "RIFX" + good.substr(4)},
        {"data chunk longer than the file", longChunk},
        {"float samples", notPcm},
        {"header only", good.substr(0, 20)},
    };
    AilSetDeviceFactory([] {
        struct Null : IAudioDevice {
            bool Open(HDIGDRIVER, const AilPcmFormat&, std::string&) override { return true; }
            void Close() override {}
        };
        return std::make_unique<Null>();
    });
    AilPcmFormat f;
    HDIGDRIVER d = nullptr;
    ASSERT_EQ(AIL_waveOutOpen(&d, nullptr, -1, &f), 0);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    for (const auto& c : cases)
        EXPECT_EQ(AIL_set_named_sample_file(s, "x", c.image.data(), static_cast<uint32_t>(c.image.size()), 1), 0)
            << c.name;
    EXPECT_EQ(AIL_set_named_sample_file(s, "x", good.data(), static_cast<uint32_t>(good.size()), 1), 1);
    AIL_waveOutClose(d);
    AilSetDeviceFactory({});
}

// The real mixer on SDL's dummy audio driver: what a voice plays reaches
// the output buffer.
TEST(AudioLayer, RealMixerOutputHoldsThePlayingSound) {
    HDIGDRIVER d = nullptr;
    AilPcmFormat f;
    f.blockAlign = 4;
    f.bytesPerSecond = 4 * f.rate;
    ASSERT_EQ(AIL_startup(), 1);
    if (AIL_waveOutOpen(&d, nullptr, -1, &f) != 0) GTEST_SKIP() << "no SDL audio driver here";
    std::string tone = ToneWav(2000);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    ASSERT_EQ(AIL_set_sample_file(s, tone.data(), 1), 1);
    AIL_start_sample(s);
    int peak = 0;
    for (int i = 0; i < 200 && peak < 1000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int16_t v : AilLastMix(d)) peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(peak, 1000);
    AIL_waveOutClose(d);
    AIL_shutdown();
}
