// Starting a new game from its map setup, and the settings applied to a
// loaded one-player game.

#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "session/MapSetup.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/World.h"

namespace velmora {

bool CGameSession::LoadMapSetup(std::string_view name, std::string* error) {
    if (!mapSetup) mapSetup = std::make_unique<CMapSetup>();
    return mapSetup->Load(name, error);
}

void CGameSession::StartNewGame(uint32_t seed) {
    if (ownSlot != 0 || !mapSetup) return;
    SeedRand(seed);
    mapSetup->Issue(*this, g_GameSettings);
    mapSetup.reset();
    if (IsNetwork())
        QueueCommand(CGameCommand(kStartPlayerMerchant, g_GameSettings.startWealth,
                                  3 - g_GameSettings.shipLevel, g_GameSettings.difficulty, 0));
}

void CGameSession::ApplyGameSettings() {
    g_PriceModel.SetDifficulty(g_GameSettings.tradeDifficulty);
    // Still to come with their records: the local merchant's reputation factor
    // from the reputation difficulty, and the pirate settlements following the
    // pirate activity.
}

} // namespace velmora
