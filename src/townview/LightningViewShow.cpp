// Switching the town view between places: a town with its harbour, the
// harbour of a town or pirate nest under attack, and the open sea of a
// battle; the view's visibility and the leaving of a place.
#include "townview/LightningView.h"

#include "battles/TownGuard.h"
#include "townview/TownMap.h"

#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentBase.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "townview/HarbourTraffic.h"
#include "townview/StdObj.h"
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

void CLightningView::ClearWater() {
    // TODO: the water ripples come to rest.
}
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
    // TODO: rain or snow fills the visible part of the map.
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
void CLightningView::AddWagonCarriage(uint16_t /*event*/) {
    // TODO: a carriage (figure type 31) for the wagon event drives between the office and the town gate.
}
void CLightningView::ReleaseWagonCarriage(uint16_t /*event*/) {
    // TODO: the wagon event's carriage lets go of its event and drives off unless it is turning round.
}
void CLightningView::SpawnEntertainers() {
    // TODO: the crier, the juggler and the official come out.
}
void CLightningView::PopulateTown() {
    // TODO: the town's citizens, children, guards and rats fill its streets.
    // A besieged town shows its army among them.
    const int32_t town = m_Town & 0x7F;
    const CTownGuard* guard = m_State && IsTownShown() ? m_State->world.GetTownGuard(uint32_t(town)) : nullptr;
    if (!guard || !guard->army) return;
    if (!m_SiegeView) m_SiegeView = std::make_unique<CSiegeView>(*this, uint8_t(town));
    m_SiegeView->SetupView();
}
void CLightningView::PrefetchCreatureTextures() {
    // The figures of the place are drawn from the first frame without a wait.
    ForEachCreatureTexture([](int texture) { rdx_PrefetchTexture(texture); });
}
void CLightningView::CloseSideMenuOfPlace() {
    if (m_PlaceMenuCloser) m_PlaceMenuCloser();
}

} // namespace velmora
