#pragma once
// The base of the large windows that open beside a building's side menu: the
// menu's page buttons choose the window's page, the window sits centred over
// the town view (where the building's inside hangs) with its close button in
// the bottom-right corner, and closing the window slides its menu shut.

#include "2DLib/KestrelButton.h"
#include "parchments/ParchmentBase.h"

namespace velmora {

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

    CBuildingParchment();
    explicit CBuildingParchment(const char* className);
    ~CBuildingParchment() override;

    bool LoadExtra(std::string) override { return false; }
    void InvalidateRect(const Rect&) override {}
    // Adds itself and a copy of the shared close button to the top screen,
    // centred on the town view; nothing when it shows already.
    void Open() override;
    // Takes itself and its close button off the screen and slides its menu
    // shut when the menu is opening or open.
    void Close() override;
    void ExcludeFromClip() override;
    // A click on the close button closes the window.
    void Update() override;

    // The page the menu's buttons chose; kNoPage asks for the start page.
    virtual void SetPage(int page);
    // The close button back to its first state (the end of a game).
    virtual void ReleaseControls();

    // The side menu whose page buttons drive this window (not owned).
    void SetMenu(CMenuBase* menu) { m_menu = menu; }
    CMenuBase* GetMenu() const { return m_menu; }
    bool IsShown() const { return m_shown; }
    int GetPage() const { return m_page; }
    CKestrelButton& GetCloseButton() { return m_close; }

protected:
    // Repaints the window's rectangle.
    void Repaint() const;

    CKestrelButton m_close;
    CMenuBase* m_menu = nullptr;
    int m_page = kNoPage;
    bool m_shown = false;
};

} // namespace velmora
