// The town view's life cycle, settings, view position and redraw.
#include "townview/LightningView.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/FileSearch.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DataArchives.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/archive/Archive.h"
#include "platform/base/System.h"
#include "townview/BuildingObjects.h"
#include "townview/HarbourTraffic.h"
#include "townview/ObjectFactory.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

float g_IsoSlope = 0.0f;

namespace {

// The sample tile's transparent colour.
constexpr uint32_t kSampleTileKey = 0xFFFF00FF;
// Texture flags of the sample tile: colour key and interface texture.
constexpr unsigned kSampleTileFlags = 7;
// The fixed sound lists of the view's positional and one-shot sounds.
constexpr int kFixedSoundLists[2] = {60000, 61000};
constexpr int kFixedSoundListCount = 11;
constexpr int kFixedSoundListStep = 10;
constexpr int kSoundedObjectTypes = kObjectTypeCount;
// The object type of the street pieces, sorted into groups by the
// neighbours they join.
constexpr int kStreetType = 23;
// The view whose slots the sound manager empties (the newest one made).
CLightningView* s_slotOwner = nullptr;

// Calls `visit` with the path of every file of a folder's "files.lst" (the
// folder prefix and the name as they stand); without a list, with every
// file of the folder of the given extension.
void ForEachListedFile(const std::string& folder, const std::string& extension,
                       const std::function<void(const std::string&)>& visit) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    const std::string list = folder + "files.lst";
    if (ArcMapping* mapping = arc_CreateMemMapped(GetDataArchive(), list.c_str(), &bytes, &size)) {
        // Names end with a NUL; the list is read within its size, so a last
        // name without one still ends there.
        std::vector<std::string> names;
        for (uint32_t at = 0; at < size;) {
            uint32_t end = at;
            while (end < size && bytes[end] != 0) ++end;
            if (end > at) names.emplace_back(reinterpret_cast<const char*>(bytes + at), end - at);
            at = end + 1;
        }
        arc_ReleaseMemMapped(GetDataArchive(), mapping);
        for (const std::string& name : names) visit(folder + name);
        return;
    }
    CFileSearch search;
    const std::string pattern = folder + "*." + extension;
    // The search steps first, then names its match.
    for (bool more = search.FindFile(pattern.c_str()); more;) {
        more = search.FindNextFile();
        visit(search.GetFilePath());
    }
}

void Refuse(const std::string& file, const std::string& section, const std::string& key, const std::string& why) {
    ShowMessageBox("Velmora", file + " [" + section + "] " + key + ": " + why, MessageBoxKind::Warning);
}

} // namespace

void CViewCreatureArray::RemoveFinished(uint16_t index) { m_view.OnCreatureRemoved(index); }

// --- Life cycle ------------------------------------------------------------------

CLightningView::CLightningView() : CDrawable("CLightningView") { Construct(); }

CLightningView::CLightningView(const char* className) : CDrawable(className) { Construct(); }

void CLightningView::Construct() {
    Reset();
    // The manager empties the view's slots before it stops every voice, so
    // no slot keeps a voice the manager has handed on.
    CSoundManager::SetSoundSlotsClearer([this] { ClearSoundSlots(); });
    s_slotOwner = this;
}

CLightningView::~CLightningView() {
    HarbourTraffic().Detach(this);
    if (s_slotOwner == this) {
        CSoundManager::SetSoundSlotsClearer({});
        s_slotOwner = nullptr;
    }
    Reset();
}

void CLightningView::Reset() {
    UnloadTown();
    // The weather particles are the view's own, kept across places.
    SetWeatherCount(0, true);
    m_Town = -1;
    ReleaseStatusIcons();
    CDrawable::Reset();
    m_Creatures.Clear();
    m_visible = true;
    FreeSpeechRecords();
    m_PreviewObjects.clear();

    m_TilePath.clear();
    m_TileFormat.clear();
    std::fill(std::begin(m_DownVector), std::end(m_DownVector), 0);
    if (m_Clipper) rdx_FreeRectClipper(m_Clipper);
    m_Clipper = 0;

    m_PendingTileA[0] = m_PendingTileA[1] = 0xFFFF;
    m_PendingTileB[0] = m_PendingTileB[1] = -1;
    std::fill(std::begin(m_StreetGroupStart), std::end(m_StreetGroupStart), uint8_t{0});
    m_WinterLevel = 0;
    m_TopRow = m_LeftCol = 0;
    m_ScrollDelay = 0;
    m_RedrawPending = 0;
    m_RegionStyle = 0;
    m_WindDir = m_WindStrength = 0;
    m_TownFlag = 0;
    m_PlacementObject = 0;
    m_NextScrollTime = 0;
    m_PlacementMode = 0;
    m_ScrollDeltaX = m_ScrollDeltaY = 0;
    m_KeepScrollBuffer = m_AmbientEnabled = m_WeatherEnabled = 1;
    m_MapWidth = m_MapHeight = -1;

    m_PrevDragRect = {};
    m_FlagColour = 0xFFFFFFFF;
    // The creature table went with its clouds above.
    m_FogClouds.fill(nullptr);
    m_FogCloudSlots.fill(0);
    if (m_FogTexID) g_ResourceTable.ReleaseTexture(m_FogTexID);
    m_FogTexID = 0;
    m_TintRect = {};
    m_TintTarget = m_Tint = m_TintDrawn = 0x00FFFFFF;
    m_FogStripColour = m_FogStripTarget = 0xFFFFFFFF;
    m_WeatherState = kClearWeather;
    std::fill(std::begin(m_TintStep), std::end(m_TintStep), int8_t{0});
    std::fill(std::begin(m_FogStripStep), std::end(m_FogStripStep), int8_t{0});
    std::fill(std::begin(m_CloudStep), std::end(m_CloudStep), int8_t{0});
    m_TintNextTime = m_TintStripTime = 0;
    m_CloudColour = m_CloudColourTarget = 0;

    m_PlacementTile = {};
    m_SeaBattleShaderCnt = 0;
    m_ScrollX = m_ScrollY = 0;
    m_ShadowClipCorrect = 0;
    m_DrawnTopRow = m_DrawnLeftCol = 0;
    m_PlacementPosDrawn[0] = m_PlacementPosDrawn[1] = 0;
    m_MapPixelWidth = m_MapPixelHeight = 0;
    m_ShipSelSoundID = 0;
    m_DrawDetails = m_AnimateObjects = 1;
    m_Player = 0xFF;

    m_SpawnFormat.clear();
    m_NodesFormat.clear();
    m_MaxCreatureStripHeight = 0;
    m_SitesMode = 0;
    m_WaterTime = 0;
    m_SiteColor = 0;
    m_FogTexCnt = m_FogTexBase = 0;
    m_BuildingCollapseList = 0;
    m_FogMode = 0;
    g_ObjectView.fogMode = 0;
    m_GridOriginX = m_GridOriginY = 0;
    m_WaterStep = 40;
    m_BattleOrderDrag = 0;
    m_DragRect = {};

    m_Town = -1;
    m_PlacementColour = 0xB4FFFFFF;
    m_TownMapDirty = 0;
    m_SparklesOn = 1;
    m_DragState = 0;

    std::fill(std::begin(m_TileSize), std::end(m_TileSize), 0);
    m_Shape = {};
    m_GridUsable = false;
    m_TownPath.clear();
    m_TownFormat.clear();
    m_ShaderFormat.clear();
    m_CreaturePath.clear();
    m_CreatureFormat.clear();

    if (m_SampleTileTex) rdx_FreeMemoryTexture(m_SampleTileTex);
    m_SampleTileTex = 0;
    m_SiteOverlay.clear();
    SetDetectBitmap(0);
    if (m_DetectBitmapID) g_ResourceTable.ReleaseTexture(m_DetectBitmapID);
    m_DetectBitmapID = m_DetectBitmapKey = 0;
    m_UseScrollBuffer = 1;
    m_WeatherEffects = 1;
    m_WaterEnabled = 1;

    ClearPopulation();

    m_ChurchStrokes = -1;
    m_LastFullHour = m_LastHalfHour = 0xFF;
    ClearSoundSlots();
    m_LateCreatures.clear();
    m_WallCrossFade = 0;
    m_WeatherCount = 0;
    m_WaterStepsTaken = 0;
    ClearWater();
    m_ChurchSoundList = 0;
    m_BuildingMinDist = m_PanDist = m_VolDist = 0;
    m_BuildingSoundListBase = m_SoundsPerBuilding = 0;
    m_BuildingTypeLockTime = m_BuildingChannelLockTime = 0;
    m_ShipInOutSoundList = 0;
    std::fill(std::begin(m_TypeLockUntil), std::end(m_TypeLockUntil), 0u);

    ClearSparkles();
    if (m_SparkleTextureLoaded) g_ResourceTable.ReleaseTexture(m_WaterSparkleTexID);
    m_SparkleTextureLoaded = false;
    m_WaterSparkleTexID = 0;
    m_Deferred.clear();
    m_DeferredCount = 0;
    m_CentreTile = {};

    m_RenderBuffer.reset();
    if (m_GroundTex) rdx_FreeMemoryTexture(m_GroundTex);
    m_GroundTex = 0;
    m_Objects.Clear();
}

void CLightningView::ClearPopulation() {
    // The figures themselves belong to the creature table, which empties
    // itself when the place is left.
    for (auto& v : m_Citizens) {
        v.clear();
        v.shrink_to_fit();
    }
    m_Walking = m_Arriving = m_Leaving = {};
    m_NextArrival = m_NextDeparture = {};
    m_NextPopulationTick = 0;
    m_Children.clear();
    m_Children.shrink_to_fit();
    m_RatCount = 0;
    m_FishCount = 0;
    m_IceSpawned = 0;
    m_NextOfficialTime = 0;
    m_Birds = {};
    m_ForestAnimals = {};
    m_TownAnimals = {};
}

void CLightningView::InvalidateView() { g_ScreenList.InvalidateRect(ViewRect()); }

Rect CLightningView::ViewRect() const {
    const int x = GetX(), y = GetY();
    return Rect{x, y, x + GetWidth(), y + GetHeight()};
}

// --- Settings and set-up -----------------------------------------------------------

bool CLightningView::LoadSettings(const std::string& file, uint32_t section) {
    const std::string sec = "LIGHTNINGVIEW" + std::to_string(section);
    // A missing text key reads as the default script's name, so only a key
    // that is there with nothing in it ends the load.
    std::string* const texts[] = {&m_TilePath,    &m_TileFormat,   &m_ShaderFormat,   &m_CreaturePath,
                                  &m_CreatureFormat, &m_SpawnFormat, &m_NodesFormat, &m_TownFormat,
                                  &m_TownPath};
    const char* const textKeys[] = {"TilePath",    "TileFormat",  "ShaderFormat", "CreaturePath", "CreatureFormat",
                                    "SpawnFormat", "NodesFormat", "TownFormat",   "TownPath"};
    char buffer[8192];
    for (size_t i = 0; i < std::size(texts); ++i) {
        g_ScriptCache.GetString(sec, textKeys[i], kDefaultScriptFile, buffer, sizeof buffer, file);
        *texts[i] = buffer;
        if (texts[i]->empty()) {
            Refuse(file, sec, textKeys[i], "no text");
            return false;
        }
    }
    g_ScriptCache.GetString(sec, "SampleTile", kDefaultScriptFile, buffer, sizeof buffer, file);
    if (!*buffer) {
        Refuse(file, sec, "SampleTile", "no text");
        return false;
    }
    const uint32_t previousKey = rdx_SetColorKey(kSampleTileKey);
    if (m_SampleTileTex) rdx_FreeMemoryTexture(m_SampleTileTex);
    m_SampleTileTex = LoadTextureFromArchive(buffer, kSampleTileFlags);
    rdx_SetColorKey(previousKey);

    auto number = [&](const char* key) { return g_ScriptCache.GetInt(sec, key, 0, file); };
    m_SeaBattleShaderCnt = number("SeaBattleShaderCnt");
    m_ShadowClipCorrect = number("ShadowClipCorrect");
    m_FogTexBase = number("FogTexBase");
    m_FogTexCnt = number("FogTexCnt");
    m_MaxCreatureStripHeight = number("MaxCreatureStripHeight");
    ScriptGetInt3(file, sec, "DownVector", m_DownVector);
    ScriptGetInt3(file, sec, "TileSize", m_TileSize);
    m_WaterSparkleTexID = number("WaterSparkleTexID");
    m_ScrollDelay = number("ScrollDelay");
    m_SiteColor = uint32_t(number("SiteColor"));
    const int detectId = number("DetectBitmap");
    m_BuildingSoundListBase = number("GebaeudeSoundListBase");
    m_SoundsPerBuilding = number("SoundsProGebaeude");
    m_BuildingMinDist = number("GebaeudeMinDist");
    m_PanDist = number("PanDist");
    m_VolDist = number("VolDist");
    m_BuildingTypeLockTime = number("GebaeudeTypLockTime");
    m_BuildingChannelLockTime = number("GebaeudeKanalLockTime");
    m_BuildingCollapseList = number("BuildingCollapseList");
    m_ShipSelSoundID = number("ShipSelSoundID");
    m_ShipInOutSoundList = number("ShipInOutSoundList");
    m_ChurchSoundList = number("ChurchSoundList");

    // Values the view divides by or takes a remainder of are checked here,
    // once, so that no later step can divide by zero. A refused value leaves
    // the grid unusable: the view shows nothing.
    bool usable = true;
    const TileShape shape{m_TileSize[0], m_TileSize[1], m_DownVector[0], m_DownVector[1]};
    if (shape.tileW <= 0 || shape.tileH <= 0 || shape.tileW > 1024 || shape.tileH > 1024) {
        Refuse(file, sec, "TileSize", "the tile must be 1 to 1024 pixels wide and high");
        usable = false;
    } else if (!IsUsableTileShape(shape)) {
        Refuse(file, sec, "DownVector", "the anchor must lie inside the tile");
        usable = false;
    }
    struct Divisor {
        const char* key;
        int32_t value;
    };
    const Divisor divisors[] = {{"SeaBattleShaderCnt", m_SeaBattleShaderCnt},
                                {"FogTexCnt", m_FogTexCnt},
                                {"ScrollDelay", m_ScrollDelay},
                                {"VolDist", m_VolDist},
                                {"PanDist", m_PanDist},
                                {"GebaeudeKanalLockTime", m_BuildingChannelLockTime},
                                {"GebaeudeTypLockTime", m_BuildingTypeLockTime}};
    for (const Divisor& d : divisors)
        if (d.value <= 0) {
            Refuse(file, sec, d.key, "must be above 0");
            usable = false;
        }
    m_Shape = usable ? shape : TileShape{};
    m_GridUsable = false;
    if (!usable) return false;
    m_DetectBitmapKey = detectId;

    LoadSoundLists();
    return true;
}

void CLightningView::LoadSoundLists() {
    if (!g_SoundManager) return;
    const char* file = "./scripts/sound.ini";
    g_SoundManager->LoadSoundList(file, m_ShipInOutSoundList);
    g_SoundManager->LoadSoundList(file, m_ChurchSoundList);
    g_SoundManager->LoadSoundList(file, m_ShipSelSoundID);
    for (int t = 0; t < kSoundedObjectTypes; ++t)
        g_SoundManager->LoadSoundList(file, m_BuildingSoundListBase + t * m_SoundsPerBuilding);
    g_SoundManager->LoadSoundList(file, m_BuildingCollapseList);
    for (int base : kFixedSoundLists)
        for (int k = 0; k < kFixedSoundListCount; ++k) g_SoundManager->LoadSoundList(file, base + k * kFixedSoundListStep);
}

bool CLightningView::SetDetectBitmap(int texture) {
    if (m_DetectBitmap) rdx_UnlockTexture(m_DetectBitmap);
    m_DetectBitmap = 0;
    m_DetectLock = {};
    m_GridUsable = false;
    if (!texture) return false;
    RdxLockInfo lock{};
    void* pixels = rdx_LockTexture(texture, &lock, kRdxLockRead);
    const int wantW = m_Shape.tileW + 1, wantH = m_Shape.tileH + 2;
    if (!pixels || !IsUsableTileShape(m_Shape) || lock.bitsPerPixel != 8 || lock.width != wantW ||
        lock.height != wantH || lock.pitch < lock.width) {
        if (pixels) rdx_UnlockTexture(texture);
        Refuse(kIsoScriptFile, "LIGHTNINGVIEW0", "DetectBitmap",
               "an 8-bit picture of " + std::to_string(wantW) + " x " + std::to_string(wantH) +
                   " pixels is needed for the tile size, this one is " + std::to_string(lock.width) + " x " +
                   std::to_string(lock.height) + " at " + std::to_string(lock.bitsPerPixel) + " bits");
        return false;
    }
    m_DetectBitmap = texture;
    m_DetectLock = lock;
    m_GridUsable = true;
    return true;
}

bool CLightningView::LoadDetectBitmapResource() {
    if (m_DetectBitmapID) g_ResourceTable.ReleaseTexture(m_DetectBitmapID);
    m_DetectBitmapID = 0;
    // Settings refused already said why; nothing more to lock then.
    if (!IsUsableTileShape(m_Shape)) return SetDetectBitmap(0);
    if (!m_DetectBitmapKey || !g_ResourceTable.LoadTexture(kIsoScriptFile, m_DetectBitmapKey)) {
        Refuse(kIsoScriptFile, "LIGHTNINGVIEW0", "DetectBitmap", "names no picture");
        return SetDetectBitmap(0);
    }
    m_DetectBitmapID = m_DetectBitmapKey;
    const CPackedTexture* t = g_ResourceTable.FindByID(m_DetectBitmapID);
    return SetDetectBitmap(t ? t->GetTexture() : 0);
}

void CLightningView::LoadObjectTemplates() {
    m_Objects.Clear();
    ForEachListedFile(m_TilePath, m_TileFormat, [this](const std::string& path) {
        CArchiveStream stream;
        if (!stream.Open(path.c_str())) return;
        uint16_t index = 0;
        int32_t type = 0;
        const bool read = ReadObjectIndex(stream, index) && ReadObjectType(stream, type);
        stream.Close();
        if (!read) {
            RefuseObjectFile(path, "it is cut short");
            return;
        }
        CStdObj* obj = CreateIsoObject(uint32_t(type), 0, true);
        // A second file with an index already taken is refused by the table.
        if (!obj || !m_Objects.Put(obj, index)) return;
        if (!obj->Load(path.c_str())) m_Objects.Remove(index, true);
    });
    m_Objects.Finalize();
    SortStreetGroups();
}

void CLightningView::SortStreetGroups() {
    std::vector<uint16_t>& streets = m_Objects.MutableTypeList(kStreetType);
    auto group = [this](uint16_t index) -> uint8_t {
        auto* street = dynamic_cast<CStrasse*>(m_Objects.Get(index));
        return street ? uint8_t(street->GetGroup() & 0x0F) : 0;
    };
    for (size_t i = 0; i < streets.size(); ++i)
        for (size_t j = i + 1; j < streets.size(); ++j)
            if (group(streets[i]) > group(streets[j])) std::swap(streets[i], streets[j]);
    // The start of each group's range and, last, the number of streets; the
    // ranges are bytes, so a table of more than 255 streets keeps the first.
    uint32_t counts[16] = {};
    for (uint16_t index : streets) ++counts[group(index)];
    uint32_t start = 0;
    for (int g = 0; g < 16; ++g) {
        m_StreetGroupStart[g] = uint8_t(std::min<uint32_t>(start, 255));
        start += counts[g];
    }
    m_StreetGroupStart[16] = uint8_t(std::min<uint32_t>(start, 255));
}

void CLightningView::LoadCreatureClasses() {
    ForEachListedFile(m_CreaturePath, m_CreatureFormat, [this](const std::string& path) {
        uint32_t type = 0;
        if (!ReadLcrIndex(path, type)) return;
        // Each file is one variant of its class, loaded by a prototype of it.
        CCreature* creature = type <= 0xFF ? CreateCreature(int(type)) : nullptr;
        if (!creature) return;
        m_Creatures.AddClassData(creature);
        creature->Load(path);
    });
}

void CLightningView::PublishIsoSlope() {
    if (IsUsableTileShape(m_Shape)) g_IsoSlope = float(m_Shape.tileH + 1) / float(m_Shape.tileW);
}

bool CLightningView::LoadIsoData() {
    const bool ok = Load(kIsoScriptFile, 0);
    CreateStatusIcons();
    LoadDetectBitmapResource();
    LoadSparkleTexture();
    if (m_Clipper) rdx_FreeRectClipper(m_Clipper);
    m_Clipper = rdx_GetRectClipper();
    LoadObjectTemplates();
    LoadCreatureClasses();
    PublishIsoSlope();
    if (m_WaterEnabled) ResizeWater(g_ScreenWidth, g_ScreenHeight);
    if (m_UseScrollBuffer)
        m_RenderBuffer = std::make_unique<CScrollRenderBuffer>();
    else
        m_RenderBuffer = std::make_unique<CRenderBuffer>();
    m_RenderBuffer->Init(GetWidth(), GetHeight(), GetX(), GetY());
    return ok;
}

// --- Map --------------------------------------------------------------------------

bool CLightningView::AllocateLayers(uint32_t width, uint32_t height) {
    UnloadTown();
    // A town file never holds more than 16-bit sides.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
    for (auto& layer : m_Layers) layer.assign(size_t(width) * height, 0u);
    m_MapWidth = int32_t(width);
    m_MapHeight = int32_t(height);
    if (IsUsableTileShape(m_Shape)) {
        m_MapPixelWidth = m_MapWidth * m_Shape.tileW;
        m_MapPixelHeight = (m_MapHeight / 2) * (m_Shape.tileH + 1);
    }
    // A new map is first seen from its top-left corner.
    m_LeftCol = m_TopRow = 0;
    UpdateScrollPixels();
    return true;
}

uint32_t* CLightningView::CellAt(int layer, int32_t col, int32_t row) {
    if (layer < 0 || layer >= kLayerCount || !HasMap() || !IsOnMap(col, row)) return nullptr;
    return &m_Layers[layer][size_t(row) * size_t(m_MapWidth) + size_t(col)];
}

bool CLightningView::IsOnMap(int32_t col, int32_t row) const {
    return HasMap() && uint32_t(col) < uint32_t(m_MapWidth) && uint32_t(row) < uint32_t(m_MapHeight);
}

void CLightningView::OnCreatureRemoved(uint16_t index) {
    constexpr int kFirstSoldierType = 8, kLastSoldierType = 11, kRatType = 26, kFishType = 27;
    // The siege forgets its own figures first.
    if (m_SiegeView) m_SiegeView->OnUnitRemoved(index);
    CCreature* figure = m_Creatures.GetAt(index);
    if (!figure) return;
    const int type = figure->GetClassFlags();
    for (SpeechBubble& b : m_SpeechBubbles)
        if (b.creature == index) {
            InvalidateSpeech(b);
            b.creature = 0;
        }
    if (type >= kFirstSoldierType && type <= kLastSoldierType) {
        OnSiegeCreatureRemoved(figure, type - kFirstSoldierType);
    } else if (type == kRatType) {
        if (m_RatCount) --m_RatCount;
    } else if (type == kFishType) {
        if (m_FishCount) --m_FishCount;
    }
    // A weather particle is the view's own: it leaves the table but lives on
    // behind the falling ones while more are wanted.
    auto particle = std::find(m_Weather.begin(), m_Weather.begin() + m_WeatherActive, figure);
    if (particle != m_Weather.begin() + m_WeatherActive) {
        figure->OnRemove();
        m_Creatures.SetAt(nullptr, index);
        const uint32_t last = --m_WeatherActive;
        std::swap(*particle, m_Weather[last]);
        if (m_WeatherActive >= m_WeatherCount) {
            delete m_Weather[last];
            m_Weather[last] = nullptr;
        }
        return;
    }
    if (RemoveFromPopulation(figure)) {
        m_Creatures.RemoveAt(index);
        return;
    }
    if (!ReplaceAmbientFigure(figure, index)) m_Creatures.RemoveAt(index);
}

// --- Position and redraw ---------------------------------------------------------------

int32_t CLightningView::GetVisibleColumns() const {
    if (m_Shape.tileW <= 0) return 0;
    return int32_t(std::ceil(float(GetWidth() + m_DownVector[0]) / float(m_Shape.tileW)));
}

int32_t CLightningView::GetVisibleRows() const {
    if (m_Shape.tileH <= 0) return 0;
    return int32_t(std::ceil(2.0f * float(GetHeight() + m_DownVector[1]) / float(m_Shape.tileH + 1)));
}

void CLightningView::UpdateScrollPixels() {
    m_ScrollX = (m_LeftCol + 1) * m_Shape.tileW - m_Shape.downX;
    m_ScrollY = (m_TopRow / 2) * (m_Shape.tileH + 1) + m_Shape.tileH - m_Shape.downY;
}

bool CLightningView::ScrollTo(int32_t col, int32_t row) {
    const int32_t columns = GetVisibleColumns(), rows = GetVisibleRows();
    if (col < 0) col = 0;
    if (col >= m_MapWidth - columns) col = m_MapWidth - columns;
    if (row < 0) row = 0;
    if (row >= m_MapHeight - rows - 1) row = m_MapHeight - rows;
    // A map smaller than the view shows from its top-left corner.
    col = std::max(col, 0);
    row = std::max(row, 0) & ~1;
    if (col == m_LeftCol && row == m_TopRow) return false;
    m_LeftCol = col;
    m_TopRow = row;
    UpdateScrollPixels();
    InvalidateView();
    return true;
}

void CLightningView::CenterOnTile(int32_t col, int32_t row) {
    ScrollTo(col - GetVisibleColumns() / 2, row - GetVisibleRows() / 2);
}

void CLightningView::RedrawAll(bool rebuild) {
    m_DrawnTopRow = m_TopRow;
    m_DrawnLeftCol = m_LeftCol;
    m_KeepScrollBuffer = 0;
    if (!rebuild) return;
    InvalidateView();
    if (m_RenderBuffer) m_RenderBuffer->InvalidateAll();
}

bool CLightningView::InvalidateScreenRect(const Rect& rect) {
    const Rect v = ViewRect();
    const Rect r{std::max(rect.left, v.left), std::max(rect.top, v.top), std::min(rect.right, v.right),
                 std::min(rect.bottom, v.bottom)};
    if (r.IsEmpty()) return false;
    g_ScreenList.InvalidateRect(r);
    return true;
}

bool CLightningView::InvalidateRenderRect(const Rect& rect) {
    const Rect v = ViewRect();
    const Rect r{std::max(rect.left, v.left), std::max(rect.top, v.top), std::min(rect.right, v.right),
                 std::min(rect.bottom, v.bottom)};
    if (r.IsEmpty()) return false;
    g_ScreenList.InvalidateRect(r);
    if (m_RenderBuffer) m_RenderBuffer->InvalidateRect(Rect{r.left - v.left, r.top - v.top, r.right - v.left, r.bottom - v.top});
    return true;
}

} // namespace velmora
