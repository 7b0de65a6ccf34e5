/*
 * Joins a background picture, a button and a list into a drop-down box. The box owns the items,
 * while the list is given pointers to them, so the list is emptied before the items go.
 * HandleMouseEvent passes events on in the box's own coordinates: a release on the button opens or
 * closes the list, and a release on a newly selected row makes it the chosen one and closes the
 * list. Draw shows the chosen item's text only while the list is closed, and GetSize3 grows with
 * the open list.
 */
#include "2DLib/KestrelComboBox.h"

#include "2DLib/RDXFont.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

CKestrelComboBox::CKestrelComboBox() : CDrawable("CKestrelComboBox") { Reset(); }

// Empties the list while the items still exist, as the members are destroyed only after this body
// has run.
CKestrelComboBox::~CKestrelComboBox() { m_list.Clear(); }

void CKestrelComboBox::Reset() {
    CDrawable::Reset();
    m_button.Reset();
    m_buttonLeft = false;
    m_list.Reset();
    m_background.Clear();
    m_textOffset = {};
    m_textColor = 0xFF80F300;
    m_items.clear();
    m_chosen = -1;
    m_font = 0;
}

// Reads the section and loads the three parts from the files it names. It returns true even when a
// part fails; the box is then hidden, so the caller must look at its visibility.
bool CKestrelComboBox::Load(std::string file, int section) {
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    Reset();
    char name[32];
    std::snprintf(name, sizeof name, "ComboBox%d", section);

    int w = 0, h = 0, x = 0, y = 0;
    // Size needs both numbers; with fewer than two it becomes 0 by 0.
    if (std::sscanf(g_ScriptCache.GetString(name, "Size", "0 0", file).c_str(), "%i %i", &w, &h) < 2) w = h = 0;
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});

    // A part that cannot be had leaves the combo box hidden: a box without
    // its list, button or picture cannot be used.
    bool visible = true;
    auto part = [&](const char* fileKey, const char* idKey) {
        // A file value in double quotes stands for the quoted name.
        std::string partFile = g_ScriptCache.GetString(name, fileKey, kDefaultScriptFile, file);
        if (partFile.find('"') != std::string::npos) partFile = FirstWord(partFile);
        return std::make_pair(partFile, g_ScriptCache.GetInt(name, idKey, 0, file));
    };
    const auto [listFile, listId] = part("ListFile", "ListID");
    const auto [buttonFile, buttonId] = part("BtnFile", "ButtonID");
    const auto [backFile, backId] = part("BackFile", "Background");
    if (!m_list.Load(listFile, listId)) visible = false;
    // The button's Load returns true even if it ends up hidden, so its visibility has to be tested
    // as well.
    if (!m_button.Load(buttonFile, buttonId) || !m_button.IsVisible()) visible = false;
    if (!m_background.Load(backFile, backId)) visible = false;

    int ox = 0, oy = 0;
    std::sscanf(g_ScriptCache.GetString(name, "TextOffs", "0 0", file).c_str(), "%i %i", &ox, &oy);
    m_textOffset = {ox, oy, 0};
    // Keeps the number within the six fonts: 9 becomes 5 and -1 becomes 0.
    m_font = std::clamp(g_ScriptCache.GetInt(name, "FontID", 0, file), 0, 5);
    m_textColor = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextColor", static_cast<int>(0x80000000u), file));

    SetSize3(Point3{w, h, 0});
    m_buttonLeft = g_ScriptCache.GetInt(name, "HotSpotLeft", 0, file) != 0;
    // Needs the loaded sizes of the background and the button and the side read just above.
    PlaceParts();

    if (visible) {
        LoadSounds(file, name);
        LoadToolTips(file, name);
    }
    SetTag(section);
    SetVisible(visible);
    // The box starts closed, whatever visibility loading gave the list.
    m_list.SetVisible(false);
    m_list.Enable(true);
    return true;
}

// Half the height difference serves as the margin on both axes. A 200 by 30 background and a 20 by
// 20 button give 5: the button goes to 175, 5 on the right side or 5, 5 on the left.
void CKestrelComboBox::PlaceParts() {
    Point3 back, button;
    m_background.GetSize3(back);
    m_button.CDrawable::GetSize3(button);
    const int m = (back.y - button.y) / 2;
    if (m_buttonLeft) m_button.SetPos3(Point3{m, m, 0});
    else m_button.SetPos3(Point3{back.x - button.x - m, back.y - button.y - m, 0});
    // The list opens under the picture.
    Point3 list;
    m_list.GetPos3(list);
    // Only y is replaced; the list keeps the x and depth it had.
    m_list.SetPos3(Point3{list.x, back.y, list.z});
}

// A real change of side closes the list before the parts move; asking for the present side leaves
// an open list open.
void CKestrelComboBox::SetButtonLeft(bool left) {
    if (left == m_buttonLeft) return;
    m_buttonLeft = left;
    Open(false);
    m_button.Invalidate();
    m_list.Invalidate();
    PlaceParts();
}

// The box is redrawn along with its parts, since the area it covers changes with the list.
void CKestrelComboBox::Open(bool open) {
    m_list.SetVisible(open);
    m_list.Invalidate();
    m_button.Invalidate();
    Invalidate();
}

// --- Items -------------------------------------------------------------------------

int CKestrelComboBox::InsertItem(int index, const CListValue& value) {
    // A negative index is refused, while one past the end appends: 9 with three items becomes 3.
    if (index < 0) return -1;
    if (index > GetItemCount()) index = GetItemCount();
    // Runs for the first item of an empty box, also after ClearItems, so that column 0 exists
    // before the cell is set.
    if (m_items.empty()) {
        const int column = m_list.AddColumn(nullptr, -1, -1);
        if (column > 1) m_list.RemoveColumn(1, false);
    }
    // Each item has its own allocation, so the pointers given to the list stay valid when the
    // vector grows or shifts.
    m_items.insert(m_items.begin() + index, std::make_unique<CListValue>(value));
    // Keeps the same item chosen: with 2 chosen, inserting at 1 makes it 3 and inserting at 3
    // leaves it at 2. The value -1 for no choice is below any accepted index and stays.
    if (m_chosen >= index) ++m_chosen;
    m_list.SetCell(index, 0, m_items[static_cast<size_t>(index)].get(), m_list.GetListType(), -1);
    Invalidate();
    return index;
}

// An index past the end gives the last item; a negative one or an empty box gives null. The box
// keeps ownership, so the pointer must not outlive ClearItems or Reset.
CListValue* CKestrelComboBox::GetItem(int index) const {
    if (m_items.empty() || index < 0) return nullptr;
    return m_items[static_cast<size_t>(std::min(index, GetItemCount() - 1))].get();
}

int CKestrelComboBox::SetItem(int index, const CListValue& value) {
    if (index < 0 || index >= GetItemCount()) return -1;
    *m_items[static_cast<size_t>(index)] = value;
    // The value was overwritten in place, so the list's pointer still holds and a redraw is
    // enough.
    m_list.Invalidate();
    Invalidate();
    return index;
}

// Compares the whole text and returns the lowest index when several items share it.
int CKestrelComboBox::FindItem(const std::string& text) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->GetText() == text) return i;
    return -1;
}

// An index outside the items returns -1 and keeps the present choice, so -1 cannot be used to
// deselect; ClearItems does that.
int CKestrelComboBox::SelectItem(int index) {
    if (index < 0 || index >= GetItemCount()) return -1;
    // One index for the box and the list: what the list selects is what the
    // box shows.
    m_chosen = index;
    m_list.SelectRow(index);
    Invalidate();
    return index;
}

void CKestrelComboBox::ClearItems() {
    // The list goes first because its cells were given pointers to the items freed next.
    m_list.Clear();
    m_items.clear();
    m_chosen = -1;
    Invalidate();
}

// --- Drawable ------------------------------------------------------------------------

void CKestrelComboBox::GetSize3(Point3& size) const {
    // Computed from the parts, not from the size set: a 200 by 30 background with an open 200 by
    // 120 list gives 200 by 150, and 200 by 30 once closed.
    m_background.GetSize3(size);
    if (m_list.IsVisible()) {
        Point3 list;
        m_list.GetSize3(list);
        size.x = std::max(size.x, list.x);
        size.z = std::max(size.z, list.z);
        size.y += list.y;
    }
    Point3 button;
    m_button.CDrawable::GetSize3(button);
    size.x = std::max(size.x, button.x);
    size.y = std::max(size.y, button.y);
    size.z = std::max(size.z, button.z);
}

bool CKestrelComboBox::SetSize3(Point3 size) {
    CDrawable::SetSize3(size);
    m_list.SetSize3(size);
    return true;
}

bool CKestrelComboBox::ClearKeyFocus() {
    if (m_list.IsVisible()) Open(false);
    return true;
}

void CKestrelComboBox::ClearDirty() {
    CDrawable::ClearDirty();
    m_list.ClearDirty();
}

void CKestrelComboBox::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    Point3 pos;
    GetPos3(pos);
    // The parts are placed relative to the box: a point at 130, 60 over a box at 100, 50 becomes
    // 30, 10.
    const Point3 local = point - pos;
    const bool onButton = m_button.IsVisible() && m_button.HitTest(local);
    if (m_button.IsVisible()) {
        // A part gets the key focus only while the box itself has it and the mouse is over that
        // part.
        if (onButton && HasKeyFocus()) m_button.SetKeyFocus();
        else m_button.ClearKeyFocus();
        m_button.HandleMouseEvent(local, event);
    }
    if (m_list.IsVisible()) {
        if (m_list.HitTest(local) && HasKeyFocus()) m_list.SetKeyFocus();
        else m_list.CDrawable::ClearKeyFocus();
        // The list must see the event before the test below, which asks whether this release
        // changed its selection.
        m_list.HandleMouseEvent(local, event);
        Invalidate();
    }
    if (onButton) {
        // Dropping the dragged box on its own button opens nothing.
        if (event == kMouseLeftUp && !IsDragging()) Open(!m_list.IsVisible());
        return;
    }
    if (event != kMouseLeftUp) return;
    // A release on the scroll bar, or one that ends a drag, leaves the list open and the choice as
    // it was.
    if (m_list.IsVisible() && m_list.TakeSelectionChanged() && m_list.HitTest(local) && !m_list.IsOnScrollBar(local) &&
        !IsDragging()) {
        const int row = m_list.GetSelectedRow();
        // A row without an item behind it keeps the earlier choice, yet the list still closes.
        if (row >= 0 && row < GetItemCount()) m_chosen = row;
        Open(false);
        m_list.CDrawable::ClearKeyFocus();
        Invalidate();
    }
}

void CKestrelComboBox::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    const int oldDest = rdx_SetRenderDest(frame);
    const RdxRect area{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()};
    // Outside the clipping region nothing is drawn, but the render target is put back before
    // leaving.
    if (!rdx_IsRectInClippingRegion(&area)) {
        rdx_SetRenderDest(oldDest);
        return;
    }
    const uint32_t oldColor = rdx_GetConstantColor();
    CDrawable::Draw(frame, origin);
    // Later parts cover earlier ones, so the button stays on top of the open list.
    m_background.Draw(frame, at);
    const bool open = m_list.IsVisible();
    if (open) m_list.Draw(frame, at);
    m_button.Draw(frame, at);
    if (!open && m_chosen >= 0 && m_chosen < GetItemCount()) {
        Point3 back, backPos;
        m_background.GetSize3(back);
        m_background.GetPos3(backPos);
        CRDXFont& font = velmora::GetFont(m_font);
        // Centres on the list's width without its scroll bar: 180 wide puts the middle at 90.
        // Vertically, a 30 high background and a 12 high font leave 9 above the text.
        const int x = at.x + backPos.x + m_textOffset.x + m_list.GetContentSizeWithoutBar().x / 2;
        const int y = at.y + backPos.y + m_textOffset.y + (back.y - font.GetHeight()) / 2;
        rdx_SetConstantColor(m_textColor);
        font.DrawText(frame, x, y, m_items[static_cast<size_t>(m_chosen)]->GetText(), 3);
    }
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

void CKestrelComboBox::AddClipRect(Point3 origin) {
    CDrawable::AddClipRect(origin);
    Point3 pos;
    GetPos3(pos);
    // The list's area is added with the box's position as origin, also while the list is being
    // dragged.
    if (m_list.IsVisible() || m_list.IsDragging()) m_list.AddClipRect(origin + pos);
}

} // namespace velmora
