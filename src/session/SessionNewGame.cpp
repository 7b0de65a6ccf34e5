// Starting a new game from its map setup, and the settings applied to a
// loaded one-player game.

#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/PriceModel.h"
#include "world/Random.h"

namespace velmora {

namespace {

// The local merchant's reputation factor follows the reputation difficulty.
void ApplyReputationDifficulty(CGameState& state) {
    const uint32_t local = state.seat.localMerchant;
    if (local > 0xFFFF) return;
    if (CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(local)))
        m->InitReputationFactor(state.settings.reputationDifficulty);
}

// TODO: the pirate settlements follow the pirate activity.
void ApplyPirateActivity(CGameState& /*state*/) {}

} // namespace

bool CGameSession::LoadMapSetup(std::string_view name, std::string* error) {
    if (!mapSetup) mapSetup = std::make_unique<CMapSetup>();
    return mapSetup->Load(name, error);
}

void CGameSession::StartNewGame(uint32_t seed) {
    if (ownSlot != 0 || !mapSetup) return;
    CGameState& state = State();
    state.rand.Seed(seed);
    mapSetup->Issue(*this, state.settings);
    mapSetup.reset();
    if (IsNetwork())
        QueueCommand(CGameCommand(kStartPlayerMerchant, state.settings.startWealth, 3 - state.settings.shipLevel,
                                  state.settings.difficulty, 0));
}

void CGameSession::ApplyGameSettings() {
    CGameState& state = State();
    state.prices.SetDifficulty(state.settings.tradeDifficulty);
    ApplyReputationDifficulty(state);
    ApplyPirateActivity(state);
}

} // namespace velmora
