// The town's soldier figures as the view lists them, one list per kind.
#include "townview/LightningView.h"

#include "sim/GameState.h"
#include "townview/Creature.h"
#include "world/Random.h"
#include "world/Town.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// Figures appear and leave only this far outside the player's sight.
constexpr int32_t kOutOfSightMargin = 50;
// A random place is looked for this many times before the spawn points.
constexpr int32_t kRandomTries = 200;
constexpr uint8_t kStreetCell = 0x80;
constexpr uint8_t kNoGrassMode = 255;
// A wall-ring guard stands facing this way with this parameter (plus the town).
constexpr uint32_t kGuardFacing = 32, kWallGuardParam = 0x10080;
// The kinds whose numbers the town keeps for its walls: archers, crossbowmen, musketeers.
constexpr int kFirstWallKind = 1;
// Towers and walls of a ring are the building kinds above this.
constexpr uint8_t kLastNonWallKind = 49;

} // namespace

bool CLightningView::AddGuardFigure(CCreature* figure, int kind) {
    if (!figure || kind < 0 || kind >= kGuardKinds) return false;
    uint16_t& count = m_GuardCounts[size_t(kind)];
    if (count >= kGuardListSize) return false;
    m_Guards[size_t(kind)][count++] = figure;
    ++m_GuardTotal;
    return true;
}

void CLightningView::OnSiegeCreatureRemoved(CCreature* figure, int kind) {
    if (!figure || kind < 0 || kind >= kGuardKinds) return;
    auto& list = m_Guards[size_t(kind)];
    uint16_t& count = m_GuardCounts[size_t(kind)];
    for (uint16_t i = 0; i < count; ++i) {
        if (list[i] != figure) continue;
        // The lists stay packed, so the last of the kind fills the hole.
        list[i] = list[count - 1u];
        list[count - 1u] = nullptr;
        --count;
        if (m_GuardTotal > 0) --m_GuardTotal;
        return;
    }
}

void CLightningView::ForgetViewCreatures() {
    for (auto& list : m_Guards) list.fill(nullptr);
    m_GuardCounts.fill(0);
    m_GuardTotal = 0;
}

uint16_t CLightningView::GetGuardCount(int kind) const {
    return kind >= 0 && kind < kGuardKinds ? m_GuardCounts[size_t(kind)] : 0;
}

CCreature* CLightningView::GetGuardFigure(int kind, int i) const {
    if (kind < 0 || kind >= kGuardKinds || i < 0 || i >= m_GuardCounts[size_t(kind)]) return nullptr;
    return m_Guards[size_t(kind)][size_t(i)];
}

bool CLightningView::IsOutOfSight(int32_t x, int32_t y) const {
    return x < m_ScrollX - kOutOfSightMargin || x > m_ScrollX + GetWidth() + kOutOfSightMargin ||
           y < m_ScrollY - kOutOfSightMargin || y > m_ScrollY + GetHeight() + kOutOfSightMargin;
}

bool CLightningView::IsStreetTile(const IsoTile& tile) const {
    const CTown* town = m_State && IsPlainTown(m_Town) ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
    // The town's grid starts at its origin on the map; its rows run along
    // the view's columns. Outside it there are no streets.
    return town && (town->grid.Cell(tile.col - m_GridOriginX, tile.row - m_GridOriginY) & kStreetCell) != 0;
}

bool CLightningView::FindRandomPosition(IsoTile* out, bool street, bool hidden, bool strict) {
    if (!out || !HasMap() || m_MapWidth <= 0 || m_MapHeight <= 0) return false;
    const std::vector<TownPoint>& points = m_SpawnPoints[street ? 1 : 0];
    const int32_t n = int32_t(points.size());
    CRand& rand = InterfaceRand();
    const int32_t start = n > 0 ? rand.Next() % n : 0;
    for (int32_t i = -kRandomTries; i < n; ++i) {
        IsoTile tile;
        if (i < 0) {
            tile.col = rand.Next() % m_MapWidth;
            tile.row = rand.Next() % m_MapHeight;
        } else {
            const TownPoint& p = points[size_t((start + i) % n)];
            tile = IsoTile{p.col, p.row};
        }
        if (IsStreetTile(tile) != street) continue;
        if (!IsTilePassable(tile, strict ? kNoGrassMode : 0, 0)) continue;
        if (hidden) {
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            if (!IsOutOfSight(x, y)) continue;
        }
        *out = tile;
        return true;
    }
    return false;
}

void CLightningView::BalanceGuards(bool hidden) {
    const CTown* town = m_State && IsPlainTown(m_Town) ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
    if (!town) return;
    auto wanted = [&](int kind) { return int32_t(town->guards[size_t(kind)]); };
    if (hidden)
        for (int kind = kFirstWallKind; kind < kGuardKinds; ++kind) {
            if (GetGuardCount(kind) <= wanted(kind)) continue;
            // Only where the player cannot see it go.
            for (int i = 0; i < GetGuardCount(kind); ++i) {
                CCreature* figure = GetGuardFigure(kind, i);
                int32_t x = 0, y = 0;
                figure->GetPosition(x, y);
                if (!IsOutOfSight(x, y)) continue;
                const uint16_t slot = figure->GetSlot();
                OnSiegeCreatureRemoved(figure, kind);
                if (m_Creatures.GetAt(slot) == figure) OnCreatureRemoved(slot);
                break;
            }
            return;
        }

    // Only the kinds short of their number count: a surplus of one kind
    // must not spread the others beyond the last candidate.
    int32_t missing = 0;
    for (int kind = kFirstWallKind; kind < kGuardKinds; ++kind)
        missing += std::max(0, wanted(kind) - int32_t(GetGuardCount(kind)));
    if (missing < 1) return;

    const uint8_t ring = uint8_t(255 - town->GetWallStage());
    std::vector<const CTownBuilding*> candidates;
    for (const CTownBuilding& b : town->buildings)
        if (b.kind != kKindFree && b.workLeft == 0 && b.kind > kLastNonWallKind && b.owner == ring)
            candidates.push_back(&b);
    if (candidates.empty()) return;
    const int32_t count = int32_t(candidates.size());

    CRand& rand = InterfaceRand();
    int32_t at = 0;
    for (int kind = kFirstWallKind; kind < kGuardKinds; ++kind) {
        const int32_t lacking = wanted(kind) - int32_t(GetGuardCount(kind));
        for (int32_t n = 0; n < lacking; ++n) {
            // The walk goes forward only.
            at = std::clamp((rand.Next() % count + n * count) / missing, at, count - 1);
            const CTownBuilding& b = *candidates[size_t(at)];
            IsoTile tile{int32_t(b.row) + m_GridOriginX, int32_t(b.col) + m_GridOriginY};
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            if (hidden && !IsOutOfSight(x, y)) continue;
            CCreature* figure = AddCreature(x * 65536, y * 65536, kFirstGuardType + kind,
                                            kWallGuardParam + uint32_t(m_Town), kGuardFacing, 0, nullptr);
            if (figure && !AddGuardFigure(figure, kind)) OnCreatureRemoved(figure->GetSlot());
        }
    }
}

} // namespace velmora
