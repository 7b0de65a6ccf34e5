#pragma once
// The vertical scroll bar of the game's own lists and text panels: an up
// button, a down button and a dragged thumb laid out along a track, a scroll
// position in pixels over a content length, and a tiled background picture
// behind them. The buttons are children of the owner screen beside the bar;
// the bar owns them. Buttons, the thumb, clicks on the track and the mouse
// wheel over the track change the position; the owner polls it.

#include "2DLib/Drawable.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"

#include <string>

namespace velmora {

class CVQScrollbar : public CDrawable, public IWheelTarget {
public:
    CVQScrollbar();
    ~CVQScrollbar() override;
    CVQScrollbar(const CVQScrollbar&) = delete;
    CVQScrollbar& operator=(const CVQScrollbar&) = delete;

    std::string GetClassName() const override { return "CVQScrollbar"; }
    // Section "VQSCROLLBAR<n>": the three buttons' sections in the "Files"
    // script and the background's resource id. Fails, leaving the bar
    // hidden, when "Files" is empty, a button does not load or the
    // background is not in the resource table.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // The buttons follow the bar; a bar that did not load stays hidden.
    bool SetVisible(bool visible) override;
    void Update() override;
    // The thumb's width, which is the bar's once laid out.
    int GetWidth() const override { return m_thumb.GetWidth(); }

    // Lays the bar out along `track` (owner coordinates) over `content`
    // pixels, scrolling `step` pixels a click or wheel notch, and puts it and
    // its buttons on `owner` (the top screen when null) as wheel target.
    void SetRange(const Rect& track, int content, int step, CScreen* owner = nullptr);
    // Keeps the position within the new length.
    void SetContentLength(int length);
    // Limited to 0..content - visible.
    void SetPosition(int position);
    // Writes the position; true when it differs from the one reported last.
    bool GetPosition(int& position);
    int Position() const { return m_position; }
    void ScrollBack(int pixels);
    void ScrollForward(int pixels);
    // A button just clicked, the thumb dragged or the bar pressed.
    bool IsBusy();
    void RemoveFromScreen();
    // For owners that draw the bar themselves: the bar, then its buttons.
    void DrawParts(RenderTarget frame, Point3 origin);
    void Reset();

    // IWheelTarget
    bool IsWheelVisible() const override { return IsVisible(); }
    bool WheelAreaContains(int x, int y) const override;
    void ScrollWheelSteps(int steps) override;

    bool IsLoaded() const { return m_loaded; }
    bool IsNeeded() const { return m_needed; }
    int GetContentLength() const { return m_content; }
    int GetVisibleLength() const { return m_visible; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetRowStep() const { return m_rowStep; }
    int GetTrackLength() const { return m_trackLength; }
    int GetBackgroundId() const { return m_backgroundId; }
    const Rect& GetTrack() const { return m_track; }
    CKestrelButton& GetUpButton() { return m_up; }
    CKestrelButton& GetDownButton() { return m_down; }
    CScrollButton& GetThumb() { return m_thumb; }

private:
    // How far the thumb runs: the track less the thumb; never negative.
    int ThumbTravel() const;
    // The most the position can be: content - visible, never negative.
    int MaxPosition() const;
    void PlaceThumb();
    void MoveTo(int position);

    CKestrelButton m_up;
    CKestrelButton m_down;
    CScrollButton m_thumb;
    int m_backgroundId = 0;
    bool m_loaded = false;
    bool m_needed = false;
    int m_content = 0;
    int m_trackLength = 0;
    int m_position = 0;
    int m_visible = 0;
    int m_rowStep = 0;
    int m_reported = 0;
    int m_visibleRows = 0;
    Rect m_track{};
    CScreen* m_owner = nullptr; // not owned
};

} // namespace velmora
