/*
 * Places, draws and closes the paper shared by the small dialogs over the town view. A derived
 * dialog calls PlaceOverTownView to open and supplies the title and body that Draw asks for.
 * Drawing and clipping depend on m_shown, which the placing code does not set itself.
 */
#include "buildings/TownViewDialog.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingMenu.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kTownDialogTitleCentred = 3;
} // namespace

CTownViewDialog::CTownViewDialog(const char* className) : CDialogBG(className) {}

CScreen* CTownViewDialog::PlaceOverTownView() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    // A dialog opened again may still be on the screen; the check keeps it from being added twice.
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    const int tile = std::max(GetTileSize(), 1);
    const int width = kTilesAcross * tile, height = kTilesDown * tile;
    BuildTileMap(width, height, kScroll);
    int shadowRight = 0, shadowBottom = 0;
    FrameRect drawing;
    GetDecorationSizes(drawing, shadowRight, shadowBottom);
    SetSize(width + 2 * shadowRight, height, 0);
    const Rect view = CBuildingMenu::TownViewArea();
    // Centred with the shadow room included: a view 800 wide and a dialog 500 wide leave 150 on
    // the left. The close button is placed from this position, so it comes later.
    SetPos(view.left + (view.Width() - GetWidth()) / 2, view.top + (view.Height() - GetHeight()) / 2, kDepth);
    CParchmentBase::Open();
    SharedButtonTemplates().Get(CButtonTemplates::kClose).CopyTo(m_close);
    m_close.SetPos(GetX() + GetWidth() - kCloseInset, GetY() + GetHeight() - kCloseInset, 0);
    return screen;
}

void CTownViewDialog::RepaintWhole() {
    g_ScreenList.InvalidateRect(ScreenArea());
}

void CTownViewDialog::ReleaseControls() {
    m_close.Reset();
    if (m_shown) Close();
    SetVisible(false);
}

void CTownViewDialog::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

void CTownViewDialog::Draw(RenderTarget frame, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    DrawBackground(p);
    IParchmentPainter& painter = ParchmentPainter();
    const std::string title = GetTitle();
    const int centre = p.x + GetWidth() / 2;
    // The highlight goes first, one pixel right and down, so that the dark title lies over it.
    painter.Text(kCaptionFont, kTownDialogTitleCentred, centre + 1, p.y + kTitleTop + 1, title, kCaptionHighlight);
    painter.Text(kCaptionFont, kTownDialogTitleCentred, centre, p.y + kTitleTop, title, kCaptionText);
    DrawBody(p);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
