// A town's wall rings as the record plans them, the businesses they leave
// outside, and the site of its next well.

#include "world/Town.h"

#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint8_t kInsideWalls = 0x80;
// One step of the well search: the entry's coordinate moved by `offset`,
// folded back onto the ground (two cells in from either edge) when it would
// leave it.
int WrapWellCoordinate(int start, int offset, int size) {
    const int span = size - 4;
    if (start + offset < 2) return ((offset & 255) % span) + 2;
    if (start + offset + 2 > size) return ((3 * offset + start) & 255) % span + 2;
    return start + offset;
}

} // namespace

void CTown::LayOutWallRing(uint32_t ring) {
    if (wallPlanHead < Capacity() || ring > 3 || !grid.IsAnchorInside(ring)) return;
    std::vector<WallPiece> pieces;
    grid.PlanWallRing(ring, pieces);
    // The walk marks the cells it has passed; the marks are the search's alone.
    grid.ClearMarks();
    const auto owner = static_cast<uint8_t>(~ring);
    for (const WallPiece& p : pieces) {
        const uint16_t item = AllocBuildingItem();
        if (item == kNoBuilding) break;
        buildings[item] = CTownBuilding{p.row, p.col, owner, p.type, wallPlanHead,
                                        static_cast<uint8_t>(BuildingKind(p.type).work), p.code};
        wallPlanHead = item;
        grid.MarkBuilding(p.row, p.col, p.type, 0);
    }
    grid.points[ring] = GridPoint{};
}

std::vector<uint16_t> CTown::ListBusinessesOutsideWalls(const CWorld& world) const {
    std::vector<uint16_t> out;
    const auto& offices = world.Kontors();
    size_t steps = 0;
    for (uint16_t k = firstKontor; k < offices.Size() && steps++ <= offices.Size(); k = offices[k].nextInTown) {
        FindInList(offices[k].firstBuilding, [&](uint16_t i, const CTownBuilding& b) {
            if (!(grid.Cell(b.row, b.col) & kInsideWalls)) out.push_back(i);
            return false;
        });
    }
    return out;
}

void CTown::ShowBuildSites() const {
    std::vector<WallPreviewPiece> preview;
    FindInList(wallPlanHead, [&](uint16_t, const CTownBuilding& b) {
        preview.push_back({b.row, b.col, b.kind, b.variant});
        return false;
    });
    GameView().SetWallPreview(index, preview);
}

bool CTown::PickWellSite(uint8_t* row, uint8_t* col) const {
    // A ground too narrow to keep two cells clear on both sides has nothing
    // to fold the search back onto, and no plot a well would fit.
    if (grid.rows <= 4 || grid.cols <= 4) return false;
    const int w = wells > 0 ? wells - 1 : 1;
    int dr, dc;
    if (w & 4) {
        dr = 1 - 2 * (w & 1);
        dc = 1 - (w & 2);
    } else if (w & 2) {
        dr = 1 - 2 * (w & 1);
        dc = 0;
    } else {
        dr = 0;
        dc = 1 - 2 * (w & 1);
    }
    const int f = (w & ~7) + 25;
    uint8_t r = static_cast<uint8_t>(WrapWellCoordinate(grid.entry.row, dr * f, grid.rows));
    uint8_t c = static_cast<uint8_t>(WrapWellCoordinate(grid.entry.col, dc * f, grid.cols));
    if (!grid.FindHouseLot(r, c)) return false;
    *row = r;
    *col = c;
    return true;
}

} // namespace velmora
