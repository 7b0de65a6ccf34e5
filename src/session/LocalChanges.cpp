// What the screens change on this machine alone, without a command.

#include "session/GameSession.h"

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

namespace velmora {

CGameSettings& CGameSession::EditSettings() { return m_state->settings; }

void CGameSession::LoadTownTable() {
    if (!m_state->townTable.IsLoaded()) m_state->townTable.LoadAll();
}

// Each table has its own test, so a call loads just those that are missing and can be repeated at
// little cost.
void CGameSession::LoadChartTables() {
    LoadTownTable();
    CGameState& state = *m_state;
    if (!state.navigator.IsLoaded()) state.navigator.Load();
    if (!state.expeditions.IsLoaded()) state.expeditions.Load();
}

void CGameSession::LoadNameLists() {
    if (!m_state->names.IsLoaded()) m_state->names.Load();
}

void CGameSession::ResetSettings() { m_state->settings = CGameSettings{}; }

void CGameSession::FreeSeaChart() { m_state->navigator.Clear(); }

void CGameSession::FreeMissionLibrary() { m_state->missions.Clear(); }

void CGameSession::ClearShipChangeFlags() { m_state->ships.ResetChangeFlags(); }

// Works for the merchant at this machine's seat; when the seat holds none, nothing changes.
void CGameSession::SetLocalShipGroup(int group, std::span<const uint16_t> ships, bool convoy) {
    CGameState& state = *m_state;
    if (CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant)))
        m->SetShipGroup(state.world, state.ships, group, ships, convoy);
}

void CGameSession::ShowBattle(uint8_t battle) { m_state->battles.shownBattle = battle; }

// Hands over the battle the player chose and resets it to kNoBattle, so one choice is not taken
// twice.
uint8_t CGameSession::TakeOfferedBattle() {
    CSeaBattleList& battles = m_state->battles;
    // The parchment is followed first: it may have closed on its button.
    battles.Tick(false);
    const uint8_t battle = battles.commandTaken;
    battles.commandTaken = CSeaBattleList::kNoBattle;
    return battle;
}

void CGameSession::ShowBattleInfo(uint8_t battle) {
    CGameState& state = *m_state;
    state.battles.ShowBattleInfo(state.ships, localMerchant, severalPlayersMode != 0, battle);
}

// Empty actor slots and shots not in flight are passed over, and a battle that is gone is no
// error.
void CGameSession::UpdateBattleSprites(uint8_t battle) {
    CGameState& state = *m_state;
    CSeaBattle* b = state.battles.Battle(battle);
    if (!b) return;
    for (uint16_t slot = 0; slot < b->actors.size(); ++slot)
        if (CShipActor* a = b->Actor(slot)) a->UpdateSprite(state.ships, state.seat.localMerchant);
    for (uint16_t slot = 0; slot < b->shots.size(); ++slot)
        if (b->ShotInFlight(slot)) b->shots[slot].UpdateSprite();
    // The cast holds only after this test, since the list gives out the base type.
    if (b->IsHarbourAttack()) static_cast<CHarbourAttack*>(b)->UpdateGunEffects();
}

// Gives back the sprites of actors, shots and gun effects. A handle of 0 means no sprite, and each
// is set to 0 once released, so a second call does not release it again.
void CGameSession::ReleaseBattleSprites(uint8_t battle) {
    CSeaBattle* b = m_state->battles.Battle(battle);
    if (!b) return;
    IGameView& view = GameView();
    for (uint16_t slot = 0; slot < b->actors.size(); ++slot) {
        CShipActor* a = b->Actor(slot);
        if (!a) continue;
        for (uint32_t* sprite : {&a->sprite, &a->sinkingSprites[0], &a->sinkingSprites[1]})
            if (*sprite) {
                view.ReleaseBattleSprite(*sprite);
                *sprite = 0;
            }
    }
    for (CBattleShot& shot : b->shots)
        if (shot.sprite) {
            view.ReleaseBattleSprite(shot.sprite);
            shot.sprite = 0;
        }
    if (b->IsHarbourAttack()) static_cast<CHarbourAttack*>(b)->ReleaseGunEffects();
}

void CGameSession::ReleaseBattleView(uint8_t battle) {
    CSeaBattleList& battles = m_state->battles;
    // The text parchment is closed only if this battle put its message there; one opened for
    // something else stays. The flags are cleared even when the parchment has already gone, or it
    // would still count as busy.
    if (CSeaBattle* b = battles.Battle(battle); b && b->messageShown) {
        IGameView& view = GameView();
        b->messageShown = 0;
        if (view.TextParchmentVisible()) view.CloseTextParchment();
        battles.parchmentBusy = 0;
    }
    // Done for a battle that no longer exists too, so that no stale number stays as the one shown.
    battles.shownBattle = CSeaBattleList::kNoBattle;
}

} // namespace velmora
