#pragma once
// The push button of the control family: four state pictures, an optional
// caption in one of the six fonts, and a click latch that the owning screen
// polls once a frame (WasClicked); the button never calls its owner back.
// Types: a normal push button, a check button whose checked state is the
// flag of a bound CListValue, and a "permanent" button that keeps firing
// while it is held.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/ListValue.h"
#include "2DLib/Motion2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {


class CKestrelButton : public CDrawable {
public:
    enum Type { kNormal = 0, kCheck = 1, kPermanent = 2 };

    CKestrelButton();
    explicit CKestrelButton(const char* className);
    ~CKestrelButton() override;
    CKestrelButton(const CKestrelButton&) = delete;
    CKestrelButton& operator=(const CKestrelButton&) = delete;

    std::string GetClassName() const override { return "CKestrelButton"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    void HandleMouseEvent(Point3 point, int event) override;
    bool SetState(int state) override;
    bool Enable(bool enable) override;
    void GetPos3(Point3& pos) const override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    virtual void Reset();
    virtual int GetDisplayState() const;
    virtual bool IsChecked() const;
    virtual bool SetChecked(bool checked);
    virtual const std::string& GetCheckText() const { return m_texts[1]; }
    virtual int SetCheckText(int textNumber);
    virtual void SetCheckText(const std::string& text) { m_texts[1] = text; }

    void SetText(const std::string& text);
    int SetText(int textNumber);
    // A tooltip in words rather than by text number (a name the game
    // composes); while set it stands for every state.
    void SetToolTipText(const std::string& text);
    using CDrawable::GetToolTipText;
    std::string GetToolTipText(int state) override;
    const std::string& GetText() const { return m_texts[0]; }
    void SetType(int type);
    int GetType() const { return m_type; }
    // True once per click; a held permanent button fires at once, after the
    // start delay, then every repeat delay.
    bool WasClicked();
    void CopyTo(CKestrelButton& other) const;

    // The value a check button keeps its state in (not owned).
    void BindValue(CListValue* value) { SetID(reinterpret_cast<ID>(value)); }
    CListValue* GetBoundValue() const { return reinterpret_cast<CListValue*>(GetID()); }

    C2DAnimation* GetPicture(int state) const { return state >= 0 && state < 4 ? m_pictures[state].get() : nullptr; }
    C2DMotion* GetMotion() const { return m_motion.get(); }
    int GetAlignment() const { return m_alignment; }
    int GetFontIndex() const { return m_font; }
    uint32_t GetColor(int which) const { return m_colors[which]; }
    // The caption's look set by its owner: alignment 1 left, 2 right, 3
    // centred; a font number of the six fonts; the colour of the disabled
    // (0), neutral (1) or pressed and hover (2) states.
    void SetAlignment(int alignment) { m_alignment = alignment; }
    void SetFontIndex(int font) { m_font = font < 0 ? 0 : font > 5 ? 5 : font; }
    void SetColor(int which, uint32_t color) {
        if (which >= 0 && which < 3) m_colors[which] = color;
    }
    int GetDelay() const { return m_delay; }
    int GetStartDelay() const { return m_startDelay; }
    Point3 GetTextOffset() const { return {m_textOffsetX, m_textOffsetY, 0}; }
    bool IsArmed() const { return m_armed; }
    // Where the caption is drawn: the anchor of the alignment plus the offset.
    Point3 CaptionAnchor(Point3 screenPos) const;

    // The colour the three colour keys default to.
    static constexpr uint32_t kDefaultTextColor = 0x80000000;

protected:
    // Draws the caption (check text when checked) in the display state's
    // colour, moved by `shift`.
    void DrawCaption(RenderTarget frame, Point3 screenPos, Point3 shift);

    std::array<std::unique_ptr<C2DAnimation>, 4> m_pictures;
    mutable std::unique_ptr<C2DMotion> m_motion;
    std::string m_texts[2];
    std::string m_toolTipText;
    int m_alignment = 3;
    int m_font = 0;
    int m_type = kNormal;
    bool m_latch = false;
    // A repeating button pressed since it was last asked: a press and its
    // release within one frame still count once.
    bool m_pressPending = false;
    bool m_armed = false;
    uint32_t m_colors[3] = {0xFF000000, 0xFF000000, 0xFF000000}; // disabled, normal, highlight
    int m_textOffsetX = 0, m_textOffsetY = 0;
    uint32_t m_nextFire = 0;
    int m_delay = 0;
    int m_startDelay = 0;
    int m_repeatCount = 0;
};

} // namespace velmora
