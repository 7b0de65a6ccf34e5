// The real output: SDL's audio device pulling mixed frames from the library.
#include "platform/audio/Ail.h"

#include <SDL.h>

namespace velmora {

namespace {

// Open starts the flow of sound: SDL then calls Callback on its own audio thread, which has AilMix
// fill the buffer, until Close.
class SdlAudioDevice final : public IAudioDevice {
public:
    ~SdlAudioDevice() override { Close(); }

    bool Open(HDIGDRIVER driver, const AilPcmFormat& format, std::string& description) override {
        m_driver = driver;
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_ownsSubsystem = true;
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(format.rate);
        want.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        // With 0 for the allowed changes, SDL converts to the hardware's format itself, so the
        // callback sees exactly the format asked for and the frame size may be computed from
        // `format`.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            Shutdown();
            return false;
        }
        // 16-bit stereo gives 4. It has to be set before the device is unpaused below, as the
        // callback divides by it.
        m_frameBytes = format.channels * format.bits / 8;
        const char* name = SDL_GetCurrentAudioDriver();
        description = std::string("SDL ") + (name ? name : "audio");
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    // The device goes before the subsystem, so no callback is running once this returns. A
    // repeated call finds the handle and flag cleared and does nothing.
    void Close() override {
        if (m_device) {
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
        Shutdown();
    }

    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioDevice*>(user);
        // SDL gives the length in bytes and the mixer takes frames: 4096 bytes of 4-byte frames
        // are 1024.
        AilMix(self->m_driver, stream, len / self->m_frameBytes);
    }

private:
    void Shutdown() {
        if (m_ownsSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_ownsSubsystem = false;
        }
    }

    SDL_AudioDeviceID m_device = 0;
    int m_frameBytes = 4;
    bool m_ownsSubsystem = false;
    HDIGDRIVER m_driver = nullptr;
};

} // namespace

std::unique_ptr<IAudioDevice> MakeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

} // namespace velmora
