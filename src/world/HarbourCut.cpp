/*
 * Finds the map file of a place and reads from its header where the building grid lies in a town's
 * harbour cut. CHarbourCuts::Offsets leads a town through TownMapNumber and ReadHarbourCutOffsets,
 * then keeps the answer per layout until Clear.
 */
#include "world/HarbourCut.h"

#include "platform/base/DataFiles.h"
#include "platform/base/ProfileIni.h"
#include "platform/base/System.h"
#include "world/TownMapFile.h"
#include "world/World.h"

#include <vector>

namespace velmora {

namespace {
// The pirate settlements' places 250..254 share the four maps 251..254.
constexpr int32_t kLastNestMap = 254;
} // namespace

uint32_t TownMapNumber(const CWorld* world, int32_t place) {
    // Nothing shown has no files, like the open sea.
    if (place < 0 || place == int32_t(kSeaMapNumber)) return kSeaMapNumber;
    const uint32_t town = uint32_t(place) & 0x7F;
    if (world && town < world->GetTownCount())
        return uint32_t(world->townLayout[town]) | (uint32_t(place) & kBattleHarbourBit);
    // Place 253 gives slot 1 and map 253; place 250 gives slot 4, which wraps to 0 and shares map
    // 254.
    const int32_t slot = kLastNestMap - place;
    return uint32_t(kLastNestMap - (slot & 3));
}

std::string ReadHarbourCutOffsets(uint32_t number, int32_t& column, int32_t& row) {
    column = row = 0;
    if (number > kLastMapWithGridOffset) return {};
    const std::string folder = GetPrivateProfileString(kTownViewSection, "TownPath", "./iso/maps", kTownViewScript);
    const std::string format = GetPrivateProfileString(kTownViewSection, "TownFormat", "map", kTownViewScript);
    const std::string name = folder + "/" + std::to_string(number) + "." + format;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(name, bytes)) return name + ": cannot be read";
    if (std::string why = ParseTownFileHeader(bytes, column, row); !why.empty()) return name + ": " + why;
    return {};
}

void CHarbourCuts::Offsets(const CWorld& world, uint8_t town, int32_t& column, int32_t& row) {
    column = row = 0;
    if (town >= world.GetTownCount()) return;
    const uint32_t number = TownMapNumber(&world, town) | kBattleHarbourBit;
    // The mask drops the harbour bit, so towns with the same layout share one entry.
    Cut& cut = m_cuts[number & (kLayouts - 1)];
    if (!cut.read) {
        // Set before the attempt, so a failed read is neither repeated nor reported again; its
        // offsets stay (0, 0).
        cut.read = true;
        if (std::string why = ReadHarbourCutOffsets(number, cut.column, cut.row); !why.empty())
            ShowMessageBox("Velmora", why + "; the town's harbour is fought as if its grid lay at the corner");
    }
    column = cut.column;
    row = cut.row;
}

} // namespace velmora
