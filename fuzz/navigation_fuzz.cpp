// Feeds arbitrary bytes to the sea chart's navigation files: the passability
// grid, the navigation points and their matrix of shortest ways, cut from one
// input (see SplitInput). The files lie loose in the data folder. A chart
// that loads must answer route questions between any two of its points.
#include "FuzzKit.h"
#include "ships/SeaNavigator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder({"scripts/scrollmaps.ini"});
    const auto parts = fuzz::SplitInput(data, size, 3);
    fuzz::WriteFile("scripts/navigation/seegitter.nav", parts[0]);
    fuzz::WriteFile("scripts/navigation/navpunkte.nav", parts[1]);
    fuzz::WriteFile("scripts/navigation/navmatrix.nav", parts[2]);
    CSeaNavigator nav;
    std::string error;
    if (!nav.Load(&error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    // Routes between the points, a few of them, both ways.
    const int n = nav.PointCount();
    for (int i = 0; i < n && i < 4; ++i) {
        const int j = n - 1 - i;
        NavCell a = nav.Point(i), b = nav.Point(j);
        nav.IsLineClear(a, b);
        nav.ChooseNavPoints(a, b);
        SeaRoutePtr route;
        nav.FindRouteDirect({CellToChart(a), CellToChart(b)}, route);
        nav.FindNearestWater(a, 3);
    }
    return 0;
}
