#pragma once
// The textures of the town view's static objects, each loaded once by file
// name and shared by every object that names it. Entries stay in load order
// until Clear, which the object table calls when it drops all its objects.
//
// Snow: a texture loaded with non-zero flags keeps a copy of its palette as
// loaded; SetSnowLevel whitens the palette entries 224..255 of every such
// texture (the town palette keeps its snow colours there) and level 0 gives
// the loaded palette back.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CTextureCache {
public:
    // The cached texture of `fileName` (any letter case), its flags widened
    // by `flags`; else a fresh load. False, and texture 0, when the graphics
    // library cannot load it.
    static bool GetTexture(std::string_view fileName, int& texture, uint32_t colourKey, uint32_t flags,
                           int loadFlags);
    // Loads and enters a texture; 0, and nothing entered, on failure (so the
    // next request tries again). loadFlags -1 means 7 with a colour key, else 3.
    static int LoadTexture(std::string_view fileName, uint32_t colourKey, uint32_t flags, int loadFlags);
    // The texture of a name, 0 when not cached; `index` is its entry.
    static int Find(std::string_view fileName, int& index);
    static bool GetName(int texture, std::string& name);
    static const char* GetName(int texture);
    static void SetSnowLevel(int amount);
    // Counts the palette changes of SetSnowLevel: what was worked out from
    // the pictures' colours holds while it stays the same.
    static uint32_t PaletteGeneration() { return s_paletteGeneration; }
    static void Clear();

    static int Count() { return static_cast<int>(s_entries.size()); }

    // The palette bytes of one snow colour at a level: `saved` as loaded.
    static uint32_t SnowColour(int paletteIndex, uint32_t saved, int amount);

    static constexpr int kFirstSnowEntry = 224;

private:
    struct Entry {
        int texture = 0;
        uint32_t flags = 0;
        std::unique_ptr<std::array<uint32_t, 256>> palette;
        std::string name;
    };
    // The palette of an 8-bit texture as it is now; null for other textures.
    static std::unique_ptr<std::array<uint32_t, 256>> CopyPalette(int texture);

    static std::vector<Entry> s_entries;
    static uint32_t s_paletteGeneration;
};

} // namespace velmora
