/*
 * Keeps a grid of text boxes, one per cell, and shows the window of rows that begins at
 * m_firstVisible. The scroll bar holds the scroll position: ScrollToBar copies it into
 * m_firstVisible and LayoutCells then moves, hides and frames the cells. Columns must exist before
 * rows, and SetCell on column 0 creates the row that the other columns fill. Selecting recolours a
 * whole row, with its former colour kept in m_savedColor for when the selection leaves. Mouse and
 * keys raise flags that the owner polls with the Take methods.
 */
#include "2DLib/KestrelListBox.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace velmora {

namespace {
// Decoration fields of a cell: palette index per edge.
constexpr uint32_t kGrey = 1;
constexpr uint32_t kBlack = 2;
// Packs one palette index into each 4-bit field: Edges(1, 2, 1, 2) gives 0x2121.
constexpr uint32_t Edges(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
    return left | right << 4 | top << 8 | bottom << 12;
}

bool IsCellType(int type) { return type == 0 || type == 1 || type == 2 || type == 127; }
// Type 2 is a cell style that ApplyHeaderFrame has no case for, so headers refuse it.
bool IsHeaderType(int type) { return type == 0 || type == 1 || type == 127; }

// Consumes the pressed mark of a key; true while it is held or was pressed.
bool TakeListKey(int key) {
    // Clears the mark in the shared key table, so a short press counts once; the held bit stays,
    // so a key kept down counts on each call.
    const uint8_t state = g_KeyState[key];
    g_KeyState[key] = uint8_t(state & ~kKeyPressed);
    return (state & (kKeyPressed | kKeyHeld)) != 0;
}

const std::string& CellText(const CKestrelTextBox* cell) {
    // Static, so the reference returned for a missing cell stays valid. Missing cells therefore
    // compare as empty text.
    static const std::string kEmpty;
    return cell ? cell->GetText() : kEmpty;
}

int32_t CellNumber(const CKestrelTextBox* cell) {
    const CListValue* v = cell ? cell->GetValue() : nullptr;
    // A cell without a box or a value sorts as 0.
    return v ? v->GetInt() : 0;
}
} // namespace

// --- Comparisons -----------------------------------------------------------------

int CKestrelListBox::CompareText(const CKestrelTextBox* a, const CKestrelTextBox* b) {
    return CListValue::CompareText(CellText(a), CellText(b));
}

// Swapping the arguments reverses the order and still gives 0 for equal rows, so a stable sort
// keeps those in place.
int CKestrelListBox::CompareTextDescending(const CKestrelTextBox* a, const CKestrelTextBox* b) { return CompareText(b, a); }

int CKestrelListBox::CompareID(const CKestrelTextBox* a, const CKestrelTextBox* b) {
    // Compared, not subtracted: the difference of two far numbers overflows.
    const int32_t x = CellNumber(a), y = CellNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int CKestrelListBox::CompareIDDescending(const CKestrelTextBox* a, const CKestrelTextBox* b) { return CompareID(b, a); }

// --- Life ------------------------------------------------------------------------

CKestrelListBox::CKestrelListBox() : CDrawable("CKestrelListBox") { Reset(); }

CKestrelListBox::CKestrelListBox(const char* className) : CDrawable(className) { Reset(); }

// The bar is a member and is destroyed after this body has run; without a listener it cannot call
// back into a list that is going away.
CKestrelListBox::~CKestrelListBox() { m_scrollBar.SetListener(nullptr); }

// Drops all rows and columns, then hooks up the background as the attached child and this list as
// the bar's listener. Load starts here too, so content has to be added after loading.
void CKestrelListBox::Reset() {
    CDrawable::Reset();
    m_rows.clear();
    m_headers.clear();
    m_widths.clear();
    m_rowHeight = 10;
    m_textColor = 0xFF808000;
    m_highlightColor = 0xFF008080;
    m_savedColor = 0xFF808000;
    m_selected = -1;
    m_font = 0;
    m_headerShown = false;
    m_headerType = 0;
    m_listType = 0;
    m_scrollShown = false;
    m_firstVisible = 0;
    m_scrollWidth = m_scrollHeight = m_scrollYOffset = 0;
    m_lineColors[0] = 0x80000000;
    m_lineColors[1] = 0x40000000;
    m_lineCount = 1;
    m_selectionShown = true;
    m_selectionChanged = m_scrolled = false;
    m_draggingBar = false;
    m_prevCode = 0;
    m_background.Reset();
    m_background.SetFillColor(0);
    m_background.SetFrameWord(0);
    AttachChild(&m_background);
    m_scrollBar.Reset();
    m_scrollBar.SetListener(this);
}

bool CKestrelListBox::Load(std::string file, int section) {
    Reset();
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "ListBox%d", section);
    // Colours travel through GetInt as signed numbers; the casts keep the bits, so values with a
    // high alpha survive.
    auto color = [&](const char* key, uint32_t fallback) {
        return static_cast<uint32_t>(g_ScriptCache.GetInt(name, key, static_cast<int>(fallback), file));
    };

    // The saved colour starts as the text colour, so the first Unhighlight restores a normal row.
    m_textColor = m_savedColor = color("FGColor", 2);
    m_highlightColor = color("HLColor", 1);
    m_background.SetFillColor(color("BGColor", 0));
    Invalidate();
    m_font = g_ScriptCache.GetInt(name, "HeaderFont", 0, file);
    // Also the height of the data rows. It must be known before SetSize3, which works out the
    // scroll range from it.
    m_rowHeight = g_ScriptCache.GetInt(name, "HeaderHeight", 10, file);

    const std::string scroll = LowerTrimmed(g_ScriptCache.GetString(name, "Scroll", "false", file));
    m_scrollShown = scroll == "true" || scroll == "yes";

    // The sizes and offsets stay 0 when the script text cannot be read.
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(g_ScriptCache.GetString(name, "Size", "0 0", file).c_str(), "%i %i", &w, &h);
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});

    m_scrollWidth = g_ScriptCache.GetInt(name, "ScrollWidth", 0, file);
    m_scrollBar.SetWidth(m_scrollWidth);
    // A frame style the list does not know would never be drawn: the script
    // cannot choose one.
    const int headerType = g_ScriptCache.GetInt(name, "HeaderType", 0, file);
    const int listType = g_ScriptCache.GetInt(name, "ListType", 0, file);
    m_headerType = IsHeaderType(headerType) ? headerType : 0;
    m_listType = IsCellType(listType) ? listType : 0;

    // Two line colours whatever "ColorCount" says.
    m_lineColors[0] = color("Color0", 0xB2000000);
    m_lineColors[1] = color("Color1", 0xB2000000);
    m_lineCount = std::max(0, g_ScriptCache.GetInt(name, "ColorLines", 0, file));

    m_scrollBar.SetThumbColor(color("BarFGColor", 2));
    m_scrollBar.SetFocusColor(color("BarHLColor", 1));

    // -1, like 0, makes the bar as tall as the list.
    m_scrollHeight = g_ScriptCache.GetInt(name, "ScrollHeight", -1, file);
    SetSize3(Point3{w, h, 0});
    SetSize3(Point3{w, h, 0});
    // Comes after the size, because an offset beyond the list's height is turned into 0.
    SetScrollYOffset(g_ScriptCache.GetInt(name, "ScrollYOffset", 0, file));

    LoadSounds(file, name);
    LoadToolTips(file, name);
    // Draw skips a list whose tag is -1; section -1 was changed to 0 above, so the default section
    // still shows.
    SetTag(section);
    SetVisible(true);
    return true;
}

// --- Size and scroll bar -------------------------------------------------------

int CKestrelListBox::RowsThatFit() const {
    // Rows of no height show nothing: none fits, and nothing is divided by it.
    if (m_rowHeight <= 0) return 0;
    // Counts whole rows: a height of 105 with rows of 10 gives 10.
    return std::max(0, GetHeight() / m_rowHeight);
}

// The rectangle's right and bottom serve as width and height; left and top are not used.
bool CKestrelListBox::SetSize(const Rect& rect) { return SetSize3(Point3{rect.right, rect.bottom, 0}); }

// The base takes the size first, as the steps below read it back through GetWidth and GetHeight.
// Column widths set earlier are given up for an equal share.
bool CKestrelListBox::SetSize3(Point3 size) {
    CDrawable::SetSize3(size);
    m_background.SetSize3(size);
    m_scrollBar.SetSize(m_scrollWidth, m_scrollHeight > 0 ? m_scrollHeight : size.y, 0);
    // Without a thumb picture the thumb is as wide as the bar.
    m_scrollBar.SetThumbSize(m_scrollWidth, 20, 0);
    UpdateScrollRange();
    PlaceScrollBar();
    const int columns = GetColumnCount();
    if (columns > 0) {
        // A list 210 wide with a shown bar of 10 and 4 columns asks for 50 per column.
        const int share = (size.x - (m_scrollShown ? m_scrollWidth : 0)) / columns;
        for (int c = 0; c < columns; ++c) SetColumn(c, nullptr, -1, share);
    }
    LayoutCells();
    Invalidate();
    return true;
}

void CKestrelListBox::UpdateScrollRange() {
    const int fit = RowsThatFit();
    // With 25 rows of which 10 fit, the page is 10 and the bar runs from 0 to 15.
    m_scrollBar.SetPageSize(fit);
    // All rows fitting leaves nothing to scroll, not a negative range.
    m_scrollBar.SetMax(std::max(0, GetRowCount() - fit));
}

void CKestrelListBox::PlaceScrollBar() {
    // Against the right edge with one pixel to spare: a list 200 wide and a bar of 12 give x 187.
    m_scrollBar.SetPos(GetWidth() - m_scrollWidth - 1, m_scrollYOffset < 1 ? 0 : m_scrollYOffset - 2, 0);
}

// Applies the current size again to rebuild the bar, which also resets the columns to equal
// widths.
void CKestrelListBox::SetScrollHeight(int height) {
    m_scrollHeight = height;
    Point3 size;
    CDrawable::GetSize3(size);
    SetSize3(size);
}

void CKestrelListBox::SetScrollYOffset(int offset) {
    m_scrollYOffset = offset < 0 || offset > GetHeight() ? 0 : offset;
    PlaceScrollBar();
}

// The point is in the coordinates the list's own position is given in; the bar's position is
// relative to the list.
bool CKestrelListBox::IsOnScrollBar(Point3 point) {
    Point3 pos;
    GetPos3(pos);
    return m_scrollShown && m_scrollBar.HitTest(point - pos);
}

// --- Columns ---------------------------------------------------------------------

int CKestrelListBox::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_widths[static_cast<size_t>(column)] : 0;
}

CKestrelTextBox* CKestrelListBox::GetHeaderCell(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_headers[static_cast<size_t>(column)].get() : nullptr;
}

// The column must not exceed the column count, as there is no range check here.
int CKestrelListBox::ColumnStart(int column) const {
    int x = 0;
    for (int c = 0; c < column; ++c) x += m_widths[static_cast<size_t>(c)];
    return x;
}

int CKestrelListBox::CellWidth(int column) const {
    // One pixel narrower than the column, which leaves a gap between neighbours.
    int width = m_widths[static_cast<size_t>(column)] - 1;
    if (column == GetColumnCount() - 1 && m_scrollShown) {
        // The last column stops short of the scroll bar.
        const int room = GetWidth() - m_scrollWidth - ColumnStart(column) - 1;
        width = std::min(width, room);
    }
    return std::max(0, width);
}

int CKestrelListBox::AddColumn(CListValue* header, int headerType, int width) {
    auto cell = std::make_unique<CKestrelTextBox>();
    cell->SetBackgroundColor(m_highlightColor);
    cell->SetTextColor(m_textColor);
    cell->SetHighlightColor(m_highlightColor);
    cell->SetFont(m_font);
    cell->CDrawable::Enable(false);
    m_headers.push_back(std::move(cell));
    m_widths.push_back(0);
    // Each existing row gets an empty cell, so rows stay as long as the header line; its box is
    // made later by SetCell.
    for (Row& row : m_rows) row.emplace_back();
    const int column = GetColumnCount() - 1;
    // The column is added with width 0 and sized here, once the others can be asked to make room.
    SetColumn(column, header, headerType, width);
    return column;
}

// A null header keeps the present one, and type -1 takes the list's header type. Returns the
// column, or -1 when there is none with that index.
int CKestrelListBox::SetColumn(int column, CListValue* header, int headerType, int width) {
    const int columns = GetColumnCount();
    if (column < 0 || column >= columns) return -1;
    const int listWidth = GetWidth();
    int others = 0;
    for (int c = 0; c < columns; ++c)
        if (c != column) others += m_widths[static_cast<size_t>(c)];
    if (width == -1 || width > listWidth) {
        // Takes what is left: a list of 300 with others of 100 and 80 and no bar gives 120. With
        // nothing left it falls back to an equal part, and the others shrink below.
        width = listWidth - others - (m_scrollShown ? m_scrollWidth : 0);
        if (width < 0) width = listWidth / columns;
    }
    const int deficit = listWidth - others - width;
    // A lone column has no others to take the deficit from.
    if (deficit < 0 && columns > 1) {
        // A list of 300 with two others adding up to 200 and a wanted width of 160 is 60 short, so
        // both others lose 30. The division drops a remainder.
        const int share = deficit / (columns - 1);
        for (int c = 0; c < columns; ++c)
            if (c != column) m_widths[static_cast<size_t>(c)] += share;
    }
    m_widths[static_cast<size_t>(column)] = width;
    LayoutCells();
    CKestrelTextBox& cell = *m_headers[static_cast<size_t>(column)];
    if (header) cell.SetValue(header);
    ApplyHeaderFrame(column, headerType == -1 ? m_headerType : headerType);
    Invalidate();
    return column;
}

bool CKestrelListBox::RemoveColumn(int column, bool spread) {
    if (column < 0 || column >= GetColumnCount()) return false;
    const int removed = m_widths[static_cast<size_t>(column)];
    m_headers.erase(m_headers.begin() + column);
    m_widths.erase(m_widths.begin() + column);
    for (Row& row : m_rows)
        if (column < static_cast<int>(row.size())) row.erase(row.begin() + column);
    if (spread && !m_widths.empty()) {
        const int rest = GetWidth() - removed;
        if (rest > 0) {
            // Grows the others in proportion: removing 100 from a list of 300 with 50 and 150 left
            // adds 25 and 75.
            for (int& w : m_widths) w += static_cast<int>(double(removed) * double(w) / double(rest));
        } else {
            // The removed column spanned the whole list: the others share
            // its width alike.
            const int share = removed / static_cast<int>(m_widths.size());
            for (int& w : m_widths) w += share;
        }
    }
    LayoutCells();
    Invalidate();
    return true;
}

// --- Cells -------------------------------------------------------------------------

bool CKestrelListBox::ValidCell(int row, int column) const {
    // True just says that the place exists; its box may still be null, which is why callers of
    // GetCell test the result.
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount() &&
           column < static_cast<int>(m_rows[static_cast<size_t>(row)].size());
}

CKestrelTextBox* CKestrelListBox::GetCell(int row, int column) const {
    return ValidCell(row, column) ? m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)].box.get() : nullptr;
}

CDrawable::ID CKestrelListBox::GetCellID(int row, int column) const {
    const CKestrelTextBox* cell = GetCell(row, column);
    return cell ? cell->GetID() : 0;
}

std::string CKestrelListBox::GetCellText(int row, int column) const { return CellText(GetCell(row, column)); }

uint32_t CKestrelListBox::GetCellBackgroundColor(int row, int column) const {
    const CKestrelTextBox* cell = GetCell(row, column);
    return cell ? cell->GetBackgroundColor() : kNoColor;
}

bool CKestrelListBox::AttachToCell(int row, int column, CDrawable* drawable) {
    CKestrelTextBox* cell = GetCell(row, column);
    return cell && cell->AttachChild(drawable);
}

CDrawable* CKestrelListBox::GetCellAttachment(int row, int column) const {
    const CKestrelTextBox* cell = GetCell(row, column);
    return cell ? cell->GetAttachedChild() : nullptr;
}

// Column 0 inserts a new row, even where a row already stands; the other columns fill a row that
// is there. Build a row with column 0 first, and use SetCellValue to change it in place. Returns
// the row used, or -1 when refused.
int CKestrelListBox::SetCell(int row, int column, CListValue* value, int type, int alignment) {
    const int rows = GetRowCount();
    if (column < 0 || column >= GetColumnCount() || row < 0) return -1;
    if (type != -1 && !IsCellType(type)) return -1;
    if (row > rows) {
        if (column != 0) return -1;
        // A row number past the end appends: row 50 in a list of 3 becomes row 3, and the caller
        // needs the result to fill the other columns.
        row = rows;
    }
    if (column == 0) {
        // In an empty list the selection may be 0 with no row behind it. The test against the old
        // count leaves it there when the first row arrives.
        m_rows.insert(m_rows.begin() + row, Row(static_cast<size_t>(GetColumnCount())));
        // The selection stays on the row it was on.
        if (m_selected >= row && m_selected < rows) ++m_selected;
    } else if (row == rows) {
        return -1;
    }
    Cell& cell = m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (!cell.box) {
        cell.box = std::make_unique<CKestrelTextBox>();
        cell.box->SetTextColor(m_textColor);
        cell.box->SetHighlightColor(m_highlightColor);
        cell.box->SetBackgroundColor(0);
        cell.box->SetFont(m_font);
        cell.box->CDrawable::Enable(false);
        cell.type = m_listType;
    }
    UpdateScrollRange();
    SetCellValue(row, column, value, type, alignment);
    LayoutCells();
    Invalidate();
    return row;
}

int CKestrelListBox::SetCellValue(int row, int column, CListValue* value, int type, int alignment) {
    CKestrelTextBox* cell = GetCell(row, column);
    if (!cell) return -1;
    if (type == -1) type = m_listType;
    if (!IsCellType(type)) return -1;
    // A null value keeps what the cell shows, which lets SetListType restyle cells without
    // touching their content.
    if (value) cell->SetValue(value);
    const uint32_t word = alignment == -1 ? kDefaultAlignment : static_cast<uint32_t>(alignment);
    // The low 16 bits are the horizontal and the high 16 bits the vertical alignment: 0x00020001
    // gives 1 and 2.
    cell->SetHAlign(static_cast<int>(word & 0xFFFF));
    cell->SetVAlign(static_cast<int>(word >> 16));
    ApplyFrame(row, column, type);
    Invalidate();
    return row;
}

// Column 0 takes out the whole row; another column empties just its cell and the row stays.
bool CKestrelListBox::RemoveRow(int row, int column) {
    if (!ValidCell(row, column)) return false;
    if (column == 0) {
        // Removing the selected row leaves none selected; removing row 2 while 5 is selected makes
        // it 4, the same row.
        if (row == m_selected) m_selected = -1;
        else if (row < m_selected) --m_selected;
        m_rows.erase(m_rows.begin() + row);
        UpdateScrollRange();
        // The range has just shrunk, so the first visible row may be too far down. This returns
        // early if it is not, so the layout below is still needed.
        ScrollToBar();
        LayoutCells();
    } else {
        m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = Cell{};
    }
    Invalidate();
    return true;
}

// The columns go too, so they must be added again before SetCell accepts a row.
void CKestrelListBox::Clear() {
    m_rows.clear();
    m_headers.clear();
    m_widths.clear();
    m_scrollBar.SetMax(0);
    m_scrollBar.SetPosition(0);
    m_firstVisible = 0;
    // Row 0 counts as selected although there is none; every colour call
    // below looks before it touches a row.
    SelectRow(0);
    Invalidate();
}

// --- Layout and frames -------------------------------------------------------------

void CKestrelListBox::PlaceCell(int row, int column) {
    CKestrelTextBox* cell = m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)].box.get();
    if (!cell) return;
    // Row 7 with first visible row 5, height 10 and a header lands at 2 * 10 + 10 = 30. Rows
    // scrolled off the top get a negative place and are hidden below.
    const int top = (row - m_firstVisible) * m_rowHeight + (m_headerShown ? m_rowHeight : 0);
    cell->SetSize(CellWidth(column), m_rowHeight, 0);
    cell->SetPos(ColumnStart(column), top, 0);
    const int fit = RowsThatFit();
    cell->SetVisible(row >= m_firstVisible && row < m_firstVisible + fit);
}

// Cells store their own place, visibility and frame, so this has to follow a change of widths, row
// order, header or first visible row.
void CKestrelListBox::LayoutCells() {
    for (int c = 0; c < GetColumnCount(); ++c) {
        CKestrelTextBox& header = *m_headers[static_cast<size_t>(c)];
        header.SetSize(CellWidth(c), m_rowHeight, 0);
        header.SetPos(ColumnStart(c), 0, 0);
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        const Row& row = m_rows[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            if (!row[static_cast<size_t>(c)].box) continue;
            PlaceCell(r, c);
            // The top and bottom lines belong to the first and last rows shown.
            ApplyFrame(r, c, row[static_cast<size_t>(c)].type);
        }
    }
}

bool CKestrelListBox::ApplyFrame(int row, int column, int type) {
    CKestrelTextBox* cell = GetCell(row, column);
    if (!cell || !IsCellType(type)) return false;
    // Types 1 and 2 draw the top line on the first row shown and the bottom line on the last, so
    // the rows share one outer frame; type 127 boxes each cell. In type 1 the first of several
    // rows gets 0x0121 and the last 0x2021.
    const bool first = row == m_firstVisible, last = row == GetLastVisibleRow();
    uint32_t word = 0;
    switch (type) {
    case 1: word = Edges(kGrey, kBlack, first ? kGrey : 0, last ? kBlack : 0); break;
    case 2: word = Edges(kGrey, kGrey, first ? kGrey : 0, last ? kGrey : 0); break;
    case 127: word = Edges(kGrey, kBlack, kGrey, kBlack); break;
    default: break;
    }
    // Remembered so that LayoutCells can frame the cell again after scrolling.
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)].type = type;
    if (cell->GetDecoration() != word) cell->SetDecoration(word);
    return true;
}

void CKestrelListBox::ApplyHeaderFrame(int column, int type) {
    CKestrelTextBox* cell = GetHeaderCell(column);
    if (!cell) return;
    switch (type) {
    case 0: cell->SetDecoration(0u); break;
    case 1: cell->SetDecoration(Edges(kGrey, kBlack, kGrey, 0)); break;
    case 127: cell->SetDecoration(Edges(kGrey, kBlack, kGrey, kBlack)); break;
    // An unknown type leaves the frame the header has.
    default: break;
    }
}

bool CKestrelListBox::SetHeaderType(int type) {
    if (!IsHeaderType(type)) return false;
    m_headerType = type;
    // Also replaces the types that single columns were given through AddColumn or SetColumn.
    for (int c = 0; c < GetColumnCount(); ++c) ApplyHeaderFrame(c, type);
    Invalidate();
    return true;
}

bool CKestrelListBox::SetListType(int type, int alignment) {
    if (!IsCellType(type)) return false;
    m_listType = type;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < static_cast<int>(m_rows[static_cast<size_t>(r)].size()); ++c)
            SetCellValue(r, c, nullptr, type, alignment);
    Invalidate();
    return true;
}

// --- Selection and scrolling -----------------------------------------------------

void CKestrelListBox::ColorRow(int row, uint32_t color) {
    // Callers rely on this check: the selection may be -1, or 0 in an empty list.
    if (row < 0 || row >= GetRowCount()) return;
    for (Cell& cell : m_rows[static_cast<size_t>(row)])
        if (cell.box) cell.box->SetTextColor(color);
}

void CKestrelListBox::Unhighlight() {
    // One saved colour goes back to the whole row. With the selection hidden nothing was
    // highlighted, so nothing is restored.
    if (m_selectionShown) ColorRow(m_selected, m_savedColor);
}

// Brings the row into range: -1 becomes 0, and 12 in a list of 10 becomes 9. It does not raise the
// selection-changed flag, so the owner hears of the user's choices and not of its own calls.
void CKestrelListBox::SelectRow(int row) {
    const int rows = GetRowCount();
    if (row < 0) row = 0;
    if (rows > 0 && row >= rows) row = rows - 1;
    Unhighlight();
    // Comes after Unhighlight, which still needs the old index. Selecting the same row again also
    // depends on this order: otherwise the highlight colour would be saved as the row's normal
    // one.
    m_selected = row;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < static_cast<int>(m_rows[static_cast<size_t>(r)].size()); ++c) ApplyFrame(r, c, m_listType);
    Invalidate();
    if (m_selectionShown && row < rows) {
        m_savedColor = GetRowTextColor(row);
        ColorRow(row, m_highlightColor);
    }
}

bool CKestrelListBox::ShowSelection(bool show) {
    const bool old = m_selectionShown;
    // Has to run before the flag is cleared, as Unhighlight does nothing once the selection is
    // hidden.
    if (old && !show) Unhighlight();
    m_selectionShown = show;
    if (!old && show && m_selected >= 0 && m_selected < GetRowCount()) {
        m_savedColor = GetRowTextColor(m_selected);
        ColorRow(m_selected, m_highlightColor);
    }
    Invalidate();
    return old;
}

// Reading clears the flag, so one change is reported to one caller, once.
bool CKestrelListBox::TakeSelectionChanged() { return std::exchange(m_selectionChanged, false); }
bool CKestrelListBox::TakeScrolled() { return std::exchange(m_scrolled, false); }

int CKestrelListBox::GetLastVisibleRow() const {
    // With 25 rows, 10 fitting and first row 20 this is 24. An empty list gives -1, so loops up to
    // it do not run.
    return std::min(GetRowCount() - 1, m_firstVisible + RowsThatFit() - 1);
}

void CKestrelListBox::OnScrollBarChanged(CRDX2DScrollbar&) { ScrollToBar(); }

void CKestrelListBox::ScrollToBar() {
    // Not below 0, since clamp needs its upper bound to be at least the lower one.
    const int lastFirst = std::max(0, GetRowCount() - RowsThatFit());
    const int first = std::clamp(m_scrollBar.GetPosition(), 0, lastFirst);
    // No layout and no scrolled flag without a move; callers that changed the rows must call
    // LayoutCells themselves.
    if (first == m_firstVisible) return;
    m_firstVisible = first;
    LayoutCells();
    m_scrolled = true;
    Invalidate();
}

void CKestrelListBox::ScrollTo(int row) {
    // Goes through the bar instead of setting the first row directly, so the thumb and the rows
    // agree.
    m_scrollBar.SetPosition(std::clamp(row, 0, m_scrollBar.GetMax()));
    ScrollToBar();
}

// Sorts just the rows from firstRow on, for count rows or to the end with -1: in a list of 10,
// first row 4 and count 20 sort 6. Returns how many were sorted, 0 when refused. The compare
// function must cope with null cells.
int CKestrelListBox::Sort(int column, RowCompare compare, int firstRow, int count) {
    const int rows = GetRowCount();
    if (!compare || column < 0 || column >= GetColumnCount() || firstRow < 0 || firstRow >= rows) return 0;
    if (count == -1 || count > rows - firstRow) count = rows - firstRow;
    if (count <= 0) return 0;
    // The highlight goes with the row it is on, not with the index.
    Unhighlight();
    // Without this, SelectRow below would paint the old saved colour on whichever row has moved to
    // the old index.
    m_selected = -1;
    auto cellOf = [column](const Row& row) {
        return column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)].box.get() : nullptr;
    };
    // Stable: rows that compare equal keep their order.
    std::stable_sort(m_rows.begin() + firstRow, m_rows.begin() + firstRow + count,
                     [&](const Row& a, const Row& b) { return compare(cellOf(a), cellOf(b)) < 0; });
    SelectRow(0);
    m_scrollBar.SetPosition(0);
    ScrollToBar();
    // The rows have moved even if the list was at the top already, in which case ScrollToBar did
    // no layout.
    LayoutCells();
    Invalidate();
    return count;
}

// --- Colours -------------------------------------------------------------------------

bool CKestrelListBox::SetRowTextColor(int row, uint32_t color) {
    // -1 stands for all rows.
    if (row < -1 || row >= GetRowCount()) return false;
    if (row == -1) {
        for (int r = 0; r < GetRowCount(); ++r) ColorRow(r, color);
    } else {
        ColorRow(row, color);
    }
    Invalidate();
    return true;
}

bool CKestrelListBox::SetCellTextColor(int row, int column, uint32_t color) {
    // Highlighting paints a row in one colour and restores it from one saved colour, so a single
    // cell's colour would be lost while the selection is shown.
    if (m_selectionShown) return false;
    CKestrelTextBox* cell = GetCell(row, column);
    if (!cell) return false;
    cell->SetTextColor(color);
    Invalidate();
    return true;
}

uint32_t CKestrelListBox::GetRowTextColor(int row) const {
    if (row < 0 || row >= GetRowCount()) return m_savedColor;
    // The first column speaks for the whole row.
    const CKestrelTextBox* first = GetCell(row, 0);
    return first ? first->GetTextColor() : m_textColor;
}

void CKestrelListBox::SetFillColor(uint32_t color) {
    m_background.SetFillColor(color);
    Invalidate();
}

void CKestrelListBox::SetFrameWord(uint16_t word) {
    m_background.SetFrameWord(word);
    Invalidate();
}

// The width adds up all columns, but the height is that of one cell, or 0 without a first cell.
Point3 CKestrelListBox::GetContentSize() const {
    int width = 0;
    for (int w : m_widths) width += w;
    const CKestrelTextBox* first = GetCell(0, 0);
    return Point3{width, first ? first->GetHeight() : 0, 0};
}

Point3 CKestrelListBox::GetContentSizeWithoutBar() const {
    Point3 size = GetContentSize();
    if (m_scrollShown) size.x -= m_scrollWidth;
    return size;
}

// --- Input -----------------------------------------------------------------------------

void CKestrelListBox::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    Point3 pos;
    GetPos3(pos);
    const Point3 local = point - pos;
    if (m_scrollShown) {
        m_scrollBar.HandleMouseEvent(local, event);
        // Once the bar is hit, the drag lasts while button-down events keep coming, even if the
        // pointer slides off the bar. Another event ends it further down, after the rows have been
        // skipped for this one.
        if (m_scrollBar.HitPart(local) != CRDX2DScrollbar::kPartNone || (m_draggingBar && event == kMouseLeftDown)) {
            m_draggingBar = true;
            ScrollToBar();
        }
    }
    if (!m_draggingBar) {
        const int last = GetLastVisibleRow();
        for (int r = m_firstVisible; r <= last; ++r) {
            Row& row = m_rows[static_cast<size_t>(r)];
            for (Cell& cell : row) {
                if (!cell.box || !cell.box->HitTest(local)) continue;
                // Button-down repeats while held, so just the first one selects, and then the
                // release: pressing on row 2 and letting go on row 4 selects 2 and then 4.
                if (event == kMouseLeftUp || (event == kMouseLeftDown && m_prevCode != kMouseLeftDown)) {
                    m_selectionChanged = true;
                    SelectRow(r);
                }
                // The cell is told of a move whatever the event was, so a click stays with the
                // list.
                cell.box->HandleMouseEvent(local, kMouseMove);
            }
        }
    }
    if (event != kMouseLeftDown) m_draggingBar = false;
    m_prevCode = event;
    Invalidate();
}

int CKestrelListBox::OnKeyDown(int, int, int) {
    if (!m_selectionShown) return 0;
    int row = m_selected;
    // The key table decides, not the arguments, and Down wins if both are marked. SelectRow limits
    // the result, so Up on row 0 stays there and Down with nothing selected gives row 0.
    if (TakeListKey(kVkDown)) ++row;
    else if (TakeListKey(kVkUp)) --row;
    m_selectionChanged = true;
    SelectRow(row);
    return 0;
}

void CKestrelListBox::Update() { m_scrollBar.Update(); }

// --- Drawing ---------------------------------------------------------------------------

void CKestrelListBox::DrawBackground(RenderTarget frame, Point3 origin) { CDrawable::Draw(frame, origin); }

void CKestrelListBox::Draw(RenderTarget frame, Point3 origin) {
    if (GetTag() == -1 || !IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    // Cells, headers and bar are placed relative to the list, so they get its corner as their
    // origin.
    const Point3 at = origin + pos;
    const RdxRect area{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()};
    // Set before the clipping test, so the early return has to restore it as well.
    const int oldDest = rdx_SetRenderDest(frame);
    if (!rdx_IsRectInClippingRegion(&area)) {
        rdx_SetRenderDest(oldDest);
        return;
    }
    DrawBackground(frame, origin);
    const uint32_t oldColor = rdx_GetConstantColor();
    const int oldBlend = rdx_SetBlendMode(1);
    rdx_SetConstantColor(HasKeyFocus() ? m_highlightColor : m_textColor);
    if (m_headerShown)
        for (auto& header : m_headers) {
            // Clearing the update rectangle right after drawing marks the box as up to date.
            header->Draw(frame, at);
            header->ClearUpdateRect();
        }
    // Rows outside the window are not drawn, so a long list costs no more than the rows that fit.
    const int last = GetLastVisibleRow();
    for (int r = m_firstVisible; r <= last; ++r)
        for (Cell& cell : m_rows[static_cast<size_t>(r)]) {
            if (!cell.box) continue;
            cell.box->Draw(frame, at);
            cell.box->ClearUpdateRect();
        }
    if (m_scrollShown) m_scrollBar.Draw(frame, at);
    rdx_SetConstantColor(oldColor);
    rdx_SetBlendMode(oldBlend);
    rdx_SetRenderDest(oldDest);
}

void CKestrelListBox::AddClipRect(Point3 origin) {
    // With a change to the list itself or a bar drag going on, the whole list is redrawn as one
    // area. Otherwise the headers, the cells shown and the bar are asked one by one, so a changed
    // cell need not redraw the rest.
    if (!IsUpdateRectEmpty() || m_draggingBar) {
        Invalidate();
        CDrawable::AddClipRect(origin);
        return;
    }
    CDrawable::AddClipRect(origin);
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    if (m_headerShown)
        for (auto& header : m_headers) header->AddClipRect(at);
    const int last = GetLastVisibleRow();
    for (int r = m_firstVisible; r <= last; ++r)
        for (Cell& cell : m_rows[static_cast<size_t>(r)])
            if (cell.box) cell.box->AddClipRect(at);
    if (m_scrollShown) m_scrollBar.AddClipRect(at);
}

} // namespace velmora
