// The orders of a person who steers his ships in a battle: fire at once
// (146), attack (147), sail to a point (149), board (151), set the sails
// (152), strike the flag (154), flee (155), and end a battle the enemy no
// longer fights (160). Each names the battle, a group of 64 actor slots and
// two masks of the ordered actors; a set bit whose slot holds no actor, or
// an actor the sender does not play, is skipped, so that no machine can
// order another's ships.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "rules/ShipBattleRules.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

const CSeaBattle* OrderedBattle(const CGameState& state, uint8_t index) {
    return index < CSeaBattleList::kNoBattle ? state.battles.Battle(index) : nullptr;
}
CSeaBattle* OrderedBattle(CGameState& state, uint8_t index) {
    return index < CSeaBattleList::kNoBattle ? state.battles.Battle(index) : nullptr;
}

// Whether the sender steers the merchant's ships: only a person's, and from
// the host only those of a person no other machine plays.
bool SenderSteers(const CGameState& state, int32_t slot, uint32_t merchant) {
    const CMerchant* m = merchant < 0xFFFF ? state.world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m || m->IsComputer()) return false;
    if (slot != kHostSlot) return SenderActsFor(state, slot, merchant);
    for (int32_t other = 1; other < kSlotCount; ++other)
        if (state.slotMerchant[static_cast<size_t>(other)] == merchant) return false;
    return true;
}

// Calls `order(actor)` for each masked actor the sender steers.
template <class C, class Order> void ForEachOrdered(CGameState& state, const C& c, int32_t sender, Order&& order) {
    CSeaBattle* battle = OrderedBattle(state, c.battle);
    if (!battle) return;
    const uint32_t first = uint32_t{c.group} * kOrderGroupSlots;
    for (uint32_t i = 0; i < kOrderGroupSlots; ++i) {
        const uint32_t mask = i < kOrderMaskSlots ? c.low : c.high;
        if (!((mask >> (i % kOrderMaskSlots)) & 1u) || first + i >= battle->actors.size()) continue;
        CShipActor* actor = battle->Actor(static_cast<uint16_t>(first + i));
        if (!actor || actor->participant >= battle->participantCount) continue;
        if (!SenderSteers(state, sender, battle->participantMerchant[actor->participant])) continue;
        order(*battle, *actor);
    }
}

template <class C> bool CheckOrder(const CGameState& state, const C& c, int32_t) {
    return OrderedBattle(state, c.battle) != nullptr;
}

bool CheckSails(const CGameState& state, const cmd::OrderSails& c, int32_t slot) {
    return CheckOrder(state, c, slot) && c.level <= kHighestOrderedSails;
}

// The target is an actor of the battle, or in an attack on a town one of
// its four guns (-2 - g).
bool CheckAttack(const CGameState& state, const cmd::OrderAttack& c, int32_t) {
    const CSeaBattle* battle = OrderedBattle(state, c.battle);
    if (!battle) return false;
    constexpr int16_t kLastGun = -5;
    if (c.target < 0) return battle->IsHarbourAttack() && c.target <= -2 && c.target >= kLastGun;
    return battle->Actor(static_cast<uint16_t>(c.target)) != nullptr;
}

void OnFireBroadsides(CGameState& state, const cmd::FireBroadsides& c, int32_t sender) {
    const bool force = c.force != 0;
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) { FireBroadsides(state, a, force); });
}

void OnOrderAttack(CGameState& state, const cmd::OrderAttack& c, int32_t sender) {
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) {
        if (!(a.flags & kActorGrappled)) a.target = c.target;
        a.flags &= ~kActorFleeing;
    });
}

void OnOrderMove(CGameState& state, const cmd::OrderMove& c, int32_t sender) {
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) {
        a.motion.SetGoal(c.x, c.y);
        if (!(a.flags & kActorGrappled)) a.target = CShipActor::kNoTarget;
        a.flags &= ~kActorFleeing;
    });
}

void OnOrderBoard(CGameState& state, const cmd::OrderBoard& c, int32_t sender) {
    const bool capture = c.capture != 0;
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) {
        if (c.board) a.flags &= ~kActorFleeing;
        a.boardOrder = c.board;
        a.flags = static_cast<uint8_t>(capture ? a.flags | kActorCaptureOrder : a.flags & ~kActorCaptureOrder);
    });
}

void OnOrderSails(CGameState& state, const cmd::OrderSails& c, int32_t sender) {
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) { a.orderedSails = c.level; });
}

void OnOrderStrike(CGameState& state, const cmd::OrderStrike& c, int32_t sender) {
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) {
        a.boardOrder = 0;
        a.flags = static_cast<uint8_t>((a.flags & ~(kActorFleeing | kActorCaptureOrder)) | kActorStruck);
    });
}

void OnOrderFlee(CGameState& state, const cmd::OrderFlee& c, int32_t sender) {
    const bool on = c.flee != 0;
    ForEachOrdered(state, c, sender, [&](CSeaBattle&, CShipActor& a) {
        if (on) {
            a.flags = static_cast<uint8_t>((a.flags | kActorFleeing) & ~kActorCaptureOrder);
            a.boardOrder = 0;
        } else {
            a.flags &= ~kActorFleeing;
        }
    });
}

// Only a participant the sender plays ends a battle, and only while no
// enemy of his still fights or holds one of his ships grappled.
bool CheckEndBattle(const CGameState& state, const cmd::EndBattle& c, int32_t slot) {
    if (c.battle < 0 || c.battle >= CSeaBattleList::kNoBattle) return false;
    const CSeaBattle* battle = OrderedBattle(state, static_cast<uint8_t>(c.battle));
    if (!battle || battle->finished) return false;
    bool participant = false;
    for (uint8_t p = 0; p < battle->participantCount; ++p) participant |= battle->participantMerchant[p] == c.merchant;
    return participant && SenderSteers(state, slot, c.merchant) && battle->MayEndBattle(c.merchant);
}

void OnEndBattle(CGameState& state, const cmd::EndBattle& c) {
    OrderedBattle(state, static_cast<uint8_t>(c.battle))->ReleaseEnemy(c.merchant);
}

constexpr CommandEntry kBattleOrderCommands[] = {
    Handles<cmd::FireBroadsides, CheckOrder<cmd::FireBroadsides>, OnFireBroadsides>(),
    Handles<cmd::OrderAttack, CheckAttack, OnOrderAttack>(),
    Handles<cmd::OrderMove, CheckOrder<cmd::OrderMove>, OnOrderMove>(),
    Handles<cmd::OrderBoard, CheckOrder<cmd::OrderBoard>, OnOrderBoard>(),
    Handles<cmd::OrderSails, CheckSails, OnOrderSails>(),
    Handles<cmd::OrderStrike, CheckOrder<cmd::OrderStrike>, OnOrderStrike>(),
    Handles<cmd::OrderFlee, CheckOrder<cmd::OrderFlee>, OnOrderFlee>(),
    Handles<cmd::EndBattle, CheckEndBattle, OnEndBattle>(),
};

} // namespace

void RepeatMoveOrder(CGameState& state, const CSeaBattle& battle) {
    // Only the machine of the person who gave the order holds it pending:
    // its screens keep the order and build its commands again.
    std::vector<CGameCommand> orders;
    GameView().RepeatMoveOrder(battle.battleIndex, state.seat.outgoingWaiting + static_cast<uint32_t>(state.outbox.size()),
                               orders);
    state.outbox.insert(state.outbox.end(), orders.begin(), orders.end());
}

void RegisterBattleOrderCommands(CCommandTable& table) { table.Register(kBattleOrderCommands); }

} // namespace velmora
