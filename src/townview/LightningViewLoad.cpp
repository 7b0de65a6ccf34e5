// The town view's place files: the town map, spawn points and paths of the
// shown place, its ground texture and the winter look.
#include "townview/LightningView.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/System.h"
#include "sim/GameState.h"
#include "townview/StdObj.h"
#include "townview/TextureCache.h"
#include "world/HarbourCut.h"
#include "world/World.h"

#include <cmath>

namespace velmora {

namespace {

// Texture flags of a ground texture: a memory texture drawn under the tiles.
constexpr unsigned kGroundTextureFlags = 0x5000010;
// The open sea's ground textures follow one another from this number.
constexpr uint32_t kFirstSeaGround = 201;
// A place without a town file shows an empty map this large (the town
// overview map's picture is 128 x 128 pixels, two columns to a pixel).
constexpr uint32_t kEmptyMapWidth = 63;
constexpr uint32_t kEmptyMapHeight = 128;
// Pirate nests use the maps 251..254.
constexpr int32_t kLastNestMap = 254;
// The snow given to the object palettes by winter index.
constexpr int kSnowAmount[5] = {0, 40, 70, 90, 110};
// The animated scenery keeps a look for every winter level, not only the
// snowed variants.
constexpr int32_t kTypeAnimatedScenery = 20;

void RefuseFile(const std::string& name, const std::string& why) {
    ShowMessageBox("Velmora", name + ": " + why + "; the place is shown without it", MessageBoxKind::Warning);
}

// Levels 2..5 are the four snow variants; 0, 1 and 6 show none.
int32_t WinterIndex(int32_t level) { return level >= 2 && level <= 5 ? level - 1 : 0; }

} // namespace

uint32_t CLightningView::TownMapNumber(const CWorld* world, int32_t place) {
    return velmora::TownMapNumber(world, place);
}

uint32_t CLightningView::GetTownMapNumber(int32_t place) const {
    // A settlement of the game shown lies on its own ground plan, whichever
    // slot holds it.
    const uint32_t town = uint32_t(place) & 0x7F;
    if (m_State && place >= 0 && place != int32_t(kSeaMapNumber) && town >= TownCount())
        if (const CPirateNest* nest = m_State->ships.Nest(kLastNestMap - (place & 0xFF)))
            return nest->GetLayoutNumber();
    return TownMapNumber(World(), place);
}

std::string CLightningView::PlaceFileName(uint32_t number, const std::string& extension) const {
    return m_TownPath + "/" + std::to_string(number) + "." + extension;
}

bool CLightningView::ReadTownFile(uint32_t number, TownMapData& out) {
    out = {};
    const std::string name = PlaceFileName(number, m_TownFormat);
    std::vector<uint8_t> bytes;
    if (!CArchiveStream::ReadAll(name, bytes)) return false;
    if (std::string why = ParseTownFile(bytes, m_Objects.Count(), out); !why.empty()) {
        RefuseFile(name, why);
        return false;
    }
    if (number > kLastMapWithGridOffset) {
        out.hasGridOffset = false;
        out.gridCol = out.gridRow = 0;
    }
    return true;
}

void CLightningView::ReadTownFileHeader(uint32_t number, int32_t& gridCol, int32_t& gridRow) {
    gridCol = gridRow = 0;
    const uint32_t harbour = number | kBattleHarbourBit;
    if (harbour > kLastMapWithGridOffset) return;
    const std::string name = PlaceFileName(harbour, m_TownFormat);
    std::vector<uint8_t> bytes;
    if (!CArchiveStream::ReadAll(name, bytes)) return;
    if (std::string why = ParseTownFileHeader(bytes, gridCol, gridRow); !why.empty()) RefuseFile(name, why);
}

void CLightningView::ReadSpawnAndPathFiles(uint32_t number) {
    std::vector<uint8_t> bytes;
    std::string name = PlaceFileName(number, m_SpawnFormat);
    if (CArchiveStream::ReadAll(name, bytes) && !bytes.empty())
        if (std::string why = ParseSpawnFile(bytes, m_SpawnPoints); !why.empty()) RefuseFile(name, why);
    name = PlaceFileName(number, m_NodesFormat);
    PathLists paths = std::move(m_Paths);
    if (CArchiveStream::ReadAll(name, bytes) && !bytes.empty())
        if (std::string why = ParsePathFile(bytes, paths); !why.empty()) RefuseFile(name, why);
    SetPaths(std::move(paths));
}

bool CLightningView::LoadTown() {
    const uint32_t number = GetTownMapNumber(m_Town);
    m_Town = UnloadTown();
    TownMapData map;
    if (ReadTownFile(number, map) && AllocateLayers(map.width, map.height)) {
        m_Layers[kLayerGround] = std::move(map.ground);
        m_Layers[kLayerObjects] = std::move(map.objects);
        m_GridOriginX = map.gridCol;
        m_GridOriginY = map.gridRow;
        m_CentreTile = {map.startCol, map.startRow};
        if (IsUsableTileShape(m_Shape)) {
            const float cols = float(GetWidth() + m_DownVector[0]) / float(m_Shape.tileW);
            const float rows = 2.0f * float(GetHeight() + m_DownVector[1]) / float(m_Shape.tileH + 1);
            ScrollTo(map.startCol - int32_t(std::ceil(cols)) / 2, map.startRow - int32_t(std::ceil(rows)) / 2);
        }
    } else {
        CreateEmptyMap(kEmptyMapWidth, kEmptyMapHeight);
        m_CentreTile = {int32_t(kEmptyMapWidth / 2), int32_t(kEmptyMapHeight / 2)};
    }
    ReadSpawnAndPathFiles(number);
    return true;
}

void CLightningView::LoadGroundTexture() {
    m_TownMapDirty = 1;
    if (m_GroundTex) rdx_FreeMemoryTexture(m_GroundTex);
    m_GroundTex = 0;
    if (!m_UseScrollBuffer || m_Town < 0) return;
    const uint32_t number = GetTownMapNumber(m_Town);
    if (number == kSeaMapNumber) {
        const uint32_t tick = World() ? World()->tick : 0;
        const uint32_t count = m_SeaBattleShaderCnt > 0 ? uint32_t(m_SeaBattleShaderCnt) : 1;
        m_GroundTex = LoadTextureFromArchive(PlaceFileName(tick % count + kFirstSeaGround, m_ShaderFormat).c_str(),
                                             kGroundTextureFlags);
        return;
    }
    for (int32_t v = WinterIndex(m_WinterLevel); v >= 0 && !m_GroundTex; --v) {
        const std::string name = v > 0 ? m_TownPath + "/" + std::to_string(number) + "_Winter_" + std::to_string(v) +
                                             "." + m_ShaderFormat
                                       : PlaceFileName(number, m_ShaderFormat);
        m_GroundTex = LoadTextureFromArchive(name.c_str(), kGroundTextureFlags);
    }
}

// Every object but the animated scenery takes the winter look of the
// index; the animated scenery takes the level itself.
void CLightningView::SelectObjectWinterTextures(int32_t winterIndex) {
    for (uint32_t i = 1; i <= m_Objects.Count(); ++i)
        if (CStdObj* obj = m_Objects.Get(i))
            obj->SelectWinterTexture(obj->GetType() == kTypeAnimatedScenery ? m_WinterLevel : winterIndex);
}

void CLightningView::SetWinterLevel(int32_t level) {
    if (!m_WeatherEnabled) level = 0;
    if (level == m_WinterLevel) return;
    m_WinterLevel = level;
    const int32_t index = WinterIndex(level);
    CTextureCache::SetSnowLevel(kSnowAmount[index]);
    SelectObjectWinterTextures(index);
    RedrawAll(true);
    LoadGroundTexture();
}

} // namespace velmora
