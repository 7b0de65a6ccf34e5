#include "buildings/TileMenu.h"

#include "2DLib/Screen.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingMenu.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"

namespace velmora {

namespace {

constexpr int kTileMenuTitleCentred = 3;

} // namespace

void CTileMenu::AddToScreen(CDrawable& control) {
    if (m_screen && m_screen->IndexOfChild(&control) < 0) m_screen->AddChild(&control);
}

void CTileMenu::RemoveFromScreen(CDrawable& control) {
    if (m_screen && m_screen->IndexOfChild(&control) >= 0) m_screen->RemoveChild(&control);
}

void CTileMenu::ToggleFor(const BuildingTile& tile) {
    m_town = CBuildingMenu::CurrentTown();
    const bool sameTile = m_tile && m_tile->row == tile.row && m_tile->col == tile.col;
    if (!sameTile) {
        // The new record is made before the old one goes, so the two never
        // share an address and the new tile counts as another opener.
        std::unique_ptr<BuildingTile> previous = std::move(m_tile);
        m_tile = std::make_unique<BuildingTile>(tile);
    }
    if (!ReadBuilding()) {
        if (GetCurrent() == this) Toggle(nullptr, nullptr);
        return;
    }
    // The same tile again rolls the menu up; another takes its place.
    if (sameTile) ShowOrRollUp(m_tile.get());
    else Toggle(this, m_tile.get());
}

void CTileMenu::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    CMenuBase::Draw(frame, origin);
    if (GetSlideState() != kOpen) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 p = pos + origin;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    // The title twice, lit and dark.
    const std::string_view title = MenuTitle();
    IParchmentPainter& painter = ParchmentPainter();
    const int middle = p.x + GetWidth() / 2;
    painter.Text(kTitleFont, kTileMenuTitleCentred, middle + 1, p.y + kTitleTop + 1, title, kCaptionHighlight);
    painter.Text(kTitleFont, kTileMenuTitleCentred, middle, p.y + kTitleTop, title, kCaptionText);
    CFormattedText text;
    for (const MenuLine& line : ComposeStatus())
        text.Draw(line.text, p.x + line.x, p.y + line.y, line.width, 0, line.colour);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
