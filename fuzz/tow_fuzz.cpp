// Feeds arbitrary bytes to the town layouts ("iso/towns/stadtplatzNN.tow"),
// files of the data set that give each town site its grid of plots. A layout
// that loads must save and load back to the same bytes, and what a new town
// does with it (sites, flood, houses, quay, walls) must stay on the grid.
#include "common/ByteStream.h"
#include "platform/base/DataFiles.h"
#include "world/TownGrid.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace {
std::span<const uint8_t> g_input;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    static const bool installed = [] {
        SetDataFileReader([](std::string_view, std::vector<uint8_t>& out) {
            out.assign(g_input.begin(), g_input.end());
            return true;
        });
        return true;
    }();
    (void)installed;
    g_input = {data, size};
    CTownGrid grid;
    if (!grid.LoadTow(3)) return 0;
    ByteWriter w;
    grid.Save(w);
    if (w.Data().size() != grid.GetSaveSize()) std::abort();
    CTownGrid again;
    ByteReader r(w.Data());
    if (!again.Load(r, CTownGrid::kCurrentVersion)) std::abort();
    ByteWriter w2;
    again.Save(w2);
    if (w2.Data() != w.Data()) std::abort();
    // What a new town does with its layout: finds its sites, floods from
    // the entry, counts houses, looks for the quay and plans its walls.
    // Every seventh kind, from one the input picks: a walk over a large grid
    // is slow, and the fuzzer moves the start.
    for (int kind = data[size / 2] % 7; kind < CTownGrid::kKindCount; kind += 7) {
        grid.SiteMask(kind, 0);
        uint8_t row = 0, col = 0;
        // The fixed sites come back as the layout gives them, inside the
        // grid or not; callers check.
        grid.FindNearestSite(row, col, kind, 0, false);
        grid.FitsFootprint(row, col, CTownGrid::FootprintClassOf(kind));
    }
    grid.FloodFromEntry();
    uint16_t built = 0, houses = 0;
    grid.CountHouses(built, houses);
    grid.GetGroundShare();
    uint8_t row = 0, col = 0, facing = 0;
    grid.FindQuay(row, col, facing);
    grid.FindHouseLot(row, col);
    grid.UpgradeHouses();
    for (unsigned anchor = 0; anchor < 4; ++anchor) {
        std::vector<WallPiece> pieces;
        if (grid.IsAnchorInside(anchor)) grid.PlanWallRing(anchor, pieces);
    }
    grid.ClearMarks();
    grid.Resize(grid.rows / 2, grid.cols + 1);
    return 0;
}
