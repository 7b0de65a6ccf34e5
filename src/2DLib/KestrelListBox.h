#pragma once
// The grid list of the control family: rows and columns of cells, each cell
// a text box showing a CListValue the owner keeps, an optional header row,
// one selected row shown in the highlight colour, a vertical scroll bar and
// a filled background. The owner polls it for a changed selection and for
// scrolling; the list never calls its owner back.

#include "2DLib/Drawable.h"
#include "2DLib/FilledRect.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/RDX2DScrollbar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CKestrelListBox : public CDrawable, public IScrollBarListener {
public:
    // Compares the sort column's cells of two rows (either may be null, an
    // empty cell): below 0, 0 or above 0.
    using RowCompare = int (*)(const CKestrelTextBox* a, const CKestrelTextBox* b);
    static int CompareText(const CKestrelTextBox* a, const CKestrelTextBox* b);
    static int CompareTextDescending(const CKestrelTextBox* a, const CKestrelTextBox* b);
    // By the number of the value the cell shows.
    static int CompareID(const CKestrelTextBox* a, const CKestrelTextBox* b);
    static int CompareIDDescending(const CKestrelTextBox* a, const CKestrelTextBox* b);

    // What an invalid cell's colour reads as.
    static constexpr uint32_t kNoColor = 0x80000000;
    // Centred both ways: the alignment word -1 stands for.
    static constexpr uint32_t kDefaultAlignment = 0x00060003;

    CKestrelListBox();
    explicit CKestrelListBox(const char* className);
    ~CKestrelListBox() override;
    CKestrelListBox(const CKestrelListBox&) = delete;
    CKestrelListBox& operator=(const CKestrelListBox&) = delete;

    std::string GetClassName() const override { return "CKestrelListBox"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    bool SetSize(const Rect& rect) override;
    using CDrawable::SetSize;
    bool SetSize3(Point3 size) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    void Update() override;
    void OnScrollBarChanged(CRDX2DScrollbar& bar) override;

    void Reset();

    // Columns. Widths of -1 fill what the other columns leave.
    int AddColumn(CListValue* header, int headerType, int width);
    int SetColumn(int column, CListValue* header, int headerType, int width);
    bool RemoveColumn(int column, bool spread);
    int GetColumnCount() const { return static_cast<int>(m_widths.size()); }
    int GetColumnWidth(int column) const;
    CKestrelTextBox* GetHeaderCell(int column) const;

    // Rows. SetCell at column 0 inserts a row; the alignment word holds the
    // horizontal alignment in its low half, the vertical in its high half.
    int SetCell(int row, int column, CListValue* value, int type = -1, int alignment = -1);
    int AddRow(CListValue* value, int type = -1, int alignment = -1) { return SetCell(GetRowCount(), 0, value, type, alignment); }
    int SetCellValue(int row, int column, CListValue* value, int type = -1, int alignment = -1);
    bool RemoveRow(int row, int column);
    void Clear();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CKestrelTextBox* GetCell(int row, int column) const;
    ID GetCellID(int row, int column) const;
    std::string GetCellText(int row, int column) const;
    uint32_t GetCellBackgroundColor(int row, int column) const;
    bool AttachToCell(int row, int column, CDrawable* drawable);
    CDrawable* GetCellAttachment(int row, int column) const;

    // Selection and scrolling.
    void SelectRow(int row);
    int GetSelectedRow() const { return m_selected; }
    bool TakeSelectionChanged();
    bool TakeScrolled();
    void ScrollTo(int row);
    int GetFirstVisibleRow() const { return m_firstVisible; }
    int GetLastVisibleRow() const;
    // How many rows the list's height holds.
    int RowsThatFit() const;
    int GetRowHeight() const { return m_rowHeight; }
    bool ShowSelection(bool show);
    bool IsSelectionShown() const { return m_selectionShown; }

    int Sort(int column, RowCompare compare, int firstRow = 0, int count = -1);

    // Colours.
    bool SetRowTextColor(int row, uint32_t color);
    bool SetCellTextColor(int row, int column, uint32_t color);
    uint32_t GetRowTextColor(int row) const;
    uint32_t GetTextColor() const { return m_textColor; }
    uint32_t GetHighlightColor() const { return m_highlightColor; }
    void SetFillColor(uint32_t color);
    uint32_t GetFillColor() const { return m_background.GetFillColor(); }
    void SetFrameWord(uint16_t word);
    uint16_t GetFrameWord() const { return m_background.GetFrameWord(); }

    // Frame styles: 0 none, 1 raised, 2 grey, 127 boxed; others refused.
    bool SetHeaderType(int type);
    bool SetListType(int type, int alignment = -1);
    int GetHeaderType() const { return m_headerType; }
    int GetListType() const { return m_listType; }
    bool IsHeaderShown() const { return m_headerShown; }
    bool IsScrollBarShown() const { return m_scrollShown; }

    // The scroll bar.
    void SetScrollHeight(int height);
    void SetScrollYOffset(int offset);
    int GetScrollYOffset() const { return m_scrollYOffset; }
    int GetScrollWidth() const { return m_scrollWidth; }
    CRDX2DScrollbar& GetScrollBar() { return m_scrollBar; }
    int GetScrollPosition() const { return m_scrollBar.GetPosition(); }
    // Whether a point given as to HandleMouseEvent lies on the shown bar.
    bool IsOnScrollBar(Point3 point);

    // The columns' widths and the first cell's height; the second form
    // leaves out a shown scroll bar.
    Point3 GetContentSize() const;
    Point3 GetContentSizeWithoutBar() const;

    int GetLineCount() const { return m_lineCount; }
    uint32_t GetLineColor(int index) const { return index == 0 || index == 1 ? m_lineColors[index] : kNoColor; }
    bool IsDraggingBar() const { return m_draggingBar; }

protected:
    // The list's own background, drawn first; the drop-down list draws its
    // frame instead.
    virtual void DrawBackground(RenderTarget frame, Point3 origin);
    CFilledRect& Background() { return m_background; }

private:
    struct Cell {
        std::unique_ptr<CKestrelTextBox> box;
        int type = 0;
    };
    using Row = std::vector<Cell>;

    bool ValidCell(int row, int column) const;
    int ColumnStart(int column) const;
    int CellWidth(int column) const;
    // Places every cell of its column and row, shows the visible rows and
    // hides the others, and gives each cell the frame of its type.
    void LayoutCells();
    void PlaceCell(int row, int column);
    // The frame of `type` on a cell of `row`; false for an unknown type.
    bool ApplyFrame(int row, int column, int type);
    void ApplyHeaderFrame(int column, int type);
    void UpdateScrollRange();
    void PlaceScrollBar();
    void ScrollToBar();
    void ColorRow(int row, uint32_t color);
    // Takes the highlight off the selected row before rows move under it.
    void Unhighlight();

    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<CKestrelTextBox>> m_headers;
    std::vector<int> m_widths;
    int m_rowHeight = 10;
    CRDX2DScrollbar m_scrollBar;
    uint32_t m_textColor = 0xFF808000;
    uint32_t m_highlightColor = 0xFF008080;
    int m_selected = -1;
    uint32_t m_savedColor = 0xFF808000;
    int m_font = 0;
    bool m_headerShown = false;
    int m_headerType = 0;
    int m_listType = 0;
    bool m_scrollShown = false;
    int m_firstVisible = 0;
    int m_scrollWidth = 0;
    int m_scrollHeight = 0;
    int m_scrollYOffset = 0;
    uint32_t m_lineColors[2] = {0x80000000, 0x40000000};
    int m_lineCount = 1;
    CFilledRect m_background;
    bool m_draggingBar = false;
    int m_prevCode = 0;
    bool m_selectionShown = true;
    bool m_selectionChanged = false;
    bool m_scrolled = false;
};

} // namespace velmora
