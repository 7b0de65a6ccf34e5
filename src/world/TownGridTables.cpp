// The neighbour-site table: where the anchors of neighbouring buildings may
// go once a building is marked, so that houses and businesses pack along the
// streets.
//
// How it is made: for a new footprint of class n (R lines of C cells) and a
// neighbour of class k (Rk x Ck), a neighbour anchor is a candidate when the
// two footprints do not overlap, lie side by side along one diagonal and
// share at least one line or cell along the other. Candidates with a gap of
// two cells (room for a street) come first, then those that touch (rows of
// houses), then gaps of one and three. Each group opens with its hand-picked
// entries, then takes candidates in that order up to its size. Entries are
// (k, a, b): a steps along the first diagonal and b along the second, to the
// right when positive.
#include "world/TownGrid.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

struct Run {
    int targetClass;
    int count;
};

struct Group {
    std::vector<Run> runs;
    std::vector<NeighbourSite> opening;
};

const Group kGroups[5] = {
    {{{0, 24}, {1, 16}, {3, 20}, {4, 16}},
     {{0, -4, -1}, {0, -4, 0}, {0, -4, 1}, {0, -2, -1}, {0, -2, 0}, {0, -2, 1}}},
    {{{0, 16}, {1, 24}, {3, 16}, {4, 24}}, {}},
    {{{0, 16}, {1, 12}, {2, 14}},
     {{0, 0, 5}, {0, 0, 3}, {0, 0, -4}, {0, 0, 6}, {2, 3, 2}, {2, 3, -2}, {2, -3, 2}, {2, -3, -2}}},
    {{{0, 12}, {1, 16}, {3, 14}, {4, 24}}, {{3, 2, 3}, {3, -2, 3}, {3, 2, -3}, {3, -2, -3}}},
    {{{0, 24}, {1, 24}, {3, 24}, {4, 24}}, {{0, -6, -2}, {0, -6, -1}, {0, -6, 0}}},
};

// Candidates for neighbours of class k around a footprint of class n, in the
// order of preference described above. Positions are lattice offsets (u cell
// steps, v line steps) of the neighbour's anchor.
std::vector<NeighbourSite> Candidates(int n, int k) {
    const FootprintSize a = CTownGrid::FootprintOf(n), b = CTownGrid::FootprintOf(k);
    std::vector<NeighbourSite> out;
    for (int gap : {2, 0, 1, 3}) {
        // Beside along v (lines): v = -Rk - gap or R + gap, u overlapping.
        for (int v : {-b.lines - gap, a.lines + gap})
            for (int u = -b.cells + 1; u < a.cells; ++u)
                out.push_back({static_cast<int8_t>(k), static_cast<int8_t>(-v), static_cast<int8_t>(-u)});
        // Beside along u (cells): u = -Ck - gap or C + gap, v overlapping.
        for (int u : {-b.cells - gap, a.cells + gap})
            for (int v = -b.lines + 1; v < a.lines; ++v)
                out.push_back({static_cast<int8_t>(k), static_cast<int8_t>(-v), static_cast<int8_t>(-u)});
    }
    return out;
}

std::array<std::vector<NeighbourSite>, 5> MakeTable() {
    std::array<std::vector<NeighbourSite>, 5> table;
    for (int n = 0; n < 5; ++n) {
        const Group& g = kGroups[n];
        for (const Run& run : g.runs) {
            std::vector<NeighbourSite> entries;
            auto add = [&](const NeighbourSite& e) {
                if (static_cast<int>(entries.size()) >= run.count) return;
                for (const auto& have : entries)
                    if (have.a == e.a && have.b == e.b) return;
                entries.push_back(e);
            };
            for (const auto& e : g.opening)
                if (e.targetClass == run.targetClass) add(e);
            for (const auto& e : Candidates(n, run.targetClass)) add(e);
            table[n].insert(table[n].end(), entries.begin(), entries.end());
        }
    }
    return table;
}

} // namespace

const std::vector<NeighbourSite>& NeighbourSitesOfClass(int footprintClass) {
    static const std::array<std::vector<NeighbourSite>, 5> table = MakeTable();
    static const std::vector<NeighbourSite> none;
    return footprintClass >= 0 && footprintClass < 5 ? table[footprintClass] : none;
}

} // namespace velmora
