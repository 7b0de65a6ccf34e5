#pragma once
// The display configuration ("gl.cfg" and "game.ini"), the screen size of the
// current mode, the stored mouse position and its confinement rectangle.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// One record for the whole run; callers that switch the screen mode copy it,
// change the mode fields and pass the copy.
struct CDisplayConfig {
    std::string libraryName;      // key DLL of "gl.cfg"
    std::string adapterName;      // from the display-mode list
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorDepth = 0;
    int32_t modeReserved[2] = {0, 0};  // complete the mode record; never set
    int32_t started = 0;          // the graphics library is loaded and initialised
    int32_t fullScreen = 0;
    int32_t forceRedraw = 0;
    int32_t useFlip = 0;          // kept, unused
    int32_t savedScreenSaver = 0; // -1: could not be read
    int32_t savedPowerOff = 0;    // -1: could not be read
    int32_t systemPointerShown = 1;
    int32_t sampleRate = 44100;
    int32_t sampleBits = 16;
    int32_t sampleChannels = 2;
    void* mainWindow = nullptr;
};

extern CDisplayConfig g_DisplayConfig;

// The first value of `key` in a key-and-value file: lines split at blanks,
// tabs and "="; a key token (ignoring case) followed by a value token. A line
// holding the key and no value is skipped.
std::optional<std::string> ScanConfigKey(std::string_view file, std::string_view key);
// 1 for a non-zero integer or "ja", "yes", "on", "true" (ignoring case), else 0.
int ParseBoolValue(std::string_view value);

// Steps 1-3 of reading the display configuration: the library name, the
// boolean keys and the RDX section of "game.ini", from files under `prefix`.
void ReadDisplayConfigFiles(std::string_view prefix, CDisplayConfig& config);

// The library's file name when the configuration names none.
inline constexpr const char* kDefaultGraphicsLibrary = "rdxcore.dll";

// --- Screen size, mouse position and confinement -------------------------
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};
extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;
extern int32_t g_MouseX;  // client pixels, written by the main window
extern int32_t g_MouseY;
// The pointer last moved outside the picture: into the black bars a full
// screen keeps beside a picture of another shape. The stored position is
// then clamped to the picture's edge, but the player has left the picture,
// so nothing that watches the screen edges takes it for a push there.
extern bool g_MouseOutsidePicture;
extern ScreenRect g_MouseConfine;

// Moves the system pointer to a client point of the main window. The main
// window installs it; until then moves are only stored.
using PointerWarp = std::function<void(int32_t x, int32_t y)>;
PointerWarp SetPointerWarp(PointerWarp warp);

void ClampMouseToScreen();
void SetMouseConfineRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetMouseConfineArea(int32_t x, int32_t y, int32_t width, int32_t height);
void ClampMouseToConfine();

// Reads a key of a script as "%d %d %d" into three integers; those the text
// does not supply keep their values. True when the key has a non-empty text.
bool ScriptGetInt3(std::string_view file, std::string_view section, std::string_view key, int32_t values[3]);

} // namespace velmora
