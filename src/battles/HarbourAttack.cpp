// An attack's own block of the save game. Gun points and boxes, the map
// offsets, the area box and the passability grid come from the place's
// files and buildings, so they are not saved: the first step after loading
// rebuilds them.

#include "battles/HarbourAttack.h"

#include "battles/HarbourAttackActor.h"

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/IntegerRoot.h"
#include "world/TileGeometry.h"
#include "world/TownGrid.h"
#include "world/WorldLimits.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velmora {

template <class Archive> void CHarbourAttack::ReadWriteOwn(Archive& ar) {
    ar.U8(target);
    for (HarbourGun& g : guns) {
        ar.I32(g.value);
        ar.U8(g.column);
        ar.U8(g.row);
        ar.U8(g.reload);
    }
}

CHarbourAttack::AreaPoint CHarbourAttack::MeetingPoint(int32_t offsetX, int32_t offsetY) {
    const int64_t ox = offsetX, oy = offsetY;
    const int64_t dx = -2 * ox, dy = -oy;
    AreaPoint p{kCentreX, kCentreY};
    if (std::llabs(dx) > std::llabs(dy))
        p.x = static_cast<int32_t>(dx < 0 ? (11 * ox + 2176) / 2 : (6528 - (11 * dx) / 2) / 2);
    else
        p.y = static_cast<int32_t>(dy < 0 ? ((11 * oy) / 2 + 1921) / 2 : (3842 - (11 * dy) / 2 + 1921) / 2);
    return p;
}

CHarbourAttack::AreaPoint CHarbourAttack::Seaward(int32_t offsetX, int32_t offsetY) {
    const int64_t dx = -2 * int64_t{offsetX}, dy = -int64_t{offsetY};
    const int64_t length = IntegerSqrt(dx * dx + dy * dy);
    // A grid at the map's corner gives no way; the fight runs down the
    // diagonal.
    if (length == 0) return {181, 181};
    return {static_cast<int32_t>(dx * 256 / length), static_cast<int32_t>(dy * 256 / length)};
}

CHarbourAttack::AreaPoint CHarbourAttack::AttackersFirstRow(int32_t offsetX, int32_t offsetY) {
    const AreaPoint meeting = MeetingPoint(offsetX, offsetY), out = Seaward(offsetX, offsetY);
    return {meeting.x + out.x * kFirstRowOut / 256, meeting.y + out.y * kFirstRowOut / 256};
}

bool CHarbourAttack::IsWaterCode(uint8_t cell) {
    // The two high bits are marks, not ground.
    const uint8_t code = cell & 0x3F;
    return code == 6 || code == grid::kWater || code == 14 || code == grid::kSideCell;
}

CHarbourAttack::Land CHarbourAttack::LandOf(const CTownGrid* grid, int32_t offsetX, int32_t offsetY) {
    Land land;
    for (auto& column : land.passable) column.fill(1);
    for (int r = 0; grid && r < grid->rows; ++r)
        for (int c = 0; c < grid->cols; ++c) {
            if (IsWaterCode(grid->Cell(r, c))) continue;
            // The grid's rows run along the view's columns.
            const TilePixel p = TileAnchor(kStandardTileShape, r + offsetX, c + offsetY);
            const int32_t x = p.x, y = p.y * kBattleViewYDen / kBattleViewYNum;
            // Land the harbour does not reach is no coast of it: folded
            // into the edge cells it would wall in the open sea.
            if (x < 0 || y < 0 || x >= kAreaWidth || y >= kAreaHeight) continue;
            int cell[2];
            PointToCell(x, y, &cell[0], &cell[1]);
            land.passable[static_cast<size_t>(cell[0])][static_cast<size_t>(cell[1])] = 0;
            for (int i = 0; i < 2; ++i) {
                land.least[i] = std::min(land.least[i], cell[i]);
                land.most[i] = std::max(land.most[i], cell[i]);
            }
        }
    return land;
}

size_t CHarbourAttack::GetSaveSize() const { return kOwnSaveSize + CSeaBattle::GetSaveSize(); }

void CHarbourAttack::Save(ByteWriter& w) const {
    WriteArchive ar(w, kSaveVersion);
    const_cast<CHarbourAttack*>(this)->ReadWriteOwn(ar);
    CSeaBattle::Save(w);
}

bool CHarbourAttack::Load(ByteReader& r, uint32_t version, uint32_t shipCount) {
    ReadArchive ar(r, version);
    ReadWriteOwn(ar);
    if (!ar.Ok()) return false;
    if (target >= kMaxTowns && !IsNest()) return false;
    for (HarbourGun& g : guns) {
        if (g.value < 0) return false;
        if (g.value > 0 && (g.column > kMostGunColumn || g.row > kMostGunRow)) return false;
        g.level = kGunStanding;
        g.lastSmokeTime = 0;
        g.fireSprite = 0;
    }
    surrenderDelay = 0;
    rebuildPending = 1;
    return CSeaBattle::Load(r, version, shipCount);
}


// --- The ships' way over the harbour's water ---

void CHarbourAttackActor::FindWaterCell(const CHarbourAttack& attack, int* column, int* row) {
    const int c = *column, r = *row;
    for (int ring = 0; ring < kGridSide; ++ring)
        for (int dr = -ring; dr <= ring; ++dr)
            for (int dc = -ring; dc <= ring; ++dc) {
                if (std::max(std::abs(dc), std::abs(dr)) != ring) continue;
                const int x = c + dc, y = r + dr;
                if (x < 0 || y < 0 || x >= kGridSide || y >= kGridSide || !attack.IsWaterCell(x, y)) continue;
                *column = x;
                *row = y;
                return;
            }
}

void CHarbourAttackActor::BuildDistanceGrid(const CHarbourAttack& attack, int32_t x, int32_t y) {
    for (int c = 0; c < kGridSide; ++c)
        for (int r = 0; r < kGridSide; ++r) distance[c][r] = attack.IsWaterCell(c, r) ? kUnreached : 0;
    int column = 0, row = 0;
    CHarbourAttack::PointToCell(x, y, &column, &row);
    FindWaterCell(attack, &column, &row);
    if (!distance[column][row]) return;
    // Three buckets of cells by their value mod 3: a step costs 2 or 3, so
    // the cells of the next three values are all one needs apart from the
    // one looked at.
    std::array<std::vector<std::pair<int, int>>, 3> buckets;
    distance[column][row] = 1;
    buckets[1].push_back({column, row});
    for (int value = 1, empty = 0; empty < 3 && value <= kMostDistance; ++value) {
        std::vector<std::pair<int, int>> cells;
        std::swap(cells, buckets[value % 3]);
        empty = cells.empty() ? empty + 1 : 0;
        for (auto [c, r] : cells) {
            if (distance[c][r] != value) continue;
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int nc = c + dc, nr = r + dr;
                    if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= kGridSide || nr >= kGridSide) continue;
                    const int next = value + (dc != 0 && dr != 0 ? 3 : 2);
                    uint8_t& d = distance[nc][nr];
                    if (d == 0 || next > kMostDistance || (d != kUnreached && d <= next)) continue;
                    d = static_cast<uint8_t>(next);
                    buckets[next % 3].push_back({nc, nr});
                }
        }
    }
    gridColumn = static_cast<uint16_t>(column);
    gridRow = static_cast<uint16_t>(row);
}

} // namespace velmora
