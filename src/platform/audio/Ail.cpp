#include "platform/audio/Ail.h"

#include "platform/audio/PcmDecode.h"
#include "platform/base/DataFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velmora {

std::unique_ptr<IAudioDevice> MakeSdlAudioDevice();

struct AilSample {
    AilDriver* driver = nullptr;
    std::shared_ptr<const PcmSound> sound;
    uint64_t pos = 0; // source frames, 32.32 fixed point
    int status = SMP_DONE;
    int volume = 127;
    int pan = 64;
    bool filtered = false;
    float cutoff = 400.0f;
    float lowL = 0, lowR = 0;
};

struct AilStream {
    AilDriver* driver = nullptr;
    std::shared_ptr<const PcmSound> sound;
    AilSample voice; // volume, filter and position live here
    int loopCount = 1;
    int loopsDone = 0;
    bool started = false;
    bool paused = false;
    bool done = false;
};

struct AilDriver {
    AilPcmFormat format;
    std::unique_ptr<IAudioDevice> device;
    std::vector<std::unique_ptr<AilSample>> samples;
    std::vector<std::unique_ptr<AilStream>> streams;
    std::string description;
    int master = 127;
    std::vector<int16_t> lastMix;
    std::vector<int32_t> accum;
};

struct AilFilter {
    std::string name = kLowPassFilterName;
};

namespace {

std::recursive_mutex g_mutex;
std::vector<std::unique_ptr<AilDriver>> g_drivers;
AudioDeviceFactory g_factory;
std::string g_lastError;
int g_preferences[64] = {};
bool g_started = false;
AilFilter g_lowPass;

int Clamp127(int v) { return std::clamp(v, 0, 127); }

bool Alive(const AilDriver* d) {
    for (const auto& p : g_drivers)
        if (p.get() == d) return true;
    return false;
}

bool Alive(const AilSample* s) {
    if (!s) return false;
    for (const auto& d : g_drivers) {
        for (const auto& p : d->samples)
            if (p.get() == s) return true;
        for (const auto& st : d->streams)
            if (&st->voice == s) return true;
    }
    return false;
}

bool Alive(const AilStream* s) {
    if (!s) return false;
    for (const auto& d : g_drivers)
        for (const auto& p : d->streams)
            if (p.get() == s) return true;
    return false;
}

// Mixes up to `frames` frames of a voice into `acc`; returns how many frames
// it produced (fewer when it reached the end of its sound).
int MixVoice(const AilDriver& d, AilSample& v, int32_t* acc, int frames, float gain) {
    const PcmSound& snd = *v.sound;
    const size_t total = snd.Frames();
    if (total == 0) return 0;
    const uint64_t step = (static_cast<uint64_t>(snd.rate) << 32) / d.format.rate;
    const float panL = std::min(1.0f, (127 - v.pan) / 63.5f), panR = std::min(1.0f, v.pan / 63.5f);
    const float alpha = 1.0f - std::exp(-2.0f * 3.14159265f * v.cutoff / static_cast<float>(d.format.rate));
    const int outCh = d.format.channels;
    for (int f = 0; f < frames; ++f) {
        size_t i = static_cast<size_t>(v.pos >> 32);
        if (i >= total) return f;
        float frac = static_cast<float>(v.pos & 0xFFFFFFFFu) / 4294967296.0f;
        size_t j = i + 1 < total ? i + 1 : i;
        float l, r;
        if (snd.channels == 2) {
            l = snd.data[2 * i] + (snd.data[2 * j] - snd.data[2 * i]) * frac;
            r = snd.data[2 * i + 1] + (snd.data[2 * j + 1] - snd.data[2 * i + 1]) * frac;
        } else {
            l = r = snd.data[i] + (snd.data[j] - snd.data[i]) * frac;
        }
        if (v.filtered) {
            v.lowL += alpha * (l - v.lowL);
            v.lowR += alpha * (r - v.lowR);
            l = v.lowL;
            r = v.lowR;
        }
        l *= gain * panL;
        r *= gain * panR;
        if (outCh == 2) {
            acc[2 * f] += static_cast<int32_t>(l);
            acc[2 * f + 1] += static_cast<int32_t>(r);
        } else {
            acc[f] += static_cast<int32_t>((l + r) * 0.5f);
        }
        v.pos += step;
    }
    return frames;
}

} // namespace

void AilSetDeviceFactory(AudioDeviceFactory factory) {
    std::lock_guard lock(g_mutex);
    g_factory = std::move(factory);
}

void AilMix(HDIGDRIVER d, uint8_t* out, int frames) {
    std::lock_guard lock(g_mutex);
    const int ch = d && Alive(d) ? d->format.channels : 2;
    const int bytes = d && Alive(d) ? d->format.bits / 8 : 2;
    if (!d || !Alive(d) || frames <= 0) {
        if (out && frames > 0) std::memset(out, bytes == 1 ? 0x80 : 0, static_cast<size_t>(frames) * ch * bytes);
        return;
    }
    d->accum.assign(static_cast<size_t>(frames) * ch, 0);
    const float master = d->master / 127.0f;
    for (auto& s : d->samples) {
        if (s->status != SMP_PLAYING || !s->sound) continue;
        if (MixVoice(*d, *s, d->accum.data(), frames, master * s->volume / 127.0f) < frames) s->status = SMP_DONE;
    }
    for (auto& st : d->streams) {
        if (!st->started || st->paused || st->done || !st->sound) continue;
        // A stream that ends inside the block starts over for the rest of it
        // while it has loops left.
        int done = 0;
        while (done < frames) {
            done += MixVoice(*d, st->voice, d->accum.data() + static_cast<size_t>(done) * ch, frames - done,
                             master * st->voice.volume / 127.0f);
            if (done >= frames) break;
            ++st->loopsDone;
            if (st->loopCount != 0 && st->loopsDone >= st->loopCount) {
                st->done = true;
                break;
            }
            st->voice.pos = 0;
        }
    }
    d->lastMix.resize(d->accum.size());
    for (size_t k = 0; k < d->accum.size(); ++k) {
        int32_t v = std::clamp(d->accum[k], -32768, 32767);
        d->lastMix[k] = static_cast<int16_t>(v);
        if (!out) continue;
        if (bytes == 2) {
            out[2 * k] = static_cast<uint8_t>(v & 0xFF);
            out[2 * k + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        } else {
            out[k] = static_cast<uint8_t>((v >> 8) + 128);
        }
    }
}

std::vector<int16_t> AilLastMix(HDIGDRIVER d) {
    std::lock_guard lock(g_mutex);
    return d && Alive(d) ? d->lastMix : std::vector<int16_t>{};
}

// The library needs no plug-ins: the folder it is told about is not used.
void AIL_set_redist_directory(const char*) {}

int AIL_startup() {
    std::lock_guard lock(g_mutex);
    g_started = true;
    g_lastError.clear();
    return 1;
}

void AIL_shutdown() {
    std::vector<std::unique_ptr<AilDriver>> drivers;
    {
        std::lock_guard lock(g_mutex);
        drivers.swap(g_drivers);
        g_started = false;
    }
    for (auto& d : drivers)
        if (d->device) d->device->Close();
}

const char* AIL_last_error() { return g_lastError.c_str(); }

int AIL_set_preference(uint32_t number, int value) {
    std::lock_guard lock(g_mutex);
    if (number >= 64) return 0;
    int old = g_preferences[number];
    g_preferences[number] = value;
    return old;
}

int AIL_get_preference(uint32_t number) {
    std::lock_guard lock(g_mutex);
    return number < 64 ? g_preferences[number] : 0;
}

int AIL_waveOutOpen(HDIGDRIVER* driver, void*, int, const AilPcmFormat* format) {
    if (!driver || !format) return -1;
    *driver = nullptr;
    if (format->tag != 1 || (format->channels != 1 && format->channels != 2) ||
        (format->bits != 8 && format->bits != 16) || format->rate < 8000) {
        g_lastError = "unsupported output format";
        return -1;
    }
    auto d = std::make_unique<AilDriver>();
    d->format = *format;
    AudioDeviceFactory factory;
    {
        std::lock_guard lock(g_mutex);
        factory = g_factory;
        // Registered before the device opens: its thread may mix at once.
        g_drivers.push_back(std::move(d));
        *driver = g_drivers.back().get();
    }
    auto device = factory ? factory() : MakeSdlAudioDevice();
    std::string description;
    bool opened = device && device->Open(*driver, *format, description);
    std::lock_guard lock(g_mutex);
    if (!opened) {
        g_lastError = "the sound output could not be opened";
        g_drivers.erase(std::remove_if(g_drivers.begin(), g_drivers.end(),
                                       [&](const auto& p) { return p.get() == *driver; }),
                        g_drivers.end());
        *driver = nullptr;
        return -1;
    }
    (*driver)->device = std::move(device);
    (*driver)->description = description;
    return 0;
}

void AIL_waveOutClose(HDIGDRIVER d) {
    std::unique_ptr<IAudioDevice> device;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(d)) return;
        device = std::move(d->device);
    }
    // Closing waits for the device thread, which takes the lock to mix.
    if (device) device->Close();
    std::lock_guard lock(g_mutex);
    g_drivers.erase(std::remove_if(g_drivers.begin(), g_drivers.end(), [&](const auto& p) { return p.get() == d; }),
                    g_drivers.end());
}

std::string AIL_digital_configuration(HDIGDRIVER d) {
    std::lock_guard lock(g_mutex);
    return Alive(d) ? d->description : std::string();
}

void AIL_set_digital_master_volume(HDIGDRIVER d, int volume) {
    std::lock_guard lock(g_mutex);
    if (Alive(d)) d->master = Clamp127(volume);
}

int AIL_digital_master_volume(HDIGDRIVER d) {
    std::lock_guard lock(g_mutex);
    return Alive(d) ? d->master : 0;
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER d) {
    std::lock_guard lock(g_mutex);
    if (!Alive(d)) return nullptr;
    d->samples.push_back(std::make_unique<AilSample>());
    d->samples.back()->driver = d;
    return d->samples.back().get();
}

void AIL_release_sample_handle(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    auto& v = s->driver->samples;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == s; }), v.end());
}

void AIL_init_sample(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    AilDriver* d = s->driver;
    *s = AilSample{};
    s->driver = d;
}

int AIL_set_sample_file(HSAMPLE s, const void* image, int) {
    return AIL_set_named_sample_file(s, "", image, 0xFFFFFFFFu, 1);
}

int AIL_set_named_sample_file(HSAMPLE s, const char*, const void* image, uint32_t size, int) {
    if (!image) return 0;
    auto bytes = static_cast<const uint8_t*>(image);
    // Without a size the RIFF header gives it (and is then trusted as far as
    // its own length field).
    if (size == 0xFFFFFFFFu) {
        if (std::memcmp(bytes, "RIFF", 4) != 0) return 0;
        size = (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24)) + 8;
    }
    auto sound = std::make_shared<PcmSound>();
    if (!DecodeSound(bytes, size, *sound)) return 0;
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return 0;
    s->sound = std::move(sound);
    s->pos = 0;
    s->status = SMP_DONE;
    return 1;
}

void AIL_start_sample(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s) || !s->sound) return;
    s->pos = 0;
    s->lowL = s->lowR = 0;
    s->status = SMP_PLAYING;
}

void AIL_stop_sample(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (Alive(s) && s->status == SMP_PLAYING) s->status = SMP_STOPPED;
}

void AIL_resume_sample(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (Alive(s) && s->status == SMP_STOPPED) s->status = SMP_PLAYING;
}

void AIL_end_sample(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->status = SMP_DONE;
}

int AIL_sample_status(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    return Alive(s) ? s->status : SMP_DONE;
}

int AIL_sample_volume(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    return Alive(s) ? s->volume : 0;
}

void AIL_set_sample_volume(HSAMPLE s, int volume) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->volume = Clamp127(volume);
}

int AIL_sample_pan(HSAMPLE s) {
    std::lock_guard lock(g_mutex);
    return Alive(s) ? s->pan : 64;
}

void AIL_set_sample_pan(HSAMPLE s, int pan) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->pan = Clamp127(pan);
}

void* AIL_mem_alloc_lock(uint32_t size) { return std::malloc(size ? size : 1); }
void AIL_mem_free_lock(void* p) { std::free(p); }

void* AIL_file_read(const char* filename, uint32_t* size) {
    std::vector<uint8_t> bytes;
    if (size) *size = 0;
    if (!filename || !ReadDataFile(filename, bytes)) return nullptr;
    void* p = AIL_mem_alloc_lock(static_cast<uint32_t>(bytes.size()));
    if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    if (size) *size = static_cast<uint32_t>(bytes.size());
    return p;
}

HSTREAM AIL_open_stream(HDIGDRIVER d, const char* filename, int) {
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(d) || !filename) return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(filename, bytes)) return nullptr;
    auto sound = std::make_shared<PcmSound>();
    if (!DecodeSound(bytes.data(), bytes.size(), *sound) || sound->Frames() == 0) return nullptr;
    std::lock_guard lock(g_mutex);
    if (!Alive(d)) return nullptr;
    auto st = std::make_unique<AilStream>();
    st->driver = d;
    st->sound = sound;
    st->voice.driver = d;
    st->voice.sound = sound;
    st->voice.status = SMP_PLAYING;
    d->streams.push_back(std::move(st));
    return d->streams.back().get();
}

void AIL_close_stream(HSTREAM s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    auto& v = s->driver->streams;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == s; }), v.end());
}

void AIL_start_stream(HSTREAM s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    s->started = true;
    s->paused = false;
    s->done = false;
}

void AIL_pause_stream(HSTREAM s, int onoff) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->paused = onoff != 0;
}

int AIL_stream_status(HSTREAM s) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s) || s->done) return SMP_DONE;
    return s->started && !s->paused ? SMP_PLAYING : SMP_STOPPED;
}

int AIL_stream_volume(HSTREAM s) {
    std::lock_guard lock(g_mutex);
    return Alive(s) ? s->voice.volume : 0;
}

void AIL_set_stream_volume(HSTREAM s, int volume) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->voice.volume = Clamp127(volume);
}

void AIL_set_stream_loop_count(HSTREAM s, int count) {
    std::lock_guard lock(g_mutex);
    if (Alive(s)) s->loopCount = std::max(0, count);
}

void AIL_stream_ms_position(HSTREAM s, int32_t* total, int32_t* current) {
    std::lock_guard lock(g_mutex);
    int32_t t = 0, c = 0;
    if (Alive(s)) {
        const uint32_t rate = s->sound->rate;
        t = static_cast<int32_t>(s->sound->Frames() * 1000 / rate);
        c = s->done ? t : static_cast<int32_t>((s->voice.pos >> 32) * 1000 / rate);
    }
    if (total) *total = t;
    if (current) *current = c;
}

void AIL_set_stream_ms_position(HSTREAM s, int32_t ms) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    uint64_t frame = static_cast<uint64_t>(std::max(0, ms)) * s->sound->rate / 1000;
    frame = std::min<uint64_t>(frame, s->sound->Frames());
    s->voice.pos = frame << 32;
}

// Streams are decoded whole when opened: there is no buffer to refill.
void AIL_service_stream(HSTREAM, int) {}

HSAMPLE AIL_stream_sample_handle(HSTREAM s) {
    std::lock_guard lock(g_mutex);
    return Alive(s) ? &s->voice : nullptr;
}

int AIL_enumerate_filters(HPROENUM* next, HPROVIDER* provider, const char** name) {
    if (!next || *next != HPROENUM_FIRST) return 0;
    *next = 1;
    if (provider) *provider = &g_lowPass;
    if (name) *name = g_lowPass.name.c_str();
    return 1;
}

int AIL_open_filter(HPROVIDER provider, HDIGDRIVER d) {
    std::lock_guard lock(g_mutex);
    return provider == &g_lowPass && Alive(d) ? 1 : 0;
}

int AIL_enumerate_filter_sample_attributes(HPROVIDER provider, HPROENUM* next, AilFilterAttribute* attribute) {
    if (provider != &g_lowPass || !next || *next != HPROENUM_FIRST) return 0;
    *next = 1;
    if (attribute) attribute->name = "Cutoff Frequency";
    return 1;
}

void AIL_set_sample_processor(HSAMPLE s, int, HPROVIDER provider) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s)) return;
    s->filtered = provider == &g_lowPass;
    s->lowL = s->lowR = 0;
}

void AIL_set_filter_sample_preference(HSAMPLE s, const char*, const void* value) {
    std::lock_guard lock(g_mutex);
    if (!Alive(s) || !value) return;
    float hz = *static_cast<const float*>(value);
    if (hz > 10.0f && hz < 20000.0f) s->cutoff = hz;
}

} // namespace velmora
