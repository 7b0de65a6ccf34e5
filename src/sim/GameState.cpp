#include "sim/GameState.h"

#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "world/Statistics.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "world/Business.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/TownTable.h"
#include "world/World.h"

namespace velmora {

CGameState::CGameState() : CGameState(g_World) {}

CGameState::CGameState(CWorld& otherWorld)
    : world(otherWorld), ships(g_ShipManager), navigator(g_SeaNavigator), events(g_EventQueue), letters(g_LetterPool),
      prices(g_PriceModel), names(g_NameLists), townTable(g_TownTable), statistics(g_Statistics),
      jobRequests(g_JobRequests), rand(g_Rand), settings(g_GameSettings),
      seat{g_Session.ownSlot, g_Session.localMerchant, g_Session.severalPlayersMode, g_Session.inTimeStep} {
    slotMerchant.fill(kNoSlotMerchant);
}

CGameState& TheGameState() {
    static CGameState state;
    return state;
}

} // namespace velmora
