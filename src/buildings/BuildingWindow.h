#pragma once
// What the windows of the shipyard, tavern, town hall, guild, city gate and
// church share. Each is one instance for a whole game, made hidden by the
// game screen at 425 x 510 and opened by its building's side menu. Open
// centres it on the town view at depth 100 with its close button in the
// bottom-right corner and takes the town the view shows; the buttons it
// copies from the game screen's templates while it is open go back when it
// closes, and closing it rolls its side menu up as well. The window reads
// the game afresh every frame and changes it only by queuing commands.

#include "2DLib/KestrelButton.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameCommand;
class CGameSession;
class CGameState;
class CMenuBase;

class CBuildingWindow : public CParchmentBase {
public:
    static constexpr int kWidth = 425;
    static constexpr int kHeight = 510;
    static constexpr int kDepth = 100;
    // The close button's gap to the window's right and bottom edges.
    static constexpr int kCloseInset = 3;
    // The game screen's button templates the windows copy: the small step
    // button, the wide action button and the close button.
    static constexpr int kStepStyle = 1;
    static constexpr int kActionStyle = 4;
    static constexpr int kCloseStyle = 5;
    // The building windows' texture list, in their script; its first
    // picture is the sheet every window lies on.
    static constexpr int kTextureList = 32000;
    static constexpr int kPaperPicture = 32001;

    explicit CBuildingWindow(const char* className);
    ~CBuildingWindow() override;

    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    // The window draws itself whole whenever its area is repainted.
    void InvalidateRect(const Rect&) override {}
    // The close button, and the whole window repainted when the game's day
    // changes; a window's own Update runs its page first.
    void Update() override;
    // Centres the window on the town view, shows it with its close button
    // and takes the town the view shows. A window already open stays.
    void Open() override;
    // Takes the window and its controls off the screen, gives back the
    // copied buttons and rolls its side menu up when that is open or
    // opening. Nothing when closed.
    void Close() override;
    void ExcludeFromClip() override;

    bool IsShown() const { return m_shown; }
    // The town whose building the window shows; -1 before the first Open.
    int GetTown() const { return m_town; }
    CKestrelButton& GetCloseButton() { return m_close; }

    // The session the window reads and queues to; the program's own when
    // none is set.
    void SetSession(CGameSession* session) { m_session = session; }

protected:
    // The side menu the window belongs to; Close rolls it up.
    virtual CMenuBase* OwnMenu() const { return nullptr; }

    CGameSession& Session() const;
    const CGameState& State() const;
    uint32_t LocalMerchant() const;
    // A command for every machine, through the session.
    void Queue(const CGameCommand& cmd);

    // Copies the game screen's template `style` into `button`, puts it on
    // the screen hidden at the window's depth; Close gives it back.
    void CopyButton(CKestrelButton& button, int style);
    // A control the window loaded itself: on the screen while the window is
    // open, hidden; Close takes it off again.
    void AddControl(CDrawable& control);
    // Takes the copied buttons and the window's own controls off the screen
    // and forgets them; a derived window's destructor calls it while they
    // still exist.
    void DetachControls();
    // Places a control at a point of the window (relative to its corner).
    void PlaceControl(CDrawable& control, int x, int y) const;

    // Repaints the whole window, or a part of it (window coordinates).
    void Repaint() const;
    void RepaintPart(int left, int top, int right, int bottom) const;

    // Drawing: a frame of a picture, its size, the window's sheet and a
    // page caption on the heading picture.
    static void DrawPicture(int picture, int frame, int x, int y, uint32_t colour = kOpaqueWhite);
    static bool PictureSize(int picture, int frame, int& width, int& height);
    void DrawPaper(Point3 at) const;
    void DrawCaption(const std::string& caption) const;

private:
    CGameSession* m_session = nullptr;
    CKestrelButton m_close;
    std::vector<CKestrelButton*> m_copies;
    std::vector<CDrawable*> m_controls;
    int m_town = -1;
    uint32_t m_shownDay = 0;
    bool m_shown = false;
};

} // namespace velmora
