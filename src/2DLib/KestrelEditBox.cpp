/*
 * Edits the bound value's text in place while the box has the key focus. SetKeyFocus keeps a copy
 * of the value, OnKeyDown changes the text and the cursor index, and Escape copies the old value
 * back. Layout turns the index into a pixel position and scrolls the text by moving the anchor
 * that the base layout set, so it has to run after each change of text, index or cursor size. Draw
 * paints the fading cursor over the base's picture. The keyboard source and the focus flag are
 * shared by all edit boxes.
 */
#include "2DLib/KestrelEditBox.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

bool CKestrelEditBox::s_hasFocus = false;

namespace {
// The program's own keyboard: the character the main window's key message
// carries and its key table. Without a window no key types anything.
class CWindowKeyboard final : public IEditKeyboard {
public:
    int KeyToChar(int virtualKey) override {
        const CRDXWnd* window = GetMainWindow();
        return window ? window->KeyToChar(virtualKey, 0) : 0;
    }
    // The qualified name reaches the free function; a plain QueryKey would call this method again
    // without end.
    bool QueryKey(int virtualKey) override { return GetMainWindow() && velmora::QueryKey(virtualKey); }
};
CWindowKeyboard s_windowKeyboard;
IEditKeyboard* s_keyboard = &s_windowKeyboard;

constexpr int kMinBlink = 100;
constexpr int kMaxBlink = 2000;
} // namespace

// The pointer is kept as it is and not owned, so an installed keyboard must outlive its use here
// or be replaced with nullptr first.
void SetEditKeyboard(IEditKeyboard* keyboard) { s_keyboard = keyboard ? keyboard : &s_windowKeyboard; }

IEditKeyboard& CKestrelEditBox::Keyboard() { return *s_keyboard; }

CKestrelEditBox::CKestrelEditBox() : CKestrelTextBox("CKestrelEditBox") { Reset(); }

// The valid characters, the width font and the undo copy are not touched, so a character set given
// before Load still holds after it.
void CKestrelEditBox::Reset() {
    m_cursorIndex = -1;
    m_maxLength = INT_MAX;
    m_maxWidth = INT_MAX;
    m_widthLimit = false;
    m_cursorPos = {};
    m_cursorSize = {};
    m_cursorColor = 0xFFAAAAAA;
    m_cursorAlpha = 0xFF;
    m_blinkPeriod = 1000;
    CKestrelTextBox::Reset();
}

bool CKestrelEditBox::Load(std::string file, int section) {
    Reset();
    bool result = CKestrelTextBox::Load(file, section);
    if (file.size() < 5) file = kDefaultScriptFile;
    // The base has already been given the section as passed; from here on -1 reads the keys of
    // TextBox0.
    if (section == -1) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "TextBox%d", section);
    LoadSounds(file, name);
    LoadToolTips(file, name);
    SetCursorColor(static_cast<uint32_t>(g_ScriptCache.GetInt(name, "CursorCol", static_cast<int>(0xFFAAAAAAu), file)));
    // Sets a cursor one pixel wide and as tall as the font, which stays if the script's text does
    // not hold two numbers.
    SetCursorSize(1, -1);
    int w = -1, h = -1;
    if (std::sscanf(g_ScriptCache.GetString(name, "CursorSize", "-1 -1", file).c_str(), "%i %i", &w, &h) == 2)
        SetCursorSize(w, h);
    // Unlike a plain text box, an edit box takes input.
    CDrawable::Enable(true);
    SetVisible(true);
    m_widthFont = m_font;
    return result;
}

// An empty set accepts every printable character, so adding to an empty set narrows the input to
// the characters added.
void CKestrelEditBox::AddValidChars(const std::string& chars) {
    for (char c : chars)
        if (m_validChars.find(c) == std::string::npos) m_validChars += c;
}

// The running alpha restarts at the new colour's top byte: 0xFFAAAAAA starts the fade at 0xFF.
void CKestrelEditBox::SetCursorColor(uint32_t argb) {
    m_cursorColor = argb;
    m_cursorAlpha = static_cast<uint8_t>(argb >> 24);
}

void CKestrelEditBox::SetBlinkPeriod(int ms) { m_blinkPeriod = std::clamp(ms, kMinBlink, kMaxBlink); }

// -1 asks for the default: one pixel wide, font height tall. A height above the box's own also
// falls back to the font height, while a large width is kept.
bool CKestrelEditBox::SetCursorSize(int width, int height) {
    int fontHeight = velmora::GetFont(m_font).GetHeight();
    if (width == -1) width = 1;
    if (height == -1) height = fontHeight;
    if (width < 0) width = 1;
    if (height < 0 || height > GetHeight()) height = fontHeight;
    m_cursorSize = {width, height, 0};
    Layout();
    return true;
}

bool CKestrelEditBox::SetCursorSize3(Point3 size) {
    int fontHeight = velmora::GetFont(m_font).GetHeight();
    if (size.x < 0) size.x = 1;
    if (size.y < 0 || size.y > GetHeight()) size.y = fontHeight;
    m_cursorSize = size;
    Layout();
    return true;
}

// The cursor goes behind the last character. The index changes after the base has taken the text,
// so the layout is done again here.
bool CKestrelEditBox::SetText(const std::string& text) {
    CKestrelTextBox::SetText(text);
    m_cursorIndex = static_cast<int>(GetText().size());
    Layout();
    return true;
}

int CKestrelEditBox::TextWidth(const std::string& text) const { return velmora::GetFont(m_font).GetTextWidth(text); }

bool CKestrelEditBox::Accepts(char c) const {
    // Plain char may be signed: 0xE9 would be negative and fail the range test without the cast.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0xFE) return false;
    return m_validChars.empty() || m_validChars.find(c) != std::string::npos;
}

int CKestrelEditBox::OnKeyDown(int key, int, int) {
    if (!HasKeyFocus()) return 0;
    CListValue* value = GetValue();
    if (!value) return 0;
    std::string text = value->GetText();
    int length = static_cast<int>(text.size());
    // The owner may have shortened the value since the last key, and the index may still be -1.
    // Erasing or inserting past the end of a string throws, so the index is brought into range
    // first.
    m_cursorIndex = std::clamp(m_cursorIndex, 0, length);
    char c = static_cast<char>(s_keyboard->KeyToChar(key));

    if (key == kEditKeyLeft) {
        if (m_cursorIndex > 0) --m_cursorIndex;
    } else if (key == kEditKeyRight) {
        if (m_cursorIndex < length) ++m_cursorIndex;
    } else if (key == kEditKeyDelete) {
        // With "abcd" and the cursor at 2, Delete gives "abd" and the cursor stays, while
        // Backspace gives "acd" and the cursor moves to 1.
        if (m_cursorIndex < length) value->SetText(text.erase(static_cast<size_t>(m_cursorIndex), 1));
    } else if (key == kEditKeyBack) {
        if (m_cursorIndex > 0) {
            value->SetText(text.erase(static_cast<size_t>(m_cursorIndex - 1), 1));
            --m_cursorIndex;
        }
    } else if (key == kEditKeyEscape) {
        // Goes back to the value saved when the focus was taken. The index may now lie past the
        // end; Layout clamps its own copy and the next key clamps the member.
        value->CopyFrom(m_undo);
        ClearKeyFocus();
    } else if (c && Accepts(c)) {
        std::string longer = text;
        longer.insert(static_cast<size_t>(m_cursorIndex), 1, c);
        // The width must stay below the limit while the length may reach it: with both limits at
        // 100, a text 100 pixels wide is refused but one of 100 characters is accepted.
        bool tooWide = m_widthLimit && velmora::GetFont(m_widthFont).GetTextWidth(longer) >= m_maxWidth;
        // Widened to a signed type, as a negative limit compared with an unsigned size would turn
        // into a huge one.
        bool tooLong = static_cast<long long>(longer.size()) > m_maxLength;
        if (!tooWide && !tooLong) {
            value->SetText(longer);
            ++m_cursorIndex;
        }
    } else if (s_keyboard->QueryKey(kEditKeyReturn)) {
        ClearKeyFocus();
    } else if (s_keyboard->QueryKey(kEditKeyEnd)) {
        m_cursorIndex = static_cast<int>(value->GetText().size());
    } else if (s_keyboard->QueryKey(kEditKeyHome)) {
        m_cursorIndex = 0;
    }
    Invalidate();
    Layout();
    return 0;
}

void CKestrelEditBox::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (event != kMouseLeftDown || !GetValue()) return;
    const std::string& text = GetText();
    int total = TextWidth(text);
    // Left edge of the text for each alignment, matching the cursor positions Layout computes; the
    // anchor includes any scrolling.
    int start = m_hAlign == kLeft ? m_anchor.x : m_hAlign == kCentre ? m_anchor.x - total / 2 : m_anchor.x - total;
    Point3 pos;
    GetPos3(pos);
    int x = point.x - pos.x;
    int index = 0;
    // Takes the longest prefix that ends at or before the click: with characters 10 wide and the
    // text starting at 0, a click at 25 puts the cursor at index 2.
    for (int i = 1; i <= static_cast<int>(text.size()); ++i)
        if (TextWidth(text.substr(0, static_cast<size_t>(i))) + start <= x) index = i;
    m_cursorIndex = index;
    Layout();
}

bool CKestrelEditBox::SetKeyFocus() {
    // -1 means the cursor has not been placed yet; a later focus keeps the place it had.
    if (m_cursorIndex == -1) {
        m_cursorIndex = static_cast<int>(GetText().size());
        m_cursorAlpha = static_cast<uint8_t>(m_cursorColor >> 24);
        Layout();
    }
    // Taken on each call, so this is the text Escape returns to.
    if (const CListValue* v = GetValue()) m_undo.CopyFrom(*v);
    Invalidate();
    s_hasFocus = true;
    return CDrawable::SetKeyFocus();
}

bool CKestrelEditBox::ClearKeyFocus() {
    s_hasFocus = false;
    return CDrawable::ClearKeyFocus();
}

void CKestrelEditBox::ClearUpdateRect() {
    // A focused box is redrawn whole every frame (the cursor blinks).
    if (!HasKeyFocus()) CKestrelTextBox::ClearUpdateRect();
}

// Ignored with the focus, so that margins cannot replace the rectangle ClearUpdateRect is keeping.
void CKestrelEditBox::SetUpdateRect(const Rect* margins) {
    if (!HasKeyFocus()) CKestrelTextBox::SetUpdateRect(margins);
}

void CKestrelEditBox::Layout() {
    // Has to come first: the scrolling below shifts the anchor from where the base leaves it.
    CKestrelTextBox::Layout();
    if (!GetValue() || m_cursorIndex == -1) {
        m_cursorPos = m_anchor;
        return;
    }
    const std::string& text = GetText();
    int length = static_cast<int>(text.size());
    int index = std::clamp(m_cursorIndex, 0, length);
    int boxWidth = GetWidth();
    int fontHeight = velmora::GetFont(m_font).GetHeight();
    int leftWidth = TextWidth(text.substr(0, static_cast<size_t>(index)));
    int after = m_marginLeft + (index < length ? TextWidth(text.substr(static_cast<size_t>(index), 1)) : 0);
    m_cursorPos.x = m_anchor.x + leftWidth;
    // Centres the cursor on the text line: font height 16 and cursor height 12 put it 2 pixels
    // down.
    m_cursorPos.y = m_anchor.y + (fontHeight - m_cursorSize.y) / 2;
    m_cursorPos.z = 0;
    if (m_hAlign == kLeft) {
        // Scroll left so that the cursor and the character after it show.
        if (m_cursorSize.x / 2 + leftWidth + after > boxWidth) {
            // Box 100 wide, 95 pixels before the cursor, next character 8 and margin 2: the sum
            // 105 is too much, so the anchor becomes -5 and the cursor 90.
            m_anchor.x = boxWidth - leftWidth - after;
            m_cursorPos.x = m_anchor.x + leftWidth;
        }
    } else if (m_hAlign == kCentre) {
        int total = TextWidth(text);
        m_cursorPos.x -= total / 2;
        int limit = boxWidth - m_cursorSize.x / 2;
        // Box 100, anchor 50, text 140 and cursor width 2, with the cursor at the end: position
        // 120 is 21 past the limit of 99, so text and cursor both move left by 21.
        if (m_cursorPos.x > limit) {
            int excess = m_cursorPos.x - limit;
            m_anchor.x -= excess;
            m_cursorPos.x -= excess;
        } else if (total > boxWidth && m_cursorPos.x < 0) {
            m_anchor.x += m_cursorSize.x / 2 - m_cursorPos.x;
            m_cursorPos.x = 0;
        }
    } else {
        // Right-aligned text ends at the anchor.
        m_cursorPos.x = m_anchor.x - TextWidth(text) + leftWidth;
    }
}

void CKestrelEditBox::Draw(RenderTarget frame, Point3 origin) {
    CKestrelTextBox::Draw(frame, origin);
    if (!IsVisible() || !HasKeyFocus() || m_cursorIndex == -1) return;
    // The cursor fades from full to nothing over one blink period, then
    // starts again.
    int full = static_cast<int>(m_cursorColor >> 24);
    int period = std::max(m_blinkPeriod, 1);
    // A frame delta of 16 with period 1000 and full alpha 255 drops 4 + 1 = 5. The added 1 keeps
    // the fade moving when the product rounds to 0.
    int drop = static_cast<int>(static_cast<long long>(g_FrameClock.frameDelta) * 1000 / period) * full / 1000 + 1;
    // Going below zero wraps to a high value, which restarts the fade: 3 - 5 becomes 254. A colour
    // with a lower full alpha is then cut back to that.
    int alpha = (static_cast<int>(m_cursorAlpha) - drop) & 0xFF;
    if (alpha > full) alpha = full;
    m_cursorAlpha = static_cast<uint8_t>(alpha);

    Point3 pos;
    GetPos3(pos);
    int oldDest = rdx_SetRenderDest(frame);
    uint32_t oldColor = rdx_SetConstantColor((m_cursorColor & 0xFFFFFF) | uint32_t(m_cursorAlpha) << 24);
    int oldBlend = rdx_SetBlendMode(1);
    rdx_SetTextMode(1);
    rdx_FillSolidRect(origin.x + pos.x + m_cursorPos.x, origin.y + pos.y + m_cursorPos.y, m_cursorSize.x, m_cursorSize.y);
    rdx_SetBlendMode(oldBlend);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora
