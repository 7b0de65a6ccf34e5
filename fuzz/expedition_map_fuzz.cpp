// Feeds arbitrary bytes to the expedition map's reader as
// "scripts/Expeditionen.dat", then uses the map as the game does: the point
// nearest to a convoy's position, the voyage lengths between points, a
// computer's next target, and the discovery chart's picture with every point
// seen. A damaged map is refused with a message and stays empty; one that
// loads keeps every point on the map and each whole pair of the file.
#include "FuzzKit.h"
#include "platform/base/System.h"
#include "world/DiscoveryRecord.h"
#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    static int messages = 0;
    static const bool quiet = [] {
        SetMessageBoxHandler([](std::string_view, std::string_view, MessageBoxKind) {
            ++messages;
            return 1;
        });
        return true;
    }();
    (void)quiet;
    fuzz::EnterWorkFolder();
    fuzz::WriteFile(CExpeditionTable::kFileName, std::span<const uint8_t>(data, size));
    messages = 0;
    CExpeditionTable map;
    if (!map.Load()) {
        if (messages != 1 || map.Count() != 0 || map.NearestPoint(0, 0) != -1) std::abort();
        // Asked again, it is not read again.
        map.Load();
        if (messages != 1 || map.Count() != 0) std::abort();
        return 0;
    }
    if (messages != 0 || map.Count() != static_cast<int>(size / 4)) std::abort();
    for (int i = 0; i < map.Count(); ++i) {
        const ExpeditionPoint p = map.Point(i);
        if (p.x < 0 || p.y < 0 || p.x >= CExpeditionTable::kMapWidth || p.y >= CExpeditionTable::kMapHeight)
            std::abort();
        if (CExpeditionTable::DistanceFromHome(p) < 0) std::abort();
        if (i > 0 && CExpeditionTable::DistanceBetween(map.Point(i - 1), p) < 0) std::abort();
    }

    CDiscoveryRecord record;
    for (int i = 0; i < map.UsedCount(); ++i) {
        const int nearest = map.NearestPoint(map.Point(i).x, map.Point(i).y);
        if (nearest < 0 || nearest >= map.UsedCount() || map.Point(nearest) != map.Point(i)) std::abort();
        MarkNearestPoint(record, map, map.Point(i).x, map.Point(i).y, i % 2 == 0);
    }
    std::array<CForeignPlace, 4> places{};
    for (uint8_t r : {0, 7, 255}) {
        int32_t x = 0, y = 0;
        CDiscoveryRecord fresh;
        fresh.PickTarget(map, places, 0, &x, &y, false, r);
        if (x >= CExpeditionTable::kMapWidth || y >= CExpeditionTable::kMapHeight) std::abort();
    }
    std::vector<uint8_t> pixels;
    uint32_t regions = 0;
    for (const CDiscoveryRecord& shown : {CDiscoveryRecord{}, record}) {
        shown.RenderMap(map, pixels, &regions);
        if (pixels.size() != static_cast<size_t>(CDiscoveryRecord::kPictureWidth) * CDiscoveryRecord::kPictureHeight)
            std::abort();
    }
    return 0;
}
