#pragma once
// The debug window's dialogs: small modal forms of push buttons, check
// boxes, radio buttons, number fields, sunken texts and plain or drop-down
// lists, laid out in dialog units of the window's font. While one is open
// the window hands it its keys and clicks and draws it over its picture;
// what it changes in the game it queues, like the window's menu entries.
//
// The lists behave as the desktop's did: a sorted list puts each new entry
// in its place by text, and every entry carries a number of its own (the
// item data) that the dialog reads back.

#include "sim/GameCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

// A rectangle in dialog units.
struct DlgRect {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class DlgKind : uint8_t { kButton, kCheck, kRadio, kEdit, kStatic, kLabel, kList, kCombo };

struct DlgEntry {
    std::string text; // CP1252
    uint32_t data = 0;
};

struct DlgControl {
    int id = 0;
    DlgKind kind = DlgKind::kLabel;
    DlgRect rect;
    std::string text;      // CP1252; an edit's contents
    bool isDefault = false; // the button Enter presses
    bool sorted = false;    // lists: entries in text order
    bool noSelection = false; // a list a click selects nothing in
    bool checked = false;   // check boxes and radios
    std::vector<DlgEntry> entries;
    int selected = -1;
    int firstShown = 0;
    bool dropped = false;   // a drop-down list shows its entries
};

class CDebugDialog {
public:
    enum class End : uint8_t { kOpen, kOk, kCancel };
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kCaptionHeight = 18;
    static constexpr int kEntryHeight = 14;

    CDebugDialog(std::string caption, int width, int height);
    virtual ~CDebugDialog() = default;
    CDebugDialog(const CDebugDialog&) = delete;
    CDebugDialog& operator=(const CDebugDialog&) = delete;

    const std::string& Caption() const { return m_caption; }
    End Ended() const { return m_end; }
    // The dialog's size in pixels, caption bar included.
    int PixelWidth() const { return ToPixelsX(m_width); }
    int PixelHeight() const { return kCaptionHeight + ToPixelsY(m_height); }
    // The control's rectangle in pixels under the caption bar.
    static int ToPixelsX(int units) { return units * 3 / 2; }
    static int ToPixelsY(int units) { return units * 13 / 8; }

    // A click at (x, y) in pixels from the dialog's top left corner.
    void Click(int x, int y, const CGameState& state);
    // A key (a virtual key code).
    void Key(int virtualKey, const CGameState& state);
    // The game commands the dialog queued since the last call.
    std::vector<CGameCommand> TakeQueued();
    // Paints the dialog into the render target `picture` at (left, top).
    void Draw(int picture, int left, int top) const;

    // ---- Controls, by id ----
    DlgControl* Find(int id);
    const DlgControl* Find(int id) const;
    const std::vector<DlgControl>& Controls() const { return m_controls; }
    // Adds an entry to a list; a sorted list puts it by text. Returns its
    // place, -1 for no list.
    int AddEntry(int id, std::string text, uint32_t data);
    void ClearEntries(int id);
    void Select(int id, int index);
    int Selected(int id) const;
    int EntryCount(int id) const;
    std::string EntryText(int id, int index) const;
    uint32_t EntryData(int id, int index) const;
    void SetText(int id, std::string text);
    std::string Text(int id) const;
    // An edit's number; `fallback` when it holds none.
    int Number(int id, int fallback) const;
    void SetNumber(int id, int value) { SetText(id, std::to_string(value)); }
    // The control that takes typed keys, 0 none.
    int Focus() const { return m_focus; }
    // A press of a button, as a click on it would.
    void Press(int id, const CGameState& state);

protected:
    DlgControl& Add(int id, DlgKind kind, DlgRect rect, std::string text = {});
    void EndDialog(End end) { m_end = end; }
    void Queue(const CGameCommand& command) { m_queued.push_back(command); }

    // A push button, or Enter (the default button, else id 1) and Escape
    // (id 2). The base closes the dialog: 1 with OK, 2 with Cancel.
    virtual void OnButton(int id, const CGameState& state);
    // A radio button or check box was clicked (its state already changed).
    virtual void OnToggle(int /*id*/, const CGameState& /*state*/) {}
    // A list's selection changed by a click.
    virtual void OnSelect(int /*id*/, const CGameState& /*state*/) {}
    // An edit lost the focus.
    virtual void OnLeave(int /*id*/, const CGameState& /*state*/) {}

private:
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    PixelRect PixelsOf(const DlgRect& r) const;
    // The rectangle of an open drop-down's entries below its box.
    PixelRect DropDownOf(const DlgControl& c) const;
    int ShownRows(const DlgControl& c) const;
    void MoveFocus(int id, const CGameState& state);
    void DrawControl(int picture, int left, int top, const DlgControl& c) const;

    std::string m_caption;
    int m_width = 0, m_height = 0;
    std::vector<DlgControl> m_controls;
    std::vector<CGameCommand> m_queued;
    End m_end = End::kOpen;
    int m_focus = 0;
};

} // namespace velmora
