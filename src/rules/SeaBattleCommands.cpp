// The commands that start and settle the question of a sea battle: a
// ship attacks another (153), a person answers whether he steers his ships
// himself (150), and a machine reports how many ships saw the attack (159).

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/SeaBattleRules.h"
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

bool CheckAttackShip(const CGameState& state, const cmd::AttackShip& c, int32_t slot) {
    if (!IsOnOpenSea(state, c.attacker) || !IsOnOpenSea(state, c.target) || c.attacker == c.target) return false;
    const uint8_t attacker = state.ships.GetShip(static_cast<uint16_t>(c.attacker))->owner;
    const uint8_t target = state.ships.GetShip(static_cast<uint16_t>(c.target))->owner;
    return attacker != target && attacker < state.world.GetMerchantCount() && SenderActsFor(state, slot, attacker);
}

void OnAttackShip(CGameState& state, const cmd::AttackShip& c) {
    StartSeaBattle(state, static_cast<uint16_t>(c.attacker), static_cast<uint16_t>(c.target));
}

// Only a participant's merchant answers for himself, and only while the
// battle runs: a finished battle's first countdown is its closing one.
bool CheckBattleDecision(const CGameState& state, const cmd::BattleDecision& c, int32_t slot) {
    const CSeaBattle* battle = RunningBattle(state, c.battle);
    if (!battle || c.merchant < 0 || c.merchant >= state.world.GetMerchantCount()) return false;
    bool participant = false;
    for (uint8_t p = 0; p < battle->participantCount; ++p) participant |= battle->participantMerchant[p] == c.merchant;
    return participant && SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant));
}

void OnBattleDecision(CGameState& state, const cmd::BattleDecision& c) {
    CSeaBattle* battle = state.battles.Battle(static_cast<uint8_t>(c.battle));
    OnBattleDecision(state, *battle, static_cast<uint16_t>(c.merchant), c.automatic != 0);
}

// Each machine counts the ships of its own player that saw the attack; no
// count can pass the ships there are.
bool CheckBattleWitnesses(const CGameState& state, const cmd::BattleWitnesses& c, int32_t slot) {
    if (!RunningBattle(state, c.battle) || c.ships < 1 || c.ships > state.ships.ShipCount()) return false;
    if (slot == kHostSlot) return true;
    return slot > 0 && slot < kSlotCount && state.slotMerchant[static_cast<size_t>(slot)] != kNoSlotMerchant;
}

void OnBattleWitnesses(CGameState& state, const cmd::BattleWitnesses& c) {
    state.battles.Battle(static_cast<uint8_t>(c.battle))->AddWitnesses(static_cast<uint32_t>(c.ships));
}

constexpr CommandEntry kSeaBattleCommands[] = {
    Handles<cmd::BattleDecision, CheckBattleDecision, OnBattleDecision>(),
    Handles<cmd::AttackShip, CheckAttackShip, OnAttackShip>(),
    Handles<cmd::BattleWitnesses, CheckBattleWitnesses, OnBattleWitnesses>(),
};

} // namespace

void RegisterSeaBattleCommands(CCommandTable& table) { table.Register(kSeaBattleCommands); }

} // namespace velmora
