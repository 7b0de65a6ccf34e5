#include "2DLib/rdx2d/GraphicsStartup.h"

#include "2DLib/rdx2d/DataArchives.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/archive/Archive.h"

#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

int g_screen = 0;             // the screen handle of the first mode switch
ModuleHandle g_module = nullptr;
int g_clippers[1] = {0};      // the clipper table has room for exactly one
void* g_previousArchive = nullptr;
bool g_archiveSet = false;

// The archive container as the graphics library's file source: archives
// first, then the working folder (the library falls back on its own too).
int ReadForLibrary(void*, const char* name, void** data, size_t* size) {
    std::vector<uint8_t> bytes;
    if (!arc_ReadEntry(GetDataArchive(), name, bytes)) return 0;
    void* p = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!p) return 0;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    *data = p;
    *size = bytes.size();
    return 1;
}
void FreeForLibrary(void*, void* data) { std::free(data); }
RdxFileSource g_fileSource{nullptr, &ReadForLibrary, &FreeForLibrary};

void StopLibrary(CDisplayConfig& config) {
    rdx_CleanUp();
    UnloadGraphicsLibrary();
    g_module = nullptr;
    config.started = 0;
}

} // namespace

void SetScreenClipper(int clipper) { g_clippers[0] = clipper; }
int GetScreenClipper() { return g_clippers[0]; }

bool ReadDisplayConfig(std::string_view prefix, CDisplayConfig& config) {
    ReadDisplayConfigFiles(prefix, config);
    // SDL keeps the screen saver off while the game's window lives and gives
    // the system's setting back when it closes; there is nothing to read.
    config.savedScreenSaver = -1;
    config.savedPowerOff = -1;
    const bool ok = Init2DLayer(config);
    if (ok) StopLibrary(config);
    return ok;
}

bool Init2DLayer(CDisplayConfig& config) {
    if (config.started) StopLibrary(config);
    g_module = LoadGraphicsLibrary(config.libraryName);
    bool ok = g_module != nullptr;
    if (ok && !rdx_InitHardware()) {
        StopLibrary(config);
        ok = false;
    }
    if (ok) FrameBegin();
    config.started = ok ? 1 : 0;
    return ok;
}

void Shutdown2DLayer(CDisplayConfig& config) {
    for (int& c : g_clippers) {
        if (c) rdx_FreeRectClipper(c);
        c = 0;
    }
    if (config.started) StopLibrary(config);
    g_screen = 0;
    g_module = nullptr;
}

int SwitchScreenMode(void* window, const CDisplayConfig& config) {
    const RdxMode mode{config.width, config.height, config.colorDepth, config.modeReserved[0], config.modeReserved[1]};
    int result = 1;
    if (!g_screen) {
        // The library places and styles the window for full screen or a frame.
        g_screen = rdx_InitScreen(window, config.fullScreen, config.adapterName.c_str(), &mode);
        if (!g_screen) return 0;
        rdx_SetScreenDimensions(0, 0, config.width, config.height, 1.0f, 1000.0f);
    } else {
        result = rdx_SwitchScreenMode(&mode);
        if (!result) return 0;
        rdx_SetScreenDimensions(0, 0, config.width, config.height, 1.0f, 1000.0f);
        // The new back buffer holds nothing yet: the whole screen is to be
        // drawn in the next frame, whatever the drawables invalidated since.
        const RdxRect whole{0, 0, config.width, config.height};
        for (int c : g_clippers) {
            if (!c) continue;
            rdx_SetActiveClipper(c);
            rdx_ResetClipper();
            rdx_AddClipRect_r(&whole);
        }
        if (g_clippers[0]) rdx_SetActiveClipper(g_clippers[0]);
    }
    g_ScreenWidth = config.width;
    g_ScreenHeight = config.height;
    ClampMouseToScreen();
    return result;
}

void OpenDataArchives(const char* pattern) {
    if (!g_module) return;  // only while the library is started
    if (OpenDataArchiveContainer(pattern) == 0) {
        // No archives: the library reads from the working folder.
        g_previousArchive = rdx_SetArchive(nullptr);
        g_archiveSet = true;
        return;
    }
    g_previousArchive = rdx_SetArchive(&g_fileSource);
    g_archiveSet = true;
}

void CloseDataArchives() {
    if (!GetDataArchive()) return;
    if (g_archiveSet && g_module) rdx_SetArchive(g_previousArchive);
    g_archiveSet = false;
    CloseDataArchiveContainer();
}

int LoadTextureFromArchive(const char* file, unsigned flags) {
    void* previous = rdx_SetArchive(GetDataArchive() ? &g_fileSource : nullptr);
    const int texture = rdx_LoadMemoryTexture(file, flags);
    rdx_SetArchive(previous);
    return texture;
}

} // namespace velmora
