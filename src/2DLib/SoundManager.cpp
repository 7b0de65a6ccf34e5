/*
 * Plays the game's short sounds on sample voices and its long ones as streams through the AIL
 * library. Startup opens the output, and only after it can LoadSoundList fill the table that turns
 * sample ids into files. PlaySample brings a sample through a small memory cache onto a free
 * voice. Faded streams get a target and a flag when they start, and repeated calls of UpdateFades
 * then move their volume, except that FadeOutMusic hands the music to a thread which closes it.
 * One recursive mutex guards what that thread shares, and it must not be held while StopFader
 * joins the thread.
 */
#include "2DLib/SoundManager.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundEffectList.h"
#include "platform/base/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace velmora {

CSoundManager* g_SoundManager = nullptr;

namespace {

std::function<void()> g_clearSoundSlots;
// Shared by all managers: Startup makes it on the open output, and Close deletes it before that
// output goes.
CSoundEffectList* g_soundEffects = nullptr;

constexpr int kMaxLevel = 127;
// Length of a fade over the whole target volume; dividing it by the target gives the milliseconds
// for one volume unit.
constexpr uint32_t kFadeMs = 5000;
constexpr int kStreamBuffer = 256000;
constexpr int kBellSample = 6000;  // the letter bell never rings twice at once
constexpr int kArchiveOpenFlags = 0x8000;

int Clamp127(int v) { return std::clamp(v, 0, kMaxLevel); }

// A null stream counts as finished, so callers can compare the status without a separate null
// check.
uint32_t StreamStatus(HSTREAM s) { return s ? AIL_stream_status(s) : SMP_DONE; }

void ClearSoundSlots() {
    if (g_clearSoundSlots) g_clearSoundSlots();
}

} // namespace

CSoundEffectList* GetSoundEffectList() { return g_soundEffects; }

CSoundManager::CSoundManager() {
    m_voiceKeys.fill(0);
    m_gameClock = [] { return GetGameClock(); };
    m_timer = [] { return timeGetTime(); };
    m_sleep = [](uint32_t ms) { SleepMs(ms); };
}

CSoundManager::~CSoundManager() {
    StopFader();
    Close();
}

// An empty function leaves the clock in use as it is, so a caller can replace just one of the
// three.
void CSoundManager::SetClocks(std::function<uint32_t()> gameClock, std::function<uint32_t()> timer,
                              std::function<void(uint32_t)> sleep) {
    if (gameClock) m_gameClock = std::move(gameClock);
    if (timer) m_timer = std::move(timer);
    if (sleep) m_sleep = std::move(sleep);
}

void CSoundManager::SetSoundSlotsClearer(std::function<void()> clear) { g_clearSoundSlots = std::move(clear); }

// Close empties the track table, so numbered building tracks need this call again after it. The
// count is cut to 16 bits and the level to 8, and a level of 0 becomes 2, which keeps the music
// under building music from sinking to silence.
void CSoundManager::LoadConfig() {
    m_buildingTracks.clear();
    const int count = static_cast<uint16_t>(g_ScriptCache.GetInt("Gebaeude", "Titel", 0, kSoundScript));
    for (int i = 0; i < count; ++i)
        m_buildingTracks.push_back(g_ScriptCache.GetString("Gebaeude", "Titel" + std::to_string(i), "", kSoundScript));
    const auto level = static_cast<uint8_t>(g_ScriptCache.GetInt("Gebaeude", "m_BMusicVolumeInBuildings", 0, kSoundScript));
    m_buildingMusicLevel = level == 0 ? 2 : level;
}

// Tries 44100, 22050 and 11025 Hz at 16 bits, then the same rates at 8 bits. The first failure or
// emulated device switches the wave-out preference on and repeats the same format; the preference
// then stays on, so at most seven opens are made. If none succeeds, m_driver stays null and the
// other methods see that sound is off.
void CSoundManager::Startup() {
    AIL_set_redist_directory("./win32");
    if (!AIL_startup()) ShowMessageBox("Velmora", AIL_last_error());
    AIL_set_preference(DIG_USE_WAVEOUT, 0);
    AilPcmFormat fmt;
    fmt.channels = 2;
    fmt.rate = 44100;
    fmt.bits = 16;
    while (fmt.rate >= 11025) {
        // Both values follow from rate and bits, so they are worked out again on each pass: 2
        // channels of 16 bits give 4 bytes a block, and at 44100 Hz 176400 bytes a second.
        fmt.blockAlign = static_cast<uint16_t>(fmt.channels * fmt.bits / 8);
        fmt.bytesPerSecond = fmt.blockAlign * fmt.rate;
        HDIGDRIVER driver = nullptr;
        const int opened = AIL_waveOutOpen(&driver, nullptr, -1, &fmt);
        if (opened == kAilNoOutput) break;  // no sound card: no other format will do
        if (opened == 0 && driver) {
            char text[128] = {};
            AIL_digital_configuration(driver, nullptr, nullptr, text);
            // An emulated device is turned down only while wave-out is not yet preferred. It is
            // closed before the retry, and on the second round the same description is accepted,
            // so the loop cannot repeat here for ever.
            if (AIL_get_preference(DIG_USE_WAVEOUT) == 0 && std::strstr(text, "Emulated")) {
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
        fmt.rate /= 2;
        // Halving 11025 gives 5512, which ends the 16-bit round and starts the 8-bit one at full
        // rate. In the 8-bit round the same 5512 ends the loop.
        if (fmt.rate < 11025 && fmt.bits == 16) {
            fmt.bits = 8;
            fmt.rate = 44100;
        }
    }
    if (!m_driver) {
        // One line for the player; the game runs on without sound.
        std::fprintf(stderr, "Sound off: %s.\n", AIL_last_error());
        return;
    }
    for (HSAMPLE& v : m_voices) v = AIL_allocate_sample_handle(m_driver);
    if (!g_soundEffects) g_soundEffects = new CSoundEffectList(m_driver);
    uint32_t next = 0;
    HPROVIDER filter = 0;
    const char* name = nullptr;
    // m_filter is set only once the filter has opened. While it is 0, PlaySample attaches no
    // filter and SetLowPassFilter leaves the ambience streams unmuffled when it is switched on.
    if (AIL_enumerate_filters(&next, &filter, &name) && name && std::strcmp(name, "LowPass Filter") == 0 &&
        AIL_open_filter(filter, m_driver))
        m_filter = filter;
}

// Voices, streams and the driver must be given back while the library is still up, so Close comes
// first.
void CSoundManager::Shutdown() {
    Close();
    AIL_shutdown();
}

// Call this without holding m_mutex: the fader takes that lock for its last step, and joining it
// under the lock would wait for ever. A stopped fader still closes the music stream. The stop flag
// is reset after the join, or the next fade would end at once.
void CSoundManager::StopFader() {
    m_faderStop = true;
    if (m_fader.joinable()) m_fader.join();
    m_faderStop = false;
}

// The order matters: voices end before the cache blocks they play from are freed, and voices,
// streams and the interface sounds go before the driver they were opened on. A second call finds
// no driver and only clears the tables again.
void CSoundManager::Close() {
    StopFader();
    std::lock_guard lock(m_mutex);
    m_samples.clear();
    if (m_driver) {
        for (HSAMPLE& v : m_voices) {
            AIL_end_sample(v);
            AIL_release_sample_handle(v);
            v = nullptr;
        }
        for (CacheEntry& c : m_cache) AIL_mem_free_lock(c.block);
        m_cache.clear();
        for (HSTREAM* s : {&m_ambience, &m_ambienceCopy, &m_music, &m_musicCopy, &m_building, &m_interrupt})
            CloseStream(*s);
        delete g_soundEffects;
        g_soundEffects = nullptr;
        AIL_waveOutClose(m_driver);
        m_driver = nullptr;
    }
    m_lists.clear();
    m_buildingTracks.clear();
    m_ambienceFade = m_musicFade = false;
    m_voiceKeys.fill(0);
    m_reserved.fill(false);
}

// Takes the handle by reference and nulls it, so a closed stream cannot be used or closed twice
// through the same member.
void CSoundManager::CloseStream(HSTREAM& s) {
    if (!s) return;
    AIL_pause_stream(s, 1);
    AIL_close_stream(s);
    s = nullptr;
}

// --- Sample lists and voices ---------------------------------------------

void CSoundManager::LoadSoundList(const char* file, int list) {
    if (!m_driver) return;
    const std::string section = "SoundList" + std::to_string(list);
    // The default of -1 marks a missing section, which is skipped together with lists that name no
    // files or no ids.
    const int count = g_ScriptCache.GetInt(section, "Count", -1, file);
    const std::string files = g_ScriptCache.GetString(section, "Files", "", file);
    const std::string ids = g_ScriptCache.GetString(section, "IDs", "", file);
    if (count < 0 || files.empty() || ids.empty()) return;
    std::istringstream in(ids);
    for (int i = 0; i < count; ++i) {
        std::string field;
        if (!(in >> field)) break;  // fewer ids than the count: the rest are missing
        const int id = std::atoi(field.c_str());
        const std::string sample = "SAMPLE" + std::to_string(id);
        // The size stays 0 if the file cannot be opened here. PlaySample later allocates exactly
        // this many bytes and takes the sample only if the read returns the same number.
        SampleEntry e{id, g_ScriptCache.GetString(sample, "SampleFile", "", file), 0,
                      static_cast<uint16_t>(g_ScriptCache.GetInt(sample, "Loudness", 100, file))};
        CArchiveStream stream;
        if (stream.Open(e.file.c_str())) {
            e.size = stream.GetLength();
            stream.Close();
        }
        (void)kArchiveOpenFlags;
        m_samples.push_back(std::move(e));
    }
    // Records the announced count, not the number of ids read. Loading a list number twice adds a
    // second entry, but GetSoundListCount answers with the first.
    m_lists.emplace_back(list, count);
}

int CSoundManager::GetSoundListCount(int list) const {
    for (const auto& [n, count] : m_lists)
        if (n == list) return count;
    return 0;
}

// The first entry wins when an id occurs twice. The pointer refers into m_samples and holds only
// until LoadSoundList or Close changes that vector.
const CSoundManager::SampleEntry* CSoundManager::FindSample(int id) const {
    for (const SampleEntry& e : m_samples)
        if (e.id == id) return &e;
    return nullptr;
}

int CSoundManager::FindVoice(HSAMPLE s) const {
    // Without an output the voices are null themselves, so a null handle would otherwise match
    // voice 0.
    if (!s) return -1;
    for (int i = 0; i < kVoices; ++i)
        if (m_voices[i] == s) return i;
    return -1;
}

// The level scales the sound volume first, then the loudness applies as a percentage, each step
// rounding down. With volume 80, level 64 and loudness 50: 80 * 64 / 127 = 40, and 50 * 40 / 100 =
// 20.
int CSoundManager::SampleVolume(uint16_t loudness, int level) const {
    return Clamp127(loudness * (m_soundVolume * level / kMaxLevel) / 100);
}

// Gets the image into the front of the cache, then puts it on the first free voice. The result
// points into m_voices, so the handle behind it becomes null at Close; null means that no voice
// was taken. With prepareOnly the voice has its image and pan but is neither given a volume nor
// started.
HSAMPLE* CSoundManager::PlaySample(int id, bool filtered, bool reserve, int level, int pan, bool prepareOnly,
                                   bool force) {
    if (!m_driver) return nullptr;
    // Unless forced, sounds are held back during an interrupt stream and under building music; the
    // tutorial lifts only the second ban.
    if (!force && (m_interrupted || (m_buildingMusic && !m_tutorial))) return nullptr;
    if (level == -1) level = kMaxLevel;
    if (id == kBellSample) {
        for (int i = 0; i < kVoices; ++i)
            if (m_voiceKeys[i] == kBellSample) {
                // A voice keeps its key after the sound has ended, so the key alone does not show
                // that the bell is ringing.
                if (AIL_sample_status(m_voices[i]) == SMP_PLAYING) return nullptr;
                break;
            }
    }
    if (CountPlayingSamples() >= kVoices) return nullptr;

    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [&](const CacheEntry& c) { return c.id == id; });
    if (cached != m_cache.end()) {
        // Moves the hit to the front and shifts the ones before it back: A, B, C with a hit on C
        // becomes C, A, B. The last entry is thus the one unused for longest, and the code below
        // can take the image from the front.
        std::rotate(m_cache.begin(), cached, cached + 1);
    } else {
        const SampleEntry* e = FindSample(id);
        if (!e) return nullptr;
        void* block = AIL_mem_alloc_lock(e->size);
        CArchiveStream stream;
        bool ok = block && stream.Open(e->file.c_str());
        if (ok) ok = stream.Read(block, e->size) == e->size;
        stream.Close();
        if (!ok) {
            AIL_mem_free_lock(block);
            return nullptr;
        }
        if (m_cache.size() >= static_cast<size_t>(kVoices)) {
            // The oldest image must go; not while a voice still plays it.
            const CacheEntry& oldest = m_cache.back();
            // A reserved voice counts as busy even when silent, since its holder may still start
            // it. Only the last entry is considered for removal; if it is busy, the new image is
            // dropped and the request fails.
            for (int i = 0; i < kVoices; ++i)
                if (m_voiceKeys[i] == oldest.id && (m_reserved[i] || AIL_sample_status(m_voices[i]) == SMP_PLAYING)) {
                    AIL_mem_free_lock(block);
                    return nullptr;
                }
            AIL_mem_free_lock(oldest.block);
            m_cache.pop_back();
        }
        m_cache.insert(m_cache.begin(), CacheEntry{id, block, e->size});
    }
    // Level 0 serves as a preload: the image is in the cache by now, but no voice is used.
    if (level == 0) return nullptr;

    int slot = -1;
    for (int i = 0; i < kVoices && slot < 0; ++i)
        if (!m_reserved[i] && AIL_sample_status(m_voices[i]) != SMP_PLAYING) slot = i;
    if (slot < 0) return nullptr;
    HSAMPLE v = m_voices[slot];
    AIL_init_sample(v);
    // The key ties the voice to its sample: the volume setters find the loudness through it, and
    // the cache check above finds the image still in use.
    m_voiceKeys[slot] = id;
    const SampleEntry* e = FindSample(id);
    const CacheEntry& c = m_cache.front();
    const int accepted = AIL_set_named_sample_file(v, e ? e->file.c_str() : "", c.block, c.size, 0);
    // Mirrors the pan within 0 to 127, so 30 becomes 97.
    if (m_swapSpeakers) pan = kMaxLevel - pan;
    if (AIL_sample_pan(v) != pan) AIL_set_sample_pan(v, pan);
    if (!prepareOnly) {
        AIL_set_sample_volume(v, SampleVolume(e ? e->loudness : 100, level));
        AIL_start_sample(v);
        AIL_service_stream(m_ambience, 0);
        AIL_service_stream(m_music, 0);
    }
    if (filtered && m_lowPass && m_filter) {
        AIL_set_sample_processor(v, 1, m_filter);
        const float cutoff = 400.0f;
        AIL_set_filter_sample_preference(v, "Cutoff", &cutoff);
    }
    // A voice that refused the image is left unreserved, so a later call can take it. A
    // reservation lasts until ForgetSample or EndAllVoices clears it.
    if (reserve && accepted) m_reserved[slot] = true;
    return &m_voices[slot];
}

void CSoundManager::SetSampleVolume(HSAMPLE sample, int level) {
    const int i = FindVoice(sample);
    if (i < 0) return;
    const SampleEntry* e = FindSample(m_voiceKeys[i]);
    if (!e) return;
    const int v = SampleVolume(e->loudness, level);
    if (AIL_sample_volume(sample) != v) AIL_set_sample_volume(sample, v);
}

void CSoundManager::SetSamplePan(HSAMPLE sample, int pan) {
    if (FindVoice(sample) < 0) return;
    if (m_swapSpeakers) pan = kMaxLevel - pan;
    if (AIL_sample_pan(sample) != pan) AIL_set_sample_pan(sample, pan);
}

// Gives up the reservation only; a sound still playing runs to its end, and then the voice is free
// for PlaySample.
void CSoundManager::ForgetSample(HSAMPLE sample) {
    const int i = FindVoice(sample);
    if (i >= 0) m_reserved[i] = false;
}

void CSoundManager::EndAllVoices() {
    for (HSAMPLE v : m_voices) {
        if (v && AIL_sample_status(v) == SMP_PLAYING) {
            AIL_stop_sample(v);
            AIL_end_sample(v);
        }
    }
    m_reserved.fill(false);
}

void CSoundManager::StopAllSamples() {
    if (!m_driver) return;
    ClearSoundSlots();
    EndAllVoices();
}

uint16_t CSoundManager::CountPlayingSamples() const {
    uint16_t n = 0;
    for (HSAMPLE v : m_voices)
        if (v && AIL_sample_status(v) == SMP_PLAYING) ++n;
    return n;
}

// The first voice with this key decides. Keys outlast their sounds, hence the question for the
// status.
bool CSoundManager::IsSample7100Playing() const {
    for (int i = 0; i < kVoices; ++i)
        if (m_voiceKeys[i] == 7100) return AIL_sample_status(m_voices[i]) == SMP_PLAYING;
    return false;
}

// --- Streams ---------------------------------------------------------------

void CSoundManager::ClearFinishedStreams() {
    // The mutex is recursive, so the play methods and HasMusic can call this while they hold it.
    std::lock_guard lock(m_mutex);
    // While the fader runs, the music stream is the fader's to close.
    if (!m_faderRunning && m_music && StreamStatus(m_music) == SMP_DONE) CloseStream(m_music);
    if (m_ambience && StreamStatus(m_ambience) == SMP_DONE) CloseStream(m_ambience);
    if (m_building && StreamStatus(m_building) == SMP_DONE) CloseStream(m_building);
}

// Moves the playing stream into the copy slot rather than duplicating it; m_music is null
// afterwards. An earlier copy is closed first, or its handle would be lost. With copyMode true the
// copy fades out and is closed; with false it sinks to m_buildingMusicLevel and stays open for
// SetLowPassFilter to take back. Callers make sure that the fader does not own the music.
void CSoundManager::MakeMusicCopy(bool copyMode) {
    CloseStream(m_musicCopy);
    m_musicCopy = m_music;
    m_music = nullptr;
    m_musicCopyPercent = m_musicPercent;
    m_musicFadeOut = Now();
    m_musicCopyMode = copyMode;
    m_musicFade = true;
}

void CSoundManager::MakeAmbienceCopy() {
    CloseStream(m_ambienceCopy);
    m_ambienceCopy = m_ambience;
    m_ambience = nullptr;
    m_ambienceCopyPercent = m_ambiencePercent;
    m_ambienceFadeOut = Now();
    m_ambienceFade = true;
}

void CSoundManager::SetStreamFilter(HSTREAM s, bool on) {
    if (!s) return;
    HSAMPLE voice = AIL_stream_sample_handle(s);
    AIL_set_sample_processor(voice, 1, on ? m_filter : 0);
    if (on) {
        const float cutoff = 400.0f;
        AIL_set_filter_sample_preference(voice, "Cutoff", &cutoff);
    }
}

// Exclusive music ends the voices and the ambience and starts at its full volume, returning 0.
// Otherwise music starts silent and fades in, running music is left alone, and the result is the
// length in milliseconds. If the exclusive open fails, the code goes on to the second way and
// tries the file again.
uint32_t CSoundManager::PlayMusic(const char* file, uint8_t percent, bool exclusive, bool loop, bool force) {
    if (!m_driver) return 0;
    std::lock_guard lock(m_mutex);
    // Music that would be inaudible is not started unless forced: at volume 80, 1 percent gives 80
    // * 1 / 100 = 0.
    if ((!force && m_musicVolume * percent / 100 == 0) || m_faderRunning || m_buildingMusic) return 0;
    ClearFinishedStreams();
    if (exclusive) {
        for (HSAMPLE v : m_voices) AIL_end_sample(v);
        if (m_music) MakeMusicCopy(true);
        m_music = AIL_open_stream(m_driver, file, kStreamBuffer);
        if (m_music) {
            m_musicPercent = percent;
            AIL_set_stream_volume(m_music, Clamp127(percent * m_musicVolume / 100));
            AIL_start_stream(m_music);
            if (loop) AIL_set_stream_loop_count(m_music, 0);
            CloseStream(m_ambience);
            CloseStream(m_ambienceCopy);
            return 0;
        }
    }
    if (m_music) return 0;
    if (m_ambience && StreamStatus(m_ambience) == SMP_PLAYING) MakeAmbienceCopy();
    m_music = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!m_music) return 0;
    AIL_set_stream_volume(m_music, 0);
    m_musicPercent = percent;
    m_musicFade = true;
    m_musicFadeIn = Now();
    AIL_start_stream(m_music);
    if (loop) AIL_set_stream_loop_count(m_music, 0);
    int total = 0;
    AIL_stream_ms_position(m_music, &total, nullptr);
    return static_cast<uint32_t>(std::max(0, total));
}

uint32_t CSoundManager::PlayAmbience(const char* file, uint32_t startMs, uint8_t percent) {
    if (!m_driver || m_buildingMusic) return 0;
    std::lock_guard lock(m_mutex);
    ClearFinishedStreams();
    if (m_soundVolume == 0) return 0;
    if (m_ambience && StreamStatus(m_ambience) == SMP_PLAYING) MakeAmbienceCopy();
    // The new stream is opened into a local first, so a failure leaves m_ambience untouched from
    // here on. What may still sit there is neither playing nor finished, such as a paused stream,
    // and is closed before being replaced.
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return 0;
    CloseStream(m_ambience);
    m_ambience = s;
    AIL_set_stream_ms_position(s, static_cast<int>(startMs));
    int total = 0;
    AIL_stream_ms_position(s, &total, nullptr);
    // For a file of 60000 ms started at 15000 this is 45000; a start at or past the end gives 0.
    const uint32_t remaining = total > static_cast<int>(startMs) ? static_cast<uint32_t>(total) - startMs : 0;
    if (m_music && !m_faderRunning) MakeMusicCopy(true);
    AIL_set_stream_volume(s, 0);
    m_ambiencePercent = percent;
    m_ambienceFade = true;
    m_ambienceFadeIn = Now();
    AIL_start_stream(s);
    AIL_set_stream_ms_position(s, static_cast<int>(startMs));
    AIL_set_stream_loop_count(s, 0);
    // SetLowPassFilter reaches only the streams open at that moment, so one opened later must get
    // the filter here.
    if (m_lowPass) SetStreamFilter(s, true);
    return remaining;
}

// A numbered track does not disturb a building stream that is still running, while kUseFile
// replaces it. A track number beyond the table gives an empty name, and nothing starts. The volume
// follows the sound setting, not the music setting.
void CSoundManager::PlayBuildingMusic(uint16_t track, const char* file) {
    if (!m_driver) return;
    std::lock_guard lock(m_mutex);
    ClearFinishedStreams();
    if (m_building && track != kUseFile) return;
    if (track == kUseFile) CloseStream(m_building);
    if (m_soundVolume == 0) return;
    std::string name;
    if (track == kUseFile)
        name = file ? file : "";
    else if (track < m_buildingTracks.size())
        name = m_buildingTracks[track];
    m_building = name.empty() ? nullptr : AIL_open_stream(m_driver, name.c_str(), kStreamBuffer);
    if (!m_building) return;
    AIL_set_stream_volume(m_building, Clamp127(m_soundVolume));
    if (m_tutorial) {
        SetStreamFilter(m_ambience, true);
        SetStreamFilter(m_ambienceCopy, true);
    }
    // The music sinks instead of ending, so it can rise again when the building is left.
    if (m_music && !m_faderRunning) MakeMusicCopy(false);
    m_buildingMusic = true;
    AIL_start_stream(m_building);
    // A count of 0 repeats without end; in the tutorial the stream plays once.
    AIL_set_stream_loop_count(m_building, m_tutorial ? 1 : 0);
}

// Leaves m_buildingMusic set, so PlayMusic and PlayAmbience keep returning 0 until
// SetLowPassFilter is switched off.
void CSoundManager::StopBuildingMusic() {
    std::lock_guard lock(m_mutex);
    CloseStream(m_building);
}

// Switching on muffles the ambience, stops the voices and starts the building track. Switching off
// undoes this. The track has only 8 bits, so it can never equal kUseFile.
void CSoundManager::SetLowPassFilter(bool on, uint8_t track) {
    if (!m_driver) return;
    std::lock_guard lock(m_mutex);
    m_lowPass = on;
    if (on) {
        if (m_filter) {
            SetStreamFilter(m_ambience, true);
            SetStreamFilter(m_ambienceCopy, true);
        }
        StopAllSamples();
        PlayBuildingMusic(track, nullptr);
        return;
    }
    SetStreamFilter(m_ambience, false);
    SetStreamFilter(m_ambienceCopy, false);
    // Takes the sunken copy back as the main stream with its own percentage. UpdateFades then
    // raises it from the volume it has now, so there is no jump.
    if (!m_music && m_musicCopy) {
        m_music = m_musicCopy;
        m_musicCopy = nullptr;
        m_musicPercent = m_musicCopyPercent;
    }
    if (m_music) {
        m_musicFade = true;
        m_musicFadeIn = Now();
    }
    if (!m_tutorial) CloseStream(m_building);
    m_interrupted = false;
    m_buildingMusic = false;
}

void CSoundManager::PlayInterruptStream(const char* file, uint8_t percent) {
    if (!m_driver || m_videoVolume == 0) return;
    std::lock_guard lock(m_mutex);
    const int volume = Clamp127(static_cast<int8_t>(percent) * m_videoVolume / 100);
    ClearSoundSlots();
    EndAllVoices();
    // ResumeAll restarts only the main music and ambience, so these are paused while their copies
    // are closed.
    CloseStream(m_musicCopy);
    if (m_music && !m_faderRunning) AIL_pause_stream(m_music, 1);
    if (m_ambience) AIL_pause_stream(m_ambience, 1);
    CloseStream(m_ambienceCopy);
    CloseStream(m_interrupt);
    m_interrupt = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!m_interrupt) return;
    AIL_set_stream_volume(m_interrupt, volume);
    AIL_start_stream(m_interrupt);
    m_interrupted = true;
}

void CSoundManager::CheckInterruptDone() {
    if (!m_driver) return;
    if (m_interrupt && StreamStatus(m_interrupt) == SMP_DONE) ResumeAll();
}

void CSoundManager::ResumeAll() {
    if (!m_driver) return;
    std::lock_guard lock(m_mutex);
    CloseStream(m_interrupt);
    // Only a paused stream is resumed. Music comes back from silence with a fade, whereas ambience
    // continues at the volume it had.
    if (m_music && !m_faderRunning && StreamStatus(m_music) == SMP_STOPPED) {
        AIL_set_stream_volume(m_music, 0);
        AIL_pause_stream(m_music, 0);
        m_musicFade = true;
        m_musicFadeIn = Now();
    }
    if (m_ambience && StreamStatus(m_ambience) == SMP_STOPPED) AIL_pause_stream(m_ambience, 0);
    m_interrupted = false;
}

void CSoundManager::FadeOutMusic() {
    if (!m_driver) return;
    std::lock_guard lock(m_mutex);
    if (!m_music || m_faderRunning) return;
    // Assigning to a std::thread that is still joinable would terminate the program. Joining under
    // the lock does no harm here, because the fader clears m_faderRunning in its last locked step.
    if (m_fader.joinable()) m_fader.join();  // an earlier fade that has ended
    // Set before the thread starts, so other methods leave the music stream to the fader from this
    // point on.
    m_faderRunning = true;
    const uint32_t start = m_timer();
    m_fader = std::thread([this, start] { FaderThread(start); });
}

void CSoundManager::FaderThread(uint32_t start) {
    int volume;
    {
        std::lock_guard lock(m_mutex);
        volume = m_musicVolume;
    }
    // Milliseconds for one volume unit: at volume 80 this is 5000 / 80 = 62, so after 310 ms g is
    // 5 and the stream is set to 75. The volume is read once, so a later change of the setting
    // does not alter a running fade.
    const uint32_t step = volume > 0 ? kFadeMs / static_cast<uint32_t>(volume) : 0;
    int g = 0, shown = -1;
    while (g < volume && !m_faderStop) {
        if (g != shown) {
            // The lock is held only for the volume call and not during the sleep, so the game
            // thread is not blocked for the length of the fade.
            std::lock_guard lock(m_mutex);
            if (m_music) AIL_set_stream_volume(m_music, Clamp127(volume - g));
            shown = g;
        }
        // Sleep between steps instead of spinning.
        m_sleep(1);
        g = step ? static_cast<int>((m_timer() - start) / step) : volume;
    }
    // Reached after a full fade and after a stop alike. Stream and flag change under one lock, so
    // no holder of the lock sees the one without the other.
    std::lock_guard lock(m_mutex);
    CloseStream(m_music);
    m_faderRunning = false;
}

void CSoundManager::UpdateFades() {
    if (!m_driver) return;
    std::lock_guard lock(m_mutex);
    const uint32_t now = Now();
    // A target of 0 would divide by zero, so it gets the whole fade time as its step.
    auto stepMs = [](int target) { return target > 0 ? kFadeMs / static_cast<uint32_t>(target) : kFadeMs; };

    // Raises the stream towards its target and lowers the copy towards its floor, each on its own
    // time stamp. The flag stays set until both are done; a missing stream or copy counts as done.
    auto fadePair = [&](bool& flag, HSTREAM& stream, HSTREAM& copy, uint8_t percent, uint8_t copyPercent,
                        uint32_t& fadeIn, uint32_t& fadeOut, int volume, bool musicPair) {
        if (!flag) return;
        bool streamDone = true, copyDone = true;
        if (stream && !(musicPair && m_faderRunning)) {
            const int target = std::min(kMaxLevel, percent * volume / 100);
            const int current = AIL_stream_volume(stream);
            streamDone = current >= target;
            // Whole volume steps since the last change: with target 80 a step is 62 ms, so 130 ms
            // give 2. The unsigned difference stays right when the clock wraps round.
            const uint32_t n = (now - fadeIn) / stepMs(target);
            if (n > 0 && !streamDone) {
                int v = current + static_cast<int>(std::min<uint32_t>(n, kMaxLevel));
                if (v >= target) {
                    v = target;
                    streamDone = true;
                }
                AIL_set_stream_volume(stream, v);
                // The stamp moves only when the volume did. Frames shorter than a step therefore
                // add up instead of being lost.
                fadeIn = now;
            }
        }
        if (copy) {
            const int level = std::min(kMaxLevel, copyPercent * volume / 100);
            const bool keep = musicPair && !m_musicCopyMode;
            // Under building music the copy stops at this level and stays open; in the other cases
            // it goes to 0 and is closed.
            const int floor = keep ? m_buildingMusicLevel : 0;
            const int current = AIL_stream_volume(copy);
            copyDone = current <= floor;
            const uint32_t n = (now - fadeOut) / stepMs(level);
            if (n > 0 && !copyDone) {
                const int v = current - static_cast<int>(std::min<uint32_t>(n, kMaxLevel));
                if (v <= floor) {
                    copyDone = true;
                    if (keep)
                        AIL_set_stream_volume(copy, floor);
                    else
                        CloseStream(copy);
                } else {
                    AIL_set_stream_volume(copy, v);
                }
                fadeOut = now;
            }
        }
        flag = !(streamDone && copyDone);
    };

    fadePair(m_ambienceFade, m_ambience, m_ambienceCopy, m_ambiencePercent, m_ambienceCopyPercent, m_ambienceFadeIn,
             m_ambienceFadeOut, m_soundVolume, false);
    fadePair(m_musicFade, m_music, m_musicCopy, m_musicPercent, m_musicCopyPercent, m_musicFadeIn, m_musicFadeOut,
             m_musicVolume, true);
    if (m_tutorial && m_building && StreamStatus(m_building) == SMP_DONE) CloseStream(m_building);
}

// The fader is stopped before the lock is taken, as StopFader requires. Building and interrupt
// streams keep playing.
void CSoundManager::StopAllStreams() {
    if (!m_driver) return;
    StopFader();
    std::lock_guard lock(m_mutex);
    CloseStream(m_music);
    CloseStream(m_ambience);
    CloseStream(m_musicCopy);
    CloseStream(m_ambienceCopy);
    m_musicFade = false;
}

bool CSoundManager::HasMusic() {
    if (!m_driver) return false;
    std::lock_guard lock(m_mutex);
    // Drops a stream that has played out, so finished music counts as none.
    ClearFinishedStreams();
    return m_music != nullptr;
}

int CSoundManager::GetMusicRemainingMs() {
    if (!m_driver) return -1;
    std::lock_guard lock(m_mutex);
    if (!m_music) return 0;
    int total = 0, current = 0;
    AIL_stream_ms_position(m_music, &total, &current);
    return total - current;
}

// Opens a stream of its own just to read the length, so nothing that is playing is touched.
uint32_t CSoundManager::GetStreamDurationMs(const char* file) {
    if (!m_driver) return 0;
    HSTREAM s = AIL_open_stream(m_driver, file, kStreamBuffer);
    if (!s) return 0;
    int total = 0;
    AIL_stream_ms_position(s, &total, nullptr);
    CloseStream(s);
    return static_cast<uint32_t>(std::max(0, total));
}

void CSoundManager::SetMusicVolume(int volume) {
    std::lock_guard lock(m_mutex);
    if (volume == m_musicVolume) return;
    if (m_driver) {
        // With no main music, or while the fader lowers it, the new volume goes to the copy
        // instead.
        HSTREAM s = m_music && !m_faderRunning ? m_music : m_musicCopy;
        const int percent = s == m_music ? m_musicPercent : m_musicCopyPercent;
        if (s) {
            const int v = Clamp127(percent * volume / 100);
            if (AIL_stream_volume(s) != v) AIL_set_stream_volume(s, v);
        }
    }
    m_musicVolume = volume;
}

void CSoundManager::SetVideoVolume(int volume) {
    std::lock_guard lock(m_mutex);
    m_videoVolume = volume;
    if (m_interrupt && AIL_stream_volume(m_interrupt) != Clamp127(volume))
        AIL_set_stream_volume(m_interrupt, Clamp127(volume));
}

void CSoundManager::SetSoundVolume(int volume) {
    std::lock_guard lock(m_mutex);
    if (m_driver) {
        for (int i = 0; i < kVoices; ++i) {
            const SampleEntry* e = FindSample(m_voiceKeys[i]);
            if (!e) continue;
            const int current = AIL_sample_volume(m_voices[i]);
            // Scaling the current volume keeps the level a sound was given: 40 under setting 80
            // becomes 30 under 60. From a volume or setting of 0 no ratio can be taken, so the
            // loudness alone decides.
            const int v = (current == 0 || m_soundVolume == 0) ? e->loudness * volume / 100
                                                               : current * volume / m_soundVolume;
            if (Clamp127(v) != current) AIL_set_sample_volume(m_voices[i], Clamp127(v));
        }
        HSTREAM s = m_ambience ? m_ambience : m_ambienceCopy;
        if (s) AIL_set_stream_volume(s, Clamp127((s == m_ambience ? m_ambiencePercent : m_ambienceCopyPercent) * volume / 100));
    }
    // Stored after the loop, which still needs the old setting for its ratio.
    m_soundVolume = volume;
    // The interface sounds take a percentage, so 127 becomes 100 and 80 becomes 62.
    if (g_soundEffects) g_soundEffects->SetVolume(volume * 100 / kMaxLevel);
}

} // namespace velmora
