/*
 * Decodes a complete WAV or Ogg Vorbis image into 16-bit interleaved samples in one call. The WAV
 * path walks the chunks itself and widens 8-bit samples; the Ogg path lets libvorbisfile pull
 * bytes through a small in-memory file and appends each decoded block. A signature check chooses
 * between them. Vorbis support depends on a build macro, without which the Ogg path just reports
 * failure.
 */
#include "platform/audio/PcmDecode.h"

#include <cstring>

#ifdef VELMORA_HAVE_VORBIS
#include <vorbis/vorbisfile.h>
#endif

namespace velmora {

namespace {
// The last byte is made unsigned before the shift so that its high bit does not land in a signed
// int's sign.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
} // namespace

// Chosen over the function of the same name for float clips by the type of `out`, which is written
// once the data chunk is accepted and left alone on failure.
bool DecodeWav(const uint8_t* image, size_t size, PcmSound& out, std::string* error) {
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAVE file");
    size_t pos = 12;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    while (pos + 8 <= size) {
        const uint8_t* chunk = image + pos;
        uint32_t len = Le32(chunk + 4);
        // `pos + 8 <= size` holds here, so the subtraction cannot wrap. Past this point the whole
        // body lies inside the image, and the reads below need no further length test beyond the
        // format chunk's minimum.
        if (len > size - pos - 8) return Fail(error, "chunk runs past the end of the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return Fail(error, "short format chunk");
            if (Le16(body) != 1) return Fail(error, "not PCM");
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            // Limits the channels to 1 or 2, which also keeps the remainder taken below from
            // dividing by zero.
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 || rate > 192000)
                return Fail(error, "unsupported PCM format");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data before format");
            size_t samples = bits == 16 ? len / 2 : len;
            // Cuts an incomplete last frame: 7 bytes of 16-bit stereo are 3 samples, of which 2
            // are kept.
            samples -= samples % static_cast<size_t>(channels);
            out.rate = rate;
            out.channels = channels;
            out.data.resize(samples);
            // 8-bit input is unsigned around 128, so it is centred and scaled by 256: 0 gives
            // -32768, 128 gives 0 and 255 gives 32512.
            for (size_t i = 0; i < samples; ++i)
                out.data[i] = bits == 16 ? static_cast<int16_t>(Le16(body + 2 * i))
                                         : static_cast<int16_t>((static_cast<int>(body[i]) - 128) << 8);
            return true;
        }
        // Chunks are padded to an even length. If the last pad byte is absent, `pos` ends one past
        // `size` and the loop condition stops the walk.
        pos += 8 + len + (len & 1);
    }
    return Fail(error, "no sound data");
}

#ifdef VELMORA_HAVE_VORBIS
namespace {
// A read cursor over the caller's image, without ownership. `pos` stays between 0 and `size`,
// which the subtraction in ReadMem depends on.
struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t pos;
};
// Follows fread's contract: copies what is left at most and returns whole items, 0 at the end.
size_t ReadMem(void* ptr, size_t size, size_t n, void* src) {
    auto* m = static_cast<MemoryFile*>(src);
    size_t want = size * n, left = m->size - m->pos;
    if (want > left) want = left;
    std::memcpy(ptr, m->data + m->pos, want);
    m->pos += want;
    return size ? want / size : 0;
}
// Follows fseek's contract; a target outside the image returns -1 and leaves the position as it
// was.
int SeekMem(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                                                  : static_cast<ogg_int64_t>(m->size);
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->size)) return -1;
    m->pos = static_cast<size_t>(to);
    return 0;
}
long TellMem(void* src) { return static_cast<long>(static_cast<MemoryFile*>(src)->pos); }
} // namespace
#endif

bool DecodeOgg(const uint8_t* image, size_t size, PcmSound& out, std::string* error) {
#ifdef VELMORA_HAVE_VORBIS
    MemoryFile mem{image, size, 0};
    OggVorbis_File vf;
    // The order is read, seek, close, tell. Close is null because the image belongs to the caller.
    ov_callbacks cb{ReadMem, SeekMem, nullptr, TellMem};
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return Fail(error, "not an Ogg Vorbis file");
    vorbis_info* info = ov_info(&vf, -1);
    // From here on the file is open, so each way out has to call ov_clear first.
    if (!info || (info->channels != 1 && info->channels != 2)) {
        ov_clear(&vf);
        return Fail(error, "unsupported channel count");
    }
    out.rate = static_cast<uint32_t>(info->rate);
    out.channels = info->channels;
    out.data.clear();
    char buf[8192];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples and returns a count of bytes, not
        // samples; 4096 bytes add 2048 entries.
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        // A hole is a gap in the data that the library can continue after, so decoding goes on;
        // other negative results end it. By then `out` may already hold the earlier part.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            ov_clear(&vf);
            return Fail(error, "damaged Ogg Vorbis data");
        }
        if (n == 0) break;
        size_t old = out.data.size();
        out.data.resize(old + static_cast<size_t>(n) / 2);
        std::memcpy(out.data.data() + old, buf, static_cast<size_t>(n) / 2 * 2);
    }
    ov_clear(&vf);
    out.data.resize(out.data.size() - out.data.size() % static_cast<size_t>(out.channels));
    return true;
#else
    (void)image;
    (void)size;
    (void)out;
    return Fail(error, "Ogg Vorbis is not supported by this build");
#endif
}

bool DecodeSound(const uint8_t* image, size_t size, PcmSound& out, std::string* error) {
    // A null or very short image falls through to the WAV decoder, which refuses it with a reason.
    if (image && size >= 4 && std::memcmp(image, "OggS", 4) == 0) return DecodeOgg(image, size, out, error);
    return DecodeWav(image, size, out, error);
}

} // namespace velmora
