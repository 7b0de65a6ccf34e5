#pragma once
// A small world for the wall and planning tests: two towns, a human merchant
// (0) and a computer merchant (1), and a town 0 on a hand-drawn ground with
// wall rings around its centre, each a loop of diagonal steps of `kWallPlan`
// cells with one gate on its upper-left side.

#include "common/Goods.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::test {

// A diamond of 4 x `side` cells from `anchor`, going (+1, +2), (-1, +2),
// (-1, -2) and (+1, -2) `side` times each; with `gate`, the second cell of
// the upper-left side is a gate the ring's walk passes through.
inline void DrawRing(CTownGrid& g, int row, int col, int side, bool gate) {
    constexpr int kLegs[4][2] = {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}};
    int r = row, c = col;
    for (const auto& leg : kLegs)
        for (int k = 0; k < side; ++k) {
            g.SetCell(r, c, grid::kWallPlan);
            r += leg[0];
            c += leg[1];
        }
    if (gate) g.SetCell(row - 2, col + 4, grid::kGateC);
}

class WallWorld : public ::testing::Test {
protected:
    // Ring 0 of 12 pieces, ring 1 of 32, ring 2 of 48, ring 3 of 64, each
    // with one gate; the entry at the centre, inside every ring.
    static constexpr int kRingSides[4] = {3, 8, 12, 16};

    void SetUp() override {
        state.events.Clear();
        state.letters.Clear();
        state.outbox.clear();
        state.world.Clear(1300 * kTicksPerYear + 100 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.world.setupPhase = 0;
        town = state.world.GetTown(0);
        CTownGrid& g = town->grid;
        g.Resize(80, 80);
        for (int a = 0; a < 4; ++a) {
            const int side = kRingSides[a];
            DrawRing(g, 40, 40 - 2 * side, side, true);
            g.points[a] = GridPoint{40, static_cast<uint8_t>(40 - 2 * side)};
        }
        g.entry = GridPoint{40, 40};
        town->treasury = 5000000;
        town->population = 8000;
        for (auto& th : town->thresholds) th = {10000, 20000, 30000, 40000};
        for (int good : kBuildMaterialGoods) town->stock[good] = 2000 * GoodTradeUnit(good);
    }

    // Every cell of the ground a ring's walk gives, in walk order.
    std::vector<WallPiece> Plan(unsigned ring) const {
        CTownGrid copy = town->grid;
        std::vector<WallPiece> pieces;
        copy.PlanWallRing(ring, pieces);
        return pieces;
    }

    std::vector<uint16_t> Chain(uint16_t head) const {
        std::vector<uint16_t> out;
        town->FindInList(head, [&](uint16_t i, const CTownBuilding&) {
            out.push_back(i);
            return false;
        });
        return out;
    }

    int CountKind(uint16_t head, uint8_t kind, int owner = -1) const {
        int n = 0;
        town->FindInList(head, [&](uint16_t, const CTownBuilding& b) {
            n += b.kind == kind && (owner < 0 || b.owner == owner);
            return false;
        });
        return n;
    }

    CGameState state;
    CTown* town = nullptr;
};

} // namespace velmora::test
