#pragma once
// The control family's horizontal slider: a thumb button the player drags or
// nudges along a track drawn from two pictures (the part left of the thumb
// and the part right of it), an integer range, and an optional value text
// that fades from one side to the other as the thumb crosses a mark. The
// thumb's place is kept in single precision; the value follows from it.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"

#include <cstdint>
#include <string>

namespace velmora {

class CKestrelSlider : public CDrawable {
public:
    // Where the value text stands.
    enum TextSide : uint8_t { kTextNone = 0, kTextLeft = 1, kTextRight = 2 };
    // How the value is written: as a number, as a share of the range in
    // percent, or as the text of the list value the value indexes.
    enum TextType : uint8_t { kTypeNone = 0, kTypeNormal = 1, kTypePercent = 2, kTypeString = 3 };
    // The thumb's x before anything placed it.
    static constexpr float kNotPlaced = -1.0f;

    CKestrelSlider();
    ~CKestrelSlider() override;
    CKestrelSlider(const CKestrelSlider&) = delete;
    CKestrelSlider& operator=(const CKestrelSlider&) = delete;

    std::string GetClassName() const override { return "CKestrelSlider"; }
    // Reads "Slider<section>"; always true. The slider is visible only when
    // both track pictures and the thumb loaded.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    bool OnMouseLeave(bool keepHover) override;
    void SetUpdateRect(const Rect*) override {}

    void Reset();
    void SetMin(int value) { m_min = value; }
    void SetMax(int value) { m_max = value; }
    void SetRange(int a, int b);
    void GetRange(int& low, int& high) const;
    // Clamps to the range and puts the thumb where the value stands.
    void SetValue(int value);
    int GetValue() const;

    int GetActiveWidth() const { return m_active.right - m_active.left; }
    int GetActiveHeight() const { return m_active.bottom - m_active.top; }
    Point3 GetActiveSize() const { return {GetActiveWidth(), GetActiveHeight(), 0}; }

    // The thumb's centre x in the slider (kNotPlaced before the first
    // placement) and the x it is drawn and hit at.
    float GetThumbX() const { return m_thumbX; }
    int GetThumbCentre() const;
    CKestrelButton& GetThumb() { return m_thumb; }
    uint8_t GetTextSide() const { return m_textSide; }
    uint8_t GetTextType() const { return m_textType; }
    int GetFadeState() const { return m_fade; }
    uint32_t GetLeftColor() const { return m_leftColor; }
    uint32_t GetRightColor() const { return m_rightColor; }
    bool IsDraggingThumb() const { return m_draggingThumb; }
    // The value text as the slider writes it.
    std::string ValueText() const;

private:
    // Puts the thumb's centre at x (clamped to the track) and takes the value
    // it stands for.
    void SetHotspotPos(float x);
    // The thumb's top-left corner in the slider.
    Point3 ThumbCorner() const;
    void StepFade();

    C2DAnimation m_leftTrack;
    C2DAnimation m_rightTrack;
    CKestrelButton m_thumb;
    CListValue m_listValue;
    int m_min = 0;
    int m_max = 1;
    int m_value = 0;
    Rect m_active{};
    float m_thumbX = kNotPlaced;
    float m_thumbY = kNotPlaced;
    float m_thumbZ = kNotPlaced;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    uint8_t m_textSide = kTextNone;
    uint8_t m_textType = kTypeNone;
    int m_font = 0;
    bool m_draggingThumb = false;
    uint32_t m_textColor = 0xFF000000;
    uint32_t m_focusColor = 0xFFFFFFFF;
    uint32_t m_leftColor = 0xFF000000;
    uint32_t m_rightColor = 0xFF000000;
    int m_fade = 0;
};

} // namespace velmora
