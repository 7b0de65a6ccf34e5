/*
 * Draws a box of text with an optional background, four border lines and a shadow or outline. The
 * text lives in a list value, at first the box's own, and SetID can put another in its place.
 * Layout turns the size, font, alignment and border margins into an anchor relative to the box,
 * and Draw adds the box's screen position to it. Whatever changes one of those inputs must
 * therefore be followed by Layout, as the setters do and Load does at its end.
 */
#include "2DLib/KestrelTextBox.h"

#include "2DLib/KestrelButton.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>

namespace velmora {

namespace {
// The decoration palette: fields 4 to 7 have no colour and draw nothing.
uint32_t DecorationColor(uint32_t index) { return index < 4 ? kFixedColors[index] : 0; }

// GetText returns a reference, so the empty text for a box without a value has to outlive the
// call.
const std::string kNoText;
} // namespace

CKestrelTextBox::CKestrelTextBox() : CDrawable("CKestrelTextBox") { Reset(); }

CKestrelTextBox::CKestrelTextBox(const char* className) : CDrawable(className) { Reset(); }

void CKestrelTextBox::Reset() {
    CDrawable::Reset();
    m_font = 0;
    m_decoration = 0;
    m_hAlign = kCentre;
    m_vAlign = kVCentre;
    m_background = 0xFFFF0000;
    m_textColor = 0xFF00FF00;
    m_highlightColor = 0xFF80FF80;
    m_specialColor = 0;
    m_special = kNone;
    for (auto& b : m_borders) b = 0;
    m_marginLeft = m_marginTop = 0;
    // A disabled box is drawn in its plain text colour, because Draw asks for an enabled one
    // before it uses the highlight.
    CDrawable::Enable(false);
    Invalidate();
    // Goes back to the box's own value, so text set after a Reset does not end up in a value
    // supplied from outside.
    SetValue(&m_ownValue);
}

// Layout leaves the anchor at 0, 0 when there is no value, so it has to run again when one
// arrives. A refused ID changes nothing here.
bool CKestrelTextBox::SetID(ID value) {
    if (!CDrawable::SetID(value)) return false;
    Layout();
    return true;
}

bool CKestrelTextBox::SetSize(int width, int height, int depth) {
    CDrawable::SetSize(width, height, depth);
    Layout();
    return true;
}

const std::string& CKestrelTextBox::GetText() const { return GetValue() ? GetValue()->GetText() : kNoText; }

// Writes into the value the box points at, so a value shared with others changes for them too.
// Without a value the text is dropped, and the result is still true.
bool CKestrelTextBox::SetText(const std::string& text) {
    if (CListValue* v = GetValue()) {
        if (v->GetText() != text) {
            v->SetText(text);
            Invalidate();
        }
    }
    Layout();
    return true;
}

void CKestrelTextBox::SetFont(int font) {
    m_font = font;
    Layout();
}

// A number outside the enumeration is refused and the old alignment stays.
bool CKestrelTextBox::SetHAlign(int align) {
    if (align < kLeft || align > kCentre) return false;
    m_hAlign = align;
    Layout();
    return true;
}

bool CKestrelTextBox::SetVAlign(int align) {
    if (align < kTop || align > kVCentre) return false;
    m_vAlign = align;
    Layout();
    return true;
}

// A colour does not move the text, so a redraw is enough and Layout is not needed.
void CKestrelTextBox::SetTextColor(uint32_t c) {
    if (c != m_textColor) Invalidate();
    m_textColor = c;
}

void CKestrelTextBox::SetHighlightColor(uint32_t c) {
    if (c != m_highlightColor) Invalidate();
    m_highlightColor = c;
}

bool CKestrelTextBox::SetSpecial(int special) {
    if (special < kNone || special > kOutline) return false;
    m_special = static_cast<uint8_t>(special);
    return true;
}

void CKestrelTextBox::SetDecoration(uint32_t word) {
    m_decoration = word;
    ApplyDecoration();
}

// Takes four bits per edge from the word, in the order left, right, top, bottom, which is also the
// order of m_borders. The margins start again from 0, so repeated calls do not add up.
void CKestrelTextBox::ApplyDecoration() {
    m_marginLeft = m_marginTop = 0;
    for (int edge = 0; edge < 4; ++edge) {
        m_borders[edge] = DecorationColor((m_decoration >> (edge * 4)) & 0xF);
        // A border with alpha 0 takes no room. Left and right both count towards m_marginLeft, top
        // and bottom towards m_marginTop, so four visible borders make both margins 2.
        if (m_borders[edge] >> 24) (edge < 2 ? m_marginLeft : m_marginTop) += 1;
    }
    Layout();
}

// The anchor's x is the left margin, the right edge or the middle, and m_hAlign goes to the font
// along with it. A centred text in a box of 100 by 30 with a font 12 high gets x = 49 and y = 9.
void CKestrelTextBox::Layout() {
    m_anchor = {};
    if (GetValue()) {
        int width = GetWidth(), height = GetHeight();
        int fontHeight = velmora::GetFont(m_font).GetHeight();
        m_anchor.x = m_hAlign == kLeft ? m_marginLeft : m_hAlign == kRight ? width : width / 2 - 1;
        m_anchor.y = m_vAlign == kTop ? m_marginTop : m_vAlign == kBottom ? height - m_marginTop - fontHeight
                                                                          : (height - fontHeight) / 2;
        // A font higher than the box would start above it: a height of 10 and a font of 16 give
        // -3, which becomes 0, so the top of the text stays in view.
        if (m_anchor.x < 0) m_anchor.x = 0;
        if (m_anchor.y < 0) m_anchor.y = 0;
    }
    Invalidate();
}

bool CKestrelTextBox::Load(std::string file, int section) {
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    Reset();
    char name[32];
    std::snprintf(name, sizeof name, "TextBox%d", section);

    int deco[4] = {0, 0, 0, 0}; // left, top, right, bottom
    std::sscanf(g_ScriptCache.GetString(name, "Decoration", "1 1 1 1", file).c_str(), "%d %d %d %d", &deco[0], &deco[1],
                &deco[2], &deco[3]);
    // The script lists left, top, right, bottom, but the word holds left, right, top, bottom, so
    // the middle two change places: "1 2 3 4" becomes 0x4231. The mask keeps three bits of each
    // number, so a 9 counts as 1.
    m_decoration = uint32_t(deco[0] & 7) | uint32_t(deco[2] & 7) << 4 | uint32_t(deco[1] & 7) << 8 |
                   uint32_t(deco[3] & 7) << 12;
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(g_ScriptCache.GetString(name, "Size", "1 1", file).c_str(), "%d %d", &w, &h);
    SetSize(w, h, 0);
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});
    m_background = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "Background", static_cast<int>(0x80000000u), file));
    // Reset has already put the box's own value back, so the script's text goes there.
    if (CListValue* v = GetValue()) v->SetText(ResolveTextValue(g_ScriptCache.GetString(name, "Text", "", file)));
    SetTextColor(static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextColor", static_cast<int>(0xFFAAAAAAu), file)));
    SetHighlightColor(static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextHLColor", static_cast<int>(0xFFFFFFFFu), file)));
    m_specialColor = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextSpecColor", static_cast<int>(0x80000000u), file));
    m_font = g_ScriptCache.GetInt(name, "Font", 0, file);

    std::string h1 = LowerTrimmed(g_ScriptCache.GetString(name, "HAlign", "center", file));
    // A word that is not recognised means centred, here and in the vertical alignment; an unknown
    // Special means none.
    m_hAlign = h1 == "left" ? kLeft : h1 == "right" ? kRight : kCentre;
    std::string v1 = LowerTrimmed(g_ScriptCache.GetString(name, "VAlign", "vcenter", file));
    m_vAlign = v1 == "top" ? kTop : v1 == "bottom" ? kBottom : kVCentre;
    std::string s1 = LowerTrimmed(g_ScriptCache.GetString(name, "Special", "none", file));
    m_special = s1 == "shadow" ? kShadow : s1 == "outline" ? kOutline : kNone;

    LoadSounds(file, name);
    LoadToolTips(file, name);
    SetTag(section);
    SetVisible(true);
    CDrawable::Enable(false);
    // Size, font and alignment were stored before this point, partly without their setters, so the
    // anchor is worked out now that all of them are known.
    ApplyDecoration();
    Layout();
    return true;
}

void CKestrelTextBox::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    CDrawable::Draw(frame, origin);
    int oldDest = rdx_SetRenderDest(frame);
    uint32_t oldColor = rdx_GetConstantColor();
    int oldBlend = rdx_SetBlendMode(1);
    Point3 pos;
    GetPos3(pos);
    int left = origin.x + pos.x, top = origin.y + pos.y;
    int width = GetWidth(), height = GetHeight();
    int right = left + width, bottom = top + height;
    // With alpha 0 the fill is skipped and whatever lies behind the box shows through.
    if (m_background >> 24) {
        rdx_SetConstantColor(m_background);
        rdx_FillSolidRect(left, top, width, height);
    }
    // Each border brings its own colour, and one with alpha 0 is left out, as in ApplyDecoration,
    // where it adds no margin.
    auto line = [](uint32_t color, int x1, int y1, int x2, int y2) {
        if (!(color >> 24)) return;
        rdx_SetConstantColor(color);
        DrawScreenLine(x1, y1, x2, y2);
    };
    line(m_borders[0], left, top, left, bottom);
    line(m_borders[1], right, top, right, bottom);
    line(m_borders[2], left, top, right, top);
    line(m_borders[3], left, bottom, right, bottom);

    if (const CListValue* v = GetValue(); v && !v->GetText().empty()) {
        CRDXFont& font = velmora::GetFont(m_font);
        int tx = left + m_anchor.x, ty = top + m_anchor.y;
        Rect clip{left, top, right, bottom};
        // The shadow is drawn first so that the text lies over it. Its clip reaches one pixel
        // further right and down, or the shifted copy would lose its last column and row at the
        // edge.
        if (m_special == kShadow) {
            rdx_SetConstantColor(m_specialColor);
            font.DrawTextRect(frame, tx + 1, ty + 1, Rect{left, top, right + 1, bottom + 1}, v->GetText(), m_hAlign);
        } else if (m_special == kOutline) {
            rdx_SetConstantColor(m_specialColor);
            // The outline is the text drawn at the eight neighbouring pixels, with the middle left
            // for the real text. The clip grows by one pixel on each side to make room for the
            // copies.
            static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {0, -1}};
            for (const auto& d : kAround)
                font.DrawTextRect(frame, tx + d[0], ty + d[1], Rect{left - 1, top - 1, right + 1, bottom + 1}, v->GetText(),
                                  m_hAlign);
        }
        // The highlight needs a box that is both enabled and pressed. Load leaves the box
        // disabled, so it takes a later Enable for the highlight to show.
        rdx_SetConstantColor(IsEnabled() && GetState() == kStatePressed ? m_highlightColor : m_textColor);
        font.DrawTextRect(frame, tx, ty, clip, v->GetText(), m_hAlign);
    }
    // The fill, the borders and the text have each changed the constant colour, so the caller's is
    // put back along with the blend mode and the render target.
    rdx_SetConstantColor(oldColor);
    rdx_SetBlendMode(oldBlend);
    rdx_SetRenderDest(oldDest);
}
} // namespace velmora
