/*
 * Makes a small picture of the town, two pixels to a tile, and draws it with the view's frame, an
 * optional site overlay and a dot for each ship. Rebuild paints the picture from the view's cells
 * and may shrink it to the panel; m_MapW and m_MapH then give the picture's size, while m_Cols and
 * m_Rows still count tiles. The frame, the dots and the mouse all convert between the two, so
 * these four must change together. Update follows the view's scrolling and runs the blinking of
 * selected ships, and a press or drag scrolls the view in turn.
 */
#include "townview/TownMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "platform/rdxcore/RdxApi.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"

#include <algorithm>

namespace velmora {

namespace {

// All of these are opaque and therefore non-zero, which matters because GetTileColour returns 0
// for a tile that paints nothing.
constexpr uint32_t kForest = 0xFF004841, kWater = 0xFF226192, kStreet = 0xFFAB9F8C, kTownHall = 0xFF1C5D19;
constexpr uint32_t kReefAway = 0xFF828282, kShoalAway = 0xFFFFFF00, kGrass = 0xFF5A832D;
constexpr uint32_t kType44 = 0xFF0A0099, kType45 = 0xFF930012;
constexpr uint32_t kNobody = 0xFF39342D, kOurs = 0xFF0A0099, kComputer = 0xFFFFFFFF, kRival = 0xFF93000A;
constexpr uint32_t kFrameColour = 0xFF646464;
constexpr uint8_t kSeeThrough = 15;
constexpr uint32_t kBlinkMs = 35;

std::array<uint8_t, 256> MakeShadeTable() {
    // The ground's shades pressed into the middle range, so the map's own
    // colours stay readable under them.
    std::array<uint8_t, 256> t{};
    // The results lie between 86 and 172. ShadeByGround divides by 128, so a colour is scaled by
    // about 0.67 at the least and 1.34 at the most.
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(i <= 92 ? 93 - i / 13 : i <= 152 ? i : 153 + i / 13);
    return t;
}
const std::array<uint8_t, 256> kShade = MakeShadeTable();

bool IsOwnedBuilding(uint8_t type) { return type == 42 || type == 51 || type == 80 || type == 81 || (type >= 83 && type <= 105); }

bool IsForest(uint8_t type) {
    return type <= 11 || type == 21 || type == 22 || type == 27 || type == 41 || (type >= 46 && type <= 49) || type == 55 ||
           type == 82;
}

// The pitch counts bytes, so the row is found before the cast to pixels. Coordinates outside the
// texture are dropped, and a negative one turned unsigned is far too large and drops out as well.
void PutPixel(uint8_t* base, int32_t pitch, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t colour) {
    if (x < w && y < h) reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(pitch))[x] = colour;
}

} // namespace

uint8_t CTownMap::Shade(uint8_t value) { return kShade[value]; }

CTownMap::CTownMap() : CDrawable("CTownMap") {}
CTownMap::CTownMap(const std::string& className) : CDrawable(className.c_str()) {}
CTownMap::~CTownMap() { FreeTextures(); }

// Looked up on every call instead of being kept, and null when no such window is found, so callers
// test it.
CLightningView* CTownMap::View() const { return FindWindow<CLightningView>(); }

// There is no file to read: the picture comes from Rebuild.
bool CTownMap::Load(std::string, int) { return true; }

void CTownMap::FreeTextures() {
    if (m_Texture) rdx_FreeMemoryTexture(m_Texture);
    if (m_Overlay) rdx_FreeMemoryTexture(m_Overlay);
    m_Texture = m_Overlay = 0;
}

void CTownMap::Reset() {
    FreeTextures();
    m_MapLeft = m_MapTop = 0;
    m_MapW = m_MapH = 0;
    // A bottom above the top means no frame; InvalidateFrame and Draw both test for it.
    m_Frame = {0, 0, 0, -1};
    m_Dragging = 0;
    m_Cols = m_Rows = 0;
    m_NextBlink = 0;
    CDrawable::Reset();
    m_BlinkLevel = 0;
    m_BlinkStep = 30;
}

// --- Building the picture ---------------------------------------------------------------

uint32_t CTownMap::GetTileColour(int layer, int32_t col, int32_t row) const {
    CLightningView* view = View();
    const uint32_t* cell = view ? view->CellAt(layer, col, row) : nullptr;
    // Cell index 0 means no object. The result 0 leaves the pixel as the layer below painted it.
    CStdObj* obj = cell && CellIndex(*cell) ? view->GetObjects().Get(CellIndex(*cell)) : nullptr;
    if (!obj) return 0;
    const uint8_t type = obj->GetType();
    const CGameState* state = view->GetGameState();
    // The town number is tested for a negative value first, as the cast to unsigned would hide it.
    const bool town = state && view->GetTown() >= 0 && uint32_t(view->GetTown()) < state->world.GetTownCount();
    if (IsForest(type)) return kForest;
    switch (type) {
    case 14: return kWater;
    // Paints nothing, so the ground stays visible under an object of this type.
    case kSeeThrough: return 0;
    case 16:
    case 23:
    case 24: return kStreet;
    // This type and the next look like plain water while a valid town is shown and get colours of
    // their own otherwise.
    case 18: return town ? kWater : kReefAway;
    case 19: return town ? kWater : kShoalAway;
    case 20: return kTownHall;
    case 44: return kType44;
    case 45: return kType45;
    default: break;
    }
    if (!IsOwnedBuilding(type)) return kGrass;
    // The owner sits in the top byte of the creature layer's cell, whichever layer is being
    // painted: 0x03001234 belongs to owner 3. Without a cell 0xFF is looked up instead, and an
    // owner with no merchant gets kNobody.
    const uint32_t* owned = view->CellAt(kLayerCreatures, col, row);
    const uint16_t owner = owned ? uint16_t(*owned >> 24) : 0xFF;
    const CMerchant* merchant = state ? state->world.GetMerchant(owner) : nullptr;
    if (!merchant) return kNobody;
    // Tested before IsComputer, so the local player's buildings keep their colour whoever plays
    // them.
    if (owner == view->GetLocalPlayer()) return kOurs;
    return merchant->IsComputer() ? kComputer : kRival;
}

void CTownMap::DrawLayer(int layer) {
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(m_Texture, &lock, kRdxLockRead | kRdxLockWrite));
    if (!base) return;
    const auto w = uint32_t(lock.width), h = uint32_t(lock.height);
    // With 3 columns a row is 7 pixels wide. Even rows put their tiles at 0-1, 2-3 and 4-5 and
    // repeat the last one at 6; odd rows repeat the first one at 0 and put the tiles at 1-2, 3-4
    // and 5-6.
    for (int32_t r = 0; r < m_Rows; ++r) {
        uint32_t x = 0;
        // Odd rows lie half a tile to the right: their first pixel is their
        // first cell's.
        if (r & 1) {
            if (const uint32_t c = GetTileColour(layer, 0, r)) PutPixel(base, lock.pitch, w, h, 0, uint32_t(r), c);
            x = 1;
        }
        for (int32_t col = 0; col < m_Cols; ++col, x += 2)
            if (const uint32_t c = GetTileColour(layer, col, r)) {
                PutPixel(base, lock.pitch, w, h, x, uint32_t(r), c);
                PutPixel(base, lock.pitch, w, h, x + 1, uint32_t(r), c);
            }
        // The loop has left x at 2 * m_Cols, the one pixel an even row still lacks.
        if (!(r & 1))
            if (const uint32_t c = GetTileColour(layer, m_Cols - 1, r)) PutPixel(base, lock.pitch, w, h, x, uint32_t(r), c);
    }
    rdx_UnlockTexture(m_Texture);
}

void CTownMap::ShadeByGround() {
    // Without a ground texture the flat colours simply stay; the map is still usable.
    CLightningView* view = View();
    const int ground = view ? view->GetGroundTexture() : 0;
    RdxTextureInfo info{};
    if (!ground || !rdx_GetTextureInfo(ground, &info) || info.width <= 0 || info.height <= 0) return;
    // The ground picture shrunk to the map, its brightness pressed through
    // the shade table and laid over the ground layer's colours.
    const int temp = rdx_CreateMemoryTexture(int(m_MapW), int(m_MapH), kRdxFormatArgb32);
    if (!temp) return;
    // Clipping, colour, target and source are shared by all drawing, so each old value is kept and
    // put back after the stretch. Clipping is off because the target is the small texture, not the
    // screen.
    const int mode = rdx_Set2dClippingMode(0);
    const uint32_t colour = rdx_SetConstantColor(0xFFFFFFFF);
    const int dest = rdx_SetRenderDest(temp);
    const int source = rdx_SetRenderSource(ground);
    // The ground texture's own flags are cleared for this one stretch and restored right after it,
    // since the view owns that texture.
    const unsigned flags = rdx_ChangeTextureFlags(ground, 0);
    rdx_StretchBitmapRect(0, 0, 0, 0, info.width, info.height, int(m_MapW), int(m_MapH));
    rdx_ChangeTextureFlags(ground, flags);
    rdx_SetRenderSource(source);
    rdx_SetRenderDest(dest);
    rdx_SetConstantColor(colour);
    rdx_Set2dClippingMode(mode);
    RdxLockInfo shades{}, map{};
    const auto* s = static_cast<const uint8_t*>(rdx_LockTexture(temp, &shades, kRdxLockRead));
    // The map is locked only once the shades are, and each unlock below depends on its own lock
    // having worked.
    auto* m = s ? static_cast<uint8_t*>(rdx_LockTexture(m_Texture, &map, kRdxLockRead | kRdxLockWrite)) : nullptr;
    if (m) {
        const int32_t w = std::min(shades.width, map.width), h = std::min(shades.height, map.height);
        for (int32_t y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(s + size_t(y) * size_t(shades.pitch));
            auto* to = reinterpret_cast<uint32_t*>(m + size_t(y) * size_t(map.pitch));
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t g = from[x];
                // The plain average of red, green and blue picks the shade. Ground of 200 gives
                // 153 + 15 = 168, so a map channel of 90 becomes 90 * 168 / 128 = 118, and one of
                // 200 would reach 262 and is held at 255.
                const uint32_t shade = kShade[((g >> 16 & 0xFF) + (g >> 8 & 0xFF) + (g & 0xFF)) / 3];
                // The map's alpha is carried over unchanged; only the three colour bytes are
                // scaled.
                uint32_t out = to[x] & 0xFF000000;
                for (int c = 0; c < 3; ++c)
                    out |= std::min<uint32_t>(((to[x] >> (8 * c)) & 0xFF) * shade / 128, 255) << (8 * c);
                to[x] = out;
            }
        }
        rdx_UnlockTexture(m_Texture);
    }
    if (s) rdx_UnlockTexture(temp);
    rdx_FreeMemoryTexture(temp);
}

void CTownMap::ShrinkToPanel() {
    const auto panelW = uint32_t(std::max(GetWidth(), 0)), panelH = uint32_t(std::max(GetHeight(), 0));
    // A picture too large in one direction takes the panel's size in both, so its proportions may
    // change. One that fits is left alone and centred by SetPos3.
    if (!panelW || !panelH || (panelW >= m_MapW && panelH >= m_MapH)) return;
    const int small = rdx_CreateMemoryTexture(int(panelW), int(panelH), kRdxFormatArgb32);
    // On failure the full-size picture stays in use with its old size, and Draw clips it to the
    // panel.
    if (!small) return;
    const int mode = rdx_Set2dClippingMode(0);
    const int dest = rdx_SetRenderDest(small);
    const int source = rdx_SetRenderSource(m_Texture);
    rdx_StretchBitmapRect(0, 0, 0, 0, int(m_MapW), int(m_MapH), int(panelW), int(panelH));
    rdx_SetRenderSource(source);
    rdx_SetRenderDest(dest);
    rdx_Set2dClippingMode(mode);
    rdx_FreeMemoryTexture(m_Texture);
    m_Texture = small;
    // The size has to follow the texture, since every conversion between tiles and pixels uses it.
    m_MapW = panelW;
    m_MapH = panelH;
}

void CTownMap::Rebuild() {
    if (m_Texture) rdx_FreeMemoryTexture(m_Texture);
    m_Texture = 0;
    CLightningView* view = View();
    m_Cols = view ? std::max(view->GetMapWidth(), 0) : 0;
    m_Rows = view ? std::max(view->GetMapHeight(), 0) : 0;
    if (!m_Cols || !m_Rows) {
        m_MapW = m_MapH = 0;
        return;
    }
    // The extra pixel makes room for the half-tile shift of the odd rows.
    m_MapW = uint32_t(2 * m_Cols + 1);
    m_MapH = uint32_t(m_Rows);
    m_Texture = rdx_CreateMemoryTexture(int(m_MapW), int(m_MapH), kRdxFormatArgb32);
    if (!m_Texture) return;
    DrawLayer(kLayerGround);
    // Shading comes between the two layers, so only the ground is darkened or lightened and the
    // objects keep their exact colours.
    ShadeByGround();
    DrawLayer(kLayerObjects);
    ShrinkToPanel();
    // The shrunk size is final only now, so the same position is set again to centre the picture
    // and move the frame.
    SetPos3(m_pos);
    g_ScreenList.InvalidateRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

void CTownMap::SetSiteOverlay(const std::vector<uint8_t>* sites) {
    // The old overlay goes first, so a null list, a list of the wrong size or a failed texture all
    // leave the map without one. Rebuild has to come before this call, as the tile counts and the
    // map's size are taken from it.
    if (m_Overlay) rdx_FreeMemoryTexture(m_Overlay);
    m_Overlay = 0;
    g_ScreenList.InvalidateRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
    CLightningView* view = View();
    if (!sites || !view || !m_Cols || !m_Rows || sites->size() != size_t(m_Cols) * size_t(m_Rows)) return;
    // The sites at two pixels a tile like the map, row by row, then shrunk
    // to the map's size.
    const auto w = uint32_t(2 * m_Cols + 1), h = uint32_t(m_Rows);
    int tex = rdx_CreateMemoryTexture(int(w), int(h), kRdxFormatArgb32 | kRdxFlagAlpha);
    RdxLockInfo lock{};
    auto* base = tex ? static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite)) : nullptr;
    if (!base) {
        if (tex) rdx_FreeMemoryTexture(tex);
        return;
    }
    const uint32_t site = view->GetSiteColour();
    for (int32_t r = 0; r < m_Rows; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(r) * size_t(lock.pitch));
        // Clears the whole row to transparent, so tiles that are no site let the map show through.
        std::fill(row, row + w, 0u);
        // The same half-tile shift as in DrawLayer, but the spare pixel at the row's end or start
        // stays empty. In an odd row the last tile ends at 2 * m_Cols, just inside the width.
        uint32_t x = (r & 1) ? 1 : 0;
        for (int32_t c = 0; c < m_Cols; ++c, x += 2)
            if ((*sites)[size_t(r) * size_t(m_Cols) + size_t(c)]) row[x] = row[x + 1] = site;
    }
    rdx_UnlockTexture(tex);
    // They differ only when ShrinkToPanel replaced the picture; otherwise the texture is used as
    // it is.
    if (w != m_MapW || h != m_MapH) {
        const int scaled = rdx_CreateMemoryTexture(int(m_MapW), int(m_MapH), kRdxFormatArgb32 | kRdxFlagAlpha);
        if (scaled) {
            const int mode = rdx_Set2dClippingMode(0);
            const int dest = rdx_SetRenderDest(scaled);
            const int source = rdx_SetRenderSource(tex);
            const int blend = rdx_SetBlendMode(kRdxBlendTexture);
            rdx_StretchBitmapRect(0, 0, 0, 0, int(w), int(h), int(m_MapW), int(m_MapH));
            rdx_SetBlendMode(blend);
            rdx_SetRenderSource(source);
            rdx_SetRenderDest(dest);
            rdx_Set2dClippingMode(mode);
        }
        rdx_FreeMemoryTexture(tex);
        // If the smaller texture could not be made this is 0, and no overlay is drawn.
        tex = scaled;
    }
    m_Overlay = tex;
}

// --- Position, frame and dots -----------------------------------------------------------

bool CTownMap::SetPos(int x, int y, int z) { return SetPos3({x, y, z}); }

bool CTownMap::SetPos3(Point3 pos) {
    const auto panelW = uint32_t(std::max(GetWidth(), 0)), panelH = uint32_t(std::max(GetHeight(), 0));
    // A picture of 161 in a panel of 200 starts 19 pixels in. The test also keeps the unsigned
    // difference from wrapping when the picture is the larger one.
    m_MapLeft = pos.x + (m_MapW < panelW ? int32_t(panelW - m_MapW) / 2 : 0);
    m_MapTop = pos.y + (m_MapH < panelH ? int32_t(panelH - m_MapH) / 2 : 0);
    // Needs the new left and top, which are part of the frame's position.
    UpdateViewFrame();
    return CDrawable::SetPos3(pos);
}

// Marks four strips one pixel wide instead of the whole area, so the picture inside the frame
// isn't redrawn. Right and bottom belong to the frame, hence the added 1.
void CTownMap::InvalidateFrame(const Rect& f) {
    if (f.bottom < f.top) return;
    g_ScreenList.InvalidateRect({f.left, f.top, f.right + 1, f.top + 1});
    g_ScreenList.InvalidateRect({f.left, f.bottom, f.right + 1, f.bottom + 1});
    g_ScreenList.InvalidateRect({f.left, f.top, f.left + 1, f.bottom});
    g_ScreenList.InvalidateRect({f.right, f.top, f.right + 1, f.bottom});
}

void CTownMap::UpdateViewFrame() {
    CLightningView* view = View();
    // A map of one row, or none yet, has no scale.
    if (!view || !m_Cols || m_Rows < 2) return;
    const uint32_t across = uint32_t(2 * m_Cols + 1), down = uint32_t(m_Rows - 1);
    // Column 10 of 100 lies at 10 * 201 * 2 / 201 = 20 on a full-size picture 201 wide, and at
    // 2000 / 201 = 9 on one shrunk to 100. Multiplying before dividing keeps the precision.
    const auto left = int32_t(uint32_t(std::max(view->GetLeftCol(), 0)) * m_MapW * 2 / across) + m_MapLeft;
    const auto top = int32_t(uint32_t(std::max(view->GetTopRow(), 0)) * m_MapH / down) + m_MapTop;
    if (left == m_Frame.left && top == m_Frame.top) return;
    // The old place is marked before m_Frame is overwritten and the new one after it; otherwise
    // the old lines would stay on the screen.
    InvalidateFrame(m_Frame);
    const auto cols = uint32_t(std::max(view->GetVisibleColumns(), 0));
    const auto rows = uint32_t(std::max(view->GetVisibleRows() - 1, 0));
    m_Frame = {left, top, left + int32_t(cols * m_MapW * 2 / across), top + int32_t(rows * m_MapH / down)};
    InvalidateFrame(m_Frame);
}

bool CTownMap::WorldToMap(int32_t worldX, int32_t worldY, Rect& out) const {
    CLightningView* view = View();
    if (!view || !m_Texture || !m_Cols || m_Rows < 2) return false;
    IsoTile tile{};
    if (!view->PixelToTile(worldX, worldY, &tile)) return false;
    const auto col = uint32_t(std::max(tile.col, 0));
    // Odd rows are rounded up to the next even one, 7 to 8, so a dot moves down in steps of two
    // rows.
    const auto row = uint32_t(std::max(tile.row + (tile.row & 1), 0));
    const auto x = int32_t(m_MapW * 2 * col / uint32_t(2 * m_Cols + 1)) + m_MapLeft + 1;
    const auto y = int32_t(m_MapH * row / uint32_t(m_Rows - 1)) + m_MapTop + 1;
    // A dot is 3 pixels square, whatever the scale of the picture.
    out = {x, y, x + 3, y + 3};
    return true;
}

bool CTownMap::WorldToMap(const CHarbourShipFigure& ship, Rect& out) const {
    // The position belongs to the creature side of the object; a ship without it gets no dot.
    const auto* figure = dynamic_cast<const CCreature*>(&ship);
    if (!figure) return false;
    int32_t x = 0, y = 0;
    figure->GetPosition(x, y);
    return WorldToMap(x, y, out);
}

void CTownMap::InvalidateSelectedDots() {
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) {
        Rect dot{};
        // Only selected ships blink, so the other dots needn't be redrawn here.
        if (s->IsSelected() && WorldToMap(*s, dot)) g_ScreenList.InvalidateRect(dot);
    }
}

// --- The drawable -----------------------------------------------------------------------

void CTownMap::Draw(RenderTarget frame, Point3 origin) {
    const RdxRect panel{origin.x + GetX(), origin.y + GetY(), origin.x + GetX() + GetWidth(),
                        origin.y + GetY() + GetHeight()};
    // Leaves before any drawing state is changed, so the saving and restoring below always come in
    // pairs.
    if (!IsVisible() || !m_Texture || !rdx_IsRectInClippingRegion(&panel)) return;
    RdxRect clip{};
    rdx_GetClipRect_r(&clip);
    const int mode = rdx_Set2dClippingMode(kRdxClipRect | kRdxClipRegion);
    // Keeps a picture that could not be shrunk, and frame lines or dots beyond its edge, inside
    // the panel.
    rdx_SetClipRect(panel.left, panel.top, panel.right, panel.bottom);
    const int dest = rdx_SetRenderDest(frame);
    const uint32_t colour = rdx_SetConstantColor(0xFFFFFFFF);
    int source = rdx_SetRenderSource(m_Texture);
    rdx_DrawBitmapRect(0, 0, m_MapLeft, m_MapTop, int(m_MapW), int(m_MapH));
    if (m_Overlay) {
        rdx_SetRenderSource(m_Overlay);
        rdx_DrawBitmapRect(0, 0, m_MapLeft, m_MapTop, int(m_MapW), int(m_MapH));
    }
    rdx_SetRenderSource(source);
    // Added to what is there, the grey lightens the map under the lines instead of covering it.
    const int blend = rdx_SetBlendMode(kRdxBlendAdd);
    rdx_SetConstantColor(kFrameColour);
    const Rect& f = m_Frame;
    if (f.bottom >= f.top) {
        DrawScreenLine(f.left, f.top, f.right, f.top);
        DrawScreenLine(f.right, f.top, f.right, f.bottom);
        DrawScreenLine(f.left, f.bottom, f.right, f.bottom);
        DrawScreenLine(f.left, f.top, f.left, f.bottom);
    }
    // Back to the former blending before the dots, which must show the owner's colour itself.
    rdx_SetBlendMode(blend);
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) {
        Rect dot{};
        if (!WorldToMap(*s, dot)) continue;
        rdx_SetConstantColor(s->GetOwnerColour());
        rdx_FillSolidRect(dot.left, dot.top, dot.Width(), dot.Height());
        if (s->IsSelected()) {
            // A half-transparent grey over the owner's colour: level 30 gives 0x801E1E1E. The
            // colour underneath stays recognisable through the whole blink.
            rdx_SetConstantColor(0x80000000u | uint32_t(m_BlinkLevel) * 0x010101u);
            rdx_FillSolidRect(dot.left, dot.top, dot.Width(), dot.Height());
        }
    }
    rdx_SetConstantColor(colour);
    rdx_SetRenderDest(dest);
    rdx_SetClipRect_r(&clip);
    rdx_Set2dClippingMode(mode);
}

void CTownMap::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (CParchmentBase::IsAnyOpen()) return;
    if (event == kMouseLeftUp) {
        m_Dragging = 0;
        return;
    }
    // A move counts only after a press on the map has set m_Dragging.
    if (event != kMouseLeftDown && !(event == kMouseMove && m_Dragging)) return;
    CLightningView* view = View();
    if (!view || !m_MapW || !m_MapH || !m_Cols || m_Rows < 2) return;
    // Turns UpdateViewFrame's scale round. On a picture shrunk from 201 to 100 pixels, x 41 gives
    // 20 * 201 / 100 = column 40. The 64-bit product can't overflow.
    const int32_t col = int32_t(int64_t((point.x - m_MapLeft) / 2) * (2 * m_Cols + 1) / int64_t(m_MapW));
    const int32_t row = int32_t(int64_t(point.y - m_MapTop) * (m_Rows - 1) / int64_t(m_MapH));
    // Puts the clicked tile in the middle: column 40 with 20 visible scrolls to 30. Near the left
    // or top edge the values passed on can be negative.
    view->ScrollTo(col - view->GetVisibleColumns() / 2, row - view->GetVisibleRows() / 2);
    m_Dragging = 1;
}

bool CTownMap::ClearKeyFocus() {
    // A drag ends with the focus, even if the button's release never arrives here.
    m_Dragging = 0;
    return CDrawable::ClearKeyFocus();
}

bool CTownMap::SetVisible(bool visible) {
    // Marks the area only when the map goes from hidden to shown.
    if (visible && !IsVisible()) g_ScreenList.InvalidateRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
    return CDrawable::SetVisible(visible);
}

// Requests through this method are ignored; the map marks its own areas in g_ScreenList directly.
void CTownMap::InvalidateRect(const Rect&) {}

void CTownMap::Update() {
    UpdateViewFrame();
    const uint32_t now = GetGameClock();
    // The signed difference still orders the two times correctly when the 32-bit clock wraps.
    if (int32_t(now - m_NextBlink) < 0) return;
    m_NextBlink += kBlinkMs;
    // Normally the next step is due 35 after the last due time, which keeps the rhythm even. After
    // a long gap, say due at 1000 and now 1200, 1035 is already past, so the count restarts at
    // 1200 instead of catching up.
    if (int32_t(m_NextBlink - now) < 0) m_NextBlink = now;
    // The level climbs 0, 30 and so on to 240, is held at 255, then falls by 30 to 15 and is held
    // at 0. That makes 18 steps, or 630 ms, for a full blink.
    const int level = m_BlinkLevel + m_BlinkStep;
    if (level >= 256) {
        m_BlinkLevel = 255;
        m_BlinkStep = int8_t(-m_BlinkStep);
    } else if (level < 0) {
        m_BlinkLevel = 0;
        m_BlinkStep = int8_t(-m_BlinkStep);
    } else {
        m_BlinkLevel = uint8_t(level);
    }
    InvalidateSelectedDots();
}

} // namespace velmora
