// The commands that start and settle the question of a sea battle: a
// ship attacks another (153), a person answers whether he steers his ships
// himself (150), and a machine reports how many ships saw the attack (159).

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

namespace velmora {

namespace {

// A ship on the open sea: alone in the sea list, or in a convoy at sea in
// the convoy list. An attack takes both ships out of these lists; a ship in
// port or in a yard would end in two chains.
bool IsOnOpenSea(const CGameState& state, int32_t index) {
    const CShipManager& sm = state.ships;
    if (index < 0 || index > 0xFFFF) return false;
    const uint16_t i = static_cast<uint16_t>(index);
    const CShip* s = sm.GetShip(i);
    if (!s || !s->IsUsed()) return false;
    if (const CConvoy* c = sm.GetConvoy(s->convoy); c && c->IsUsed()) {
        const bool sailing = c->state == kShipAtSea || c->state == kShipAtSeaHeld || c->state == kShipPirate;
        return sailing && sm.Convoys().InChain(sm.convoyList, &CConvoy::next, s->convoy);
    }
    return sm.Ships().InChain(sm.seaList, &CShip::next, i);
}

// A started, undecided battle of the list, by a command's slot argument.
const CSeaBattle* RunningBattle(const CGameState& state, int32_t slot) {
    if (slot < 0 || slot >= CSeaBattleList::kMaxBattles) return nullptr;
    const CSeaBattle* battle = state.battles.Battle(static_cast<uint8_t>(slot));
    return battle && battle->participantCount > 0 && !battle->finished ? battle : nullptr;
}

bool CheckAttackShip(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    if (!IsOnOpenSea(state, cmd.a1) || !IsOnOpenSea(state, cmd.a2) || cmd.a1 == cmd.a2) return false;
    const uint8_t attacker = state.ships.GetShip(static_cast<uint16_t>(cmd.a1))->owner;
    const uint8_t target = state.ships.GetShip(static_cast<uint16_t>(cmd.a2))->owner;
    return attacker != target && attacker < state.world.GetMerchantCount() && SenderActsFor(state, slot, attacker);
}

void OnAttackShip(CGameState& state, const CGameCommand& cmd) {
    StartSeaBattle(state, static_cast<uint16_t>(cmd.a1), static_cast<uint16_t>(cmd.a2));
}

// Only a participant's merchant answers for himself, and only while the
// battle runs: a finished battle's first countdown is its closing one.
bool CheckBattleDecision(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    const CSeaBattle* battle = RunningBattle(state, cmd.a1);
    if (!battle || cmd.a2 < 0 || cmd.a2 >= state.world.GetMerchantCount()) return false;
    bool participant = false;
    for (uint8_t p = 0; p < battle->participantCount; ++p) participant |= battle->participantMerchant[p] == cmd.a2;
    return participant && SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a2));
}

void OnBattleDecision(CGameState& state, const CGameCommand& cmd) {
    CSeaBattle* battle = state.battles.Battle(static_cast<uint8_t>(cmd.a1));
    battle->OnCommandDecision(state, static_cast<uint16_t>(cmd.a2), cmd.a3 != 0);
}

// Each machine counts the ships of its own player that saw the attack; no
// count can pass the ships there are.
bool CheckBattleWitnesses(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    if (!RunningBattle(state, cmd.a1) || cmd.a2 < 1 || cmd.a2 > state.ships.ShipCount()) return false;
    if (slot == kHostSlot) return true;
    return slot > 0 && slot < kSlotCount && state.slotMerchant[static_cast<size_t>(slot)] != kNoSlotMerchant;
}

void OnBattleWitnesses(CGameState& state, const CGameCommand& cmd) {
    state.battles.Battle(static_cast<uint8_t>(cmd.a1))->AddWitnesses(static_cast<uint32_t>(cmd.a2));
}

constexpr CommandEntry kSeaBattleCommands[] = {
    {kBattleDecision, CommandOrigin::Player, CheckBattleDecision, OnBattleDecision},
    {kAttackShip, CommandOrigin::Player, CheckAttackShip, OnAttackShip},
    {kBattleWitnesses, CommandOrigin::Player, CheckBattleWitnesses, OnBattleWitnesses},
};

} // namespace

void RegisterSeaBattleCommands(CCommandTable& table) { table.Register(kSeaBattleCommands); }

} // namespace velmora
