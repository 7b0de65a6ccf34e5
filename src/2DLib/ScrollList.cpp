#include "2DLib/ScrollList.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

CScrollList::CScrollList() = default;

CScrollList::~CScrollList() {
    Reset();
    m_scrollbar.Reset();
}

void CScrollList::Reset() {
    m_barShown = false;
    m_count = m_position = m_firstRow = m_endRow = m_pixelOffset = m_lastMovement = 0;
}

void CScrollList::SetCount(int rows) {
    // The owner may have hidden the bar itself.
    if (m_barShown && !m_scrollbar.IsVisible()) m_barShown = false;
    const int visibleRows = m_scrollbar.GetVisibleRows();
    // SetRange shows the bar; a list that fits hides it again.
    if ((m_barShown || m_scrollbar.IsVisible()) && rows <= visibleRows) {
        m_scrollbar.SetVisible(false);
        m_barShown = false;
    } else if (!m_barShown && rows > visibleRows) {
        m_scrollbar.SetVisible(true);
        m_barShown = true;
    } else if (rows == m_count) {
        return;
    }
    m_count = rows;
    m_scrollbar.SetContentLength(static_cast<int>(
        std::clamp<int64_t>(int64_t{rows} * m_scrollbar.GetRowStep(), 0, INT32_MAX)));
    m_scrollbar.GetPosition(m_position);
    Recompute();
}

void CScrollList::Recompute() {
    const int content = m_scrollbar.GetContentLength();
    const int rowHeight = m_scrollbar.GetRowStep();
    // A list without rows, or rows without height, has nothing to show.
    if (content == 0 || rowHeight <= 0) {
        m_count = m_firstRow = m_endRow = m_pixelOffset = 0;
        return;
    }
    m_firstRow = m_position / rowHeight;
    m_pixelOffset = m_position - m_firstRow * rowHeight;
    m_count = content / rowHeight;
    m_endRow = std::min(m_firstRow + m_scrollbar.GetVisibleRows() + (m_pixelOffset != 0 ? 1 : 0), m_count);
}

bool CScrollList::Update() {
    if (!m_barShown) return false;
    const int old = m_position;
    int position = 0;
    if (m_scrollbar.GetPosition(position) && position != old) {
        m_position = position;
        m_lastMovement = position - old;
        Recompute();
        return true;
    }
    const int rowHeight = m_scrollbar.GetRowStep();
    if (m_snapping && m_pixelOffset != 0 && rowHeight > 0 && !m_scrollbar.IsBusy()) {
        // More than half a row out: the next row becomes the first, unless
        // the bar cannot scroll that far (a list area that is not a whole
        // number of rows), where settling down would be undone by the bar
        // and the list would swing between the two every frame.
        const int64_t maxPosition = int64_t{m_scrollbar.GetContentLength()} - m_scrollbar.GetVisibleLength();
        if (m_pixelOffset > rowHeight / 2 && int64_t{m_firstRow + 1} * rowHeight <= maxPosition) ++m_firstRow;
        m_position = m_firstRow * rowHeight;
        // Never past the last row: the owners index their rows with it.
        m_endRow = std::min(m_firstRow + m_scrollbar.GetVisibleRows(), m_count);
        m_pixelOffset = 0;
        m_scrollbar.SetPosition(m_position);
        m_lastMovement = m_position - old;
        return true;
    }
    return false;
}

} // namespace velmora
