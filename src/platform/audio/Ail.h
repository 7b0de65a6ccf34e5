#pragma once
// Our sound library: one digital output mixed in software, voices that play
// whole in-memory WAV images, streams that play music and ambience files
// (WAV, or Ogg Vorbis where libvorbisfile is present), and a low-pass filter
// the game puts on voices and streams while the player is inside a building.
//
// The calls and their results follow what the game expects of a sound
// library: handles are opaque, volumes and pans run 0..127 (pan 64 centre),
// sample and stream status report 2 when done, 4 while playing, 8 when
// stopped or paused. Every call is safe from any thread; the mixer runs on
// the output device's own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

struct AilDriver;
struct AilSample;
struct AilStream;
struct AilFilter;
using HDIGDRIVER = AilDriver*;
using HSAMPLE = AilSample*;
using HSTREAM = AilStream*;
using HPROVIDER = AilFilter*;
using HPROENUM = uint32_t;

inline constexpr HPROENUM HPROENUM_FIRST = 0;
inline constexpr int SMP_DONE = 2;
inline constexpr int SMP_PLAYING = 4;
inline constexpr int SMP_STOPPED = 8;
// Preference 15: 0 asks for the primary output, 1 for the plain wave output.
inline constexpr int DIG_USE_WAVEOUT = 15;

struct AilPcmFormat {
    uint16_t tag = 1; // PCM
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 16;
};

struct AilFilterAttribute {
    std::string name;
};

// --- The output device under the mixer ---------------------------------------
// The real device is SDL's audio; tests install a fake that records the
// formats asked for and never plays.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Opens the output for `driver`; `description` names the device. The
    // device then pulls mixed frames with AilMix(driver, ...) from its own
    // thread (or never, for a fake).
    virtual bool Open(HDIGDRIVER driver, const AilPcmFormat& format, std::string& description) = 0;
    virtual void Close() = 0;
};
using AudioDeviceFactory = std::function<std::unique_ptr<IAudioDevice>()>;
// Installs the factory used by AIL_waveOutOpen; empty restores SDL's.
void AilSetDeviceFactory(AudioDeviceFactory factory);
// Mixes `frames` frames in the driver's format into `out` (the device's
// callback; tests call it directly). Silence when nothing plays.
void AilMix(HDIGDRIVER driver, uint8_t* out, int frames);
// The last frames the mixer produced, as 16-bit interleaved samples (for
// checking what reached the device).
std::vector<int16_t> AilLastMix(HDIGDRIVER driver);

// --- Start-up ------------------------------------------------------------------
void AIL_set_redist_directory(const char* dir);
int AIL_startup();
void AIL_shutdown();
const char* AIL_last_error();
int AIL_set_preference(uint32_t number, int value); // returns the previous value
int AIL_get_preference(uint32_t number);

// --- Output ------------------------------------------------------------------------
// 0 on success.
int AIL_waveOutOpen(HDIGDRIVER* driver, void* reserved, int device, const AilPcmFormat* format);
void AIL_waveOutClose(HDIGDRIVER driver);
std::string AIL_digital_configuration(HDIGDRIVER driver);
void AIL_set_digital_master_volume(HDIGDRIVER driver, int volume);
int AIL_digital_master_volume(HDIGDRIVER driver);

// --- Voices ------------------------------------------------------------------------
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE s);
void AIL_init_sample(HSAMPLE s);
// Attach a whole WAV image (copied: the caller may free it afterwards).
// Non-zero when the image was accepted.
int AIL_set_sample_file(HSAMPLE s, const void* image, int block);
int AIL_set_named_sample_file(HSAMPLE s, const char* name, const void* image, uint32_t size, int block);
void AIL_start_sample(HSAMPLE s);
void AIL_stop_sample(HSAMPLE s);
void AIL_resume_sample(HSAMPLE s);
void AIL_end_sample(HSAMPLE s);
int AIL_sample_status(HSAMPLE s);
int AIL_sample_volume(HSAMPLE s);
void AIL_set_sample_volume(HSAMPLE s, int volume);
int AIL_sample_pan(HSAMPLE s);
void AIL_set_sample_pan(HSAMPLE s, int pan);

// --- Memory ------------------------------------------------------------------------
void* AIL_mem_alloc_lock(uint32_t size);
void AIL_mem_free_lock(void* p);
// Reads a whole file of the data set; the block is freed with AIL_mem_free_lock.
void* AIL_file_read(const char* filename, uint32_t* size);

// --- Streams -----------------------------------------------------------------------
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* filename, int bufferSize);
void AIL_close_stream(HSTREAM s);
void AIL_start_stream(HSTREAM s);
void AIL_pause_stream(HSTREAM s, int onoff);
int AIL_stream_status(HSTREAM s);
int AIL_stream_volume(HSTREAM s);
void AIL_set_stream_volume(HSTREAM s, int volume);
void AIL_set_stream_loop_count(HSTREAM s, int count); // 0 plays for ever
void AIL_stream_ms_position(HSTREAM s, int32_t* total, int32_t* current);
void AIL_set_stream_ms_position(HSTREAM s, int32_t ms);
void AIL_service_stream(HSTREAM s, int fillup);
// The voice through which a stream plays, for putting a filter on it.
HSAMPLE AIL_stream_sample_handle(HSTREAM s);

// --- Filters -----------------------------------------------------------------------
int AIL_enumerate_filters(HPROENUM* next, HPROVIDER* provider, const char** name);
int AIL_open_filter(HPROVIDER provider, HDIGDRIVER driver);
int AIL_enumerate_filter_sample_attributes(HPROVIDER provider, HPROENUM* next, AilFilterAttribute* attribute);
void AIL_set_sample_processor(HSAMPLE s, int stage, HPROVIDER provider);
void AIL_set_filter_sample_preference(HSAMPLE s, const char* name, const void* value);

// The name of the one filter the library offers.
inline constexpr const char* kLowPassFilterName = "LowPass Filter";

} // namespace velmora
