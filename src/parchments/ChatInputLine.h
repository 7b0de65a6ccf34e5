#pragma once
// The one-line chat entry of a running game: a bar 18 pixels high along the
// bottom of the town view holding an edit box, in which the player types a
// line to the other players (or "#Players" to ask who plays where). It is a
// parchment, so while it is open Esc and the right button close it, but it
// draws nothing of its own: the edit box, a child of the screen, draws the
// bar and the text. The game screen opens it on Enter and, on the next
// Enter, closes it and sends what the box holds; a line closed any other
// way keeps its text unsent until the next opening empties it.

#include "2DLib/Geometry.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "parchments/ParchmentBase.h"

#include <string>
#include <string_view>

namespace velmora {

class CChatInputLine : public CParchmentBase {
public:
    static constexpr int kBarHeight = 18;
    static constexpr int kBarDepth = 100;
    // The font the line is typed and measured in.
    static constexpr int kFont = 0;
    // What a chat line may hold beyond the name characters: 30 punctuation
    // characters, CP1252.
    static const std::string kPunctuation;

    CChatInputLine();
    ~CChatInputLine() override;

    // The edit box from section 0 of the script (the section argument is
    // not used); the line is hidden after.
    bool Load(std::string file, int section) override;
    // A chat line takes no script text.
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget, Point3) override {}
    void InvalidateRect(const Rect&) override {}
    void Update() override {}
    void ExcludeFromClip() override {}
    // Lays the bar along the bottom of the town view's area, at x 0 and as
    // wide as the view, shows it and gives the emptied box the keyboard.
    void Open() override;
    // Takes the bar and the box off the screen and the keyboard from the
    // box; the text stays in the box.
    void Close() override;

    // The town view's area on the screen, which the game screen gives
    // whenever it lays the view out and when it opens the line.
    void SetViewArea(const Rect& area) { m_viewArea = area; }
    // Lays the bar and the box along the bottom of the view's area (an open
    // line keeps its text and the keyboard).
    void Place();
    const Rect& GetViewArea() const { return m_viewArea; }
    // What the box holds (read by the game screen after Close).
    const std::string& GetText() const { return m_editBox.GetText(); }
    CKestrelEditBox& GetEditBox() { return m_editBox; }

private:
    // The box leaves Esc to the open-parchment list, which closes the line:
    // its own Esc would put back the text it held when it took the keyboard
    // (the line sent before), where the player left his unsent line.
    class ChatEditBox final : public CKestrelEditBox {
    public:
        int OnKeyDown(int key, int repeat, int flags) override;
    };

    ChatEditBox m_editBox;
    CListValue m_text;
    Rect m_viewArea{};
};

} // namespace velmora
