// The town view's frame: scrolling by keys and screen edges, the church
// bells, the water's catch-up, and the many steps of what lives in the view;
// the scroll that moves the picture on the screen instead of redrawing it;
// the detail settings, tooltips, size and the figures drawn last.
#include "townview/BuildingObjects.h"
#include "townview/HarbourShipFigure.h"
#include "townview/HarbourTraffic.h"
#include "townview/SceneryObjects.h"
#include "townview/LightningView.h"

#include "battles/TownGuard.h"
#include "townview/TownMap.h"
#include "townview/StdObj.h"

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResStrings.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "sim/GameState.h"
#include "townview/StdObj.h"

#include "world/Random.h"
#include "world/Town.h"

#include <algorithm>
#include <span>
#include <utility>

namespace velmora {

namespace {

// The most scroll steps one frame catches up; later lag is skipped.
constexpr uint32_t kMaxScrollSteps = 5;
// Later lag is dropped here as well: UpdateWater moves its clock over the whole time that passed,
// whatever number of steps it runs.
constexpr uint32_t kMaxWaterSteps = 5;
// Below this many milliseconds a tick the ships move fast enough that their
// wakes are stirred twice as wide.
constexpr uint32_t kDoubleWakeMs = 200;
// The key that opens the harbour trade of the shown town.
constexpr int kHarbourTradeKey = 'H';
constexpr int kTooltipNone = 40000;
constexpr int kTooltipFirstType = 30000;
// The one-shot animations' class, drawn after the other late figures.
constexpr uint8_t kOneShotClass = 18;

// Rectangles that do not meet give one whose left lies past its right, or top past its bottom, so
// the result must be tested with IsEmpty before it is used.
Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Rect Offset(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

int Rand() { return InterfaceRand().Next(); }
constexpr uint8_t kSnowflakeType = 33;

} // namespace

// The columns are the parameters of SetViewParams in its order: 0 animated objects, 1 details, 2
// the scroll buffer, 4 water and ship damage, 5 birds and animals, 6 the wall fade. Water thus
// starts with the third row.
const uint8_t CLightningView::kDetailRows[4][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 1, 0},
    {1, 1, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1},
};

// Numbers from 128 up are other places. Code that also wants the town of such a place masks m_Town
// with 0x7F instead of asking here.
bool CLightningView::IsTownShown() const { return m_Town >= 0 && m_Town < 128; }

// --- The frame ----------------------------------------------------------------------

void CLightningView::Update() {
    if (!IsVisible()) {
        // A hidden view rings no more strokes.
        m_ChurchStrokes = 0;
        // The pointer is cleared once the sample has ended and the sound manager has let go of it,
        // so the following hidden frames find nothing to stop.
        if (m_ChurchSample) {
            AIL_end_sample(m_ChurchSample);
            if (g_SoundManager) g_SoundManager->ForgetSample(m_ChurchSample);
            m_ChurchSample = nullptr;
        }
        return;
    }
    // Read once, so that scrolling and water measure this frame from the same moment.
    const uint32_t now = GetGameClock();
    UpdateTownState();
    UpdateFlagColour();
    UpdateWindFromBattle();
    JoinPendingStreets();
    RingChurchBells();
    RefreshSiteOverlay();
    if (m_RedrawPending && m_UseScrollBuffer) m_RedrawPending = 0;
    if (m_TownMapDirty) {
        RebuildTownMap();
        m_TownMapDirty = 0;
    }
    // The order matters from here on: scrolling moves the row and column, ApplyScroll compares
    // them with the position drawn last and sets the pixel deltas, and the wall effect, overlays
    // and weather use those deltas in the same frame.
    UpdateScrolling(now);
    UpdateSounds();
    ApplyScroll();
    CMauer::UpdateEffect(m_ScrollDeltaX, m_ScrollDeltaY);
    // Must follow ApplyScroll. Recorded earlier, the drawn position would equal the new one and no
    // scroll would be seen.
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    if (m_DragState) m_PrevDragRect = m_DragRect;
    if (m_BattleOrderDrag && IsBattleShown()) {
        // An open parchment ends the drag: the order below still goes out once with 0, and the
        // next frame no longer comes in here.
        m_BattleOrderDrag = CParchmentBase::IsAnyOpen() ? 0 : 1;
        // The battle's point under the mouse, on its square coordinates.
        const int32_t viewY = GetY(), viewW = GetWidth();
        const int32_t x = m_ScrollX + std::min(g_MouseX, viewW - 1);
        // Stretches the flattened tile height to the tile width, with the mouse held below the
        // view's top. With a tile 64 wide and 31 high the factor is 64 / 32, so a point 100 pixels
        // down lies at 200.
        const auto y = int32_t(uint32_t(m_ScrollY - viewY + std::max(g_MouseY, viewY)) * uint32_t(m_Shape.tileW) /
                               uint32_t(m_Shape.tileH + 1));
        OrderBattleMove(x, y, m_BattleOrderDrag);
    }
    if (IsTownShown()) UpdateStatusIcons();
    UpdateWeatherTint(m_WeatherOption < 3);
    UpdateWater(now);
    SpawnOfficial();
    UpdatePopulation();
    UpdateWaterAnimations();
    AnimateVisibleObjects();
    StartBuildingSounds();
    m_Creatures.UpdateAll();
    UpdateWeather();
    UpdateProductionMarkers();
    UpdateSpeech();
    if (IsTownShown())
        UpdateHarbourTraffic();
    else if (IsBattleShown())
        UpdateShownBattle();
    else if (m_BattleSprites.LiveCount() > 0)
        m_BattleSprites.Clear(); // the battle ended while shown
    if (!IsTownShown()) StepTowerTargetMarkers();
    SyncHarbourShips();
    if (m_SparklesOn) UpdateSparkles();
    // The key state is cleared after opening, so holding the key does not open the trade again on
    // the next frame.
    if (QueryKey(kHarbourTradeKey) && !CParchmentBase::IsAnyOpen() && IsTownShown()) {
        OpenHarbourTrade();
        g_KeyState[kHarbourTradeKey] = 0;
    }
    if (IsTownShown()) UpdateBesiegingArmy();
}

void CLightningView::UpdateScrolling(uint32_t now) {
    // While a text box has the focus the arrow keys belong to it. A delay of zero or less switches
    // scrolling off and is also kept away from the division below.
    if (CKestrelEditBox::s_hasFocus || now < m_NextScrollTime || m_ScrollDelay <= 0) return;
    const uint32_t delay = uint32_t(m_ScrollDelay);
    // Counts the intervals that have come due. With a delay of 40, due at 1000 and now 1090, that
    // is 90 / 40 + 1 = 3, and the next is due at 1120. The clock moves on before the cap, so
    // surplus lag is forgotten.
    uint32_t steps = (now - m_NextScrollTime) / delay + 1;
    m_NextScrollTime += steps * delay;
    steps = std::min(steps, kMaxScrollSteps);
    if (CParchmentBase::IsAnyOpen()) {
        // Presses made while a parchment is open are dropped, not saved up.
        for (int key : {kVkUp, kVkRight, kVkDown, kVkLeft}) g_KeyState[key] = 0;
        return;
    }
    if (IsTownMapDragged()) return;
    bool up = QueryKey(kVkUp), right = QueryKey(kVkRight), down = QueryKey(kVkDown), left = QueryKey(kVkLeft);
    // Opposite keys cancel each other. If no key is left after that, the mouse at the screen edge
    // may decide.
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    // A pointer in the black bars beside the picture sits clamped on its
    // edge, but the player put it away from the town, not against the edge.
    if (!up && !down && !left && !right && !g_MouseOutsidePicture) {
        up = g_MouseY <= 1;
        left = g_MouseX <= 1;
        down = g_MouseY >= g_ScreenHeight - 1;
        right = g_MouseX >= g_ScreenWidth - 1;
    }
    if (!up && !down && !left && !right) {
        // Resting owes no scrolling: the next hold moves on its first
        // frame and then at the steady pace.
        m_NextScrollTime = now;
        return;
    }
    // ScrollStep checks the map's border on every call, so one direction can stop there while the
    // other goes on.
    for (uint32_t i = 0; i < steps + 1; ++i) {
        if (up) ScrollStep(kDirUp);
        if (down) ScrollStep(kDirDown);
        if (right) ScrollStep(kDirRight);
        if (left) ScrollStep(kDirLeft);
    }
    // The preview keeps its tile relative to the view, so after a scroll it stands on other ground
    // and has to be judged again.
    if (m_PlacementObject) {
        m_PlacementColour = PlacementAllowed(m_LeftCol + m_PlacementTile.col, m_TopRow + m_PlacementTile.row) ? 0xB4FFFFFF : 0xFF808080;
    }
    // The mouse may have rested while the ground moved under it, so the rectangle is worked out
    // anew from the same screen point.
    if (m_DragState) UpdateDragRect(Point3{g_MouseX, g_MouseY, 0});
}

// Rows move by two and columns by one, so scrolling never changes whether m_TopRow is odd or even.
// At the map's border it returns before the view is invalidated, and nothing is redrawn in vain.
void CLightningView::ScrollStep(uint8_t dir) {
    const uint32_t rows = uint32_t(GetVisibleRows()), columns = uint32_t(GetVisibleColumns());
    switch (dir) {
    case kDirUp:
        if (uint32_t(m_TopRow) <= 1) return;
        m_TopRow -= 2;
        break;
    case kDirRight:
        if (uint32_t(m_LeftCol) >= uint32_t(m_MapWidth) - columns) return;
        m_LeftCol += 1;
        break;
    case kDirDown:
        // Leaves room for a step of two. With 200 map rows and 40 visible, row 158 may still move
        // to 160, where the last row shows; from 159 on it stops.
        if (uint32_t(m_TopRow) >= uint32_t(m_MapHeight) - rows - 1) return;
        m_TopRow += 2;
        break;
    case kDirLeft:
        if (m_LeftCol == 0) return;
        m_LeftCol -= 1;
        break;
    default:
        return;
    }
    UpdateScrollPixels();
    InvalidateView();
}

// Runs the water steps due since m_WaterTime. In a town a step lasts a sixth of a game tick but at
// least 20 ms, elsewhere 40 ms, so the water quickens with the game speed.
void CLightningView::UpdateWater(uint32_t now) {
    if (!m_WaterEnabled) return;
    m_WaterStep = IsTownShown() ? std::max<uint32_t>(20, m_MsPerTick / 6) : 40;
    if (now <= m_WaterTime + m_WaterStep) return;
    // The steps due in 65536ths. After 100 ms at 40 ms a step f stands for 2.5: two steps run, the
    // clock moves on by 80 ms and the remaining 20 ms count next time.
    const uint64_t f = (uint64_t(now - m_WaterTime) << 16) / m_WaterStep;
    m_WaterTime += m_WaterStep * uint32_t(f >> 16);
    const uint32_t n = uint32_t(std::min<uint64_t>(f >> 16, kMaxWaterSteps));
    // Each step is told how much is still due, itself included: 2.5 and then 1.5 in the example.
    // StepWater needs this to share out the ships' way.
    for (uint32_t i = 0; i < n; ++i) StepWater(uint32_t(f - (uint64_t(i) << 16)));
    m_WaterStepsTaken += n;
}

// --- Position ----------------------------------------------------------------------

void CLightningView::SetHighlightObject(uint16_t index) {
    if (index == m_PlacementObject) return;
    // The old preview's place is invalidated while the old object is still set, before the new
    // index replaces it.
    if (m_PlacementMode) InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
    m_PlacementObject = index;
    if (index) {
        // Mode and object must be set before RefreshSiteOverlay is called, which builds the
        // overlay only while both are.
        m_PlacementMode = 1;
        InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
        m_PlacementColour = PlacementAllowed(m_LeftCol + m_PlacementTile.col, m_TopRow + m_PlacementTile.row) ? 0xB4FFFFFF : 0xFF808080;
        RefreshSiteOverlay();
        RedrawAll(true);
        if (m_SitesMode != 1) {
            // Sites and fog exclude each other. The buildings read the shared fog mode, so it has
            // to be switched off together with the view's own.
            if (m_FogMode) {
                RedrawAll(true);
                m_FogMode = 0;
                g_ObjectView.fogMode = 0;
            }
            m_SitesMode = 1;
            RedrawAll(true);
        }
        return;
    }
    // Index 0 ends the placement: the overlay, the sites mode and the placement mode are all taken
    // back.
    if (!m_SiteOverlay.empty()) {
        RedrawAll(true);
        m_SiteOverlay.clear();
    }
    if (m_SitesMode) {
        m_SitesMode = 0;
        RedrawAll(true);
    }
    m_PlacementMode = 0;
}

// Brings the picture to the scrolled position by moving what is already drawn. It relies on
// ScrollStep having invalidated the view: wherever it gives up early, that invalidation stands and
// the view is drawn in full.
void CLightningView::ApplyScroll() {
    const bool moved = m_LeftCol != m_DrawnLeftCol || m_TopRow != m_DrawnTopRow;
    if (!moved) {
        m_ScrollDeltaX = m_ScrollDeltaY = 0;
        m_KeepScrollBuffer = 1;
        return;
    }
    // Positive when the view went right or down, which moves the picture left or up; the copies
    // below therefore subtract the deltas.
    m_ScrollDeltaX = (m_LeftCol - m_DrawnLeftCol) * m_Shape.tileW;
    m_ScrollDeltaY = (m_TopRow - m_DrawnTopRow) * m_Shape.downY;
    if (m_RenderBuffer) m_RenderBuffer->Scroll(m_ScrollDeltaX, m_ScrollDeltaY);
    if (m_WaterEnabled) ScrollWater(m_ScrollDeltaX, m_ScrollDeltaY);
    // ToggleFogMode clears the flag because the old picture shows the other fog state. The render
    // buffer and the water have moved by now, only the copy is skipped, and the flag is set again
    // for the next frame.
    if (!m_KeepScrollBuffer || !IsVisible()) {
        m_KeepScrollBuffer = 1;
        return;
    }
    // What stays in view moves on the back buffer; only the strips that come
    // into view are drawn anew. The frame hands only its redrawn region on
    // to the screen, so the picture shown there moves alike; where it
    // cannot, the whole view is drawn again.
    const Rect view = ViewRect();
    // The part of the old picture that stays visible. For a view from 0 to 800 and a scroll of 64
    // to the right it is 64 to 800; it lands on 0 to 736, and the strip from 736 to 800 is drawn
    // anew.
    const Rect source = Intersect(Offset(view, m_ScrollDeltaX, m_ScrollDeltaY), view);
    // A jump farther than the view leaves nothing to reuse.
    if (source.IsEmpty()) return;
    const RdxRect from{source.left, source.top, source.right, source.bottom};
    const int previousSource = rdx_SetRenderSource(kRdxBackBuffer);
    const int previousDest = rdx_SetRenderDest(kRdxBackBuffer);
    const int copied = rdx_Blt(&from, source.left - m_ScrollDeltaX, source.top - m_ScrollDeltaY);
    rdx_SetRenderSource(kRdxScreen);
    rdx_SetRenderDest(kRdxScreen);
    const int shown = copied && rdx_Blt(&from, source.left - m_ScrollDeltaX, source.top - m_ScrollDeltaY);
    // Source and target are global drawing state, so they are put back before either result is
    // acted on.
    rdx_SetRenderSource(previousSource);
    rdx_SetRenderDest(previousDest);
    if (!copied) return;
    // The moved part counts as drawn once both the back buffer and the screen hold it. If the
    // screen copy failed, the invalidation stays.
    if (shown) g_ScreenList.ValidateRect(Offset(source, -m_ScrollDeltaX, -m_ScrollDeltaY));
    InvalidateOverlaysAfterScroll();
}

// Pointer, tooltip, windows and texts lie over the view, and the copy carried their pictures along
// with the ground. They have to be drawn again, and the carried copies painted over.
void CLightningView::InvalidateOverlaysAfterScroll() {
    const int dx = m_ScrollDeltaX, dy = m_ScrollDeltaY;
    const Rect view = ViewRect();
    // Invalidates a rectangle where it is and where the copy left its picture. After a scroll of
    // 64 to the right, a pointer at x 300 also left an image at 236.
    auto both = [&](const Rect& r) {
        for (const Rect& at : {r, Offset(r, -dx, -dy)})
            if (!Intersect(at, view).IsEmpty()) g_ScreenList.InvalidateRect(at);
    };
    if (m_DragState) {
        InvalidateDragRect(m_PrevDragRect);
        InvalidateDragRect(m_DragRect);
    }
    if (const CDrawable* pointer = g_ScreenList.GetActiveCursor()) {
        Point3 at{};
        g_ScreenList.GetCursorPos(&at);
        both(Rect{at.x, at.y, at.x + pointer->GetWidth(), at.y + pointer->GetHeight()});
    }
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        const Rect tip = screen->GetToolTipRect();
        if (!tip.IsEmpty() && !Intersect(tip, view).IsEmpty()) both(tip);
    }
    InvalidateScreenControlsAfterScroll(dx, dy);
    // The top bar writes its texts straight onto the picture, over the view.
    if (m_Listener)
        for (const Rect& text : m_Listener->TextsOverView()) both(text);
    // The preview was last drawn at m_PlacementPosDrawn, so its carried image lies at that place
    // less the scroll.
    if (m_PlacementMode) {
        InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
        InvalidatePlacementPreview(m_PlacementPosDrawn[0] - dx, m_PlacementPosDrawn[1] - dy);
    }
}

// Takes a point in map pixels and turns it into a screen point. Points outside the view are
// ignored.
void CLightningView::DisturbWaterAt(uint16_t x, uint16_t y) {
    if (!m_WaterEnabled) return;
    const int32_t px = int32_t(x) - m_ScrollX, py = int32_t(y) - m_ScrollY + GetY();
    if (px < 0 || px > GetWidth() || py < GetY() || py >= g_ScreenHeight) return;
    PokeWater(px, py);
}

// --- The drawable's operations -----------------------------------------------------------

int CLightningView::OnKeyDown(int, int, int) { return 0; }

// The water field and the status icons follow the screen's size, the render buffer the view's own.
// The buffer may not exist yet, as SetViewParams creates it.
bool CLightningView::SetSize(int width, int height, int depth) {
    if (m_WaterEnabled) ResizeWater(g_ScreenWidth, g_ScreenHeight);
    PlaceStatusIcons(g_ScreenWidth);
    CDrawable::SetSize(width, height, depth);
    if (m_RenderBuffer) m_RenderBuffer->Init(width, height, GetX(), GetY());
    return true;
}

int CLightningView::GetToolTipID() const {
    IsoTile tile{};
    MapObjectPick pick{};
    if (!PickObject(g_MouseX, g_MouseY, &tile) || !PickInfo(tile, pick)) return kTooltipNone;
    // Objects with a build status of 2 or more and picks with a negative type have no tooltip. For
    // the others the text number follows the type: type 12 reads 30012.
    if (pick.buildStatus >= 2 || pick.type < 0) return kTooltipNone;
    return kTooltipFirstType + pick.type;
}

std::string CLightningView::GetToolTipText() { return LoadResString(GetToolTipID()); }

// --- Detail settings ---------------------------------------------------------------------

void CLightningView::SetViewParams(const uint8_t params[7]) {
    m_AnimateObjects = params[0];
    m_DrawDetails = params[1];
    m_UseScrollBuffer = params[2];
    // The ground texture tells which kind of buffer is in use, so repeating the same setting keeps
    // the buffer. A change swaps the buffer and has the town map rebuilt.
    if (params[2]) {
        if (!m_GroundTex) {
            m_RenderBuffer = std::make_unique<CScrollRenderBuffer>();
            LoadGroundTexture();
            m_RedrawPending = 0;
            m_TownMapDirty = 1;
        }
    } else {
        if (m_GroundTex) {
            m_RenderBuffer = std::make_unique<CRenderBuffer>();
            rdx_FreeMemoryTexture(m_GroundTex);
            m_GroundTex = 0;
            m_TownMapDirty = 1;
        }
        ResetWeatherTint();
    }
    m_SparklesOn = 1;
    if (params[4])
        ResizeWater(g_ScreenWidth, g_ScreenHeight);
    else
        ResizeWater(0, 0);
    // Without the scroll buffer and without a texture to give back, neither branch above made a
    // buffer. On the first call it is made here.
    if (!m_RenderBuffer) m_RenderBuffer = std::make_unique<CRenderBuffer>();
    m_RenderBuffer->Init(GetWidth(), GetHeight(), GetX(), GetY());
    m_WaterEnabled = params[4];
    // Creatures are added or removed when the switch changes, not on each call, so setting the
    // same detail again leaves the living ones in place.
    if (params[5] && !m_AmbientEnabled) {
        m_AmbientEnabled = params[5];
        SpawnBirds();
        SpawnAnimals();
    } else if (!params[5] && m_AmbientEnabled) {
        m_AmbientEnabled = 0;
        RemoveAmbientCreatures();
    }
    m_WallCrossFade = params[6];
    SetScenerySwitches(params[4] != 0, params[6] != 0);
    m_WeatherEffects = m_WeatherOption >= 2;
    UpdateWeatherTint(true);
    SetShipDetail(params[4] != 0);
}

void CLightningView::ToggleFogMode() {
    // Makes the next ApplyScroll see no movement. Should a scroll still come first, the cleared
    // m_KeepScrollBuffer keeps the picture with the old fog from being moved along.
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    m_KeepScrollBuffer = 0;
    InvalidateView();
    if (m_RenderBuffer) m_RenderBuffer->InvalidateAll();
    m_FogMode = !m_FogMode;
    // The buildings read the fog from the shared view state as they draw.
    g_ObjectView.fogMode = m_FogMode;
}

void CLightningView::UpdateFlagColour() {
    // The harbour of a town under attack flies the town's colours.
    const CTown* town = (m_Town >= 0 && m_State) ? m_State->world.GetTown(uint32_t(m_Town & 0x7F)) : nullptr;
    uint32_t colour = 0xFF282828;
    if (town) {
        // The local player is tested first, then any other human. Computer merchants and a town
        // without a mayor share the last colour.
        const CMerchant* mayor = m_State->world.GetMerchant(town->mayor);
        if (town->mayor == m_State->seat.localMerchant)
            colour = 0xFF0000FF;
        else if (mayor && !mayor->IsComputer())
            colour = 0xFFFF0000;
        else
            colour = 0xFFFFFFFF;
    }
    if (colour == m_FlagColour) return;
    m_FlagColour = colour;
    SetTowerFlagColours(colour);
}

bool CLightningView::HasTownFlagAndOption() const {
    constexpr uint32_t kOptionBit = 0x2;
    if (!IsTownShown() || !m_State) return false;
    // The town's flag is the view byte saved last in its record's tail.
    const CTown* town = m_State->world.GetTown(uint32_t(m_Town));
    return town && (town->viewByte3 & kOptionBit) && (m_WeatherCount & kOptionBit);
}

// The list holds plain pointers, so a creature must be taken off before it is destroyed. One added
// twice is drawn twice and has to be removed twice.
void CLightningView::AddLateDrawCreature(CCreature* creature) {
    if (creature) m_LateCreatures.push_back(creature);
}

// The last entry fills the gap, so the order changes. Returned is the place that was freed:
// removing entry 1 of 4 moves entry 3 there and returns 1. A creature that is not listed returns
// the list's length.
size_t CLightningView::RemoveLateDrawCreature(CCreature* creature) {
    auto it = std::find(m_LateCreatures.begin(), m_LateCreatures.end(), creature);
    const size_t at = size_t(it - m_LateCreatures.begin());
    if (it == m_LateCreatures.end()) return at;
    *it = m_LateCreatures.back();
    m_LateCreatures.pop_back();
    return at;
}

void CLightningView::DrawLateCreatures() {
    // The constant colour is global drawing state: whatever was set before is put back after both
    // passes.
    const uint32_t previous = rdx_GetConstantColor();
    rdx_SetConstantColor(0xFFFFFFFF);
    for (CCreature* c : m_LateCreatures)
        if (c->GetClassFlags() != kOneShotClass) c->Draw(0);
    for (CCreature* c : m_LateCreatures)
        if (c->GetClassFlags() == kOneShotClass) c->Draw(0);
    rdx_SetConstantColor(previous);
}

// --- Steps the other view operations fill in ----------------------------------------------

void CLightningView::UpdateTownState() {
    // While the town still lays streets the last building channel is kept
    // for construction and fire.
    const CTown* town = (m_Town >= 0 && m_State) ? m_State->world.GetTown(uint32_t(m_Town & 0x7F)) : nullptr;
    m_TownFlag = town && town->streets < town->streetLimit;
    UpdateWinterLevel();
}

void CLightningView::UpdateWinterLevel() {
    // The shown town's winter look, kept in its record by the weather; away
    // from the towns the first town's, and none in a world without towns.
    if (!m_State) return;
    // The mask turns a place of -1 into 127. If no town has the resulting number, the first town
    // stands in.
    const CTown* town = m_State->world.GetTown(uint32_t(m_Town) & 0x7F);
    if (!town) town = m_State->world.GetTown(0);
    SetWinterLevel(town ? int32_t(town->viewByte) : 0);
}
void CLightningView::UpdateWindFromBattle() {
    // The shown battle's wind drives the water and the sails; the harbour
    // keeps the wind it has otherwise.
    if (m_State && !m_State->battles.GetShownWind(&m_WindDir, &m_WindStrength) && IsTownShown())
        HarbourTraffic().GetWind(&m_WindDir, &m_WindStrength);
}
void CLightningView::JoinPendingStreets() {
    // A negative second corner marks an empty box. A box that came in without a map is dropped
    // below as well.
    if (m_PendingTileB[0] < 0) return;
    if (HasMap()) {
        // The box is kept in town-grid cells; widened by a tile on each side
        // it holds every street whose neighbours changed.
        auto clamp = [](int64_t v, int32_t size) { return uint32_t(std::clamp<int64_t>(v, 0, size - 1)); };
        // For example, columns 10 to 12 with a grid origin of 20 become 29 to 33 on the map, cut
        // off at its borders. The sums run in 64 bits so that extreme corners cannot overflow
        // before the clamp.
        UpdateStreetJoins(clamp(int64_t(int32_t(m_PendingTileA[0])) + m_GridOriginX - 1, m_MapWidth),
                          clamp(int64_t(int32_t(m_PendingTileA[1])) + m_GridOriginY - 1, m_MapHeight),
                          clamp(int64_t(m_PendingTileB[0]) + m_GridOriginX + 1, m_MapWidth),
                          clamp(int64_t(m_PendingTileB[1]) + m_GridOriginY + 1, m_MapHeight));
    }
    m_PendingTileA[0] = m_PendingTileA[1] = 0xFFFF;
    m_PendingTileB[0] = m_PendingTileB[1] = -1;
}
// Called every frame and on a new placement object. Outside a placement it marks the overlay stale
// and takes it off the town map; in one it builds the overlay once from the source's site list.
void CLightningView::RefreshSiteOverlay() {
    const bool placing = m_PlacementMode && m_PlacementObject && m_SiteMapSource && m_State && HasMap() &&
                         m_Town >= 0 && m_Town < kFirstPirateNestPlace;
    if (!placing) {
        m_SiteOverlayStale = true;
        CTownMap* map = FindWindow<CTownMap>();
        if (map && map->GetOverlayTexture()) map->SetSiteOverlay(nullptr);
        return;
    }
    // Leaves at once while the overlay is fresh and filled. One that is still empty, because the
    // town or the list was missing, is tried again on the next call.
    if (!m_SiteOverlayStale && !m_SiteOverlay.empty()) return;
    m_SiteOverlayStale = false;
    const CTown* town = m_State->world.GetTown(uint32_t(m_Town & 0x7F));
    if (!town) return;
    const std::vector<uint8_t> sites = m_SiteMapSource(m_Town & 0x7F);
    const int32_t rows = town->grid.rows, cols = town->grid.cols;
    // The loop below indexes the list by the town's grid, so a list of another size must not get
    // that far.
    if (sites.size() != size_t(rows) * size_t(cols)) return;
    // The overlay is the map's: a grid row lies along a map column.
    std::vector<uint8_t> overlay(size_t(m_MapWidth) * size_t(m_MapHeight), 0);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            if (!sites[size_t(c) * size_t(rows) + size_t(r)]) continue;
            // Grid and map are turned against each other. With the origin at 10 and 20, grid row 3
            // and column 5 land on map column 13 and row 25. Cells that fall off the map are left
            // out.
            const int32_t mapCol = r + m_GridOriginX, mapRow = c + m_GridOriginY;
            if (mapCol >= 0 && mapRow >= 0 && mapCol < m_MapWidth && mapRow < m_MapHeight)
                overlay[size_t(mapRow) * size_t(m_MapWidth) + size_t(mapCol)] = 1;
        }
    if (CTownMap* map = FindWindow<CTownMap>()) map->SetSiteOverlay(&overlay);
    // Comes after the town map has read the overlay, since the move empties the local copy.
    SetSiteOverlay(std::move(overlay));
    RedrawAll(true);
}
void CLightningView::RebuildTownMap() {
    if (CTownMap* map = FindWindow<CTownMap>()) map->Rebuild();
}
bool CLightningView::IsTownMapDragged() const {
    const CTownMap* map = FindWindow<CTownMap>();
    return map && map->IsDragged();
}
void CLightningView::SetTowerFlagColours(uint32_t colour) {
    for (CTowerObject* t = CTowerObject::FirstTower(); t; t = t->NextTower()) t->SetFlagColour(colour);
}
void CLightningView::StepTowerTargetMarkers() {
    for (CTowerObject* t = CTowerObject::FirstTower(); t; t = t->NextTower()) t->StepTargetMarker();
}
// Takes the steps still due, in 65536ths, moves each ship's wake its share of the way and then
// advances the water field once for all of them.
void CLightningView::StepWater(uint32_t remaining) {
    // Each ship's wake follows it a share of the way per step, so the steps
    // of one frame stir the water along the ship's whole path.
    const int32_t top = GetY(), width = GetWidth();
    const bool fast = m_MsPerTick < kDoubleWakeMs;
    for (CHarbourShipFigure* s = CHarbourShipFigure::ChainHead(); s; s = s->NextShip()) {
        int32_t tx = 0, ty = 0;
        if (!s->GetWakeTarget(tx, ty)) continue;
        CHarbourShipFigure::Wake& wake = s->GetWake();
        // A wake not placed yet starts on its target without stirring anything, so there is no
        // trail from its old coordinates. A remainder of zero would divide by zero below.
        if (!wake.placed || remaining == 0) {
            wake = {tx, ty, true};
            continue;
        }
        // With 2.5 steps due and the ship 100 ahead, the first step moves 40 and the second 60 /
        // 1.5 = 40 again; the last 20 belong to the half step to come. At least one whole step
        // remains on each call, so the wake never passes its target.
        const int32_t wx = wake.x + int32_t(int64_t(tx - wake.x) * 65536 / int64_t(remaining));
        const int32_t wy = wake.y + int32_t(int64_t(ty - wake.y) * 65536 / int64_t(remaining));
        if (wx == wake.x && wy == wake.y) continue;
        wake.x = wx;
        wake.y = wy;
        const int32_t px = wx - m_ScrollX, py = wy - m_ScrollY + top;
        // A wake outside the view still moves with its ship, so it is in the right place when it
        // comes into sight.
        if (px < 0 || px > width || py < top || py >= g_ScreenHeight) continue;
        PokeWater(px, py);
        if (fast) PokeWater(px + 1, py);
    }
    m_Water.Step();
    m_Water.AddDirtyRects(GetScreenClipper(), 0, 0, ViewRect());
}
void CLightningView::ScrollWater(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    // The stirred areas are redrawn where they were before the field moves.
    m_Water.AddDirtyRects(GetScreenClipper(), 0, 0, ViewRect());
    m_Water.Scroll(dx, dy);
}
void CLightningView::PokeWater(int32_t x, int32_t y) { m_Water.Poke(x, y, 255); }
void CLightningView::ResizeWater(int width, int height) { m_Water.Resize(width, height); }
void CLightningView::SpawnOfficial() {
    // The facing the official starts his route with, by the town's map number.
    static constexpr uint8_t kOfficialFacing[28] = {32,  224, 96,  96,  96,  96,  96,  160, 96,  96,
                                                    160, 160, 32,  96,  224, 160, 160, 160, 160, 96,
                                                    160, 96,  224, 160, 160, 160, 32,  160};
    constexpr int kOfficialType = 7, kOfficialRoutes = 3;
    const CTown* town = ShownTown();
    if (!town || !(town->buildingFlags & TownBuildings::kTownHall)) return;
    const uint32_t now = GetGameClock();
    // Zero means that no walk is scheduled, which includes the time an official is under way. A
    // siege holds the walk back but keeps its time.
    if (m_NextOfficialTime == 0 || now < m_NextOfficialTime || IsShownTownBesieged()) return;
    // His figure sets the next walk when this one ends.
    m_NextOfficialTime = 0;
    if (m_Paths[kOfficialRoutes].empty()) return;
    const uint32_t map = GetTownMapNumber(m_Town);
    const uint8_t facing = map < std::size(kOfficialFacing) ? kOfficialFacing[map] : kOfficialFacing[0];
    AddCreature(0, 0, kOfficialType, facing, 32, 0, nullptr);
}
// Brings the street figures nearer to the town's numbers in small steps, at most one pass per
// kStepMs. The next pass is set from now, so time missed while hidden is not made up.
void CLightningView::UpdatePopulation() {
    constexpr int kRoads = 1, kRoadEnds = 2, kStreetSpawns = 1, kChildType = 3, kRatType = 26;
    constexpr uint32_t kStepMs = 1558, kScale = 2000000, kOverdueScale = 8000000;
    constexpr uint8_t kFacings[4] = {32, 96, 160, 224};
    const CTown* town = ShownTown();
    if (!town || !HasMap() || m_Paths[kRoads].size() != 3 || m_Paths[kRoadEnds].size() != 3 ||
        m_SpawnPoints[kStreetSpawns].empty())
        return;
    const uint32_t now = GetGameClock();
    if (now <= m_NextPopulationTick) return;
    m_NextPopulationTick = now + kStepMs;
    const bool siege = IsShownTownBesieged();
    const bool plague = town->situation & TownSituation::kEpidemic;

    // At most one citizen arrives per pass, the lowest class that is due. In a siege nobody comes,
    // yet the time moves on, so arrivals do not pile up behind it.
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        if (now < m_NextArrival[size_t(slot)]) continue;
        if (!siege) MakeCitizen(slot, CitizenRun::Arriving, 256, 256, 32, 0x10000 + uint32_t(Rand() % 3));
        m_NextArrival[size_t(slot)] = now + ArrivalStep(slot, kScale);
        break;
    }
    for (int slot = 0; slot < kCitizenClasses && !siege; ++slot) {
        if (now < m_NextDeparture[size_t(slot)]) continue;
        // The first walker who can head for a road leaves by it.
        for (uint32_t i = 0; i < m_Walking[size_t(slot)]; ++i) {
            CCreature* c = m_Citizens[size_t(slot)][i];
            if (!c || !EnterRoad(*c)) continue;
            // The first m_Walking entries of the list are the walkers. The one leaving is taken
            // out of them and put back at the end, where it no longer counts as a walker.
            RemoveCitizen(slot, i);
            m_Citizens[size_t(slot)].push_back(c);
            ++m_Leaving[size_t(slot)];
            m_NextDeparture[size_t(slot)] = now + DepartureStep(slot, kScale);
            break;
        }
    }
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        const uint32_t due = m_NextDeparture[size_t(slot)];
        // If no walker could leave for a long time, a leaving citizen is made for the purpose and
        // the next departure comes after a quarter of the usual step. The first test keeps the
        // unsigned difference from wrapping.
        if (now <= due || now - due <= DepartureStep(slot, kOverdueScale) / 3) continue;
        if (!siege) MakeCitizen(slot, CitizenRun::Leaving, 5000, 5000, 0, 0x20000 + uint32_t(Rand() % 3));
        m_NextDeparture[size_t(slot)] = now + DepartureStep(slot, kScale) / 4;
        break;
    }

    // How many people one walking figure stands for. The larger the number, the emptier the
    // streets: plague halves the crowd, a siege thins it further.
    const int64_t perFigure = siege ? (ShownArmyFlag() ? 1000 : 200) : plague ? 100 : 50;
    IsoTile tile;
    int32_t x = 0, y = 0;
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        const int64_t people = town->citizens[size_t(kPopulationClasses - 1 - slot)];
        const int64_t walking = m_Walking[size_t(slot)];
        // Figures are added until they cover the people and removed only with a whole figure to
        // spare. At 50 each, 120 people get three walkers, and the third goes only below 100, so
        // small changes do not make figures flicker.
        if (walking * perFigure < people) {
            if (!FindRandomPosition(&tile, true, true, true)) continue;
            TileToPixel(&tile, &x, &y);
            MakeCitizen(slot, CitizenRun::Walking, x, y, kFacings[Rand() % 4], 0);
        } else if (walking > 0 && people < (walking - 1) * perFigure) {
            if (CCreature* oldest = OldestWalkerOutOfSight(slot)) OnCreatureRemoved(oldest->GetSlot());
        }
    }

    const uint32_t children = GetChildCount();
    if (m_Children.size() < children) {
        if (FindRandomPosition(&tile, true, true, true)) {
            TileToPixel(&tile, &x, &y);
            if (CCreature* child = AddCreature(x * 65536, y * 65536, kChildType, 0, kFacings[Rand() % 4], 0, nullptr))
                m_Children.push_back(child);
        }
    } else if (m_Children.size() > children) {
        // Figures vanish only where the player cannot see them, so the surplus may last for a
        // while.
        auto gone = std::find_if(m_Children.begin(), m_Children.end(), [this](const CCreature* c) { return IsOutOfSight(*c); });
        if (gone != m_Children.end()) OnCreatureRemoved((*gone)->GetSlot());
    }
    if (!siege) {
        const uint32_t wanted = town->guards[0];
        if (m_GuardTotal < wanted) {
            if (FindRandomPosition(&tile, true, true, true)) {
                TileToPixel(&tile, &x, &y);
                AddGuardFigure(AddCreature(x * 65536, y * 65536, kFirstGuardType, uint32_t(m_Town) + 0x10000, 32, 0, nullptr), 0);
            }
        } else if (m_GuardTotal > wanted) {
            if (CCreature* gone = FirstGuardOutOfSight()) OnCreatureRemoved(gone->GetSlot());
        }
        BalanceGuards(true);
    }
    // One rat for every 50 people, so 2000 people bring up to 40, one more per pass. A negative
    // population counts as zero, as it would turn into a huge unsigned number.
    if (plague && m_RatCount < uint32_t(std::max(town->population, 0) / 50) && FindRandomPosition(&tile, true, true, false)) {
        TileToPixel(&tile, &x, &y);
        if (AddCreature(x * 65536, y * 65536, kRatType, 0, kFacings[Rand() % 4], 0, nullptr)) ++m_RatCount;
    }
}
void CLightningView::UpdateWaterAnimations() {
    if (!HasMap()) return;
    const uint32_t now = GetGameClock();
    constexpr int kSingleAnimType = 18;
    while (m_NextWaveTime < now && m_AmbientEnabled) {
        // Steps of 5 around 13 visit all columns before one repeats: 0, 5, 10, 2, 7 and so on. The
        // row moves by 3 at each wrap, which scatters the waves over the water.
        m_WavePhase += 5;
        if (m_WavePhase >= 13) {
            m_WavePhase -= 13;
            m_WaveRow = (m_WaveRow + 3) % 13;
        }
        // The open sea is four map quarters of the size of a town's water.
        static constexpr int32_t kSeaBands[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
        const int bands = m_Town == kOpenSeaPlace ? 4 : 1;
        // A town takes just the last quarter, the one without an offset; the open sea runs through
        // all four.
        for (int i = 4 - bands; i < 4; ++i) {
            const int32_t a = kSeaBands[i][0], b = kSeaBands[i][1];
            // Spreads the cell and a random place in it over one quarter while keeping off its
            // border: columns 4 to 123 of 128, rows 6 to 219 of 226.
            const int32_t col = (Rand() % 9 + 9 * int32_t(m_WavePhase)) * 128 / 124 + 128 * a + 4;
            const int32_t row = (Rand() % 16 + 16 * int32_t(m_WaveRow)) * 226 / 219 + 226 * b + 6;
            const int32_t size = Rand() % 3 + 1;
            if (!IsWaterArea(col, row, size, false)) continue;
            const IsoTile tile{col, row};
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            AddCreature(x * 65536, y * 65536, kSingleAnimType, uint32_t(size * 256 + 80), 32, 0, nullptr);
        }
        // Stronger wind stirs the sea more often; a spawner that fell far
        // behind starts again from now.
        const uint32_t wind = m_WindStrength;
        // The stronger the wind, the shorter the wait: 50 ms at strength 1, 25 ms at 5. It is
        // never below 1 ms, so the loop always moves on.
        if (now - m_NextWaveTime <= 100) {
            if (wind && m_AmbientEnabled)
                m_NextWaveTime += std::max<uint32_t>(4950 / (4 * wind * wind + 95), 1);
            else
                m_NextWaveTime = now + 50;
        } else {
            m_NextWaveTime = now;
        }
    }
    // Keeps the next wave at most 50 ms ahead, even if the clock was set back. The difference is
    // read as signed so that a past time is not taken for a far future one.
    if (int32_t(m_NextWaveTime - 50 - now) > 0) m_NextWaveTime = now + 50;
    if (m_AmbientEnabled) SpawnFish();
    if (IsTownShown()) SpawnIceAnimations(now);
}
// Adds particles up to m_WeatherCount. A scroll uncovers ground without any, so those strips are
// filled at once; otherwise new ones come in at the top, one interval at a time.
void CLightningView::UpdateWeather() {
    if (!m_WeatherEnabled || m_WeatherActive >= m_WeatherCount) return;
    const uint32_t now = GetGameClock();
    const Rect view{m_ScrollX, m_ScrollY, m_ScrollX + GetWidth(), m_ScrollY + GetHeight()};
    const bool moved = m_ScrollDeltaX || m_ScrollDeltaY;
    if (moved && m_WeatherCount != m_WeatherActive) {
        // Aims at the number counted at the last resting frame, adds at least a fifth of those
        // alive and never goes past the limit. With 300 aimed at, 200 alive and a limit of 400,
        // that makes 100.
        int64_t n = int64_t(m_WeatherTarget) - m_WeatherActive;
        n = std::min<int64_t>(std::max<int64_t>(n, m_WeatherActive / 5), m_WeatherCount - m_WeatherActive);
        const Rect before = Offset(view, -m_ScrollDeltaX, -m_ScrollDeltaY);
        const Rect both = Intersect(view, before);
        if (both.IsEmpty()) {
            SpawnWeatherParticles(&view, int32_t(n));
        } else {
            // The newly uncovered parts: a band across the whole width and
            // one down the whole height, each given its share.
            const Rect across = both.top > view.top ? Rect{view.left, view.top, view.right, both.top}
                                                    : Rect{view.left, both.bottom, view.right, view.bottom};
            const Rect down = both.left > view.left ? Rect{view.left, view.top, both.left, view.bottom}
                                                    : Rect{both.right, view.top, view.right, view.bottom};
            auto area = [](const Rect& r) { return r.IsEmpty() ? int64_t(0) : int64_t(r.Width()) * r.Height(); };
            // The particles are shared out by area. A purely sideways scroll leaves the band
            // across empty, and the band down gets them all.
            const int64_t total = area(across) + area(down);
            if (total > 0) {
                SpawnWeatherParticles(&across, int32_t(n * area(across) / total));
                SpawnWeatherParticles(&down, int32_t(n * area(down) / total));
            }
        }
    }
    if (now >= m_WeatherNextTime) {
        const uint32_t interval = m_WeatherInterval;
        // Waits between three quarters and five quarters of the interval: 75 to 124 for 100. An
        // interval of zero skips the remainder, which would divide by zero.
        m_WeatherNextTime = now + interval - interval / 4 + (interval ? uint32_t(Rand()) % interval : 0) / 2;
        const Rect top{view.left, view.top, view.right, view.top + 1};
        SpawnWeatherParticles(&top, 1);
        // Snow also appears inside the view, with an extra flake in its lower right quarter.
        if (WeatherKind() == kSnowflakeType) {
            SpawnWeatherParticles(&view, 1);
            const Rect quarter{view.left + view.Width() / 2, view.top + view.Height() / 2, view.right, view.bottom};
            SpawnWeatherParticles(&quarter, 1);
        }
    }
    // Remembered at rest, so that a following scroll knows how dense the weather was before
    // particles were lost.
    if (!moved) m_WeatherTarget = m_WeatherActive;
}
void CLightningView::UpdateHarbourTraffic() {
    if (HarbourTraffic().ShownPlace() == m_Town) HarbourTraffic().UpdateFrame();
}
void CLightningView::SyncHarbourShips() {
    const CHarbourShipFigure::ClassSteps& steps = CHarbourShipFigure::Steps();
    if (steps.animateMarkers) steps.animateMarkers();
    if (steps.syncSelection) steps.syncSelection();
}
void CLightningView::UpdateBesiegingArmy() {
    const int32_t town = m_Town & 0x7F;
    const CTownGuard* guard = m_State ? m_State->world.GetTownGuard(uint32_t(town)) : nullptr;
    // The siege view belongs to one town. It is moved out of the member first, so m_SiegeView is
    // already empty while the teardown runs.
    if (m_SiegeView && m_SiegeView->GetTown() != town)
        if (std::unique_ptr<CSiegeView> siege = std::move(m_SiegeView)) siege->TeardownView(true);
    if (!guard || !guard->army) {
        // The army has gone; the town's own soldiers stay listed.
        if (std::unique_ptr<CSiegeView> siege = std::move(m_SiegeView)) siege->TeardownView(true);
        return;
    }
    if (!m_SiegeView) m_SiegeView = std::make_unique<CSiegeView>(*this, uint8_t(town));
    m_SiegeView->UpdateView();
}
void CLightningView::SpawnBirds() {
    constexpr int kBirdType = 15;
    // Birds fly over a map; before the first place there is none.
    if (m_MapPixelWidth <= 0 || m_MapPixelHeight <= 0) return;
    // Birds still present are kept and only empty places are filled. The random numbers are drawn
    // before that test, so every place uses up three of them either way.
    for (CCreature*& bird : m_Birds) {
        const auto direction = uint8_t((Rand() % 8) * 32);
        const int32_t y = Rand() % m_MapPixelHeight;
        const int32_t x = Rand() % m_MapPixelWidth;
        if (bird) continue;
        bird = AddCreature(x * 65536, y * 65536, kBirdType, 0, direction, 0, nullptr);
    }
    // The lower birds first, so the higher ones draw over them.
    for (size_t i = 0; i < m_Birds.size(); ++i)
        for (size_t j = i + 1; j < m_Birds.size(); ++j)
            if (m_Birds[i] && m_Birds[j] && m_Birds[j]->GetSortKey() < m_Birds[i]->GetSortKey())
                std::swap(m_Birds[i], m_Birds[j]);
}
void CLightningView::SpawnAnimals() {
    constexpr int kOutside = 0, kStreets = 1, kJugglers = 2;
    constexpr int kForestAnimalType = 16, kTownAnimalType = 17;
    if (!HasMap() || m_SpawnPoints[kOutside].empty() || m_SpawnPoints[kStreets].empty() ||
        m_SpawnPoints[kJugglers].empty())
        return;
    // Fills the empty places of a list. Where no position is found the place stays empty, and a
    // later call tries it again.
    auto spawn = [this](std::span<CCreature*> list, bool street, int type) {
        for (CCreature*& animal : list) {
            IsoTile tile;
            if (animal || !FindRandomPosition(&tile, street, false, false)) continue;
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            animal = AddCreature(x * 65536, y * 65536, type, 0, uint8_t((Rand() % 8) * 32), 0, nullptr);
        }
    };
    spawn(m_TownAnimals, true, kTownAnimalType);
    spawn(m_ForestAnimals, false, kForestAnimalType);
}
void CLightningView::RemoveAmbientCreatures() {
    // Taken off its list first, a figure is not replaced when it goes.
    auto remove = [this](std::span<CCreature*> list) {
        for (CCreature*& figure : list) {
            CCreature* gone = std::exchange(figure, nullptr);
            if (gone && m_Creatures.GetAt(gone->GetSlot()) == gone) OnCreatureRemoved(gone->GetSlot());
        }
    };
    remove(m_Birds);
    remove(m_ForestAnimals);
    remove(m_TownAnimals);
}
void CLightningView::SetScenerySwitches(bool animated, bool wallFade) {
    // The class-wide switch is set before the objects already standing are told to update
    // themselves.
    CAnimatedScenery::SetDetailSwitch(animated);
    for (uint16_t index : m_Objects.TypeList(kAnimatedSceneryType))
        if (auto* s = dynamic_cast<CAnimatedScenery*>(m_Objects.Get(index))) s->UpdateAnimated();
    CMauer::SetEffectEnabled(wallFade);
}
void CLightningView::SetShipDetail(bool on) {
    // From detail level 2 on a damaged ship shows damaged sprites, below it
    // only a darker hull.
    if (const auto set = CHarbourShipFigure::Steps().setDamageSprites) set(on);
}
void CLightningView::InvalidateScreenControlsAfterScroll(int dx, int dy) {
    // The windows drawn after the view lie over it: the copy took their
    // pictures along, so they are drawn again where they are and where the
    // copy left them.
    CScreen* screen = g_ScreenList.GetGameScreen();
    // The children after this one are drawn over the view; those before it lie beneath and need
    // nothing. If the view is not on the game screen, there is nothing to do.
    const int self = screen ? screen->IndexOfChild(this) : -1;
    if (self < 0) return;
    const Rect view = ViewRect();
    Point3 origin{};
    screen->GetPos3(origin);
    for (int i = self + 1; i < screen->GetChildCount(); ++i) {
        CDrawable* child = screen->GetChild(i);
        if (!child || !child->IsVisible()) continue;
        const Point3 at = screen->GetChildPos(i);
        const int x = origin.x + at.x + child->GetX(), y = origin.y + at.y + child->GetY();
        const Rect r{x, y, x + child->GetWidth(), y + child->GetHeight()};
        // Cut to the view, since the copy moved nothing outside it.
        for (const Rect& place : {r, Offset(r, -dx, -dy)})
            if (!Intersect(place, view).IsEmpty()) g_ScreenList.InvalidateRect(Intersect(place, view));
    }
}

} // namespace velmora
