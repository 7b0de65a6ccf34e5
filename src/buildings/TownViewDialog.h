#pragma once
// What the small dialogs over the town view share (the donated buildings'
// and the festival place's): scroll paper of 13 x 9 tiles centred on the
// view, the title lit and dark above the dialog's text, and the shared
// close button in the bottom-right corner. Each dialog is built when it
// opens: its loaders load nothing.

#include "2DLib/KestrelButton.h"
#include "parchments/DialogBG.h"
#include "parchments/FormattedText.h"

#include <string>

namespace velmora {

class CScreen;

class CTownViewDialog : public CDialogBG {
public:
    static constexpr int kTilesAcross = 13;
    static constexpr int kTilesDown = 9;
    static constexpr int kDepth = 100;
    static constexpr int kCloseInset = 60;
    static constexpr int kTitleTop = 40;
    static constexpr int kTextLeft = 50;

    bool Load(std::string, int) override { return false; }
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    // The paper, the title and the dialog's text, while it shows.
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void ExcludeFromClip() override;
    // Closes and resets the close button (the end of a game).
    void ReleaseControls();

    bool IsShown() const { return m_shown; }
    CKestrelButton& GetCloseButton() { return m_close; }
    virtual std::string GetTitle() const = 0;

protected:
    explicit CTownViewDialog(const char* className);

    // Puts the dialog on the top screen, sizes it, centres it on the town
    // view and opens it; the close button is copied into its corner but not
    // put on the screen. Returns the top screen (none without one).
    CScreen* PlaceOverTownView();
    // The text under the title; `p` is the dialog's place on the target.
    virtual void DrawBody(Point3 p) = 0;
    // The whole dialog is drawn again.
    void RepaintWhole();

    CKestrelButton m_close;
    CFormattedText m_text;
    bool m_shown = false;
};

} // namespace velmora
