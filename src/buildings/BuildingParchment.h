#pragma once
// The base of the large windows that open beside a building's side menu
// (market hall, shipyard, tavern, town hall, guild, city gate, church,
// trading office). Each is one instance for a whole game, made hidden by the
// game screen at 425 x 510. Open centres it on the town view at depth 100
// with its close button 3 pixels in from the bottom-right corner and takes
// the town the view shows; the buttons and controls it copies or adds while
// it is open go back when it closes, and closing it slides its side menu
// shut when that is open or opening. The menu's page buttons choose the
// window's page. The window reads the game afresh every frame, repaints
// whole when the game's day changes, and changes the game only by queuing
// commands through the session.

#include "sim/CommandFields.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CGameCommand;
class CGameSession;
class CGameState;
class CMenuBase;

class CBuildingParchment : public CParchmentBase {
public:
    static constexpr int kWidth = 425;
    static constexpr int kHeight = 510;
    static constexpr int kDepth = 100;
    // The close button lies this far inside the bottom-right corner.
    static constexpr int kCloseInset = 3;
    // No page chosen yet.
    static constexpr int kNoPage = -1;
    // The game screen's button templates the windows copy: the small step
    // button, the wide action button and the close button.
    static constexpr int kStepStyle = 1;
    static constexpr int kActionStyle = 4;
    static constexpr int kCloseStyle = 5;
    // The building windows' texture list, in their script; its first
    // picture is the sheet every window lies on.
    static constexpr int kTextureList = 32000;
    static constexpr int kPaperPicture = 32001;
    // A ledger's page of that list: the calm ground a window's table is
    // written on, cut to the table's size.
    static constexpr int kLedgerPicture = 32060;
    // The box set behind an amount the player types, a little larger than
    // the amount field.
    static constexpr int kAmountBoxPicture = 32061;

    CBuildingParchment();
    explicit CBuildingParchment(const char* className);
    ~CBuildingParchment() override;

    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    // The window draws itself whole whenever its area is repainted.
    void InvalidateRect(const Rect&) override {}
    // Centres the window on the town view, shows it with its close button
    // and takes the town the view shows; no page is chosen. A window already
    // open stays as it is.
    void Open() override;
    // Takes the window and its controls off the screen, gives back the
    // copied buttons and slides its menu shut when that is open or opening.
    // Nothing when closed.
    void Close() override;
    void ExcludeFromClip() override;
    // The close button, and the whole window repainted when the game's day
    // changes; a window's own Update runs its page first.
    void Update() override;

    // The page the menu's buttons chose; kNoPage asks for the start page.
    virtual void SetPage(int page);
    // The copied buttons and the close button back to their first state
    // (the end of a game).
    virtual void ReleaseControls();

    // ---- What some menus read of their window ----
    // Whether the window counts itself open; the guild's keeps a flag of
    // its own, the others are open while shown.
    virtual bool IsOpenForMenu() const { return IsShown(); }
    // The tavern: the person whose page is left ends the talk.
    virtual void LeavePerson() {}
    // The city gate: a surrender or ransom was ordered from the window.
    virtual bool IsOrderGiven() const { return false; }

    // The side menu whose page buttons drive this window and which closing
    // it slides shut (not owned; may be none).
    void SetMenu(CMenuBase* menu) { m_menu = menu; }
    CMenuBase* GetMenu() const { return m_menu; }
    // The session the window reads and queues to; the program's own when
    // none is set.
    void SetSession(CGameSession* session) { m_session = session; }

    bool IsShown() const { return m_shown; }
    int GetPage() const { return m_page; }
    // The town whose building the window shows: the town view's since the
    // last Open, -1 before the first one or when the view shows no town.
    int GetTown() const { return m_town; }
    CKestrelButton& GetCloseButton() { return m_close; }
    // Draws an armament as the ship menu's rating icons at (x, y); the game
    // screen hands it over (none: no icons are drawn).
    using RatingPainter = std::function<void(int x, int y, int32_t armament)>;
    void SetRatingPainter(RatingPainter painter) { m_ratingPainter = std::move(painter); }

protected:
    CGameSession& Session() const;
    const CGameState& State() const;
    uint32_t LocalMerchant() const;
    // A command for every machine, through the session.
    void Queue(const CGameCommand& cmd);
    template <CommandStruct C> void Queue(const C& command) { Queue(ToCommand(command)); }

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
    // A ledger sheet over `area` (screen pixels), its rule round the edge:
    // the rows written on it read on one even ground, whatever the room
    // under the window's veil shows there.
    static void DrawLedger(const Rect& area);
    // A frame `r` of a texture at (x, y) with `hole` (picture pixels, kept
    // inside the picture) left open, for the figures that play there.
    static void DrawPictureAroundHole(int texture, const FrameRect& r, int x, int y, const Rect& hole);
    void DrawCaption(const std::string& caption) const;
    void DrawRating(int x, int y, int32_t armament) const {
        if (m_ratingPainter) m_ratingPainter(x, y, armament);
    }

    CKestrelButton m_close;
    CMenuBase* m_menu = nullptr;
    int m_page = kNoPage;
    bool m_shown = false;

private:
    CGameSession* m_session = nullptr;
    RatingPainter m_ratingPainter;
    std::vector<CKestrelButton*> m_copies;
    std::vector<CDrawable*> m_controls;
    int m_town = -1;
    uint32_t m_shownDay = 0;
};

} // namespace velmora
