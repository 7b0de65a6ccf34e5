/*
 * Loads numbered sets of textures from the files that match the masks of a script section, and
 * hands out their handles by set and frame. Load builds one shared block of sets, copies of the
 * collection point to the same block, and its destructor frees the textures when the last holder
 * lets go. GetFrameCount and GetTexture both go through GetSet, which checks the set number.
 */
#include "2DLib/TextureCollection.h"

#include "2DLib/FileSearch.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>

namespace velmora {

CTextureCollection::Sets::~Sets() {
    for (auto& set : textures)
        for (int t : set)
            if (t) rdx_FreeMemoryTexture(t);
}

bool CTextureCollection::Load(std::string_view file, int section) {
    // Lets go of the old sets first; another collection that shares them keeps them alive.
    Clear();
    char name[32];
    std::snprintf(name, sizeof name, "TEXCOL%u", static_cast<unsigned>(section));
    int count = g_ScriptCache.GetInt(name, "Count", 0, file);
    if (count < 0) count = 0;
    if (count > kMaxSets) count = kMaxSets;
    bool alpha = g_ScriptCache.GetInt(name, "UseAlpha", 1, file) != 0;
    bool colorKey = g_ScriptCache.GetInt(name, "UseColorKey", 0, file) != 0;
    auto key = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "ColorKey", 0xFFFFFF, file));
    bool filtering = g_ScriptCache.GetInt(name, "UseFiltering", 0, file) != 0;
    // These flags differ from a packed texture's (alpha 0x3, filtering 0x10)
    // and the collections' pictures are made for them.
    uint32_t flags = (filtering ? 0x10u : 0u) | (colorKey ? 0x7u : 0u) | (alpha ? 0x3u : 0u);

    auto sets = std::make_shared<Sets>();
    sets->textures.resize(static_cast<size_t>(count));
    // Stored before the files are read, so when a mask is missing the sets loaded up to then stay
    // available although Load returns false.
    m_sets = sets;
    m_setCount = count;
    // The colour key is a global setting of the graphics library. It is put back after the loop,
    // which is why a missing mask leaves by break and not by return.
    uint32_t oldKey = colorKey ? rdx_SetColorKey(key) : 0;
    bool ok = true;
    for (int s = 0; s < count; ++s) {
        char maskKey[32];
        std::snprintf(maskKey, sizeof maskKey, "FileMask%u", static_cast<unsigned>(s));
        std::string mask = g_ScriptCache.GetString(name, maskKey, "./scripts/default.ini", file);
        if (mask.empty()) {
            ok = false;
            break;
        }
        // Archive entries in name order, or the working folder's files.
        CFileSearch search;
        bool more = search.FindFile(mask.c_str());
        while (more) {
            // The result only tells whether another file follows; the current one is loaded either
            // way, so the last match is not lost.
            more = search.FindNextFile();
            sets->textures[static_cast<size_t>(s)].push_back(LoadTextureFile(search.GetFilePath(), flags));
        }
    }
    if (colorKey) rdx_SetColorKey(oldKey);
    return ok;
}

void CTextureCollection::Clear() {
    m_sets.reset();
    m_setCount = 0;
}

int CTextureCollection::GetSetCount() const { return m_setCount; }

const std::vector<int>* CTextureCollection::GetSet(int set) const {
    if (!m_sets || set < 0 || set >= m_setCount) return nullptr;
    return &m_sets->textures[static_cast<size_t>(set)];
}

int CTextureCollection::GetFrameCount(int set) const {
    const auto* s = GetSet(set);
    return s ? static_cast<int>(s->size()) : 0;
}

int CTextureCollection::GetTexture(int set, int frame) const {
    const auto* s = GetSet(set);
    if (!s || frame < 0 || frame >= static_cast<int>(s->size())) return 0;
    return (*s)[static_cast<size_t>(frame)];
}

} // namespace velmora
