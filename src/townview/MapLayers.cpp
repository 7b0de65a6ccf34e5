// The town view's map layers: making and leaving a map, and putting objects
// on the grid and taking them off, footprint by footprint.
#include "townview/LightningView.h"

#include "townview/StdObj.h"

#include <algorithm>

namespace velmora {

namespace {

// Object types drawn on the ground layer.
constexpr int32_t kGroundTypes[] = {40, 17, 14, 16, 23, 24, 19, 26, 28};
constexpr int32_t kTypeGround = 40;
constexpr int32_t kTypeWater = 14;
constexpr int32_t kTypeStreet = 23;
constexpr int32_t kTypePlaza = 16;
constexpr int32_t kTypeAnimatedScenery = 20;
constexpr int32_t kTypeWallSegment = 47;

// PutObject picks the layer with this test: a listed type goes to the ground layer, an unlisted
// one to the objects layer.
bool IsGroundType(int32_t type) { return std::find(std::begin(kGroundTypes), std::end(kGroundTypes), type) != std::end(kGroundTypes); }

} // namespace

// A linear congruential step whose unsigned seed wraps at 32 bits. Bits 16 to 30 are returned,
// because the low bits of such a generator repeat after short periods, so the result lies in
// 0..32767. The same seed gives the same run of numbers.
int32_t CLightningView::DecorRand() {
    m_DecorSeed = m_DecorSeed * 1103515245u + 12345u;
    return int32_t((m_DecorSeed >> 16) & 0x7FFF);
}

void CLightningView::ReleaseSiegeFigures() {
    // The table destroys the soldiers next; no list may keep them.
    std::unique_ptr<CSiegeView> siege = std::move(m_SiegeView);
    // The siege view has already left m_SiegeView, so code running during the teardown finds no
    // siege there. The view object itself dies when this function returns, after
    // ForgetViewCreatures.
    if (siege) siege->TeardownView(true);
    ForgetViewCreatures();
}

// Returns the number of the place that was shown, so that a caller can set it again on a new map.
// Without a map the siege figures are still released, but the rest is skipped and m_Town keeps its
// value.
int32_t CLightningView::UnloadTown() {
    ReleaseSiegeFigures();
    if (!HasMap()) return m_Town;
    ResetWeatherTint();
    SetWeatherCount(0, true);
    RemoveAmbientCreatures();
    m_Objects.TruncateToTemplates();
    m_Creatures.DestroyAll();
    // The ship sprites go with their figures; whoever kept their ids takes
    // new ones when it shows a ship again.
    m_BattleSprites.Clear();
    m_WarningSigns.clear();
    for (auto& layer : m_Layers) {
        layer.clear();
        layer.shrink_to_fit();
    }
    FreePaths();
    m_MapWidth = m_MapHeight = 0;
    m_MapPixelWidth = m_MapPixelHeight = 0;
    m_GridOriginX = m_GridOriginY = 0;
    const int32_t shown = m_Town;
    m_Town = -1;
    for (auto& points : m_SpawnPoints) points.clear();
    ClearPopulation();
    return shown;
}

void CLightningView::FreePaths() {
    for (auto& paths : m_Paths) paths.clear();
    m_PathFree.clear();
}

void CLightningView::CreateSeaMap(uint32_t width, uint32_t height) {
    UnloadTown();
    if (m_Listener) m_Listener->StartMusic(kOtherPlaceMusic, true, false);
    // If the layers cannot be allocated, m_Town stays as UnloadTown left it, although the music
    // has already been requested.
    if (!AllocateLayers(width, height)) return;
    m_Town = int32_t(kSeaMapNumber);
    // The lookup runs again for each cell, so cells may differ if it returns different water
    // objects. CreateEmptyMap looks up once and gives every cell the same ground object.
    for (uint32_t& cell : m_Layers[kLayerGround]) cell = FindObjectOfType(kTypeWater, 0, true);
}

void CLightningView::CreateEmptyMap(uint32_t width, uint32_t height) {
    const int32_t place = UnloadTown();
    if (!AllocateLayers(width, height)) return;
    m_Town = place;
    const uint16_t ground = FindObjectOfType(kTypeGround, 0, true);
    std::fill(m_Layers[kLayerGround].begin(), m_Layers[kLayerGround].end(), uint32_t(ground));
}

// Returns 0 for a missing object, missing data or a part beyond the strips. A height of 0 makes
// RaiseCoverAbove and LowerCoverAbove do nothing.
int32_t CLightningView::StripHeight(uint16_t index, uint8_t part) {
    CStdObj* obj = m_Objects.Get(index);
    const CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!data || part >= data->strips.size()) return 0;
    return data->strips[part].height;
}

// Marks the cells that a strip taller than one tile reaches over. Each further tile height, begun
// or full, reaches one cell higher, which is two rows up in the same column. With tileH 32 and a
// strip of 100, k is 68 / 32 = 2, so rows row-2, row-4 and row-6 get covers of at least 1, 2 and
// 3.
void CLightningView::RaiseCoverAbove(int32_t col, int32_t row, uint32_t layer, uint16_t index, uint8_t part) {
    const int32_t tileH = m_Shape.tileH, s = StripHeight(index, part);
    if (tileH <= 0 || s <= tileH) return;
    const int32_t k = (s - tileH) / tileH;
    for (int32_t i = 1; i <= k + 1; ++i) {
        uint32_t* cell = CellAt(int(layer), col, row - 2 * i);
        if (!cell) return;
        // The larger cover wins, so a strip standing further down the map keeps its mark. The cap
        // at 255 makes the value fit the cover's byte.
        const uint8_t cover = uint8_t(std::min<int32_t>(std::max<int32_t>(CellCover(*cell), i), 255));
        *cell = MakeCell(CellIndex(*cell), CellPart(*cell), cover);
    }
}

// Undoes RaiseCoverAbove for one strip, from the farthest cell down to the nearest. The order
// matters: a cell's own object may raise covers above it again, and those cells must have been
// cleared already or the new marks would be wiped.
void CLightningView::LowerCoverAbove(int32_t col, int32_t row, uint32_t layer, uint16_t index, uint8_t part) {
    const int32_t tileH = m_Shape.tileH, s = StripHeight(index, part);
    if (tileH <= 0 || s <= tileH) return;
    const int32_t k = (s - tileH) / tileH;
    // Rows above the map's top are skipped, not the whole strip: the covers
    // it raised on the map go with it.
    int32_t at = row - 2 * (k + 1);
    for (int32_t i = 0; i <= k; ++i, at += 2) {
        if (at < 0) continue;
        uint32_t* cell = CellAt(int(layer), col, at);
        if (!cell) return;
        // Below the cap, a cover counts the double rows down to the strip that raised it, so
        // equality means this strip's row. With k = 2 the expected covers are 3, 2, 1 from the
        // top. A larger one belongs to a strip further down and stays.
        if (CellCover(*cell) == k - i + 1) *cell = MakeCell(CellIndex(*cell), CellPart(*cell), 0);
        // The maximum in RaiseCoverAbove may have hidden a smaller cover raised from this cell, so
        // its object raises its covers anew.
        if (CellIndex(*cell) && CellPart(*cell) != kPartCovered)
            RaiseCoverAbove(col, at, layer, CellIndex(*cell), CellPart(*cell));
    }
}

// `obj` must not be null; the callers check it first. The tile is taken relative to the view's top
// left tile before it is turned into a screen position.
void CLightningView::InvalidateObjectPicture(CStdObj* obj, uint32_t col, uint32_t row) {
    const IsoTile rel{int32_t(col) - m_LeftCol, int32_t(row) - m_TopRow};
    int32_t pos[2] = {};
    TileToScreen(&rel, pos);
    obj->Invalidate(pos[0], pos[1]);
    if (obj->GetShadowParts()) obj->InvalidateShadow(pos[0], pos[1], obj->GetFootprintLeft() - 1);
}

namespace {

// Walks a footprint of left x right tiles from its anchor: rows of the walk
// go up-right, each one's tiles up-left; `visit` gets (r, c, col, row) of
// every tile on the map, the walk ending where it leaves the map.
template <class View, class Visit>
void WalkFootprint(const View& view, uint32_t col, uint32_t row, uint32_t left, uint32_t right, Visit visit) {
    IsoTile start{int32_t(col), int32_t(row)};
    // As unsigned numbers, negative coordinates become huge, so one comparison per axis rejects
    // both ends.
    if (uint32_t(start.col) >= uint32_t(view.GetMapWidth()) || uint32_t(start.row) >= uint32_t(view.GetMapHeight()))
        return;
    for (uint32_t r = 0; r < right; ++r) {
        // Leaving the map up-right ends the whole walk, while leaving it up-left below only ends
        // the current row.
        if (r > 0 && !view.StepTile(start, kDirUpRight)) return;
        IsoTile tile = start;
        for (uint32_t c = 0; c < left; ++c) {
            if (c > 0 && !view.StepTile(tile, kDirUpLeft)) break;
            visit(r, c, tile.col, tile.row);
        }
    }
}

} // namespace

// Writes the object into its footprint's cells and raises the covers of its strips. It does not
// remove what stood there, so PutObject calls ClearFootprintArea first.
void CLightningView::SetObjectAt(uint32_t col, uint32_t row, uint16_t index, uint32_t layer, bool keepBuffer) {
    CStdObj* obj = m_Objects.Get(index);
    CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!data || layer >= uint32_t(kLayerCount) || !HasMap()) return;
    if (!keepBuffer && m_RenderBuffer) m_RenderBuffer->InvalidateAll();
    InvalidateObjectPicture(obj, col, row);
    const uint32_t left = data->footprintLeft, right = data->footprintRight;
    WalkFootprint(*this, col, row, left, right, [&](uint32_t r, uint32_t c, int32_t x, int32_t y) {
        uint32_t* cell = CellAt(int(layer), x, y);
        uint8_t part = kPartCovered;
        // The two front edges are numbered as one run of strips. For a footprint of 3 x 2, row 0
        // gets parts 2, 1, 0 and the first tile of row 1 gets part 3; the other two tiles are
        // covered. The anchor thus always holds part left - 1, which GetAnchorTile searches for.
        if (r == 0) part = uint8_t(left - c - 1);
        else if (c == 0) part = uint8_t(left + r - 1);
        *cell = MakeCell(index, part, CellCover(*cell));
        if (part != kPartCovered) RaiseCoverAbove(x, y, layer, index, part);
    });
}

// `col` and `row` must be the anchor, since the footprint is walked from there. Covers are lowered
// from what each cell holds, before the cell is overwritten, because its index and part give the
// strip height.
void CLightningView::RemoveObject(uint32_t col, uint32_t row, uint16_t index, uint32_t layer, uint16_t fill) {
    CStdObj* obj = m_Objects.Get(index);
    CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!index || !data || layer >= uint32_t(kLayerCount) || !HasMap()) return;
    InvalidateObjectPicture(obj, col, row);
    WalkFootprint(*this, col, row, data->footprintLeft, data->footprintRight,
                  [&](uint32_t, uint32_t, int32_t x, int32_t y) {
                      uint32_t* cell = CellAt(int(layer), x, y);
                      if (CellIndex(*cell) && CellPart(*cell) != kPartCovered)
                          LowerCoverAbove(x, y, layer, CellIndex(*cell), CellPart(*cell));
                      *cell = MakeCell(fill, 0, CellCover(*cell));
                  });
    // This comes last because StripHeight looks the heights up in the object table during the
    // walk.
    m_Objects.Remove(index, false);
}

bool CLightningView::GetAnchorTile(uint32_t col, uint32_t row, uint32_t layer, IsoTile& anchor) {
    // The anchor lies down-right and down-left of every cell of the
    // footprint; it is the cell of the object that draws strip left - 1.
    const uint32_t* cell = CellAt(int(layer), int32_t(col), int32_t(row));
    if (!cell || !CellIndex(*cell)) return false;
    const uint16_t index = CellIndex(*cell);
    CStdObj* obj = m_Objects.Get(index);
    const CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!data || data->footprintLeft == 0) return false;
    const uint8_t anchorPart = uint8_t(data->footprintLeft - 1);
    IsoTile across{int32_t(col), int32_t(row)};
    // Reverses the steps of WalkFootprint, trying at most footprintRight x footprintLeft tiles.
    // `anchor` is written only when the search succeeds.
    for (int b = 0; b < data->footprintRight; ++b) {
        if (b > 0 && !StepTile(across, kDirDownLeft)) return false;
        IsoTile tile = across;
        for (int a = 0; a < data->footprintLeft; ++a) {
            if (a > 0 && !StepTile(tile, kDirDownRight)) break;
            const uint32_t* at = CellAt(int(layer), tile.col, tile.row);
            if (at && CellIndex(*at) == index && CellPart(*at) == anchorPart) {
                anchor = tile;
                return true;
            }
        }
    }
    return false;
}

// Clears an area before something is placed on it. A larger object that reaches into the area is
// removed whole: its cells get `fillOthers`, and the visited cells then get `fill`. Cells already
// empty are left as they are.
void CLightningView::ClearFootprintArea(uint32_t col, uint32_t row, uint16_t left, uint16_t right, uint32_t layer,
                                        uint16_t fill, uint16_t fillOthers) {
    if (layer >= uint32_t(kLayerCount) || !HasMap()) return;
    WalkFootprint(*this, col, row, left, right, [&](uint32_t, uint32_t, int32_t x, int32_t y) {
        uint32_t* cell = CellAt(int(layer), x, y);
        const uint16_t index = CellIndex(*cell);
        if (!index) return;
        CStdObj* obj = m_Objects.Get(index);
        const CStdObjData* data = obj ? obj->GetData() : nullptr;
        if (data && (data->footprintLeft > 1 || data->footprintRight > 1)) {
            IsoTile anchor;
            if (GetAnchorTile(uint32_t(x), uint32_t(y), layer, anchor))
                RemoveObject(uint32_t(anchor.col), uint32_t(anchor.row), index, layer, fillOthers);
        }
        // The index is read again, because removing the larger object may have put `fillOthers`
        // into this cell.
        RemoveObject(uint32_t(x), uint32_t(y), CellIndex(*cell), layer, fill);
        *cell = MakeCell(fill, 0, CellCover(*cell));
    });
}

void CLightningView::PutObject(uint32_t col, uint32_t row, uint16_t index) {
    CStdObj* obj = m_Objects.Get(index);
    CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!data || !HasMap()) return;
    const int32_t type = data->type;
    const uint16_t left = data->footprintLeft, right = data->footprintRight;
    if (!IsGroundType(type)) {
        ClearFootprintArea(col, row, left, right, kLayerObjects, 0, 0);
        SetObjectAt(col, row, index, kLayerObjects, true);
        m_TownMapDirty = 1;
        return;
    }
    const uint16_t ground = FindObjectOfType(kTypeGround, 0, true);
    if (type == kTypeStreet) {
        // The type below has to be read before the clearing, which empties the cell.
        const uint32_t* under = CellAt(kLayerGround, int32_t(col), int32_t(row));
        CStdObj* below = under ? m_Objects.Get(CellIndex(*under)) : nullptr;
        const int32_t belowType = below ? below->GetType() : -1;
        ClearFootprintArea(col, row, left, right, kLayerGround, 0, ground);
        SetObjectAt(col, row, index, kLayerGround, false);
        // A street laid over open ground clears the scenery animation on it.
        const uint32_t* above = CellAt(kLayerObjects, int32_t(col), int32_t(row));
        CStdObj* standing = above ? m_Objects.Get(CellIndex(*above)) : nullptr;
        if (belowType != kTypePlaza && belowType != kTypeStreet && standing &&
            standing->GetType() == kTypeAnimatedScenery)
            ClearFootprintArea(col, row, left, right, kLayerObjects, 0, 0);
    } else {
        // Cells of a larger ground object that lie outside the new footprint fall back to plain
        // ground, so no holes remain there.
        ClearFootprintArea(col, row, left, right, kLayerGround, 0, ground);
        SetObjectAt(col, row, index, kLayerGround, false);
    }
    m_RedrawPending = 1;
    m_TownMapDirty = 1;
}

void CLightningView::ForwardObjectCommand(CStdObj* obj, int32_t value, int32_t total, int32_t x, int32_t y,
                                          int32_t flag) {
    obj->OnCommand(value, total, x, y, flag);
}

void CLightningView::SendToObjectAt(int32_t gridCol, int32_t gridRow, int32_t value, int32_t total, int32_t flag) {
    const int32_t col = gridCol + m_GridOriginX, row = gridRow + m_GridOriginY;
    const uint32_t* cell = CellAt(kLayerObjects, col, row);
    CStdObj* obj = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    if (!obj) return;
    // A wall segment receives its map cell as x and y; the other objects receive a screen
    // position.
    if (obj->GetType() == kTypeWallSegment) {
        ForwardObjectCommand(obj, value, total, col, row, flag);
        return;
    }
    const IsoTile rel{col - m_LeftCol, row - m_TopRow};
    int32_t pos[2] = {};
    TileToScreen(&rel, pos);
    ForwardObjectCommand(obj, value, total, pos[0], pos[1], flag);
}

} // namespace velmora
