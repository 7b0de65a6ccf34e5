/*
 * Reads the display settings from two text files into a configuration record, and keeps the stored
 * mouse position inside a confinement rectangle. The settings come partly from a loose token scan
 * that ignores sections and partly from profile calls on section RDX, with odd values brought to
 * supported ones. The confinement functions each set or reuse the one shared rectangle and then go
 * through the same clamp, which also moves the system pointer once a warp function is installed.
 */
#include "2DLib/rdx2d/DisplayConfig.h"

#include "2DLib/ScriptCache.h"
#include "platform/base/FilePath.h"
#include "platform/base/ProfileIni.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora {

CDisplayConfig g_DisplayConfig;
int32_t g_ScreenWidth = 0;
int32_t g_ScreenHeight = 0;
int32_t g_MouseX = 0;
int32_t g_MouseY = 0;
bool g_MouseOutsidePicture = false;
ScreenRect g_MouseConfine;

namespace {

PointerWarp g_warp;

constexpr size_t kMaxLine = 8192;

// Carriage return and newline count as separators, so a line's last value does not carry its line
// ending along.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n'; }

std::string Join(std::string_view prefix, std::string_view file) {
    std::string path(prefix);
    path += file;
    return path;
}

// A "%i" scan: decimal, "0x" hexadecimal or leading-zero octal, with a sign.
std::optional<long> ScanInt(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    const long v = std::strtol(p, &end, 0);
    if (end == p) return std::nullopt;
    return v;
}

// Moves the stored mouse into the confinement rectangle; warps the pointer
// when it had to move.
void ClampToRect() {
    const ScreenRect& r = g_MouseConfine;
    bool moved = false;
    if (g_MouseX < r.left) {
        g_MouseX = r.left;
        moved = true;
    } else if (g_MouseX >= r.right) {
        // The right edge is exclusive: with right at 800 the largest x kept is 799.
        g_MouseX = r.right - 1;
        moved = true;
    }
    if (g_MouseY < r.top) {
        g_MouseY = r.top;
        moved = true;
    } else if (g_MouseY >= r.bottom) {
        g_MouseY = r.bottom - 1;
        moved = true;
    }
    if (moved && g_warp) g_warp(g_MouseX, g_MouseY);
}

} // namespace

std::optional<std::string> ScanConfigKey(std::string_view file, std::string_view key) {
    FILE* f = OpenFile(file, "rb");
    if (!f) return std::nullopt;
    std::optional<std::string> found;
    std::vector<char> line(kMaxLine + 1);
    // fgets takes at most 8192 characters at a time; the rest of a longer line is scanned as a
    // line of its own, so a key and value parted there do not pair up.
    while (!found && std::fgets(line.data(), static_cast<int>(line.size()), f)) {
        std::vector<std::string_view> tokens;
        std::string_view s(line.data());
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && IsSeparator(s[i])) ++i;
            const size_t start = i;
            while (i < s.size() && !IsSeparator(s[i])) ++i;
            if (i > start) tokens.push_back(s.substr(start, i - start));
        }
        // Looks at each neighbouring pair, so the key may stand anywhere in the line but last:
        // "DLL = my.dll" splits into "DLL" and "my.dll" and yields "my.dll".
        for (size_t t = 0; t + 1 < tokens.size(); ++t) {
            if (EqualsNoCase(tokens[t], key)) {
                found = std::string(tokens[t + 1]);
                break;
            }
        }
    }
    std::fclose(f);
    return found;
}

int ParseBoolValue(std::string_view value) {
    const std::string s(value);
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // Leading digits decide before the words are tried: "2" gives 1, "0" gives 0, and "on", where
    // no digits were read, goes on to the word list.
    if (end != s.c_str()) return v != 0 ? 1 : 0;
    for (const char* word : {"ja", "yes", "on", "true"})
        if (EqualsNoCase(value, word)) return 1;
    return 0;
}

void ReadDisplayConfigFiles(std::string_view prefix, CDisplayConfig& config) {
    const std::string glCfg = Join(prefix, "gl.cfg");
    const std::string gameIni = Join(prefix, "game.ini");

    const auto dll = ScanConfigKey(glCfg, "DLL");
    config.libraryName = (dll && !dll->empty()) ? *dll : kDefaultGraphicsLibrary;

    // Cleared first, so a key missing from the file means off, whatever the record held before.
    config.fullScreen = config.forceRedraw = config.useFlip = 0;
    if (auto v = ScanConfigKey(gameIni, "FullScreen")) config.fullScreen = ParseBoolValue(*v);
    if (auto v = ScanConfigKey(gameIni, "ForceRedraw")) config.forceRedraw = ParseBoolValue(*v);
    if (auto v = ScanConfigKey(gameIni, "UseFlip")) config.useFlip = ParseBoolValue(*v);

    // Section RDX, read from the working folder's "game.ini" as well.
    int rate = GetPrivateProfileInt("RDX", "SmpRate", 22050, gameIni);
    // Limits the rate to 11025..44100; inside that range anything but a multiple of 11025 becomes
    // 22050. So 48000 gives 44100 and 32000 gives 22050.
    if (rate < 11025)
        rate = 11025;
    else if (rate > 44100)
        rate = 44100;
    else if (rate % 11025 != 0)
        rate = 22050;
    config.sampleRate = rate;

    int bits = GetPrivateProfileInt("RDX", "SmpBits", 16, gameIni);
    // Leaves only 8 or 16: 4 becomes 8, 24 becomes 16, and 12 becomes 16 because it is no multiple
    // of 8.
    if (bits < 8)
        bits = 8;
    else if (bits > 16)
        bits = 16;
    else if (bits % 8 != 0)
        bits = 16;
    config.sampleBits = bits;

    config.sampleChannels = std::clamp(GetPrivateProfileInt("RDX", "SmpChannels", 2, gameIni), 1, 2);

    const std::string size = GetPrivateProfileString("RDX", "Size", "800 600", gameIni);
    int w = 0, h = 0;
    // Both numbers must be read, or the record keeps its size: "1024x768" stops at the "x" after
    // one number and changes nothing.
    if (std::sscanf(size.c_str(), "%i %i", &w, &h) == 2) {
        config.width = w;
        config.height = h;
    }
    const std::string depth = GetPrivateProfileString("RDX", "ColDepth", "32", gameIni);
    if (auto d = ScanInt(depth)) config.colorDepth = static_cast<int32_t>(*d);
}

PointerWarp SetPointerWarp(PointerWarp warp) {
    // Hands back the previous function, so a caller can put it back later.
    std::swap(g_warp, warp);
    return warp;
}

void ClampMouseToScreen() {
    // Replaces any narrower confinement with the whole screen, so it must run after the screen
    // size is set.
    g_MouseConfine = {0, 0, g_ScreenWidth, g_ScreenHeight};
    ClampToRect();
}

void SetMouseConfineRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= g_ScreenWidth || right < 0) right = g_ScreenWidth - 1;
    if (bottom > g_ScreenHeight || bottom < 0) bottom = g_ScreenHeight - 1;
    g_MouseConfine = {left, top, right, bottom};
    ClampToRect();
}

void SetMouseConfineArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The origin is corrected first because the size limits below depend on it. On a screen 800
    // wide, x 700 with width 200 is cut to width 100, and a negative width also takes all that is
    // left.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (width < 0 || x + width > g_ScreenWidth) width = g_ScreenWidth - x;
    if (height < 0 || y + height > g_ScreenHeight) height = g_ScreenHeight - y;
    g_MouseConfine = {x, y, x + width - 1, y + height - 1};
    ClampToRect();
}

void ClampMouseToConfine() { ClampToRect(); }

bool ScriptGetInt3(std::string_view file, std::string_view section, std::string_view key, int32_t values[3]) {
    char text[8192];
    // The empty default makes a missing key look the same as an empty one; both return false with
    // the values untouched.
    g_ScriptCache.GetString(section, key, "", text, sizeof text, file);
    if (text[0] == 0) return false;
    // Seeded with the caller's values because sscanf stops at the first thing that is no number:
    // "10 20" replaces two and leaves the third.
    int v[3] = {values[0], values[1], values[2]};
    std::sscanf(text, "%d %d %d", &v[0], &v[1], &v[2]);
    for (int i = 0; i < 3; ++i) values[i] = v[i];
    return true;
}

} // namespace velmora
