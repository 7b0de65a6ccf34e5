#include "buildings/TileMenu.h"

#include "2DLib/Screen.h"
#include "buildings/BuildingMenu.h"
#include "parchments/FormattedText.h"

namespace velmora {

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
    DrawOverBase(frame, origin, [this](Point3 p) {
        CBuildingMenu::DrawTitle(p, GetWidth(), MenuTitle());
        CFormattedText text;
        for (const MenuLine& line : ComposeStatus())
            text.Draw(line.text, p.x + line.x, p.y + line.y, line.width, 0, line.colour);
    });
}

} // namespace velmora
