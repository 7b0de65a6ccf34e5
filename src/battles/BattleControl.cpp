// A person steers his ships in the battle this machine shows: the
// selection taken from the ship menu, the course arrows, the keys, the
// battle buttons' states, the orders built as commands, taking and giving
// up the command, and the drifting waves of the sea. Nothing here changes
// the battle: the orders reach it as commands, alike on every machine.

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/BattleCommands.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {

// The town view shows the area's y scaled by 22 / 34.
constexpr int32_t kControlViewYNum = 22, kControlViewYDen = 34;
// The course arrow that holds the ordered point.
constexpr size_t kOrderPointArrow = CSeaBattle::kCourseArrows - 1;
// Stands in a course arrow's x when that arrow has nothing left to draw.
constexpr int32_t kNoArrow = -1;
// A person may strike while his enemy has fired at most this many volleys.
constexpr uint8_t kStrikeVolleys = 3;
// The waves lie in a grid of cells, 16 columns on the open sea and 8 on a
// harbour's, each wave somewhere in its cell's middle half.
constexpr int kTownAttackSeaEffects = 56;
constexpr int kSeaEffectColumns = 16, kTownAttackEffectColumns = 8;
constexpr uint32_t kSeaEffectCellWidth = 556, kSeaEffectCellHeight = 563;
constexpr uint32_t kSeaEffectSpanX = 278, kSeaEffectSpanY = 281;
// The wrap sizes are a little larger than the grid: 16 columns of 556 take 8896 of 8904, and a
// harbour's 8 columns take 4448 of 4552. A harbour's 56 waves make 7 rows, 7 * 563 = 3941 of 4042.
constexpr uint32_t kSeaEffectWrapWidth = 8904, kSeaEffectWrapHeight = 7884;
constexpr uint32_t kTownAttackWrapWidth = 4552, kTownAttackWrapHeight = 4042;

// One bit per actor slot of a group: the lower half of the group's slots in low, the upper half in
// high.
struct OrderMasks {
    uint32_t high = 0, low = 0;
};

} // namespace

// A sprite id of 0 means "no sprite". It is refused first, because it would otherwise match the
// first actor that has none.
CShipActor* CSeaBattle::FindActorByIsoShip(uint32_t spriteId) const {
    if (spriteId == 0) return nullptr;
    for (uint16_t slot = 0; slot < actors.size(); ++slot)
        if (CShipActor* a = Actor(slot); a && a->sprite == spriteId) return a;
    return nullptr;
}

// Gives ship indexes, not actor slots, side 0's chain first and then side 1's. An index beyond the
// actors ends a chain, and walked stops the loop after actorCount steps even if the links run in a
// circle. Ships out of the fight are left out.
std::vector<uint16_t> CSeaBattle::ShipsOf(uint32_t merchant) const {
    std::vector<uint16_t> ships;
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? listHead : side1Head, walked = 0; i < actors.size() && walked < actorCount;
             i = nextLinks[i], ++walked)
            if (const CShipActor* a = Actor(i); a && !(a->flags & kActorOutOfFight) && a->participant < participantCount &&
                                                participantMerchant[a->participant] == merchant)
                ships.push_back(static_cast<uint16_t>(a->motion.ship));
    return ships;
}

// --- Orders ---

namespace {

// The masks of the selected actors of the merchant that `pick` takes, one
// pair per group of 64 slots.
template <class Pick>
std::vector<OrderMasks> MaskSelection(const CSeaBattle& battle, uint32_t merchant, Pick&& pick) {
    // Rounded up, so a last group that is only partly filled still gets its masks: 65 slots need 2
    // groups.
    std::vector<OrderMasks> groups((battle.actors.size() + kOrderGroupSlots - 1) / kOrderGroupSlots);
    for (uint16_t slot : battle.selection) {
        const CShipActor* a = battle.Actor(slot);
        // The selection may hold other merchants' ships, since it is filled from both sides. This
        // test keeps them out of the orders, so every order built from these masks relies on it.
        if (!a || battle.participantMerchant[a->participant] != merchant || !pick(*a)) continue;
        OrderMasks& g = groups[slot / kOrderGroupSlots];
        // Slot 70 is bit 6 of group 1's low mask; slot 40 is bit 8 of group 0's high mask.
        const uint32_t bit = 1u << (slot % kOrderMaskSlots);
        (slot % kOrderGroupSlots < kOrderMaskSlots ? g.low : g.high) |= bit;
    }
    return groups;
}

// One command per group with ordered ships, while there is room: the
// order with the group and its masks filled in.
template <class C> void QueueGroups(BattleOrders& orders, const std::vector<OrderMasks>& groups, C order) {
    // A group without ordered ships sends nothing, so a selection with none of the merchant's own
    // ships queues no command at all.
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].high | groups[g].low) {
            order.group = static_cast<uint8_t>(g);
            order.high = groups[g].high;
            order.low = groups[g].low;
            orders.Queue(order);
        }
}

constexpr auto kEveryActor = [](const CShipActor&) { return true; };

} // namespace

void CSeaBattle::OrderAttack(uint32_t spriteId, BattleOrders& orders) {
    if (const CShipActor* aim = FindActorByIsoShip(spriteId)) OrderAttackActor(*aim, orders);
}

// Ships that are grappled are left out of the masks: they get no new target while they hang on
// another ship. The target travels as its actor slot, not as the sprite id that OrderAttack starts
// from.
void CSeaBattle::OrderAttackActor(const CShipActor& aimed, BattleOrders& orders) {
    const CShipActor* aim = &aimed;
    if (selection.empty()) return;
    const auto groups =
        MaskSelection(*this, orders.localMerchant, [](const CShipActor& a) { return !(a.flags & kActorGrappled); });
    QueueGroups(orders, groups,
                cmd::OrderAttack{.battle = static_cast<uint8_t>(battleIndex), .target = static_cast<int16_t>(aim->slot)});
}

// Notes the arrows and, with send set, also queues the order. The arrows are kept in view
// coordinates, so a world y of 3400 becomes 3400 * 22 / 34 = 2200, while the command carries the
// unscaled point in 16 bits for each coordinate.
void CSeaBattle::OrderMove(int32_t x, int32_t y, bool send, BattleOrders& orders) {
    if (selection.empty()) return;
    // Arrow d belongs to the selection's entry d, and the last arrow is reserved for the goal.
    // Ships beyond that number still get the order but no arrow.
    for (size_t d = 0; d < selection.size() && d < kOrderPointArrow; ++d) {
        const CShipActor* a = Actor(selection[d]);
        if (!a || participantMerchant[a->participant] != orders.localMerchant) continue;
        courseArrows[d] = {a->motion.WorldX(), a->motion.WorldY() * kControlViewYNum / kControlViewYDen};
    }
    courseArrows[kOrderPointArrow] = {x, y * kControlViewYNum / kControlViewYDen};
    // Read by UpdatePlayerControl: at 0 it draws the arrows once and drops them, at 1 it keeps
    // drawing them each frame.
    moveOrderPending = send ? 1 : 0;
    if (!send) return;
    const auto groups = MaskSelection(*this, orders.localMerchant, kEveryActor);
    QueueGroups(orders, groups,
                cmd::OrderMove{.battle = static_cast<uint8_t>(battleIndex),
                               .x = static_cast<int16_t>(x),
                               .y = static_cast<int16_t>(y)});
}

void CSeaBattle::OrderBoard(uint8_t board, uint8_t capture, BattleOrders& orders) {
    if (selection.empty()) return;
    // Capturing includes boarding, so (0, 1) goes out as board 1 and capture 1. (1, 0) is plunder,
    // and (0, 0) withdraws both.
    const uint8_t value = board != 0 || capture != 0 ? 1 : 0;
    QueueGroups(orders, MaskSelection(*this, orders.localMerchant, kEveryActor),
                cmd::OrderBoard{.battle = static_cast<uint8_t>(battleIndex), .board = value, .capture = capture});
}

void CSeaBattle::OrderSails(uint8_t level, BattleOrders& orders) {
    if (selection.empty()) return;
    level = std::min(level, kHighestOrderedSails);
    QueueGroups(orders, MaskSelection(*this, orders.localMerchant, kEveryActor),
                cmd::OrderSails{.battle = static_cast<uint8_t>(battleIndex), .level = level});
    // The view shows the level after the cap, so it agrees with the level in the command.
    GameView().ShowBattleSails(level);
}

void CSeaBattle::OrderStrike(BattleOrders& orders) {
    if (selection.empty()) return;
    QueueGroups(orders, MaskSelection(*this, orders.localMerchant, kEveryActor),
                cmd::OrderStrike{.battle = static_cast<uint8_t>(battleIndex)});
}

void CSeaBattle::OrderFlee(uint8_t on, BattleOrders& orders) {
    if (selection.empty()) return;
    QueueGroups(orders, MaskSelection(*this, orders.localMerchant, kEveryActor),
                cmd::OrderFlee{.battle = static_cast<uint8_t>(battleIndex), .flee = static_cast<uint8_t>(on ? 1 : 0)});
}

void CSeaBattle::OrderBroadsides(BattleOrders& orders) {
    if (selection.empty()) return;
    // The force byte: fire now, whatever the reload says.
    constexpr uint8_t kFireNow = 1;
    QueueGroups(orders, MaskSelection(*this, orders.localMerchant, kEveryActor),
                cmd::FireBroadsides{.battle = static_cast<uint8_t>(battleIndex), .force = kFireNow});
}

// --- What may be ordered ---

bool CSeaBattle::CanStrike(uint8_t participant) const {
    // Only a participant of side 1 in a battle at sea may strike, and only while volleyCounters[1]
    // is 3 or less.
    if (IsHarbourAttack() || participant >= participantCount || SideOf(participant) == 0 ||
        volleyCounters[1] > kStrikeVolleys)
        return false;
    // Side 0 must still have a ship that fights and has not been plundered; otherwise there is
    // nobody to strike to.
    for (uint16_t i = listHead, walked = 0; i < actors.size() && walked < actorCount; i = nextLinks[i], ++walked)
        if (const CShipActor* a = Actor(i); a && !(a->flags & (kActorNotFighting | kActorPlundered))) return true;
    return false;
}

// True when each ship of another merchant is free of grapples and either fleeing or no longer
// fighting. Ships on the merchant's own side that belong to someone else count here too. With no
// foreign ship left the answer is also true.
bool CSeaBattle::MayEndBattle(uint32_t merchant) const {
    if (IsHarbourAttack()) return false;
    for (uint16_t slot = 0; slot < actors.size(); ++slot) {
        const CShipActor* a = Actor(slot);
        if (!a || a->participant >= participantCount || participantMerchant[a->participant] == merchant) continue;
        if ((a->flags & kActorGrappled) || !(a->flags & (kActorFleeing | kActorNotFighting))) return false;
    }
    return true;
}

uint16_t CSeaBattle::GetOrderButtonStates(uint32_t localMerchant) const {
    const CShipActor* first = selection.empty() ? nullptr : Actor(selection[0]);
    // When the first selected ship is gone or another merchant's, no button shows, not even the
    // one to end the battle. An empty selection still lets that one show.
    if (!selection.empty() && (!first || participantMerchant[first->participant] != localMerchant)) return 0;
    uint16_t word = MayEndBattle(localMerchant) ? kEndBattleShown : 0;
    if (!first) return word;
    const uint8_t p = first->participant;
    // The pressed bits start set and the first ship without the order clears them; the mixed bits
    // start clear and the first ship with the order sets them. With one ship fleeing and one not,
    // kFleeMixed is set and kFleePressed cleared, so the button shows mixed.
    word |= kStrikePressed | kCapturePressed | kFleeEnabled | kFleePressed;
    if (CanStrike(p)) word |= kStrikeEnabled;
    // Plunder is offered when the merchant has a participant on a side marked in pirateBits,
    // whichever ship is selected.
    if (!IsHarbourAttack())
        for (uint8_t q = 0; q < participantCount; ++q)
            if (participantMerchant[q] == localMerchant && ((pirateBits >> SideOf(q)) & 1))
                word |= kPlunderEnabled | kPlunderPressed;
    // Capture needs at least one ship counted on the other side.
    if (sideCount[SideOf(p) ^ 1] > 0) word |= kCaptureEnabled;
    for (uint16_t slot : selection) {
        const CShipActor* a = Actor(slot);
        if (!a) continue;
        if (a->flags & kActorStruck)
            word |= kSomeStruck;
        else
            word &= ~kStrikePressed;
        if (a->flags & kActorFleeing)
            word |= kFleeMixed;
        else
            word &= ~kFleePressed;
        // boardOrder alone means plunder; together with kActorCaptureOrder it means capture. A
        // ship under one of them therefore clears the pressed bit of the other, and a ship under
        // neither clears both.
        if (a->boardOrder && (a->flags & kActorCaptureOrder)) {
            word = static_cast<uint16_t>((word & ~kPlunderPressed) | kCaptureMixed);
        } else if (a->boardOrder) {
            word = static_cast<uint16_t>((word | kPlunderMixed) & ~kCapturePressed);
        } else {
            word &= ~(kPlunderPressed | kCapturePressed);
        }
    }
    // Every selected ship struck: only that shows.
    if (word & kStrikePressed) return kStrikePressed;
    // When all the ships share an order its mixed bit was set as well, so it is taken off here and
    // each button shows a single state.
    if (word & kCapturePressed) word &= ~kCaptureMixed;
    if (word & kPlunderPressed) word &= ~kPlunderMixed;
    if (word & kFleePressed) word &= ~kFleeMixed;
    return word;
}

// Lets the other side's ships leave the battle. The number 0 or 1 picks the chain to walk: side 1
// when the merchant is participant 0, else side 0. Grappled ships stay, since they are still bound
// to another ship.
void CSeaBattle::ReleaseEnemy(uint8_t merchant) {
    if (IsHarbourAttack() || finished || participantCount == 0) return;
    const uint8_t enemy = merchant == participantMerchant[0] ? 1 : 0;
    for (uint16_t i = enemy == 0 ? listHead : side1Head, walked = 0; i < actors.size() && walked < actorCount;
         i = nextLinks[i], ++walked) {
        CShipActor* a = Actor(i);
        if (!a || (a->flags & (kActorOutOfFight | kActorGrappled))) continue;
        a->flags |= kActorGone;
        // Overwritten for each ship released, so after the loop these name the last one in the
        // chain.
        lastLeavingKind = 0;
        lastLeavingActor = a->slot;
    }
}

// --- Taking and giving up the command ---

void CSeaBattle::TakeCommand(BattleOrders& orders) {
    // The decision's last value is 0 for taking the command and 1 for giving it up, as in
    // ReleaseCommand.
    orders.commands.push_back(ToCommand(cmd::BattleDecision{battleIndex, static_cast<int32_t>(orders.localMerchant), 0}));
    list.shownBattle = static_cast<uint8_t>(battleIndex);
    IGameView& view = GameView();
    view.ShowBattleArea(areaWidth, areaHeight);
    view.HideToolTip();
    // Fills only the empty wave entries, so waves that already exist are not added twice.
    CreateSeaEffects();
    ShowObstacles();
}

void CSeaBattle::ReleaseCommand(BattleOrders& orders, bool showChart) {
    IGameView& view = GameView();
    // messageShown says that this battle put up the parchment. Only then is it closed and the
    // list's busy flag cleared, so another battle's parchment stays open.
    if (messageShown) {
        messageShown = 0;
        if (view.TextParchmentVisible()) view.CloseTextParchment();
        list.parchmentBusy = 0;
    }
    list.shownBattle = CSeaBattleList::kNoBattle;
    orders.commands.push_back(ToCommand(cmd::BattleDecision{battleIndex, static_cast<int32_t>(orders.localMerchant), 1}));
    // Each sprite id is set to 0 once released. The drawing code takes 0 as "none", so an id left
    // behind would be used after its sprite is gone.
    for (uint16_t slot = 0; slot < actors.size(); ++slot) {
        CShipActor* a = Actor(slot);
        if (!a) continue;
        for (uint32_t* sprite : {&a->sprite, &a->sinkingSprites[0], &a->sinkingSprites[1]})
            if (*sprite) {
                view.ReleaseBattleSprite(*sprite);
                *sprite = 0;
            }
    }
    // Goes through every shot, in flight or not, as a landed one may still hold a sprite.
    for (CBattleShot& shot : shots)
        if (shot.sprite) {
            view.ReleaseBattleSprite(shot.sprite);
            shot.sprite = 0;
        }
    for (uint32_t& effect : seaEffects)
        if (effect) {
            view.ReleaseBattleSprite(effect);
            effect = 0;
        }
    if (showChart) view.SetSeaChartView();
}

// --- Every frame of the shown battle ---

void CSeaBattle::UpdatePlayerControl(const CGameState& state, BattleOrders& orders) {
    // The order within a frame matters: the arrows are drawn for the selection as it was, then the
    // ship menu's selection is taken over, then the sprites are updated, and the keys come last so
    // that they act on the new selection.
    IGameView& view = GameView();
    const uint32_t local = orders.localMerchant;
    auto own = [&](const CShipActor& a) { return participantMerchant[a.participant] == local; };

    // The course arrows of the last move order; held while it repeats.
    if (courseArrows[0].x != kNoArrow && !selection.empty()) {
        const CourseArrow goal = courseArrows[kOrderPointArrow];
        for (size_t d = 0; d < selection.size() && d < kOrderPointArrow; ++d) {
            const CShipActor* a = Actor(selection[d]);
            if (!a || !own(*a) || !a->sprite) continue;
            // The last argument is true for an arrow shown only this once. Its x is then set to
            // kNoArrow, and the first arrow's x decides whether the whole block runs in the next
            // frame.
            view.ShowCourseArrow(a->sprite, courseArrows[d].x, courseArrows[d].y, goal.x, goal.y, !moveOrderPending);
            if (!moveOrderPending) courseArrows[d].x = kNoArrow;
        }
    }

    // The ship menu's selection, each ship's actor on either side.
    const std::span<const uint16_t> ships = view.GetSelectedShips(nullptr, true);
    // The actor slots are looked up again only when the menu's list of ships differs from the one
    // kept, not in each frame.
    if (!std::equal(ships.begin(), ships.end(), selectedShips.begin(), selectedShips.end())) {
        selectedShips.assign(ships.begin(), ships.end());
        selection.clear();
        // Side 0 is searched for all the ships before side 1, so selection[0], which the button
        // states and the strike key go by, is a ship of side 0 whenever one is selected. A ship
        // with no actor here adds nothing.
        for (uint8_t side = 0; side < 2; ++side)
            for (uint16_t ship : selectedShips)
                for (uint16_t i = side == 0 ? listHead : side1Head, walked = 0; i < actors.size() && walked < actorCount;
                     i = nextLinks[i], ++walked)
                    if (const CShipActor* a = Actor(i); a && a->motion.ship == ship) {
                        selection.push_back(i);
                        break;
                    }
    }

    for (uint16_t slot = 0; slot < actors.size(); ++slot)
        if (CShipActor* a = Actor(slot)) a->UpdateSprite(state.ships, local);
    for (uint16_t slot = 0; slot < shots.size(); ++slot)
        if (ShotInFlight(slot)) shots[slot].UpdateSprite();

    auto pressed = [&](BattleKey key) { return view.TakeBattleKey(static_cast<uint8_t>(key)); };
    // Decides the toggling keys: if any selected ship lacks the order, all get it; only when all
    // have it is it withdrawn. With one of three ships fleeing, the flee key makes all three flee,
    // and pressed again it calls them back.
    auto anySelected = [&](auto&& test) {
        return std::any_of(selection.begin(), selection.end(), [&](uint16_t slot) {
            const CShipActor* a = Actor(slot);
            return a && test(*a);
        });
    };
    if (pressed(BattleKey::Broadside)) OrderBroadsides(orders);
    // Any boardOrder counts here, capture included, so with all the ships boarding this key
    // withdraws the capture orders too.
    if (pressed(BattleKey::Plunder) && !selection.empty())
        OrderBoard(anySelected([](const CShipActor& a) { return a.boardOrder == 0; }) ? 1 : 0, 0, orders);
    if (pressed(BattleKey::Capture) && !selection.empty()) {
        const uint8_t f = anySelected([](const CShipActor& a) { return !(a.flags & kActorCaptureOrder); }) ? 1 : 0;
        OrderBoard(f, f, orders);
    }
    if (pressed(BattleKey::Flee) && !selection.empty())
        OrderFlee(anySelected([](const CShipActor& a) { return !(a.flags & kActorFleeing); }) ? 1 : 0, orders);
    // One key with two uses: it ends the battle when that is allowed, and otherwise strikes if the
    // first selected ship's participant may.
    if (pressed(BattleKey::End)) {
        if (GetOrderButtonStates(local) & kEndBattleShown) {
            orders.Queue(cmd::EndBattle{battleIndex, static_cast<uint8_t>(local)});
        } else if (const CShipActor* first = selection.empty() ? nullptr : Actor(selection[0]);
                   first && CanStrike(first->participant)) {
            OrderStrike(orders);
        }
    }
    // Counts from the highest sails in the selection, so ships with different settings end up
    // alike: 0 and 1 both become 2 where the cap allows it.
    if (pressed(BattleKey::SailsUp) && !selection.empty()) {
        uint8_t v = 0;
        for (uint16_t slot : selection)
            if (const CShipActor* a = Actor(slot)) v = std::max(v, a->orderedSails);
        OrderSails(v < kHighestOrderedSails ? static_cast<uint8_t>(v + 1) : v, orders);
    }
    // Counts from the lowest sails instead: 1 and 2 both become 0.
    if (pressed(BattleKey::SailsDown) && !selection.empty()) {
        uint8_t v = kHighestOrderedSails;
        for (uint16_t slot : selection)
            if (const CShipActor* a = Actor(slot)) v = std::min(v, a->orderedSails);
        OrderSails(v > 0 ? static_cast<uint8_t>(v - 1) : v, orders);
    }
}

// --- The waves ---

CSeaBattle::SeaDrift CSeaBattle::SeaEffectDrift(uint8_t direction, uint8_t strength) {
    // The y factor is the x factor in the view's scale, 54 * 22 / 34 = 594 / 17, with its sign
    // turned, so a positive cosine drives the waves towards smaller y. The products are made in 64
    // bits and the shift by 16 drops the fraction.
    const int64_t x = int64_t{SineOf(direction)} * strength * 54;
    const int64_t y = int64_t{-594} * strength * CosineOf(direction) / 17;
    return {static_cast<int32_t>(x >> 16), static_cast<int32_t>(y >> 16)};
}

void CSeaBattle::CreateSeaEffects() {
    const bool harbour = IsHarbourAttack();
    const int count = harbour ? kTownAttackSeaEffects : kSeaEffects;
    const int columns = harbour ? kTownAttackEffectColumns : kSeaEffectColumns;
    const SeaDrift drift = SeaEffectDrift(windDirection, windStrength);
    CRand& draw = InterfaceRand();
    for (int i = 0; i < count; ++i) {
        uint32_t& effect = seaEffects[static_cast<size_t>(i)];
        if (effect) continue;
        // The column's left edge, a quarter cell and a random part of half a cell. Wave 17 on the
        // open sea lies in column 1, so x falls between 556 + 139 = 695 and 972.
        const int32_t x = static_cast<int32_t>(draw.Next() % kSeaEffectSpanX + (i % columns) * kSeaEffectCellWidth +
                                               kSeaEffectSpanX / 2);
        // The same for the row: wave 17 is in row 1, so y falls between 563 + 140 + 1 = 704 and
        // 984.
        const int32_t y = static_cast<int32_t>(draw.Next() % kSeaEffectSpanY + (i / columns) * kSeaEffectCellHeight +
                                               kSeaEffectSpanY / 2 + 1);
        effect = GameView().AddSeaEffect(x, y, drift.x, drift.y, harbour ? kTownAttackWrapWidth : kSeaEffectWrapWidth,
                                         harbour ? kTownAttackWrapHeight : kSeaEffectWrapHeight);
    }
}

// Gives the waves already on the sea the drift of the present wind. New ones get theirs in
// CreateSeaEffects, from the same calculation.
void CSeaBattle::SetSeaEffectDrift() {
    const SeaDrift drift = SeaEffectDrift(windDirection, windStrength);
    for (uint32_t effect : seaEffects)
        if (effect) GameView().SetSeaEffectDrift(effect, drift.x, drift.y);
}

void CSeaBattle::DrawSeaEffects() {
    // All the waves are drawn for pass 0 before any is drawn for pass 1, so no wave's first pass
    // covers another's second.
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t effect : seaEffects)
            if (effect) GameView().DrawSeaEffect(effect, pass);
}

} // namespace velmora
