#pragma once
// The game the command target runs packets against. The seed generator
// builds the same one, so that the commands it writes carry the game's own
// prices and are accepted as a player's would be.

#include "kit/SmallGame.h"
#include "rules/AutoRoutes.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <cstdint>
#include <cstdlib>

namespace velmora::fuzz {

// Merchants 1 and 2 are the players of client slots 1 and 2.
inline void SeatPlayers(CGameState& state) {
    state.slotMerchant.fill(kNoSlotMerchant);
    for (uint16_t m : {1, 2}) {
        state.slotMerchant[m] = m;
        state.world.GetMerchant(m)->computerFlags = 0;
    }
}

// Every merchant has a ship sailing a route of three stops in his home town
// and an office there, so that a forged stop, ship or office of another is
// at hand. Merchant 0's route is made first: its stops are the pool's first.
inline void GiveEveryoneARoute(CGameState& state) {
    for (uint8_t m = 0; m < 4; ++m) {
        const auto town = static_cast<uint8_t>(m + 1);
        const uint16_t ship = test::AddFleetShip(state, m, town, "Ruta", kShipIdle);
        if (ship == kNoIndex) std::abort();
        MakeRoute(state, ship, town, 3);
        state.world.FindKontor(m, town, true);
        state.world.GetMerchant(m)->cash = 500000;
    }
}

// The good the prince wants at merchant 1's home town gate.
inline constexpr uint8_t kPrinceWants = 3;

// An informant sits in merchant 1's home town and the prince wants a good
// at its gate, so that news and a sale are on offer there.
inline void OpenTavernAndGate(CGameState& state) {
    const uint8_t home = state.world.GetMerchant(1)->homeTown;
    state.world.GetTown(home)->informantTown = 1;
    state.world.GetTownGuard(home)->wantedGoods = {kPrinceWants, kNoWantedGood, kNoWantedGood, kNoWantedGood};
}

inline void MakeCommandGame(CGameSession& session) {
    test::MakeSmallGame(session);
    GiveEveryoneARoute(session.MutableState());
    OpenTavernAndGate(session.MutableState());
    SeatPlayers(session.MutableState());
}

} // namespace velmora::fuzz
