/*
 * Turns WAV and Ogg Vorbis images held in memory into interleaved float frames, and builds 16-bit
 * WAV images from samples. One parser checks a WAV and finds its sample bytes; the one-shot
 * decoder converts them at once, while the streaming decoder keeps the image and converts a piece
 * per read. The Ogg decoder feeds libvorbisfile from its own byte vector through callbacks and
 * must be opened successfully before it is read. The stream factory picks between the two by the
 * first four bytes and takes over the image.
 */
#include "platform/audio/AudioDecode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Assembles little-endian bytes whatever the host order or alignment. The top byte is widened to
// unsigned first, since shifting a value of 128 or more by 24 would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Gives callers a one-line failure return; a null `error` means the reason is not wanted.
bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// `data` points into the parsed image and owns nothing, so the image must outlive it. After a
// successful parse `bytes` is a whole number of frames.
struct WavInfo {
    int rate = 0, channels = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t bytes = 0;
};

// Walks the RIFF chunks and stops at the first data chunk that follows a valid format; unknown
// chunks are stepped over.
bool ParseWav(const uint8_t* p, size_t size, WavInfo& info, std::string* error) {
    if (!p || size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Refuse(error, "not a WAV file");
    bool haveFormat = false;
    size_t pos = 12;
    // `pos` stays at or below `size`, which keeps this unsigned subtraction from wrapping. It
    // starts at 12, after the RIFF header, and the check before each step preserves it.
    while (size - pos >= 8) {
        const uint32_t len = U32(p + pos + 4);
        const uint8_t* body = p + pos + 8;
        const size_t avail = size - pos - 8;
        if (std::memcmp(p + pos, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) return Refuse(error, "WAV format chunk too short");
            if (U16(body) != 1) return Refuse(error, "WAV is not PCM");
            info.channels = U16(body + 2);
            info.rate = static_cast<int>(U32(body + 4));
            info.bits = U16(body + 14);
            // Later divisions by the frame size rely on this check: with 1 or 2 channels and 8 or
            // 16 bits, a frame is 1 to 4 bytes and cannot be zero.
            if (info.channels < 1 || info.channels > 2 || info.rate < 1000 || info.rate > 192000 ||
                (info.bits != 8 && info.bits != 16))
                return Refuse(error, "WAV format not supported");
            haveFormat = true;
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            if (!haveFormat) return Refuse(error, "WAV data before its format");
            info.data = body;
            // A length beyond the file (streams written while recording) is cut to what is there.
            info.bytes = std::min<size_t>(len, avail);
            // Drops a trailing partial frame: 16-bit stereo has 4-byte frames, so 1003 bytes
            // become 1000.
            info.bytes -= info.bytes % static_cast<size_t>(info.channels * info.bits / 8);
            return true;
        }
        // An odd chunk's pad byte may be missing at the very end of the
        // file: stop there rather than step past it.
        const size_t step = 8 + size_t{len} + (len & 1);
        // A chunk of 5 bytes takes 8 + 5 + 1 = 14. The length test comes first, so a huge length
        // ends the walk before `pos` moves.
        if (len > avail || step > size - pos) break;
        pos += step;
    }
    return Refuse(error, "WAV without data");
}

// Converts `frames` frames from `firstFrame` on; the caller keeps the range inside the data and
// gives `out` room for frames times channels floats.
void ConvertWav(const WavInfo& w, size_t firstFrame, size_t frames, float* out) {
    const size_t per = static_cast<size_t>(w.channels);
    if (w.bits == 8) {
        const uint8_t* s = w.data + firstFrame * per;
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255
        // becomes 127/128.
        for (size_t i = 0; i < frames * per; ++i) out[i] = (static_cast<int>(s[i]) - 128) / 128.0f;
    } else {
        const uint8_t* s = w.data + firstFrame * per * 2;
        for (size_t i = 0; i < frames * per; ++i)
            out[i] = static_cast<int16_t>(U16(s + 2 * i)) / 32768.0f;
    }
}

class WavDecoder : public StreamDecoder {
public:
    // `info.data` points into `bytes`, which the decoder keeps.
    WavDecoder(std::vector<uint8_t> bytes, const WavInfo& info) : m_info(info) {
        // The offset is taken before the move, while both pointers refer to the same buffer, and
        // then applied to the member vector so that `m_info.data` points into the bytes this
        // object owns.
        const size_t offset = static_cast<size_t>(info.data - bytes.data());
        m_bytes = std::move(bytes);
        m_info.data = m_bytes.data() + offset;
    }
    int Rate() const override { return m_info.rate; }
    int Channels() const override { return m_info.channels; }
    uint64_t TotalFrames() const override { return m_info.bytes / FrameBytes(); }
    size_t Read(float* out, size_t frames) override {
        // The subtraction cannot wrap: Read advances by no more than what remains and Seek refuses
        // positions past the total. At the end `n` is 0.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, TotalFrames() - m_pos));
        ConvertWav(m_info, static_cast<size_t>(m_pos), n, out);
        m_pos += n;
        return n;
    }
    bool Seek(uint64_t frame) override {
        // Seeking exactly to the end is allowed; the next Read then returns 0.
        if (frame > TotalFrames()) return false;
        m_pos = frame;
        return true;
    }

private:
    size_t FrameBytes() const { return static_cast<size_t>(m_info.channels * m_info.bits / 8); }
    std::vector<uint8_t> m_bytes;
    WavInfo m_info;
    uint64_t m_pos = 0;
};

// Ogg Vorbis from memory.
class OggDecoder : public StreamDecoder {
public:
    explicit OggDecoder(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    ~OggDecoder() override {
        if (m_open) ov_clear(&m_file);
    }
    // Must succeed before Read or Seek. The library keeps `this` as its data source, so the object
    // has to stay at one address while the file is open.
    bool Open() {
        ov_callbacks cb{};
        cb.read_func = [](void* ptr, size_t size, size_t n, void* src) -> size_t {
            auto* self = static_cast<OggDecoder*>(src);
            const size_t want = size * n;
            // `m_readPos` never exceeds the image size, so the remainder is valid and a request
            // past the end is cut short; 0 tells the library the data has ended.
            const size_t got = std::min(want, self->m_bytes.size() - self->m_readPos);
            std::memcpy(ptr, self->m_bytes.data() + self->m_readPos, got);
            self->m_readPos += got;
            return size ? got / size : 0;
        };
        cb.seek_func = [](void* src, ogg_int64_t offset, int whence) -> int {
            auto* self = static_cast<OggDecoder*>(src);
            int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(self->m_readPos) : int64_t(self->m_bytes.size());
            const int64_t target = base + offset;
            // The position just past the last byte is valid, since the library seeks to the end to
            // learn the size.
            if (target < 0 || target > int64_t(self->m_bytes.size())) return -1;
            self->m_readPos = static_cast<size_t>(target);
            return 0;
        };
        cb.tell_func = [](void* src) -> long { return static_cast<long>(static_cast<OggDecoder*>(src)->m_readPos); };
        // Nothing to close: the vector belongs to the decoder and goes with it.
        cb.close_func = nullptr;
        if (ov_open_callbacks(this, &m_file, nullptr, 0, cb) != 0) return false;
        // Set before the format checks, so that a refusal below still has the destructor release
        // the library's state.
        m_open = true;
        const vorbis_info* vi = ov_info(&m_file, -1);
        if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 1000) return false;
        m_rate = static_cast<int>(vi->rate);
        m_channels = vi->channels;
        const ogg_int64_t total = ov_pcm_total(&m_file, -1);
        // A negative result is an error code; it becomes 0 rather than a huge unsigned count.
        m_total = total > 0 ? static_cast<uint64_t>(total) : 0;
        return true;
    }
    int Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    uint64_t TotalFrames() const override { return m_total; }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        // One library call may return fewer frames than asked, so the loop goes on until the
        // request is filled or the stream gives no more. The cap of 4096 also keeps the count
        // within an int.
        while (done < frames) {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&m_file, &pcm, static_cast<int>(std::min<size_t>(frames - done, 4096)), &section);
            if (got <= 0) break;  // end, or a damaged page: the stream ends here
            // A chained Ogg file may change its channel count between sections, but the output
            // keeps the count found at opening. A mono section in a stereo stream has its one
            // channel copied to both sides; a stereo section in a mono stream gives its first
            // channel.
            const int ch = std::min(m_channels, ov_info(&m_file, -1)->channels);
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < m_channels; ++c) out[(done + i) * m_channels + c] = pcm[std::min(c, ch - 1)][i];
            done += static_cast<size_t>(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_readPos = 0;
    OggVorbis_File m_file{};
    bool m_open = false;
    int m_rate = 0, m_channels = 0;
    uint64_t m_total = 0;
};

} // namespace

// Leaves `out` untouched when the image is refused, because the fields are filled after parsing
// has succeeded.
bool DecodeWav(const uint8_t* data, size_t size, PcmClip& out, std::string* error) {
    WavInfo w;
    if (!ParseWav(data, size, w, error)) return false;
    const size_t frames = w.bytes / static_cast<size_t>(w.channels * w.bits / 8);
    out.rate = w.rate;
    out.channels = w.channels;
    out.samples.resize(frames * static_cast<size_t>(w.channels));
    ConvertWav(w, 0, frames, out.samples.data());
    return true;
}

std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::vector<uint8_t> bytes, std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        auto d = std::make_unique<OggDecoder>(std::move(bytes));
        if (!d->Open()) {
            if (error) *error = "damaged Ogg Vorbis file";
            return nullptr;
        }
        return d;
    }
    WavInfo w;
    // Parsing comes before the move, and `w.data` still points at the right bytes afterwards
    // because moving a vector hands over its buffer.
    if (!ParseWav(bytes.data(), bytes.size(), w, error)) return nullptr;
    return std::make_unique<WavDecoder>(std::move(bytes), w);
}

std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& pcm, int rate, int channels) {
    std::vector<uint8_t> v;
    auto u32 = [&](uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i))); };
    auto u16 = [&](uint16_t x) { v.push_back(static_cast<uint8_t>(x)); v.push_back(static_cast<uint8_t>(x >> 8)); };
    // The array of 5 is four letters and the terminator, which is not written.
    auto tag = [&](const char (&t)[5]) { for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i])); };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    // The header is 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's head.
    v.reserve(44 + bytes);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes. Four samples are 8 data bytes, giving 44
    // here and an image of 52.
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(bytes);
    for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
    return v;
}

} // namespace velmora
