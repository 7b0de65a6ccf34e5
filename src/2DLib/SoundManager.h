#pragma once
// The one owner of sound output: 20 sample voices for short sounds from the
// sample lists of "scripts/sound.ini", and six streams: music and ambience
// (each with a fading copy), building music and the interrupt stream. Streams
// cross-fade on the game clock every frame; the music sinks under building
// music and pauses around an interrupt; a fader thread lowers the music to
// silence while a game is being set up.
//
// Without an output every operation does nothing and returns 0, except
// GetMusicRemainingMs (-1).
//
// Other parts of the game call: PlaySample (id, filtered, reserve, level, pan,
// prepare only, force) for positioned sounds (a caller that wants a random
// sound of a list plays list id + a draw modulo FindListSample), FindListSample
// (= GetSoundListCount) for the size of a list, PlayBuildingStream
// (= PlayAmbience) for ambience streams, PlayTitleMusic / StopTitleMusic
// (= PlayBuildingMusic / StopBuildingMusic) for building tracks and spoken
// tutorial texts.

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

class CSoundEffectList;

class CSoundManager {
public:
    static constexpr int kVoices = 20;
    static constexpr uint16_t kUseFile = 0xFFFF;
    static constexpr const char* kSoundScript = "scripts/sound.ini";

    CSoundManager();
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    void LoadConfig();
    void Startup();
    void Shutdown();
    void Close();
    bool IsSoundOn() const { return m_driver != nullptr; }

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
    void UpdateFades();
    void StopAllStreams();
    bool HasMusic();
    int GetMusicRemainingMs();
    uint32_t GetStreamDurationMs(const char* file);

    // The names other subsystems use for the same operations.
    int FindListSample(int list) const { return GetSoundListCount(list); }
    uint32_t PlayBuildingStream(const char* file, uint32_t startMs, uint8_t percent) {
        return PlayAmbience(file, startMs, percent);
    }
    void PlayTitleMusic(uint16_t track, const char* file, int = 0) { PlayBuildingMusic(track, file); }
    void StopTitleMusic() { StopBuildingMusic(); }

    void SetMusicVolume(int volume);
    void SetSoundVolume(int volume);
    void SetVideoVolume(int volume);
    int GetMusicVolume() const { return m_musicVolume; }
    int GetSoundVolume() const { return m_soundVolume; }
    int GetVideoVolume() const { return m_videoVolume; }

    bool m_swapSpeakers = false;  // every pan mirrored (the options set it)
    bool m_tutorial = false;      // the in-game tutorial window exists

    // What the screens and tests look at.
    HSTREAM GetMusicStream() const { return m_music; }
    HSTREAM GetMusicCopy() const { return m_musicCopy; }
    HSTREAM GetAmbienceStream() const { return m_ambience; }
    HSTREAM GetAmbienceCopy() const { return m_ambienceCopy; }
    HSTREAM GetBuildingStream() const { return m_building; }
    HSTREAM GetInterruptStream() const { return m_interrupt; }
    HDIGDRIVER GetDriver() const { return m_driver; }
    HSAMPLE GetVoice(int i) const { return m_voices[i]; }
    int GetVoiceKey(int i) const { return m_voiceKeys[i]; }
    bool IsFaderRunning() const { return m_faderRunning.load(); }
    uint8_t GetBuildingMusicLevel() const { return m_buildingMusicLevel; }
    bool IsBuildingMusicActive() const { return m_buildingMusic; }
    bool IsInterrupted() const { return m_interrupted; }
    // Whether the outside sounds are muffled for a building's inside.
    bool IsLowPassFilterOn() const { return m_lowPass; }

    // The game clock that times the fades, and the millisecond timer and sleep
    // of the fader thread (tests install fakes).
    void SetClocks(std::function<uint32_t()> gameClock, std::function<uint32_t()> timer,
                   std::function<void(uint32_t)> sleep);
    // Empties the town view's sound slots before every voice is stopped, so
    // that it keeps no voice of ours. The town view installs it.
    static void SetSoundSlotsClearer(std::function<void()> clear);

private:
    struct SampleEntry {
        int id;
        std::string file;
        uint32_t size;
        uint16_t loudness;
    };
    struct CacheEntry {
        int id;
        void* block;
        uint32_t size;
    };

    const SampleEntry* FindSample(int id) const;
    int FindVoice(HSAMPLE s) const;
    int SampleVolume(uint16_t loudness, int level) const;
    void ClearFinishedStreams();
    void CloseStream(HSTREAM& s);
    void MakeMusicCopy(bool copyMode);
    void MakeAmbienceCopy();
    void SetStreamFilter(HSTREAM s, bool on);
    void EndAllVoices();
    void StopFader();
    void FaderThread(uint32_t start);
    uint32_t Now() const { return m_gameClock(); }

    HSTREAM m_ambience = nullptr, m_ambienceCopy = nullptr, m_music = nullptr, m_musicCopy = nullptr;
    HSTREAM m_building = nullptr, m_interrupt = nullptr;
    std::array<HSAMPLE, kVoices> m_voices{};
    HDIGDRIVER m_driver = nullptr;
    HPROVIDER m_filter = 0;
    std::vector<SampleEntry> m_samples;
    std::array<int, kVoices> m_voiceKeys{};
    std::vector<std::string> m_buildingTracks;
    std::vector<CacheEntry> m_cache;  // newest first, at most kVoices
    std::vector<std::pair<int, int>> m_lists;  // {list number, sample count}
    std::array<bool, kVoices> m_reserved{};
    int m_musicVolume = 80, m_soundVolume = 80, m_videoVolume = 80;
    uint8_t m_buildingMusicLevel = 3;
    bool m_lowPass = false;
    bool m_ambienceFade = false, m_musicFade = false;
    uint32_t m_ambienceFadeIn = 0, m_ambienceFadeOut = 0, m_musicFadeIn = 0, m_musicFadeOut = 0;
    uint8_t m_ambiencePercent = 0, m_ambienceCopyPercent = 0, m_musicPercent = 0, m_musicCopyPercent = 0;
    bool m_musicCopyMode = true;
    bool m_interrupted = false;
    bool m_buildingMusic = false;

    // The music stream is shared with the fader thread: every use of it and of
    // the fader fields is under this lock.
    mutable std::recursive_mutex m_mutex;
    std::thread m_fader;
    std::atomic<bool> m_faderRunning{false};
    std::atomic<bool> m_faderStop{false};
    std::function<uint32_t()> m_gameClock;
    std::function<uint32_t()> m_timer;
    std::function<void(uint32_t)> m_sleep;
};

extern CSoundManager* g_SoundManager;
// The interface sound list the manager made when its output opened (none
// while sound is off); the options set its master volume through it.
CSoundEffectList* GetSoundEffectList();

} // namespace velmora
