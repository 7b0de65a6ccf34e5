#include "2DLib/SoundManager.h"

#include "2DLib/ScriptCache.h"
#include "2DLib/SoundEffectList.h"
#include "platform/base/DataFiles.h"
#include "platform/base/System.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {

CSoundManager* g_pSoundManager = nullptr;
HDIGDRIVER g_hDigDriver = nullptr;

namespace {
constexpr int kLetterBell = 6000;
constexpr uint32_t kStreamBuffer = 256000;
constexpr float kBuildingCutoffHz = 400.0f;
constexpr int kNoKey = -1;
} // namespace

CSoundManager::CSoundManager() {
    m_voiceKey.fill(kNoKey);
    m_gameClock = m_threadClock = [] { return timeGetTime(); };
}

CSoundManager::~CSoundManager() {
    JoinFader();
    if (m_driver) Close();
}

void CSoundManager::SetClocks(Clock gameClock, Clock threadClock) {
    if (gameClock) m_gameClock = std::move(gameClock);
    if (threadClock) m_threadClock = std::move(threadClock);
}

int CSoundManager::StreamVolume(int percent, int volume) { return std::clamp(percent * volume / 100, 0, 127); }

void CSoundManager::LoadConfig() {
    std::lock_guard lock(m_mutex);
    m_buildingTracks.clear();
    const uint16_t count = static_cast<uint16_t>(g_ScriptCache.GetInt("Gebaeude", "Titel", 0, kSoundScript));
    for (uint16_t i = 0; i < count; ++i)
        m_buildingTracks.push_back(
            g_ScriptCache.GetString("Gebaeude", "Titel" + std::to_string(i), "", kSoundScript));
    uint8_t level = static_cast<uint8_t>(g_ScriptCache.GetInt("Gebaeude", "m_BMusicVolumeInBuildings", 0, kSoundScript));
    m_buildingMusicLevel = level ? level : 2;
}

void CSoundManager::Startup() {
    std::lock_guard lock(m_mutex);
    AIL_set_redist_directory("./win32");
    if (!AIL_startup()) ShowMessageBox("Velmora", AIL_last_error());
    AIL_set_preference(DIG_USE_WAVEOUT, 0);

    AilPcmFormat format;
    format.rate = 44100;
    format.bits = 16;
    format.channels = 2;
    while (format.rate >= 11025) {
        format.blockAlign = static_cast<uint16_t>(format.channels * format.bits / 8);
        format.bytesPerSecond = format.blockAlign * format.rate;
        HDIGDRIVER driver = nullptr;
        if (AIL_waveOutOpen(&driver, nullptr, -1, &format) == 0) {
            std::string description = "Device: " + AIL_digital_configuration(driver);
            if (AIL_get_preference(DIG_USE_WAVEOUT) == 0 && description.find("Emulated") != std::string::npos) {
                AIL_waveOutClose(driver);
                AIL_set_preference(DIG_USE_WAVEOUT, 1);
                continue;
            }
            m_driver = driver;
            break;
        }
        if (AIL_get_preference(DIG_USE_WAVEOUT) == 0) {
            AIL_set_preference(DIG_USE_WAVEOUT, 1);
            continue;
        }
        format.rate /= 2;
        if (format.rate < 11025 && format.bits == 16) {
            format.bits = 8;
            format.rate = 44100;
        }
    }
    if (!m_driver) return;

    for (auto& v : m_voices) v = AIL_allocate_sample_handle(m_driver);
    g_hDigDriver = m_driver;
    if (!g_pSoundEffectList) g_pSoundEffectList = new CSoundEffectList();

    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER filter = nullptr;
    const char* name = nullptr;
    if (AIL_enumerate_filters(&next, &filter, &name) && name && std::strcmp(name, kLowPassFilterName) == 0 &&
        AIL_open_filter(filter, m_driver))
        m_filter = filter;
}

void CSoundManager::Shutdown() {
    Close();
    AIL_shutdown();
}

void CSoundManager::Close() {
    JoinFader();
    std::lock_guard lock(m_mutex);
    m_samples.clear();
    if (m_driver) {
        for (auto& v : m_voices) {
            if (!v) continue;
            AIL_end_sample(v);
            AIL_release_sample_handle(v);
            v = nullptr;
        }
        for (auto& c : m_cache) {
            AIL_mem_free_lock(c.block);
            c = CacheEntry{};
        }
        for (HSTREAM* s : {&m_ambience, &m_ambienceCopy, &m_music, &m_musicCopy, &m_buildingMusic, &m_interruptStream})
            CloseStream(*s);
        delete g_pSoundEffectList;
        g_pSoundEffectList = nullptr;
        g_hDigDriver = nullptr;
        AIL_waveOutClose(m_driver);
        m_driver = nullptr;
        m_filter = nullptr;
    }
    m_voiceKey.fill(kNoKey);
    m_reserved.fill(false);
    m_lists.clear();
    m_buildingTracks.clear();
    m_ambienceFade = m_musicFade = false;
}

void CSoundManager::LoadSoundList(const char* file, int list) {
    std::lock_guard lock(m_mutex);
    if (!m_driver || !file) return;
    const std::string section = "SoundList" + std::to_string(list);
    const int count = g_ScriptCache.GetInt(section, "Count", -1, file);
    const std::string files = g_ScriptCache.GetString(section, "Files", "", file);
    const std::string ids = g_ScriptCache.GetString(section, "IDs", "", file);
    if (count < 0 || files.empty() || ids.empty()) return;
    // The ids are decimal numbers separated by blanks; a list names exactly
    // as many as its count, and missing ones are not invented.
    const char* p = ids.c_str();
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        long id = std::strtol(p, &end, 10);
        if (end == p) break;
        p = end;
        const std::string sampleSection = "SAMPLE" + std::to_string(id);
        SampleEntry e;
        e.id = static_cast<int>(id);
        e.file = g_ScriptCache.GetString(sampleSection, "SampleFile", "", file);
        e.loudness = static_cast<uint16_t>(g_ScriptCache.GetInt(sampleSection, "Loudness", 100, file));
        std::vector<uint8_t> bytes;
        e.size = !e.file.empty() && ReadDataFile(e.file, bytes) ? static_cast<uint32_t>(bytes.size()) : 0;
        m_samples.push_back(std::move(e));
        ++loaded;
    }
    m_lists.push_back({list, loaded});
}

int CSoundManager::GetSoundListCount(int list) const {
    std::lock_guard lock(m_mutex);
    for (const auto& l : m_lists)
        if (l.list == list) return l.count;
    return 0;
}

const CSoundManager::SampleEntry* CSoundManager::FindSample(int id) const {
    for (const auto& s : m_samples)
        if (s.id == id) return &s;
    return nullptr;
}

HSAMPLE* CSoundManager::PlaySample(int id, bool filtered, bool reserve, int level, int pan, bool prepareOnly,
                                   bool force) {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return nullptr;
    if (!force && (m_interrupted || (m_buildingMusicActive && !m_tutorial))) return nullptr;
    if (level == -1) level = 127;
    if (id == kLetterBell)
        for (int v = 0; v < kVoiceCount; ++v)
            if (m_voiceKey[v] == kLetterBell) {
                if (AIL_sample_status(m_voices[v]) == SMP_PLAYING) return nullptr;
                break;
            }
    if (CountPlayingSamples() >= kVoiceCount) return nullptr;

    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [&](const CacheEntry& c) { return c.id == id; });
    if (cached != m_cache.end()) {
        std::rotate(m_cache.begin(), cached, cached + 1);
    } else {
        const SampleEntry* entry = FindSample(id);
        if (!entry || entry->size == 0) return nullptr;
        std::vector<uint8_t> bytes;
        if (!ReadDataFile(entry->file, bytes) || bytes.size() < entry->size) return nullptr;
        void* block = AIL_mem_alloc_lock(entry->size);
        if (!block) return nullptr;
        std::memcpy(block, bytes.data(), entry->size);
        // The oldest cached sample makes room, unless a voice still needs it.
        const int oldest = m_cache.back().id;
        if (oldest != -1)
            for (int v = 0; v < kVoiceCount; ++v)
                if (m_voiceKey[v] == oldest && (m_reserved[v] || AIL_sample_status(m_voices[v]) == SMP_PLAYING)) {
                    AIL_mem_free_lock(block);
                    return nullptr;
                }
        AIL_mem_free_lock(m_cache.back().block);
        std::rotate(m_cache.begin(), m_cache.end() - 1, m_cache.end());
        m_cache.front() = {id, block};
    }
    if (level == 0) return nullptr;

    int v = 0;
    while (v < kVoiceCount && (m_reserved[v] || AIL_sample_status(m_voices[v]) == SMP_PLAYING)) ++v;
    if (v == kVoiceCount) return nullptr;
    const SampleEntry* entry = FindSample(id);
    HSAMPLE voice = m_voices[v];
    AIL_init_sample(voice);
    m_voiceKey[v] = id;
    const int accepted = AIL_set_named_sample_file(voice, entry ? entry->file.c_str() : "", m_cache.front().block,
                                                   entry ? entry->size : 0, 0);
    if (AIL_sample_pan(voice) != Pan(pan)) AIL_set_sample_pan(voice, Pan(pan));
    if (!prepareOnly) {
        const int loudness = entry ? entry->loudness : 100;
        AIL_set_sample_volume(voice, loudness * (m_soundVolume * level / 127) / 100);
        AIL_start_sample(voice);
        AIL_service_stream(m_ambience, 0);
        AIL_service_stream(m_music, 0);
    }
    if (filtered && m_lowPass && m_filter) {
        AIL_set_sample_processor(voice, 1, m_filter);
        AIL_set_filter_sample_preference(voice, "Cutoff Frequency", &kBuildingCutoffHz);
    }
    if (reserve && accepted) m_reserved[v] = true;
    return &m_voices[v];
}

void CSoundManager::SetSampleVolume(HSAMPLE sample, int level) {
    std::lock_guard lock(m_mutex);
    for (int v = 0; v < kVoiceCount; ++v) {
        if (!sample || m_voices[v] != sample) continue;
        const SampleEntry* e = FindSample(m_voiceKey[v]);
        if (!e) return;
        int volume = std::clamp(e->loudness * (m_soundVolume * level / 127) / 100, 0, 127);
        if (AIL_sample_volume(sample) != volume) AIL_set_sample_volume(sample, volume);
        return;
    }
}

void CSoundManager::SetSamplePan(HSAMPLE sample, int pan) {
    std::lock_guard lock(m_mutex);
    for (int v = 0; v < kVoiceCount; ++v)
        if (sample && m_voices[v] == sample && AIL_sample_pan(sample) != Pan(pan)) AIL_set_sample_pan(sample, Pan(pan));
}

void CSoundManager::ForgetSample(HSAMPLE sample) {
    std::lock_guard lock(m_mutex);
    for (int v = 0; v < kVoiceCount; ++v)
        if (sample && m_voices[v] == sample) m_reserved[v] = false;
}

void CSoundManager::SilenceVoices() {
    if (m_clearSoundSlots) m_clearSoundSlots();
    for (int v = 0; v < kVoiceCount; ++v) {
        if (m_voices[v] && AIL_sample_status(m_voices[v]) == SMP_PLAYING) {
            AIL_stop_sample(m_voices[v]);
            AIL_end_sample(m_voices[v]);
        }
        m_reserved[v] = false;
    }
}

void CSoundManager::StopAllSamples() {
    std::lock_guard lock(m_mutex);
    if (m_driver) SilenceVoices();
}

uint16_t CSoundManager::CountPlayingSamples() const {
    std::lock_guard lock(m_mutex);
    uint16_t n = 0;
    for (HSAMPLE v : m_voices)
        if (v && AIL_sample_status(v) == SMP_PLAYING) ++n;
    return n;
}

bool CSoundManager::IsSample7100Playing() const {
    std::lock_guard lock(m_mutex);
    for (int v = 0; v < kVoiceCount; ++v)
        if (m_voiceKey[v] == 7100) return AIL_sample_status(m_voices[v]) == SMP_PLAYING;
    return false;
}

void CSoundManager::CloseStream(HSTREAM& s) {
    if (!s) return;
    AIL_pause_stream(s, 1);
    AIL_close_stream(s);
    s = nullptr;
}

void CSoundManager::ClearFinishedStreams() {
    for (HSTREAM* s : {&m_music, &m_ambience, &m_buildingMusic})
        if (*s && AIL_stream_status(*s) == SMP_DONE) CloseStream(*s);
}

void CSoundManager::MakeMusicCopy(bool copyMode) {
    CloseStream(m_musicCopy);
    m_musicCopy = m_music;
    m_musicCopyPercent = m_musicPercent;
    m_music = nullptr;
    m_musicFadeOut = m_gameClock();
    m_musicCopyMode = copyMode;
    m_musicFade = true;
}

void CSoundManager::MakeAmbienceCopy() {
    CloseStream(m_ambienceCopy);
    m_ambienceCopy = m_ambience;
    m_ambienceCopyPercent = m_ambiencePercent;
    m_ambience = nullptr;
    m_ambienceFadeOut = m_gameClock();
    m_ambienceFade = true;
}

uint32_t CSoundManager::PlayMusic(const char* file, uint8_t percent, bool exclusive, bool loop, bool force) {
    std::lock_guard lock(m_mutex);
    if (!m_driver || !file) return 0;
    if ((!force && m_musicVolume * percent / 100 == 0) || m_faderRunning || m_buildingMusicActive) return 0;
    JoinFader();
    ClearFinishedStreams();
    if (exclusive) {
        for (HSAMPLE v : m_voices)
            if (v) AIL_end_sample(v);
        if (m_music) MakeMusicCopy(true);
        HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
        if (s) {
            m_music = s;
            m_musicPercent = percent;
            AIL_set_stream_volume(s, StreamVolume(percent, m_musicVolume));
            AIL_start_stream(s);
            if (loop) AIL_set_stream_loop_count(s, 0);
            CloseStream(m_ambience);
            CloseStream(m_ambienceCopy);
            return 0;
        }
    }
    if (m_music) return 0;
    if (m_ambience) MakeAmbienceCopy();
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return 0;
    m_music = s;
    AIL_set_stream_volume(s, 0);
    m_musicPercent = percent;
    m_musicFade = true;
    m_musicFadeIn = m_gameClock();
    AIL_start_stream(s);
    if (loop) AIL_set_stream_loop_count(s, 0);
    int32_t total = 0;
    AIL_stream_ms_position(s, &total, nullptr);
    return static_cast<uint32_t>(total);
}

uint32_t CSoundManager::PlayAmbience(const char* file, uint32_t startMs, uint8_t percent) {
    std::lock_guard lock(m_mutex);
    if (!m_driver || !file || m_buildingMusicActive) return 0;
    ClearFinishedStreams();
    if (m_soundVolume == 0) return 0;
    if (m_ambience) MakeAmbienceCopy();
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return 0;
    m_ambience = s;
    AIL_set_stream_ms_position(s, static_cast<int32_t>(startMs));
    int32_t total = 0;
    AIL_stream_ms_position(s, &total, nullptr);
    // A music stream the fader is taking down stays with the fader.
    if (m_music && !m_faderRunning) MakeMusicCopy(true);
    AIL_set_stream_volume(s, 0);
    m_ambiencePercent = percent;
    m_ambienceFade = true;
    m_ambienceFadeIn = m_gameClock();
    AIL_start_stream(s);
    AIL_set_stream_loop_count(s, 0);
    if (m_lowPass) FilterAmbience(true);
    return total > static_cast<int32_t>(startMs) ? static_cast<uint32_t>(total) - startMs : 0;
}

void CSoundManager::FilterAmbience(bool on) {
    for (HSTREAM s : {m_ambience, m_ambienceCopy}) {
        if (!s) continue;
        HSAMPLE voice = AIL_stream_sample_handle(s);
        if (on && m_filter) {
            AilFilterAttribute attribute, last;
            HPROENUM next = HPROENUM_FIRST;
            while (AIL_enumerate_filter_sample_attributes(m_filter, &next, &attribute)) last = attribute;
            AIL_set_sample_processor(voice, 1, m_filter);
            AIL_set_filter_sample_preference(voice, last.name.c_str(), &kBuildingCutoffHz);
        } else {
            AIL_set_sample_processor(voice, 1, nullptr);
        }
    }
}

void CSoundManager::PlayBuildingMusic(uint16_t track, const char* file) {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return;
    ClearFinishedStreams();
    if (m_buildingMusic && track != kUseFile) return;
    if (track == kUseFile) CloseStream(m_buildingMusic);
    if (m_soundVolume == 0) return;
    const char* name = track == kUseFile ? file : track < m_buildingTracks.size() ? m_buildingTracks[track].c_str() : nullptr;
    HSTREAM s = name && *name ? AIL_open_stream(m_driver, name, kStreamBuffer) : nullptr;
    if (!s) return;
    m_buildingMusic = s;
    AIL_set_stream_volume(s, std::clamp(m_soundVolume, 0, 127));
    if (m_tutorial) FilterAmbience(true);
    if (m_music && !m_faderRunning) MakeMusicCopy(false);
    m_buildingMusicActive = true;
    AIL_start_stream(s);
    AIL_set_stream_loop_count(s, m_tutorial ? 1 : 0);
}

void CSoundManager::StopBuildingMusic() {
    std::lock_guard lock(m_mutex);
    CloseStream(m_buildingMusic);
}

void CSoundManager::SetLowPassFilter(bool on, uint8_t track) {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return;
    m_lowPass = on;
    if (on) {
        FilterAmbience(true);
        SilenceVoices();
        PlayBuildingMusic(track, nullptr);
        return;
    }
    FilterAmbience(false);
    if (!m_music && m_musicCopy) {
        m_music = m_musicCopy;
        m_musicPercent = m_musicCopyPercent;
        m_musicCopy = nullptr;
    }
    if (m_music) {
        m_musicFade = true;
        m_musicFadeIn = m_gameClock();
    }
    if (!m_tutorial) CloseStream(m_buildingMusic);
    m_interrupted = false;
    m_buildingMusicActive = false;
}

void CSoundManager::PlayInterruptStream(const char* file, uint8_t percent) {
    std::lock_guard lock(m_mutex);
    if (!m_driver || !file || m_videoVolume == 0) return;
    const int volume = std::clamp(static_cast<int8_t>(percent) * m_videoVolume / 100, 0, 127);
    SilenceVoices();
    CloseStream(m_musicCopy);
    if (m_music && !m_faderRunning) AIL_pause_stream(m_music, 1);
    if (m_ambience) AIL_pause_stream(m_ambience, 1);
    CloseStream(m_ambienceCopy);
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return;
    CloseStream(m_interruptStream);
    m_interruptStream = s;
    AIL_set_stream_volume(s, volume);
    AIL_start_stream(s);
    m_interrupted = true;
}

void CSoundManager::CheckInterruptDone() {
    std::lock_guard lock(m_mutex);
    if (m_interruptStream && AIL_stream_status(m_interruptStream) == SMP_DONE) ResumeAll();
}

void CSoundManager::ResumeAll() {
    std::lock_guard lock(m_mutex);
    CloseStream(m_interruptStream);
    if (m_music && AIL_stream_status(m_music) == SMP_STOPPED) {
        AIL_set_stream_volume(m_music, 0);
        AIL_pause_stream(m_music, 0);
        m_musicFade = true;
        m_musicFadeIn = m_gameClock();
    }
    if (m_ambience && AIL_stream_status(m_ambience) == SMP_STOPPED) AIL_pause_stream(m_ambience, 0);
    m_interrupted = false;
}

void CSoundManager::FadeOutMusic() {
    std::lock_guard lock(m_mutex);
    if (!m_music || m_faderRunning) return;
    JoinFader();
    m_faderRunning = true;
    const uint32_t start = m_threadClock();
    m_fader = std::thread([this, start] { FadeOutThread(start); });
}

void CSoundManager::JoinFader() {
    if (!m_fader.joinable() || m_fader.get_id() == std::this_thread::get_id()) return;
    m_stopFader = true;
    m_fader.join();
    m_stopFader = false;
}

// Lowers the music from the music volume to silence over about 5000 ms,
// one volume step at a time, then closes it.
void CSoundManager::FadeOutThread(uint32_t start) {
    const int volume = m_musicVolume;
    const uint32_t step = volume ? kFadeMs / static_cast<uint32_t>(volume) : 0;
    int g = 0, shown = -1;
    while (g < volume && !m_stopFader) {
        if (g != shown) {
            std::lock_guard lock(m_mutex);
            if (m_music) AIL_set_stream_volume(m_music, volume - g);
            shown = g;
        }
        // The fade moves one step every few dozen ms: no need to spin.
        SleepMs(1);
        g = step ? static_cast<int>((m_threadClock() - start) / step) : volume;
    }
    std::lock_guard lock(m_mutex);
    CloseStream(m_music);
    m_faderRunning = false;
}

void CSoundManager::UpdateFades() {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return;
    const uint32_t now = m_gameClock();
    auto fadeIn = [&](HSTREAM s, uint8_t percent, int volume, uint32_t& stamp) {
        if (!s) return true;
        const int target = std::min(127, percent * volume / 100);
        const uint32_t step = target ? kFadeMs / static_cast<uint32_t>(target) : kFadeMs;
        const uint32_t n = (now - stamp) / step;
        if (n == 0) return false;
        int next = AIL_stream_volume(s) + static_cast<int>(std::min<uint32_t>(n, 255));
        bool finished = next > target;
        if (finished) next = target;
        AIL_set_stream_volume(s, next);
        stamp = now;
        return finished;
    };
    // The copy sinks to `floor` (0: silence, then it is closed).
    auto fadeOut = [&](HSTREAM& s, uint8_t percent, int volume, uint32_t& stamp, int floor) {
        if (!s) return true;
        const int level = std::min(127, percent * volume / 100);
        const uint32_t step = level ? kFadeMs / static_cast<uint32_t>(level) : kFadeMs;
        const uint32_t n = (now - stamp) / step;
        if (n == 0) return false;
        const int current = AIL_stream_volume(s);
        const int next = current - static_cast<int>(std::min<uint32_t>(n, 255));
        if (floor == 0 && next <= 0) {
            CloseStream(s);
            return true;
        }
        if (floor > 0 && next <= floor) {
            if (current > floor) AIL_set_stream_volume(s, floor);
            stamp = now;
            return true;
        }
        AIL_set_stream_volume(s, next);
        stamp = now;
        return false;
    };
    if (m_ambienceFade) {
        bool inDone = fadeIn(m_ambience, m_ambiencePercent, m_soundVolume, m_ambienceFadeIn);
        bool outDone = fadeOut(m_ambienceCopy, m_ambienceCopyPercent, m_soundVolume, m_ambienceFadeOut, 0);
        m_ambienceFade = !(inDone && outDone);
    }
    if (m_musicFade && !m_faderRunning) {
        bool inDone = fadeIn(m_music, m_musicPercent, m_musicVolume, m_musicFadeIn);
        bool outDone = fadeOut(m_musicCopy, m_musicCopyPercent, m_musicVolume, m_musicFadeOut,
                               m_musicCopyMode ? 0 : m_buildingMusicLevel);
        m_musicFade = !(inDone && outDone);
    }
    if (m_tutorial && m_buildingMusic && AIL_stream_status(m_buildingMusic) == SMP_DONE) CloseStream(m_buildingMusic);
}

void CSoundManager::StopAllStreams() {
    JoinFader();
    std::lock_guard lock(m_mutex);
    CloseStream(m_music);
    CloseStream(m_ambience);
    CloseStream(m_musicCopy);
    CloseStream(m_ambienceCopy);
    m_musicFade = false;
}

bool CSoundManager::HasMusic() {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return false;
    ClearFinishedStreams();
    return m_music != nullptr;
}

int32_t CSoundManager::GetMusicRemainingMs() {
    std::lock_guard lock(m_mutex);
    if (!m_driver) return -1;
    if (!m_music) return 0;
    int32_t total = 0, current = 0;
    AIL_stream_ms_position(m_music, &total, &current);
    return total - current;
}

uint32_t CSoundManager::GetStreamDurationMs(const char* file) {
    std::lock_guard lock(m_mutex);
    if (!m_driver || !file) return 0;
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return 0;
    int32_t total = 0;
    AIL_stream_ms_position(s, &total, nullptr);
    CloseStream(s);
    return static_cast<uint32_t>(std::max(0, total));
}

void CSoundManager::SetMusicVolume(int volume) {
    std::lock_guard lock(m_mutex);
    if (volume == m_musicVolume) return;
    HSTREAM s = m_music ? m_music : m_musicCopy;
    const uint8_t percent = m_music ? m_musicPercent : m_musicCopyPercent;
    if (s && !m_faderRunning) {
        int v = StreamVolume(percent, volume);
        if (AIL_stream_volume(s) != v) AIL_set_stream_volume(s, v);
    }
    m_musicVolume = volume;
}

void CSoundManager::SetVideoVolume(int volume) {
    std::lock_guard lock(m_mutex);
    m_videoVolume = volume;
    if (m_interruptStream && AIL_stream_volume(m_interruptStream) != std::clamp(volume, 0, 127))
        AIL_set_stream_volume(m_interruptStream, std::clamp(volume, 0, 127));
}

void CSoundManager::SetSoundVolume(int volume) {
    std::lock_guard lock(m_mutex);
    for (int v = 0; v < kVoiceCount; ++v) {
        const SampleEntry* e = FindSample(m_voiceKey[v]);
        if (!e || !m_voices[v]) continue;
        const int current = AIL_sample_volume(m_voices[v]);
        int next = (current == 0 || m_soundVolume == 0) ? e->loudness * volume / 100 : current * volume / m_soundVolume;
        next = std::clamp(next, 0, 127);
        if (next != current) AIL_set_sample_volume(m_voices[v], next);
    }
    HSTREAM s = m_ambience ? m_ambience : m_ambienceCopy;
    if (s) AIL_set_stream_volume(s, StreamVolume(m_ambience ? m_ambiencePercent : m_ambienceCopyPercent, volume));
    m_soundVolume = volume;
    if (g_pSoundEffectList) g_pSoundEffectList->SetVolume(volume * 100 / 127);
}

} // namespace velmora
