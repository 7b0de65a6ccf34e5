/*
 * Mixes sampled voices and decoded streams into one buffer of 16-bit frames and hands it to an
 * audio output, SDL by default. The output's thread calls AilMix, which takes the driver's mutex
 * and lets MixLocked add up the voices, then the streams, in float before it scales, clips and
 * stores them. The AIL_ calls work on the other side of that mutex: they change status, position,
 * volume or filter, and the next buffer picks the change up. A driver owns its voices and streams,
 * so it has to be opened before they are made, and closing it frees them all.
 */
#include "platform/audio/Ail.h"

#include "platform/audio/AudioDecode.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace velmora {

namespace {

constexpr float kDefaultCutoff = 400.0f;
constexpr HPROVIDER kLowPassFilter = 1;
constexpr const char* kLowPassName = "LowPass Filter";
constexpr const char* kCutoffAttribute = "Cutoff";
// At 44100 Hz a chunk is about 93 ms of sound, so a stream's decoder can be that far ahead of what
// has been heard.
constexpr size_t kStreamChunkFrames = 4096;

// Guards the last text, the preferences and the factory, while each driver's own mutex guards its
// voices. No function here holds both at once, so there is no lock order to keep.
std::mutex g_globalMutex;
// Holds the reason of a failed open, but after a successful one the description of the output,
// which AIL_digital_configuration prints.
std::string g_lastError;
int g_preferences[64] = {};
AudioOutputFactory g_outputFactory;

// ALSA's library writes its own errors to the terminal, a block for every
// device it fails to open; the one "sound off" line says it all. Its
// handler is set through the loaded library, so that no ALSA is needed to
// build or run the game.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The static initialiser runs the lambda once per process, however many outputs are opened. A
// system without the library simply has no handler to set.
void QuietAlsaLibrary() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
        return true;  // the library stays loaded, and with it the handler
    }();
    (void)done;
}

// The output through SDL2: one device, our mixer in its callback. SDL
// converts whatever format the game asks for, so a refusal is never about the
// format: it means there is no output.
class SdlOutput : public IAudioOutput {
public:
    bool Open(const AilPcmFormat& format, bool primary, std::function<void(int16_t*, size_t)> mix,
              std::string& description) override {
        // Has to come before SDL starts its audio, because probing the devices is when ALSA would
        // print.
        QuietAlsaLibrary();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_failure = SDL_GetError();
            return false;
        }
        // Remembered apart from the device, so that Close gives the subsystem back once even when
        // SDL started but no device opened.
        m_sdlStarted = true;
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(format.rate);
        want.format = AUDIO_S16SYS;  // 8-bit requests are mixed in 16 bits all the same
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        // The mixer and the channel count are set before the device is opened, since Callback uses
        // both from the device's thread.
        m_mix = std::move(mix);
        m_channels = format.channels;
        // The final 0 allows no changes to the requested format, which makes SDL convert to the
        // hardware's format and keeps the callback's frame layout as asked.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            // The error text is copied before Close, whose own SDL calls could replace it.
            m_failure = SDL_GetError();
            Close();
            return false;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        description = std::string(primary ? "SDL " : "SDL fallback ") + (driver ? driver : "audio");
        // SDL opens a device paused; the callback delivers our mix only from here on.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }
    // Can be called repeatedly: the device and the flag are cleared, so the destructor does
    // nothing more after a failed Open or an earlier Close. SDL_CloseAudioDevice waits for a
    // running callback, so the mixer is not called after it returns.
    void Close() override {
        if (m_device) SDL_CloseAudioDevice(m_device);
        m_device = 0;
        if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlStarted = false;
    }
    ~SdlOutput() override { Close(); }
    bool NoOutput(std::string& why) const override {
        why = m_failure;
        return true;
    }

private:
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlOutput*>(user);
        // SDL gives the length in bytes, and a frame takes two bytes per channel: 4096 bytes in
        // stereo are 1024 frames.
        const size_t frames = static_cast<size_t>(len) / (2u * self->m_channels);
        self->m_mix(reinterpret_cast<int16_t*>(stream), frames);
    }
    SDL_AudioDeviceID m_device = 0;
    bool m_sdlStarted = false;
    std::string m_failure;
    int m_channels = 2;
    std::function<void(int16_t*, size_t)> m_mix;
};

// The playing state that samples and streams have in common, so that AddFrame and the volume, pan
// and filter calls serve both.
struct Voice {
    uint32_t status = SMP_DONE;
    int volume = 127;
    int pan = 64;
    bool filtered = false;
    float cutoff = kDefaultCutoff;
    // The filter's memory, its last output per side. It has to survive from one buffer to the
    // next, or each buffer would start with a jump.
    float lowL = 0, lowR = 0;
};

} // namespace

struct AilSample {
    AilDriver* driver = nullptr;
    Voice voice;
    std::shared_ptr<const PcmClip> clip;
    // Position in frames of the clip, not of the output. The fraction is kept because the two
    // rates may differ.
    double pos = 0;
    // Set on the voice embedded in an AilStream. Such a voice is not in the driver's sample list
    // and must not be deleted by itself.
    bool streamVoice = false;
};

struct AilStream {
    AilDriver* driver = nullptr;
    AilSample voice;  // volume, pan, filter and status of the stream
    std::unique_ptr<StreamDecoder> decoder;
    std::vector<float> chunk;
    // The chunk is used up when chunkPos reaches chunkFrames, so setting both to 0 throws the
    // buffered sound away and forces a refill.
    size_t chunkFrames = 0;
    size_t chunkPos = 0;
    double frac = 0;
    uint64_t sourcePos = 0;  // frames of the file already played
    int loopCount = 1;       // 0: for ever
    bool started = false;
};

// The mutex covers the lists, the volume and the captured frames, and also the contents of each
// listed voice and stream. The raw pointers in the lists are owned: they are deleted on release,
// or with the driver.
struct AilDriver {
    AilPcmFormat format;
    std::unique_ptr<IAudioOutput> output;
    std::mutex mutex;
    std::vector<AilSample*> samples;
    std::vector<AilStream*> streams;
    int master = 127;
    size_t captureFrames = 0;
    std::deque<int16_t> captured;
    std::vector<float> mixBuffer;
};

namespace {

// A balance rather than a constant-power pan: the centre leaves both sides at full level and
// moving away only lowers the far side. Pan 32 gives left 1 and right 32/64 = 0.5; pan 127 gives
// left 0 and right 1.
float PanGain(int pan, bool right) {
    pan = std::clamp(pan, 0, 127);
    if (right) return pan >= 64 ? 1.0f : pan / 64.0f;
    return pan <= 64 ? 1.0f : (127 - pan) / 63.0f;
}

// Adds to the output instead of storing, which is how voices are summed. The filter runs before
// volume and pan, so its memory holds the unscaled sound and a volume change takes effect at once.
// The cast is there because the filter memory advances with each frame.
void AddFrame(const Voice& v, float alpha, float& l, float& r, float* out) {
    Voice& mv = const_cast<Voice&>(v);
    if (v.filtered) {
        mv.lowL += alpha * (l - mv.lowL);
        mv.lowR += alpha * (r - mv.lowR);
        l = mv.lowL;
        r = mv.lowR;
    }
    const float gain = v.volume / 127.0f;
    out[0] += l * gain * PanGain(v.pan, false);
    out[1] += r * gain * PanGain(v.pan, true);
}

// The share of the way the one-pole filter moves towards its input per output frame. A cutoff of
// 400 Hz at 44100 Hz gives 1 - exp(-0.057), about 0.055; a higher cutoff brings it nearer to 1,
// which lets more of the treble through.
float FilterAlpha(const Voice& v, uint32_t rate) {
    return 1.0f - std::exp(-2.0f * 3.14159265f * v.cutoff / static_cast<float>(rate));
}

// Resamples by stepping through the clip at the ratio of the rates and blending neighbouring
// frames. A 22050 Hz clip on a 44100 Hz output steps by 0.5, so position 2.5 gives the mean of
// frames 2 and 3.
void MixSample(AilSample& s, uint32_t rate, float* out, size_t count) {
    if (s.voice.status != SMP_PLAYING || !s.clip) return;
    const PcmClip& c = *s.clip;
    const size_t frames = c.Frames();
    const double step = static_cast<double>(c.rate) / rate;
    const float alpha = FilterAlpha(s.voice, rate);
    for (size_t i = 0; i < count; ++i) {
        const size_t idx = static_cast<size_t>(s.pos);
        // Checked before the next line computes frames - 1, which would wrap for an empty clip.
        // The rest of the buffer keeps what the other voices put there.
        if (idx >= frames) {
            s.voice.status = SMP_DONE;
            return;
        }
        // The last frame has no successor and is blended with itself.
        const size_t next = std::min(idx + 1, frames - 1);
        const float t = static_cast<float>(s.pos - static_cast<double>(idx));
        float l, r;
        if (c.channels == 1) {
            l = r = c.samples[idx] + (c.samples[next] - c.samples[idx]) * t;
        } else {
            l = c.samples[2 * idx] + (c.samples[2 * next] - c.samples[2 * idx]) * t;
            r = c.samples[2 * idx + 1] + (c.samples[2 * next + 1] - c.samples[2 * idx + 1]) * t;
        }
        AddFrame(s.voice, alpha, l, r, out + 2 * i);
        s.pos += step;
    }
}

// Fetches the next chunk of a stream; false at its end (after its loops).
bool RefillStream(AilStream& s) {
    StreamDecoder& d = *s.decoder;
    s.chunk.resize(kStreamChunkFrames * static_cast<size_t>(d.Channels()));
    // Two attempts are enough: one that meets the end and one after rewinding. Without the bound,
    // a file that yields no frames would spin here for ever when the loop count is 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        s.chunkFrames = d.Read(s.chunk.data(), kStreamChunkFrames);
        s.chunkPos = 0;
        if (s.chunkFrames > 0) return true;
        // At the end: another round when loops are left.
        if (s.loopCount == 1) return false;
        // The count includes the round being played: 3 goes to 2 and then 1 at the rewinds, and
        // the third end stops the stream. 0 is left alone and so never runs out.
        if (s.loopCount > 1) --s.loopCount;
        if (!d.Seek(0)) return false;
        // The reported position starts again with each round instead of adding the rounds up.
        s.sourcePos = 0;
    }
    return false;
}

// Takes the source frame at or before the position without blending, so a 22050 Hz stream on a
// 44100 Hz output repeats each frame twice. Decoding happens here too, on the thread that mixes
// and under the driver's mutex.
void MixStream(AilStream& s, uint32_t rate, float* out, size_t count) {
    if (s.voice.voice.status != SMP_PLAYING || !s.decoder) return;
    const double step = static_cast<double>(s.decoder->Rate()) / rate;
    const int ch = s.decoder->Channels();
    const float alpha = FilterAlpha(s.voice.voice, rate);
    for (size_t i = 0; i < count; ++i) {
        if (s.chunkPos >= s.chunkFrames && !RefillStream(s)) {
            s.voice.voice.status = SMP_DONE;
            return;
        }
        float l = s.chunk[s.chunkPos * ch];
        float r = ch == 2 ? s.chunk[s.chunkPos * ch + 1] : l;
        AddFrame(s.voice.voice, alpha, l, r, out + 2 * i);
        s.frac += step;
        // Only whole frames move the chunk position; the remainder stays in frac, so rates that do
        // not divide evenly cause no drift.
        const auto whole = static_cast<size_t>(s.frac);
        s.frac -= static_cast<double>(whole);
        s.chunkPos += whole;
        s.sourcePos += whole;
    }
}

// The caller must hold the driver's mutex. The master volume is applied to the sum before
// clipping: two voices adding up to 1.6 clip at full master, but at master 64 they come to about
// 0.81 and pass unharmed.
void MixLocked(AilDriver& d, int16_t* out, size_t count) {
    d.mixBuffer.assign(count * 2, 0.0f);
    for (AilSample* s : d.samples) MixSample(*s, d.format.rate, d.mixBuffer.data(), count);
    for (AilStream* s : d.streams) MixStream(*s, d.format.rate, d.mixBuffer.data(), count);
    const float master = d.master / 127.0f;
    const int channels = d.format.channels;
    for (size_t i = 0; i < count; ++i) {
        const float l = d.mixBuffer[2 * i] * master, r = d.mixBuffer[2 * i + 1] * master;
        // Clamping comes before the conversion, so loud sums flatten at 32767 or -32767 instead of
        // overflowing 16 bits.
        auto toPcm = [](float x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); };
        if (channels == 1) {
            out[i] = toPcm((l + r) * 0.5f);
        } else {
            out[2 * i] = toPcm(l);
            out[2 * i + 1] = toPcm(r);
        }
    }
    if (d.captureFrames) {
        d.captured.insert(d.captured.end(), out, out + count * channels);
        // The limit is given in frames while the queue holds single samples, hence the factor.
        // Dropping from the front keeps the latest sound.
        const size_t keep = d.captureFrames * channels;
        while (d.captured.size() > keep) d.captured.pop_front();
    }
}

// Without a driver it returns a lock that holds nothing, so callers may lock first and test the
// handle afterwards. The mutex is not recursive: a function holding it must not call another one
// that locks the same driver.
std::unique_lock<std::mutex> Lock(AilDriver* d) { return d ? std::unique_lock(d->mutex) : std::unique_lock<std::mutex>(); }

} // namespace

// --- Start-up and output -------------------------------------------------

void AIL_set_redist_directory(const char*) {}
int AIL_startup() { return 1; }
void AIL_shutdown() {}
// The pointer leads into the shared text, so copy it before another open replaces the text.
const char* AIL_last_error() {
    std::lock_guard lock(g_globalMutex);
    return g_lastError.c_str();
}

int AIL_set_preference(unsigned number, int value) {
    std::lock_guard lock(g_globalMutex);
    if (number >= std::size(g_preferences)) return 0;
    // After the swap the parameter holds the old value, which is what gets returned. A number
    // outside the table stores nothing and gives 0.
    std::swap(g_preferences[number], value);
    return value;
}

int AIL_get_preference(unsigned number) {
    std::lock_guard lock(g_globalMutex);
    return number < std::size(g_preferences) ? g_preferences[number] : 0;
}

// Affects later opens only, since a driver keeps the output it was opened with.
AudioOutputFactory AilSetOutputFactory(AudioOutputFactory factory) {
    std::lock_guard lock(g_globalMutex);
    std::swap(g_outputFactory, factory);
    return factory;
}

// The driver is built with its format first and the output opened last, because mixing may begin
// on the device's thread before Open returns. The handle stays null on each failure after the
// first check.
int AIL_waveOutOpen(HDIGDRIVER* driver, void*, int, const AilPcmFormat* format) {
    if (!driver || !format) return -1;
    *driver = nullptr;
    if (format->tag != 1 || format->channels < 1 || format->channels > 2 || format->rate < 8000) return -1;
    AudioOutputFactory factory;
    {
        std::lock_guard lock(g_globalMutex);
        // The factory is copied so that it can run without the global mutex, which
        // AIL_get_preference below also takes.
        factory = g_outputFactory;
    }
    auto d = std::make_unique<AilDriver>();
    d->format = *format;
    d->output = factory ? factory() : std::make_unique<SdlOutput>();
    std::string description;
    AilDriver* raw = d.get();
    const bool primary = AIL_get_preference(DIG_USE_WAVEOUT) == 0;
    if (!d->output || !d->output->Open(*format, primary, [raw](int16_t* out, size_t n) { AilMix(raw, out, n); },
                                       description)) {
        std::string why;
        // A factory that returns nothing counts as no output at all, with no reason to add to the
        // message.
        const bool none = !d->output || d->output->NoOutput(why);
        std::lock_guard lock(g_globalMutex);
        g_lastError = none ? "no audio output" + (why.empty() ? std::string() : " (" + why + ")")
                           : "no audio output for this format";
        return none ? kAilNoOutput : -1;
    }
    *driver = d.release();
    (*driver)->format.blockAlign = static_cast<uint16_t>(format->channels * 2);
    std::lock_guard lock(g_globalMutex);
    g_lastError = description;
    return 0;
}

// Closing the output first is what allows the lists to be freed without the lock. Sample and
// stream handles of this driver are invalid afterwards.
void AIL_waveOutClose(HDIGDRIVER driver) {
    if (!driver) return;
    driver->output->Close();  // the device thread has stopped mixing
    for (AilStream* s : driver->streams) delete s;
    for (AilSample* s : driver->samples) delete s;
    delete driver;
}

void AIL_digital_configuration(HDIGDRIVER driver, int* rate, int* format, char* text) {
    if (!driver) return;
    if (rate) *rate = static_cast<int>(driver->format.rate);
    if (format) *format = driver->format.channels == 2 ? 2 : 0;
    if (text) {
        std::lock_guard lock(g_globalMutex);
        std::snprintf(text, 128, "Device: %s", g_lastError.c_str());
    }
}

void AIL_set_digital_master_volume(HDIGDRIVER driver, int volume) {
    auto lock = Lock(driver);
    if (driver) driver->master = std::clamp(volume, 0, 127);
}

// The mutex is held for the whole buffer, so a voice call made meanwhile waits until that buffer
// is mixed.
void AilMix(HDIGDRIVER driver, int16_t* out, size_t count) {
    if (!driver || !out) return;
    std::lock_guard lock(driver->mutex);
    MixLocked(*driver, out, count);
}

void AilCaptureOutput(HDIGDRIVER driver, size_t frames) {
    auto lock = Lock(driver);
    if (!driver) return;
    driver->captureFrames = frames;
    driver->captured.clear();
}

std::vector<int16_t> AilCapturedOutput(HDIGDRIVER driver) {
    auto lock = Lock(driver);
    if (!driver) return {};
    return {driver->captured.begin(), driver->captured.end()};
}

AilPcmFormat AilDriverFormat(HDIGDRIVER driver) { return driver ? driver->format : AilPcmFormat{}; }

// --- Sample voices -------------------------------------------------------

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver) {
    if (!driver) return nullptr;
    auto lock = Lock(driver);
    auto* s = new AilSample;
    s->driver = driver;
    driver->samples.push_back(s);
    return s;
}

// A stream's voice is ignored because it is a member of its AilStream and goes with
// AIL_close_stream. Others leave the list under the lock before deletion, so the mixer cannot meet
// a freed voice.
void AIL_release_sample_handle(HSAMPLE s) {
    if (!s || s->streamVoice) return;
    AilDriver* d = s->driver;
    auto lock = Lock(d);
    d->samples.erase(std::remove(d->samples.begin(), d->samples.end(), s), d->samples.end());
    delete s;
}

// Puts volume, pan, status and position back to their defaults and detaches the clip, but carries
// the filter switch and its cutoff over.
void AIL_init_sample(HSAMPLE s) {
    if (!s) return;
    auto lock = Lock(s->driver);
    const bool filtered = s->voice.filtered;
    const float cutoff = s->voice.cutoff;
    s->voice = Voice{};
    s->voice.filtered = filtered;
    s->voice.cutoff = cutoff;
    s->clip.reset();
    s->pos = 0;
}

int AIL_set_named_sample_file(HSAMPLE s, const char*, const void* image, uint32_t size, int) {
    if (!s || !image) return 0;
    auto clip = std::make_shared<PcmClip>();
    // Decoded before the lock is taken, so a long image does not hold up the mixer. If decoding
    // fails, the voice keeps its previous clip.
    if (!DecodeWav(static_cast<const uint8_t*>(image), size, *clip)) return 0;
    auto lock = Lock(s->driver);
    s->clip = std::move(clip);
    s->pos = 0;
    s->voice.status = SMP_DONE;
    return 1;
}

int AIL_set_sample_file(HSAMPLE s, const void* image, int block) {
    if (!image) return 0;
    // The RIFF header carries the image's length.
    const auto* p = static_cast<const uint8_t*>(image);
    if (std::memcmp(p, "RIFF", 4) != 0) return 0;
    // The little-endian length at byte 4 leaves out the first 8 bytes, so a stored 2084 means an
    // image of 2092 bytes. The memory must really hold that much.
    const uint32_t size = (p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24)) + 8;
    return AIL_set_named_sample_file(s, "", image, size, block);
}

// Plays from the beginning each time, also when the voice is already playing or was stopped.
// Without a clip nothing happens, which includes the voice of a stream.
void AIL_start_sample(HSAMPLE s) {
    if (!s) return;
    auto lock = Lock(s->driver);
    if (!s->clip) return;
    s->pos = 0;
    s->voice.status = SMP_PLAYING;
}

void AIL_stop_sample(HSAMPLE s) {
    if (!s) return;
    auto lock = Lock(s->driver);
    if (s->voice.status == SMP_PLAYING) s->voice.status = SMP_STOPPED;
}

// Unlike a stop, this sets the voice to done from whatever state it was in; on a stream's voice,
// AIL_pause_stream can then no longer resume it.
void AIL_end_sample(HSAMPLE s) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->voice.status = SMP_DONE;
}

uint32_t AIL_sample_status(HSAMPLE s) {
    if (!s) return SMP_DONE;
    auto lock = Lock(s->driver);
    return s->voice.status;
}

int AIL_sample_volume(HSAMPLE s) {
    if (!s) return 0;
    auto lock = Lock(s->driver);
    return s->voice.volume;
}

void AIL_set_sample_volume(HSAMPLE s, int volume) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->voice.volume = std::clamp(volume, 0, 127);
}

int AIL_sample_pan(HSAMPLE s) {
    if (!s) return 64;
    auto lock = Lock(s->driver);
    return s->voice.pan;
}

void AIL_set_sample_pan(HSAMPLE s, int pan) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->voice.pan = std::clamp(pan, 0, 127);
}

void AIL_sample_ms_position(HSAMPLE s, int* total, int* current) {
    if (total) *total = 0;
    if (current) *current = 0;
    if (!s) return;
    auto lock = Lock(s->driver);
    if (!s->clip || s->clip->rate <= 0) return;
    // Computed in 64 bits, because frames times 1000 would overflow 32 bits after some 97 seconds
    // at 44100 Hz.
    const uint64_t rate = static_cast<uint64_t>(s->clip->rate);
    const uint64_t frames = s->clip->Frames();
    // The position may step beyond the last frame before the voice is marked done, so it is capped
    // at the length.
    const uint64_t played = std::min(frames, static_cast<uint64_t>(s->pos));
    if (total) *total = static_cast<int>((frames * 1000 + rate / 2) / rate);
    if (current) *current = static_cast<int>((played * 1000 + rate / 2) / rate);
}

// Asks for at least one byte, since malloc(0) may return null and AIL_file_read would take an
// empty file for a failure.
void* AIL_mem_alloc_lock(uint32_t size) { return std::malloc(size ? size : 1); }
void AIL_mem_free_lock(void* p) { std::free(p); }

void* AIL_file_read(const char* file, uint32_t* size) {
    std::vector<unsigned char> bytes;
    if (!file || !ReadWholeFile(file, bytes) || bytes.size() > 0xFFFFFFFFu) return nullptr;
    void* p = AIL_mem_alloc_lock(static_cast<uint32_t>(bytes.size()));
    if (!p) return nullptr;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    if (size) *size = static_cast<uint32_t>(bytes.size());
    return p;
}

// --- Streams -------------------------------------------------------------

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* file, int) {
    if (!driver || !file) return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(file, bytes)) return nullptr;
    auto decoder = OpenStreamDecoder(std::move(bytes));
    if (!decoder) return nullptr;
    auto* s = new AilStream;
    s->driver = driver;
    s->voice.driver = driver;
    s->voice.streamVoice = true;
    s->voice.voice.status = SMP_STOPPED;
    s->decoder = std::move(decoder);
    auto lock = Lock(driver);
    driver->streams.push_back(s);
    return s;
}

void AIL_close_stream(HSTREAM s) {
    if (!s) return;
    AilDriver* d = s->driver;
    auto lock = Lock(d);
    d->streams.erase(std::remove(d->streams.begin(), d->streams.end(), s), d->streams.end());
    delete s;
}

// Rewinds to the beginning, so a position set earlier is lost: set it after this call, or begin
// with AIL_pause_stream(s, 0), which keeps it.
void AIL_start_stream(HSTREAM s) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->decoder->Seek(0);
    s->sourcePos = 0;
    s->chunkFrames = s->chunkPos = 0;
    s->voice.voice.status = SMP_PLAYING;
    s->started = true;
}

void AIL_pause_stream(HSTREAM s, int onoff) {
    if (!s) return;
    auto lock = Lock(s->driver);
    // Each direction acts on one state only, so resuming does not revive a stream that has
    // finished.
    if (onoff && s->voice.voice.status == SMP_PLAYING) s->voice.voice.status = SMP_STOPPED;
    if (!onoff && s->voice.voice.status == SMP_STOPPED) s->voice.voice.status = SMP_PLAYING;
}

uint32_t AIL_stream_status(HSTREAM s) {
    if (!s) return SMP_DONE;
    auto lock = Lock(s->driver);
    return s->voice.voice.status;
}

// No lock is taken here because the sample call locks the same driver's mutex itself.
int AIL_stream_volume(HSTREAM s) { return s ? AIL_sample_volume(&s->voice) : 0; }
void AIL_set_stream_volume(HSTREAM s, int volume) {
    if (s) AIL_set_sample_volume(&s->voice, volume);
}

void AIL_set_stream_loop_count(HSTREAM s, int count) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->loopCount = std::max(0, count);
}

// Reports frames already mixed, not those decoded ahead. With a null handle the outputs are left
// untouched, whereas AIL_sample_ms_position sets them to 0.
void AIL_stream_ms_position(HSTREAM s, int* total, int* current) {
    if (!s) return;
    auto lock = Lock(s->driver);
    const uint64_t rate = static_cast<uint64_t>(s->decoder->Rate());
    // Rounded to the nearest millisecond, so that a position set is read back.
    if (total) *total = static_cast<int>((s->decoder->TotalFrames() * 1000 + rate / 2) / rate);
    if (current) *current = static_cast<int>((s->sourcePos * 1000 + rate / 2) / rate);
}

void AIL_set_stream_ms_position(HSTREAM s, int ms) {
    if (!s) return;
    auto lock = Lock(s->driver);
    // Rounds down to a frame: 1 ms at 44100 Hz is frame 44, which reads back as 0.998 ms and is
    // rounded to 1. Negative times count as 0.
    const uint64_t frame = static_cast<uint64_t>(std::max(0, ms)) * static_cast<uint64_t>(s->decoder->Rate()) / 1000;
    if (s->decoder->Seek(std::min(frame, s->decoder->TotalFrames()))) {
        s->sourcePos = std::min(frame, s->decoder->TotalFrames());
        // Drops the sound decoded at the old place, which would otherwise be heard before the new
        // position. When the seek fails, position and buffer stay as they were.
        s->chunkFrames = s->chunkPos = 0;
    }
}

// Nothing to do, because MixStream refills a stream as it runs dry.
void AIL_service_stream(HSTREAM, int) {}

// The handle points into the stream and is valid until AIL_close_stream.
HSAMPLE AIL_stream_sample_handle(HSTREAM s) { return s ? &s->voice : nullptr; }

// --- Filters -------------------------------------------------------------

int AIL_enumerate_filters(uint32_t* next, HPROVIDER* dest, const char** name) {
    // The caller starts with *next at 0 and repeats until 0 comes back: the first call yields the
    // one filter and sets *next to 1, the second ends the list.
    if (!next || *next != 0) return 0;
    *next = 1;
    if (dest) *dest = kLowPassFilter;
    if (name) *name = kLowPassName;
    return 1;
}

int AIL_open_filter(HPROVIDER filter, HDIGDRIVER driver) { return filter == kLowPassFilter && driver ? 1 : 0; }

int AIL_enumerate_filter_sample_attributes(HPROVIDER filter, uint32_t* next, const char** name) {
    if (filter != kLowPassFilter || !next || *next != 0) return 0;
    *next = 1;
    if (name) *name = kCutoffAttribute;
    return 1;
}

// A provider other than the low-pass one, 0 included, switches the filter off. Clearing the memory
// keeps remnants of earlier sound out of the first filtered frames, while the cutoff is kept.
void AIL_set_sample_processor(HSAMPLE s, int, HPROVIDER filter) {
    if (!s) return;
    auto lock = Lock(s->driver);
    s->voice.filtered = filter == kLowPassFilter;
    s->voice.lowL = s->voice.lowR = 0;
}

void AIL_set_filter_sample_preference(HSAMPLE s, const char* name, const void* value) {
    if (!s || !name || !value || std::strcmp(name, kCutoffAttribute) != 0) return;
    auto lock = Lock(s->driver);
    // The value must point to a float. A new cutoff works from the next buffer on, as the mixer
    // computes its factor once per buffer.
    s->voice.cutoff = std::clamp(*static_cast<const float*>(value), 20.0f, 20000.0f);
}

} // namespace velmora
