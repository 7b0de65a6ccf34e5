#pragma once
// A TrueType font of the graphics library loaded from a "Font<n>" section:
// the face size (the drawable's size; its height is the line height of the
// text layout), the font file and the width of a blank. The six global fonts
// are what the markup's "\f<n>_" and every control's font number select.

#include "2DLib/Drawable.h"
#include "2DLib/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr const char* kFontScript = "./scripts/ttffonts.ini";

class CRDXFont : public CDrawable {
public:
    CRDXFont();
    ~CRDXFont() override;
    CRDXFont(const CRDXFont&) = delete;
    CRDXFont& operator=(const CRDXFont&) = delete;

    std::string GetClassName() const override { return "CRDXFont"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }

    void Release();
    // Draws 8-bit text at (x, y) in text mode 1 left, 2 right, 3 centred;
    // nothing without a face or a destination.
    void DrawText(RenderTarget dest, int x, int y, std::string_view text, int mode);
    void DrawTextRect(RenderTarget dest, int x, int y, const Rect& clip, std::string_view text, int mode);
    int GetTextWidth(std::string_view text);
    int GetHandle() const { return m_face; }
    bool IsLoaded() const { return m_loaded && m_face != 0; }
    const std::string& GetFontFile() const { return m_fontFile; }
    uint8_t GetSpaceWidth() const { return m_spaceWidth; }
    bool SetSpaceWidth(int width);
    int GetThirdParam() const { return m_thirdParam; }
    // The face flags the last load asked for.
    unsigned GetFaceFlags() const { return m_faceFlags; }

    static constexpr int kMaxSpaceWidth = 50;

private:
    int m_font = 0;
    int m_face = 0;
    std::string m_fontFile;
    uint8_t m_spaceWidth = 4;
    int m_thirdParam = 0;
    unsigned m_faceFlags = 0;
    bool m_loaded = false;
};

inline constexpr int kFontCount = 6;
// The six global fonts, indexed 0 to 5.
extern CRDXFont g_Fonts[kFontCount];
// The global font of a markup or control font number; numbers outside 0..5
// are clamped, so a stray number never indexes past the six.
CRDXFont& GetFont(int index);

// Loads the six global fonts from "Font0".."Font5" of the file and tells the
// text layer their faces; sets the text code page from "Codepage"/"Page".
// True only when all six loaded.
bool LoadGlobalFonts(std::string_view file = kFontScript);
void ReleaseGlobalFonts();

} // namespace velmora
