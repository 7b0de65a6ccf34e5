#pragma once
// The caption button of the front-end screens: its caption sinks by a small
// shift while the button is pressed, with the picture.

#include "2DLib/KestrelButton.h"

namespace velmora {

class CTextButton : public CKestrelButton {
public:
    CTextButton();
    ~CTextButton() override = default;

    using CKestrelButton::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // Unlike the button's reset, keeps the armed flag, the disabled colour,
    // the delays and the repeat count.
    void Reset() override;
    void CopyTo(CTextButton& other) const;
    void SetPressedShift(Point3 shift) { m_pressedShift = shift; }
    Point3 GetPressedShift() const { return m_pressedShift; }

private:
    Point3 m_pressedShift{1, 1, 1};
};

class CScrollButton : public CKestrelButton {
public:
    CScrollButton();
    explicit CScrollButton(const char* className);
    ~CScrollButton() override = default;

    std::string GetClassName() const override { return "CScrollButton"; }
    void HandleMouseEvent(Point3 point, int event) override;
    void Reset() override;
    // The thumb runs from its current position down `length` pixels.
    void SetTrack(int length);
    int GetTrackLength() const { return m_trackLength; }
    Point3 GetTrackStart() const { return m_trackStart; }
    void CopyTo(CScrollButton& other) const;

private:
    int m_trackLength = 0;
    Point3 m_trackStart{};
};

} // namespace velmora
