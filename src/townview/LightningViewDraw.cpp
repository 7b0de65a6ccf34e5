// The town view's picture: the passes over the visible cells (ground into the
// render buffer, objects with the figures standing among them, what reaches
// up from below the view, shadows and building sites), the animation of the
// visible objects, the glints on the water, and the frame's drawing order.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "townview/BuildingObjects.h"
#include "townview/HarbourShipFigure.h"
#include "townview/SceneryObjects.h"
#include "townview/StdObj.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int32_t kTypeWater = 14;
constexpr uint32_t kUntinted = 0xFFFFFFFF;
constexpr uint32_t kBirdShadowColour = 0x64FFFFFF;
constexpr uint32_t kDragRectColour = 0xFF646464;
// The deferred list grows by this many records when full.
constexpr size_t kDeferredGrowth = 20;
// Far enough beyond any screen to cut away everything outside the view.
constexpr int32_t kFar = 1 << 20;

} // namespace

// --- Walking the visible cells ----------------------------------------------------------

void CLightningView::DrawCellFigures(uint32_t creatureCell) {
    // The first figure of a tile's chain draws the whole chain.
    if (!CellIndex(creatureCell)) return;
    m_FogStripDraws.push_back({0, 0, -1, 0, CellIndex(creatureCell), kPartCovered, CellPart(creatureCell)});
    if (CCreature* c = m_Creatures.GetAt(CellIndex(creatureCell))) c->Draw(CellPart(creatureCell));
}

void CLightningView::DrawCellStrip(int layer, bool render, size_t index, int32_t x, int32_t y) {
    const uint32_t cell = m_Layers[layer][index];
    const uint8_t part = CellPart(cell);
    if (!CellIndex(cell) || part == kPartCovered) return;
    CStdObj* obj = m_Objects.Get(CellIndex(cell));
    if (!obj) return;
    if (render) {
        obj->RenderStrip(*m_RenderBuffer, x, y, part);
        return;
    }
    // An object reads the owner of the tile it is drawn on (the fog of rivals).
    SetDrawCell(index);
    m_FogStripDraws.push_back({x, y, int32_t(index), CellIndex(cell), 0, part, 0});
    DrawObjectStrip(*obj, x, y, part);
}

void CLightningView::DrawObjectStrip(CStdObj& obj, int32_t x, int32_t y, uint8_t part) {
    if (m_FogLaysStripsWhole)
        obj.DrawStripBeforeWholeFog(x, y, part);
    else
        obj.DrawStrip(x, y, part);
}

void CLightningView::SetDrawCell(size_t index) {
    // A workshop reads who owns the tile it stands on, and where, both
    // when it is drawn and when it animates.
    g_ObjectView.drawCellOwner = CellCover(m_Layers[kLayerCreatures][index]);
    g_ObjectView.drawCellCol = int32_t(index % size_t(m_MapWidth));
    g_ObjectView.drawCellRow = int32_t(index / size_t(m_MapWidth));
}

int32_t CLightningView::RowsBelowView() const {
    // One more tile height of rows: what stands there reaches into the view.
    return m_Shape.downY > 0 ? (m_Shape.tileH + m_Shape.downY - 1) / m_Shape.downY : 0;
}

void CLightningView::InsertDeferred(const DeferredDraw& record) {
    if (m_DeferredCount == m_Deferred.size()) m_Deferred.resize(m_Deferred.size() + kDeferredGrowth);
    // After the last record whose y is not greater: equal rows keep their order.
    size_t at = m_DeferredCount;
    for (; at > 0 && m_Deferred[at - 1].y > record.y; --at) m_Deferred[at] = m_Deferred[at - 1];
    m_Deferred[at] = record;
    ++m_DeferredCount;
}

void CLightningView::LookDown(int layer, int32_t col, int32_t row, int32_t x, int32_t y, bool withCell) {
    // A tall strip further down raised the cover bytes above it; those are
    // the only cells below the view worth a look.
    const auto& cells = m_Layers[layer];
    const int32_t cover = CellCover(cells[size_t(row) * size_t(m_MapWidth) + size_t(col)]);
    const int32_t bottom = GetY() + GetHeight();
    for (int32_t k = 1; k <= cover; ++k) {
        const int32_t below = row + 2 * k;
        if (below >= m_MapHeight) return;
        const size_t index = size_t(below) * size_t(m_MapWidth) + size_t(col);
        const uint32_t cell = cells[index];
        const uint8_t part = CellPart(cell);
        if (!CellIndex(cell) || part == kPartCovered) continue;
        CStdObj* obj = m_Objects.Get(CellIndex(cell));
        const CStdObjData* data = obj ? obj->GetData() : nullptr;
        if (!data || part >= data->strips.size()) continue;
        const int32_t at = y + k * (m_Shape.tileH + 1);
        if (at - data->strips[part].height > bottom) continue;
        InsertDeferred({x, at, withCell ? int32_t(index) : -1, CellIndex(cell), 0, part, 0});
    }
}

void CLightningView::DrawRows(int layer, bool render) {
    const int32_t left = GetX(), top = GetY(), right = left + GetWidth();
    const int32_t visible = GetVisibleRows(), below = RowsBelowView();
    const auto& figures = m_Layers[kLayerCreatures];
    for (int32_t r = 0; r < visible + below; ++r) {
        const int32_t row = m_TopRow + r;
        if (row >= m_MapHeight) break;
        const int32_t y = top + m_Shape.downY * (r + 1);
        int32_t x = (row & 1) ? left : left - m_Shape.downX;
        const size_t base = size_t(row) * size_t(m_MapWidth);
        // Figures on the tile left of the row step into its first cell;
        // at column 0 there is no such tile (the cell before is the last
        // one of the row above).
        if (!render && m_LeftCol > 0) DrawCellFigures(figures[base + size_t(m_LeftCol) - 1]);
        for (int32_t col = m_LeftCol; col < m_MapWidth && x < right; ++col, x += m_Shape.tileW) {
            const size_t index = base + size_t(col);
            if (!render) DrawCellFigures(figures[index]);
            DrawCellStrip(layer, render, index, x, y);
            if (r >= visible) LookDown(layer, col, row, x, y, !render);
        }
    }
}

// --- The passes ---------------------------------------------------------------------------

void CLightningView::DrawGround() {
    if (!m_RenderBuffer || !HasMap() || !IsUsableTileShape(m_Shape)) return;
    if (!m_RenderBuffer->BeginRender()) return;
    m_DeferredCount = 0;
    DrawRows(kLayerGround, true);
    for (uint32_t i = 0; i < m_DeferredCount; ++i) {
        const DeferredDraw& d = m_Deferred[i];
        if (CStdObj* obj = m_Objects.Get(d.object)) obj->RenderStrip(*m_RenderBuffer, d.x, d.y, d.part);
    }
    m_RenderBuffer->EndRender();
    // The shading lies over the whole map in one picture; a place without
    // one shows its ground unshaded.
    if (m_UseScrollBuffer && m_GroundTex && m_RenderBuffer->BeginRender()) {
        RdxTextureInfo info{};
        if (rdx_GetTextureInfo(m_GroundTex, &info) && info.width > 0 && info.height > 0)
            m_RenderBuffer->DrawStretched(m_GroundTex, GetX() - m_ScrollX, GetY() - m_ScrollY, 0, 0,
                                          m_Shape.downX + m_MapPixelWidth, m_Shape.downY + m_MapPixelHeight,
                                          info.width, info.height);
        m_RenderBuffer->EndRender();
    }
    m_RenderBuffer->ClearDirty();
}

void CLightningView::DrawObjects() {
    m_FogStripDraws.clear();
    if (!HasMap() || !IsUsableTileShape(m_Shape)) return;
    m_DeferredCount = 0;
    DrawRows(kLayerObjects, false);
    AddDeferredFigures();
    DrawDeferred();
    DrawPreviewObjects();
}

void CLightningView::AddDeferredFigures() {
    // Figures standing further down are as tall as MaxCreatureStripHeight
    // row pairs; their chains join the strip drawn at their cell, if any.
    const int32_t left = GetX(), top = GetY(), right = left + GetWidth();
    const int32_t first = GetVisibleRows() + RowsBelowView();
    const auto& figures = m_Layers[kLayerCreatures];
    for (int32_t k = 0; k < 2 * m_MaxCreatureStripHeight; ++k) {
        const int32_t r = first + k, row = m_TopRow + r;
        if (row >= m_MapHeight) return;
        const int32_t y = top + m_Shape.downY * (r + 1);
        const int32_t x0 = (row & 1) ? left : left - m_Shape.downX;
        for (int32_t col = std::max(m_LeftCol - 1, 0); col < m_MapWidth; ++col) {
            const int32_t x = x0 + (col - m_LeftCol) * m_Shape.tileW;
            if (x >= right) break;
            const size_t index = size_t(row) * size_t(m_MapWidth) + size_t(col);
            const uint32_t cell = figures[index];
            if (!CellIndex(cell)) continue;
            auto same = std::find_if(m_Deferred.begin(), m_Deferred.begin() + m_DeferredCount,
                                     [&](const DeferredDraw& d) { return d.x == x && d.y == y && !d.creature; });
            if (same != m_Deferred.begin() + m_DeferredCount) {
                same->creature = CellIndex(cell);
                same->creaturePart = CellPart(cell);
                continue;
            }
            InsertDeferred({x, y, int32_t(index), 0, CellIndex(cell), kPartCovered, CellPart(cell)});
        }
    }
}

void CLightningView::SetDrawCell(const DeferredDraw& d) {
    if (d.cell >= 0) {
        SetDrawCell(size_t(d.cell));
    } else {
        g_ObjectView.drawCellOwner = 0xFF;
        g_ObjectView.drawCellCol = g_ObjectView.drawCellRow = -1;
    }
}

void CLightningView::DrawDeferred() {
    for (uint32_t i = 0; i < m_DeferredCount; ++i) {
        const DeferredDraw& d = m_Deferred[i];
        if (CCreature* c = m_Creatures.GetAt(d.creature)) c->Draw(d.creaturePart);
        if (!d.object || d.part == kPartCovered) continue;
        CStdObj* obj = m_Objects.Get(d.object);
        if (!obj) continue;
        SetDrawCell(d);
        // The fog strips lay the house again; the figures joined to it here,
        // standing below the view, they leave as drawn.
        m_FogStripDraws.push_back({d.x, d.y, d.cell, d.object, 0, d.part, 0});
        DrawObjectStrip(*obj, d.x, d.y, d.part);
    }
}

void CLightningView::DrawSiteOverlay() {
    if (!HasMap() || !m_SampleTileTex || m_SiteOverlay.size() != m_Layers[kLayerGround].size()) return;
    const uint32_t colour = rdx_SetConstantColor(m_SiteColor);
    const int source = rdx_SetRenderSource(m_SampleTileTex);
    const int32_t left = GetX(), top = GetY(), right = left + GetWidth();
    for (int32_t r = 0, rows = GetVisibleRows(); r < rows && m_TopRow + r < m_MapHeight; ++r) {
        const int32_t row = m_TopRow + r, y = top + m_Shape.downY * (r + 1);
        int32_t x = (row & 1) ? left : left - m_Shape.downX;
        for (int32_t col = m_LeftCol; col < m_MapWidth && x < right; ++col, x += m_Shape.tileW)
            if (m_SiteOverlay[size_t(row) * size_t(m_MapWidth) + size_t(col)])
                rdx_DrawBitmapRect(0, 0, x, y - m_Shape.tileH, m_Shape.tileW, m_Shape.tileH);
    }
    rdx_SetRenderSource(source);
    rdx_SetConstantColor(colour);
}

void CLightningView::DrawShadows() {
    if (!HasMap() || !IsUsableTileShape(m_Shape)) return;
    const int blend = rdx_SetBlendMode(kRdxBlendMultiply);
    // Shadows fall down-right of their objects: the walk starts a few rows
    // and columns before the view and ends a few after it.
    const int32_t margin = std::max(m_ShadowClipCorrect, 0);
    const int32_t above = std::min(margin, m_TopRow), before = std::min(m_LeftCol, margin);
    const int32_t left = GetX(), top = GetY();
    const int32_t lastY = top + GetHeight() + m_Shape.downY * (margin + 1);
    const int32_t right = std::min(left + GetWidth() + m_Shape.tileW * (before / 2), left + m_MapPixelWidth - m_ScrollX);
    for (int32_t row = m_TopRow - above; row < m_MapHeight; ++row) {
        const int32_t y = top + m_Shape.downY * (row - m_TopRow + 1);
        if (y >= lastY) break;
        int32_t x = ((row & 1) ? left : left - m_Shape.downX) - before * m_Shape.tileW;
        for (int32_t col = m_LeftCol - before; col < m_MapWidth && x < right; ++col, x += m_Shape.tileW) {
            const size_t index = size_t(row) * size_t(m_MapWidth) + size_t(col);
            const uint32_t cell = m_Layers[kLayerObjects][index];
            const uint8_t part = CellPart(cell);
            CStdObj* obj = CellIndex(cell) && part != kPartCovered ? m_Objects.Get(CellIndex(cell)) : nullptr;
            if (obj && part + 1 == obj->GetFootprintLeft() && obj->GetShadowParts()) obj->DrawShadow(x, y, part);
            const uint32_t figures = m_Layers[kLayerCreatures][index];
            if (CCreature* c = m_Creatures.GetAt(CellIndex(figures))) c->DrawShadow(CellPart(figures));
        }
    }
    EndCreatureShadowPass();
    rdx_SetBlendMode(blend);
}

void CLightningView::EndCreatureShadowPass() {
    // The frame is painted afresh from the render buffer, so every shadow
    // is due again in the next pass; within a pass a figure standing in
    // several tiles' chains casts it once.
    m_Creatures.MarkAllDirty();
}

// --- Animation ------------------------------------------------------------------------------

void CLightningView::AnimateAnchor(const IsoTile& anchor) {
    const uint32_t cell = m_Layers[kLayerObjects][size_t(anchor.row) * size_t(m_MapWidth) + size_t(anchor.col)];
    CStdObj* obj = m_Objects.Get(CellIndex(cell));
    if (!obj) return;
    const IsoTile rel{anchor.col - m_LeftCol, anchor.row - m_TopRow};
    int32_t at[2] = {};
    TileToScreen(&rel, at);
    SetDrawCell(size_t(anchor.row) * size_t(m_MapWidth) + size_t(anchor.col));
    obj->Animate(at[0], at[1], CellPart(cell));
}

void CLightningView::AnimateVisibleCells(const std::vector<uint32_t>& cells, int32_t columns, int32_t rows) {
    // Each object once: by its strip 0, or in the top row by any strip of
    // its left edge, whose strip 0 lies above the view.
    for (int32_t r = 0; r < rows - 2 && m_TopRow + r < m_MapHeight; ++r) {
        for (int32_t c = 0; c < columns && m_LeftCol + c < m_MapWidth; ++c) {
            const uint32_t cell = cells[size_t(m_TopRow + r) * size_t(m_MapWidth) + size_t(m_LeftCol + c)];
            const uint8_t part = CellPart(cell);
            CStdObj* obj = CellIndex(cell) && part != kPartCovered ? m_Objects.Get(CellIndex(cell)) : nullptr;
            if (!obj) continue;
            const uint8_t leftEdge = obj->GetFootprintLeft();
            if (r == 0 ? (c != 0 && part >= leftEdge) : part != 0) continue;
            const IsoTile rel{c, r};
            int32_t at[2] = {};
            TileToScreen(&rel, at);
            if (part >= leftEdge) at[0] += m_Shape.downX;
            SetDrawCell(size_t(m_TopRow + r) * size_t(m_MapWidth) + size_t(m_LeftCol + c));
            obj->Animate(at[0], at[1], part);
        }
    }
}

void CLightningView::AnimateVisibleObjects() {
    if (HasMap() && IsUsableTileShape(m_Shape)) {
        const int32_t columns = GetVisibleColumns(), rows = GetVisibleRows();
        // The cross-fading ground pieces list their strips again after the
        // list was emptied.
        for (const int layer : {kLayerGround, kLayerObjects}) {
            if (layer == kLayerGround && !CMauer::IsListRebuilt()) continue;
            AnimateVisibleCells(m_Layers[layer], columns, rows);
        }
        const auto& cells = m_Layers[kLayerObjects];
        // Objects standing below the view that reach up into it, found
        // through the cover bytes of the last two rows, each by its anchor.
        m_AnimatedAnchors.clear();
        const int32_t reach = std::max(m_ShadowClipCorrect, 0) / 2;
        for (int32_t r = std::max(rows - 2, 0); r < rows; ++r) {
            const int32_t row = m_TopRow + r;
            if (row >= m_MapHeight) break;
            const int32_t look = std::max<int32_t>(0, std::min(reach, (m_MapHeight - 1 - row) / 2));
            for (int32_t c = 0; c < columns && m_LeftCol + c < m_MapWidth; ++c) {
                const int32_t col = m_LeftCol + c;
                const int32_t n = std::max<int32_t>(CellCover(cells[size_t(row) * size_t(m_MapWidth) + size_t(col)]), look);
                for (int32_t k = 0; k <= n && row + 2 * k < m_MapHeight; ++k) {
                    IsoTile anchor;
                    if (!GetAnchorTile(uint32_t(col), uint32_t(row + 2 * k), kLayerObjects, anchor)) continue;
                    const uint32_t key = uint32_t(anchor.row) * uint32_t(m_MapWidth) + uint32_t(anchor.col);
                    if (std::find(m_AnimatedAnchors.begin(), m_AnimatedAnchors.end(), key) != m_AnimatedAnchors.end())
                        continue;
                    m_AnimatedAnchors.push_back(key);
                    AnimateAnchor(anchor);
                }
            }
        }
    }
    AdvanceAnimatedScenery();
}

void CLightningView::AdvanceAnimatedScenery() {
    const std::vector<uint16_t>& scenery = m_Objects.TypeList(kAnimatedSceneryType);
    std::vector<CAnimatedScenery*> pieces;
    pieces.reserve(scenery.size());
    for (uint16_t index : scenery)
        if (auto* s = dynamic_cast<CAnimatedScenery*>(m_Objects.Get(index))) pieces.push_back(s);
    for (CAnimatedScenery* s : pieces) s->ClearChanged();
    // The pieces seen take turns, from the one after the last served, until
    // the strips that will redraw pass a frame's share.
    uint32_t calls = 0;
    for (size_t k = 0; k < pieces.size() && calls <= kSceneryCallsPerFrame; ++k) {
        m_SceneryTurn = uint32_t((m_SceneryTurn + 1) % pieces.size());
        CAnimatedScenery* s = pieces[m_SceneryTurn];
        if (s->GetCalls() == 0) continue;
        s->AdvanceFrame();
        calls += s->GetCalls();
    }
    for (CAnimatedScenery* s : pieces) s->ClearCalls();
}

// --- Water sparkles -------------------------------------------------------------------------

void CLightningView::LoadSparkleTexture() {
    if (m_SparkleTextureLoaded) g_ResourceTable.ReleaseTexture(m_WaterSparkleTexID);
    m_SparkleTextureLoaded = m_WaterSparkleTexID && g_ResourceTable.LoadTexture(kIsoScriptFile, m_WaterSparkleTexID);
}

const CPackedTexture* CLightningView::SparkleTexture() const {
    return m_WaterSparkleTexID ? g_ResourceTable.FindByID(m_WaterSparkleTexID) : nullptr;
}

void CLightningView::ClearSparkles() {
    for (WaterSparkle& s : m_Sparkles) s = {0, 0, 0, kSparkleFree};
}

bool CLightningView::IsWaterAt(int32_t x, int32_t y) {
    IsoTile tile;
    if (!PixelToTile(x, y, &tile)) return false;
    const uint32_t* cell = CellAt(kLayerGround, tile.col, tile.row);
    CStdObj* ground = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    return ground && ground->GetType() == kTypeWater;
}

void CLightningView::InvalidateSparkle(const WaterSparkle& s, const CPackedTexture* texture) {
    int frameTexture = 0;
    FrameRect f{};
    if (!texture || !texture->GetFrame(s.frame, &frameTexture, f)) return;
    const int32_t x = s.x - m_ScrollX + GetX(), y = s.y - m_ScrollY + GetY();
    InvalidateScreenRect(Rect{x, y, x + f.width, y + f.height});
}

void CLightningView::UpdateSparkles() {
    // Before a place is shown there is no map to take a point of.
    if (!HasMap() || m_MapPixelWidth <= 0 || m_MapPixelHeight <= 0) return;
    const CPackedTexture* texture = SparkleTexture();
    const int frames = texture ? std::min(texture->GetFrameCount(), int(kSparkleFree)) : 0;
    const uint32_t now = GetGameClock();
    for (WaterSparkle& s : m_Sparkles) {
        if (int32_t(now - s.nextTime) < 0) continue;
        if (s.frame == kSparkleFree) {
            // Land takes no glint: the record tries another point next time.
            s.x = InterfaceRand().Next() % m_MapPixelWidth;
            s.y = InterfaceRand().Next() % m_MapPixelHeight;
            if (frames > 0 && IsWaterAt(s.x, s.y)) {
                s.frame = 0;
                InvalidateSparkle(s, texture);
            }
            s.nextTime = now + kSparkleStep;
            continue;
        }
        InvalidateSparkle(s, texture);
        // From its previous time, so a late glint catches up a frame an update.
        s.nextTime += kSparkleStep;
        if (++s.frame >= frames) {
            s.frame = kSparkleFree;
            continue;
        }
        InvalidateSparkle(s, texture);
    }
}

void CLightningView::DrawSparkles() {
    const CPackedTexture* texture = SparkleTexture();
    if (!texture) return;
    const int source = rdx_SetRenderSource(texture->GetTexture());
    for (const WaterSparkle& s : m_Sparkles) {
        int frameTexture = 0;
        FrameRect f{};
        if (s.frame == kSparkleFree || !texture->GetFrame(s.frame, &frameTexture, f)) continue;
        rdx_SetRenderSource(frameTexture);
        rdx_DrawBitmapRect(f.x, f.y, s.x - m_ScrollX + GetX(), s.y - m_ScrollY + GetY(), f.width, f.height);
    }
    rdx_SetRenderSource(source);
}

// --- The frame ------------------------------------------------------------------------------

void CLightningView::Draw(RenderTarget, Point3 origin) {
    const int32_t left = GetX(), top = GetY(), right = left + GetWidth(), bottom = top + GetHeight();
    const RdxRect area{left + origin.x, top + origin.y, right + origin.x, bottom + origin.y};
    if (!IsVisible() || !m_GridUsable || !HasMap() || !rdx_IsRectInClippingRegion(&area)) return;

    // The frame's dirty region, less every open parchment and everything
    // outside the view: no pass draws there.
    if (!m_Clipper) m_Clipper = rdx_GetRectClipper();
    const int frameClipper = GetScreenClipper();
    const int clipMode = rdx_Get2dClippingMode();
    const int previousClipper = rdx_SetActiveClipper(m_Clipper);
    // The ripples refract the back buffer in place: they may only run over
    // water this frame has drawn anew, so a frame that redraws any of the
    // stirred water redraws (and hands on to the screen) all of it, and a
    // frame that redraws none leaves it as the screen shows it.
    bool stirredWaterDrawn = true;
    if (frameClipper && (clipMode & kRdxClipRegion)) {
        stirredWaterDrawn = m_WaterEnabled && m_Water.AddActiveRectsIfTouched(frameClipper, 0, 0, ViewRect());
        rdx_CopyClipper(m_Clipper, frameClipper);
    } else {
        // A frame drawn whole has no dirty region to start from.
        rdx_ResetClipper();
        rdx_AddClipRect_4i(left, top, right, bottom);
    }
    rdx_Set2dClippingMode(clipMode | kRdxClipRegion);
    CParchmentBase::ExcludeAllFromClip();
    rdx_SubClipRect_4i(-kFar, -kFar, kFar, top);
    rdx_SubClipRect_4i(right, top, kFar, kFar);
    rdx_SubClipRect_4i(-kFar, bottom, right, kFar);
    rdx_SubClipRect_4i(-kFar, top, left, bottom);
    const uint32_t colour = rdx_GetConstantColor();

    DrawGround();
    if (m_RenderBuffer && m_RenderBuffer->BeginBlit(kRdxBackBufferTexture)) {
        rdx_SetConstantColor(kUntinted);
        m_RenderBuffer->Blit(left, top, 0, 0, GetWidth(), GetHeight());
        m_RenderBuffer->EndBlit();
    }
    if (m_SparklesOn) DrawSparkles();
    if (!m_SiteOverlay.empty())
        DrawSiteOverlay();
    else if (m_DrawDetails)
        DrawShadows();
    if (m_WaterEnabled) {
        rdx_SetConstantColor(kUntinted);
        DrawShipHulls();
        // Without the back buffer's pixels this frame's water stays unstirred.
        RdxLockInfo lock{};
        if (stirredWaterDrawn && rdx_LockTexture(kRdxBackBufferTexture, &lock, kRdxLockRead | kRdxLockWrite)) {
            RenderWaterRipples(lock);
            rdx_UnlockTexture(kRdxBackBufferTexture);
        }
    }
    DrawLateCreatures();
    DrawShipTargetArrows();
    m_FogLaysStripsWhole = FogLaysStripsWhole();
    DrawObjects();
    DrawShipFlags();
    DrawTowerFlags(m_FlagColour);
    rdx_SetConstantColor(kBirdShadowColour);
    if (m_AmbientEnabled) DrawBirdShadows();
    DrawWeatherOverlay();
    m_FogLaysStripsWhole = false;
    DrawFlagsUnderFog();
    rdx_SetConstantColor(kUntinted);
    if (m_AmbientEnabled && m_DrawDetails) DrawBirds();
    rdx_SetConstantColor(kUntinted);
    if (m_WeatherEnabled) DrawWeatherParticles();
    DrawShipStateOverlays();
    const int32_t towns = int32_t(TownCount());
    if (m_Town >= towns) DrawTowerTargetMarkers();
    if (m_Town > towns && IsBattleShown()) {
        DrawShownBattle();
        DrawBattleOverlays();
    }
    DrawSpeechBoxes();
    DrawShipNameLabels();
    DrawWarningSigns();
    if (m_DragState > 1) DrawDragRect();
    // The building being placed shows over everything else.
    if (m_PlacementMode)
        if (CStdObj* preview = m_Objects.Get(m_PlacementObject))
            preview->DrawTinted(m_PlacementPos[0], m_PlacementPos[1], m_PlacementColour);
    m_PlacementPosDrawn[0] = m_PlacementPos[0];
    m_PlacementPosDrawn[1] = m_PlacementPos[1];

    rdx_SetConstantColor(colour);
    rdx_Set2dClippingMode(clipMode);
    rdx_SetActiveClipper(previousClipper);
}

void CLightningView::DrawDragRect() {
    const int32_t l = std::min(m_DragRect.left, m_DragRect.right) - m_ScrollX;
    const int32_t r = std::max(m_DragRect.left, m_DragRect.right) - m_ScrollX;
    const int32_t t = std::min(m_DragRect.top, m_DragRect.bottom) - m_ScrollY;
    const int32_t b = std::max(m_DragRect.top, m_DragRect.bottom) - m_ScrollY;
    const int blend = rdx_SetBlendMode(kRdxBlendAdd);
    rdx_SetConstantColor(kDragRectColour);
    rdx_FillSolidRect(l, t, 1, b - t + 1);
    rdx_FillSolidRect(l, t, r - l + 1, 1);
    rdx_FillSolidRect(r, t, 1, b - t + 1);
    rdx_FillSolidRect(l, b, r - l + 1, 1);
    rdx_SetBlendMode(blend);
}

// --- What the other figures of the view draw ---------------------------------------------------

void CLightningView::DrawShipHulls() {
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) s->DrawHull();
}
void CLightningView::RenderWaterRipples(const RdxLockInfo& backBuffer) {
    // The ripples read and write four-byte pixels over the whole field; a
    // buffer of another form or smaller than the field (a mode switch on the
    // way) is left as drawn.
    if (!backBuffer.pixels || backBuffer.bitsPerPixel != 32 || backBuffer.width < m_Water.Width() ||
        backBuffer.height < m_Water.Height())
        return;
    m_Water.Render(static_cast<uint8_t*>(backBuffer.pixels), 0, 0, ViewRect(), backBuffer.pitch);
}
void CLightningView::DrawShipTargetArrows() {
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) s->DrawTargetArrow();
}
void CLightningView::DrawShipFlags() {
    // Each flag flies in its ship's colour; the towers' flags after them in
    // the view's own.
    const uint32_t own = m_FlagColour;
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip())
        if (CCreature* flag = s->GetFlag()) {
            m_FlagColour = s->GetOwnerColour();
            flag->Draw(0);
        }
    m_FlagColour = own;
}
void CLightningView::DrawTowerFlags(uint32_t colour) {
    const uint32_t own = m_FlagColour;
    m_FlagColour = colour;
    for (CTowerObject* t = CTowerObject::FirstTower(); t; t = t->NextTower()) t->DrawFlag();
    m_FlagColour = own;
}
void CLightningView::DrawBirdShadows() {
    for (CCreature* bird : m_Birds)
        if (bird) bird->DrawShadow(0);
}
void CLightningView::DrawBirds() {
    // Birds fly in the weather's light.
    rdx_SetConstantColor(m_Tint | 0xFF000000);
    for (CCreature* bird : m_Birds)
        if (bird) bird->Draw(0);
}
void CLightningView::DrawWeatherParticles() {
    for (uint32_t i = 0; i < m_WeatherActive; ++i)
        if (m_Weather[i]) m_Weather[i]->Draw(0);
}
void CLightningView::DrawShipStateOverlays() {
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) s->DrawStateOverlay();
}
void CLightningView::DrawTowerTargetMarkers() {
    for (CTowerObject* t = CTowerObject::FirstTower(); t; t = t->NextTower()) t->DrawTargetMarker();
}
void CLightningView::DrawBattleOverlays() {
    // TODO: the shown battle draws its markers over the harbour.
}
void CLightningView::DrawShipNameLabels() {
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) s->DrawNameLabel();
}
void CLightningView::DrawWarningSigns() {
    if (const auto drawAll = GetWarningSignSteps().drawAll) drawAll(*this);
}

void CLightningView::DrawBuildingPicture(uint8_t row, uint8_t col, int x, int y) {
    // The town's records run the grid the other way round: a building's row
    // is the view's column.
    const uint32_t* cell = CellAt(kLayerObjects, int32_t(row) + m_GridOriginX, int32_t(col) + m_GridOriginY);
    CStdObj* obj = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    const CStdObjData* d = obj ? obj->GetData() : nullptr;
    if (!d || d->strips.empty() || !d->mainTexture) return;
    // Its strips lie side by side in the object's picture: drawn whole and
    // untinted, centred on x with the top at y.
    const uint32_t old = rdx_GetConstantColor();
    rdx_SetConstantColor(0xFFFFFFFF);
    rdx_SetRenderSource(d->mainTexture);
    rdx_DrawBitmapRect(d->sourceX, d->sourceY, x - d->width / 2, y, d->width, d->height);
    rdx_SetConstantColor(old);
}

} // namespace velmora
