#pragma once
// A value within a range shown as a bar or a moving marker: the picture of
// the visual state (or a solid colour) is revealed up to the value's share of
// the bar, or the marker picture is placed at that share. Loaded from a
// "STATUSBAR%d" section.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CRDX2DStatusBar : public CDrawable {
public:
    enum Type {
        kHorizontal = 0,       // filled from the left
        kHorizontalLeft = 1,   // filled from the right edge leftwards
        kVertical = 2,         // filled from the bottom
        kHorizontalMiddle = 3, // a marker moving rightwards
        kVerticalMiddle = 4,   // a marker moving downwards
    };
    static constexpr int kTypeCount = 5;

    CRDX2DStatusBar();
    ~CRDX2DStatusBar() override = default;
    CRDX2DStatusBar(const CRDX2DStatusBar&) = delete;
    CRDX2DStatusBar& operator=(const CRDX2DStatusBar&) = delete;

    std::string GetClassName() const override { return "CRDX2DStatusBar"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;

    virtual void Reset();

    bool SetRange(int min, int max);
    void GetRange(int& min, int& max) const {
        min = m_min;
        max = m_max;
    }
    bool SetValue(int value);
    int GetValue() const { return m_value; }
    bool SetColor(int state, uint32_t color);
    uint32_t GetColor(int state) const;
    // An animation its owner keeps for a visual state.
    bool SetAnimation(int state, C2DAnimation* animation);
    C2DAnimation* GetAnimation(int state) const;
    bool SetType(int type);
    int GetType() const { return m_type; }
    // The part of the bar that shows (in the bar's own coordinates; for the
    // marker types the marker's place).
    Rect GetFillRect() const;

private:
    std::array<C2DAnimation*, 4> m_animations{};
    std::array<std::unique_ptr<C2DAnimation>, 4> m_owned;
    std::array<uint32_t, 4> m_colors{};
    int m_min = 0, m_max = 0, m_value = 0;
    int m_type = kVertical;
};

} // namespace velmora
