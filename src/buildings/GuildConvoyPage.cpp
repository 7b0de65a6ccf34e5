// The guild window's public convoys (page 3): every convoy a merchant
// offers to others, in the order of their departures, four lines a convoy
// in the window's scroll list.
#include "buildings/GuildParchment.h"

#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/GuildConvoys.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <algorithm>

namespace velmora {

namespace {

// The list's height is counted in text lines: 20 lines at 4 per row show five convoys at a time.
constexpr int kGuildListFontIndex = 1;
constexpr int kGuildListTop = 100;
constexpr int kGuildListLeft = 30;
constexpr int kGuildLinesPerRow = 4;
constexpr int kGuildListLines = 20;
// The columns' headings: ships, condition, crew, strength.
constexpr const char* kGuildConvoyColumns[4] = {"\\c\\t16043_", "\\c\\t20013_", "\\c\\t20017_", "\\c\\t16054_"};
// Offsets from the columns' common left edge, which DrawConvoys derives from the window's width.
// The headings and the values use the same offsets, so they stay aligned.
constexpr int kGuildConvoyColumnX[4] = {0, 40, 80, 130};
constexpr int kGuildConvoyColumnWidth = 50;
constexpr int kGuildConvoyNameWidth = 200;
constexpr int kGuildRatingX = 126;

} // namespace

void CGuildParchment::SizeScrollList(int rows) { m_scroll.SetCount(rows); }

// Draws the visible part of a list through a callback that receives the row's index, left edge,
// top, width and line height. The callback just draws; scrolling and clipping are settled here.
void CGuildParchment::DrawScrolledRows(Point3 at, int right, int rows,
                                       const std::function<void(int, int, int, int, int)>& row) {
    // A font height of zero would collapse the list area to nothing, so a line is at least one
    // pixel high.
    const int line = std::max(GetFont(kGuildListFontIndex).GetHeight(), 1);
    const int left = at.x + kGuildListLeft, top = at.y + kGuildListTop;
    const int bottom = top + kGuildListLines * line;
    // The clipping mode and rectangle are shared by all 2D drawing, so both are saved here and put
    // back after the loop. An early return between the two points would leave later drawing
    // clipped to the list.
    const int oldMode = rdx_Get2dClippingMode();
    RdxRect oldClip{};
    rdx_GetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(kRdxClipRect);
    // The new rectangle is the overlap with the old one, so the list can't draw outside an area
    // already set by the caller.
    rdx_SetClipRect(std::max(left, oldClip.left), std::max(top, oldClip.top), std::min(right, oldClip.right),
                    std::min(bottom, oldClip.bottom));
    const bool scrolled = m_scroll.IsBarShown();
    const int first = scrolled ? std::max(m_scroll.GetFirstRow(), 0) : 0;
    // One row beyond the scroll list's end row is included, since a pixel offset can bring part of
    // a further row into view; the row count caps it.
    const int end = scrolled ? std::min(m_scroll.GetEndRow() + 1, rows) : rows;
    for (int i = first; i < end; ++i) {
        // The offset moves the rows up by part of a row. With 12-pixel lines, first row 3 and an
        // offset of 10, row 4 starts at top + 48 - 10 = top + 38.
        const int y = top + (i - first) * kGuildLinesPerRow * line - (scrolled ? m_scroll.GetPixelOffset() : 0);
        // Rows run downwards, so once one starts below the area the rest do too.
        if (y >= bottom) break;
        row(i, left, y, right - left, line);
    }
    rdx_SetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode);
}

// Fills the list and sizes the scroll bar to match; UpdateConvoys compares against this list
// afterwards.
void CGuildParchment::PrepareConvoys() {
    const CGameState& state = State();
    m_convoys = SortConvoys(state.ships, state.ships.ListIdleConvoys(state.world));
    SizeScrollList(static_cast<int>(m_convoys.size()));
}

// Gathers the list anew on each call and returns whether the scroll position or the list of
// convoys has changed. The scroll list is resized just when the number of rows differs, so a mere
// change of order leaves its size alone.
bool CGuildParchment::UpdateConvoys() {
    HideListingButtons();
    const CGameState& state = State();
    std::vector<uint16_t> fresh = SortConvoys(state.ships, state.ships.ListIdleConvoys(state.world));
    bool changed = m_scroll.Update();
    if (fresh.size() != m_convoys.size()) {
        SizeScrollList(static_cast<int>(fresh.size()));
        changed = true;
    } else if (fresh != m_convoys) {
        changed = true;
    }
    // Must come after the comparisons, because the move empties the fresh list.
    m_convoys = std::move(fresh);
    return changed;
}

void CGuildParchment::DrawConvoys(Point3 at) {
    const CGameState& state = State();
    // In a window 600 wide the columns start 270 pixels from its left edge, and the four headings
    // at 270, 310, 350 and 400.
    const int columns = at.x + GetWidth() / 2 - 30;
    DrawScrolledRows(at, at.x + GetWidth(), static_cast<int>(m_convoys.size()),
                     [&](int i, int left, int y, int, int line) {
                         const CConvoy* c = state.ships.GetConvoy(m_convoys[static_cast<size_t>(i)]);
                         // The list holds indices, so a convoy may be gone by the time it is
                         // drawn; its row then stays blank and the others keep their places.
                         if (!c) return;
                         Block(ConvoyNameLine(state.ships, *c), left, y, kGuildConvoyNameWidth);
                         for (int k = 0; k < 4; ++k)
                             Block(kGuildConvoyColumns[k], columns + kGuildConvoyColumnX[k], y, kGuildConvoyColumnWidth);
                         const int second = y + line;
                         Block(ConvoyRouteLine(state, *c), left, second, kGuildConvoyNameWidth);
                         const PublicConvoyFigures f = CountConvoyFigures(state.ships, *c);
                         // Three values for four headings: the strength is drawn as a rating by
                         // DrawRating below instead of as a number.
                         const std::string values[3] = {std::to_string(f.ships), ConvoyConditionText(f.condition),
                                                        std::to_string(f.crew)};
                         for (int k = 0; k < 3; ++k)
                             Block("\\c\\f1_" + values[k], columns + kGuildConvoyColumnX[k], second,
                                   kGuildConvoyColumnWidth);
                         DrawRating(columns + kGuildRatingX, second, f.strength);
                         const std::string departure = ConvoyDepartureLine(*c, state.world.tick);
                         if (!departure.empty()) Block(departure, left, second + line, kGuildConvoyNameWidth);
                     });
}

} // namespace velmora
