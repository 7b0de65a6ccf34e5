#pragma once
// A numbered list of sets of textures, each set loaded from every file that
// matches one file mask ("TEXCOL<n>"). Copies share the textures; the last
// sharing collection to be cleared frees them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CTextureCollection {
public:
    CTextureCollection() = default;
    virtual ~CTextureCollection() = default;
    // A copy shares the sets of the collection it was made from.
    CTextureCollection(const CTextureCollection&) = default;
    CTextureCollection& operator=(const CTextureCollection&) = default;

    bool Load(std::string_view file, int section);
    void Clear();
    int GetSetCount() const;
    int GetFrameCount(int set) const;
    // The texture handle, 0 when either number is out of range.
    int GetTexture(int set, int frame) const;
    const std::vector<int>* GetSet(int set) const;
    // How many collections share these sets (0 before a load).
    long GetShareCount() const { return m_sets.use_count(); }

    // The most sets one collection may declare.
    static constexpr int kMaxSets = 1024;

private:
    struct Sets {
        std::vector<std::vector<int>> textures;
        ~Sets();
    };
    std::shared_ptr<Sets> m_sets;
    int m_setCount = 0;
};

} // namespace velmora
