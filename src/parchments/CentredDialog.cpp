/*
 * Puts a fixed-size dialog and its close button on the top screen, centred on the view area, and
 * takes both off again. A derived dialog calls ShowCentred, which lays out the paper before
 * opening it; Close undoes this through the virtual RemoveControls. m_shown decides whether
 * closing, redrawing and clipping do anything.
 */
#include "parchments/CentredDialog.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kCentredTitleAlign = 3;
} // namespace

CCentredDialog::CCentredDialog() : CDialogBG("CDialogBG") { SetVisible(false); }

CScreen* CCentredDialog::ShowCentred(int width, int height) {
    CScreen* screen = g_ScreenList.GetTopScreen();
    // Without a top screen the dialog is still laid out and marked shown, and the caller gets
    // null.
    if (screen) {
        screen->AddChild(this);
        screen->AddChild(&m_close);
    }
    const Rect view = CDialogParchment::GetViewArea();
    int x = view.left + (view.Width() - width) / 2;
    if (x % 4) x += x % 4;
    const int y = view.top + (view.Height() - height) / 2;
    BuildTileMap(width, height, kPlain);
    SetSize(width, height, 0);
    SetPos(x, y, kDepth);
    m_close.SetPos(x + width + m_closeOffset.x, y + height + m_closeOffset.y, 0);
    m_close.SetVisible(true);
    m_shown = true;
    SetVisible(true);
    CParchmentBase::Open();
    return screen;
}

void CCentredDialog::DrawTitle(Point3 p, int width, const std::string& title) {
    IParchmentPainter& painter = ParchmentPainter();
    const int T = std::max(GetTileSize(), 1);
    // The light copy goes first, one pixel right and down, so that the dark title lies over it.
    painter.Text(kTitleFont, kCentredTitleAlign, p.x + width / 2 + 1, p.y + T / 2 + 1, title, kCaptionHighlight);
    painter.Text(kTitleFont, kCentredTitleAlign, p.x + width / 2, p.y + T / 2, title, kCaptionText);
}

void CCentredDialog::Redraw() {
    if (m_shown) g_ScreenList.AddClipRect(ScreenArea());
}

void CCentredDialog::RemoveControls() {
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_close);
    }
    m_close.SetVisible(false);
}

void CCentredDialog::Close() {
    if (!m_shown) return;
    m_shown = false;
    SetVisible(false);
    CDialogBG::Close();
    RemoveControls();
}

void CCentredDialog::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

} // namespace velmora
