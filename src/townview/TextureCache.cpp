/*
 * Keeps a list of loaded textures, searched by name, and recolours the snow entries of their
 * palettes. GetTexture tries the list first and falls back to LoadTexture, which enters the new
 * texture together with a copy of its palette if it takes snow. SetSnowLevel works from those
 * copies, so they must be taken before the first change.
 */
#include "townview/TextureCache.h"

#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "townview/BuildState.h"

#include <algorithm>

namespace velmora {

std::vector<CTextureCache::Entry> CTextureCache::s_entries;
uint32_t CTextureCache::s_paletteGeneration = 0;

std::unique_ptr<std::array<uint32_t, 256>> CTextureCache::CopyPalette(int texture) {
    std::unique_ptr<std::array<uint32_t, 256>> copy;
    RdxLockInfo info{};
    if (rdx_LockTexture(texture, &info, kRdxLockRead) && info.palette) {
        copy = std::make_unique<std::array<uint32_t, 256>>();
        std::copy(info.palette, info.palette + 256, copy->begin());
    }
    rdx_UnlockTexture(texture);
    return copy;
}

bool CTextureCache::GetTexture(std::string_view fileName, int& texture, uint32_t colourKey, uint32_t flags,
                               int loadFlags) {
    int index = 0;
    // On a hit the colour key and load flags are not looked at: the first load decided them.
    if (int found = Find(fileName, index)) {
        Entry& e = s_entries[size_t(index)];
        // A texture first asked for without snow keeps no palette; one that
        // takes snow later needs it, and nothing has changed it yet.
        if (flags && !e.palette) e.palette = CopyPalette(found);
        // Flags are only added, so a later request without snow doesn't take it away from the
        // others.
        e.flags |= flags;
        texture = found;
        return true;
    }
    texture = LoadTexture(fileName, colourKey, flags, loadFlags);
    return texture != 0;
}

int CTextureCache::LoadTexture(std::string_view fileName, uint32_t colourKey, uint32_t flags, int loadFlags) {
    if (fileName.empty()) return 0;
    const unsigned load = loadFlags == -1 ? (colourKey ? 7u : 3u) : static_cast<unsigned>(loadFlags);
    const std::string name(fileName);
    // The key is set just for this load and put back before the result is tested, so a failure
    // restores it too.
    const uint32_t oldKey = rdx_SetColorKey(colourKey);
    const int texture = LoadTextureFromArchive(name.c_str(), load);
    rdx_SetColorKey(oldKey);
    if (!texture) return 0;
    Entry e;
    e.texture = texture;
    e.flags = flags;
    e.name = name;
    if (flags) e.palette = CopyPalette(texture);
    s_entries.push_back(std::move(e));
    return texture;
}

int CTextureCache::Find(std::string_view fileName, int& index) {
    for (size_t i = 0; i < s_entries.size(); ++i)
        if (EqualsNoCase(s_entries[i].name, fileName)) {
            index = static_cast<int>(i);
            return s_entries[i].texture;
        }
    return 0;
}

bool CTextureCache::GetName(int texture, std::string& name) {
    const char* n = GetName(texture);
    if (!n) return false;
    name = n;
    return true;
}

// The pointer leads into the entry's own string, so use it before the next load or Clear.
const char* CTextureCache::GetName(int texture) {
    if (!texture) return nullptr;
    for (const Entry& e : s_entries)
        if (e.texture == texture) return e.name.c_str();
    return nullptr;
}

uint32_t CTextureCache::SnowColour(int paletteIndex, uint32_t saved, int amount) {
    if (paletteIndex < kFirstSnowEntry || paletteIndex > 255) return saved;
    // The first snow colours are the shadowed ones and whiten slower; the
    // middle group catches the light and whitens fastest.
    int step = amount;
    // An amount of 20 gives a step of 14 here, 36 in the middle group and 20 elsewhere.
    if (paletteIndex <= 229) step = amount * 7 / 10;
    else if (paletteIndex >= 240 && paletteIndex <= 246) step = amount * 18 / 10;
    int bytes[3] = {int(saved & 0xFF), int(saved >> 8 & 0xFF), int(saved >> 16 & 0xFF)};
    const int m = std::max({bytes[0], bytes[1], bytes[2]});
    // Whitening stops 20 above the brightest channel. With a step of 20, 0x406080 has the target
    // 148 and becomes 0x547494; a large step brings all three channels to the target, a neutral
    // grey.
    const int target = m >= 235 ? m : std::min(m + 20, 255);
    for (int& b : bytes)
        if (b != target) b = b + step > target ? target : b + step;
    return (saved & 0xFF000000u) | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[0]);
}

void CTextureCache::SetSnowLevel(int amount) {
    ++s_paletteGeneration;
    for (const Entry& e : s_entries) {
        if (!e.flags || !e.palette) continue;
        // Starts from the loaded palette each time, so levels don't add up and can fall as well as
        // rise.
        std::array<uint32_t, 256> work = *e.palette;
        for (int i = kFirstSnowEntry; i < 256; ++i) work[size_t(i)] = SnowColour(i, (*e.palette)[size_t(i)], amount);
        rdx_ChangePalette(e.texture, work.data());
    }
}

void CTextureCache::Clear() {
    // Texture numbers handed out earlier are dead after this and must be asked for again.
    for (const Entry& e : s_entries) rdx_FreeMemoryTexture(e.texture);
    s_entries.clear();
    ClearFlameTables();
}

} // namespace velmora
