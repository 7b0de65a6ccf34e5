#pragma once
// The one owner of the interface's packed textures: kept by resource id with
// reference counts, so that a texture several screens use is loaded once and
// freed when the last user lets it go. Screens load whole groups through
// "TEXLIST<n>" sections when they are activated and release them when they
// are deactivated.

#include "2DLib/PackedTexture/PackedTexture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CResourceTable {
public:
    CResourceTable() = default;
    virtual ~CResourceTable() { Clear(); }
    CResourceTable(const CResourceTable&) = delete;
    CResourceTable& operator=(const CResourceTable&) = delete;

    // Loads list n (or adds a reference when it is loaded). True also when
    // the list has no Count; false for a negative number.
    bool LoadTexList(std::string_view file, int list);
    // Drops one reference; at zero releases each of its textures once.
    bool ReleaseTexList(std::string_view file, int list);
    // Adds a reference to texture `id`, loading "TEX<id>" of the file first
    // when the table does not hold it.
    bool LoadTexture(std::string_view file, int id);
    // Takes over a loaded texture (or adds a reference to the one of its id).
    bool AddTexture(std::unique_ptr<CPackedTexture> texture);
    // Drops one reference to the texture of that id; at zero frees it.
    bool ReleaseTexture(int id);
    bool ReleaseTexture(const CPackedTexture* texture);
    CPackedTexture* FindByID(int id) const;
    bool GetFrame(int id, int frame, int* texture, FrameRect& rect) const;
    bool HasFrame(int id, int frame) const;
    void Clear();

    int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
    int GetListCount() const { return static_cast<int>(m_lists.size()); }
    // References held on a texture or a list; 0 when not loaded.
    int GetTextureRefs(int id) const;
    int GetListRefs(int list) const;

    // The most textures one list may name.
    static constexpr int kMaxListCount = 4096;

private:
    struct TextureEntry {
        std::unique_ptr<CPackedTexture> texture;
        int id;
        int refs;
    };
    struct ListEntry {
        int list;
        int refs;
    };
    // The ids a list names, its Count long (missing ids are -1), and its files.
    static bool ReadList(std::string_view file, int list, std::vector<int>& ids, std::vector<std::string>& files);

    std::vector<TextureEntry> m_textures;
    std::vector<ListEntry> m_lists;
};

extern CResourceTable g_ResourceTable;

} // namespace velmora
