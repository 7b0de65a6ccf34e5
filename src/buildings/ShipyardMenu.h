#pragma once
// The shipyard's side menu at its least: the yard's name and six page
// buttons, one for each page of the shipyard window. When it has slid in it
// opens the window on its first page; a pressed button shows its page; the
// menu rolls up when the window is closed, and closing the menu closes the
// window.

#include "2DLib/KestrelButton.h"
#include "sidemenus/MenuBase.h"

#include <array>
#include <string>

namespace velmora {

class CShipyardParchment;

class CShipyardMenu : public CMenuBase {
public:
    static constexpr int kPageButtons = 6;
    static constexpr int kButtonStyle = 4;
    static constexpr int kNoPage = 255;
    static constexpr int kButtonsTop = 60;
    static constexpr int kButtonGap = 6;

    CShipyardMenu();
    ~CShipyardMenu() override;

    std::string GetClassName() const override { return "CShipyardMenu"; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Opens the menu, or rolls it up when it shows already.
    void ToggleSelf(Opener opener) override;
    void SlideIn() override;
    void SlideOut() override;
    void OnOpened() override;
    void OnClosed() override;

    // The menu's place and size, those of the ship menu, and its buttons.
    void Prepare(int width, int height);
    // No page button is highlighted any more.
    void ClearPageButtons();
    // The buttons back to nothing (the end of a game).
    void ReleaseControls();
    // The shipyard window the menu opens and whose pages its buttons
    // choose (not owned; the game screen hands it over).
    void SetParchment(CShipyardParchment* parchment) { m_parchment = parchment; }

    int GetSelectedPage() const { return m_selected; }
    CKestrelButton& GetPageButton(int i) { return m_buttons[static_cast<size_t>(i)]; }

private:
    void ShowButtons(bool show);
    void PlaceButtons();

    std::array<CKestrelButton, kPageButtons> m_buttons;
    CShipyardParchment* m_parchment = nullptr;
    int m_selected = kNoPage;
    bool m_buttonsAdded = false;
};

} // namespace velmora
