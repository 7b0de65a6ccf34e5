#pragma once
// What the side menus of the buildings found by their tile share (a
// dwelling house, a production building, a warehouse): the clicked tile
// and its town, the click that opens the menu, hands it to another tile or
// rolls it up, the controls the menu puts on the screen while it shows, and
// its text drawn under the building's title. These menus have no window
// and no picture of the inside.

#include "buildings/BuildingInfoDialog.h"
#include "parchments/MenuBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CScreen;

// One line of a building menu's text: marked-up, left at `x` from the
// menu's left (a right-aligned line ends there), `y` below its top, laid
// out for `width`.
struct MenuLine {
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    uint32_t colour = 0xFF000000;
};

class CTileMenu : public CMenuBase {
public:
    using CMenuBase::Draw;
    // While the menu is open: the building's title and the menu's text.
    void Draw(RenderTarget frame, Point3 origin) override;
    // A click on the building without a tile is no click on it.
    void ToggleSelf(Opener) override {}

    // A click on the building at `tile` in the shown town: the same tile
    // again counts as the same opener (the menu rolls up when it shows),
    // another tile takes its place, and a tile where none of the menu's
    // buildings stands closes the menu.
    virtual void ToggleFor(const BuildingTile& tile);

    // The menu's text as it stands, relative to its top left.
    virtual std::vector<MenuLine> ComposeStatus() const = 0;

    const BuildingTile* GetTile() const { return m_tile.get(); }
    int GetTown() const { return m_town; }

protected:
    // Finds the building at the tile again and reads what the menu shows;
    // false when none of the menu's buildings stands there.
    virtual bool ReadBuilding() = 0;
    virtual std::string_view MenuTitle() const = 0;
    void AddToScreen(CDrawable& control);
    void RemoveFromScreen(CDrawable& control);

    std::unique_ptr<BuildingTile> m_tile;
    CScreen* m_screen = nullptr;
    int m_town = 0;
};

} // namespace velmora
