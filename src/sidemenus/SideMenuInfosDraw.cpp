// The messages side menu on the screen: the heading, the rows of letters
// and the pointer over them.
#include "sidemenus/SideMenuInfos.h"

#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sidemenus/LetterText.h"
#include "sim/GameState.h"
#include "world/LetterPool.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace velmora {

namespace {

// Paints the open menu from the stored rows and turns pointer positions back into row numbers.
// Draw, InvalidateRow and HandleMouseEvent all count from GetListTop, m_lineHeight and
// m_firstVisible, so a change to the row layout has to be made in all three. Drawing does not
// rebuild the list; it raises m_listDirty when a letter is gone and leaves the work to Update. A
// mouse event marks the rows it affects for repainting and hands a new choice to
// ShowSelectedLetter.
constexpr int kLettersLeftMode = 1;
constexpr int kLettersRightMode = 2;
constexpr int kLettersCentreMode = 3;
// The pointer chooses rows only this far inside the text columns.
constexpr int kLetterRowPointerInset = 10;

} // namespace

void CSideMenu_Infos::Draw(RenderTarget frame, Point3 origin) {
    CMenuBase::Draw(frame, origin);
    DrawOpenContent(frame, origin, [&](Point3 p) {
        IParchmentPainter& painter = ParchmentPainter();
        const std::string_view title = CategoryTitle(m_category);
        const int heading = p.y + GetHeadingY();
        const int middle = p.x + GetWidth() / 2;
        if (!title.empty()) {
            // The highlight goes first, one pixel right and down, so that the title proper covers
            // it.
            painter.Text(kCaptionFont, kLettersCentreMode, middle + 1, heading + 1, title, kCaptionHighlight);
            painter.Text(kCaptionFont, kLettersCentreMode, middle, heading, title, kCaptionText);
        }
        if (m_entries) {
            const CGameState& state = TheSession().State();
            const uint32_t towns = state.world.GetTownCount();
            ITextMetrics& metrics = DefaultTextMetrics();
            const int top = p.y + GetListTop(), bottom = top + m_visibleLines * m_lineHeight;
            // Starts above the list when the bar stands between rows: with top 52, offset 5 and
            // lines of 16, the first row falls at 47 and is skipped, the next is drawn at 63.
            int y = top - m_scroll.GetPixelOffset();
            for (int r = m_firstVisible; r < m_count && y < bottom; ++r) {
                Entry& row = (*m_entries)[static_cast<size_t>(r)];
                const CLetter* letter = state.letters.GetLetter(row.letter);
                row.type = letter ? letter->type : kNoLetterType;
                // Also catches a missing letter, whose type was just set to kNoLetterType.
                // Skipping it leaves y alone, so the next row closes the gap, and letter is not
                // null further down.
                if (row.type >= kLetterTypeCount) {
                    // The letter went: the list is built again.
                    m_listDirty = 1;
                    continue;
                }
                // A row scrolled partly above the list waits for the list to
                // settle on whole rows.
                if (y >= top) {
                    if (r == m_selected) {
                        rdx_SetConstantColor(kChosenRowColour);
                        rdx_FillSolidRect(p.x + m_dateX - 1, y, m_townRight - m_dateX + 2, m_lineHeight - 2);
                    }
                    const uint32_t colour = r == m_hovered ? kHoveredColour : row.unread ? kUnreadColour : kReadColour;
                    int titleRight = p.x + m_townRight;
                    // A key that is no town index leaves the town out, and the title may then run
                    // up to the right edge.
                    if (row.key < towns) {
                        const std::string_view town = state.names.GetTownName(row.key);
                        painter.Text(m_fontG, kLettersRightMode, p.x + m_townRight, y, town, colour);
                        // Shortens the room for the title: with m_townRight 300, a town 60 wide
                        // and m_titleX 90, the title gets 300 - 66 - 90 = 144 pixels.
                        titleRight -= metrics.TextWidth(m_fontG, town) + kTitleGap;
                    }
                    painter.Text(m_fontG, kLettersLeftMode, p.x + m_dateX, y, row.date, colour);
                    const int titleFont = row.unread ? m_fontU : m_fontG;
                    // A long title (a mission's own) is cut where the town begins.
                    painter.Text(
                        titleFont, kLettersLeftMode, p.x + m_titleX, y,
                        FitTextWidth(metrics, titleFont, LetterListTitle(*letter), titleRight - p.x - m_titleX),
                        colour);
                }
                y += m_lineHeight;
            }
        }
    });
}

// Marks one row's strip for repainting; kNoRow and rows above or below the menu are ignored, so
// callers need not check.
void CSideMenu_Infos::InvalidateRow(uint16_t row) {
    IDrawableHost* host = GetDrawableHost();
    if (!host || row == kNoRow || row < m_firstVisible) return;
    Point3 pos;
    GetPos3(pos);
    const int y = pos.y + GetListTop() + (row - m_firstVisible) * m_lineHeight;
    if (y > pos.y + GetHeight()) return;
    host->AddClipRect(Rect{pos.x + m_dateX - 1, y, pos.x + m_townRight + 1, y + m_lineHeight});
}

void CSideMenu_Infos::HandleMouseEvent(Point3 point, int event) {
    CMenuBase::HandleMouseEvent(point, event);
    if (!m_buttonsAdded || GetSlideState() != kOpen) return;
    Point3 pos;
    GetPos3(pos);
    const int relative = point.y - (pos.y + GetListTop());
    uint16_t hovered = kNoRow, chosen = m_selected;
    if (point.x >= pos.x + m_dateX + kLetterRowPointerInset &&
        point.x <= pos.x + m_townRight - kLetterRowPointerInset && relative >= 0 && relative <= GetHeight()) {
        // With m_firstVisible 3 and lines of 16, a pointer 40 pixels down gives 3 + 2 = row 5. The
        // cap keeps a real row from becoming kNoRow. The row may lie past the last letter.
        const int row = std::min(m_firstVisible + relative / m_lineHeight, int{kNoRow} - 1);
        hovered = static_cast<uint16_t>(row);
        // A row is chosen when the button comes up over it.
        if (event == kMouseLeftUp) chosen = hovered;
    }
    if (hovered == m_hovered && chosen == m_selected) return;
    InvalidateRow(hovered);
    if (hovered != m_hovered) {
        InvalidateRow(m_hovered);
        m_hovered = hovered;
    }
    if (chosen != m_selected) {
        // The old row is marked before m_selected changes. A choice past the list is passed on as
        // it is; ShowSelectedLetter drops it.
        InvalidateRow(m_selected);
        m_selected = chosen;
        ShowSelectedLetter();
    }
}

} // namespace velmora
