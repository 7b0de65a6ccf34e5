/*
 * Opens, plays and encodes palette films. RVID_InitVideo reads the whole file into an RVID_Film,
 * checks its header, palette and frame table and notes where each frame's codes lie; the codes
 * themselves are checked only when DecodeNext reaches them. RVID_StartVideo has to come before
 * RVID_RenderVideoFrame, which decodes one due frame over the film's index picture and copies it
 * through the palette into the target. Because a frame is coded against the one before it, none
 * can be skipped, and EncodeFilm carries along the same previous picture as the decoder. Reasons
 * for a refusal or an early end go into a string of the calling thread.
 */
#include "platform/video/Video.h"

#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace velmora {

namespace {

constexpr char kFilmMagic[4] = {'V', 'M', 'F', '1'};
constexpr size_t kFilmHeaderBytes = 4 + 5 * 2;
constexpr uint8_t kFirstLiteralCode = 0x80;
constexpr uint8_t kFirstKeepCode = 0xC0;
// A code byte stores its length less one, so these limits are the width of each code's band. The
// encoder must keep to them: 65 literals would be written as 0xC0, which reads as a keep code.
constexpr int kMaxRun = 0x80;
constexpr int kMaxLiterals = 0x40;
constexpr int kMaxKeep = 0x40;

// Why the last open refused its film, or the last film ended at a damaged
// frame; empty when there was no film to play or it played to its end.
thread_local std::string t_lastError;

void SayWhy(const std::string& name, const std::string& why) { t_lastError = "film " + name + " " + why; }

// Returns null so that a check can note its reason and leave the open in one statement.
RVID_Handle Refuse(const char* name, const std::string& why) {
    SayWhy(name, why);
    return nullptr;
}

// Builds the value byte by byte, so the result does not depend on the machine's byte order. The
// caller must have checked that the bytes are there.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}
void PutU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

} // namespace

struct RVID_Film {
    std::string name;
    std::vector<uint8_t> bytes;
    RVID_Info info;
    std::vector<uint32_t> palette;
    // Where each frame's codes start and how long they are.
    std::vector<std::pair<size_t, size_t>> frames;
    // The last decoded picture, one palette index a pixel. DecodeNext lets in no index beyond the
    // palette, which is why the renderer can look colours up without a check.
    std::vector<uint8_t> indices;
    // The frame to decode next; equal to info.frameCount once the film has ended.
    uint32_t next = 0;
    uint32_t startMs = 0;
    bool started = false;

    // Decodes frame `next` over the indices; false when its codes are
    // damaged (an index beyond the palette, a run past the frame's end, the
    // codes ending inside an argument).
    bool DecodeNext() {
        // `next` must be below the frame count here. A picture that turns out damaged may already
        // be partly overwritten when this returns false.
        const auto [from, length] = frames[next];
        const size_t end = from + length;
        const size_t pixels = indices.size();
        size_t at = 0;
        size_t p = from;
        while (p < end) {
            const uint8_t code = bytes[p++];
            if (code < kFirstLiteralCode) {
                const size_t n = size_t{code} + 1;
                // The index byte is tested for being there before it is read. The length is
                // compared with pixels - at, which cannot wrap because `at` never passes `pixels`.
                // The codes 04 07 set five pixels to index 7.
                if (p >= end || n > pixels - at || bytes[p] >= palette.size()) return false;
                std::fill_n(indices.begin() + static_cast<std::ptrdiff_t>(at), n, bytes[p++]);
                at += n;
            } else if (code < kFirstKeepCode) {
                const size_t n = size_t{code} - kFirstLiteralCode + 1;
                // Both the codes left and the pixels left must hold all n literals before the
                // first is copied: 0x82 needs three more bytes and room for three pixels.
                if (n > end - p || n > pixels - at) return false;
                for (size_t i = 0; i < n; ++i, ++p) {
                    if (bytes[p] >= palette.size()) return false;
                    indices[at++] = bytes[p];
                }
            } else {
                // Keeping is just stepping over pixels that still hold the frame before: 0xC4
                // skips five.
                const size_t n = size_t{code} - kFirstKeepCode + 1;
                if (n > pixels - at) return false;
                at += n;
            }
        }
        // The codes need not reach the last pixel. What they leave out stands as it was, so a
        // frame of length 0 repeats the picture before it.
        return true;
    }
};

int RVID_Init(void*) { return 0; }

// Builds the film in a unique_ptr, so each refusal on the way frees what was read so far. The
// error text is cleared first, which lets a null result with an empty text mean that there was
// simply no film.
RVID_Handle RVID_InitVideo(const char* name, int, int) {
    t_lastError.clear();
    // No film named, or none on disk: the event shows its still, as the
    // data set means it to for most events.
    if (!name || !*name) return nullptr;
    const std::string path = ResolvePath(name);
    if (!FileExists(path)) return nullptr;
    std::vector<unsigned char> raw;
    if (!ReadWholeFile(path, raw)) return Refuse(name, "cannot be read");
    if (raw.size() > kFilmMaxBytes) return Refuse(name, "is larger than a film may be");
    if (raw.size() < kFilmHeaderBytes || std::memcmp(raw.data(), kFilmMagic, 4) != 0) return Refuse(name, "is not a film");
    auto film = std::make_unique<RVID_Film>();
    film->bytes.assign(raw.begin(), raw.end());
    const std::vector<uint8_t>& b = film->bytes;
    const int width = U16(b, 4), height = U16(b, 6), count = U16(b, 8), frameMs = U16(b, 10), colours = U16(b, 12);
    if (width < 1 || width > kFilmMaxSide || height < 1 || height > kFilmMaxSide)
        return Refuse(name, "has a frame size beyond the limits");
    if (count < 1 || count > kFilmMaxFrames) return Refuse(name, "has no frames or too many");
    if (colours < 1 || colours > kFilmMaxPalette) return Refuse(name, "has no palette or one too large");
    size_t at = kFilmHeaderBytes;
    // The header check has made sure that b.size() is at least `at`, so the subtraction cannot
    // wrap. The frame loop keeps to the same rule by testing what is left before it moves on.
    if (b.size() - at < size_t(colours) * 4) return Refuse(name, "ends inside its palette");
    for (int i = 0; i < colours; ++i, at += 4) film->palette.push_back(U32(b, at));
    for (int f = 0; f < count; ++f) {
        if (b.size() - at < 4) return Refuse(name, "ends before frame " + std::to_string(f));
        const size_t length = U32(b, at);
        at += 4;
        if (length > b.size() - at) return Refuse(name, "ends inside frame " + std::to_string(f));
        film->frames.emplace_back(at, length);
        at += length;
    }
    film->name = name;
    film->info.width = static_cast<uint32_t>(width);
    film->info.height = static_cast<uint32_t>(height);
    film->info.frameCount = static_cast<uint32_t>(count);
    film->info.frameMs = static_cast<uint32_t>(frameMs);
    film->indices.assign(size_t(width) * size_t(height), 0);
    // From here the caller owns the film and must give it back to RVID_CloseVideo.
    return film.release();
}

// The reference is to the thread's own string, whose text changes with the next open on that
// thread; copy it to keep it.
const std::string& RVID_LastError() { return t_lastError; }

int RVID_GetVideoInfos(RVID_Handle film, RVID_Info* info) {
    if (!film || !info) return 1;
    *info = film->info;
    return 0;
}

int RVID_StartVideo(RVID_Handle film, int, int) {
    if (!film) return 1;
    film->started = true;
    film->next = 0;
    // The first frame is coded against a blank picture, also when the film
    // starts again.
    std::fill(film->indices.begin(), film->indices.end(), uint8_t{0});
    // The due test in RVID_RenderVideoFrame subtracts this from the clock in unsigned arithmetic,
    // so a wrap of timeGetTime does no harm. At 40 ms a frame, frame 3 is due 120 ms after this
    // moment.
    film->startMs = timeGetTime();
    return 0;
}

int RVID_RenderVideoFrame(RVID_Handle film, const RVID_Target& target) {
    if (!film || !film->started || film->next >= film->info.frameCount) return kVideoEnded;
    // A frame is due at its number times the frame time after the start; a
    // player that falls behind shows every frame, one a call.
    if (timeGetTime() - film->startMs < film->next * film->info.frameMs) return kVideoNoNewFrame;
    if (!film->DecodeNext()) {
        SayWhy(film->name, "breaks at frame " + std::to_string(film->next));
        // Moving to the end makes later calls return kVideoEnded at once instead of decoding the
        // damaged frame again.
        film->next = film->info.frameCount;
        return kVideoEnded;
    }
    // The frame counts as played before the target is looked at. An unusable target therefore
    // costs the drawing but leaves film and clock in step.
    ++film->next;
    if (!target.pixels || target.pitch <= 0) return kVideoNewFrame;
    const int width = std::min<int>(target.width, static_cast<int>(film->info.width));
    const int height = std::min<int>(target.height, static_cast<int>(film->info.height));
    // A pitch smaller than the written row would make rows overlap.
    if (target.pitch < width * 4) return kVideoNewFrame;
    auto* rows = static_cast<uint8_t*>(target.pixels);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y) * target.pitch);
        // The source steps by the film's full width, even when a narrower target cuts the copied
        // part.
        const uint8_t* src = film->indices.data() + static_cast<size_t>(y) * film->info.width;
        for (int x = 0; x < width; ++x) row[x] = film->palette[src[x]];
    }
    return kVideoNewFrame;
}

void RVID_CloseVideo(RVID_Handle film) { delete film; }

// Sizes and counts are not checked here; the caller keeps them within what RVID_InitVideo accepts.
// A frame shorter than width x height is filled up with index 0, and a longer one is cut. A first
// frame of 5 5 5 5 0 0 becomes 03 05 C1: a run of four, then two pixels kept from the blank
// picture.
std::vector<uint8_t> EncodeFilm(int width, int height, uint16_t frameMs, const std::vector<uint32_t>& palette,
                                const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> out(kFilmMagic, kFilmMagic + 4);
    PutU16(out, static_cast<uint32_t>(width));
    PutU16(out, static_cast<uint32_t>(height));
    PutU16(out, static_cast<uint32_t>(frames.size()));
    PutU16(out, frameMs);
    PutU16(out, static_cast<uint32_t>(palette.size()));
    for (uint32_t c : palette) PutU32(out, c);
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> before(pixels, 0);
    for (const std::vector<uint8_t>& frame : frames) {
        std::vector<uint8_t> codes;
        size_t at = 0;
        while (at < pixels) {
            const uint8_t index = at < frame.size() ? frame[at] : 0;
            size_t keep = 0;
            while (at + keep < pixels && keep < kMaxKeep && (at + keep < frame.size() ? frame[at + keep] : 0) == before[at + keep])
                ++keep;
            // A keep code is one byte whatever its length, so it is tried first and taken from two
            // pixels on. A run costs two bytes and is taken from three.
            if (keep >= 2) {
                codes.push_back(static_cast<uint8_t>(kFirstKeepCode + keep - 1));
                at += keep;
                continue;
            }
            size_t run = 1;
            while (at + run < pixels && run < kMaxRun && (at + run < frame.size() ? frame[at + run] : 0) == index) ++run;
            if (run >= 3) {
                codes.push_back(static_cast<uint8_t>(run - 1));
                codes.push_back(index);
                at += run;
                continue;
            }
            // Literals until a run or a kept stretch is worth its code.
            size_t n = 0;
            const size_t literalsAt = codes.size();
            // Holds the place of the code byte, whose count is known only after the loop and is
            // filled in there.
            codes.push_back(0);
            while (at < pixels && n < kMaxLiterals) {
                const uint8_t v = at < frame.size() ? frame[at] : 0;
                const uint8_t v1 = at + 1 < frame.size() ? frame[at + 1] : 0;
                const uint8_t v2 = at + 2 < frame.size() ? frame[at + 2] : 0;
                // Three equal pixels end the literals, since a run codes them shorter. The test on
                // n leaves at least one literal, which the stored n - 1 needs.
                if (n > 0 && at + 2 < pixels && v == v1 && v == v2) break;
                codes.push_back(v);
                ++at;
                ++n;
            }
            codes[literalsAt] = static_cast<uint8_t>(kFirstLiteralCode + n - 1);
        }
        PutU32(out, static_cast<uint32_t>(codes.size()));
        out.insert(out.end(), codes.begin(), codes.end());
        // Keeps the frame as the decoder will hold it, filled up with 0 where it was short; the
        // next frame's keep codes are measured against this.
        for (size_t i = 0; i < pixels; ++i) before[i] = i < frame.size() ? frame[i] : 0;
    }
    return out;
}

} // namespace velmora
