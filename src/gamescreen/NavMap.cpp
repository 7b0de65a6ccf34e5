// The sea chart as an object: its pictures from the chart script, the two
// reset levels, the per-ship route drawings and the per-town marks.
#include "gamescreen/NavMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/TownStatusIcon.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "sim/GameState.h"
#include "world/Random.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// The sound lists of the chart: a ship selected, sightings, the three
// kinds of weather, ships at sea, ambient calls.
constexpr int kChartSoundLists[] = {1000, 2000, 3000, 3100, 3200, 4000, 5000};
constexpr int kStartTownArray = 40;

CPackedTexture* Resolve(const std::string& section, const char* key, const std::string& file) {
    return g_ResourceTable.FindByID(g_ScriptCache.GetInt(section, key, 0, file));
}

} // namespace

CNavMap::CNavMap() : CDrawable("CNavMap") {
    m_ShipRoutes.resize(TheSession().State().ships.ShipCount());
    m_UserScrolled = 1;
    m_FullRedraw = 0;
    Clear();
}

CNavMap::~CNavMap() { Clear(); }

void CNavMap::Clear() {
    CDrawable::Reset();
    m_enabled = true;
    m_Background = nullptr;
    m_ScrollX = kStartScrollX;
    m_ScrollY = kStartScrollY;
    for (C2DAnimation& a : m_Anim0) a.Clear();
    for (C2DAnimation& a : m_Anim2) a.Clear();
    for (C2DAnimation& a : m_Anim7) a.Clear();
    for (C2DAnimation& a : m_Anim3to6) a.Clear();
    for (C2DAnimation& a : m_MoverAnims) a.Clear();
    for (C2DAnimation& a : m_Anim19) a.Clear();
    m_Anim16.Clear();
    m_Anim17.Clear();
    m_DestinationAnim.Clear();
    m_BattleMarkerX.clear();
    m_BattleMarkerY.clear();
    m_BattleMarkerIds.clear();
    m_WeatherTurnTime.fill(0);
    m_WeatherFrameTime.fill(0);
    m_WeatherFrames.fill(0);
    m_WeatherFrame.fill(0);
    m_WeatherKind.fill(kNoWeather);
    m_WeatherForward.fill(0);
    m_BobOffset = kRestingBob;
    m_BobDown = 0;
    m_FlashLevel = 0;
    m_FlashStep = 30;
    m_NextFlashTime = 0;
    m_FlashShip = 0xFFFF;
    m_LastSelection.clear();
    m_HarbourShips.clear();
    m_HarbourConvoyShips.clear();
    m_OfficeTowns.clear();
    m_MarkedFor = 0xFFFFFFFF;
    m_SeenShips.clear();
    m_SeenShipFade.clear();
    m_SeenShipTicks.clear();
    m_VisibleShips.clear();
    m_PreviewRoute.reset();
    // The slots stay; their drawings go.
    for (auto& slot : m_ShipRoutes) slot.reset();
    m_PendingDirty.clear();
    Reset();
}

void CNavMap::Reset() {
    m_enabled = true;
    m_SelRectLeft = m_SelRectTop = m_SelRectRight = m_SelRectBottom = -1;
    m_LeftHeld = 0;
    m_LastRouteDragTime = m_LastUpdateTime = g_FrameClock.frameTime;
    m_TravelDays = -1;
    m_ViaX = m_ViaY = -1;
    m_ViaPassable = false;
    m_ScrollTime = kScrollTimeMs;
    m_WaypointCount = 0;
    m_SailOrders.Clear();
    m_FullRedraw = m_WaypointMode = m_InputEnabled = m_RouteDragging = m_DragMoved = m_RoutesShown = m_Bobbing = 0;
    m_UserScrolled = 1;
    m_RouteColour = kRouteColour;
    m_SeenShips.clear();
    m_SeenShipFade.clear();
    m_SeenShipTicks.clear();
    for (auto& entries : m_Sounds) entries.clear();
    m_SoundFlag = 0;
    m_PendingDirty.clear();
    m_BattleMarkerX.clear();
    m_BattleMarkerY.clear();
    m_BattleMarkerIds.clear();
    m_NextBobTime = 0;
    m_ScreenValid = 1;
}

bool CNavMap::Load(std::string file, int section) {
    // The chart's pictures always come from the chart script.
    g_ResourceTable.LoadTexList(kScript, kTexList);
    char name[32];
    std::snprintf(name, sizeof name, "Navmap%d", section);
    const std::string own(name);
    m_Background = Resolve(own, "BGTexID", file);
    m_DragPoint = Resolve(own, "DragPointID", file);
    m_TownButtons = Resolve(own, "ButtonID", file);
    if (file.size() < 5) return false;

    m_StormListId = g_ScriptCache.GetInt("Wetter", "SturmID", 0, file);
    m_IcebergListId = g_ScriptCache.GetInt("Wetter", "EisbergID", 0, file);
    m_CalmListId = g_ScriptCache.GetInt("Wetter", "FlauteID", 0, file);
    m_StormShadow = Resolve("Wetter", "SturmschattenID", file);
    m_EventIcons = Resolve("Ereignis", "EreignisID", file);
    // The town view's trouble icons are cut from the same picture.
    CTownStatusIcon::SetPictureID(g_ScriptCache.GetInt("Ereignis", "EreignisID", 0, file));
    m_MissingGoodsIcons = Resolve("Ereignis", "WareFehltID", file);
    m_ShipMarker = Resolve("Navmap0", "MarkerID", file);
    m_IconsKogge = Resolve("Kogge", "Kogge0ID", file);
    m_IconsHolk = Resolve("Holk", "Holk0ID", file);
    m_IconsSchnigge = Resolve("Schnigge", "Schnigge0ID", file);
    m_IconsKraier = Resolve("Kraier", "Kraier0ID", file);

    m_Anim0[0].Load(file, 0);
    m_Anim0[0].SetPos(200, 200);
    m_Anim0[0].CopyTo(m_Anim0[1]);
    m_Anim2[0].Load(file, 2);
    for (size_t i = 1; i < m_Anim2.size(); ++i) m_Anim2[0].CopyTo(m_Anim2[i]);
    for (size_t i = 0; i < m_Anim3to6.size(); ++i) m_Anim3to6[i].Load(file, 3 + static_cast<int>(i));
    m_Anim7[0].Load(file, 7);
    for (size_t i = 1; i < m_Anim7.size(); ++i) m_Anim7[0].CopyTo(m_Anim7[i]);
    for (size_t i = 0; i < m_MoverAnims.size(); ++i) m_MoverAnims[i].Load(file, 8 + static_cast<int>(i));
    m_Anim16.Load(file, 16);
    m_Anim17.Load(file, 17);
    m_DestinationAnim.Load(file, 18);
    m_Anim19[0].Load(file, 19);
    for (size_t i = 1; i < m_Anim19.size(); ++i) m_Anim19[0].CopyTo(m_Anim19[i]);

    m_PanDist = g_ScriptCache.GetInt(own, "PanDist", 0, file);
    m_VolDist = g_ScriptCache.GetInt(own, "VolDist", 0, file);
    // Both divide the distance of a sound from the middle: a chart without
    // them keeps silent.
    for (auto [key, value] : {std::pair<const char*, int32_t*>{"PanDist", &m_PanDist}, {"VolDist", &m_VolDist}})
        if (*value <= 0) {
            ShowMessageBox("Velmora", file + " [" + own + "] " + key + ": must be above 0", MessageBoxKind::Warning);
            m_PanDist = m_VolDist = 0;
        }
    if (g_SoundManager)
        for (int list : kChartSoundLists) g_SoundManager->LoadSoundList("./scripts/sound.ini", list);
    m_BobHeight = static_cast<int16_t>(g_ScriptCache.GetInt(own, "WippHoehe", 0, file));
    m_BobStepTime = static_cast<int16_t>(g_ScriptCache.GetInt(own, "WippGeschwindigkeit", 0, file));
    return true;
}

void CNavMap::ReleaseTextures() { g_ResourceTable.ReleaseTexList(kScript, kTexList); }

void CNavMap::AddClipRect(Point3 origin) {
    // The chart adds its whole area to the clip region once.
    if (m_wholeAreaCount == 0) CDrawable::AddClipRect(origin);
}

// --- Route cache ---

void CNavMap::FreeShipRoute(uint16_t ship) {
    m_FullRedraw = 1;
    if (ship < m_ShipRoutes.size()) m_ShipRoutes[ship].reset();
}

void CNavMap::ResizeShipRoutes(uint32_t ships) {
    if (ships > m_ShipRoutes.size()) m_ShipRoutes.resize(ships);
}

const CRoutePolyline* CNavMap::GetCachedRoute(uint16_t ship) const {
    return ship < m_ShipRoutes.size() ? m_ShipRoutes[ship].get() : nullptr;
}

const CRoutePolyline* CNavMap::CachedRoute(uint16_t ship, const SeaRoute& path) {
    if (ship >= m_ShipRoutes.size()) return nullptr;
    std::unique_ptr<CRoutePolyline>& slot = m_ShipRoutes[ship];
    if (!slot) {
        slot = std::make_unique<CRoutePolyline>();
        if (m_RouteBudget < kRoundingBudget) BuildRoutePolyline(path, *slot);
        else slot->points = path.points;
    }
    m_RouteBudget = 0;
    return slot.get();
}

void CNavMap::BuildRoutePolyline(const SeaRoute& path, CRoutePolyline& out) {
    out.points.clear();
    out.points.reserve(kPolylineRoom);
    const std::vector<ChartPoint>& p = path.points;
    if (p.empty()) return;
    out.points.push_back(p.front());
    for (size_t i = 1; i + 1 < p.size(); ++i) CSeaNavigator::RoundCorner(p[i - 1], p[i], p[i + 1], out.points, true);
    if (p.size() >= 2) out.points.push_back(p.back());
    out.points.shrink_to_fit();
}

// --- Per-town marks ---

void CNavMap::InitTownArrays() {
    m_HarbourShips.assign(kStartTownArray, 0);
    m_HarbourConvoyShips.assign(kStartTownArray, 0);
    m_OfficeTowns.assign(kStartTownArray, 0);
}

void CNavMap::OnTownAdded() {
    // The town count as a byte, as the arrays are counted; never smaller
    // than what they hold.
    const size_t towns = static_cast<uint8_t>(TheSession().State().world.GetTownCount());
    for (auto* a : {&m_HarbourShips, &m_HarbourConvoyShips, &m_OfficeTowns})
        if (a->size() < towns) a->resize(towns, 0);
}

void CNavMap::MarkOfficeTowns(std::span<const uint8_t> towns) {
    m_MarkedFor = TheSession().State().seat.localMerchant;
    std::fill(m_OfficeTowns.begin(), m_OfficeTowns.end(), 0);
    for (uint8_t t : towns) MarkOfficeTown(t);
}

void CNavMap::MarkOfficeTown(uint32_t town) {
    if (town >= m_OfficeTowns.size()) {
        m_OfficeTowns.resize(town + 1, 0);
        m_HarbourShips.resize(town + 1, 0);
        m_HarbourConvoyShips.resize(town + 1, 0);
    }
    m_OfficeTowns[town] = 1;
}

void CNavMap::MarkLocalOffices(const CGameState& state) {
    std::vector<uint8_t> towns;
    const uint32_t local = state.seat.localMerchant;
    if (local < state.world.GetMerchantCount())
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
            if (state.world.FindKontor(static_cast<uint16_t>(local), static_cast<uint16_t>(t)))
                towns.push_back(static_cast<uint8_t>(t));
    MarkOfficeTowns(towns);
    m_MarkedFor = local;
}

// --- Ships seen at sea ---

void CNavMap::AddSeenShip(uint16_t ship) {
    const CGameSession& session = TheSession();
    const CGameState& state = session.State();
    if (state.settings.gameType == CGameSettings::kHotseat || session.timeMode == kTimeFast) return;
    if (std::find(m_SeenShips.begin(), m_SeenShips.end(), ship) != m_SeenShips.end()) return;
    m_SeenShips.push_back(ship);
    m_SeenShipFade.push_back(255);
    m_SeenShipTicks.push_back(state.world.tick);
}

void CNavMap::FadeSeenShips() {
    const CGameState& state = TheSession().State();
    const uint32_t now = state.world.tick;
    size_t kept = 0;
    for (size_t i = 0; i < m_SeenShips.size(); ++i) {
        // A full fade takes ten ticks.
        const uint64_t faded = static_cast<uint64_t>(now - m_SeenShipTicks[i]) * 255 / 10;
        const int fade = faded > 255 ? -1 : m_SeenShipFade[i] - static_cast<int>(faded);
        const CShip* ship = state.ships.GetShip(m_SeenShips[i]);
        // A ship that has arrived (or is gone) is no longer a sighting.
        if (fade < 0 || !ship || ship->town == ship->destTown) continue;
        m_SeenShips[kept] = m_SeenShips[i];
        m_SeenShipFade[kept] = static_cast<int16_t>(fade);
        m_SeenShipTicks[kept] = now;
        ++kept;
    }
    m_SeenShips.resize(kept);
    m_SeenShipFade.resize(kept);
    m_SeenShipTicks.resize(kept);
}

void CNavMap::PlaySightingSound(int x, int y) {
    // Every sighting shares one entry: a second one waits for the first's
    // sound and the pause after it.
    constexpr int kSighting = 0;
    UpdateSounds(kSightSound, kSighting, x, y, 0);
}

bool CNavMap::EndDrag() {
    m_keyFocus = false;
    if (m_RouteDragging) {
        m_RouteDragging = 0;
        UpdateRouteDrag();
    }
    // The screen took the press away: its release will not come here, and a
    // press still held would make the next click a drag from the old place.
    if (m_SelRectLeft >= 0) InvalidateChart();
    m_SelRectLeft = m_SelRectTop = m_SelRectRight = m_SelRectBottom = -1;
    m_LeftHeld = 0;
    m_DragMoved = 0;
    return true;
}

// --- Ship icons ---

CPackedTexture* CNavMap::GetShipIcons(int shipClass) const {
    static constexpr int kClasses = 4;
    CPackedTexture* const lists[kClasses] = {m_IconsSchnigge, m_IconsKraier, m_IconsKogge, m_IconsHolk};
    return shipClass >= 0 && shipClass < kClasses ? lists[shipClass] : nullptr;
}

bool CNavMap::ShipIcon(const CShip& ship, int* texture, FrameRect& rect) const {
    CPackedTexture* list = GetShipIcons(ship.shipClass);
    return list && list->GetFrame(ship.heading, texture, rect);
}

bool CNavMap::IconPixelHit(const CShip& ship, int dx, int dy) const {
    if (dx < 1 || dx > kIconWidth - 1 || dy < 1 || dy > kIconHeight - 1) return false;
    int texture = 0;
    FrameRect rect;
    if (!ShipIcon(ship, &texture, rect) || texture == 0) return false;
    const int frame = ship.heading;
    const int x = kIconWidth * (frame % kIconsPerRow) + dx, y = kIconHeight * (frame / kIconsPerRow) + dy;
    RdxLockInfo info{};
    const void* pixels = rdx_LockTexture(texture, &info, kRdxLockRead);
    if (!pixels) return false;
    bool hit = false;
    if (info.bitsPerPixel == 32 && x < info.width && y < info.height)
        hit = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                 static_cast<size_t>(y) * static_cast<size_t>(info.pitch) +
                                                 static_cast<size_t>(x) * 4) != 0;
    rdx_UnlockTexture(texture);
    return hit;
}

bool CNavMap::HitsShip(const CShip& ship, int x, int y) const {
    int texture = 0;
    FrameRect rect;
    if (!ShipIcon(ship, &texture, rect)) return false;
    const int left = ship.ChartX() - rect.width / 2, top = ship.ChartY() - rect.height / 2;
    if (x <= left || y <= top || x >= left + rect.width || y >= top + rect.height) return false;
    return IconPixelHit(ship, x - left, y - top);
}

} // namespace velmora
