#pragma once
// The program's sound manager on the fake audio output for one test: the
// test writes its sound script first, then starts it; while it runs it is
// g_SoundManager and its fades run on the frame clock's game clock. Streams
// and voices only advance when the test mixes (AilMix).

#include "2DLib/FrameClock.h"
#include "2DLib/SoundManager.h"
#include "kit/FakeAudio.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace velmora::test {

class SoundOnFakeAudio {
public:
    SoundOnFakeAudio() {
        sound.SetClocks([] { return GetGameClock(); }, [] { return 0u; }, [](uint32_t) {});
    }
    ~SoundOnFakeAudio() {
        if (m_started) g_SoundManager = m_previous;
        sound.Shutdown();
    }
    SoundOnFakeAudio(const SoundOnFakeAudio&) = delete;
    SoundOnFakeAudio& operator=(const SoundOnFakeAudio&) = delete;

    // Opens the output and loads the sample lists of the sound script.
    bool Start(std::initializer_list<int> lists = {}) {
        sound.LoadConfig();
        sound.Startup();
        for (int list : lists) sound.LoadSoundList(CSoundManager::kSoundScript, list);
        if (!m_started) m_previous = std::exchange(g_SoundManager, &sound);
        m_started = true;
        return sound.IsSoundOn();
    }

    ScopedFakeAudio fake;
    CSoundManager sound;

private:
    CSoundManager* m_previous = nullptr;
    bool m_started = false;
};

// A WAV file's bytes that play for `ms` milliseconds (a quiet square wave at
// 2000 frames a second keeps long tracks small).
inline std::string WavOfMs(uint32_t ms) {
    const std::vector<uint8_t> wav = SquareWav(static_cast<size_t>(ms) * 2, 2000, 500);
    return std::string(wav.begin(), wav.end());
}

} // namespace velmora::test
