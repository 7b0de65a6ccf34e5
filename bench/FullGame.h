#pragma once
// The full world the save benchmarks measure: 40 towns, 45 merchants with an
// office in every tenth town, 300 ships and 400 waiting events, run for a
// week. Its save image is about the size of a real game's.

#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/NameLists.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <cstdint>
#include <vector>

namespace velmora::bench {

inline void MakeFullGame(CGameSession& session) {
    session.Reset();
    session.OpenLocalGame(kSessionSingle | kSessionRunning);
    session.ResetGameState();
    CGameState& game = session.MutableState();
    CWorld& world = game.world;
    world.Clear(1345 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 40; ++t) world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
    for (int m = 0; m < 45; ++m) {
        world.AddMerchant(static_cast<uint8_t>(m % 40), m == 0 ? 0 : 1, 1, 2);
        for (int t = m % 10; t < 40; t += 10) world.FindKontor(static_cast<uint16_t>(m), static_cast<uint16_t>(t), true);
    }
    world.FinishSetup(3);
    for (int s = 0; s < 300; ++s) {
        uint16_t index = 0;
        game.ships.AllocShip(world, game.townTable, &index, static_cast<uint8_t>(s % 40), ShipKind::InPort);
    }
    for (int e = 0; e < 400; ++e)
        if (CEvent* ev = game.events.Schedule(world.tick + 1000 + e * 37)) ev->type = 3;
    AdvanceTime(game, world.tick + kTicksPerWeek);
}

// Sends every idle ship of the full world to another town and sails a day,
// so that a save holds ships under way with their sea routes.
inline void SendFullGameShipsOut(CGameState& game) {
    game.navigator.BuildTownRoutes(game.world, game.townTable);
    for (uint16_t i = 0; i < game.ships.ShipCount(); ++i) {
        CShip& s = *game.ships.GetShip(i);
        if (s.state != kShipIdle) continue;
        s.destTown = static_cast<uint8_t>((s.town + 1u + i % 39u) % 40u);
        s.state = kShipLeaving;
        s.timer = 0;
        s.supplies = 1792;
    }
    AdvanceTime(game, game.world.tick + kTicksPerDay);
}

// The raw save image of the full world.
inline std::vector<uint8_t> FullGameImage() {
    CGameSession session;
    MakeFullGame(session);
    ByteWriter w;
    session.SaveGameState(session.MutableState(), w);
    return w.Take();
}

} // namespace velmora::bench
