#pragma once
// The program's one owner of sound output: 20 voices for short samples
// loaded from sample lists, and six streams — music and ambience, a fading
// copy of each, the building music and the interrupt — cross-faded by the
// game clock every frame. Music sinks under the building music, everything
// pauses around an interrupting sound, a low-pass filter muffles the world
// outside while the player is inside a building, and a worker thread fades
// the music out while a game is being set up.
//
// Without an output device every operation does nothing and returns 0,
// except GetMusicRemainingMs, which returns -1.

#include "platform/audio/Ail.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

class CSoundManager {
public:
    static constexpr int kVoiceCount = 20;
    static constexpr int kCacheSize = 20;
    static constexpr uint32_t kFadeMs = 5000;
    static constexpr uint16_t kUseFile = 0xFFFF;
    static constexpr const char* kSoundScript = "scripts/sound.ini";

    using Clock = std::function<uint32_t()>;

    CSoundManager();
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // The clock of the fades (the game clock in ms) and of the fader thread;
    // both default to timeGetTime.
    void SetClocks(Clock gameClock, Clock threadClock);
    // Called when voices are silenced, so the town view forgets which of its
    // sounds play.
    void SetClearSoundSlots(std::function<void()> fn) { m_clearSoundSlots = std::move(fn); }

    void LoadConfig();
    void Startup();
    void Shutdown();
    void Close();
    bool HasDriver() const { return m_driver != nullptr; }
    HDIGDRIVER GetDriver() const { return m_driver; }

    void LoadSoundList(const char* file, int list);
    int GetSoundListCount(int list) const;

    HSAMPLE* PlaySample(int id, bool filtered, bool reserve, int level, int pan, bool prepareOnly, bool force);
    void SetSampleVolume(HSAMPLE sample, int level);
    void SetSamplePan(HSAMPLE sample, int pan);
    void ForgetSample(HSAMPLE sample);
    void StopAllSamples();
    uint16_t CountPlayingSamples() const;
    bool IsSample7100Playing() const;

    uint32_t PlayMusic(const char* file, uint8_t percent, bool exclusive, bool loop, bool force);
    uint32_t PlayAmbience(const char* file, uint32_t startMs, uint8_t percent);
    void PlayBuildingMusic(uint16_t track, const char* file);
    void StopBuildingMusic();
    void SetLowPassFilter(bool on, uint8_t track);
    void PlayInterruptStream(const char* file, uint8_t percent);
    void CheckInterruptDone();
    void ResumeAll();
    void FadeOutMusic();
    // Ends a running fade at once (the music is closed) and waits for the
    // fader thread. Never call it while holding the manager's lock.
    void JoinFader();
    bool IsFading() const { return m_faderRunning.load(); }
    void UpdateFades();
    void StopAllStreams();
    bool HasMusic();
    int32_t GetMusicRemainingMs();
    uint32_t GetStreamDurationMs(const char* file);

    void SetMusicVolume(int volume);
    void SetSoundVolume(int volume);
    void SetVideoVolume(int volume);
    int GetMusicVolume() const { return m_musicVolume; }
    int GetSoundVolume() const { return m_soundVolume; }
    int GetVideoVolume() const { return m_videoVolume; }
    uint8_t GetBuildingMusicLevel() const { return m_buildingMusicLevel; }

    // Read by tests and the debug window.
    HSTREAM GetMusicStream() const { return m_music; }
    HSTREAM GetMusicCopy() const { return m_musicCopy; }
    HSTREAM GetAmbienceStream() const { return m_ambience; }
    HSTREAM GetAmbienceCopy() const { return m_ambienceCopy; }
    HSTREAM GetBuildingStream() const { return m_buildingMusic; }
    HSTREAM GetInterruptStream() const { return m_interruptStream; }
    bool IsInterrupted() const { return m_interrupted; }
    bool IsBuildingMusicActive() const { return m_buildingMusicActive; }
    bool IsLowPassOn() const { return m_lowPass; }
    bool IsFilterOpen() const { return m_filter != nullptr; }

    // Set by the options: every pan is mirrored.
    bool m_swapSpeakers = false;
    // Set while the in-game tutorial window exists.
    bool m_tutorial = false;

private:
    struct SampleEntry {
        int id;
        std::string file;
        uint32_t size;
        uint16_t loudness;
    };
    struct ListEntry {
        int list;
        int count;
    };
    struct CacheEntry {
        int id = -1;
        void* block = nullptr;
    };

    const SampleEntry* FindSample(int id) const;
    int Pan(int pan) const { return m_swapSpeakers ? 127 - pan : pan; }
    static int StreamVolume(int percent, int volume);
    void CloseStream(HSTREAM& s);
    void ClearFinishedStreams();
    void SilenceVoices();
    void FilterAmbience(bool on);
    void MakeMusicCopy(bool copyMode);
    void MakeAmbienceCopy();
    void FadeOutThread(uint32_t start);

    HSTREAM m_ambience = nullptr;
    HSTREAM m_ambienceCopy = nullptr;
    HSTREAM m_music = nullptr;
    HSTREAM m_musicCopy = nullptr;
    HSTREAM m_buildingMusic = nullptr;
    HSTREAM m_interruptStream = nullptr;
    std::array<HSAMPLE, kVoiceCount> m_voices{};
    HDIGDRIVER m_driver = nullptr;
    HPROVIDER m_filter = nullptr;
    std::vector<SampleEntry> m_samples;
    std::array<int, kVoiceCount> m_voiceKey{};
    std::vector<std::string> m_buildingTracks;
    std::array<CacheEntry, kCacheSize> m_cache{};
    std::vector<ListEntry> m_lists;
    std::array<bool, kVoiceCount> m_reserved{};
    int m_musicVolume = 80;
    int m_soundVolume = 80;
    int m_videoVolume = 80;
    uint8_t m_buildingMusicLevel = 3;
    bool m_lowPass = false;
    bool m_ambienceFade = false;
    bool m_musicFade = false;
    uint32_t m_ambienceFadeIn = 0, m_ambienceFadeOut = 0, m_musicFadeIn = 0, m_musicFadeOut = 0;
    uint8_t m_ambiencePercent = 0, m_ambienceCopyPercent = 0, m_musicPercent = 0, m_musicCopyPercent = 0;
    bool m_musicCopyMode = true;
    bool m_interrupted = false;
    bool m_buildingMusicActive = false;

    // The fader thread changes the music stream; every operation that
    // touches it holds this lock, and the thread is joined before the
    // stream is closed anywhere else.
    mutable std::recursive_mutex m_mutex;
    std::thread m_fader;
    std::atomic<bool> m_faderRunning{false};
    std::atomic<bool> m_stopFader{false};
    Clock m_gameClock;
    Clock m_threadClock;
    std::function<void()> m_clearSoundSlots;
};

// The one sound manager, made by the outer loop; null before and after.
extern CSoundManager* g_pSoundManager;
// The open output, for the interface sound list; null when sound is off.
extern HDIGDRIVER g_hDigDriver;

} // namespace velmora
