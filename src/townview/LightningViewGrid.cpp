// The town view's staggered grid, what lies under the pointer, and the mouse.
#include "townview/LightningView.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "sim/GameState.h"
#include "townview/StdObj.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// A figure's strips are looked for in five columns of tiles around the one
// under the pointer, the middle ones longer, since figures stand in front of
// the tiles they overlap.
constexpr uint8_t kCreatureStripStart[5] = {kDirLeft, kDirUpLeft, kDirUp, kDirUpRight, kDirRight};
constexpr int kCreatureStripExtra[5] = {0, 1, 2, 1, 0};
// Within this band above the standing part of a building under construction
// or on fire, either the site frame or the building may take a click.
constexpr int kSiteBand = 22;
constexpr uint32_t kPlacementAllowedColour = 0xB4FFFFFF;
constexpr uint32_t kPlacementRefusedColour = 0xFF808080;
// Scenery a building may take the place of.
constexpr int32_t kTypeAnimatedScenery = 20;

// The box is half open: left 10 with width 5 takes in x 10 to 14, and an empty box contains
// nothing.
bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
    return x >= left && y >= top && x < left + width && y < top + height;
}

} // namespace

// --- Grid --------------------------------------------------------------------------

bool CLightningView::StepTile(uint32_t* col, uint32_t* row, uint8_t dir) const {
    // The tile is moved even when the answer is false. Coordinates are unsigned, so a step below 0
    // becomes a huge number and one comparison catches both edges of the map.
    StepTileCoords(*col, *row, dir);
    return *col < uint32_t(m_MapWidth) && *row < uint32_t(m_MapHeight);
}

// Writes the new position back even off the map, where -1 is a normal result. Walks that begin
// outside the map and come back in rely on this.
bool CLightningView::StepTile(IsoTile& tile, uint8_t dir) const {
    uint32_t c = uint32_t(tile.col), r = uint32_t(tile.row);
    const bool inside = StepTile(&c, &r, dir);
    tile = {int32_t(c), int32_t(r)};
    return inside;
}

void CLightningView::TileToPixel(const IsoTile* tile, int32_t* x, int32_t* y) const {
    const TilePixel p = TileAnchor(m_Shape, tile->col, tile->row);
    *x = p.x;
    *y = p.y;
}

uint8_t CLightningView::DetectAt(int32_t x, int32_t y) const {
    // Cell pixel (x, y) is stored one column right and one row down.
    const int32_t bx = x + 1, by = y + 1;
    // Without a usable table every pixel counts as the cell's own tile. As bx has passed both
    // bounds the width is at least 1, so the pitch test also keeps out a zero or negative pitch
    // before the casts to size_t.
    if (!m_DetectLock.pixels || bx < 0 || by < 0 || bx >= m_DetectLock.width || by >= m_DetectLock.height ||
        m_DetectLock.pitch < m_DetectLock.width)
        return kDetectOwnTile;
    return static_cast<const uint8_t*>(m_DetectLock.pixels)[size_t(by) * size_t(m_DetectLock.pitch) + size_t(bx)];
}

// The map is cut into cells one tile wide and tileH + 1 high, each spanning a pair of rows, and
// the detection table settles which tile owns the pixel within its cell. With tileW 60 and tileH
// 29, pixel (130, 65) is pixel (10, 5) of the cell at column 2, pair 2, whose own tile is column
// 2, row 4. A false result still leaves the nearest tile in out, except without a usable grid or
// map, when out is zeroed.
bool CLightningView::PixelToTile(int32_t x, int32_t y, IsoTile* out) const {
    *out = {};
    if (!m_GridUsable || !HasMap() || m_MapPixelWidth <= 0 || m_MapPixelHeight <= 0) return false;
    bool inside = true;
    // Pixels off the map are pulled to its edge, so the lookup below works on valid cells while
    // the result still reports the miss.
    if (x < 0 || x >= m_MapPixelWidth) {
        x = x < 0 ? 0 : m_MapPixelWidth - 1;
        inside = false;
    }
    if (y < 0 || y >= m_MapPixelHeight) {
        y = y < 0 ? 0 : m_MapPixelHeight - 1;
        inside = false;
    }
    const int32_t pairHeight = m_Shape.tileH + 1;
    const int32_t pair = y / pairHeight, col = x / m_Shape.tileW;
    const uint8_t d = DetectAt(x - col * m_Shape.tileW, y - pair * pairHeight);
    *out = {col, 2 * pair};
    // Values above kDetectOwnAbove are directions, handed to StepTile to reach the neighbour that
    // owns this corner of the cell.
    if (d > kDetectOwnAbove) return inside;
    uint32_t c = uint32_t(col), r = uint32_t(2 * pair);
    // A corner at the rim can belong to a neighbour that does not exist. The tile is then clamped
    // back onto the map and the answer is false, even for a pixel within the map's rectangle.
    if (StepTile(&c, &r, d)) {
        *out = {int32_t(c), int32_t(r)};
        return inside;
    }
    *out = {std::clamp(int32_t(c), 0, m_MapWidth - 1), std::clamp(int32_t(r), 0, m_MapHeight - 1)};
    return false;
}

// Takes a tile counted from the view's top left tile, not a map tile, and gives the tile's left
// edge and its bottom, on which strips stand. With tileW 60, tileH 29, downX 30 and downY 15,
// column 2 of row pair 0 gives (90, 15) in the even row and (120, 30) in the odd one, before the
// view's own position is added.
void CLightningView::TileToScreen(const IsoTile* rel, int32_t out[2]) const {
    const int32_t pairHeight = m_Shape.tileH + 1, pair = RowPair(rel->row);
    if (rel->row & 1) {
        out[0] = m_Shape.tileW * rel->col;
        out[1] = pair * pairHeight + m_Shape.tileH + 1;
    } else {
        out[0] = (rel->col - 1) * m_Shape.tileW + m_Shape.downX;
        out[1] = pairHeight * pair + m_Shape.downY;
    }
    out[0] += GetX();
    out[1] += GetY();
}

// The reverse of TileToScreen. The shift makes up for even rows starting partly outside the view:
// with tileW 60, tileH 29, downX 30 and downY 15, the view's corner becomes pixel (30, 14), inside
// tile (0, 0). Callers here ignore the result and use the clamped tile.
bool CLightningView::ScreenToRelTile(int32_t x, int32_t y, IsoTile* rel) const {
    return PixelToTile(x - GetX() + m_Shape.tileW - m_Shape.downX, y - GetY() + m_Shape.tileH - m_Shape.downY, rel);
}

// --- Picking -----------------------------------------------------------------------

bool CLightningView::IsOpaquePixel(int texture, uint32_t u, uint32_t v) {
    if (!texture) return false;
    RdxTextureInfo info{};
    if (!rdx_GetTextureInfo(texture, &info)) return false;
    RdxLockInfo lock{};
    auto* base = static_cast<const uint8_t*>(rdx_LockTexture(texture, &lock, kRdxLockRead));
    if (!base) return false;
    bool opaque = false;
    // A negative coordinate cast by the caller arrives as a huge number and fails here too.
    if (u < uint32_t(lock.width) && v < uint32_t(lock.height)) {
        const uint32_t key = rdx_GetColorKey(texture) & 0xFFFFFFu;
        const uint8_t* row = base + size_t(v) * size_t(lock.pitch);
        uint32_t texel;
        // Paletted pixels are turned into colours first, because the key is compared as a colour
        // and not as a palette index. Only the low 24 bits count, so alpha cannot hide a match.
        if (lock.bitsPerPixel == 8 && lock.palette)
            texel = lock.palette[row[u]];
        else
            texel = reinterpret_cast<const uint32_t*>(row)[u];
        opaque = (texel & 0xFFFFFFu) != key;
        // A picture with its own alpha is see-through where alpha is 0.
        if ((info.flags & kRdxFlagAlpha) && (texel >> 24) == 0) opaque = false;
    }
    rdx_UnlockTexture(texture);
    return opaque;
}

// Searches the tiles whose figures could reach up to the pointer and keeps the hit with the
// largest row. The outputs are written only when something is found.
bool CLightningView::PickCreature(int32_t x, int32_t y, IsoTile* outTile, uint16_t* outIndex) const {
    IsoTile rel;
    ScreenToRelTile(x, y, &rel);
    if (!HasMap() || !m_GridUsable) return false;
    const IsoTile base{rel.col + m_LeftCol, rel.row + m_TopRow};
    const int32_t viewX = GetX(), viewY = GetY();
    int32_t bestRow = -1;
    bool found = false;
    for (int k = 0; k < 5; ++k) {
        IsoTile t = base;
        // The start may lie off the map, so its result is ignored. With a strip height of 6 on a
        // map 100 rows high, the five columns check 7, 8, 9, 8 and 7 tiles.
        StepTile(t, kCreatureStripStart[k]);
        // A strip never needs to reach further than the map is high.
        const int32_t count = std::min(m_MaxCreatureStripHeight, m_MapHeight / 2 + 1) + kCreatureStripExtra[k] + 1;
        for (int32_t i = 0; i < count; ++i, StepTile(t, kDirDown)) {
            // Skipped rather than ended, since a column that starts above the map can still step
            // down onto it.
            if (!IsOnMap(t.col, t.row)) continue;
            const uint32_t cell = m_Layers[kLayerCreatures][size_t(t.row) * size_t(m_MapWidth) + size_t(t.col)];
            // The cell names the first figure on the tile, and its part value is the cursor
            // NextInTileChain needs to go on to the next.
            uint8_t cursor = CellPart(cell);
            const CCreature* c = m_Creatures.GetAt(CellIndex(cell));
            // A broken chain that loops is followed no further than the table is long.
            for (int n = 0; c && n < kMaxChainWalk; ++n, c = c->NextInTileChain(cursor)) {
                if (!c->IsPickable()) continue;
                CreatureFrame f;
                if (!c->GetCurrentFrame(f)) continue;
                int32_t px = 0, py = 0;
                c->GetPosition(px, py);
                // From map pixels to screen pixels: position 500, offset -20, scroll 400 and view
                // at 10 give a left edge of 90.
                const int32_t left = px + f.offsetX - m_ScrollX + viewX, top = py + f.offsetY - m_ScrollY + viewY;
                // The box test comes first, because the pixel test locks a texture and needs a
                // point inside the frame.
                if (!Inside(x, y, left, top, f.source.width, f.source.height) ||
                    !IsOpaquePixel(f.texture, uint32_t(f.source.x + (x - left)), uint32_t(f.source.y + (y - top))))
                    continue;
                // With <= a later hit in the same row replaces an earlier one: hits in rows 12, 14
                // and 14 leave the last.
                if (bestRow <= t.row) {
                    bestRow = t.row;
                    *outTile = t;
                    *outIndex = c->GetSlot();
                }
                found = true;
            }
        }
    }
    return found;
}

// rel and tile must be the same place, one counted from the view and one from the map: rel gives
// the screen position, tile the layer cell. The tile must be on the map, as the cell is read
// without a check.
bool CLightningView::ObjectHit(const IsoTile& rel, const IsoTile& tile, int32_t x, int32_t y) const {
    const uint32_t cell = m_Layers[kLayerObjects][size_t(tile.row) * size_t(m_MapWidth) + size_t(tile.col)];
    const uint16_t index = CellIndex(cell);
    const uint8_t part = CellPart(cell);
    MapObjectPick o;
    if (!index || part == kPartCovered || !PickInfo(tile, o) || o.type == kUnpickableObjectType) return false;
    int32_t pos[2];
    TileToScreen(&rel, pos);
    const FrameRect& s = o.strip;
    // Parts numbered from footprintLeft upwards are aligned to the tile's right edge, the others
    // to its left. A right strip 30 wide on a tile 60 wide at x 90 starts at 120.
    const bool rightPart = part >= o.footprintLeft;
    const int32_t left = rightPart ? pos[0] + m_Shape.tileW - s.width : pos[0], top = pos[1] - s.height;
    if (!Inside(x, y, left, top, s.width, s.height)) return false;
    const int32_t u = s.x + (x - left), v = s.y + (y - top);
    const bool objectHit = IsOpaquePixel(o.texture, uint32_t(u), uint32_t(v));
    if (o.buildStatus == 0) return objectHit;

    // Being built or burning: the site frame stands over what is built so far.
    const IsoTile anchorRel{o.anchor.col - m_LeftCol, o.anchor.row - m_TopRow};
    int32_t pos2[2];
    TileToScreen(&anchorRel, pos2);
    // visibleHeight is measured from the anchor tile's bottom, so the distance up to this tile's
    // bottom is taken off. With 50 visible, the anchor at 200 and this tile at 185, 35 pixels
    // stand above this tile.
    const int32_t standing = o.visibleHeight - pos2[1] + pos[1];
    bool siteHit = false;
    if (o.siteTexture) {
        // Taking off s.x and s.y works back from this strip to the corner of the whole picture, so
        // each strip puts the site frame in the same place.
        const int32_t sLeft = pos[0] + o.siteOffsetX - s.x + (rightPart ? m_Shape.downX : 0);
        const int32_t sTop = pos[1] + o.siteOffsetY - s.height - s.y;
        if (Inside(x, y, sLeft, sTop, o.siteFrame.width, o.siteFrame.height))
            siteHit = IsOpaquePixel(o.siteTexture, uint32_t(o.siteFrame.x + (x - sLeft)),
                                    uint32_t(o.siteFrame.y + (y - sTop)));
    }
    // For a strip 100 high starting at 0 with 35 standing, line is 65: from 65 down only the
    // building counts, from 43 to 64 either one does, and above that only the frame.
    const int32_t line = s.y + s.height - standing;
    if (standing <= -kSiteBand || v < line - kSiteBand) return siteHit;
    if (v >= line) return objectHit;
    return siteHit || objectHit;
}

// Tests the strips from the pointer's tile downwards. outTile is filled in even without a hit,
// with the tile under the pointer, so that a click on bare ground still has a place.
bool CLightningView::PickObject(int32_t x, int32_t y, IsoTile* outTile) const {
    IsoTile rel;
    ScreenToRelTile(x, y, &rel);
    if (!HasMap() || !m_GridUsable) {
        *outTile = {};
        return false;
    }
    int32_t pos[2];
    TileToScreen(&rel, pos);
    // The walk goes down in a zigzag, alternating both directions, and starts towards the half of
    // the tile the pointer is in.
    const uint8_t first = x < m_Shape.downX + pos[0] ? kDirDownLeft : kDirDownRight;
    const uint8_t dirs[2] = {first, first == kDirDownLeft ? kDirDownRight : kDirDownLeft};
    IsoTile tile{rel.col + m_LeftCol, rel.row + m_TopRow};
    *outTile = tile;
    if (!IsOnMap(tile.col, tile.row)) return false;
    const auto& objects = m_Layers[kLayerObjects];
    auto cellOf = [&](const IsoTile& t) { return objects[size_t(t.row) * size_t(m_MapWidth) + size_t(t.col)]; };
    // An object on the pointer's own tile counts as found even if none of its pixels is hit.
    bool found = CellIndex(cellOf(tile)) != 0;

    // Tall strips standing further south cover this tile: walk towards them.
    int32_t n = 2 * CellCover(cellOf(tile));
    if (n == 0) {
        IsoTile next = tile;
        if (StepTile(next, dirs[0]) && CellCover(cellOf(next)) != 0) n = 2 * CellCover(cellOf(next)) + 1;
    }
    for (int32_t i = 0; i < n + 2; ++i) {
        // No break on a hit: a later tile lies further down and in front, so the last hit must
        // win.
        if (IsOnMap(tile.col, tile.row) && ObjectHit(rel, tile, x, y)) {
            found = true;
            *outTile = tile;
        }
        // rel is stepped without the map's bounds, since it counts from the view. Both positions
        // have to take the same steps to keep naming the same tile.
        uint32_t rc = uint32_t(rel.col), rr = uint32_t(rel.row);
        StepTileCoords(rc, rr, dirs[i & 1]);
        rel = {int32_t(rc), int32_t(rr)};
        StepTile(tile, dirs[i & 1]);
    }
    return found;
}

void CLightningView::ClickAt(Point3 point, int type) {
    // A ship of the shown battle is picked by its hull.
    if (uint16_t ship = 0; IsBattleShown() && m_BattleSprites.ShipAt(point.x + m_ScrollX - GetX(),
                                                                     point.y + m_ScrollY - GetY(), &ship)) {
        ClickShipFigure(ship, type);
        return;
    }
    IsoTile objTile{}, crTile{};
    uint16_t crIndex = 0;
    const bool objFound = PickObject(point.x, point.y, &objTile);
    const bool crFound = PickCreature(point.x, point.y, &crTile, &crIndex);
    // The larger row is in front, and a tie goes to the creature. Without an object hit, objTile
    // is the pointer's tile, and its row is what the creature is compared with.
    if (crFound && crTile.row >= objTile.row) {
        OnClickCreature(crIndex, 2, type);
        return;
    }
    OnClickObject(Point3{point.x + m_ScrollX - GetX(), point.y + m_ScrollY - GetY(), 0}, objTile, objFound, type);
}

// --- Mouse -------------------------------------------------------------------------

void CLightningView::OnMouse(Point3 point, int type) {
    CDrawable::HandleMouseEvent(point, type);
    if (CParchmentBase::IsAnyOpen()) return;
    const int32_t viewY = GetY(), viewW = GetWidth();
    const bool inside = viewY < point.y && point.y < g_ScreenHeight && 0 <= point.x && point.x < viewW;

    // Placing a building takes over the mouse: no drag, click or battle order below is reached in
    // this mode.
    if (m_PlacementMode) {
        if (!inside) return;
        IsoTile tile;
        ScreenToRelTile(point.x, point.y, &tile);
        if (!(tile == m_PlacementTile)) {
            // Invalidated at the old position before it is overwritten and again at the new one,
            // so the preview leaves no trace behind.
            InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
            m_PlacementTile = tile;
            TileToScreen(&tile, m_PlacementPos);
            InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
            if (m_PlacementObject)
                m_PlacementColour = PlacementAllowed(m_LeftCol + tile.col, m_TopRow + tile.row) ? kPlacementAllowedColour
                                                                                                : kPlacementRefusedColour;
        }
        if (type == kMouseLeftUp) ConfirmPlacement();
        return;
    }

    // m_DragState is 0 with no drag, 1 once the button is down and 2 when the pointer has moved
    // past the threshold. The rectangle is kept with the scroll added, so it stays on the same
    // ground when the view scrolls.
    if (type == kMouseLeftDown && m_DragState == 0) {
        const int32_t x = point.x + m_ScrollX, y = point.y + m_ScrollY;
        m_DragRect = {x, y, x, y};
        m_DragState = 1;
    } else if (type == kMouseLeftDown) {
        // A further left-down event during a drag moves the free corner. Both the old and the new
        // frame need redrawing.
        InvalidateDragRect(m_DragRect);
        UpdateDragRect(point);
        InvalidateDragRect(m_DragRect);
    } else if (type == kMouseLeftUp || type == kMouseRightUp) {
        // Only a real drag selects ships; a press that stayed within the threshold is an ordinary
        // click, and is dropped if released outside the view.
        if (m_DragState > 1) {
            SelectShipsInDragRect();
            InvalidateDragRect(m_DragRect);
            m_DrawnTopRow = m_TopRow;
            m_DrawnLeftCol = m_LeftCol;
            m_KeepScrollBuffer = 0;
        } else if (inside) {
            ClickAt(point, type);
        }
        m_DragState = 0;
        m_DragRect = {};
    }

    if (IsBattleShown()) {
        // The battle works on square coordinates, the view on flattened ones.
        const int32_t x = m_ScrollX + std::min(point.x, viewW - 1);
        // Stretches y by tileW / (tileH + 1): with 60 and 30, a map y of 100 becomes 200. Clamping
        // to viewY keeps the view's part of the sum from going negative.
        const auto y = int32_t(uint32_t(m_ScrollY - viewY + std::max(point.y, viewY)) * uint32_t(m_Shape.tileW) /
                               uint32_t(m_Shape.tileH + 1));
        // The closing order, with 0 as its last argument, is sent even if the button is released
        // outside the view, which is why x and y are clamped above.
        if (m_BattleOrderDrag && (type == kMouseLeftUp || type == kMouseRightUp)) {
            m_BattleOrderDrag = 0;
            OrderBattleMove(x, y, 0);
        } else if (type == kMouseRightDown && inside) {
            m_BattleOrderDrag = 1;
            OrderBattleMove(x, y, 1);
        }
    }
}

void CLightningView::UpdateDragRect(Point3 point) {
    m_DragRect.right = point.x + m_ScrollX;
    m_DragRect.bottom = point.y + m_ScrollY;
    const int threshold = GetDragThreshold();
    // Must be exceeded on one axis: with a threshold of 4, a move of 4 is still a click and 5 is a
    // drag. Moving back does not return the state to 1.
    if (std::abs(m_DragRect.right - m_DragRect.left) > threshold ||
        std::abs(m_DragRect.bottom - m_DragRect.top) > threshold)
        m_DragState = 2;
}

void CLightningView::InvalidateDragRect(const Rect& rect) {
    // The frame line is drawn on the rectangle's edges, both included.
    const int32_t l = std::min(rect.left, rect.right) - m_ScrollX, r = std::max(rect.left, rect.right) - m_ScrollX;
    const int32_t t = std::min(rect.top, rect.bottom) - m_ScrollY, b = std::max(rect.top, rect.bottom) - m_ScrollY;
    InvalidateScreenRect(Rect{l, t, r + 1, b + 1});
}

// With no test set every tile is allowed; with one set, a missing map or a town outside the range
// refuses them all.
bool CLightningView::PlacementAllowed(int32_t col, int32_t row) const {
    if (!m_PlacementTest) return true;
    if (!HasMap() || m_Town < 0 || m_Town >= kFirstPirateNestPlace) return false;
    // The grid's rows run along the map's columns.
    return m_PlacementTest(m_Town & 0x7F, col - m_GridOriginX, row - m_GridOriginY);
}

// Answers false only when a standing object is in the way. Without an object to place or a map, or
// with a start off the map, it has nothing to object to and answers true.
bool CLightningView::FootprintOnOpenGround(int32_t gridRow, int32_t gridCol) {
    CStdObj* placed = m_Objects.Get(m_PlacementObject);
    const CStdObjData* data = placed ? placed->GetData() : nullptr;
    if (!data || !HasMap()) return true;
    // The grid's rows run along the map's columns.
    IsoTile start{gridRow + m_GridOriginX, gridCol + m_GridOriginY};
    if (!IsOnMap(start.col, start.row)) return true;
    // The footprint as placing the object walks it.
    for (uint32_t r = 0; r < data->footprintRight; ++r) {
        // Tiles past the map's edge are left out, not counted as blocked. These breaks also ensure
        // that CellAt below is asked only for tiles on the map.
        if (r > 0 && !StepTile(start, kDirUpRight)) break;
        IsoTile tile = start;
        for (uint32_t c = 0; c < data->footprintLeft; ++c) {
            if (c > 0 && !StepTile(tile, kDirUpLeft)) break;
            CStdObj* standing = m_Objects.Get(CellIndex(*CellAt(kLayerObjects, tile.col, tile.row)));
            // The object being placed may already be in the layer, so it must not block itself.
            if (standing && standing != placed && standing->GetType() != kTypeAnimatedScenery) return false;
        }
    }
    return true;
}

void CLightningView::InvalidatePlacementPreview(int32_t x, int32_t y) {
    // Does nothing when no object is being placed.
    if (CStdObj* preview = m_Objects.Get(m_PlacementObject)) preview->Invalidate(x, y);
}

bool CLightningView::IsBattleShown() const {
    return m_State && m_State->battles.Battle(m_State->battles.shownBattle) != nullptr;
}


} // namespace velmora
