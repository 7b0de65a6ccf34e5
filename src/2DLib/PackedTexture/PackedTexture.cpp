/*
 * Turns a script section into a loaded texture with load settings and a table of frame rectangles,
 * and hands out the texture handle with a chosen rectangle. Load drops the old state, reads
 * settings and frames, then loads the texture with flags built from those settings; the new frames
 * are stored only once that succeeds. The object owns the handle and frees it on reload, release
 * and destruction. The on/off setters refuse to work while a texture is loaded.
 */
#include "2DLib/PackedTexture/PackedTexture.h"

#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"

#include <cstdio>

namespace velmora {

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = Cp1252ToLower(c);
    return s;
}

// Only the beginning has to match, so a blend mode of "Additive" is taken as "add".
bool StartsWithNoCase(const std::string& value, std::string_view prefix) {
    return value.size() >= prefix.size() && Cp1252EqualsNoCase(std::string_view(value).substr(0, prefix.size()), prefix);
}

// Any other word, "1" and "on" included, counts as no.
bool IsYes(const std::string& value) {
    std::string v = Lower(value);
    return v == "true" || v == "yes";
}
} // namespace

int LoadTextureFile(const std::string& file, uint32_t flags) { return LoadTextureFromArchive(file.c_str(), flags); }

CPackedTexture::~CPackedTexture() { FreeTexture(); }

void CPackedTexture::ResetSettings() {
    m_useColorKey = false;
    m_colorKey = 0;
    m_filtering = false;
    m_maskFiltering = false;
    m_alpha = false;
    m_blendMode = kBlendNormal;
}

void CPackedTexture::FreeTexture() {
    // Handle 0 means no texture, so repeated calls, such as Release followed by the destructor,
    // free it only once.
    if (m_texture) rdx_FreeMemoryTexture(m_texture);
    m_texture = 0;
    m_loaded = false;
}

void CPackedTexture::Release() {
    FreeTexture();
    m_frames.clear();
    m_scriptFile.clear();
    m_resourceId = 0;
    ResetSettings();
}

uint32_t CPackedTexture::GetLoadFlags() const {
    // The flag values overlap: filtering (0x3) and color key (0x7) contain the interface bit, and
    // the color key contains the filtering bits. Filtering with alpha and normal blending gives
    // 0x1000013.
    uint32_t flags = kLoadInterface;
    if (m_filtering) flags |= kLoadFiltering;
    if (m_useColorKey) flags |= kLoadColorKey;
    if (m_alpha) flags |= kLoadAlpha;
    if (m_maskFiltering) flags |= kLoadMask;
    // Blend modes are values of one field, not separate bits: multiply and normal ORed together
    // would read as add, so exactly one is merged in.
    return flags | m_blendMode;
}

bool CPackedTexture::Load(std::string_view file, int section) {
    FreeTexture();
    m_frames.clear();
    ResetSettings();
    m_scriptFile = std::string(file);
    if (section < 0) return false;

    char name[32];
    std::snprintf(name, sizeof name, "TEX%d", section);
    // A failure after this point leaves no texture, frames or settings, but the script name stays.
    // The empty frame table makes Reload refuse.
    auto fail = [this] {
        FreeTexture();
        m_frames.clear();
        ResetSettings();
        return false;
    };

    if (IsYes(g_ScriptCache.GetString(name, "UseColorKey", "false", file))) {
        m_useColorKey = true;
        m_colorKey = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "ColorKey", 0, file));
    }
    // Without the entry filtering is on, unlike the reset value; "mask" turns on mask filtering
    // instead of the ordinary kind.
    std::string filtering = Lower(g_ScriptCache.GetString(name, "UseFiltering", "true", file));
    if (filtering == "true" || filtering == "yes") m_filtering = true;
    else if (filtering == "mask") m_maskFiltering = true;
    m_alpha = IsYes(g_ScriptCache.GetString(name, "UseAlpha", "false", file));

    std::string blend = g_ScriptCache.GetString(name, "BlendMode", "normal", file);
    // An empty blend mode fails the load, while an unknown word falls back to normal.
    if (blend.empty()) return fail();
    if (StartsWithNoCase(blend, "multiply")) m_blendMode = kBlendMultiply;
    else if (StartsWithNoCase(blend, "add")) m_blendMode = kBlendAdd;
    else if (StartsWithNoCase(blend, "psx")) m_blendMode = kBlendPsx;
    else m_blendMode = kBlendNormal;

    std::string textureFile = g_ScriptCache.GetString(name, "TextureFile", "Invalid.tga", file);
    if (textureFile.empty()) return fail();
    int count = g_ScriptCache.GetInt(name, "Count", -1, file);
    // Checked before the table is sized, so a bad count can neither wrap to a huge size nor
    // allocate beyond kMaxFrames.
    if (count <= 0 || count > kMaxFrames) return fail();

    // Numbers a frame's value lacks keep those of the frame before.
    std::vector<FrameRect> frames(static_cast<size_t>(count));
    FrameRect previous;
    for (int i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "OffsetNSize%d", i);
        std::string value = g_ScriptCache.GetString(name, key, "0 0 0 0", file);
        FrameRect r = previous;
        // sscanf writes only the numbers it finds: after "0 0 32 32", a value of "32 0" gives 32 0
        // 32 32.
        if (!value.empty()) std::sscanf(value.c_str(), "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
        frames[static_cast<size_t>(i)] = r;
        previous = r;
        // An empty value ends the table: this frame repeats the one before, and the later ones
        // stay 0 0 0 0.
        if (value.empty()) break;
    }

    uint32_t oldKey = 0;
    // The color key is state of the graphics library, so it is set just for this load and put back
    // before the result is checked, which restores it on failure too.
    if (m_useColorKey) oldKey = rdx_SetColorKey(m_colorKey);
    m_texture = LoadTextureFile(textureFile, GetLoadFlags());
    if (m_useColorKey) rdx_SetColorKey(oldKey);
    if (!m_texture) return fail();

    m_loaded = true;
    m_frames = std::move(frames);
    m_resourceId = section;
    return true;
}

bool CPackedTexture::Reload() {
    if (m_frames.empty()) return false;
    // The copy is needed because Load takes a view and reassigns m_scriptFile; a view of the
    // member itself could dangle while the section is being read.
    std::string file = m_scriptFile;
    // Settings and frames are read from the script again, so rectangles changed through SetFrame
    // are lost.
    return Load(file, m_resourceId);
}

bool CPackedTexture::GetFrame(int frame, int* texture, FrameRect& rect) const {
    // Frames can outlive their texture after FreeTexture, hence the separate check for a loaded
    // one.
    if (frame < 0 || frame >= GetFrameCount() || !m_loaded) return false;
    if (texture) *texture = m_texture;
    rect = m_frames[static_cast<size_t>(frame)];
    return true;
}

int CPackedTexture::SetFrame(int frame, const FrameRect& rect) {
    // No texture is needed here; the rectangle is not compared with the texture's size.
    if (frame < 0 || frame >= GetFrameCount()) return -1;
    m_frames[static_cast<size_t>(frame)] = rect;
    return 0;
}

uint32_t CPackedTexture::SetColorKey(uint32_t key) {
    uint32_t old = m_colorKey;
    m_colorKey = key;
    return old;
}

uint32_t CPackedTexture::SetBlendMode(uint32_t mode) {
    uint32_t old = m_blendMode;
    m_blendMode = mode;
    return old;
}

bool CPackedTexture::SetUseColorKey(bool on) {
    // The flag takes effect when a texture is loaded, so it is locked afterwards. A false result
    // can mean a refusal or that the old value was off; the next three setters work alike.
    if (m_loaded) return false;
    bool old = m_useColorKey;
    m_useColorKey = on;
    return old;
}

bool CPackedTexture::SetFiltering(bool on) {
    if (m_loaded) return false;
    bool old = m_filtering;
    m_filtering = on;
    return old;
}

bool CPackedTexture::SetMaskFiltering(bool on) {
    if (m_loaded) return false;
    bool old = m_maskFiltering;
    m_maskFiltering = on;
    return old;
}

bool CPackedTexture::SetAlpha(bool on) {
    if (m_loaded) return false;
    bool old = m_alpha;
    m_alpha = on;
    return old;
}

} // namespace velmora
