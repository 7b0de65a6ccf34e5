/*
 * Plays generated WAV data through the audio layer and inspects the mixed samples, positions and
 * status values. With the fake device a test calls AilMix itself, so time advances by the number
 * of frames requested and the expected positions are exact. The usual order is to open the driver,
 * get a voice or stream, start it, mix, release it and close the driver. The last test lets an SDL
 * device do the mixing, and another one needs the optional data set.
 */
#include "platform/audio/Ail.h"
#include "platform/audio/AudioDecode.h"
#include "platform/base/FilePath.h"
#include "kit/FakeAudio.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace velmora {
namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
}

// The unnamed argument is not used; it makes callers show that a fake device exists before the
// driver is opened.
HDIGDRIVER OpenFake(test::ScopedFakeAudio&, uint32_t rate = 22050) {
    AilPcmFormat fmt;
    fmt.rate = rate;
    HDIGDRIVER d = nullptr;
    EXPECT_EQ(AIL_waveOutOpen(&d, nullptr, -1, &fmt), 0);
    return d;
}

TEST(AudioLayer, VoicesMixWithVolumePanAndEndByThemselves) {
    test::ScopedFakeAudio fake;
    HDIGDRIVER d = OpenFake(fake);
    ASSERT_NE(d, nullptr);
    const auto wav = test::SquareWav(100);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    ASSERT_NE(AIL_set_sample_file(s, wav.data(), 1), 0);
    AIL_set_sample_pan(s, 0);  // hard left
    AIL_start_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);
    // The output is interleaved stereo, so 50 frames need 100 values, with left at even and right
    // at odd positions.
    std::vector<int16_t> out(2 * 50);
    AilMix(d, out.data(), 50);
    EXPECT_NE(out[0], 0);
    EXPECT_EQ(out[1], 0);  // nothing on the right
    const int16_t loud = std::abs(out[0]);
    AIL_set_sample_volume(s, 64);
    AilMix(d, out.data(), 10);
    // Volume 64 is about half of the full level; the margin leaves room for rounding and for the
    // exact volume curve.
    EXPECT_NEAR(std::abs(out[0]), loud / 2, loud / 20 + 2);
    std::vector<int16_t> rest(2 * 100);
    // 60 of the 100 frames are used up. The remaining 40 play, the rest of the buffer must be
    // silent, and the voice turns to done without a stop call.
    AilMix(d, rest.data(), 100);
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    EXPECT_EQ(rest[2 * 99], 0);

    // A damaged image is refused: the voice keeps nothing to play.
    std::vector<uint8_t> cut(wav.begin(), wav.begin() + 30);
    // 30 bytes end in the middle of the format chunk, so the image cannot be described, let alone
    // played.
    EXPECT_EQ(AIL_set_named_sample_file(s, "cut", cut.data(), static_cast<uint32_t>(cut.size()), 0), 0);
    AIL_release_sample_handle(s);
    AIL_waveOutClose(d);
}

TEST(AudioLayer, AVoiceTellsItsLengthAndHowFarItPlayed) {
    test::ScopedFakeAudio fake;
    HDIGDRIVER d = OpenFake(fake);
    ASSERT_NE(d, nullptr);
    const auto wav = test::SquareWav(22050 / 2);  // half a second
    HSAMPLE s = AIL_allocate_sample_handle(d);
    int total = -1, current = -1;
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(total, 0);  // nothing attached
    ASSERT_NE(AIL_set_sample_file(s, wav.data(), 1), 0);
    AIL_start_sample(s);
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(total, 500);
    EXPECT_EQ(current, 0);
    // 2205 frames at 22050 per second are 100 ms, the position expected below.
    std::vector<int16_t> out(2 * 2205);
    AilMix(d, out.data(), 2205);
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(current, 100);
    AIL_release_sample_handle(s);
    AIL_waveOutClose(d);
}

TEST(AudioLayer, LowPassFilterDampsHighNotes) {
    test::ScopedFakeAudio fake;
    HDIGDRIVER d = OpenFake(fake);
    // A 5.5 kHz square wave, far above the 400 Hz cut-off.
    std::vector<int16_t> pcm(2000);
    // Two samples low and two high give a period of four samples: 22050 / 4 is about 5.5 kHz.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 2) % 2 ? 16000 : -16000;
    const auto wav = EncodeWav16(pcm, 22050, 1);
    // Each call takes a new voice, so filter state from one measurement cannot leak into the
    // other.
    auto peak = [&](bool filtered) {
        HSAMPLE s = AIL_allocate_sample_handle(d);
        AIL_set_sample_file(s, wav.data(), 1);
        uint32_t next = 0;
        HPROVIDER f = 0;
        const char* name = nullptr;
        EXPECT_EQ(AIL_enumerate_filters(&next, &f, &name), 1);
        EXPECT_STREQ(name, "LowPass Filter");
        if (filtered) AIL_set_sample_processor(s, 1, f);
        AIL_start_sample(s);
        std::vector<int16_t> out(2 * 1000);
        AilMix(d, out.data(), 1000);
        int m = 0;
        // Index 1000 is frame 500; the first half is skipped so that the filter's settling does
        // not count as its peak.
        for (size_t i = 1000; i < out.size(); ++i) m = std::max(m, std::abs(int(out[i])));
        AIL_release_sample_handle(s);
        return m;
    };
    EXPECT_LT(peak(true) * 4, peak(false));
    AIL_waveOutClose(d);
}

TEST(AudioLayer, StreamsReportPositionsPauseAndLoop) {
    test::TempDir dir(true);
    ASSERT_TRUE(MakeDirectories("music"));
    WriteFile("music/short.wav", test::SquareWav(22050));  // one second
    test::ScopedFakeAudio fake;
    HDIGDRIVER d = OpenFake(fake);
    EXPECT_EQ(AIL_open_stream(d, "music/missing.wav", 256000), nullptr);
    // The name differs from the file on disk in case and separator and must still open it.
    HSTREAM s = AIL_open_stream(d, "MUSIC\\Short.wav", 256000);
    ASSERT_NE(s, nullptr);
    int total = 0, current = 0;
    AIL_stream_ms_position(s, &total, &current);
    EXPECT_EQ(total, 1000);
    AIL_start_stream(s);
    std::vector<int16_t> out(2 * 11025);
    AilMix(d, out.data(), 11025);
    AIL_stream_ms_position(s, &total, &current);
    EXPECT_EQ(current, 500);
    AIL_pause_stream(s, 1);
    EXPECT_EQ(AIL_stream_status(s), SMP_STOPPED);
    // A paused stream takes no part in the mix, so its position must not move although frames are
    // requested.
    AilMix(d, out.data(), 11025);
    AIL_stream_ms_position(s, &total, &current);
    EXPECT_EQ(current, 500);
    AIL_pause_stream(s, 0);
    AIL_set_stream_loop_count(s, 2);  // twice in all
    std::vector<int16_t> more(2 * 22050);
    // Half of the first round is left. These 22050 frames finish it and play 11025 of the second,
    // so the next call runs past the end.
    AilMix(d, more.data(), 22050);
    EXPECT_EQ(AIL_stream_status(s), SMP_PLAYING);  // in its second round
    AilMix(d, more.data(), 22050);
    EXPECT_EQ(AIL_stream_status(s), SMP_DONE);
    // Setting a position works on a stream that has already finished.
    AIL_set_stream_ms_position(s, 250);
    AIL_stream_ms_position(s, &total, &current);
    EXPECT_EQ(current, 250);
    AIL_close_stream(s);
    AIL_waveOutClose(d);
}

TEST(AudioLayer, DamagedFilesAreRefused) {
    const auto good = test::SquareWav(100);
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // Offsets follow the plain 44-byte WAV header: 16 is the format chunk size, 20 the format tag,
    // 22 the channel count and 34 the bits per sample.
    auto patch = [&](size_t at, uint8_t v) { auto b = good; b[at] = v; return b; };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not RIFF", patch(0, 'X')},
        {"not PCM", patch(20, 3)},
        {"three channels", patch(22, 3)},
        {"12-bit", patch(34, 12)},
        {"format chunk huge", patch(16, 0xFF)},
        {"no data", {good.begin(), good.begin() + 36}},
        {"Ogg header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0}},
        // An odd-length last chunk ending exactly at the end of the file,
        // without its pad byte.
        {"odd chunk at the end",
         {'R', 'I', 'F', 'F', 15, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 3, 0, 0, 0, 1, 2, 3}},
    };
    // The one-shot decoder and the stream decoder must refuse the same images.
    for (const auto& c : cases) {
        PcmClip clip;
        EXPECT_FALSE(DecodeWav(c.bytes.data(), c.bytes.size(), clip)) << c.name;
        EXPECT_EQ(OpenStreamDecoder(c.bytes), nullptr) << c.name;
    }
    // A data chunk longer than the file is cut to what is there.
    auto longer = good;
    // Bytes 40 and 41 are the low half of the data size, which now claims at least 65535 bytes;
    // the clip must still have its real 100 frames.
    longer[40] = 0xFF, longer[41] = 0xFF;
    PcmClip clip;
    ASSERT_TRUE(DecodeWav(longer.data(), longer.size(), clip));
    EXPECT_EQ(clip.Frames(), 100u);
}

TEST(AudioLayer, OggMusicOfTheDataSetStreams) {
    const std::string file = std::string(VELMORA_DATA_DIR) + "/musik/titel.ogg";
    if (!FileExists(file)) GTEST_SKIP() << "no data set";
    test::ScopedFakeAudio fake;
    HDIGDRIVER d = OpenFake(fake, 44100);
    HSTREAM s = AIL_open_stream(d, file.c_str(), 256000);
    ASSERT_NE(s, nullptr);
    int total = 0;
    // The current position is not wanted here, so a null pointer is passed for it.
    AIL_stream_ms_position(s, &total, nullptr);
    EXPECT_GT(total, 5000);
    AIL_start_stream(s);
    std::vector<int16_t> out(2 * 44100);
    AilMix(d, out.data(), 44100);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 500);
    AIL_close_stream(s);
    AIL_waveOutClose(d);
}

TEST(AudioLayer, RealDeviceUnderTheDummyDriverMixes) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AilPcmFormat fmt;
    fmt.rate = 22050;
    HDIGDRIVER d = nullptr;
    if (AIL_waveOutOpen(&d, nullptr, -1, &fmt) != 0) GTEST_SKIP() << "SDL has no audio here";
    AilCaptureOutput(d, 4096);
    const auto wav = test::SquareWav(22050);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    AIL_set_sample_file(s, wav.data(), 1);
    AIL_start_sample(s);
    bool heard = false;
    // The device mixes in its own time, so the output is polled for about a second at most and the
    // loop ends at the first sound.
    for (int i = 0; i < 100 && !heard; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int16_t v : AilCapturedOutput(d))
            if (v != 0) heard = true;
    }
    EXPECT_TRUE(heard);
    AIL_waveOutClose(d);
}

} // namespace
} // namespace velmora
