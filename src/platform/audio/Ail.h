#pragma once
// The audio layer: the AIL_ calls the sound manager and the interface sounds
// make, over our own mixer and one SDL2 audio device. Sample voices play whole
// WAV images held in memory; streams play WAV or Ogg Vorbis files read
// through the data-file reader (archives, then the working folder). Volumes
// and pans run 0..127 (pan 64 the centre). A one-pole low-pass filter around
// 400 Hz can be put on any voice or stream.
//
// When no output opens, the driver stays empty and the sound manager skips
// every call; every call here also accepts empty handles and does nothing.
// No plug-in code is ever loaded: the provider folder is accepted and ignored.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

struct AilDriver;
struct AilSample;
struct AilStream;
using HDIGDRIVER = AilDriver*;
using HSAMPLE = AilSample*;
using HSTREAM = AilStream*;
using HPROVIDER = uint32_t;  // 0: none

// Status values of voices and streams.
inline constexpr uint32_t SMP_FREE = 1;
inline constexpr uint32_t SMP_DONE = 2;
inline constexpr uint32_t SMP_PLAYING = 4;
inline constexpr uint32_t SMP_STOPPED = 8;  // streams: paused

// Preference 15: 0 open through the primary output, 1 through the fallback.
inline constexpr unsigned DIG_USE_WAVEOUT = 15;

struct AilPcmFormat {
    uint16_t tag = 1;  // PCM
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 16;
};

// Start-up and shutdown.
void AIL_set_redist_directory(const char* folder);
int AIL_startup();
void AIL_shutdown();
const char* AIL_last_error();
int AIL_set_preference(unsigned number, int value);  // returns the previous value
int AIL_get_preference(unsigned number);

// Output. AIL_waveOutOpen returns 0 on success, kAilNoOutput when there is
// no audio output at all (no sound card, no sound server: no other format
// will open either), and another non-zero value when the format is refused.
inline constexpr int kAilNoOutput = 6;
int AIL_waveOutOpen(HDIGDRIVER* driver, void* reserved, int device, const AilPcmFormat* format);
void AIL_waveOutClose(HDIGDRIVER driver);
// Writes a description of the output ("Device: ...") into `text` (at least 128 bytes).
void AIL_digital_configuration(HDIGDRIVER driver, int* rate, int* format, char* text);
void AIL_set_digital_master_volume(HDIGDRIVER driver, int volume);

// Sample voices.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE s);
void AIL_init_sample(HSAMPLE s);
// Attaches a whole WAV image (the caller keeps it alive while the voice may
// play it); non-zero when the image is accepted.
int AIL_set_named_sample_file(HSAMPLE s, const char* name, const void* image, uint32_t size, int block);
int AIL_set_sample_file(HSAMPLE s, const void* image, int block);
void AIL_start_sample(HSAMPLE s);
void AIL_stop_sample(HSAMPLE s);
void AIL_end_sample(HSAMPLE s);
uint32_t AIL_sample_status(HSAMPLE s);
int AIL_sample_volume(HSAMPLE s);
void AIL_set_sample_volume(HSAMPLE s, int volume);
int AIL_sample_pan(HSAMPLE s);
void AIL_set_sample_pan(HSAMPLE s, int pan);
// The length of the voice's sample and how far it has played, in ms.
void AIL_sample_ms_position(HSAMPLE s, int* total, int* current);

// Memory for sample images.
void* AIL_mem_alloc_lock(uint32_t size);
void AIL_mem_free_lock(void* p);
// Reads a whole file of the working folder into memory from AIL_mem_alloc_lock;
// null when it cannot be read. `size` (may be null) receives its length.
void* AIL_file_read(const char* file, uint32_t* size);

// Streams.
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* file, int bufferSize);
void AIL_close_stream(HSTREAM s);
void AIL_start_stream(HSTREAM s);
void AIL_pause_stream(HSTREAM s, int onoff);  // 1 pause, 0 resume
uint32_t AIL_stream_status(HSTREAM s);
int AIL_stream_volume(HSTREAM s);
void AIL_set_stream_volume(HSTREAM s, int volume);
void AIL_set_stream_loop_count(HSTREAM s, int count);  // 0: for ever
void AIL_stream_ms_position(HSTREAM s, int* total, int* current);
void AIL_set_stream_ms_position(HSTREAM s, int ms);
void AIL_service_stream(HSTREAM s, int fillup);
// The voice a stream plays through, for filters.
HSAMPLE AIL_stream_sample_handle(HSTREAM s);

// Filters: one, "LowPass Filter", with one sample attribute, its cut-off in Hz.
int AIL_enumerate_filters(uint32_t* next, HPROVIDER* dest, const char** name);
int AIL_open_filter(HPROVIDER filter, HDIGDRIVER driver);
int AIL_enumerate_filter_sample_attributes(HPROVIDER filter, uint32_t* next, const char** name);
void AIL_set_sample_processor(HSAMPLE s, int stage, HPROVIDER filter);
void AIL_set_filter_sample_preference(HSAMPLE s, const char* name, const void* value);

// --- Our own additions ---------------------------------------------------

// Where an output goes. The default opens SDL2 audio; tests install one that
// refuses chosen formats or keeps no device at all.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Opens the device; on success calls `mix` from its own thread for every
    // buffer of interleaved signed 16-bit frames. `primary` is false for the
    // fallback path (preference 15 = 1). `description` names the device.
    virtual bool Open(const AilPcmFormat& format, bool primary,
                      std::function<void(int16_t* frames, size_t count)> mix, std::string& description) = 0;
    virtual void Close() = 0;
    // After a failed Open: whether there is no output at all, rather than
    // one that refused this format; `why` says what the system answered.
    virtual bool NoOutput(std::string& why) const {
        (void)why;
        return false;
    }
};
using AudioOutputFactory = std::function<std::unique_ptr<IAudioOutput>()>;
// Installs a factory (empty: SDL2); returns the previous one.
AudioOutputFactory AilSetOutputFactory(AudioOutputFactory factory);

// Mixes `count` frames of the driver's format into `out` as its device would.
void AilMix(HDIGDRIVER driver, int16_t* out, size_t count);
// Keeps a copy of the last frames the device mixed (for tests), up to `frames`.
void AilCaptureOutput(HDIGDRIVER driver, size_t frames);
std::vector<int16_t> AilCapturedOutput(HDIGDRIVER driver);
// The output format the driver was opened with.
AilPcmFormat AilDriverFormat(HDIGDRIVER driver);

} // namespace velmora
