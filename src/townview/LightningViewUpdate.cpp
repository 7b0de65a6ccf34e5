// The town view's frame: scrolling by keys and screen edges, the church
// bells, the water's catch-up, and the many steps of what lives in the view;
// the scroll that moves the picture on the screen instead of redrawing it;
// the detail settings, tooltips, size and the figures drawn last.
#include "townview/BuildingObjects.h"
#include "townview/HarbourShipFigure.h"
#include "townview/HarbourTraffic.h"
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
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "sim/GameState.h"
#include "townview/StdObj.h"

#include <algorithm>

namespace velmora {

namespace {

// The most scroll steps one frame catches up; later lag is skipped.
constexpr uint32_t kMaxScrollSteps = 5;
constexpr uint32_t kMaxWaterSteps = 5;
// The key that opens the harbour trade of the shown town.
constexpr int kHarbourTradeKey = 'H';
constexpr int kTooltipNone = 40000;
constexpr int kTooltipFirstType = 30000;
// The one-shot animations' class, drawn after the other late figures.
constexpr uint8_t kOneShotClass = 18;

Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Rect Offset(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

} // namespace

const uint8_t CLightningView::kDetailRows[4][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 1, 0},
    {1, 1, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1},
};

bool CLightningView::IsTownShown() const { return m_Town >= 0 && m_Town < 128; }

// --- The frame ----------------------------------------------------------------------

void CLightningView::Update() {
    if (!IsVisible()) {
        // A hidden view rings no more strokes.
        m_ChurchStrokes = 0;
        if (m_ChurchSample) {
            AIL_end_sample(m_ChurchSample);
            if (g_SoundManager) g_SoundManager->ForgetSample(m_ChurchSample);
            m_ChurchSample = nullptr;
        }
        return;
    }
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
    UpdateScrolling(now);
    UpdateSounds();
    ApplyScroll();
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    if (m_DragState) m_PrevDragRect = m_DragRect;
    if (m_BattleOrderDrag && IsBattleShown()) {
        m_BattleOrderDrag = CParchmentBase::IsAnyOpen() ? 0 : 1;
        // The battle's point under the mouse, on its square coordinates.
        const int32_t viewY = GetY(), viewW = GetWidth();
        const int32_t x = m_ScrollX + std::min(g_MouseX, viewW - 1);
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
    if (QueryKey(kHarbourTradeKey) && !CParchmentBase::IsAnyOpen() && IsTownShown()) {
        OpenHarbourTrade();
        g_KeyState[kHarbourTradeKey] = 0;
    }
    if (IsTownShown()) UpdateBesiegingArmy();
}

void CLightningView::UpdateScrolling(uint32_t now) {
    if (CKestrelEditBox::s_hasFocus || now < m_NextScrollTime || m_ScrollDelay <= 0) return;
    const uint32_t delay = uint32_t(m_ScrollDelay);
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
    for (uint32_t i = 0; i < steps + 1; ++i) {
        if (up) ScrollStep(kDirUp);
        if (down) ScrollStep(kDirDown);
        if (right) ScrollStep(kDirRight);
        if (left) ScrollStep(kDirLeft);
    }
    if (m_PlacementObject) {
        m_PlacementColour = PlacementAllowed(m_LeftCol + m_PlacementTile.col, m_TopRow + m_PlacementTile.row) ? 0xB4FFFFFF : 0xFF808080;
    }
    if (m_DragState) UpdateDragRect(Point3{g_MouseX, g_MouseY, 0});
}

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

void CLightningView::UpdateWater(uint32_t now) {
    if (!m_WaterEnabled) return;
    m_WaterStep = IsTownShown() ? std::max<uint32_t>(20, m_MsPerTick / 6) : 40;
    if (now <= m_WaterTime + m_WaterStep) return;
    const uint64_t f = (uint64_t(now - m_WaterTime) << 16) / m_WaterStep;
    m_WaterTime += m_WaterStep * uint32_t(f >> 16);
    const uint32_t n = uint32_t(std::min<uint64_t>(f >> 16, kMaxWaterSteps));
    for (uint32_t i = 0; i < n; ++i) StepWater();
    m_WaterStepsTaken += n;
}

// --- Position ----------------------------------------------------------------------

void CLightningView::SetHighlightObject(uint16_t index) {
    if (index == m_PlacementObject) return;
    if (m_PlacementMode) InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
    m_PlacementObject = index;
    if (index) {
        m_PlacementMode = 1;
        InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
        m_PlacementColour = PlacementAllowed(m_LeftCol + m_PlacementTile.col, m_TopRow + m_PlacementTile.row) ? 0xB4FFFFFF : 0xFF808080;
        RefreshSiteOverlay();
        RedrawAll(true);
        if (m_SitesMode != 1) {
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

void CLightningView::ApplyScroll() {
    const bool moved = m_LeftCol != m_DrawnLeftCol || m_TopRow != m_DrawnTopRow;
    if (!moved) {
        m_ScrollDeltaX = m_ScrollDeltaY = 0;
        m_KeepScrollBuffer = 1;
        return;
    }
    m_ScrollDeltaX = (m_LeftCol - m_DrawnLeftCol) * m_Shape.tileW;
    m_ScrollDeltaY = (m_TopRow - m_DrawnTopRow) * m_Shape.downY;
    if (m_RenderBuffer) m_RenderBuffer->Scroll(m_ScrollDeltaX, m_ScrollDeltaY);
    if (m_WaterEnabled) ScrollWater(m_ScrollDeltaX, m_ScrollDeltaY);
    if (!m_KeepScrollBuffer || !IsVisible()) {
        m_KeepScrollBuffer = 1;
        return;
    }
    // What stays in view moves on the back buffer; only the strips that come
    // into view are drawn anew. The frame hands only its redrawn region on
    // to the screen, so the picture shown there moves alike; where it
    // cannot, the whole view is drawn again.
    const Rect view = ViewRect();
    const Rect source = Intersect(Offset(view, m_ScrollDeltaX, m_ScrollDeltaY), view);
    if (source.IsEmpty()) return;
    const RdxRect from{source.left, source.top, source.right, source.bottom};
    const int previousSource = rdx_SetRenderSource(kRdxBackBuffer);
    const int previousDest = rdx_SetRenderDest(kRdxBackBuffer);
    const int copied = rdx_Blt(&from, source.left - m_ScrollDeltaX, source.top - m_ScrollDeltaY);
    rdx_SetRenderSource(kRdxScreen);
    rdx_SetRenderDest(kRdxScreen);
    const int shown = copied && rdx_Blt(&from, source.left - m_ScrollDeltaX, source.top - m_ScrollDeltaY);
    rdx_SetRenderSource(previousSource);
    rdx_SetRenderDest(previousDest);
    if (!copied) return;
    if (shown) g_ScreenList.ValidateRect(Offset(source, -m_ScrollDeltaX, -m_ScrollDeltaY));
    InvalidateOverlaysAfterScroll();
}

void CLightningView::InvalidateOverlaysAfterScroll() {
    const int dx = m_ScrollDeltaX, dy = m_ScrollDeltaY;
    const Rect view = ViewRect();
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
    if (m_PlacementMode) {
        InvalidatePlacementPreview(m_PlacementPos[0], m_PlacementPos[1]);
        InvalidatePlacementPreview(m_PlacementPosDrawn[0] - dx, m_PlacementPosDrawn[1] - dy);
    }
}

void CLightningView::DisturbWaterAt(uint16_t x, uint16_t y) {
    if (!m_WaterEnabled) return;
    const int32_t px = int32_t(x) - m_ScrollX, py = int32_t(y) - m_ScrollY + GetY();
    if (px < 0 || px > GetWidth() || py < GetY() || py >= g_ScreenHeight) return;
    PokeWater(px, py);
}

// --- The drawable's operations -----------------------------------------------------------

int CLightningView::OnKeyDown(int, int, int) { return 0; }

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
    if (pick.buildStatus >= 2 || pick.type < 0) return kTooltipNone;
    return kTooltipFirstType + pick.type;
}

std::string CLightningView::GetToolTipText() { return LoadResString(GetToolTipID()); }

// --- Detail settings ---------------------------------------------------------------------

void CLightningView::SetViewParams(const uint8_t params[7]) {
    m_AnimateObjects = params[0];
    m_DrawDetails = params[1];
    m_UseScrollBuffer = params[2];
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
    if (!m_RenderBuffer) m_RenderBuffer = std::make_unique<CRenderBuffer>();
    m_RenderBuffer->Init(GetWidth(), GetHeight(), GetX(), GetY());
    m_WaterEnabled = params[4];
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

void CLightningView::AddLateDrawCreature(CCreature* creature) {
    if (creature) m_LateCreatures.push_back(creature);
}

size_t CLightningView::RemoveLateDrawCreature(CCreature* creature) {
    auto it = std::find(m_LateCreatures.begin(), m_LateCreatures.end(), creature);
    const size_t at = size_t(it - m_LateCreatures.begin());
    if (it == m_LateCreatures.end()) return at;
    *it = m_LateCreatures.back();
    m_LateCreatures.pop_back();
    return at;
}

void CLightningView::DrawLateCreatures() {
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
    if (m_PendingTileB[0] < 0) return;
    if (HasMap()) {
        // The box is kept in town-grid cells; widened by a tile on each side
        // it holds every street whose neighbours changed.
        auto clamp = [](int64_t v, int32_t size) { return uint32_t(std::clamp<int64_t>(v, 0, size - 1)); };
        UpdateStreetJoins(clamp(int64_t(int32_t(m_PendingTileA[0])) + m_GridOriginX - 1, m_MapWidth),
                          clamp(int64_t(int32_t(m_PendingTileA[1])) + m_GridOriginY - 1, m_MapHeight),
                          clamp(int64_t(m_PendingTileB[0]) + m_GridOriginX + 1, m_MapWidth),
                          clamp(int64_t(m_PendingTileB[1]) + m_GridOriginY + 1, m_MapHeight));
    }
    m_PendingTileA[0] = m_PendingTileA[1] = 0xFFFF;
    m_PendingTileB[0] = m_PendingTileB[1] = -1;
}
void CLightningView::RefreshSiteOverlay() {
    const bool placing = m_PlacementMode && m_PlacementObject && m_SiteMapSource && m_State && HasMap() &&
                         m_Town >= 0 && m_Town < kFirstPirateNestPlace;
    if (!placing) {
        m_SiteOverlayStale = true;
        CTownMap* map = FindWindow<CTownMap>();
        if (map && map->GetOverlayTexture()) map->SetSiteOverlay(nullptr);
        return;
    }
    if (!m_SiteOverlayStale && !m_SiteOverlay.empty()) return;
    m_SiteOverlayStale = false;
    const CTown* town = m_State->world.GetTown(uint32_t(m_Town & 0x7F));
    if (!town) return;
    const std::vector<uint8_t> sites = m_SiteMapSource(m_Town & 0x7F);
    const int32_t rows = town->grid.rows, cols = town->grid.cols;
    if (sites.size() != size_t(rows) * size_t(cols)) return;
    // The overlay is the map's: a grid row lies along a map column.
    std::vector<uint8_t> overlay(size_t(m_MapWidth) * size_t(m_MapHeight), 0);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            if (!sites[size_t(c) * size_t(rows) + size_t(r)]) continue;
            const int32_t mapCol = r + m_GridOriginX, mapRow = c + m_GridOriginY;
            if (mapCol >= 0 && mapRow >= 0 && mapCol < m_MapWidth && mapRow < m_MapHeight)
                overlay[size_t(mapRow) * size_t(m_MapWidth) + size_t(mapCol)] = 1;
        }
    if (CTownMap* map = FindWindow<CTownMap>()) map->SetSiteOverlay(&overlay);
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
void CLightningView::StepWater() {
    // TODO: the ships' wakes poke the water and the ripples take one step.
}
void CLightningView::ScrollWater(int, int) {
    // TODO: the water field follows the scroll and marks its blocks dirty.
}
void CLightningView::PokeWater(int32_t, int32_t) {
    // TODO: the water field gets a full-height poke at a screen point.
}
void CLightningView::ResizeWater(int, int) {
    // TODO: the water field takes the screen's size (0 x 0 turns it off).
}
void CLightningView::SpawnOfficial() {
    // TODO: the official walks from the town hall when one is due.
}
void CLightningView::UpdatePopulation() {
    // TODO: citizens, children, guards and rats come and go with the population.
}
void CLightningView::UpdateWaterAnimations() {
    // TODO: water animations, fish and ice move on.
}
void CLightningView::UpdateWeather() {
    // TODO: rain and snow particles fall.
}
void CLightningView::UpdateProductionMarkers() {
    // TODO: the markers over the local player's businesses follow their output.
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
    // TODO: birds take to the sky over the view.
}
void CLightningView::SpawnAnimals() {
    // TODO: animals come out onto the land.
}
void CLightningView::RemoveAmbientCreatures() {
    // TODO: birds, animals, fish and water animations leave.
}
void CLightningView::SetScenerySwitches(bool, bool) {
    // TODO: the animated scenery and the wall cross-fade follow the detail level.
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
        for (const Rect& place : {r, Offset(r, -dx, -dy)})
            if (!Intersect(place, view).IsEmpty()) g_ScreenList.InvalidateRect(Intersect(place, view));
    }
}

} // namespace velmora
