#pragma once
// The one-line text field of the control family: a background, up to four
// one-pixel border lines and one line of text in one of the six fonts, with
// a horizontal and a vertical alignment and an optional shadow or outline.
// The text lives in a CListValue: the box's own, or one the owner binds, so
// that a list cell and the box showing it share one value.

#include "2DLib/Drawable.h"
#include "2DLib/ListValue.h"

#include <cstdint>
#include <string>

namespace velmora {

class CKestrelTextBox : public CDrawable {
public:
    enum { kLeft = 1, kRight = 2, kCentre = 3, kTop = 4, kBottom = 5, kVCentre = 6 };
    enum Special : uint8_t { kNone = 0, kShadow = 1, kOutline = 2 };

    CKestrelTextBox();
    explicit CKestrelTextBox(const char* className);
    ~CKestrelTextBox() override = default;
    CKestrelTextBox(const CKestrelTextBox&) = delete;
    CKestrelTextBox& operator=(const CKestrelTextBox&) = delete;

    std::string GetClassName() const override { return "CKestrelTextBox"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    // Binds the value whose text the box shows (a CListValue*); 0 refused.
    bool SetID(ID value) override;
    bool SetSize(int width, int height, int depth) override;
    using CDrawable::SetSize;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    virtual void Layout();
    virtual void ApplyDecoration();

    void Reset();
    bool SetValue(CListValue* value) { return SetID(reinterpret_cast<ID>(value)); }
    CListValue* GetValue() const { return reinterpret_cast<CListValue*>(GetID()); }
    const std::string& GetText() const;
    bool SetText(const std::string& text);
    void SetFont(int font);
    int GetFont() const { return m_font; }
    bool SetHAlign(int align);
    bool SetVAlign(int align);
    int GetHAlign() const { return m_hAlign; }
    int GetVAlign() const { return m_vAlign; }
    void SetBackgroundColor(uint32_t c) { m_background = c; }
    void SetTextColor(uint32_t c);
    void SetHighlightColor(uint32_t c);
    uint32_t GetBackgroundColor() const { return m_background; }
    uint32_t GetTextColor() const { return m_textColor; }
    uint32_t GetHighlightColor() const { return m_highlightColor; }
    uint32_t GetSpecialColor() const { return m_specialColor; }
    bool SetSpecial(int special);
    uint8_t GetSpecial() const { return m_special; }
    void SetDecoration(uint32_t word);
    void SetDecoration(uint16_t low, uint16_t high) { SetDecoration(uint32_t(low) | uint32_t(high) << 16); }
    uint32_t GetDecoration() const { return m_decoration; }
    Point3 GetTextAnchor() const { return m_anchor; }
    int GetMarginLeft() const { return m_marginLeft; }
    int GetMarginTop() const { return m_marginTop; }
    uint32_t GetBorderColor(int edge) const { return m_borders[edge]; } // left, right, top, bottom

protected:
    Point3 m_anchor{};
    uint32_t m_borders[4] = {};
    int m_marginLeft = 0, m_marginTop = 0;
    CListValue m_ownValue;
    int m_font = 0;
    uint32_t m_background = 0xFFFF0000;
    uint32_t m_textColor = 0xFF00FF00;
    uint32_t m_highlightColor = 0xFF80FF80;
    uint32_t m_specialColor = 0;
    uint32_t m_decoration = 0;
    int m_hAlign = kCentre;
    int m_vAlign = kVCentre;
    uint8_t m_special = kNone;
};

} // namespace velmora
