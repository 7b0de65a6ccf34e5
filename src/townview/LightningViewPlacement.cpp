// Building placement: the order a confirmed preview sends, and the list of
// preview objects laid over the map by the build menu and the town.
#include "townview/LightningView.h"
#include "world/BuildingKinds.h"

#include "ui/Session.h"
#include "rules/BuildingCommands.h"
#include "session/GameSession.h"
#include "townview/BuildingObjects.h"

namespace velmora {

namespace {

constexpr uint32_t kAllowedColour = 0xB4FFFFFF;
constexpr uint32_t kRefusedColour = 0xFF808080;
// The order names its tile in single bytes.
constexpr int32_t kLastOrderTile = 255;

// The facing or key byte of a building ordered by type.
uint8_t OrderFacing(CStdObj& obj) {
    switch (obj.GetType()) {
    case 42:
    case 80:
    case 81:
        if (auto* house = dynamic_cast<CWohnhaus*>(&obj)) return house->GetFacing();
        return 0;
    case 95:
        if (auto* mine = dynamic_cast<CMine*>(&obj)) return mine->GetFacing();
        return 0;
    case 102:
        if (auto* store = dynamic_cast<CLagerhaus*>(&obj))
            return store->GetLook() == 0 ? kFacingPlain : kFacingMirrored;
        return 0;
    case 47:
        if (auto* wall = dynamic_cast<CWallObject*>(&obj))
            return wall->GetLook() % 6 < 3 ? kFacingPlain : kFacingMirrored;
        return 0;
    default: return 0;
    }
}

} // namespace

void CLightningView::SetPlacement(uint16_t object, const IsoTile& rel, bool allowed) {
    m_PlacementObject = object;
    m_PlacementMode = object ? 1 : 0;
    m_PlacementTile = rel;
    m_PlacementColour = allowed ? kAllowedColour : kRefusedColour;
}

void CLightningView::ConfirmPlacement() {
    if (m_PlacementColour != kAllowedColour) return;
    CStdObj* obj = m_Objects.Get(m_PlacementObject);
    if (!obj) return;
    // The order names the cell of the town's grid, whose rows run along
    // the map's columns from the grid's origin.
    const int32_t col = m_LeftCol + m_PlacementTile.col - m_GridOriginX, row = m_TopRow + m_PlacementTile.row - m_GridOriginY;
    // A tile beyond what a byte names would wrap onto another one.
    if (col < 0 || row < 0 || col > kLastOrderTile || row > kLastOrderTile) return;
    TheSession().QueueCommand(cmd::OrderBuildingByType{
        static_cast<uint8_t>(LocalPlayer()), static_cast<uint8_t>(m_Town), static_cast<uint8_t>(col),
        static_cast<uint8_t>(row), static_cast<uint8_t>(obj->GetType()), static_cast<uint8_t>(OrderFacing(*obj))});
}

void CLightningView::SetPlacementTest(PlacementTest test, SiteMapSource sites) {
    m_PlacementTest = std::move(test);
    m_SiteMapSource = std::move(sites);
    m_SiteOverlayStale = true;
}

void CLightningView::SetPreviewObjects(std::vector<PreviewObject> objects) {
    RedrawAll(true);
    m_PreviewObjects = std::move(objects);
}

void CLightningView::DrawPreviewObjects() {
    for (const PreviewObject& p : m_PreviewObjects) {
        CStdObj* obj = m_Objects.Get(p.object);
        if (!obj) continue;
        const IsoTile rel{p.col - m_LeftCol, p.row - m_TopRow};
        int32_t at[2] = {};
        TileToScreen(&rel, at);
        obj->DrawTinted(at[0], at[1], kAllowedColour);
    }
}

} // namespace velmora
