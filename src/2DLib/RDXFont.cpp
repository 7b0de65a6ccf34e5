/*
 * Loads TrueType fonts from numbered script sections, then draws and measures text with them
 * through the graphics library. Load makes a font and then a face from it, and until that face
 * exists drawing does nothing and a width is 0. The global fonts live in one table; loading them
 * also passes each face to the text layer, and releasing them withdraws each face before it is
 * freed.
 */
#include "2DLib/RDXFont.h"

#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>
#include <string>

namespace velmora {

CRDXFont g_Fonts[kFontCount];

namespace {
// Faces up to this height are hinted for small print.
constexpr int kSmallFaceHeight = 12;
constexpr unsigned kFaceFlagsSmall = 0x200;
constexpr unsigned kFaceFlagsLarge = 0x202;
} // namespace

CRDXFont::CRDXFont() : CDrawable("CRDXFont") {}

CRDXFont::~CRDXFont() { Release(); }

// Runs both on destruction and at the start of each Load. The face goes before the font it was
// made from, and zeroed handles make a second call harmless.
void CRDXFont::Release() {
    Reset();
    if (m_face) rdx_FreeTrueTypeFontFace(m_face);
    if (m_font) rdx_FreeTrueTypeFont(m_font);
    m_face = 0;
    m_font = 0;
    m_loaded = false;
    SetTag(-1);
}

bool CRDXFont::SetSpaceWidth(int width) {
    if (width < 0 || width > kMaxSpaceWidth) return false;
    m_spaceWidth = static_cast<uint8_t>(width);
    return true;
}

bool CRDXFont::Load(std::string file, int section) {
    Release();
    m_loaded = section >= 0;
    SetTag(section);
    char name[32];
    std::snprintf(name, sizeof name, "Font%d", section);
    std::string params = g_ScriptCache.GetString(name, "Params", "12 12 1", file);
    std::string fontFile = g_ScriptCache.GetString(name, "Font", file, file);
    int space = g_ScriptCache.GetInt(name, "SpaceWidth", 4, file);
    if (params.empty() || fontFile.empty()) {
        m_loaded = false;
        return false;
    }
    // A width outside 0 to 50 is refused and the earlier one stays, so 60 on a fresh font leaves
    // 4.
    SetSpaceWidth(space);

    int width = 0, height = 0, third = m_thirdParam, fourth = 0;
    // Numbers absent from Params keep the values set above: "12 12 1" leaves fourth at 0. The %i
    // format also takes hexadecimal and octal, so "010" reads as 8.
    std::sscanf(params.c_str(), "%i %i %i %i", &width, &height, &third, &fourth);
    m_thirdParam = third;
    SetSize(width, height, 0);
    if (fontFile.find('"') != std::string::npos) fontFile = FirstWord(fontFile);

    m_font = rdx_CreateTrueTypeFont(fontFile.c_str(), fourth);
    if (!m_font) {
        m_loaded = false;
        return false;
    }
    // Height 12 still counts as small and gets 0x200; 13 gets 0x202.
    m_faceFlags = height <= kSmallFaceHeight ? kFaceFlagsSmall : kFaceFlagsLarge;
    m_face = rdx_CreateTrueTypeFontFace(m_font, width, height, m_faceFlags);
    if (!m_face) {
        m_loaded = false;
        return false;
    }
    m_fontFile = fontFile;
    return m_loaded;
}

void CRDXFont::DrawText(RenderTarget dest, int x, int y, std::string_view text, int mode) {
    if (!m_face || !dest) return;
    // A string_view need not end in a zero, which the library call expects, hence the copy.
    std::string z(text);
    int previous = rdx_SetRenderDest(dest);
    rdx_SetTextMode(mode);
    rdx_SetFont(m_face);
    rdx_DrawText(x, y, z.c_str());
    if (previous) rdx_SetRenderDest(previous);
}

void CRDXFont::DrawTextRect(RenderTarget dest, int x, int y, const Rect& clip, std::string_view text, int mode) {
    if (!m_face || !dest) return;
    std::string z(text);
    RdxRect r{clip.left, clip.top, clip.right, clip.bottom};
    int previous = rdx_SetRenderDest(dest);
    rdx_SetTextMode(mode);
    rdx_SetFont(m_face);
    rdx_DrawText_Rect(x, y, &r, z.c_str());
    if (previous) rdx_SetRenderDest(previous);
}

int CRDXFont::GetTextWidth(std::string_view text) {
    if (text.empty() || !m_face) return 0;
    std::string z(text);
    rdx_SetFont(m_face);
    return rdx_StrLen(z.c_str());
}

CRDXFont& GetFont(int index) {
    if (index < 0) index = 0;
    if (index >= kFontCount) index = kFontCount - 1;
    return g_Fonts[index];
}

bool LoadGlobalFonts(std::string_view file) {
    g_TextCodePage = g_ScriptCache.GetInt("Codepage", "Page", 0, file);
    bool all = true;
    for (int i = 0; i < kFontCount; ++i) {
        // A font that fails does not stop the loop; the remaining ones still load.
        bool ok = g_Fonts[i].Load(std::string(file), i);
        // A failed font is registered with face 0 and height 0, replacing whatever face the text
        // layer held for that number.
        SetGlobalFontFace(i, ok ? g_Fonts[i].GetHandle() : 0, ok ? g_Fonts[i].GetHeight() : 0);
        all = all && ok;
    }
    return all;
}

void ReleaseGlobalFonts() {
    for (int i = 0; i < kFontCount; ++i) {
        SetGlobalFontFace(i, 0);
        g_Fonts[i].Release();
    }
}

} // namespace velmora
