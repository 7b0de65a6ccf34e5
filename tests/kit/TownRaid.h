#pragma once
// A town raid made by hand in a one-player game of the standard map: the
// player's armed convoy under the pirate flag a little off the nearest
// town, sailing for it, and two harbour guns on that town's shore.

#include "battles/HarbourAttack.h"
#include "kit/ConvoyKit.h"
#include "rules/GameCommand.h"
#include "rules/SailCommands.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace velmora::test {

// A bombard in each of two weapon slots.
inline constexpr uint8_t kRaidWeapon = 4;

// The town nearest the player's home by its ships' approach points.
inline int NearestTown(const CGameState& state, uint8_t home) {
    const CWorld& world = state.world;
    const TownTableEntry& h = state.townTable.Get(world.GetTown(home)->tableId);
    int best = -1;
    long bestDistance = LONG_MAX;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        if (t == home) continue;
        const TownTableEntry& e = state.townTable.Get(world.GetTown(t)->tableId);
        const long dx = e.approachX - h.approachX, dy = e.approachY - h.approachY;
        if (dx * dx + dy * dy < bestDistance) best = int(t), bestDistance = dx * dx + dy * dy;
    }
    return best;
}

// One or two finished harbour bombards of the town on its shore: land
// cells beside its water, some way apart, where the attack's map lays
// them. The last one laid heads the town's defences: the attack's gun 0.
inline void GunsOnTheShore(CTown& town, int count = 2) {
    const CTownGrid& g = town.grid;
    std::vector<std::pair<int, int>> shore;
    for (int r = 1; r + 1 < g.rows; ++r)
        for (int c = 1; c + 1 < g.cols; ++c) {
            if ((g.Cell(r, c) & 0x3F) != grid::kWaterEdge) continue;
            shore.emplace_back(r, c);
        }
    ASSERT_GE(shore.size(), 2u) << "no shore in the town's grid";
    const std::pair<int, int> cells[2] = {shore[shore.size() / 3], shore[shore.size() * 2 / 3]};
    for (int i = 2 - std::clamp(count, 1, 2); i < 2; ++i) {
        const auto& [r, c] = cells[i];
        const uint16_t item = town.AllocBuildingItem();
        ASSERT_NE(item, kNoBuilding);
        CTownBuilding& gun = town.buildings[item];
        gun.row = static_cast<uint8_t>(r);
        gun.col = static_cast<uint8_t>(c);
        gun.owner = kTownOwner;
        gun.kind = CHarbourAttack::kBombardKind;
        gun.workLeft = 0;
        gun.next = town.defenceHead;
        town.defenceHead = item;
    }
}

// The player's ships, armed, leave his home as one convoy of his own
// and lie at sea a little off the nearest town, whose shore holds two
// guns (or one); the convoy hoists the pirate flag and sails for the
// town. The side menu and the chart queue the same two commands; the
// shape gives them so the arrival comes within seconds of the load.
inline void ConvoyOffATown(CGameState& state, uint16_t me, int& target, size_t& ships, int guns = 2) {
    CWorld& world = state.world;
    CShipManager& sm = state.ships;
    const CMerchant& m = *world.GetMerchant(me);
    target = NearestTown(state, m.homeTown);
    ASSERT_GE(target, 0);
    CTown& town = *world.GetTown(uint32_t(target));
    ASSERT_NO_FATAL_FAILURE(GunsOnTheShore(town, guns));
    const TownTableEntry& e = state.townTable.Get(town.tableId);
    const TownTableEntry& h = state.townTable.Get(world.GetTown(m.homeTown)->tableId);
    // A few points from the town's approach towards home, where ships
    // come from.
    const int dx = h.approachX - e.approachX, dy = h.approachY - e.approachY;
    const int length = std::max(1, int(std::sqrt(double(dx * dx + dy * dy))));
    const int x = e.approachX + dx * 6 / length, y = e.approachY + dy * 6 / length;

    std::vector<uint16_t> mine;
    for (uint16_t i = m.firstShip; i < sm.ShipCount() && mine.size() < 8; i = sm.GetShip(i)->nextOfOwner)
        mine.push_back(i);
    ASSERT_FALSE(mine.empty()) << "the player has no ship";
    for (uint16_t i : mine) {
        CShip& s = *sm.GetShip(i);
        sm.RemoveFromPortList(i);
        s.state = kShipAtSea;
        s.fromTown = m.homeTown;
        s.destTown = 255;
        s.SetChartPos(x, y, 0x7FFF);
        std::memset(s.weapons, kSlotEmpty, sizeof s.weapons);
        s.weapons[0] = s.weapons[2] = kRaidWeapon;
        if (s.crew < 20) s.crew = 20;
        sm.ReturnToSea(i);
    }
    ships = mine.size();
    const uint16_t convoy = ConvoyOfShips(sm, {mine[0]}, kShipAtSea);
    for (size_t n = 1; n < mine.size(); ++n) {
        CShip& s = *sm.GetShip(mine[n]);
        sm.UnlinkFromChain(sm.seaList, mine[n]);
        sm.DetachShipLinks(mine[n]);
        CConvoy& c = *sm.GetConvoy(convoy);
        s.convoy = convoy;
        s.next = c.firstShip;
        c.firstShip = mine[n];
    }
    CConvoy& c = *sm.GetConvoy(convoy);
    ASSERT_NE(c.flags & kConvoyOwnersOnly, 0);
    c.PickLead(sm, world);
    sm.InsertByX(c.lead, kNoIndex);
    ExecuteCommand(state, ToCommand(cmd::SetPirateFlag{c.lead, 1}));
    ASSERT_EQ(sm.GetShip(c.lead)->hostile, 1) << "no pirate flag";
    ExecuteCommand(state, ToCommand(cmd::SailConvoy{convoy, 0, target, e.approachX, e.approachY}));
    ASSERT_TRUE(sm.GetShip(c.lead)->path) << "no course to the town";
}

} // namespace velmora::test
