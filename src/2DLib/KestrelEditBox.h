#pragma once
// The single-line text input: a text box that, while it holds the keyboard
// focus, takes typed CP1252 characters at a text cursor, moves the cursor
// with the arrows, Home, End and the mouse, deletes with Backspace and
// Delete, commits with Return and cancels with Escape. Characters can be
// limited to a set, the text to a length or a pixel width. The edited text
// is the bound value's, so the owner reads the result from it.

#include "2DLib/KestrelTextBox.h"

#include <climits>
#include <cstdint>
#include <string>

namespace velmora {

// What the edit box asks of the main window: the CP1252 character a key
// types (0 for none), and the key table's "held or pressed since last asked"
// (which consumes the pressed mark). The main window's is the one used
// unless another is installed (nullptr goes back to it).
class IEditKeyboard {
public:
    virtual ~IEditKeyboard() = default;
    virtual int KeyToChar(int virtualKey) = 0;
    virtual bool QueryKey(int virtualKey) = 0;
};
void SetEditKeyboard(IEditKeyboard* keyboard);

// Virtual-key codes the edit box handles.
inline constexpr int kEditKeyBack = 0x08;
inline constexpr int kEditKeyReturn = 0x0D;
inline constexpr int kEditKeyEscape = 0x1B;
inline constexpr int kEditKeyEnd = 0x23;
inline constexpr int kEditKeyHome = 0x24;
inline constexpr int kEditKeyLeft = 0x25;
inline constexpr int kEditKeyRight = 0x27;
inline constexpr int kEditKeyDelete = 0x2E;

class CKestrelEditBox : public CKestrelTextBox {
public:
    CKestrelEditBox();
    ~CKestrelEditBox() override = default;

    std::string GetClassName() const override { return "CKestrelEditBox"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CKestrelTextBox::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    bool SetKeyFocus() override;
    bool ClearKeyFocus() override;
    void ClearUpdateRect() override;
    void SetUpdateRect(const Rect* margins) override;
    void Layout() override;

    void Reset();
    bool SetText(const std::string& text);
    void SetValidChars(const std::string& chars) { m_validChars = chars; }
    void AddValidChars(const std::string& chars);
    // The font the width limit measures in (Load takes the box's own).
    void SetWidthFont(int font) { m_widthFont = font; }
    const std::string& GetValidChars() const { return m_validChars; }
    void SetCursorColor(uint32_t argb);
    uint32_t GetCursorColor() const { return m_cursorColor; }
    void SetBlinkPeriod(int ms);
    int GetBlinkPeriod() const { return m_blinkPeriod; }
    bool SetCursorSize(int width, int height);
    bool SetCursorSize3(Point3 size);
    Point3 GetCursorSize() const { return m_cursorSize; }
    Point3 GetCursorPos() const { return m_cursorPos; }
    int GetCursorIndex() const { return m_cursorIndex; }
    uint8_t GetCursorAlpha() const { return m_cursorAlpha; }

    // Limits, set by the owners directly.
    int m_maxLength = INT_MAX;
    int m_maxWidth = INT_MAX;
    bool m_widthLimit = false;

    // True while any edit box holds the keyboard focus: the game's keyboard
    // shortcuts stay off while the player types.
    static bool s_hasFocus;

protected:
    // The keyboard the main window installed (a silent one without).
    static IEditKeyboard& Keyboard();
    void SetCursorIndex(int index) { m_cursorIndex = index; }
    const CListValue& GetUndo() const { return m_undo; }

private:
    int TextWidth(const std::string& text) const;
    bool Accepts(char c) const;

    CListValue m_undo;
    Point3 m_cursorPos{};
    Point3 m_cursorSize{};
    uint32_t m_cursorColor = 0xFFAAAAAA;
    uint8_t m_cursorAlpha = 0xFF;
    int m_blinkPeriod = 1000;
    std::string m_validChars;
    int m_cursorIndex = -1;
    int m_widthFont = 0;
};

} // namespace velmora
