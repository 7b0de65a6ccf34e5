// What the screens change on this machine alone, without a command.

#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

namespace velmora {

CGameSettings& CGameSession::EditSettings() { return m_state->settings; }

void CGameSession::LoadChartTables() {
    CGameState& state = *m_state;
    if (!state.townTable.IsLoaded()) state.townTable.LoadAll();
    if (!state.navigator.IsLoaded()) state.navigator.Load();
    if (!state.expeditions.IsLoaded()) state.expeditions.Load();
}

void CGameSession::LoadTownTable() {
    if (!m_state->townTable.IsLoaded()) m_state->townTable.LoadAll();
}

void CGameSession::LoadNameLists() {
    if (!m_state->names.IsLoaded()) m_state->names.Load();
}

void CGameSession::ResetSettings() { m_state->settings = CGameSettings{}; }

void CGameSession::FreeSeaChart() { m_state->navigator.Clear(); }

void CGameSession::FreeMissionLibrary() { m_state->missions.Clear(); }

void CGameSession::ClearShipChangeFlags() { m_state->ships.ResetChangeFlags(); }

void CGameSession::SetLocalShipGroup(int group, std::span<const uint16_t> ships, bool convoy) {
    CGameState& state = *m_state;
    if (CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant)))
        m->SetShipGroup(state.world, state.ships, group, ships, convoy);
}

CSeaBattleList& CGameSession::ShownBattles() { return m_state->battles; }

} // namespace velmora
