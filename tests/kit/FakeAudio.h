#pragma once
// An audio output for tests: it records which formats were asked for, refuses
// those the test chooses, and has no device thread, so voices and streams
// stay where they are until the test mixes frames itself (AilMix).

#include "platform/audio/Ail.h"
#include "platform/audio/AudioDecode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

struct FakeAudioLog {
    struct Attempt {
        bool primary;
        uint32_t rate;
        uint16_t bits;
    };
    std::vector<Attempt> attempts;
    std::function<bool(const AilPcmFormat&, bool primary)> accept = [](const AilPcmFormat&, bool) { return true; };
    std::string description = "Fake output";
    bool noOutput = false;  // a refusal means there is no output at all
};

class FakeAudioOutput : public IAudioOutput {
public:
    explicit FakeAudioOutput(FakeAudioLog& log) : m_log(log) {}
    bool Open(const AilPcmFormat& format, bool primary, std::function<void(int16_t*, size_t)>,
              std::string& description) override {
        m_log.attempts.push_back({primary, format.rate, format.bits});
        if (!m_log.accept(format, primary)) return false;
        description = m_log.description;
        return true;
    }
    void Close() override {}
    bool NoOutput(std::string& why) const override {
        why = "no sound card";
        return m_log.noOutput;
    }

private:
    FakeAudioLog& m_log;
};

// Installs the fake for the lifetime of the object.
class ScopedFakeAudio {
public:
    ScopedFakeAudio() {
        m_previous = AilSetOutputFactory([this] { return std::make_unique<FakeAudioOutput>(log); });
    }
    ~ScopedFakeAudio() { AilSetOutputFactory(m_previous); }
    FakeAudioLog log;

private:
    AudioOutputFactory m_previous;
};

// A mono 16-bit WAV image of `frames` frames of a square wave.
inline std::vector<uint8_t> SquareWav(size_t frames, int rate = 22050, int16_t amplitude = 8000) {
    std::vector<int16_t> pcm(frames);
    for (size_t i = 0; i < frames; ++i) pcm[i] = (i / 20) % 2 ? amplitude : static_cast<int16_t>(-amplitude);
    return EncodeWav16(pcm, rate, 1);
}

} // namespace velmora::test
