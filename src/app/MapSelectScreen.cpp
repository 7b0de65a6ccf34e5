/*
 * Lists the built-in map and the map setup files, shows details of the selected one and hands back
 * the player's choice. Prepare must run before each visit: it fills three parallel lists in which
 * row 0 is the built-in map and rows 1 to m_count are the files. Mouse events only record the
 * hovered, selected and activated rows; OnFrame acts on them, reads the selected file's details
 * and ends the screen. Draw paints from the same state. The ways out that OnFrame takes free the
 * lists, so the chosen title is stored before that.
 */
#include "app/MapSelectScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "app/FrontEndLook.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentBase.h"
#include "parchments/FormattedText.h"
#include "session/SaveSlots.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

using namespace frontend;

namespace {

constexpr int kHeadingFont = 4;
constexpr int kInfoBoxWidth = 280;
constexpr int kValueX = 80;
constexpr int kLabelX = 60;
constexpr std::string_view kBuiltInTitle = "Mapa original";


} // namespace

CMapSelectScreen::CMapSelectScreen() : CScreen("CMapSelectScreen") { Reset(); }

CMapSelectScreen::~CMapSelectScreen() { Reset(); }

// Clears the lists, selection, buttons and heading rectangle, for the constructor and destructor
// too. The buttons' set-up and the rectangle come from Load, so Load has to run again before the
// screen is used after a reset.
void CMapSelectScreen::Reset() {
    CScreen::Reset();
    FreeEntries();
    m_previousSelected = -1;
    m_hovered = m_selected = m_activated = -1;
    for (CTextButton* b : {&m_load, &m_back, &m_standard, &m_random}) b->Reset();
    m_scroll.Reset();
    m_headingRect = {};
}

// The three lists share one row index and must be emptied together. The selection is left as it
// is, so code that uses it as an index has to check it against m_count or the list size first.
void CMapSelectScreen::FreeEntries() {
    m_titles.clear();
    m_display.clear();
    m_paths.clear();
    m_count = 0;
}

bool CMapSelectScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    // The lower limit of 1 matters because the row height is a divisor, here and in the mouse
    // handling. Only whole rows count as visible: a list height of 300 with rows of 16 would give
    // 18.
    m_rowHeight = std::max(1, GetFont(kListFont).GetHeight());
    m_visibleRows = std::max(1, kListHeight / m_rowHeight);
    g_ResourceTable.LoadTexList(CParchmentBase::kScript, CParchmentBase::kResourceList);
    // The boards and controls of the screen's own texture list.
    g_ResourceTable.LoadTexList(file, kScreenTexList);
    m_decoration.Load(file, kDecorationAnim);

    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // The production pair stays hidden: the map's own production is used.
    m_standard.Load(file, kCheckButtonSection);
    m_standard.SetType(1);
    m_standard.SetColor(1, kWhite);
    m_standard.SetColor(2, kLit);
    m_standard.SetText(std::string("estándar"_cp));
    m_standard.SetCheckText(std::string("estándar"_cp));
    m_standard.SetStateSound(kStatePressed, kClickSound);
    // The copy is made after the type, colours and sound are set, so that the pair starts out
    // alike; the second button then gets its own value and text.
    m_standard.CopyTo(m_random);
    m_standard.BindValue(&m_standardValue);
    m_random.BindValue(&m_randomValue);
    m_random.SetText(std::string("aleatoria"));
    m_random.SetCheckText(std::string("aleatoria"));
    // The layout follows the button height. With a height of 20 the pair would stand at 445 and
    // 472, and the heading rectangle would run from 385 to 444.
    const int pairY = 425 + m_standard.GetHeight();
    AddChildAt(&m_standard, {90, pairY, 0});
    AddChildAt(&m_random, {90, pairY + m_standard.GetHeight() + 7, 0});
    m_standard.SetOffset3({90, pairY, 0});
    m_random.SetOffset3({90, pairY + m_standard.GetHeight() + 7, 0});
    m_standard.SetVisible(false);
    m_random.SetVisible(false);
    m_headingRect = {90, pairY - 60, 90 + m_standard.GetWidth(), pairY - 1};

    m_load.Load(file, kTextButtonSection);
    m_load.SetStateSound(kStatePressed, kOkSound);
    m_load.SetColor(0, kDisabled);
    m_load.SetColor(1, kWhite);
    m_load.SetColor(2, kLit);
    m_load.SetFontIndex(1);
    m_load.SetAlignment(1);
    m_load.SetText(std::string("Cargar"));
    // Copied once the shared look is complete; only the sound, text and place differ afterwards.
    m_load.CopyTo(m_back);
    m_back.SetStateSound(kStatePressed, kClickSound);
    m_back.SetText(std::string("Atrás"_cp));
    m_load.SetOffset3({596, 525, 0});
    m_back.SetOffset3({425, 525, 0});
    AddChildAt(&m_load, {596, 525, 0});
    AddChildAt(&m_back, {425, 525, 0});

    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    return loaded;
}

Rect CMapSelectScreen::ListRect() const {
    return {kListLeft, kListTop, kListRight, kListTop + m_visibleRows * m_rowHeight};
}

// Gives the last y that still belongs to a row, inclusive, so that the empty space under a short
// list does not count as a row. Three files and the built-in map with rows of 20 end at kListTop +
// 79.
int CMapSelectScreen::ListHitBottom() const {
    if (m_count + 1 > m_visibleRows) return ListRect().bottom - 1;
    return kListTop + (m_count + 1) * m_rowHeight - 1;
}

void CMapSelectScreen::ListMapSetups() {
    FreeEntries();
    m_hovered = m_selected = m_activated = -1;
    // The qualifier selects the free function; the bare name would find this method instead.
    const std::vector<MapSetupFile> files = velmora::ListMapSetups();
    m_titles.push_back(std::string(kBuiltInTitle));
    m_display.push_back(std::string(kBuiltInTitle));
    // The built-in map has no file, but an empty path keeps the row numbers of the three lists in
    // step.
    m_paths.emplace_back();
    CRDXFont& font = GetFont(kListFont);
    const int width = kListRight - kListLeft;
    for (const MapSetupFile& f : files) {
        // Only the displayed copy is cut to the list's width. The full title is kept for the
        // details panel and for the choice handed back.
        std::string shown = f.title;
        while (!shown.empty() && font.GetTextWidth(shown) > width) shown.pop_back();
        m_titles.push_back(f.title);
        m_display.push_back(std::move(shown));
        m_paths.push_back(f.path);
    }
    // Counts the files without the built-in map, so the list has m_count + 1 rows and m_count is
    // also the last valid row.
    m_count = static_cast<int>(files.size());
}

void CMapSelectScreen::Prepare() {
    ListMapSetups();
    m_scroll.Reset();
    m_load.SetText(std::string("Cargar"));
    const Rect list = ListRect();
    CVQScrollbar& bar = m_scroll.m_scrollbar;
    // The scrolled height includes the built-in map's row. The area reaches past the list by the
    // bar's width plus 2, the same strip that HandleMouseEvent treats as the bar.
    bar.SetRange({list.left, list.top, list.right + bar.GetWidth() + 2, list.bottom}, (m_count + 1) * m_rowHeight,
                 m_rowHeight, this);
    m_scroll.SetCount(m_count + 1);
    m_activated = -1;
    m_previousSelected = -1;
    // The production buttons are hidden, so this value normally stays until OnFrame copies it to
    // m_chosenProduction.
    m_production = 1;
    m_description.clear();
    m_towns = 0;
}

void CMapSelectScreen::ReadMapInfo(const std::string& path) { velmora::ReadMapInfo(path, m_towns, m_description); }

// Turns a list row into its place on the screen, allowing for the scroll position. Row -1, meaning
// none, is ignored, and the top is clamped so that a partly scrolled row does not invalidate the
// space above the list.
void CMapSelectScreen::InvalidateRow(int row) {
    if (row < 0) return;
    const int y = kListTop + (row - m_scroll.GetFirstRow()) * m_rowHeight - m_scroll.GetPixelOffset();
    g_ScreenList.InvalidateRect({kListLeft, std::max(y, kListTop), kListRight, y + m_rowHeight});
}

void CMapSelectScreen::HandleMouseEvent(Point3 point, int code) {
    CScreen::HandleMouseEvent(point, code);
    const bool inside =
        point.x >= kListLeft && point.x < kListRight && point.y >= kListTop && point.y <= ListHitBottom();
    if (inside) {
        const int row = (point.y - kListTop) / m_rowHeight + m_scroll.GetFirstRow();
        if (row != m_hovered) {
            InvalidateRow(m_hovered);
            InvalidateRow(row);
            m_hovered = row;
        }
        if (code != kMouseLeftUp || row > m_count) return;
        // A second release on the selected row within the time opens the map.
        if (m_listClicks.Feed(code, GetGameClock()) && row == m_selected) {
            m_activated = row;
        } else {
            InvalidateRow(m_selected);
            InvalidateRow(row);
            g_ScreenList.InvalidateRect(kInfoRect);
            g_ScreenList.InvalidateRect(m_headingRect);
            // Keeps the old row, so that the next OnFrame sees a difference and reads the newly
            // selected file.
            m_previousSelected = m_selected;
            m_selected = row;
        }
        return;
    }
    // Redraws only when a row was lit, not on every mouse move outside the list.
    if (m_hovered != -1) g_ScreenList.InvalidateRect(ListRect());
    m_hovered = -1;
    if (code != kMouseLeftUp) return;
    auto over = [&point](const CDrawable& d) {
        Point3 at;
        d.GetOffset3(at);
        return d.IsVisible() && point.x >= at.x && point.x < at.x + d.GetWidth() && point.y >= at.y &&
               point.y < at.y + d.GetHeight();
    };
    const CVQScrollbar& bar = m_scroll.m_scrollbar;
    const Rect list = ListRect();
    const bool onBar = bar.IsVisible() && point.x >= list.right && point.x < list.right + bar.GetWidth() + 2 &&
                       point.y >= list.top && point.y < list.bottom;
    // A release on the load button must keep the selection, which OnFrame still needs to open the
    // map, and scrolling must not lose it either. A release anywhere else outside the list clears
    // it.
    if (onBar || over(m_load)) return;
    m_selected = -1;
    g_ScreenList.InvalidateRect(list);
    g_ScreenList.InvalidateRect(kInfoRect);
    g_ScreenList.InvalidateRect(m_headingRect);
}

int CMapSelectScreen::OnFrame() {
    if (g_KeyState[kVkEscape] & (kKeyPressed | kKeyHeld)) {
        // The key is consumed here, so that the same press is not acted on again by whichever
        // screen runs next.
        g_KeyState[kVkEscape] = 0;
        FreeEntries();
        return kScreenBack;
    }
    // The file is read once per change of selection, not on every frame. Row 0 is left out because
    // it has no path; DrawMapInfo supplies its details.
    if (m_selected > 0 && m_selected <= m_count && m_selected != m_previousSelected) {
        ReadMapInfo(m_paths[static_cast<size_t>(m_selected)]);
        m_previousSelected = m_selected;
    }
    m_load.Enable(m_selected != -1);
    m_listMoved = m_scroll.Update();
    if (m_standard.WasClicked()) m_production = 1;
    if (m_random.WasClicked()) m_production = 0;
    m_standard.SetChecked(m_production == 1);
    m_random.SetChecked(m_production == 0);
    if (m_back.WasClicked()) {
        m_back.SetState(kStateNeutral);
        m_scroll.m_scrollbar.RemoveFromScreen();
        FreeEntries();
        return kScreenBack;
    }
    if (m_load.WasClicked()) {
        m_load.SetState(kStateNeutral);
        // The button and the double click both end in m_activated, so one block below handles
        // either. With nothing selected it becomes -1 and that block is skipped.
        m_activated = m_selected;
    }
    if (m_activated >= 0 && m_activated <= m_count) {
        // The built-in map is handed back as an empty name, a file as its full title. This has to
        // happen before FreeEntries, which empties m_titles.
        m_chosenMap = m_activated == 0 ? std::string() : m_titles[static_cast<size_t>(m_activated)];
        m_chosenProduction = m_production;
        FreeEntries();
        m_activated = -1;
        return kScreenLeave;
    }
    m_activated = -1;
    if (m_listMoved) g_ScreenList.InvalidateRect(ListRect());
    return kScreenContinue;
}

// Shortens a title for the panel by dropping characters until it fits, then puts dots over the
// last three that remain. If "Las islas de" is what fits, the result is "Las islas...". A row
// outside the list gives an empty title.
std::string CMapSelectScreen::PanelTitle(int row) const {
    if (row < 0 || row >= static_cast<int>(m_titles.size())) return {};
    std::string title = m_titles[static_cast<size_t>(row)];
    CRDXFont& font = GetFont(kListFont);
    const int width = kInfoRect.Width() - 60;
    bool shortened = false;
    while (!title.empty() && font.GetTextWidth(title) > width) {
        title.pop_back();
        shortened = true;
    }
    if (shortened) title.replace(title.size() - std::min<size_t>(3, title.size()), std::string::npos, "...");
    return title;
}

void CMapSelectScreen::DrawMapInfo(RenderTarget frame, Point3 at) {
    CRDXFont& font = GetFont(kListFont);
    const int h = font.GetHeight();
    rdx_SetConstantColor(kWhite);
    // The hidden production button still serves as a measure: the heading is placed at its middle,
    // so moving or resizing that button moves the heading.
    const int middle = m_standard.GetOffsetX() + m_standard.GetWidth() / 2;
    GetFont(kHeadingFont).DrawText(frame, at.x + middle, at.y + 60, "Información del mapa"_cp, 3);
    // Each label has its value one text line below, and 5 extra pixels separate the pairs. With a
    // line height of 16 the labels stand at 107, 144 and 181 and the values at 123, 160 and 197.
    font.DrawText(frame, at.x + kLabelX, at.y + 107, "Archivo", 1);
    font.DrawText(frame, at.x + kLabelX, at.y + 2 * h + 112, "Número de ciudades"_cp, 1);
    font.DrawText(frame, at.x + kLabelX, at.y + 4 * h + 117, "Comentario", 1);
    std::string title, comment;
    int towns = 0;
    if (m_selected == 0) {
        title = std::string(kBuiltInTitle);
        towns = kStandardTowns;
        comment = "Este es el mapa original proporcionado con el juego.";
    } else {
        title = PanelTitle(m_selected);
        towns = m_towns;
        comment = m_description;
    }
    font.DrawText(frame, at.x + kValueX, at.y + h + 107, title, 1);
    CFormattedText text;
    text.Draw("\\f2_" + std::to_string(towns), at.x + kValueX, at.y + 3 * h + 112, kInfoBoxWidth, 0, kWhite);
    text.Draw("\\f2_" + comment, at.x + kValueX, at.y + 5 * h + 117, kInfoBoxWidth, 0, kWhite);
}

void CMapSelectScreen::Draw(RenderTarget frame, Point3 origin) {
    Point3 pos, size;
    GetPos3(pos);
    GetSize3(size);
    const Point3 at = origin + pos;
    const RdxRect area{at.x, at.y, at.x + size.x, at.y + size.y};
    // The check for empty titles is needed after FreeEntries: m_count is then 0, and the loop
    // below would still read row 0 of an empty list.
    if (!IsVisible() || !rdx_IsRectInClippingRegion(&area) || m_titles.empty()) return;
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    m_decoration.Draw(frame, at);
    DrawShadowedText(frame, at.x + 757, at.y + 27, "Elige un mapa", 2);
    if (m_selected >= 0) DrawMapInfo(frame, at);

    CRDXFont& font = GetFont(kListFont);
    const Rect list = ListRect();
    // Starts above the list by the scrolled pixels, so the first row may be partly hidden; the
    // rectangle passed with each text marks the list's bounds.
    int y = list.top - m_scroll.GetPixelOffset();
    for (int row = m_scroll.GetFirstRow(); row <= m_count && y < list.bottom; ++row, y += m_rowHeight) {
        // The selected colour takes precedence when the mouse is also over that row.
        rdx_SetConstantColor(row == m_selected ? kChosen : row == m_hovered ? kLit : kWhite);
        font.DrawTextRect(frame, at.x + list.left, at.y + y,
                          {at.x + list.left, at.y + list.top, at.x + list.right, at.y + list.bottom},
                          m_display[static_cast<size_t>(row)], 1);
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

} // namespace velmora
