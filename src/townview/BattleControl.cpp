// A person steers his ships in the battle this machine shows. Nothing here
// changes the battle: the orders reach it as commands, alike on every
// machine, and what the battle keeps of this machine's view (which battle
// shows, its sprites, its message) changes through the session's named
// calls.

#include "townview/BattleControl.h"

#include "battles/HarbourAttack.h"

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/BattleCommands.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/Session.h"
#include "world/Random.h"

#include <algorithm>
#include <span>

namespace velmora {

namespace {

// The town view shows the area's y scaled by 22 / 34.
constexpr int32_t kControlViewYNum = 22, kControlViewYDen = 34;
// The waves lie in a grid of cells, 16 columns on the open sea and 8 on a
// harbour's, each wave somewhere in its cell's middle half.
constexpr int kTownAttackSeaEffects = 56;
// With 224 waves the open sea has 224 / 16 = 14 rows; a harbour has 56 / 8 = 7. A changed count or
// column number changes the rows, which must still fit the wrap heights below.
constexpr int kSeaEffectColumns = 16, kTownAttackEffectColumns = 8;
constexpr uint32_t kSeaEffectCellWidth = 556, kSeaEffectCellHeight = 563;
// Half a cell, rounded down: the random part of a wave's place. Half of this again is added as a
// margin, so neighbouring waves cannot start on top of each other.
constexpr uint32_t kSeaEffectSpanX = 278, kSeaEffectSpanY = 281;
// The distances after which a drifting wave wraps round. They must cover the grid: 16 * 556 = 8896
// fits in 8904 and 14 * 563 = 7882 in 7884.
constexpr uint32_t kSeaEffectWrapWidth = 8904, kSeaEffectWrapHeight = 7884;
constexpr uint32_t kTownAttackWrapWidth = 4552, kTownAttackWrapHeight = 4042;

// The ordered actors of one group of 64 slots: bit n of low is the group's slot n, bit n of high
// its slot 32 + n.
struct OrderMasks {
    uint32_t high = 0, low = 0;
};

// The masks of the selected actors of the merchant that `pick` takes, one
// pair per group of 64 slots.
template <class Pick>
std::vector<OrderMasks> MaskSelection(const CSeaBattle& battle, const std::vector<uint16_t>& selection,
                                      uint32_t merchant, Pick&& pick) {
    // Rounded up, so a last group that is partly filled still gets its pair: 65 slots give (65 +
    // 63) / 64 = 2 groups.
    std::vector<OrderMasks> groups((battle.actors.size() + kOrderGroupSlots - 1) / kOrderGroupSlots);
    for (uint16_t slot : selection) {
        const CShipActor* a = battle.Actor(slot);
        // The selection can hold empty slots by now, and ships of other merchants, since Update
        // gathers it from both sides. Dropping them here keeps a player from ordering ships that
        // are not his.
        if (!a || battle.participantMerchant[a->participant] != merchant || !pick(*a)) continue;
        OrderMasks& g = groups[slot / kOrderGroupSlots];
        // Slot 100 falls into group 1 at place 100 % 64 = 36, so it takes the high mask, bit 100 %
        // 32 = 4. Slot 70 is place 6 of the same group and takes bit 6 of low.
        const uint32_t bit = 1u << (slot % kOrderMaskSlots);
        (slot % kOrderGroupSlots < kOrderMaskSlots ? g.low : g.high) |= bit;
    }
    return groups;
}

// One command per group with ordered ships, while there is room: the
// order with the group and its masks filled in.
template <class C> void QueueGroups(BattleOrders& orders, const std::vector<OrderMasks>& groups, C order) {
    // Groups go out in rising slot order, and a group without ordered ships costs no command. When
    // the room runs out midway, the higher slots go without the order.
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].high | groups[g].low) {
            // The order came in by value, so filling in the group and masks leaves the caller's
            // alone, while its other fields stay the same for each group.
            order.group = static_cast<uint8_t>(g);
            order.high = groups[g].high;
            order.low = groups[g].low;
            orders.Queue(order);
        }
}

// For orders that grappled ships take as well; the attack orders pass a narrower test instead.
constexpr auto kEveryActor = [](const CShipActor&) { return true; };

} // namespace

// --- The views of the battles ---

CBattleControl::BattleView& CBattleControl::ViewOf(const CSeaBattle& battle) {
    // Slot numbers are used again by later battles, so the serial must match too. The reference
    // returned stays good only until a view is added or erased, as either can move the vector's
    // elements.
    for (BattleView& v : m_views)
        if (v.slot == battle.battleIndex && v.serial == battle.serial) return v;
    // A battle in a slot another held before starts without its arrows.
    std::erase_if(m_views, [&](const BattleView& v) { return v.slot == battle.battleIndex; });
    BattleView& v = m_views.emplace_back();
    v.slot = static_cast<uint8_t>(battle.battleIndex);
    v.serial = battle.serial;
    // Arrow 0 alone stands for "no arrows at all": Update looks at its x before it draws the set,
    // so the zeroes in the rest do no harm.
    v.courseArrows[0].x = kNoArrow;
    return v;
}

// Unlike ViewOf this never creates a view, so the const queries can ask about a battle never shown
// and get null.
const CBattleControl::BattleView* CBattleControl::FindView(const CSeaBattle& battle) const {
    for (const BattleView& v : m_views)
        if (v.slot == battle.battleIndex && v.serial == battle.serial) return &v;
    return nullptr;
}

// A view goes when its slot is empty or holds a battle with another serial. Erasing shifts the
// remaining views, so no reference from ViewOf may be held across this call.
void CBattleControl::ForgetEnded(const CGameState& state) {
    std::erase_if(m_views, [&](const BattleView& v) {
        const CSeaBattle* b = state.battles.Battle(v.slot);
        return !b || b->serial != v.serial;
    });
}

std::vector<uint16_t> CBattleControl::Selection(const CSeaBattle& battle) const {
    const BattleView* v = FindView(battle);
    return v ? v->selection : std::vector<uint16_t>{};
}

// An index out of range gives the same answer as a battle without a view: x is kNoArrow.
CBattleControl::CourseArrow CBattleControl::Arrow(const CSeaBattle& battle, size_t arrow) const {
    const BattleView* v = FindView(battle);
    return v && arrow < v->courseArrows.size() ? v->courseArrows[arrow] : CourseArrow{kNoArrow, 0};
}

uint32_t CBattleControl::SeaEffect(const CSeaBattle& battle, size_t effect) const {
    const BattleView* v = FindView(battle);
    return v && effect < v->seaEffects.size() ? v->seaEffects[effect] : 0;
}

const CShipActor* CBattleControl::FindActorByIsoShip(const CSeaBattle& battle, uint32_t spriteId) {
    // Sprite 0 means an actor has none, so searching for it would hit the first ship without a
    // sprite.
    if (spriteId == 0) return nullptr;
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot)
        if (const CShipActor* a = battle.Actor(slot); a && a->sprite == spriteId) return a;
    return nullptr;
}

BattleOrders CBattleControl::NewOrders() {
    CGameSession& session = TheSession();
    BattleOrders orders;
    orders.localMerchant = session.State().seat.localMerchant;
    // The count is taken once and the frame's own commands are added to it by HasRoom: with 20
    // waiting, six orders fit, since 20 + 5 is below 26 and 20 + 6 is not.
    orders.waiting = session.OutgoingCount();
    return orders;
}

void CBattleControl::Send(const BattleOrders& orders) {
    // The room is not tested again here, so commands put straight into the list, as the battle
    // decisions are, go out even when Queue would have dropped them.
    for (const CGameCommand& cmd : orders.commands) TheSession().QueueCommand(cmd);
}

// --- Orders ---

void CBattleControl::OrderAttack(const CSeaBattle& battle, uint32_t spriteId, BattleOrders& orders) {
    if (const CShipActor* aim = FindActorByIsoShip(battle, spriteId)) OrderAttackActor(battle, *aim, orders);
}

void CBattleControl::OrderAttackActor(const CSeaBattle& battle, const CShipActor& aim, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    // Grappled ships are left out of the attack. If the whole selection is grappled, the masks
    // stay empty and nothing is queued.
    const auto groups = MaskSelection(battle, v.selection, orders.localMerchant,
                                      [](const CShipActor& a) { return !(a.flags & kActorGrappled); });
    QueueGroups(orders, groups,
                cmd::OrderAttack{.battle = static_cast<uint8_t>(battle.battleIndex), .target = static_cast<int16_t>(aim.slot)});
}

void CBattleControl::OrderAttackGun(const CSeaBattle& battle, int32_t column, int32_t row, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty() || !battle.IsHarbourAttack()) return;
    // This cast is valid only because IsHarbourAttack was tested above; keep the test in front of
    // it.
    const auto& attack = static_cast<const CHarbourAttack&>(battle);
    // A town's buildings stand where its harbour cut lays its grid.
    const int32_t ox = attack.IsNest() ? 0 : attack.mapOffsetX, oy = attack.IsNest() ? 0 : attack.mapOffsetY;
    for (int g = 0; g < CHarbourAttack::kGuns; ++g) {
        const HarbourGun& gun = attack.guns[static_cast<size_t>(g)];
        // Guns whose value is used up cannot be aimed at. The gun's own tile is moved by the map
        // offset before it is compared: with mapOffsetX 10, a gun in column 5 answers a click on
        // column 15.
        if (gun.value <= 0 || gun.column + ox != column || gun.row + oy != row) continue;
        const auto groups = MaskSelection(battle, v.selection, orders.localMerchant,
                                          [](const CShipActor& a) { return !(a.flags & kActorGrappled); });
        QueueGroups(orders, groups,
                    cmd::OrderAttack{.battle = static_cast<uint8_t>(battle.battleIndex), .target = CHarbourAttack::TargetOfGun(g)});
        return;
    }
}

// Works in two stages. Without `send` it merely sets the arrows and clears the pending order; with
// it the order is also queued and marked pending, so that RepeatMoveOrder gives it again. The x
// and y are in the battle's area, while the arrows keep y in the view's scale: 340 becomes 340 *
// 22 / 34 = 220.
void CBattleControl::OrderMove(const CSeaBattle& battle, int32_t x, int32_t y, bool send, BattleOrders& orders) {
    BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    // Arrow d belongs to selection entry d, and Update relies on the same pairing. The last arrow
    // is kept for the ordered point, so ships from the 256th on get no arrow, though they are
    // still ordered.
    for (size_t d = 0; d < v.selection.size() && d < kOrderPointArrow; ++d) {
        const CShipActor* a = battle.Actor(v.selection[d]);
        if (!a || battle.participantMerchant[a->participant] != orders.localMerchant) continue;
        v.courseArrows[d] = {a->motion.WorldX(), a->motion.WorldY() * kControlViewYNum / kControlViewYDen};
    }
    v.courseArrows[kOrderPointArrow] = {x, y * kControlViewYNum / kControlViewYDen};
    v.moveOrderPending = send ? 1 : 0;
    if (!send) return;
    const auto groups = MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor);
    QueueGroups(orders, groups,
                cmd::OrderMove{.battle = static_cast<uint8_t>(battle.battleIndex),
                               .x = static_cast<int16_t>(x),
                               .y = static_cast<int16_t>(y)});
}

void CBattleControl::OrderBoard(const CSeaBattle& battle, uint8_t board, uint8_t capture, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    // Capturing includes boarding, so a capture order sets board as well: (1, 0) is plunder, (0,
    // 1) and (1, 1) both become capture, (0, 0) calls the boarding off.
    const uint8_t value = board != 0 || capture != 0 ? 1 : 0;
    QueueGroups(orders, MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor),
                cmd::OrderBoard{.battle = static_cast<uint8_t>(battle.battleIndex), .board = value, .capture = capture});
}

void CBattleControl::OrderSails(const CSeaBattle& battle, uint8_t level, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    level = std::min(level, kHighestOrderedSails);
    QueueGroups(orders, MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor),
                cmd::OrderSails{.battle = static_cast<uint8_t>(battle.battleIndex), .level = level});
    // The screen gets the limited level at once, without waiting for the command to be carried
    // out.
    GameView().ShowBattleSails(level);
}

void CBattleControl::OrderStrike(const CSeaBattle& battle, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    QueueGroups(orders, MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor),
                cmd::OrderStrike{.battle = static_cast<uint8_t>(battle.battleIndex)});
}

void CBattleControl::OrderFlee(const CSeaBattle& battle, uint8_t on, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    QueueGroups(orders, MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor),
                cmd::OrderFlee{.battle = static_cast<uint8_t>(battle.battleIndex), .flee = static_cast<uint8_t>(on ? 1 : 0)});
}

void CBattleControl::OrderBroadsides(const CSeaBattle& battle, BattleOrders& orders) {
    const BattleView& v = ViewOf(battle);
    if (v.selection.empty()) return;
    // The force byte: fire now, whatever the reload says.
    constexpr uint8_t kFireNow = 1;
    QueueGroups(orders, MaskSelection(battle, v.selection, orders.localMerchant, kEveryActor),
                cmd::FireBroadsides{.battle = static_cast<uint8_t>(battle.battleIndex), .force = kFireNow});
}

void CBattleControl::RepeatMoveOrder(const CSeaBattle& battle, BattleOrders& orders) {
    const BattleView* v = FindView(battle);
    // Pending is set only by a move that was sent, so arrows merely shown are not turned into
    // orders here.
    if (!v || !v->moveOrderPending || v->selection.empty()) return;
    const CourseArrow point = v->courseArrows[kOrderPointArrow];
    // Turns the view's y back into the area's before OrderMove scales it again. Adding half the
    // divisor rounds to the nearest: 220 gives (220 * 34 + 11) / 22 = 340. Passing true keeps the
    // order pending, and the arrows' starts move to where the ships are now.
    OrderMove(battle, point.x, (point.y * kControlViewYDen + kControlViewYNum / 2) / kControlViewYNum, true, orders);
}

void CBattleControl::DropMoveOrder(const CSeaBattle& battle) {
    // The look beforehand keeps this from creating a view for a battle that has none.
    if (FindView(battle)) ViewOf(battle).moveOrderPending = 0;
}

// --- What may be ordered ---

uint16_t CBattleControl::GetOrderButtonStates(const CSeaBattle& battle, uint32_t localMerchant) const {
    const BattleView* v = FindView(battle);
    // An empty list to refer to when there is no view, so that the selection need not be copied.
    static const std::vector<uint16_t> kNone;
    const std::vector<uint16_t>& selection = v ? v->selection : kNone;
    const CShipActor* first = selection.empty() ? nullptr : battle.Actor(selection[0]);
    // The first selected ship speaks for the selection. If its slot is empty or it belongs to
    // another merchant, no button shows, not even the one to end the battle.
    if (!selection.empty() && (!first || battle.participantMerchant[first->participant] != localMerchant)) return 0;
    uint16_t word = battle.MayEndBattle(localMerchant) ? kEndBattleShown : 0;
    if (!first) return word;
    const uint8_t p = first->participant;
    // The pressed bits start set and are cleared by the first ship that disagrees, so one that
    // survives the loop means the ships agree. The mixed bits work the other way: one ship is
    // enough to set them.
    word |= kStrikePressed | kCapturePressed | kFleeEnabled | kFleePressed;
    if (battle.CanStrike(p)) word |= kStrikeEnabled;
    // Plunder is offered when a participant of the local merchant is on a side marked in
    // pirateBits. It need not be the selected ship's participant, and an attack on a harbour never
    // offers it.
    if (!battle.IsHarbourAttack())
        for (uint8_t q = 0; q < battle.participantCount; ++q)
            if (battle.participantMerchant[q] == localMerchant && ((battle.pirateBits >> battle.SideOf(q)) & 1))
                word |= kPlunderEnabled | kPlunderPressed;
    // The sides are 0 and 1, so ^ 1 gives the opposite one; capture needs something left there.
    if (battle.sideCount[battle.SideOf(p) ^ 1] > 0) word |= kCaptureEnabled;
    for (uint16_t slot : selection) {
        const CShipActor* a = battle.Actor(slot);
        if (!a) continue;
        if (a->flags & kActorStruck)
            word |= kSomeStruck;
        else
            word &= ~kStrikePressed;
        if (a->flags & kActorFleeing)
            word |= kFleeMixed;
        else
            word &= ~kFleePressed;
        // The capture flag counts only together with a boarding order. With one ship capturing and
        // one plundering, the first clears plunder's pressed bit and the second capture's, and
        // both end as mixed.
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
    // A ship sets the mixed bit even when the others agree with it, so where pressed survived,
    // mixed has to go; the two are never returned together for one button.
    if (word & kCapturePressed) word &= ~kCaptureMixed;
    if (word & kPlunderPressed) word &= ~kPlunderMixed;
    if (word & kFleePressed) word &= ~kFleeMixed;
    return word;
}

// --- Taking and giving up the command ---

void CBattleControl::ShowOwnBattle(const CGameState& state, uint32_t merchant, bool severalPlayers) {
    const CSeaBattleList& battles = state.battles;
    if (battles.shownBattle != CSeaBattleList::kNoBattle) return;
    uint8_t shownBattle = CSeaBattleList::kNoBattle;
    // A later match replaces an earlier one: with fitting battles in slots 1 and 4, slot 4 is
    // shown.
    for (uint8_t i = 0; i < CSeaBattleList::kMaxBattles; ++i) {
        const CSeaBattle* battle = battles.Battle(i);
        if (!battle) continue;
        for (uint8_t p = 0; p < battle->participantCount; ++p)
            if (!battle->automatic[p] && (severalPlayers || battle->participantMerchant[p] == merchant))
                shownBattle = i;
    }
    const CSeaBattle* shown = battles.Battle(shownBattle);
    if (!shown) return;
    TheSession().ShowBattle(shownBattle);
    // A town attack shows its harbour (its place is the town attack's);
    // a sea battle its open sea.
    if (!shown->IsHarbourAttack()) GameView().ShowBattleArea(shown->areaWidth, shown->areaHeight);
}

void CBattleControl::TakeCommand(const CSeaBattle& battle, BattleOrders& orders) {
    // Pushed directly and not through Queue, so that a full outgoing block cannot lose the
    // decision. The last field is 0 for taking the command and 1 in ReleaseCommand for giving it
    // up.
    orders.commands.push_back(
        ToCommand(cmd::BattleDecision{battle.battleIndex, static_cast<int32_t>(orders.localMerchant), 0}));
    TheSession().ShowBattle(static_cast<uint8_t>(battle.battleIndex));
    IGameView& view = GameView();
    view.ShowBattleArea(battle.areaWidth, battle.areaHeight);
    view.HideToolTip();
    CreateSeaEffects(battle);
    ShowObstacles(battle);
}

void CBattleControl::ReleaseCommand(const CSeaBattle& battle, BattleOrders& orders, bool showChart) {
    CGameSession& session = TheSession();
    const uint8_t slot = static_cast<uint8_t>(battle.battleIndex);
    session.ReleaseBattleView(slot);
    orders.commands.push_back(ToCommand(cmd::BattleDecision{battle.battleIndex, static_cast<int32_t>(orders.localMerchant), 1}));
    session.ReleaseBattleSprites(slot);
    IGameView& view = GameView();
    // The entries must go back to 0 along with the sprites: CreateSeaEffects skips entries that
    // are set, and DrawSeaEffects would go on using the released ones.
    for (uint32_t& effect : ViewOf(battle).seaEffects)
        if (effect) {
            view.ReleaseBattleSprite(effect);
            effect = 0;
        }
    if (showChart) view.SetSeaChartView();
}

void CBattleControl::ReleaseShownBattle(const CGameState& state, BattleOrders& orders) {
    if (const CSeaBattle* shown = state.battles.Battle(state.battles.shownBattle)) ReleaseCommand(*shown, orders);
}

void CBattleControl::TakeOfferedCommand(const CGameState& state, BattleOrders& orders) {
    const uint8_t slot = TheSession().TakeOfferedBattle();
    const CSeaBattleList& battles = state.battles;
    const CSeaBattle* battle = battles.Battle(slot);
    // The battle may have ended, or be finished in its slot, between the offer and the answer.
    if (!battle || battle->finished) return;
    bool takesPart = false;
    // Only a merchant who takes part may have the command; one matching participant is enough.
    for (uint8_t p = 0; p < battle->participantCount; ++p)
        takesPart |= battle->participantMerchant[p] == orders.localMerchant;
    if (!takesPart) return;
    if (battles.shownBattle == slot) return;
    // Only one battle is steered from here at a time.
    if (const CSeaBattle* shown = battles.Battle(battles.shownBattle)) ReleaseCommand(*shown, orders, false);
    // The release above has already put its decision into the same orders, so the old battle is
    // handed back before the new one is taken.
    TakeCommand(*battle, orders);
}

// --- Every frame of the shown battle ---

void CBattleControl::Update(const CGameState& state, const CSeaBattle& battle, BattleOrders& orders) {
    // Has to come before the view is fetched, because erasing would move the views under the
    // reference v used through the rest of this method.
    ForgetEnded(state);
    BattleView& v = ViewOf(battle);
    IGameView& view = GameView();
    const uint32_t local = orders.localMerchant;
    auto own = [&](const CShipActor& a) { return battle.participantMerchant[a.participant] == local; };

    // The course arrows of the last move order; held while it repeats.
    if (v.courseArrows[0].x != kNoArrow && !v.selection.empty()) {
        const CourseArrow goal = v.courseArrows[kOrderPointArrow];
        for (size_t d = 0; d < v.selection.size() && d < kOrderPointArrow; ++d) {
            const CShipActor* a = battle.Actor(v.selection[d]);
            if (!a || !own(*a) || !a->sprite) continue;
            // While the order is pending the arrows keep their places and are shown again each
            // frame. Otherwise they are shown this once and cleared below, and the cleared arrow 0
            // stops the block from the next frame on.
            view.ShowCourseArrow(a->sprite, v.courseArrows[d].x, v.courseArrows[d].y, goal.x, goal.y,
                                 !v.moveOrderPending);
            if (!v.moveOrderPending) v.courseArrows[d].x = kNoArrow;
        }
    }

    // The ship menu's selection, each ship's actor on either side.
    const std::span<const uint16_t> ships = view.GetSelectedShips(nullptr, true);
    // The selection is rebuilt only when the menu's list changes. Between changes an actor may
    // leave its slot, which is why the users of the selection test for null.
    if (!std::equal(ships.begin(), ships.end(), v.selectedShips.begin(), v.selectedShips.end())) {
        v.selectedShips.assign(ships.begin(), ships.end());
        v.selection.clear();
        // Side 0's actors come first, then side 1's, each in the menu's order, so entry 0, which
        // decides the buttons, is from side 0 if any selected ship is there. The walk along the
        // links ends at an index outside the actors or after actorCount steps, so that a ring of
        // links cannot hang the frame.
        for (uint8_t side = 0; side < 2; ++side)
            for (uint16_t ship : v.selectedShips)
                for (uint16_t i = side == 0 ? battle.listHead : battle.side1Head, walked = 0;
                     i < battle.actors.size() && walked < battle.actorCount; i = battle.nextLinks[i], ++walked)
                    if (const CShipActor* a = battle.Actor(i); a && a->motion.ship == ship) {
                        v.selection.push_back(i);
                        break;
                    }
    }

    TheSession().UpdateBattleSprites(static_cast<uint8_t>(battle.battleIndex));

    // This reference holds through the key orders below: they call ViewOf for the same battle,
    // which finds the present view and adds none.
    const std::vector<uint16_t>& selection = v.selection;
    auto pressed = [&](BattleKey key) { return view.TakeBattleKey(static_cast<uint8_t>(key)); };
    auto anySelected = [&](auto&& test) {
        return std::any_of(selection.begin(), selection.end(), [&](uint16_t slot) {
            const CShipActor* a = battle.Actor(slot);
            return a && test(*a);
        });
    };
    if (pressed(BattleKey::Broadside)) OrderBroadsides(battle, orders);
    // The boarding and flee keys switch the whole selection together. If one ship of three is not
    // boarding, all three are told to; once none is left out, the next press calls it off.
    if (pressed(BattleKey::Plunder) && !selection.empty())
        OrderBoard(battle, anySelected([](const CShipActor& a) { return a.boardOrder == 0; }) ? 1 : 0, 0, orders);
    if (pressed(BattleKey::Capture) && !selection.empty()) {
        const uint8_t f = anySelected([](const CShipActor& a) { return !(a.flags & kActorCaptureOrder); }) ? 1 : 0;
        // The same value goes into both fields, so switching capture off ends the boarding
        // altogether and does not turn it into plunder.
        OrderBoard(battle, f, f, orders);
    }
    if (pressed(BattleKey::Flee) && !selection.empty())
        OrderFlee(battle, anySelected([](const CShipActor& a) { return !(a.flags & kActorFleeing); }) ? 1 : 0, orders);
    if (pressed(BattleKey::End)) {
        // The key follows the button on the screen: it ends the battle when that is offered, and
        // otherwise strikes the flag if the first selected ship's participant can.
        if (GetOrderButtonStates(battle, local) & kEndBattleShown) {
            orders.Queue(cmd::EndBattle{battle.battleIndex, static_cast<uint8_t>(local)});
        } else if (const CShipActor* first = selection.empty() ? nullptr : battle.Actor(selection[0]);
                   first && battle.CanStrike(first->participant)) {
            OrderStrike(battle, orders);
        }
    }
    if (pressed(BattleKey::SailsUp) && !selection.empty()) {
        // One step above the highest level ordered, given to the whole selection: ships at 1 and 3
        // all go to 4 if that level exists. At the top the same level is sent again, which still
        // brings the slower ships up to it.
        uint8_t level = 0;
        for (uint16_t slot : selection)
            if (const CShipActor* a = battle.Actor(slot)) level = std::max(level, a->orderedSails);
        OrderSails(battle, level < kHighestOrderedSails ? static_cast<uint8_t>(level + 1) : level, orders);
    }
    if (pressed(BattleKey::SailsDown) && !selection.empty()) {
        // The mirror of the key above, one step below the lowest: ships at 1 and 3 all go to 0. It
        // starts from the highest level so that any ship can lower it.
        uint8_t level = kHighestOrderedSails;
        for (uint16_t slot : selection)
            if (const CShipActor* a = battle.Actor(slot)) level = std::min(level, a->orderedSails);
        OrderSails(battle, level > 0 ? static_cast<uint8_t>(level - 1) : level, orders);
    }
}

// --- The sea ---

void CBattleControl::ShowObstacles(const CSeaBattle& battle) {
    // Column -1 marks an unused entry of the list.
    for (const BattleObstacle& o : battle.reefs)
        if (o.column != -1) GameView().AddBattleReef(o.column, o.row, o.width, o.height);
    for (const BattleObstacle& o : battle.rocks)
        if (o.column != -1) GameView().AddBattleRock(o.column, o.row, o.width, o.height);
}

CBattleControl::SeaDrift CBattleControl::SeaEffectDrift(uint8_t direction, uint8_t strength) {
    const int64_t x = int64_t{SineOf(direction)} * strength * 54;
    // 594 / 17 is 54 * 22 / 34, so the drift is flattened like the view's y. The minus turns a
    // positive cosine into a smaller y.
    const int64_t y = int64_t{-594} * strength * CosineOf(direction) / 17;
    // The products are 64 bits wide so they cannot overflow before the shift, which rounds down,
    // also below zero: at strength 10 a sine of 65536 gives x 540, and a cosine of 65536 gives y
    // -350, from -349.4.
    return {static_cast<int32_t>(x >> 16), static_cast<int32_t>(y >> 16)};
}

void CBattleControl::CreateSeaEffects(const CSeaBattle& battle) {
    BattleView& v = ViewOf(battle);
    const bool harbour = battle.IsHarbourAttack();
    const int count = harbour ? kTownAttackSeaEffects : kSeaEffects;
    const int columns = harbour ? kTownAttackEffectColumns : kSeaEffectColumns;
    const SeaDrift drift = SeaEffectDrift(battle.windDirection, battle.windStrength);
    // Waves belong to this machine's picture, and the number of draws depends on which waves are
    // still there. A generator whose draws must agree between machines may not be used here.
    CRand& draw = InterfaceRand();
    for (int i = 0; i < count; ++i) {
        uint32_t& effect = v.seaEffects[static_cast<size_t>(i)];
        // Waves already there are kept, so calling this again fills only the gaps and leaks no
        // sprite.
        if (effect) continue;
        // On the open sea wave 17 lies in column 1, row 1: x is 556 + 139 plus 0 to 277, so 695 to
        // 972, and y is 563 + 140 + 1 plus 0 to 280, so 704 to 984.
        const int32_t x = static_cast<int32_t>(draw.Next() % kSeaEffectSpanX + (i % columns) * kSeaEffectCellWidth +
                                               kSeaEffectSpanX / 2);
        const int32_t y = static_cast<int32_t>(draw.Next() % kSeaEffectSpanY + (i / columns) * kSeaEffectCellHeight +
                                               kSeaEffectSpanY / 2 + 1);
        effect = GameView().AddSeaEffect(x, y, drift.x, drift.y, harbour ? kTownAttackWrapWidth : kSeaEffectWrapWidth,
                                         harbour ? kTownAttackWrapHeight : kSeaEffectWrapHeight);
    }
}

void CBattleControl::SetSeaEffectDrift(const CSeaBattle& battle) {
    const BattleView* v = FindView(battle);
    if (!v) return;
    // The drift is worked out once from the present wind and given to the waves in place, so they
    // keep their positions when the wind turns.
    const SeaDrift drift = SeaEffectDrift(battle.windDirection, battle.windStrength);
    for (uint32_t effect : v->seaEffects)
        if (effect) GameView().SetSeaEffectDrift(effect, drift.x, drift.y);
}

void CBattleControl::DrawSeaEffects(const CSeaBattle& battle) const {
    const BattleView* v = FindView(battle);
    if (!v) return;
    // The whole set goes through pass 0 before pass 1 begins, so the second pass of one wave is
    // drawn after the first pass of its neighbours.
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t effect : v->seaEffects)
            if (effect) GameView().DrawSeaEffect(effect, pass);
}

} // namespace velmora
