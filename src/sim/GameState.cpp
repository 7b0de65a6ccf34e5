/*
 * Builds the game state and links its parts: the letter pool receives this state's own world and
 * seat, the ships its name lists. Each slot starts without a merchant.
 */
#include "sim/GameState.h"

namespace velmora {

CGameState::CGameState()
    : CGameState(CSeat{m_ownSeat.ownSlot, m_ownSeat.localMerchant, m_ownSeat.severalPlayers, m_ownSeat.inTimeStep,
                      m_ownSeat.modeFlags, m_ownSeat.outgoingWaiting, m_ownSeat.timeMode}) {
}

CGameState::CGameState(const CSeat& sessionSeat)
    : seat(sessionSeat), world(), ships(), navigator(), events(), letters(world, seat), prices(), names(),
      townTable(), statistics(), jobRequests(), rand(), settings() {
    slotMerchant.fill(kNoSlotMerchant);
    ships.UseNameLists(names);
}

} // namespace velmora
