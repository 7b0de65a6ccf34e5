#pragma once
// The prince's army before a town of a one-player game, raised by command
// 142 {town, 0, 127, 0} as the developer window raises it, and the game run
// on as a lone player's. A town of 2,500 people that keeps soldiers gives
// it a camp of two tents, engines and shooters, and a fight at the wall.

#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "rules/Tick.h"
#include "rules/TownGuardDay.h"
#include "sim/GameState.h"
#include "world/Town.h"

#include <vector>

namespace velmora::test {

// The game's tick, then what the tick posted, as a lone player's game runs
// it, at most `most` times and until `done`.
template <class Done> void RunAsLonePlayer(CGameState& state, int most, Done done) {
    for (int t = 0; t < most && !done(); ++t) {
        AdvanceTick(state);
        std::vector<CGameCommand> batch;
        batch.swap(state.outbox);
        for (CGameCommand c : batch) {
            c.sender = 0;
            ExecuteCommand(state, c);
        }
    }
}

// The army before `town`, its march run on until `marchLeft` ticks are
// left; null when the army is gone or has no tile before a breach.
inline const CFuerst* PrincesArmyNearTheWalls(CGameState& state, uint8_t town, uint16_t marchLeft) {
    CTown& t = *state.world.GetTown(town);
    const int32_t people = t.population;
    t.population = 2500;
    t.guards = {8, 4, 3, 0};
    ExecuteCommand(state, ToCommand(cmd::StartSiege{town, 0, 127, 0}));
    t.population = people;
    const CTownGuard& guard = *state.world.GetTownGuard(town);
    RunAsLonePlayer(state, 20000, [&] { return !guard.army || guard.army->approachCountdown <= marchLeft; });
    return guard.army && guard.army->assemblyX >= 0 ? &*guard.army : nullptr;
}

} // namespace velmora::test
