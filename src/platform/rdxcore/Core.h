#pragma once
// The state of the one rdxcore device and the helpers its entries share.

#include "platform/rdxcore/Raster.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace velmora::rdx {

// Handles index these tables from 1; a freed slot is reused.
template <typename T>
class HandleTable {
public:
    int Add(std::unique_ptr<T> item) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i]) {
                m_items[i] = std::move(item);
                return int(i) + 1;
            }
        m_items.push_back(std::move(item));
        return int(m_items.size());
    }
    T* Get(int handle) const {
        if (handle <= 0 || size_t(handle) > m_items.size()) return nullptr;
        return m_items[size_t(handle) - 1].get();
    }
    bool Remove(int handle) {
        if (!Get(handle)) return false;
        m_items[size_t(handle) - 1].reset();
        return true;
    }
    void Clear() { m_items.clear(); }
    template <typename F>
    void ForEach(F f) {
        for (auto& p : m_items)
            if (p) f(*p);
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

struct Clipper {
    Region region;
};

struct Device {
    bool hardwareUp = false;
    bool nullVideo = false;
    bool sdlVideoStarted = false;  // we started SDL's video and must stop it
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int screenHandle = 0;
    bool fullScreen = false;
    // The part of the screen surface changed since the last present.
    RdxRect pending{0, 0, 0, 0};
};

struct Context {
    Device device;
    Surface backBuffer;
    Surface screen;
    HandleTable<Surface> textures;
    HandleTable<Clipper> clippers;

    int renderDest = kRdxBackBuffer;
    int renderSource = 0;
    uint32_t constantColor = 0xFFFFFFFF;
    int blendMode = kRdxBlendTexture;
    uint32_t colorKey = 0;
    int clipMode = kRdxClipRect;
    RdxRect clipRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};  // nothing clipped until one is set
    int activeClipper = 0;
    RdxFileSource* archive = nullptr;
    float zoom[3] = {600.0f, 600.0f, 1.0f};
    float depthRange[2] = {1.0f, 1000.0f};

    // The clip rectangles of the current draw, kept for the draws after it
    // while the destination and the clip state stay as they were: a frame's
    // thousands of draws into one buffer share one list. Every change to a
    // clipper's region bumps `clipperChanges`.
    std::vector<RdxRect> clips;
    struct ClipsKey {
        const Surface* dst = nullptr;
        int width = 0, height = 0, clipMode = 0, activeClipper = 0;
        RdxRect clipRect{0, 0, 0, 0};
        uint64_t clipperChanges = 0;
    } clipsKey;
    bool clipsKept = false;
    uint64_t clipperChanges = 0;
};

// The one context, set up before anything runs: every draw asks for it
// several times, and a guarded local would check its guard each time.
extern Context g_context;
inline Context& Ctx() { return g_context; }

// The surface a target or source handle names, or null.
inline Surface* SurfaceOf(int handle) {
    Context& c = Ctx();
    if (handle == kRdxBackBuffer || handle == kRdxBackBufferTexture) return &c.backBuffer;
    if (handle == kRdxScreen) return &c.screen;
    return c.textures.Get(handle);
}
// Computes the clip rectangles for drawing into `dst` into Ctx().clips.
const std::vector<RdxRect>& ClipsFor(const Surface& dst);
// Notes that the screen surface changed inside the rectangle.
void MarkScreen(const Surface* dst, const RdxRect& r);

// Reads a file through the archive set by rdx_SetArchive, else from the
// working folder (names matched as the game's resolver does).
std::optional<std::vector<uint8_t>> ReadFileBytes(const char* name);

// Image files: PNG (through libpng) and TGA. Palettised pictures stay 8-bit.
bool DecodeImage(const std::vector<uint8_t>& bytes, Surface& out);
bool WritePng(const std::string& path, const Surface& s);

// Device (SDL) side.
bool DeviceStart();
bool DeviceOpenScreen(void* window, bool fullScreen, int width, int height);
bool DeviceResize(int width, int height);
bool DevicePresent();
void DeviceStop(bool shutdown);
void DeviceMessage(const char* text);

// Text side.
bool FontsStart();
void FontsStop();
void FreeAllFonts();

} // namespace velmora::rdx
