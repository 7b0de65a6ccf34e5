// Starting a new game from its map setup, and the settings applied to a
// loaded one-player game.

#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "session/MapSetup.h"
#include "rules/PirateNests.h"
#include "sim/GameState.h"
#include "world/PriceModel.h"
#include "world/Event.h"
#include "world/Random.h"
#include "rules/PlayerCommands.h"

namespace velmora {

namespace {

// The local merchant's reputation factor follows the reputation difficulty.
void ApplyReputationDifficulty(CGameState& state) {
    const uint32_t local = state.seat.localMerchant;
    if (local > 0xFFFF) return;
    if (CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(local)))
        m->InitReputationFactor(state.settings.reputationDifficulty);
}

// The pirate settlements follow the pirate activity: 1, 3 or 5 of them at
// its level, the others given up.
void ApplyPirateActivity(CGameState& state) {
    const uint32_t activity = state.settings.pirateActivity;
    for (int slot = 0; slot < CShipManager::kNestSlots; ++slot) {
        CPirateNest* nest = state.ships.Nest(slot);
        if (static_cast<uint32_t>(slot) >= 2 * activity + 1) {
            if (nest) nest->abandoned = 1;
        } else if (nest) {
            nest->level = static_cast<uint8_t>(activity & 3);
        } else {
            const uint32_t seed = static_cast<uint32_t>(state.rand.Next());
            SetupNest(state, slot, seed, activity & 3, static_cast<uint32_t>(state.rand.Next()));
        }
    }
}

} // namespace

bool CGameSession::LoadMapSetup(std::string_view name, std::string* error) {
    if (!mapSetup) mapSetup = std::make_unique<CMapSetup>();
    if (mapSetup->Load(name, error)) return true;
    // No current setup is better than an empty or an earlier one: a game
    // started on it would have no towns, or not the towns chosen.
    mapSetup.reset();
    return false;
}

void CGameSession::StartNewGame(uint32_t seed) {
    if (ownSlot != 0 || !mapSetup) return;
    // Every machine of a network game builds the new world from the
    // program's own tables and the host's commands; the lobby reads none of
    // them, so they are read here, as a joined machine reads them when the
    // host's map arrives.
    if (IsNetwork()) {
        LoadChartTables();
        LoadNameLists();
    }
    CGameState& state = MutableState();
    state.rand.Seed(seed);
    mapSetup->Issue(*this, state.settings);
    mapSetup.reset();
    if (IsNetwork())
        QueueCommand(cmd::StartPlayerMerchant{state.settings.startWealth, static_cast<uint8_t>(3 - state.settings.shipLevel),
                                              state.settings.difficulty, 0});
}

void CGameSession::BeginCampaign(uint8_t campaign, int32_t speed) {
    CGameState& state = MutableState();
    state.letters.Clear();
    state.events.RemoveAllOfType(EREIGNIS_MISSION);
    CGameSettings& settings = state.settings;
    settings.gameType = CGameSettings::kCampaign;
    settings.campaign = campaign;
    settings.gameSpeed = speed;
    state.missions.LoadForGameMode(settings, true, state.events, state.world.tick);
    ApplyGameSettings();
}

void CGameSession::ApplyGameSettings() {
    CGameState& state = MutableState();
    state.prices.SetDifficulty(state.settings.tradeDifficulty);
    ApplyReputationDifficulty(state);
    ApplyPirateActivity(state);
}

} // namespace velmora
