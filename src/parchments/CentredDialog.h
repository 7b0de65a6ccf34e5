#pragma once
// What the fixed-size dialogs over the view share (the citizens of the town
// in view, the crew exchange): plain paper of the dialog's size centred on
// the view area, its title lit and dark at the top, and the shared close
// button at the offset from the bottom-right corner that the game screen
// gives. Closing takes the dialog and its controls off the screen.

#include "2DLib/KestrelButton.h"
#include "parchments/DialogBG.h"

#include <string>

namespace velmora {

class CScreen;

class CCentredDialog : public CDialogBG {
public:
    static constexpr int kTitleFont = 3;
    static constexpr int kTextFont = 1;
    static constexpr int kDepth = 100;

    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void InvalidateRect(const Rect&) override {}
    // Nothing when the dialog is closed.
    void Close() override;
    void ExcludeFromClip() override;

    // Where the close button sits from the bottom-right corner.
    void SetCloseOffset(Point3 offset) { m_closeOffset = offset; }
    bool IsShown() const { return m_shown; }
    CKestrelButton& GetCloseButton() { return m_close; }

protected:
    CCentredDialog();

    // Puts the dialog and its close button on the top screen, `width` x
    // `height` centred on the view area, and opens it. Returns the top
    // screen (none without one).
    CScreen* ShowCentred(int width, int height);
    // Takes the dialog and its close button off the top screen; a dialog
    // with more controls takes those too.
    virtual void RemoveControls();
    // The title centred over `width` from the dialog's place `p`.
    static void DrawTitle(Point3 p, int width, const std::string& title);
    // The dialog's area is drawn again while it shows.
    void Redraw();

    CKestrelButton m_close;
    Point3 m_closeOffset{};
    bool m_shown = false;
};

} // namespace velmora
