// The orders of a person who steers his ships in a battle: fire at once
// (146), attack (147), sail to a point (149), board (151), set the sails
// (152), strike the flag (154), flee (155), and end a battle the enemy no
// longer fights (160). Each names the battle, a group of 64 actor slots and
// two masks of the ordered actors; a set bit whose slot holds no actor, or
// an actor the sender does not play, is skipped, so that no machine can
// order another's ships.

#include "battles/BattleList.h"
#include "battles/BattleOrders.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The fields of an order command: its battle, its group of slots, the two
// masks, and the one or two values it carries.
struct OrderFields {
    uint8_t battle = 0;
    uint8_t group = 0;
    uint32_t high = 0, low = 0;
};

// Where each order keeps its group and masks (byte of a1; argument of the
// high mask, the low mask follows it).
struct OrderLayout {
    int32_t id;
    int groupByte;
    int highArg;
};
constexpr OrderLayout kOrderLayouts[] = {
    {kFireBroadsides, 2, 2}, {kOrderAttack, 1, 2}, {kOrderMove, 1, 3}, {kOrderBoard, 3, 2},
    {kOrderSails, 2, 2},     {kOrderStrike, 1, 2}, {kOrderFlee, 2, 2},
};

int32_t OrderArg(const CGameCommand& cmd, int n) {
    switch (n) {
    case 1: return cmd.a1;
    case 2: return cmd.a2;
    case 3: return cmd.a3;
    default: return cmd.a4;
    }
}

OrderFields FieldsOf(const CGameCommand& cmd) {
    OrderFields f;
    f.battle = ArgByte(cmd.a1, 0);
    for (const OrderLayout& l : kOrderLayouts)
        if (l.id == cmd.id) {
            f.group = ArgByte(cmd.a1, l.groupByte);
            f.high = static_cast<uint32_t>(OrderArg(cmd, l.highArg));
            f.low = static_cast<uint32_t>(OrderArg(cmd, l.highArg + 1));
        }
    return f;
}

CSeaBattle* OrderedBattle(const CGameState& state, uint8_t index) {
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
template <class Order> void ForEachOrdered(CGameState& state, const CGameCommand& cmd, Order&& order) {
    const OrderFields f = FieldsOf(cmd);
    CSeaBattle* battle = OrderedBattle(state, f.battle);
    if (!battle) return;
    const uint32_t first = uint32_t{f.group} * kOrderGroupSlots;
    for (uint32_t i = 0; i < kOrderGroupSlots; ++i) {
        const uint32_t mask = i < kOrderMaskSlots ? f.low : f.high;
        if (!((mask >> (i % kOrderMaskSlots)) & 1u) || first + i >= battle->actors.size()) continue;
        CShipActor* actor = battle->Actor(static_cast<uint16_t>(first + i));
        if (!actor || actor->participant >= battle->participantCount) continue;
        if (!SenderSteers(state, cmd.sender, battle->participantMerchant[actor->participant])) continue;
        order(*battle, *actor);
    }
}

bool CheckOrder(const CGameState& state, const CGameCommand& cmd, int32_t) {
    return OrderedBattle(state, ArgByte(cmd.a1, 0)) != nullptr;
}

bool CheckSails(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    return CheckOrder(state, cmd, slot) && ArgByte(cmd.a1, 1) <= kHighestOrderedSails;
}

// The target is an actor of the battle, or in an attack on a town one of
// its four guns (-2 - g).
bool CheckAttack(const CGameState& state, const CGameCommand& cmd, int32_t) {
    const CSeaBattle* battle = OrderedBattle(state, ArgByte(cmd.a1, 0));
    if (!battle) return false;
    const int16_t target = static_cast<int16_t>(static_cast<uint32_t>(cmd.a1) >> 16);
    constexpr int16_t kLastGun = -5;
    if (target < 0) return battle->IsHarbourAttack() && target <= -2 && target >= kLastGun;
    return battle->Actor(static_cast<uint16_t>(target)) != nullptr;
}

void OnFireBroadsides(CGameState& state, const CGameCommand& cmd) {
    const bool force = ArgByte(cmd.a1, 1) != 0;
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) { a.FireBroadsides(state, force); });
}

void OnOrderAttack(CGameState& state, const CGameCommand& cmd) {
    const int16_t target = static_cast<int16_t>(static_cast<uint32_t>(cmd.a1) >> 16);
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) {
        if (!(a.flags & kActorGrappled)) a.target = target;
        a.flags &= ~kActorFleeing;
    });
}

void OnOrderMove(CGameState& state, const CGameCommand& cmd) {
    const int16_t x = static_cast<int16_t>(static_cast<uint32_t>(cmd.a1) >> 16);
    const int16_t y = static_cast<int16_t>(cmd.a2);
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) {
        a.motion.SetGoal(x, y);
        if (!(a.flags & kActorGrappled)) a.target = CShipActor::kNoTarget;
        a.flags &= ~kActorFleeing;
    });
}

void OnOrderBoard(CGameState& state, const CGameCommand& cmd) {
    const uint8_t board = ArgByte(cmd.a1, 1);
    const bool capture = ArgByte(cmd.a1, 2) != 0;
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) {
        if (board) a.flags &= ~kActorFleeing;
        a.boardOrder = board;
        a.flags = static_cast<uint8_t>(capture ? a.flags | kActorCaptureOrder : a.flags & ~kActorCaptureOrder);
    });
}

void OnOrderSails(CGameState& state, const CGameCommand& cmd) {
    const uint8_t level = ArgByte(cmd.a1, 1);
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) { a.orderedSails = level; });
}

void OnOrderStrike(CGameState& state, const CGameCommand& cmd) {
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) {
        a.boardOrder = 0;
        a.flags = static_cast<uint8_t>((a.flags & ~(kActorFleeing | kActorCaptureOrder)) | kActorStruck);
    });
}

void OnOrderFlee(CGameState& state, const CGameCommand& cmd) {
    const bool on = ArgByte(cmd.a1, 1) != 0;
    ForEachOrdered(state, cmd, [&](CSeaBattle&, CShipActor& a) {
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
bool CheckEndBattle(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    if (cmd.a1 < 0 || cmd.a1 >= CSeaBattleList::kNoBattle) return false;
    const CSeaBattle* battle = OrderedBattle(state, static_cast<uint8_t>(cmd.a1));
    if (!battle || battle->finished) return false;
    const uint8_t merchant = ArgByte(cmd.a2, 0);
    bool participant = false;
    for (uint8_t p = 0; p < battle->participantCount; ++p) participant |= battle->participantMerchant[p] == merchant;
    return participant && SenderSteers(state, slot, merchant) && battle->MayEndBattle(merchant);
}

void OnEndBattle(CGameState& state, const CGameCommand& cmd) {
    OrderedBattle(state, static_cast<uint8_t>(cmd.a1))->ReleaseEnemy(ArgByte(cmd.a2, 0));
}

constexpr CommandEntry kBattleOrderCommands[] = {
    {kFireBroadsides, CommandOrigin::Player, CheckOrder, OnFireBroadsides},
    {kOrderAttack, CommandOrigin::Player, CheckAttack, OnOrderAttack},
    {kOrderMove, CommandOrigin::Player, CheckOrder, OnOrderMove},
    {kOrderBoard, CommandOrigin::Player, CheckOrder, OnOrderBoard},
    {kOrderSails, CommandOrigin::Player, CheckSails, OnOrderSails},
    {kOrderStrike, CommandOrigin::Player, CheckOrder, OnOrderStrike},
    {kOrderFlee, CommandOrigin::Player, CheckOrder, OnOrderFlee},
    {kEndBattle, CommandOrigin::Player, CheckEndBattle, OnEndBattle},
};

} // namespace

void RepeatMoveOrder(CGameState& state, CSeaBattle& battle) {
    // Only the machine of the person who gave the order holds it pending.
    BattleOrders orders;
    orders.localMerchant = state.seat.localMerchant;
    orders.waiting = state.seat.outgoingWaiting + static_cast<uint32_t>(state.outbox.size());
    const CSeaBattle::CourseArrow point = battle.courseArrows[CSeaBattle::kCourseArrows - 1];
    battle.OrderMove(point.x, (point.y * 34 + 11) / 22, true, orders);
    state.outbox.insert(state.outbox.end(), orders.commands.begin(), orders.commands.end());
}

void RegisterBattleOrderCommands(CCommandTable& table) { table.Register(kBattleOrderCommands); }

} // namespace velmora
