// The besieging army's distance field: seeding, the lazy search with its
// bucket queue, and the repair after a tile is blocked.
#include "townview/SiegeField.h"

#include "world/TileGeometry.h"

#include <algorithm>
#include <new>

namespace velmora {

namespace {

// Edge neighbours first (cost 2), then corner neighbours (cost 3), in the
// order the search visits them.
constexpr std::array<uint8_t, 8> kNeighbourDirs = {kDirUpLeft, kDirUpRight, kDirDownRight, kDirDownLeft,
                                                   kDirUp,     kDirRight,   kDirDown,      kDirLeft};
constexpr std::array<uint8_t, 4> kSeedDirs = {kDirUpRight, kDirDownRight, kDirDownLeft, kDirUpLeft};
constexpr uint32_t kHighest = CSiegeField::kBlocked - 1;

struct Step {
    int32_t x = 0, y = 0;
};

Step Neighbour(int32_t x, int32_t y, uint8_t dir) {
    uint32_t c = uint32_t(x), r = uint32_t(y);
    StepTileCoords(c, r, dir);
    return {int32_t(c), int32_t(r)};
}

// A value never reaches the blocked mark, however many penalties a walk
// collects.
uint16_t Capped(uint32_t v) { return uint16_t(std::min(v, kHighest)); }

bool Reached(uint16_t v) { return v != CSiegeField::kUnreached && v != CSiegeField::kBlocked; }

} // namespace

uint16_t CSiegeField::Cell(int32_t x, int32_t y) const {
    if (!OnMap(x, y) || m_Cells.empty()) return kUnreached;
    return m_Cells[size_t(y) * size_t(m_Tiles.Width()) + size_t(x)];
}

void CSiegeField::Free() {
    ClearQueue();
    std::vector<uint16_t>().swap(m_Cells);
    m_Valid = false;
    m_TargetX = m_TargetY = kNoTarget;
}

void CSiegeField::BuildDistanceField(int32_t x, int32_t y, bool wide) {
    if (!OnMap(x, y)) return;
    m_Valid = false;
    ClearQueue();
    try {
        m_Cells.assign(size_t(m_Tiles.Width()) * size_t(m_Tiles.Height()), kUnreached);
    } catch (const std::bad_alloc&) {
        // No field this time; figures ask again at the army's next target.
        std::vector<uint16_t>().swap(m_Cells);
        return;
    }
    m_TargetX = uint16_t(x);
    m_TargetY = uint16_t(y);
    m_Operations = 0;
    Seed(x, y, wide);
    m_Valid = true;
}

void CSiegeField::ComputeDistanceFieldFrom(int32_t x, int32_t y, bool wide) {
    if (!OnMap(x, y) || m_Cells.empty()) return;
    Seed(x, y, wide);
}

void CSiegeField::SeedDistanceField(bool wide) {
    if (m_Cells.empty() || !OnMap(m_TargetX, m_TargetY)) return;
    Seed(m_TargetX, m_TargetY, wide);
}

void CSiegeField::Seed(int32_t x, int32_t y, bool wide) {
    const bool strict = m_Tiles.IsStrict();
    m_Base = kSeed;
    if (m_Tiles.IsPassable(x, y, strict)) {
        At(x, y) = kSeed;
        PushTile(x, y);
        return;
    }
    // The target stands inside a building: the nearest passable tiles along
    // the four diagonals become the seeds. Without `wide` two rings at most;
    // once something is found the next ring still counts, and the search
    // always ends at the map's border.
    std::array<bool, 4> settled{};
    uint32_t found = 0xFFFF;
    for (uint32_t ring = 1;; ++ring) {
        bool anyOnMap = false;
        for (size_t d = 0; d < kSeedDirs.size(); ++d) {
            if (settled[d]) continue;
            Step t{x, y};
            for (uint32_t i = 0; i < ring && OnMap(t.x, t.y); ++i) t = Neighbour(t.x, t.y, kSeedDirs[d]);
            if (!OnMap(t.x, t.y)) {
                settled[d] = true;
                continue;
            }
            anyOnMap = true;
            if (m_Tiles.IsPassable(t.x, t.y, strict)) {
                At(t.x, t.y) = kSeed;
                PushTile(t.x, t.y);
                settled[d] = true;
                found = ring;
            } else {
                At(t.x, t.y) = kBlocked;
                // An obstacle only the strict test refuses ends the search
                // in that direction.
                if (m_Tiles.IsPassable(t.x, t.y, false)) settled[d] = true;
            }
        }
        const bool allSettled = std::all_of(settled.begin(), settled.end(), [](bool s) { return s; });
        if (!anyOnMap || allSettled || !(ring + 1 <= 2 || wide) || found < ring) break;
    }
}

uint16_t CSiegeField::GetDistance(int32_t x, int32_t y) {
    if (!m_Valid || !OnMap(x, y)) return 0xFFFF;
    while (At(x, y) == kUnreached) {
        if (m_Taken == 0) return 0xFFFF;
        ExpandNext();
    }
    return uint16_t(At(x, y) >> 1);
}

void CSiegeField::ExpandNext() {
    int32_t x = 0, y = 0;
    if (PopTile(x, y)) Relax(x, y);
}

void CSiegeField::Relax(int32_t x0, int32_t y0) {
    const uint32_t c = At(x0, y0);
    // A tile blocked or cut off since it was queued leads nowhere.
    if (!Reached(uint16_t(c))) return;
    const bool strict = m_Tiles.IsStrict();
    for (size_t i = 0; i < kNeighbourDirs.size(); ++i) {
        const uint32_t k = i < 4 ? 0 : 1;
        const Step n = Neighbour(x0, y0, kNeighbourDirs[i]);
        if (!OnMap(n.x, n.y)) continue;
        uint16_t& cell = At(n.x, n.y);
        const uint32_t near = c + 2 + k, around = c + kPenalty + 2 + k;
        if (cell == kUnreached) {
            if (m_Tiles.IsPassable(n.x, n.y, strict)) {
                cell = Capped(near);
                PushTile(n.x, n.y);
            } else if (strict && m_Tiles.IsPassable(n.x, n.y, false)) {
                cell = Capped(around);
                PushTile(n.x, n.y);
            } else {
                cell = kBlocked;
            }
        } else if (cell != kBlocked) {
            if (cell > near && m_Tiles.IsPassable(n.x, n.y, strict))
                cell = Capped(near);
            else if (strict && cell > around && m_Tiles.IsPassable(n.x, n.y, false))
                cell = Capped(around);
        }
    }
}

// ---- The queue ----

void CSiegeField::ClearQueue() {
    std::vector<Node>().swap(m_Nodes);
    m_Buckets = {};
    m_Free = kNil;
    m_Taken = 0;
}

bool CSiegeField::Grow() {
    const size_t old = m_Nodes.size();
    // The node links are u16 with one value kept for "none".
    if (old + kQueueStep >= kNil) return false;
    try {
        m_Nodes.resize(old + kQueueStep);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = old; i < m_Nodes.size(); ++i) m_Nodes[i].next = i + 1 < m_Nodes.size() ? uint16_t(i + 1) : m_Free;
    m_Free = uint16_t(old);
    return true;
}

void CSiegeField::PushTile(int32_t x, int32_t y) {
    if (!OnMap(x, y) || m_Cells.empty()) return;
    const uint16_t d = At(x, y);
    if (d == kBlocked) return;
    if (m_Free == kNil && !Grow()) {
        // No room: the search ends here and the tiles it never reached
        // answer 0xFFFF.
        ClearQueue();
        return;
    }
    const uint16_t f = m_Free;
    m_Free = m_Nodes[f].next;
    m_Nodes[f] = {uint16_t(x), uint16_t(y), kNil};
    size_t k = 3;
    if (d <= m_Base)
        k = 0;
    else if (d == m_Base + 1)
        k = 1;
    else if (d == m_Base + 2)
        k = 2;
    Bucket& b = m_Buckets[k];
    if (b.Empty())
        b.first = f;
    else
        m_Nodes[b.last].next = f;
    b.last = f;
    ++m_Taken;
    ++m_Operations;
}

void CSiegeField::ShiftEmptyBuckets() {
    auto& b = m_Buckets;
    if (b[1].Empty() && b[2].Empty()) {
        m_Base = uint16_t(m_Base + 2);
        b = {b[3], Bucket{}, Bucket{}, Bucket{}};
    } else if (b[1].Empty()) {
        m_Base = uint16_t(m_Base + 2);
        b = {b[2], b[3], Bucket{}, Bucket{}};
    } else {
        m_Base = uint16_t(m_Base + 1);
        b = {b[1], b[2], b[3], Bucket{}};
    }
}

bool CSiegeField::PopTile(int32_t& x, int32_t& y) {
    while (m_Taken != 0) {
        // Bucket 0 is empty only when the first pushes after the queue ran
        // dry went to later buckets; the front is then the first node
        // waiting in any bucket.
        size_t k = 0;
        while (m_Buckets[k].Empty()) ++k;
        const bool fromFirst = k == 0;
        Bucket& b = m_Buckets[k];
        const uint16_t f = b.first;
        b.first = m_Nodes[f].next;
        if (b.first == kNil) b.last = kNil;
        m_Nodes[f].next = m_Free;
        m_Free = f;
        --m_Taken;
        ++m_Operations;
        x = m_Nodes[f].x;
        y = m_Nodes[f].y;
        if (m_Taken == 0) {
            m_Base = uint16_t(m_Base + 2);
            ClearQueue();
            return true;
        }
        if (m_Buckets[0].Empty()) {
            ShiftEmptyBuckets();
            return true;
        }
        // A tile whose value rose past the base since it was queued waits
        // in its later bucket.
        if (fromFirst && At(x, y) > m_Base) {
            PushTile(x, y);
            continue;
        }
        return true;
    }
    return false;
}

// ---- Blocking and repair ----

void CSiegeField::BlockTile(int32_t x, int32_t y) {
    if (!OnMap(x, y) || m_Cells.empty()) return;
    const uint16_t v = At(x, y);
    At(x, y) = kBlocked;
    if (!Reached(v)) return;
    for (size_t i = 0; i < kNeighbourDirs.size(); ++i) {
        const Step n = Neighbour(x, y, kNeighbourDirs[i]);
        if (OnMap(n.x, n.y) && Reached(v) && uint32_t(At(n.x, n.y)) == v + 2u + (i < 4 ? 0u : 1u))
            RepairDistance(n.x, n.y);
    }
}

void CSiegeField::RepairDistance(int32_t x, int32_t y) {
    if (!OnMap(x, y) || m_Cells.empty()) return;
    const uint16_t v = At(x, y);
    if (!Reached(v) || v == kSeed) return;
    // Every tile whose value came (step by step) through this one forgets
    // it, and the search takes them up again from the tiles around them
    // that keep theirs. A work list, not a chain of calls: a region cut off
    // from every seed would otherwise feed itself ever larger values; here
    // it stays unreached.
    std::vector<Step> region{{x, y}};
    std::vector<uint16_t> was{v};
    At(x, y) = kUnreached;
    for (size_t i = 0; i < region.size(); ++i) {
        const Step t = region[i];
        for (size_t d = 0; d < kNeighbourDirs.size(); ++d) {
            const Step n = Neighbour(t.x, t.y, kNeighbourDirs[d]);
            if (!OnMap(n.x, n.y)) continue;
            uint16_t& cell = At(n.x, n.y);
            if (Reached(cell) && cell != kSeed && uint32_t(cell) == was[i] + 2u + (d < 4 ? 0u : 1u)) {
                region.push_back(n);
                was.push_back(cell);
                cell = kUnreached;
            }
        }
    }
    std::vector<uint32_t> edge;
    for (const Step& t : region)
        for (uint8_t dir : kNeighbourDirs) {
            const Step n = Neighbour(t.x, t.y, dir);
            if (OnMap(n.x, n.y) && Reached(At(n.x, n.y))) edge.push_back(uint32_t(n.y) << 16 | uint32_t(n.x));
        }
    std::sort(edge.begin(), edge.end());
    edge.erase(std::unique(edge.begin(), edge.end()), edge.end());
    for (uint32_t e : edge) PushTile(int32_t(e & 0xFFFF), int32_t(e >> 16));
}

} // namespace velmora
