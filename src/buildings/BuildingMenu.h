#pragma once
// What the side menus of the town's buildings share. A click on a building
// unrolls its menu: the building's title, a column of page buttons and, for
// most buildings, the picture of its inside hung over the town view with the
// outside sounds muffled and the building's own tune playing, and the
// building's large window open beside it. The page buttons choose the
// window's page; closing the window rolls the menu up, and rolling the menu
// up closes the window, the picture and the tune.
//
// Each building's menu says what differs: its title and captions, its
// picture set and opening animations, which buttons show and are enabled,
// where they lie, how the picture is veiled when a page is chosen, and the
// small animations it rolls for while it stays open.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "parchments/MenuBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CBuildingParchment;
class CGameState;
class CScreen;

class CBuildingMenu : public CMenuBase {
public:
    static constexpr int kMaxPageButtons = 10;
    static constexpr uint8_t kNoPage = 255;
    // Every building menu's buttons are copies of the shared text button
    // of the widest captions.
    static constexpr int kButtonTemplate = 4;
    static constexpr int kButtonDepth = 100;
    static constexpr uint32_t kButtonText = 0xFF000000;
    // The heading font is read from the statistics menu's section.
    static constexpr const char* kHeadingSection = "SIDEMENU_STATISTIK";
    static constexpr int kDefaultHeadingFont = 2;
    static constexpr int kTitleFont = 3;
    static constexpr int kTitleTop = 10;

    CBuildingMenu(int buttons, bool readsHeadingFont, bool loadsOwnButton);
    ~CBuildingMenu() override;

    // Makes the page buttons (check buttons bound to their state records,
    // black captions) and reads the heading font.
    bool Load(std::string file, int section) override;
    using CMenuBase::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void RenderToCache() override;
    void SlideIn() override;
    void SlideOut() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;

    // Called by the town view just before ToggleSelf.
    virtual bool PrepareOpen();
    // A click on the building opens its menu, or rolls it up when it shows.
    void ToggleSelf(Opener opener) override;
    // Unchecks every page button; no page is chosen.
    void ClearPageButtons();
    // The page to show once the menu has unrolled (-1: none): unrolling
    // unchecks every page button, so a page kept over a reopening is
    // chosen only then.
    void ChoosePageOnOpen(int page) { m_pageOnOpen = page; }
    // The same, and the tavern's menu reads who is present again.
    virtual void ClearAndRefresh() { ClearPageButtons(); }
    // The game's end: the buttons and their records to their first state.
    virtual void ReleaseControls();

    // The window the page buttons drive (not owned; may be none).
    void SetParchment(CBuildingParchment* parchment) { m_parchment = parchment; }
    CBuildingParchment* GetParchment() const { return m_parchment; }

    int GetButtonCount() const { return m_count; }
    CKestrelButton& GetButton(int i) { return m_buttons[static_cast<size_t>(i)]; }
    const CKestrelButton& GetButton(int i) const { return m_buttons[static_cast<size_t>(i)]; }
    uint8_t GetSelectedPage() const { return m_selected; }
    int GetTown() const { return m_town; }
    int GetHeadingHeight() const { return m_headingHeight; }
    bool ArePictureClear() const { return m_pictureClear; }

    // The town shown in the town view, as every building window reads it:
    // 0 when the view shows no town in play.
    static int CurrentTown();
    // The area the building windows and the interior picture centre on.
    static Rect TownViewArea();
    // A roll of the ambient animations: true with probability 1 - p.
    static bool Roll(double p);
    // A building menu's title over `width` from its place `p`, twice, lit
    // and dark.
    static void DrawTitle(Point3 p, int width, std::string_view title);

protected:
    // ---- What each building says ----
    virtual std::string GetTitle() const = 0;
    virtual std::string GetCaption(int button) const = 0;
    // The picture set and tune; -1 for a building without an inside.
    virtual int GetInteriorSet() const { return -1; }
    virtual void StartOpeningAnimations() {}
    // Whether button i shows (and takes a row).
    virtual bool ShowsButton(int) const { return true; }
    // Whether a shown button is enabled when the menu has opened and in
    // its slide picture; -1 keeps the state the menu set itself.
    virtual int EnablesButton(int) const { return 1; }
    // Puts the shown buttons into their rows.
    virtual void PlaceButtons();
    // The page button i asks of the window.
    virtual int PageOfButton(int i) const { return i; }
    // The picture is veiled when the first page is chosen.
    virtual void VeilPicture(int button);
    // A new page was chosen; the default asks the window for it.
    virtual void OnPageChosen(int button);
    // While open, every frame.
    virtual void UpdateAmbient() {}
    virtual void UpdateOwnState() {}
    // Drawn under the title while the menu is open.
    virtual void DrawStatus(Point3) {}
    // When the slide has ended closed, before the next menu comes.
    virtual void CleanUpClosed() {}
    // The market hall brings its window back only while it unrolls.
    virtual bool ReshowsWhileOpen() const { return true; }

    // ---- Shared steps ----
    // The window, the picture and the tune come back (another window may
    // have closed them).
    void ShowBuilding();
    // Column of shown buttons from `top`, `step` apart; buttons that do not
    // show get no row.
    void PlaceColumn(int top, int step);
    // The menu's column of `shown` page buttons kept on the screen, below
    // the title.
    void FitColumn(int shown, int& top, int& step) const;
    void PlaceButton(int i, int y);
    bool ParchmentShown() const;
    int ButtonHeight() const;
    static const CGameState& State();

    std::array<CKestrelButton, kMaxPageButtons> m_buttons;
    std::array<CListValue, kMaxPageButtons> m_values;
    CBuildingParchment* m_parchment = nullptr;
    CScreen* m_screen = nullptr;
    int m_count = 0;
    int m_town = 0;
    uint8_t m_selected = kNoPage;
    int m_pageOnOpen = -1;
    bool m_buttonsPlaced = false;
    bool m_pictureClear = false;
    uint16_t m_headingHeight = 0;
    bool m_readsHeadingFont = false;
    bool m_loadsOwnButton = false;
};

} // namespace velmora
