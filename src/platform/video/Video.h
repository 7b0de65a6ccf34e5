#pragma once
// The event films: a small run-length film format of our own and the six
// calls the event window plays them with. A film is a palette of up to 256
// colours and frames of palette indices, each frame coded against the one
// before it (runs of one colour, literal pixels, pixels kept), so that the
// flicker of a fire or the swell of the sea under a new ship costs a few
// bytes a frame. Every count, length and index of a file is checked before
// it is used: a damaged film opens as no film, or ends where it breaks.
//
// File layout, little-endian: "VMF1"; width, height, frame count, frame
// time in ms, palette size (five u16); the palette (u32 ARGB each); then
// per frame its byte length (u32) and its codes. A code byte c below 0x80
// is a run of c + 1 pixels of the index that follows; 0x80 to 0xBF are
// c - 0x7F literal indices; 0xC0 to 0xFF keep c - 0xBF pixels of the frame
// before (the first frame's "before" is index 0 everywhere).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// What the film tells of itself: 44 bytes, the frame size in words 1 and 2.
struct RVID_Info {
    uint32_t size = sizeof(RVID_Info);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    uint32_t frameMs = 0;
    uint32_t reserved[6] = {};
};
static_assert(sizeof(RVID_Info) == 44);

// Where a frame goes: 32-bit ARGB pixels, `pitch` bytes a row. Only the part
// that both the film and the target cover is written.
struct RVID_Target {
    void* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

struct RVID_Film;
using RVID_Handle = RVID_Film*;

inline constexpr int kVideoNewFrame = 0;
inline constexpr int kVideoEnded = 100;
inline constexpr int kVideoNoNewFrame = 1;

inline constexpr int kFilmMaxSide = 1024;
inline constexpr int kFilmMaxFrames = 4096;
inline constexpr int kFilmMaxPalette = 256;
inline constexpr size_t kFilmMaxBytes = size_t{64} << 20;

// Readies the layer; always 0 (the window does not read it).
int RVID_Init(void* instance);
// Opens a film by its file name (through the file-name resolver); null when
// it is missing, too large or its header, palette or frame table is damaged.
// The two numbers are the player's buffering wishes and change nothing here.
RVID_Handle RVID_InitVideo(const char* name, int flags, int bufferMs);
// Why the last open on this thread refused its film, or why the film playing
// ended at a damaged frame, naming the film; empty when no film was named or
// it is not on disk (the event then shows its still without a word).
const std::string& RVID_LastError();
// 0 and the film's information, or non-zero for no film.
int RVID_GetVideoInfos(RVID_Handle film, RVID_Info* info);
// Starts the film's clock at its first frame: 0, or non-zero for no film.
int RVID_StartVideo(RVID_Handle film, int, int);
// Writes the next frame into the target once its time has come:
// kVideoNewFrame, kVideoNoNewFrame while the frame before still stands, and
// kVideoEnded after the last frame or at a frame whose codes are damaged.
int RVID_RenderVideoFrame(RVID_Handle film, const RVID_Target& target);
// Closes the film (null is allowed).
void RVID_CloseVideo(RVID_Handle film);

// Writes a film in the layout above from whole frames of palette indices
// (width x height each): the data generator's and the tests' encoder.
std::vector<uint8_t> EncodeFilm(int width, int height, uint16_t frameMs, const std::vector<uint32_t>& palette,
                                const std::vector<std::vector<uint8_t>>& frames);

} // namespace velmora
