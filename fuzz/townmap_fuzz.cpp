// Feeds arbitrary bytes to the three readers of a place's map files (town
// map, spawn points, paths). A file that is taken must keep the promises the
// view relies on: layers of exactly width x height cells naming loaded
// objects, no grid offset it does not hold, harbour lanes of 2 to 7 points.
#include "world/TownMapFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    const std::span<const uint8_t> bytes(data, size);
    constexpr uint32_t kObjects = 300;
    TownMapData map;
    if (ParseTownFile(bytes, kObjects, map).empty()) {
        const size_t cells = size_t(map.width) * map.height;
        if (map.ground.size() != cells || map.objects.size() != cells) std::abort();
        for (const auto* layer : {&map.ground, &map.objects})
            for (uint32_t cell : *layer)
                if ((cell & 0xFFFF) > kObjects) std::abort();
        if (WriteTownFile(map).size() != size) std::abort();
    } else if (map.width || !map.ground.empty()) {
        std::abort();
    }
    int32_t col = 0, row = 0;
    if (!ParseTownFileHeader(bytes, col, row).empty() && (col || row)) std::abort();
    SpawnLists spawn;
    if (!ParseSpawnFile(bytes, spawn).empty() && spawn != SpawnLists{}) std::abort();
    PathLists paths;
    if (ParsePathFile(bytes, paths).empty()) {
        if (paths[kPathHarbourLanes].size() > kMaxLanes) std::abort();
        for (const auto& lane : paths[kPathHarbourLanes])
            if (lane.size() < 2 || lane.size() > kMaxLanePoints) std::abort();
    } else if (paths != PathLists{}) {
        std::abort();
    }
    return 0;
}
