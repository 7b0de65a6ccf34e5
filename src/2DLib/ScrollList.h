#pragma once
// The scrolling state of a list of equal-height rows that its owner draws:
// it shows its scroll bar only while the rows do not fit, turns the bar's
// pixel position into the first visible row, the row after the last visible
// one and how far the first row is scrolled out, and, while the player
// leaves the bar alone, settles the list on whole rows.

#include "2DLib/VQScrollbar.h"

namespace velmora {

class CScrollList {
public:
    CScrollList();
    virtual ~CScrollList();
    CScrollList(const CScrollList&) = delete;
    CScrollList& operator=(const CScrollList&) = delete;

    // Clears the counts; the bar is left as it is.
    void Reset();
    // Shows or hides the bar for `rows` rows and takes over its position.
    void SetCount(int rows);
    // The rows from the position and the bar's content length.
    void Recompute();
    // Once a frame: true when the view moved.
    bool Update();

    int GetRowHeight() const { return m_scrollbar.GetRowStep(); }
    int GetVisibleRows() const { return m_scrollbar.GetVisibleRows(); }
    int GetCount() const { return m_count; }
    int GetPosition() const { return m_position; }
    int GetFirstRow() const { return m_firstRow; }
    int GetEndRow() const { return m_endRow; }
    int GetPixelOffset() const { return m_pixelOffset; }
    int GetLastMovement() const { return m_lastMovement; }
    bool IsBarShown() const { return m_barShown; }

    // Settle on whole rows when the bar is idle.
    bool m_snapping = true;
    // The owner loads it and gives it the list area, a content length and
    // the row height as row step (SetRange).
    CVQScrollbar m_scrollbar;

private:
    bool m_barShown = false;
    int m_count = 0;
    int m_position = 0;
    int m_firstRow = 0;
    int m_endRow = 0;
    int m_pixelOffset = 0;
    int m_lastMovement = 0;
};

} // namespace velmora
