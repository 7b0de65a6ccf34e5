/*
 * Keeps a form's controls in one vector and turns clicks and keys into state changes on them,
 * which derived dialogs hear through OnButton, OnToggle, OnSelect and OnLeave. Click and Key look
 * for an open drop-down first and then walk the controls in the order they were added, so that
 * order decides hits, radio groups, Tab and painting alike. Focus moves through MoveFocus, which
 * reports the field left before a button acts. Once m_end leaves kOpen, both input methods return
 * at once. Hit tests and drawing share the geometry of PixelsOf, so they agree.
 */
#include "debug/DebugDialog.h"

#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "2DLib/ListValue.h"
#include "platform/rdxcore/RdxApi.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kField = 0xFFFFFFFF;
constexpr uint32_t kCaptionBar = 0xFF0A246A;
constexpr uint32_t kCaptionInk = 0xFFFFFFFF;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kLight = 0xFFFFFFFF;
constexpr uint32_t kSelection = 0xFF0A246A;
// Longest text an edit takes: the numbers the dialogs read.
constexpr size_t kEditRoom = 11;

void Fill(int x, int y, int w, int h, uint32_t colour) {
    rdx_SetConstantColor(colour);
    rdx_FillSolidRect(x, y, w, h);
}

// A frame one pixel wide: light on the top and left, dark on the other
// sides for a raised control, the other way round for a sunken one.
void Frame(int x, int y, int w, int h, bool sunken) {
    const uint32_t topLeft = sunken ? kShadow : kLight;
    const uint32_t bottomRight = sunken ? kLight : kShadow;
    Fill(x, y, w, 1, topLeft);
    Fill(x, y, 1, h, topLeft);
    Fill(x, y + h - 1, w, 1, bottomRight);
    Fill(x + w - 1, y, 1, h, bottomRight);
}

void Write(int picture, int x, int y, const std::string& text, uint32_t colour) {
    rdx_SetConstantColor(colour);
    GetFont(0).DrawText(picture, x, y, text, 1);
}

int TextWidth(const std::string& text) { return GetFont(0).GetTextWidth(text); }

bool IsList(DlgKind kind) { return kind == DlgKind::kList || kind == DlgKind::kCombo; }

} // namespace

CDebugDialog::CDebugDialog(std::string caption, int width, int height)
    : m_caption(std::move(caption)), m_width(width), m_height(height) {}

// The returned reference points into m_controls and may dangle after the next Add, so callers set
// flags on it straight away and look the control up by id later.
DlgControl& CDebugDialog::Add(int id, DlgKind kind, DlgRect rect, std::string text) {
    DlgControl c;
    c.id = id;
    c.kind = kind;
    c.rect = rect;
    c.text = std::move(text);
    m_controls.push_back(std::move(c));
    return m_controls.back();
}

// The first control with the id wins. Labels that are never looked up may therefore share one id.
DlgControl* CDebugDialog::Find(int id) {
    for (DlgControl& c : m_controls)
        if (c.id == id) return &c;
    return nullptr;
}

const DlgControl* CDebugDialog::Find(int id) const { return const_cast<CDebugDialog*>(this)->Find(id); }

// A sorted list inserts before the first entry that compares greater, so entries with equal texts
// keep the order in which they were added.
int CDebugDialog::AddEntry(int id, std::string text, uint32_t data) {
    DlgControl* c = Find(id);
    if (!c || !IsList(c->kind)) return -1;
    auto at = c->entries.end();
    if (c->sorted) {
        at = std::find_if(c->entries.begin(), c->entries.end(), [&](const DlgEntry& e) {
            return CListValue::CompareText(e.text, text) > 0;
        });
    }
    // Taken before the insert, which may invalidate the iterator. A selection of -1 stays -1
    // below, since the index is never negative; a selection of 2 becomes 3 when an entry goes in
    // at 1.
    const int index = int(at - c->entries.begin());
    c->entries.insert(at, DlgEntry{std::move(text), data});
    // The selection stays on its entry.
    if (c->selected >= index) ++c->selected;
    return index;
}

void CDebugDialog::ClearEntries(int id) {
    if (DlgControl* c = Find(id)) {
        c->entries.clear();
        c->selected = -1;
        c->firstShown = 0;
    }
}

// An index out of range clears the selection. Otherwise the list scrolls just far enough: with 5
// rows shown from 0, selecting 7 sets firstShown to 3, so rows 3 to 7 show. OnSelect is not
// called, so code that selects must refresh dependent controls itself.
void CDebugDialog::Select(int id, int index) {
    DlgControl* c = Find(id);
    if (!c) return;
    c->selected = index >= 0 && index < int(c->entries.size()) ? index : -1;
    if (c->selected < 0) return;
    const int rows = ShownRows(*c);
    if (c->selected < c->firstShown) c->firstShown = c->selected;
    if (rows > 0 && c->selected >= c->firstShown + rows) c->firstShown = c->selected - rows + 1;
}

int CDebugDialog::Selected(int id) const {
    const DlgControl* c = Find(id);
    return c ? c->selected : -1;
}

int CDebugDialog::EntryCount(int id) const {
    const DlgControl* c = Find(id);
    return c ? int(c->entries.size()) : 0;
}

std::string CDebugDialog::EntryText(int id, int index) const {
    const DlgControl* c = Find(id);
    return c && index >= 0 && index < int(c->entries.size()) ? c->entries[size_t(index)].text : std::string();
}

// A missing list or entry gives 0xFFFFFFFF, which callers must tell from real data by a range
// check or by testing the index first.
uint32_t CDebugDialog::EntryData(int id, int index) const {
    const DlgControl* c = Find(id);
    return c && index >= 0 && index < int(c->entries.size()) ? c->entries[size_t(index)].data : 0xFFFFFFFFu;
}

void CDebugDialog::SetText(int id, std::string text) {
    if (DlgControl* c = Find(id)) c->text = std::move(text);
}

std::string CDebugDialog::Text(int id) const {
    const DlgControl* c = Find(id);
    return c ? c->text : std::string();
}

// The whole text must be a number: an empty field, a lone minus or trailing characters give the
// fallback.
int CDebugDialog::Number(int id, int fallback) const {
    const std::string text = Text(id);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return fallback;
    // Eleven typed digits can exceed 32 bits where long is wider, so the value is clamped before
    // the cast. The lower bound is written as a subtraction because 2147483648L does not fit a
    // 32-bit long.
    return int(std::clamp<long>(v, -2147483647L - 1, 2147483647L));
}

std::vector<CGameCommand> CDebugDialog::TakeQueued() {
    std::vector<CGameCommand> out;
    // The swap leaves the queue empty, so each command is handed out once.
    out.swap(m_queued);
    return out;
}

void CDebugDialog::OnButton(int id, const CGameState&) {
    if (id == kIdOk) EndDialog(End::kOk);
    else if (id == kIdCancel) EndDialog(End::kCancel);
}

// The focus has already moved when OnLeave runs, so the hook sees the new one. An id of 0 drops
// the focus and still reports the field left.
void CDebugDialog::MoveFocus(int id, const CGameState& state) {
    if (id == m_focus) return;
    const int left = m_focus;
    m_focus = id;
    if (left) OnLeave(left, state);
}

void CDebugDialog::Press(int id, const CGameState& state) {
    // A button takes the focus from a field, which hears it left first.
    MoveFocus(0, state);
    // OnLeave may have ended the dialog, in which case the button no longer counts.
    if (m_end == End::kOpen) OnButton(id, state);
}

// Results are relative to the dialog's corner, caption included. The rectangle {7, 7, 49, 12}
// becomes x 10, y 18 + 11 = 29, width 73 and height 19, with fractions cut off.
CDebugDialog::PixelRect CDebugDialog::PixelsOf(const DlgRect& r) const {
    return {ToPixelsX(r.x), kCaptionHeight + ToPixelsY(r.y), ToPixelsX(r.w), ToPixelsY(r.h)};
}

// The 4 pixels taken off are the borders above and below the rows. A drop-down 161 units high is
// 261 pixels, which leaves (261 - 14 - 6) / 14 = 17 rows. At least one row is reported, so
// scrolling always has something to work with.
int CDebugDialog::ShownRows(const DlgControl& c) const {
    const PixelRect r = PixelsOf(c.rect);
    if (c.kind == DlgKind::kList) return std::max(1, (r.h - 4) / kEntryHeight);
    // A drop-down's rectangle is the box and its dropped list together.
    return std::max(1, (r.h - kEntryHeight - 6) / kEntryHeight);
}

// The list shrinks to its entries when there are fewer than fit, and an empty one still opens one
// row high. It starts 18 pixels down, right under the box.
CDebugDialog::PixelRect CDebugDialog::DropDownOf(const DlgControl& c) const {
    const PixelRect r = PixelsOf(c.rect);
    const int rows = std::min(ShownRows(c), std::max(1, int(c.entries.size())));
    return {r.x, r.y + kEntryHeight + 4, r.w, rows * kEntryHeight + 4};
}

void CDebugDialog::Click(int x, int y, const CGameState& state) {
    if (m_end != End::kOpen) return;
    // An open drop-down lies over the controls below it: a click in it
    // chooses, anywhere else closes it.
    for (DlgControl& c : m_controls) {
        if (c.kind != DlgKind::kCombo || !c.dropped) continue;
        // Closed before anything else, so OnSelect finds the list shut. A click outside is used up
        // by the closing and does not reach the control under it.
        c.dropped = false;
        const PixelRect list = DropDownOf(c);
        if (!list.Holds(x, y)) return;
        const int row = c.firstShown + (y - list.y - 2) / kEntryHeight;
        // A click below the last entry chooses nothing. Choosing the entry already selected still
        // calls OnSelect, unlike in a plain list.
        if (row < int(c.entries.size())) {
            c.selected = row;
            OnSelect(c.id, state);
        }
        return;
    }
    for (DlgControl& c : m_controls) {
        const PixelRect r = PixelsOf(c.rect);
        if (c.kind == DlgKind::kCombo) {
            // Just the 18-pixel box takes the click. The rest of the rectangle is room for the
            // dropped list, and controls lying there must stay reachable while it is closed.
            if (!PixelRect{r.x, r.y, r.w, kEntryHeight + 4}.Holds(x, y)) continue;
            MoveFocus(0, state);
            c.dropped = true;
            // Selecting the same entry again scrolls it into view without telling the dialog.
            if (c.selected >= 0) Select(c.id, c.selected);
            return;
        }
        if (!r.Holds(x, y)) continue;
        switch (c.kind) {
        case DlgKind::kButton:
            Press(c.id, state);
            return;
        case DlgKind::kCheck:
            MoveFocus(0, state);
            c.checked = !c.checked;
            OnToggle(c.id, state);
            return;
        case DlgKind::kRadio: {
            MoveFocus(0, state);
            // The radios of a group are the neighbours in the list.
            const size_t at = size_t(&c - m_controls.data());
            // Clears the run of adjacent radios forwards from the clicked one, then backwards from
            // it. The clicked one is set last because the first loop clears it as well.
            for (size_t i = at; i < m_controls.size() && m_controls[i].kind == DlgKind::kRadio; ++i)
                m_controls[i].checked = false;
            for (size_t i = at; i-- > 0 && m_controls[i].kind == DlgKind::kRadio;) m_controls[i].checked = false;
            c.checked = true;
            OnToggle(c.id, state);
            return;
        }
        case DlgKind::kEdit:
            MoveFocus(c.id, state);
            return;
        case DlgKind::kList: {
            MoveFocus(0, state);
            const int row = c.firstShown + (y - r.y - 2) / kEntryHeight;
            // OnSelect is called just for a real change of row, and lists marked noSelection
            // ignore the click apart from the lost focus.
            if (!c.noSelection && row >= 0 && row < int(c.entries.size()) && row != c.selected) {
                c.selected = row;
                OnSelect(c.id, state);
            }
            return;
        }
        default:
            // Texts and labels take no clicks, so the search goes on to controls added later that
            // may lie at the same place.
            break;
        }
    }
    // A click on empty ground still takes the focus away, which lets the dialog read the field.
    MoveFocus(0, state);
}

void CDebugDialog::Key(int key, const CGameState& state) {
    if (m_end != End::kOpen) return;
    // An open drop-down takes the arrows and Enter; Escape closes it.
    for (DlgControl& c : m_controls) {
        if (c.kind != DlgKind::kCombo || !c.dropped) continue;
        if (key == kVkUp || key == kVkDown) {
            const int step = key == kVkUp ? -1 : 1;
            // With nothing selected (-1) in a filled list, either arrow lands on entry 0; at the
            // ends the selection stays put.
            const int to = std::clamp(c.selected + step, 0, int(c.entries.size()) - 1);
            if (to != c.selected && to >= 0) {
                Select(c.id, to);
                OnSelect(c.id, state);
            }
        } else if (key == kVkReturn || key == kVkEscape) {
            c.dropped = false;
        }
        // Other keys are swallowed while a list is open, so typing cannot reach a field behind it.
        return;
    }
    if (key == kVkEscape) {
        MoveFocus(0, state);
        if (m_end == End::kOpen) OnButton(kIdCancel, state);
        return;
    }
    if (key == kVkReturn) {
        // The first button marked default wins. Without one, id 1 is sent even if the dialog has
        // no such button, so OnButton must cope with it.
        int id = kIdOk;
        for (const DlgControl& c : m_controls)
            if (c.kind == DlgKind::kButton && c.isDefault) {
                id = c.id;
                break;
            }
        Press(id, state);
        return;
    }
    if (key == kVkTab) {
        // To the next field, round to the first; none without fields.
        int next = 0;
        // With no focus the first field is taken at once. With fields A and B and the focus on B,
        // nothing follows B, next stays 0 and the second loop goes round to A.
        bool passed = m_focus == 0;
        for (const DlgControl& c : m_controls) {
            if (c.kind != DlgKind::kEdit) continue;
            if (passed) {
                next = c.id;
                break;
            }
            passed = c.id == m_focus;
        }
        if (!next)
            for (const DlgControl& c : m_controls)
                if (c.kind == DlgKind::kEdit) {
                    next = c.id;
                    break;
                }
        MoveFocus(next, state);
        return;
    }
    DlgControl* field = Find(m_focus);
    if (!field) return;
    std::string& text = field->text;
    if (key == kVkBack) {
        if (!text.empty()) text.pop_back();
        return;
    }
    char typed = 0;
    // The virtual key codes of the digit keys equal their characters, so the code can be stored as
    // it is.
    if (key >= '0' && key <= '9') typed = char(key);
    else if (key >= kVkNumpad0 && key <= kVkNumpad0 + 9) typed = char('0' + key - kVkNumpad0);
    else if ((key == kVkSubtract || key == kVkOemMinus) && text.empty()) typed = '-';
    // Eleven characters are just enough for -2147483648; further keys are dropped.
    if (typed && text.size() < kEditRoom) text += typed;
}

// The outline lies one pixel outside the given position, so the caller needs that much room on
// each side.
void CDebugDialog::Draw(int picture, int left, int top) const {
    const int width = PixelWidth(), height = PixelHeight();
    Fill(left - 1, top - 1, width + 2, height + 2, kInk);
    Fill(left, top, width, height, kFace);
    Frame(left, top, width, height, false);
    Fill(left + 2, top + 2, width - 4, kCaptionHeight - 3, kCaptionBar);
    Write(picture, left + 6, top + 3, m_caption, kCaptionInk);
    for (const DlgControl& c : m_controls)
        if (!(c.kind == DlgKind::kCombo && c.dropped)) DrawControl(picture, left, top, c);
    // An open drop-down over everything else.
    for (const DlgControl& c : m_controls)
        if (c.kind == DlgKind::kCombo && c.dropped) DrawControl(picture, left, top, c);
}

void CDebugDialog::DrawControl(int picture, int left, int top, const DlgControl& c) const {
    const PixelRect p = PixelsOf(c.rect);
    const int x = left + p.x, y = top + p.y;
    // Centres one text row in the control: a height of 19 puts the text (19 - 14) / 2 + 1 = 3
    // pixels down.
    const int textY = y + (p.h - kEntryHeight) / 2 + 1;
    switch (c.kind) {
    case DlgKind::kButton: {
        if (c.isDefault) Fill(x - 1, y - 1, p.w + 2, p.h + 2, kInk);
        Fill(x, y, p.w, p.h, kFace);
        Frame(x, y, p.w, p.h, false);
        Write(picture, x + (p.w - TextWidth(c.text)) / 2, textY, c.text, kInk);
        break;
    }
    case DlgKind::kCheck:
    case DlgKind::kRadio: {
        const int box = 11, boxY = y + (p.h - box) / 2;
        Fill(x, boxY, box, box, kField);
        Frame(x, boxY, box, box, true);
        if (c.checked) Fill(x + 3, boxY + 3, box - 6, box - 6, kInk);
        Write(picture, x + box + 4, textY, c.text, kInk);
        break;
    }
    case DlgKind::kEdit:
    case DlgKind::kStatic: {
        Fill(x, y, p.w, p.h, c.kind == DlgKind::kEdit ? kField : kFace);
        Frame(x, y, p.w, p.h, true);
        // The caret is part of the measured text, so it can shift or wrap the line.
        const std::string shown = c.id == m_focus ? c.text + "|" : c.text;
        // A text wider than its box breaks at spaces into centred lines.
        std::vector<std::string> lines;
        std::string line;
        size_t at = 0;
        while (at < shown.size()) {
            // The search starts one past the current position because each word after the first
            // keeps its leading space: "ab cd" splits into "ab" and " cd". That space is dropped
            // when the word opens a new line.
            const size_t space = shown.find(' ', at + 1);
            const std::string word = shown.substr(at, space == std::string::npos ? std::string::npos : space - at);
            // A single word wider than the box stays on its own line; without the test for an
            // empty line it would push a blank one first.
            if (!line.empty() && TextWidth(line + word) > p.w - 4) {
                lines.push_back(line);
                line = word.substr(word[0] == ' ' ? 1 : 0);
            } else {
                line += word;
            }
            at = space == std::string::npos ? shown.size() : space;
        }
        lines.push_back(line);
        int lineY = y + (p.h - int(lines.size()) * kEntryHeight) / 2 + 1;
        for (const std::string& l : lines) {
            // A line too wide to centre starts 2 pixels in instead of running out on the left.
            Write(picture, x + std::max(2, (p.w - TextWidth(l)) / 2), lineY, l, kInk);
            lineY += kEntryHeight;
        }
        break;
    }
    case DlgKind::kLabel:
        Write(picture, x, y + 1, c.text, kInk);
        break;
    case DlgKind::kList: {
        Fill(x, y, p.w, p.h, kField);
        Frame(x, y, p.w, p.h, true);
        const int rows = ShownRows(c);
        for (int i = 0; i < rows && c.firstShown + i < int(c.entries.size()); ++i) {
            const int row = c.firstShown + i;
            const int ry = y + 2 + i * kEntryHeight;
            if (row == c.selected) Fill(x + 2, ry, p.w - 4, kEntryHeight, kSelection);
            Write(picture, x + 4, ry, c.entries[size_t(row)].text, row == c.selected ? kCaptionInk : kInk);
        }
        break;
    }
    case DlgKind::kCombo: {
        const int boxH = kEntryHeight + 4;
        Fill(x, y, p.w, boxH, kField);
        Frame(x, y, p.w, boxH, true);
        // The arrow button is 16 by 14 pixels and ends 2 pixels short of the right edge, inside
        // the sunken frame.
        Fill(x + p.w - boxH, y + 2, boxH - 2, boxH - 4, kFace);
        Frame(x + p.w - boxH, y + 2, boxH - 2, boxH - 4, false);
        Write(picture, x + p.w - boxH + 5, y + 2, "v", kInk);
        if (c.selected >= 0 && c.selected < int(c.entries.size()))
            Write(picture, x + 4, y + 2, c.entries[size_t(c.selected)].text, kInk);
        if (!c.dropped) break;
        const PixelRect list = DropDownOf(c);
        // DropDownOf counts from the dialog's corner, so the position in the picture is added
        // here.
        const int lx = left + list.x, ly = top + list.y;
        Fill(lx - 1, ly - 1, list.w + 2, list.h + 2, kInk);
        Fill(lx, ly, list.w, list.h, kField);
        for (int i = 0; i < ShownRows(c) && c.firstShown + i < int(c.entries.size()); ++i) {
            const int row = c.firstShown + i;
            const int ry = ly + 2 + i * kEntryHeight;
            if (row == c.selected) Fill(lx + 1, ry, list.w - 2, kEntryHeight, kSelection);
            Write(picture, lx + 4, ry, c.entries[size_t(row)].text, row == c.selected ? kCaptionInk : kInk);
        }
        break;
    }
    }
}

} // namespace velmora
