#pragma once
// A picture of the interface: one texture file of the graphics library with
// a table of frames (sub-rectangles) cut out of it, described by a section
// "TEX<n>" of a script. The resource table owns them and keeps them by their
// resource id, the section number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct FrameRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Blend modes of a packed texture, as load-flag bits of the graphics library.
inline constexpr uint32_t kBlendNormal = 0x1000000;
inline constexpr uint32_t kBlendMultiply = 0x2000000;
inline constexpr uint32_t kBlendAdd = 0x3000000;
inline constexpr uint32_t kBlendPsx = 0x4000000;

// Load flags of the graphics library as the packed textures combine them.
inline constexpr uint32_t kLoadInterface = 0x1;
inline constexpr uint32_t kLoadFiltering = 0x3;
inline constexpr uint32_t kLoadColorKey = 0x7;
inline constexpr uint32_t kLoadAlpha = 0x10;
inline constexpr uint32_t kLoadMask = 0x8000;

// Loads a texture file of the data set (from the archives when one is set,
// else the working folder); 0 when it cannot be loaded.
int LoadTextureFile(const std::string& file, uint32_t flags);

class CPackedTexture {
public:
    CPackedTexture() = default;
    virtual ~CPackedTexture();
    CPackedTexture(const CPackedTexture&) = delete;
    CPackedTexture& operator=(const CPackedTexture&) = delete;

    // Reads section "TEX<n>" and loads its texture; the old texture and
    // frames are freed first in every case.
    bool Load(std::string_view file, int section);
    // The texture and frame rectangle of a frame; false (nothing written)
    // for a frame at or above the count or without a texture.
    bool GetFrame(int frame, int* texture, FrameRect& rect) const;
    // Frees everything and returns to the constructor's values.
    void Release();

    // Frees the texture only, keeping frames and settings.
    void FreeTexture();
    // Loads again from the script and section it was loaded from.
    bool Reload();
    // Replaces one frame rectangle; -1 for a frame at or above the count.
    int SetFrame(int frame, const FrameRect& rect);

    int GetTexture() const { return m_texture; }
    bool IsLoaded() const { return m_loaded; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    int GetResourceID() const { return m_resourceId; }
    const std::string& GetScriptFile() const { return m_scriptFile; }
    bool UsesColorKey() const { return m_useColorKey; }
    uint32_t GetColorKey() const { return m_colorKey; }
    uint32_t GetBlendMode() const { return m_blendMode; }
    bool UsesFiltering() const { return m_filtering; }
    bool UsesMaskFiltering() const { return m_maskFiltering; }
    bool UsesAlpha() const { return m_alpha; }
    // The load flags the current settings give.
    uint32_t GetLoadFlags() const;

    // The settings can change only while no texture is loaded; each setter
    // then returns the old value, else 0.
    uint32_t SetColorKey(uint32_t key);
    uint32_t SetBlendMode(uint32_t mode);
    bool SetUseColorKey(bool on);
    bool SetFiltering(bool on);
    bool SetMaskFiltering(bool on);
    bool SetAlpha(bool on);

    // The most frames one texture section may declare.
    static constexpr int kMaxFrames = 4096;

private:
    void ResetSettings();

    int m_texture = 0;
    bool m_loaded = false;
    std::vector<FrameRect> m_frames;
    std::string m_scriptFile;
    bool m_useColorKey = false;
    uint32_t m_colorKey = 0;
    uint32_t m_blendMode = kBlendNormal;
    bool m_filtering = false;
    bool m_maskFiltering = false;
    bool m_alpha = false;
    int m_resourceId = 0;
};

} // namespace velmora
