// Switching the town view between places: a town with its harbour, the
// harbour of a town or pirate nest under attack, and the open sea of a
// battle; the view's visibility and the leaving of a place.
#include "townview/LightningView.h"
#include "townview/TownMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/TownGuard.h"
#include "parchments/ParchmentBase.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "townview/HarbourTraffic.h"
#include "townview/StdObj.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Places above this code are battle places: leaving one refreshes the battle.
constexpr int32_t kLastNamedPlace = 40;
// The game screen's code of the open sea in its non-town mode.
constexpr uint16_t kSeaPlaceOfScreen = 0xFFFF;
// Region styles the buildings are drawn in.
constexpr uint32_t kRegionStyles = 5;

int Rand() { return InterfaceRand().Next(); }

} // namespace

const CWorld* CLightningView::World() const {
    if (m_World) return m_World;
    return m_State ? &m_State->world : nullptr;
}

uint32_t CLightningView::TownCount() const {
    const CWorld* world = World();
    return world ? world->GetTownCount() : 0;
}

uint32_t CLightningView::LocalPlayer() const { return m_State ? m_State->seat.localMerchant : 0; }

bool CLightningView::IsPlainTown(int32_t place) const { return place >= 0 && uint32_t(place) < TownCount(); }

void CLightningView::SetRegionStyle(uint32_t style) {
    m_RegionStyle = style < kRegionStyles ? style : 2;
    g_ObjectView.regionStyle = m_RegionStyle;
}

void CLightningView::RecentreOnTown() {
    ScrollTo(m_CentreTile.col - GetVisibleColumns() / 2, m_CentreTile.row - GetVisibleRows() / 2);
}

// --- Showing a place ----------------------------------------------------------------------

void CLightningView::ShowTown(uint16_t town, bool force, bool startMusic, bool townMode, bool centre) {
    const uint32_t local = LocalPlayer();
    if (m_Player != local) {
        // Nothing of one player's view survives into another's turn.
        LeavePlace();
        UnloadTown();
        m_Player = local;
        g_ObjectView.localPlayer = uint8_t(local);
        SetHarbourTrafficTown(kOpenSeaPlace);
        if (m_FogMode) {
            RedrawAll(true);
            m_FogMode = 0;
            g_ObjectView.fogMode = 0;
        }
    }
    ClearWater();
    if (m_RenderBuffer) m_RenderBuffer->Clear();
    if (force) SetHarbourTrafficTown(kOpenSeaPlace);

    if (m_Town == int32_t(town) && !force) {
        if (centre) RecentreOnTown();
        if (startMusic) {
            PlayTownMusic(town);
            StartWeatherTint();
            SpawnWeatherParticles();
        }
        return;
    }

    RedrawAll(true);
    LeavePlace();
    m_Town = town;
    if (m_Listener) {
        m_Listener->TownShown(town);
        // The town is made ready behind the chart.
        if (!townMode) m_Listener->ChartStaysInFront();
    }
    LoadTown();
    if (IsPlainTown(m_Town)) {
        const CTown* shown = m_State ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
        if (shown) SetRegionStyle(m_State->townTable.Get(shown->tableId).region);
        RefreshTownObjects();
        StartWeatherTint();
    }
    SpawnWeatherParticles();
    if (m_UseScrollBuffer) {
        LoadGroundTexture();
        m_RedrawPending = 0;
    }
    RebuildTownMap();
    ShowTownMap(true);
    m_TownMapDirty = 0;
    SetHarbourTrafficTown(m_Town);
    if (IsPlainTown(m_Town)) ShowWagonsOfTown();
    UpdateScrollPixels();
    if (m_AmbientEnabled) {
        SpawnBirds();
        SpawnAnimals();
    }
    SpawnEntertainers();
    PopulateTown();
    ClearSparkles();
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    if (startMusic) PlayTownMusic(town);
}

void CLightningView::ShowBattleHarbour(uint16_t place) {
    RedrawAll(true);
    if (m_Town >= 0 && (m_Town & 0xFF) < kBattleHarbourFlag) LeavePlace();
    m_Town = int32_t(place) | kBattleHarbourFlag;
    ClearWater();
    if (m_RenderBuffer) m_RenderBuffer->Clear();
    LoadTown();
    if (m_UseScrollBuffer) {
        LoadGroundTexture();
        m_RedrawPending = 0;
    }
    const uint32_t town = uint32_t(m_Town) & 0x7F;
    if (town < TownCount()) {
        const CTown* shown = m_State ? m_State->world.GetTown(town) : nullptr;
        if (shown) SetRegionStyle(m_State->townTable.Get(shown->tableId).region);
        RefreshTownObjects();
    } else {
        ApplyPirateNestRegionStyle();
    }
    RebuildTownMap();
    ShowTownMap(true);
    if (m_Listener) m_Listener->PlaceShown(uint16_t(m_Town & 0x7F));
    SetHarbourTrafficTown(m_Town);
    ClearSparkles();
    ShowBattleShipsInMenu();
    ClearWeatherTint();
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    PrefetchCreatureTextures();
}

void CLightningView::ShowSeaArea(uint32_t* width, uint32_t* height) {
    if (!width || !height || !IsUsableTileShape(m_Shape)) return;
    const uint32_t w = std::max(*width, uint32_t(std::max(GetWidth(), 0)));
    const uint32_t h = std::max(*height, uint32_t(std::max(GetHeight(), 0)));
    const uint32_t pair = uint32_t(m_Shape.tileH + 1), tileW = uint32_t(m_Shape.tileW);
    // Whole tiles across and whole row pairs down, so that the map's pixel
    // size is never below the size asked for.
    const uint32_t cols = std::max<uint32_t>((w + tileW - 1) / tileW, 1);
    const uint32_t rows = 2 * std::max<uint32_t>((h + pair - 1) / pair, 1);
    if (m_Town >= 0 && (m_Town & 0xFF) < kBattleHarbourFlag) LeavePlace();
    CreateSeaMap(cols, rows);
    ScrollTo(0, 0);
    *width = uint32_t(m_MapPixelWidth);
    *height = uint32_t(m_MapPixelHeight);
    ClearWater();
    if (m_RenderBuffer) m_RenderBuffer->Clear();
    if (m_UseScrollBuffer) {
        LoadGroundTexture();
        m_RedrawPending = 0;
    }
    ScrollTo(m_MapWidth / 2 - GetVisibleColumns() / 2, m_MapHeight / 2 - GetVisibleRows() / 2);
    RebuildTownMap();
    ShowTownMap(true);
    RedrawAll(true);
    SetHarbourTrafficTown(kOpenSeaPlace);
    if (m_Listener) m_Listener->PlaceShown(kSeaPlaceOfScreen);
    ForgetChurchBell();
    UpdateScrollPixels();
    if (m_AmbientEnabled) SpawnBirds();
    ClearSparkles();
    ShowBattleShipsInMenu();
    ClearWeatherTint();
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    PrefetchCreatureTextures();
}

bool CLightningView::SetVisible(bool show) {
    if (show && !IsVisible()) {
        StartTownMusicGroup();
        RedrawAll(true);
    }
    ShowTownMap(show);
    if (show) {
        if (m_Listener) {
            if (IsPlainTown(m_Town))
                m_Listener->TownShown(uint16_t(m_Town));
            else if (m_Town == kOpenSeaPlace)
                m_Listener->PlaceShown(kSeaPlaceOfScreen);
            else if (m_Town >= 0)
                m_Listener->PlaceShown(uint16_t(m_Town & 0x7F));
        }
    } else {
        LeavePlace();
        ForgetChurchBell();
    }
    CParchmentBase::CloseAll(false);
    return CDrawable::SetVisible(show);
}

void CLightningView::LeavePlace() {
    if (m_Town == -1) return;
    if (g_SoundManager) g_SoundManager->StopAllSamples();
    m_BattleOrderDrag = 0;
    HideStatusIcons();
    CloseSideMenuOfPlace();
    if (m_Town > kLastNamedPlace) RefreshShownBattle();
    FreeSpeechRecords();
}

void CLightningView::ForgetChurchBell() {
    if (m_ChurchSample) {
        AIL_end_sample(m_ChurchSample);
        if (g_SoundManager) g_SoundManager->ForgetSample(m_ChurchSample);
        m_ChurchSample = nullptr;
    }
    m_ChurchStrokes = 0;
}

// --- What the other parts of the game do when a place is shown -----------------------------

void CLightningView::ClearWater() { m_Water.Clear(); }
void CLightningView::SetHarbourTrafficTown(int32_t place) {
    HarbourTraffic().Attach(this);
    HarbourTraffic().SetTown(place, false);
}
void CLightningView::PlayTownMusic(uint16_t town) {
    if (m_Listener && IsPlainTown(town)) m_Listener->PlayTownMusic(uint8_t(town));
}
void CLightningView::StartTownMusicGroup() {
    if (m_Listener) m_Listener->StartMusic(kTownMusicGroup, true, false);
}
void CLightningView::StartWeatherTint() { UpdateWeatherTint(true); }
void CLightningView::ClearWeatherTint() { ResetWeatherTint(); }
void CLightningView::RestartWeatherMusic() {
    // Effects keep playing; the music is forced so that the new weather's
    // atmosphere is chosen at once.
    if (m_Listener) m_Listener->StartMusic(kTownMusicGroup, false, true);
}
void CLightningView::SpawnWeatherParticles() {
    const Rect visible{m_ScrollX, m_ScrollY, m_ScrollX + GetWidth(), m_ScrollY + GetHeight()};
    SpawnWeatherParticles(&visible, int32_t(m_WeatherCount));
}
void CLightningView::RefreshTownObjects() {
    // The town hands its buildings and markers for the local player to the
    // view, through the game's view of the simulation.
    const CTown* town = m_State ? m_State->world.GetTown(uint32_t(m_Town) & 0x7F) : nullptr;
    if (town) RefreshIsoObjects(*m_State, *town, uint16_t(LocalPlayer()));
}
void CLightningView::ApplyPirateNestRegionStyle() {
    // The settlement of the place (254 - slot) lies in a region of the
    // chart, whose look the view takes.
    if (!m_State || m_Town < 0) return;
    const int32_t place = m_Town & 0xFF;
    if (place < kFirstPirateNestPlace) return;
    const int slot = 254 - place;
    const CPirateNest* nest = m_State->ships.Nest(slot);
    if (!nest) return;
    SetRegionStyle(m_State->townTable.Get(nest->site).region);
    // Its buildings stand on its ground plan; a settlement never attacked
    // has none yet and shows its bare map.
    for (const CPirateNest::ShownItem& item : nest->ShownItems())
        PlaceObject(item.row, item.col, item.type, item.key, item.owner);
}
void CLightningView::ShowTownMap(bool show) {
    if (CTownMap* map = FindWindow<CTownMap>()) map->SetVisible(show);
}
void CLightningView::ShowWagonsOfTown() {
    // The wagons waiting at the town's gate or entering it have their
    // carriages on its roads.
    if (!m_State || m_Town < 0) return;
    const uint8_t town = uint8_t(m_Town & 0x7F);
    for (uint16_t event : m_State->events.ListWagonsOfTown(town, m_State->world.tick)) AddWagonCarriage(event);
}
void CLightningView::AddWagonCarriage(uint16_t event) {
    // The carriage finds its own road; it is given only its wagon's event.
    constexpr int kCarriage = 31;
    constexpr uint32_t kFacing = 32;
    AddCreature(0, 0, kCarriage, event, kFacing, 0, nullptr);
}
void CLightningView::SpawnEntertainers() {
    if (!IsTownShown() || !HasMap()) return;
    constexpr int kJugglerSpots = 2, kCrierSpots = 3;
    constexpr int kCrierType = 5, kJugglerType = 6, kMarketPlaceType = 6;
    const std::vector<TownPoint>& jugglers = m_SpawnPoints[kJugglerSpots];
    if (!jugglers.empty()) {
        const TownPoint& spot = jugglers[size_t(Rand()) % jugglers.size()];
        int32_t x = 0, y = 0;
        const IsoTile tile{spot.col, spot.row};
        if (IsOnMap(tile.col, tile.row)) {
            TileToPixel(&tile, &x, &y);
            AddCreature(x * 65536, y * 65536, kJugglerType, 0, 96, 0, nullptr);
        }
    }
    // A crier stands beside the first market place found round his spot,
    // facing it.
    for (const TownPoint& spot : m_SpawnPoints[kCrierSpots]) {
        const IsoTile tile{spot.col, spot.row};
        if (!IsOnMap(tile.col, tile.row)) continue;
        for (uint8_t dir : {uint8_t(32), uint8_t(96), uint8_t(160), uint8_t(224)}) {
            IsoTile next = tile;
            if (!StepTile(next, dir)) continue;
            const uint32_t* cell = CellAt(kLayerObjects, next.col, next.row);
            CStdObj* obj = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
            if (!obj || obj->GetType() != kMarketPlaceType) continue;
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            x += dir == 96 || dir == 224 ? 8 : -8;
            AddCreature(x * 65536, (y - 5) * 65536, kCrierType, 0, dir, 0, nullptr);
            break;
        }
    }
    const uint32_t first = GetGameClock() + uint32_t(Rand() % 60000 + 60000) / 2;
    m_NextOfficialTime = first ? first : 1;
}
void CLightningView::PopulateTown() {
    const CTown* town = ShownTown();
    if (!town || !HasMap()) return;
    constexpr int kRoads = 1, kRoadEnds = 2, kStreetSpawns = 1;
    if (m_Paths[kRoads].size() < 3 || m_Paths[kRoadEnds].size() < 3 || m_SpawnPoints[kStreetSpawns].empty()) return;
    constexpr uint8_t kFacings[4] = {32, 96, 160, 224};
    constexpr int kRatType = 26;
    IsoTile tile;
    int32_t x = 0, y = 0;
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        const int32_t people = town->citizens[size_t(kPopulationClasses - 1 - slot)];
        for (int32_t i = 0; i < (int64_t(people) + 49) / 50; ++i) {
            if (!FindRandomPosition(&tile, true, false, true)) continue;
            TileToPixel(&tile, &x, &y);
            MakeCitizen(slot, CitizenRun::Walking, x, y, kFacings[Rand() % 4], 0);
        }
    }
    for (uint32_t i = GetChildCount(); i > 0; --i) {
        if (!FindRandomPosition(&tile, true, false, true)) continue;
        TileToPixel(&tile, &x, &y);
        if (CCreature* child = AddCreature(x * 65536, y * 65536, 3, 0, kFacings[Rand() % 4], 0, nullptr))
            m_Children.push_back(child);
    }
    // A town with an army before it shows the army's soldiers instead.
    const CTownGuard* guard = m_State->world.GetTownGuard(uint32_t(m_Town & 0x7F));
    if (guard && guard->HasArmy()) {
        if (!m_SiegeView) m_SiegeView = std::make_unique<CSiegeView>(*this, uint8_t(m_Town & 0x7F));
        m_SiegeView->SetupView();
    } else {
        for (uint32_t i = town->guards[0]; i > 0; --i) {
            if (!FindRandomPosition(&tile, true, false, true)) continue;
            TileToPixel(&tile, &x, &y);
            AddGuardFigure(AddCreature(x * 65536, y * 65536, kFirstGuardType, uint32_t(m_Town) + 0x10000, 32, 0, nullptr), 0);
        }
        BalanceGuards(false);
    }
    if (town->situation & TownSituation::kEpidemic)
        for (int32_t i = town->population / 50; i > 0; --i) {
            if (!FindRandomPosition(&tile, true, false, true)) continue;
            TileToPixel(&tile, &x, &y);
            if (AddCreature(x * 65536, y * 65536, kRatType, 0, kFacings[Rand() % 4], 0, nullptr)) ++m_RatCount;
        }
    if (!IsShownTownBesieged()) PrefillRoads();
    m_NextPopulationTick = GetGameClock() + 1558;
}
void CLightningView::PrefetchCreatureTextures() {
    // The figures of the place are drawn from the first frame without a wait.
    ForEachCreatureTexture([](int texture) { rdx_PrefetchTexture(texture); });
}
void CLightningView::CloseSideMenuOfPlace() {
    if (m_PlaceMenuCloser) m_PlaceMenuCloser();
}

} // namespace velmora
