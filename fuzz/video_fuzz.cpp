// Feeds arbitrary bytes to the event films' reader as a film file and plays
// what opens to its end, twice. A film that opens tells a size and frame
// count within the layer's limits; it plays each frame once and then ends;
// a refused film says why; a frame lands only inside the part that both
// the film and the target cover; and a film started again plays the same
// pictures. The frame time is cleared, so that every frame is due at once.
#include "FuzzKit.h"
#include "platform/video/Video.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace velmora;

// The target the frames go to: small, so that a large film costs no more
// than its codes, and with a margin past its rows.
constexpr int kTargetWidth = 48, kTargetHeight = 40, kTargetPitch = kTargetWidth + 5;
constexpr uint32_t kUntouched = 0x12345678u;

// Plays the film from its start: the frames shown and a hash of their
// pictures.
struct Played {
    uint32_t frames = 0;
    uint64_t shown = 14695981039346656037u;
    bool operator==(const Played&) const = default;
};

Played Play(RVID_Handle film, const RVID_Info& info) {
    if (RVID_StartVideo(film, 0, 0) != 0) std::abort();
    Played played;
    std::vector<uint32_t> pixels(size_t(kTargetPitch) * kTargetHeight, kUntouched);
    const RVID_Target target{pixels.data(), kTargetPitch * 4, kTargetWidth, kTargetHeight};
    const int width = std::min<int>(kTargetWidth, static_cast<int>(info.width));
    const int height = std::min<int>(kTargetHeight, static_cast<int>(info.height));
    for (uint32_t& frame = played.frames;; ++frame) {
        const int result = RVID_RenderVideoFrame(film, target);
        if (result == kVideoEnded) break;
        if (result != kVideoNewFrame || frame >= info.frameCount) std::abort();
        for (int y = 0; y < kTargetHeight; ++y)
            for (int x = 0; x < kTargetPitch; ++x) {
                const uint32_t p = pixels[size_t(y) * kTargetPitch + size_t(x)];
                const bool inside = x < width && y < height;
                if (!inside && p != kUntouched) std::abort();
                if (inside) played.shown = (played.shown ^ p) * 1099511628211u;
            }
    }
    if (RVID_RenderVideoFrame(film, target) != kVideoEnded) std::abort();
    return played;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnterWorkFolder();
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 12) bytes[10] = bytes[11] = 0;
    fuzz::WriteFile("film.vmf", bytes);
    RVID_Handle film = RVID_InitVideo("film.vmf", 0, 2000);
    if (!film) {
        if (RVID_LastError().empty()) std::abort();
        return 0;
    }
    if (!RVID_LastError().empty()) std::abort();
    RVID_Info info;
    if (RVID_GetVideoInfos(film, &info) != 0) std::abort();
    if (info.width < 1 || info.width > kFilmMaxSide || info.height < 1 || info.height > kFilmMaxSide ||
        info.frameCount < 1 || info.frameCount > kFilmMaxFrames || info.frameMs != 0)
        std::abort();
    // A film that ends before its last frame says where it broke.
    const Played first = Play(film, info);
    if ((first.frames < info.frameCount) == RVID_LastError().empty()) std::abort();
    if (!(Play(film, info) == first)) std::abort();
    RVID_CloseVideo(film);
    return 0;
}
