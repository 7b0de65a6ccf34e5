// A person steers his ships in the battle his machine shows: the orders his
// selection and keys turn into commands, the commands carried out on the
// battle (only for ships the sender plays), the battle buttons' word,
// taking and giving up the command, and the drifting waves.

#include "townview/BattleControl.h"

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "kit/CommandRun.h"
#include "kit/ConvoyKit.h"
#include "kit/StateHash.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/HarbourAttackRules.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/WorldLimits.h"
#include "ui/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The screens as the battle meets them: the ship menu's selection, the
// keyboard, the town view's sprites and the chart.
class ControlView : public IGameView {
public:
    // The span looks into `selected`, so it holds until a test changes that vector. The kind
    // reported is 4 whatever is selected.
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
        if (kind) *kind = 4;
        return selected;
    }
    // Hands out a key when it is the one at the front, and just once. Keys are thus taken in the
    // order pressed: with Broadside and Flee queued, asking for Flee fails until Broadside has
    // been taken.
    bool TakeBattleKey(uint8_t key) override {
        if (keys.empty() || keys.front() != static_cast<BattleKey>(key)) return false;
        keys.pop_front();
        return true;
    }
    // A sprite of 0 means that the ship has none yet and gets 1000 plus its number, so ship 3
    // becomes 1003; a later call returns the sprite passed in. Tests use these numbers when they
    // click on an enemy.
    uint32_t ShowBattleShip(uint32_t sprite, int32_t, int32_t, uint8_t, uint8_t, uint16_t ship, uint8_t) override {
        return sprite ? sprite : 1000u + ship;
    }
    uint32_t AddSeaEffect(int32_t x, int32_t y, int32_t vx, int32_t vy, uint32_t w, uint32_t h) override {
        effects.push_back({x, y, vx, vy, w, h});
        return static_cast<uint32_t>(5000 + effects.size());
    }
    void ReleaseBattleSprite(uint32_t) override { ++released; }
    void ShowBattleArea(uint32_t w, uint32_t h) override { area = {w, h}; }
    void HideToolTip() override { tooltipHidden = true; }
    void SetSeaChartView() override { chartShown = true; }
    // The shared parchment with the information about a battle.
    bool ShowBattleInfo(std::string_view, uint16_t) override {
        // An empty infoButton tells the tests that the parchment opened without a button, so a
        // text left from an earlier parchment has to be cleared.
        infoButton.clear();
        return parchmentShown = true;
    }
    bool ShowBattleInfoWithButton(std::string_view, uint16_t, std::string_view button) override {
        infoButton = std::string(button);
        return parchmentShown = true;
    }
    bool TextParchmentVisible() const override { return parchmentShown; }
    // What the battle's steps tell the control, as the game screen passes it on.
    void CreateBattleWaves(uint16_t battle) override {
        if (const CSeaBattle* b = Battle(battle)) control->CreateSeaEffects(*b);
    }
    void RepeatMoveOrder(uint16_t battle, uint32_t waiting, std::vector<CGameCommand>& commands) override {
        const CSeaBattle* b = Battle(battle);
        if (!b) return;
        // The orders are gathered apart and then appended, which leaves the commands already in
        // the caller's list in place.
        BattleOrders orders{TheSession().State().seat.localMerchant, waiting, {}};
        control->RepeatMoveOrder(*b, orders);
        commands.insert(commands.end(), orders.commands.begin(), orders.commands.end());
    }
    void DropMoveOrder(uint16_t battle) override {
        if (const CSeaBattle* b = Battle(battle)) control->DropMoveOrder(*b);
    }
    // The number is compared before it is narrowed to eight bits; otherwise 256 would pass for
    // battle 0. Without a control there is no battle either, so the forwarding methods above then
    // do nothing.
    const CSeaBattle* Battle(uint16_t battle) const {
        return control && battle < CSeaBattleList::kMaxBattles
                   ? TheSession().State().battles.Battle(static_cast<uint8_t>(battle))
                   : nullptr;
    }
    int TextParchmentResult() const override { return parchmentResult; }
    void CloseTextParchment() override { parchmentShown = false; }

    struct Effect {
        int32_t x, y, vx, vy;
        uint32_t w, h;
    };
    std::vector<uint16_t> selected;
    mutable std::deque<BattleKey> keys;
    std::vector<Effect> effects;
    std::pair<uint32_t, uint32_t> area{0, 0};
    int released = 0;
    bool tooltipHidden = false, chartShown = false;
    std::string infoButton;
    bool parchmentShown = false;
    int parchmentResult = 0;
    CBattleControl* control = nullptr;
};

constexpr uint8_t kPerson = 0, kTrader = 1, kOtherPerson = 2;

// A person and a computer trader at sea in the program's session, which the
// control reads and changes through its named calls, and the view installed
// for as long as the kit lives.
class ControlKit {
public:
    // The kit has no game state of its own: `state` refers to the session's. A new kit therefore
    // wipes what an earlier one left, and two kits living at once share one state.
    ControlKit() : state(TheSession().MutableState()) {
        view.control = &control;
        previous = SetGameView(&view);
        TheSession().ResetGameState();
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        for (int i = 0; i < 3; ++i) state.world.AddMerchant(0, 1, 3, 4);
        // The trader alone gets a computer flag; merchants 0 and 2 count as persons.
        for (uint8_t m = 0; m < 3; ++m) state.world.GetMerchant(m)->computerFlags = m == kTrader ? 1 : 0;
        state.ships.Clear(0, 3);
        state.battles.Clear();
        state.battles.openSlots = 8;
        state.seat.ownSlot = 0;
        // Nobody sits at the machine until Fight or Raid names the local merchant, and no other
        // slot plays a merchant until a test fills slotMerchant.
        state.seat.localMerchant = 0xFFFF;
        state.slotMerchant.fill(kNoSlotMerchant);
    }
    ~ControlKit() {
        TheSession().ResetGameState();
        SetGameView(previous);
    }
    // A copy would put the earlier view back a second time, and its view.control would still point
    // into the original kit.
    ControlKit(const ControlKit&) = delete;
    ControlKit& operator=(const ControlKit&) = delete;

    uint16_t Ship(uint8_t owner) {
        const uint16_t i = test::ShipAtSea(state, owner, 1000, 1000);
        state.ships.GetShip(i)->strength = 100;
        state.ships.GetShip(i)->captain = 0xFFFF;
        return i;
    }
    std::vector<uint16_t> Ships(uint8_t owner, int n) {
        std::vector<uint16_t> out;
        for (int i = 0; i < n; ++i) out.push_back(Ship(owner));
        return out;
    }
    // Needs at least one ship, and the ships must be in the list at sea. The first founds the
    // convoy and the others are pushed in at the front of its chain, so ships a, b, c end up as c,
    // b, a.
    static uint16_t Convoy(CShipManager& sm, const std::vector<uint16_t>& ships) {
        uint16_t c = 0;
        // The kit takes a braced list; the members join one by one here.
        c = test::ConvoyOfShips(sm, {ships[0]}, kShipAtSea);
        CConvoy& cv = *sm.GetConvoy(c);
        for (size_t i = 1; i < ships.size(); ++i) {
            // The ship leaves the list at sea while its link still belongs to that list; further
            // down s.next is reused for the convoy's chain.
            sm.UnlinkFromChain(sm.seaList, ships[i]);
            sm.DetachShipLinks(ships[i]);
            CShip& s = *sm.GetShip(ships[i]);
            s.convoy = c;
            s.next = cv.firstShip;
            cv.firstShip = ships[i];
        }
        return c;
    }

    // The person's convoy attacks the trader's; he steers, and his machine
    // shows the battle.
    CSeaBattle& Fight(int own, int enemies, uint8_t person = kPerson) {
        // The attacker is side 0, so the person's ships take the actor slots from 0 on and the
        // trader's follow. The battle is read at index 0 below, hence Fight has to start the first
        // battle of a kit.
        mine = Ships(person, own);
        theirs = Ships(kTrader, enemies);
        Convoy(state.ships, mine);
        Convoy(state.ships, theirs);
        EXPECT_TRUE(StartSeaBattle(state, mine[0], theirs[0]));
        CSeaBattle& b = *state.battles.Battle(0);
        // 0 means that the side is steered by hand, 1 leaves it to the computer. Both are set
        // after the start so that they hold whatever the start itself chose.
        b.automatic[0] = 0;
        b.automatic[1] = 1;
        for (uint8_t p = 0; p < b.participantCount; ++p) b.questionCountdown[p] = 0;
        state.seat.localMerchant = person;
        state.battles.shownBattle = 0;
        return b;
    }
    // The person's convoy attacks town 0, whose harbour gun's building
    // stands at the view's column 10 and row 20; he steers, and his machine
    // shows the attack.
    CHarbourAttack& Raid(int own) {
        mine = Ships(kPerson, own);
        Convoy(state.ships, mine);
        CTown& town = *state.world.GetTown(0);
        const uint16_t item = town.AllocBuildingItem();
        CTownBuilding& gun = town.buildings[item];
        gun.kind = CHarbourAttack::kBombardKind;
        gun.row = 10; // the building's first byte is the view's column
        gun.col = 20;
        gun.workLeft = 0;
        // The gun is put at the head of the town's defence chain before the attack is started,
        // because the attack's guns come from the town's buildings.
        gun.next = town.defenceHead;
        town.defenceHead = item;
        const uint8_t slot = state.battles.NewHarbourAttack();
        EXPECT_TRUE(StartHarbourAttack(state, state.battles, slot, mine[0], 0));
        auto& a = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        a.automatic[0] = 0;
        for (uint8_t p = 0; p < a.participantCount; ++p) a.questionCountdown[p] = 0;
        state.seat.localMerchant = kPerson;
        state.battles.shownBattle = slot;
        return a;
    }
    // `waiting` is the number of commands already in the outgoing block, which can make the
    // control drop its orders; the default of 0 lets them through.
    BattleOrders Orders(uint32_t waiting = 0) {
        BattleOrders o;
        o.localMerchant = state.seat.localMerchant;
        o.waiting = waiting;
        return o;
    }
    // One frame of the shown battle with the keys pressed in it.
    std::vector<CGameCommand> Frame(const CSeaBattle& b, std::initializer_list<BattleKey> keys = {}) {
        // Leftover keys are replaced, not added to. A frame without keys has its use too: in it
        // the control takes over view.selected, so a test that changes the selection calls Frame
        // before giving orders. The commands returned have not been carried out yet; RunAll does
        // that.
        view.keys.assign(keys.begin(), keys.end());
        BattleOrders o = Orders();
        control.Update(state, b, o);
        return o.commands;
    }
    // Whether a command was accepted is not checked here; tests about refusals call RunCommandFrom
    // themselves.
    void RunAll(const std::vector<CGameCommand>& commands, int32_t slot = kHostSlot) {
        for (const CGameCommand& c : commands) test::RunCommandFrom(state, c, slot);
    }
    CShipActor& ActorOf(const CSeaBattle& b, uint16_t ship) { return *b.FindActorByShip(ship); }

    ControlView view;
    IGameView* previous = nullptr;
    CGameState& state;
    CBattleControl control;
    std::vector<uint16_t> mine, theirs;
};

// Google Test builds a new fixture object for every test, so each one starts with a fresh kit and
// a reset session.
class BattleControlTest : public ::testing::Test, public ControlKit {};

// The person steers three ships against three by a script of orders.
uint64_t SteeredBattleHash() {
    ControlKit k;
    CSeaBattle& b = k.Fight(3, 3);
    k.view.selected = k.mine;
    k.Frame(b);
    BattleOrders o = k.Orders();
    k.control.OrderSails(b, 2, o);
    k.control.OrderMove(b, 2000, 5000, true, o);
    k.control.OrderBoard(b, 1, 0, o);
    // The orders were gathered before the loop but are carried out at step 20, so the battle first
    // runs without them; the keys follow at step 40.
    for (int step = 0; step < 60; ++step) {
        if (step == 20) k.RunAll(o.commands);
        if (step == 40) k.RunAll(k.Frame(b, {BattleKey::Broadside, BattleKey::Flee}));
        ExecuteCommand(k.state, ToCommand(cmd::BattleTimeStep{5}));
        // What a step itself sends, such as a repeated move order, is thrown away, so the script
        // stays the one source of orders.
        k.state.outbox.clear();
    }
    return test::HashState(k.state);
}

} // namespace

TEST_F(BattleControlTest, SeventyShipsInAHundredAreOrderedByTwoCommands) {
    CSeaBattle& b = Fight(70, 30);
    view.selected = mine;
    // An enemy ship is selected as well. It counts in the control's selection, 70 + 1 = 71, but
    // the orders have to pass it by.
    view.selected.push_back(theirs[0]);
    Frame(b);
    ASSERT_EQ(control.Selection(b).size(), 71u);

    BattleOrders o = Orders();
    control.OrderSails(b, 2, o);
    // One command covers a group of 64 actor slots. His ships fill slots 0 to 69, so group 0
    // carries 64 of them and group 1 the remaining six.
    ASSERT_EQ(o.commands.size(), 2u);
    for (size_t g = 0; g < 2; ++g) {
        EXPECT_EQ(o.commands[g].id, kOrderSails);
        EXPECT_EQ(CommandAs<cmd::OrderSails>(o.commands[g]).group, g) << "group";
    }
    RunAll(o.commands);
    for (uint16_t s : mine) EXPECT_EQ(ActorOf(b, s).orderedSails, 2) << s;
    for (uint16_t s : theirs) EXPECT_EQ(ActorOf(b, s).orderedSails, 4) << "an enemy is never ordered";

    // Orders wait in the outgoing block behind 26 commands: the frame's
    // orders are dropped, not kept.
    BattleOrders nearlyFull = Orders(25), full = Orders(26);
    control.OrderFlee(b, 1, nearlyFull);
    control.OrderFlee(b, 1, full);
    EXPECT_EQ(nearlyFull.commands.size(), 1u);
    EXPECT_TRUE(full.commands.empty());
    // Without a selection nothing goes out.
    view.selected.clear();
    Frame(b);
    BattleOrders none = Orders();
    control.OrderStrike(b, none);
    EXPECT_TRUE(none.commands.empty());
}

TEST_F(BattleControlTest, KeysToggleBoardingAndStepTheSails) {
    CSeaBattle& b = Fight(2, 2);
    view.selected = mine;
    Frame(b);
    auto actors = [&] { return std::vector<CShipActor*>{&ActorOf(b, mine[0]), &ActorOf(b, mine[1])}; };

    RunAll(Frame(b, {BattleKey::Capture}));
    for (CShipActor* a : actors()) {
        EXPECT_EQ(a->boardOrder, 1);
        EXPECT_TRUE(a->flags & kActorCaptureOrder);
    }
    // With the whole selection already boarding to capture, the same key takes the order back.
    RunAll(Frame(b, {BattleKey::Capture}));
    for (CShipActor* a : actors()) {
        EXPECT_EQ(a->boardOrder, 0);
        EXPECT_FALSE(a->flags & kActorCaptureOrder);
    }
    RunAll(Frame(b, {BattleKey::Plunder}));
    // Plundering sets the same boardOrder as capturing; the flag kActorCaptureOrder is what tells
    // the two apart.
    for (CShipActor* a : actors()) EXPECT_EQ(a->boardOrder, 1);
    RunAll(Frame(b, {BattleKey::Flee}));
    for (CShipActor* a : actors()) {
        EXPECT_TRUE(a->flags & kActorFleeing);
        EXPECT_EQ(a->boardOrder, 0) << "a fleeing ship boards nobody";
    }

    // Full sails stay full; furled sails stay furled.
    std::vector<CGameCommand> up = Frame(b, {BattleKey::SailsUp});
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(CommandAs<cmd::OrderSails>(up[0]).level, 4);
    for (CShipActor* a : actors()) a->orderedSails = 0;
    std::vector<CGameCommand> down = Frame(b, {BattleKey::SailsDown});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(CommandAs<cmd::OrderSails>(down[0]).level, 0);
    // With the sails at 0 and 3 the new level is 3 + 1 = 4; counted from the lowest ship it would
    // be 1.
    actors()[1]->orderedSails = 3;
    EXPECT_EQ(CommandAs<cmd::OrderSails>(Frame(b, {BattleKey::SailsUp})[0]).level, 4) << "from the highest of the selection";

    // The attacker's End does nothing while the enemy fights: he may
    // neither end the battle nor strike.
    EXPECT_TRUE(Frame(b, {BattleKey::End}).empty());
    // Space fires the selection's broadsides at once.
    const std::vector<CGameCommand> fire = Frame(b, {BattleKey::Broadside});
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].id, kFireBroadsides);
    EXPECT_EQ(CommandAs<cmd::FireBroadsides>(fire[0]).force, 1) << "at once";
}

TEST_F(BattleControlTest, EndSendsTheEndOnceTheEnemyNoLongerFights) {
    CSeaBattle& b = Fight(1, 2);
    view.selected = mine;
    Frame(b);
    ActorOf(b, theirs[0]).flags |= kActorStruck;
    EXPECT_TRUE(Frame(b, {BattleKey::End}).empty()) << "one enemy still fights";
    // Striking and fleeing both count as no longer fighting, so the enemies may be in different
    // states when the battle is ended.
    ActorOf(b, theirs[1]).flags |= kActorFleeing;
    const std::vector<CGameCommand> end = Frame(b, {BattleKey::End});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0], ToCommand(cmd::EndBattle{0, kPerson}));

    // Another machine's player cannot end it for him, and the host cannot
    // while the enemy fights.
    state.slotMerchant[1] = kOtherPerson;
    EXPECT_FALSE(test::RunCommandFrom(state, end[0], 1));
    // The condition is checked again when the command is carried out, not just when the key is
    // pressed: the same command is refused as soon as an enemy fights again.
    ActorOf(b, theirs[1]).flags &= ~kActorFleeing;
    EXPECT_FALSE(test::RunCommandFrom(state, end[0], kHostSlot));
    ActorOf(b, theirs[1]).flags |= kActorFleeing;
    EXPECT_TRUE(test::RunCommandFrom(state, end[0], kHostSlot));
    for (uint16_t s : theirs) EXPECT_TRUE(ActorOf(b, s).flags & kActorGone);
    EXPECT_EQ(b.lastLeavingKind, 0);
}

TEST_F(BattleControlTest, OrdersReachOnlyTheSendersShipsInTheMaskedGroup) {
    // Of the 80 actors group 0 covers slots 0 to 63, that is his 40 ships and 24 of the trader's;
    // group 1 covers the trader's other 16.
    CSeaBattle& b = Fight(40, 40);
    const uint16_t slot64 = 64;
    const uint8_t ownerOf64 = static_cast<uint8_t>(b.participantMerchant[b.Actor(slot64)->participant]);
    const uint8_t ownerOf0 = static_cast<uint8_t>(b.participantMerchant[b.Actor(0)->participant]);
    ASSERT_EQ(ownerOf0, kPerson);
    ASSERT_EQ(ownerOf64, kTrader) << "slots 40..79 are the trader's";
    // Group 1's masks name slots 64.. (low) and 96.. (high).
    constexpr uint32_t kAll = ~0u;
    // The command is accepted although no ship obeys it: slot 64 is the trader's, and the high
    // mask's bit names slot 96, beyond the 80 actors. Ships that are foreign or do not exist are
    // passed over and do not make the command fail.
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::OrderSails{0, 1, 1, 1, 1}), kHostSlot));
    EXPECT_EQ(b.Actor(slot64)->orderedSails, 4) << "the host does not steer a computer's ships";
    // Slot 1 plays the person: his ships in group 0 follow, the enemy's not.
    state.slotMerchant[1] = kPerson;
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::OrderStrike{0, 0, kAll, kAll}), 1));
    for (uint16_t s = 0; s < 64; ++s) {
        const bool own = b.participantMerchant[b.Actor(s)->participant] == kPerson;
        EXPECT_EQ((b.Actor(s)->flags & kActorStruck) != 0, own) << s;
    }
    // ... and the host no longer steers a person another machine plays.
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::OrderFlee{0, 1, 0, 0, 1}), kHostSlot));
    EXPECT_FALSE(b.Actor(0)->flags & kActorFleeing);
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::OrderFlee{0, 1, 0, 0, 1}), 1));
    EXPECT_TRUE(b.Actor(0)->flags & kActorFleeing);

    // Refused: battle 255, an empty slot, a target that is no actor, a sail
    // level above full.
    const std::vector<CGameCommand> refused = {
        ToCommand(cmd::OrderStrike{255, 0, kAll, kAll}),
        ToCommand(cmd::OrderStrike{3, 0, kAll, kAll}),
        ToCommand(cmd::OrderAttack{0, 0, 200, kAll, kAll}),
        ToCommand(cmd::OrderAttack{0, 0, -2, kAll, kAll}),
        ToCommand(cmd::OrderSails{0, 5, 0, kAll, kAll}),
        ToCommand(cmd::EndBattle{255, kPerson}),
    };
    // Sent from slot 1, which plays the person, so it is the content that gets refused. With 80
    // actors a target of 200 is too high, and -2 stands for a gun, which a battle at sea does not
    // have.
    for (const CGameCommand& c : refused) EXPECT_FALSE(test::RunCommandFrom(state, c, 1)) << GameCommandName(c.id);
    // Mask bits beyond the actors are skipped.
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::OrderSails{0, 1, 3, kAll, kAll}), 1));
}

TEST_F(BattleControlTest, AttackAndMoveOrdersSetTargetsGoalsAndArrows) {
    CSeaBattle& b = Fight(2, 2);
    view.selected = mine;
    Frame(b);
    CShipActor& enemy = ActorOf(b, theirs[1]);
    ActorOf(b, mine[1]).flags |= kActorGrappled;
    ActorOf(b, mine[1]).target = CShipActor::kNoTarget;
    BattleOrders o = Orders();
    control.OrderAttack(b, enemy.sprite, o);
    ASSERT_EQ(o.commands.size(), 1u);
    RunAll(o.commands);
    EXPECT_EQ(ActorOf(b, mine[0]).target, static_cast<int16_t>(enemy.slot));
    EXPECT_EQ(ActorOf(b, mine[1]).target, CShipActor::kNoTarget) << "a grappled ship keeps its fight";
    BattleOrders unknown = Orders();
    control.OrderAttack(b, 1, unknown);
    EXPECT_TRUE(unknown.commands.empty()) << "no ship has that sprite";

    // Dragging shows arrows only; the click sends, and every battle step
    // sends it again while it is pending.
    BattleOrders drag = Orders();
    control.OrderMove(b, 3400, 3400, false, drag);
    EXPECT_TRUE(drag.commands.empty());
    // The arrow lies in the view's flattened coordinates, 3400 * 22 / 34 = 2200, whereas the goal
    // sent to the ships keeps its 3400.
    EXPECT_EQ(control.Arrow(b, 255).y, 3400 * 22 / 34);
    BattleOrders click = Orders();
    control.OrderMove(b, 3400, 3400, true, click);
    ASSERT_EQ(click.commands.size(), 1u);
    RunAll(click.commands);
    EXPECT_EQ(ActorOf(b, mine[0]).motion.goalX, 3400);
    EXPECT_EQ(ActorOf(b, mine[0]).motion.goalY, 3400);
    EXPECT_EQ(ActorOf(b, mine[0]).target, CShipActor::kNoTarget);
    // Emptied so that the count below covers just what the step adds. The step asks the view for
    // the pending order, and ControlView::RepeatMoveOrder passes that on to the control.
    state.outbox.clear();
    ExecuteCommand(state, ToCommand(cmd::BattleTimeStep{1}));
    const auto repeated = std::count_if(state.outbox.begin(), state.outbox.end(),
                                        [](const CGameCommand& c) { return c.id == kOrderMove; });
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(std::find_if(state.outbox.begin(), state.outbox.end(),
                           [](const CGameCommand& c) { return c.id == kOrderMove; })
                  ->a2,
              3400);
}

TEST_F(BattleControlTest, TheButtonWordFollowsTheSelection) {
    CSeaBattle& b = Fight(2, 1);
    view.selected = mine;
    Frame(b);
    CShipActor& a = ActorOf(b, mine[0]);
    CShipActor& c = ActorOf(b, mine[1]);
    struct Case {
        const char* name;
        uint8_t flagsA, boardA, flagsC, boardC;
        uint16_t word;
    } cases[] = {
        {"nothing ordered", 0, 0, 0, 0, kFleeEnabled | kCaptureEnabled},
        {"both fleeing", kActorFleeing, 0, kActorFleeing, 0, kFleeEnabled | kFleePressed | kCaptureEnabled},
        {"one fleeing", kActorFleeing, 0, 0, 0, kFleeEnabled | kFleeMixed | kCaptureEnabled},
        {"both boarding to capture", kActorCaptureOrder, 1, kActorCaptureOrder, 1,
         kFleeEnabled | kCaptureEnabled | kCapturePressed},
        {"one boarding to capture", kActorCaptureOrder, 1, 0, 0, kFleeEnabled | kCaptureEnabled | kCaptureMixed},
        {"one boarding to plunder", 0, 1, 0, 0, kFleeEnabled | kCaptureEnabled | kPlunderMixed},
        {"one struck", kActorStruck, 0, 0, 0, kFleeEnabled | kCaptureEnabled | kSomeStruck},
        {"all struck", kActorStruck, 0, kActorStruck, 0, kStrikePressed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The states are written straight into the two actors, so a case depends neither on how
        // orders are given nor on the case before it.
        a.flags = k.flagsA;
        a.boardOrder = k.boardA;
        c.flags = k.flagsC;
        c.boardOrder = k.boardC;
        // A button counts as pressed when the whole selection has the order and as mixed when a
        // part of it has. Once both ships have struck, nothing else can be ordered and the word is
        // kStrikePressed alone.
        EXPECT_EQ(control.GetOrderButtonStates(b, kPerson), k.word);
    }
    a.flags = c.flags = 0;
    a.boardOrder = c.boardOrder = 0;
    // A pirate's side may plunder; the end button shows once the enemy
    // struck; another player's selection shows nothing.
    b.pirateBits = 1;
    // The trader has a single ship here, so its striking leaves no enemy fighting.
    ActorOf(b, theirs[0]).flags |= kActorStruck;
    EXPECT_EQ(control.GetOrderButtonStates(b, kPerson),
              kEndBattleShown | kFleeEnabled | kCaptureEnabled | kPlunderEnabled);
    EXPECT_EQ(control.GetOrderButtonStates(b, kOtherPerson), 0);
}

TEST_F(BattleControlTest, TheVictimMayStrikeUntilTheAttackerFiredFourVolleys) {
    // The person is attacked: he is side 1.
    const std::vector<uint16_t> attackers = Ships(kTrader, 1), victims = Ships(kPerson, 1);
    // Fight would make the person the attacker, so this battle is set up by hand with the trader's
    // convoy first.
    Convoy(state.ships, attackers);
    Convoy(state.ships, victims);
    ASSERT_TRUE(StartSeaBattle(state, attackers[0], victims[0]));
    CSeaBattle& b = *state.battles.Battle(0);
    EXPECT_FALSE(b.CanStrike(0)) << "the attacker never strikes";
    EXPECT_TRUE(b.CanStrike(1));
    b.volleyCounters[1] = 4;
    EXPECT_FALSE(b.CanStrike(1));
    // Back below the limit of four, so the refusal that follows can come from the attacker's state
    // alone.
    b.volleyCounters[1] = 3;
    b.FindActorByShip(attackers[0])->flags |= kActorPlundered;
    EXPECT_FALSE(b.CanStrike(1)) << "nobody left to strike to";
}

TEST_F(BattleControlTest, TakingAndGivingUpTheCommand) {
    CSeaBattle& b = Fight(2, 2);
    // Fight already shows the battle; that is undone here, so that the checks can see TakeCommand
    // show it.
    state.battles.shownBattle = CSeaBattleList::kNoBattle;
    BattleOrders take = Orders();
    control.TakeCommand(b, take);
    ASSERT_EQ(take.commands.size(), 1u);
    // The last field is 0 for taking the command and 1 for giving it back to the computer, as in
    // the release further down.
    EXPECT_EQ(take.commands[0], ToCommand(cmd::BattleDecision{0, kPerson, 0}));
    EXPECT_EQ(state.battles.shownBattle, 0);
    EXPECT_EQ(view.area, std::make_pair(b.areaWidth, b.areaHeight));
    EXPECT_TRUE(view.tooltipHidden);
    ASSERT_EQ(view.effects.size(), size_t{CBattleControl::kSeaEffects});
    EXPECT_EQ(view.effects[0].w, 8904u);
    // Every wave lies in the middle half of its cell of a 16-column grid.
    for (size_t i = 0; i < view.effects.size(); ++i) {
        // Cells are 556 wide and 563 high, with about a quarter left free on either side. Wave 17
        // lies in column 1 and row 1, so its x runs from 695 to below 973 and its y from 704 to
        // below 985.
        const int32_t left = static_cast<int32_t>(i % 16) * 556 + 139, top = static_cast<int32_t>(i / 16) * 563 + 141;
        EXPECT_TRUE(view.effects[i].x >= left && view.effects[i].x < left + 278) << i;
        EXPECT_TRUE(view.effects[i].y >= top && view.effects[i].y < top + 281) << i;
    }
    view.selected = mine;
    // This frame shows the ships and so gives the actors their sprites; without it the release
    // would have nothing but the waves to hand back.
    Frame(b);
    const int sprites = static_cast<int>(b.actors.size());

    BattleOrders release = Orders();
    control.ReleaseShownBattle(state, release);
    ASSERT_EQ(release.commands.size(), 1u);
    EXPECT_EQ(release.commands[0], ToCommand(cmd::BattleDecision{0, kPerson, 1}));
    EXPECT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);
    EXPECT_EQ(view.released, sprites + CBattleControl::kSeaEffects);
    EXPECT_TRUE(view.chartShown);
    // 0 stands for no sprite, so showing the battle again asks the view for new ones and does not
    // pass on released numbers.
    for (uint16_t s = 0; s < b.actors.size(); ++s) EXPECT_EQ(b.Actor(s)->sprite, 0u);
}

TEST_F(BattleControlTest, TheInformationParchmentHandsOverTheCommand) {
    struct Case {
        const char* what;
        uint8_t watcher;   // the local merchant
        int result;        // how the parchment closed
        bool endsMeanwhile; // the battle is over before the screen's frame
        bool takes;
    } cases[] = {
        {"his own battle, closed on the button", kPerson, CSeaBattleList::kTakeCommandResult, false, true},
        {"his own battle, closed without an answer", kPerson, 0, false, false},
        {"the battle ended meanwhile", kPerson, CSeaBattleList::kTakeCommandResult, true, false},
        {"somebody else's battle", kOtherPerson, CSeaBattleList::kTakeCommandResult, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A kit inside the fixture's own. Both share the session's state, so its constructor
        // resets that state for each case, and its destructor puts the fixture's view back.
        ControlKit k;
        CSeaBattle& b = k.Fight(2, 2);
        // The computer steers for him until he takes over.
        b.automatic[0] = 1;
        k.state.battles.shownBattle = CSeaBattleList::kNoBattle;
        k.state.seat.localMerchant = c.watcher;
        k.state.battles.ShowBattleInfo(k.state.ships, c.watcher, false, 0);
        EXPECT_EQ(k.view.infoButton, c.watcher == kPerson ? "Dirigir manualmente" : "");
        // Plays the person closing the parchment: it is no longer visible, and the result set next
        // is what the control then finds.
        k.view.parchmentShown = false;
        k.view.parchmentResult = c.result;
        // This deletes the battle that b refers to, which is why b is read further down only in
        // the case that takes the command.
        if (c.endsMeanwhile) k.state.battles.DeleteBattle(0);
        BattleOrders o = k.Orders();
        k.control.TakeOfferedCommand(k.state, o);
        EXPECT_EQ(k.state.battles.infoOpen, 0);
        if (!c.takes) {
            EXPECT_TRUE(o.commands.empty());
            EXPECT_EQ(k.state.battles.shownBattle, CSeaBattleList::kNoBattle);
            continue;
        }
        ASSERT_EQ(o.commands.size(), 1u);
        EXPECT_EQ(o.commands[0], ToCommand(cmd::BattleDecision{0, kPerson, 0}));
        EXPECT_EQ(k.state.battles.shownBattle, 0);
        EXPECT_EQ(k.view.effects.size(), size_t{CBattleControl::kSeaEffects});
        // Once only: the next frame takes nothing more.
        BattleOrders again = k.Orders();
        k.control.TakeOfferedCommand(k.state, again);
        EXPECT_TRUE(again.commands.empty());
        // Every machine hands his ships to him.
        k.RunAll(o.commands);
        EXPECT_EQ(b.automatic[0], 0);
        EXPECT_EQ(b.unattended, 0);
    }
}

TEST_F(BattleControlTest, TakingAnotherBattleHandsTheShownOneBack) {
    const CSeaBattle& first = Fight(1, 1);
    // A second fight of his, watched by the computer.
    const std::vector<uint16_t> more = Ships(kPerson, 1), others = Ships(kTrader, 1);
    Convoy(state.ships, more);
    Convoy(state.ships, others);
    ASSERT_TRUE(StartSeaBattle(state, more[0], others[0]));
    ASSERT_NE(state.battles.Battle(1), nullptr);
    state.battles.ShowBattleInfo(state.ships, kPerson, false, 1);
    ASSERT_EQ(view.infoButton, "Dirigir manualmente");
    view.parchmentShown = false;
    view.parchmentResult = CSeaBattleList::kTakeCommandResult;
    BattleOrders o = Orders();
    control.TakeOfferedCommand(state, o);
    ASSERT_EQ(o.commands.size(), 2u);
    // The shown battle is handed back before the new one is taken, so the two commands have to
    // keep this order.
    EXPECT_EQ(o.commands[0], ToCommand(cmd::BattleDecision{first.battleIndex, kPerson, 1}));
    EXPECT_EQ(o.commands[1], ToCommand(cmd::BattleDecision{1, kPerson, 0}));
    EXPECT_EQ(state.battles.shownBattle, 1);
    // The battle he steers already offers no button.
    state.battles.ShowBattleInfo(state.ships, kPerson, false, 1);
    EXPECT_EQ(view.infoButton, "");
}

TEST_F(BattleControlTest, WavesDriftWithTheWind) {
    struct Case {
        uint8_t direction, strength;
        int32_t x, y;
    } cases[] = {
        {64, 10, 540, 0},
        {192, 5, -270, 0},
        // The division truncates toward zero, the shift rounds down.
        {0, 10, 0, -350},
        {128, 10, 0, 349},
    };
    // For a strength of 10 the drift along y is 540 * 22 / 34 = 349.4, which rounds down to 349
    // for heading 128 and to -350 for heading 0. Half the strength gives half of 540, 270.
    for (const Case& k : cases) {
        const CBattleControl::SeaDrift d = CBattleControl::SeaEffectDrift(k.direction, k.strength);
        EXPECT_EQ(d.x, k.x) << int(k.direction);
        EXPECT_EQ(d.y, k.y) << int(k.direction);
    }

    // An attack on a town has fewer waves, in 8 columns of its smaller sea.
    struct TownAttackSea : CSeaBattle {
        using CSeaBattle::CSeaBattle;
        // This answer is what makes the control choose the grid of a town attack; the battle needs
        // no town, ships or guns for that.
        bool IsHarbourAttack() const override { return true; }
    } harbour(state.battles, 9);
    control.CreateSeaEffects(harbour);
    // 56 waves in 8 columns make 7 rows. Wave 8 is therefore the first of the second row, and its
    // y starts at 563 + 141 = 704.
    ASSERT_EQ(view.effects.size(), 56u);
    EXPECT_EQ(view.effects[0].w, 4552u);
    EXPECT_EQ(view.effects[0].h, 4042u);
    EXPECT_GE(view.effects[8].y, 563 + 141);
}

TEST_F(BattleControlTest, ABattleSteeredByRecordedOrdersReplaysAlike) {
    const uint64_t first = SteeredBattleHash();
    // The second run starts from a reset session in the same process. The hashes would part if
    // something the reset does not cover, such as a value left over from the first run, had an
    // effect on the battle.
    EXPECT_EQ(SteeredBattleHash(), first);
}

// A click on the gun's building sends the selected ships at the gun (target
// -2 - gun); a click on another building, or with no ship selected, sends
// nothing.
TEST_F(BattleControlTest, AClickOnAGunSendsTheSelectionAtItAndNothingElseDoes) {
    CHarbourAttack& a = Raid(2);
    ASSERT_EQ(a.finished, 0);
    ASSERT_GT(a.guns[0].value, 0);
    // The click arrives in map coordinates: the building's column 10 and row 20 in the view, moved
    // by the attack's map offset.
    const int32_t column = 10 + a.mapOffsetX, row = 20 + a.mapOffsetY;
    Frame(a);
    BattleOrders none = Orders();
    control.OrderAttackGun(a, column, row, none);
    EXPECT_TRUE(none.commands.empty()) << "no ship selected";

    view.selected = mine;
    Frame(a);
    BattleOrders elsewhere = Orders();
    control.OrderAttackGun(a, column + 1, row, elsewhere);
    EXPECT_TRUE(elsewhere.commands.empty()) << "no gun there";
    BattleOrders o = Orders();
    control.OrderAttackGun(a, column, row, o);
    ASSERT_EQ(o.commands.size(), 1u);
    RunAll(o.commands);
    // For gun 0 the target is -2 - 0 = -2, which cannot be mistaken for an actor, since actor
    // slots count from 0 upward.
    for (uint16_t ship : mine) EXPECT_EQ(ActorOf(a, ship).target, CHarbourAttack::TargetOfGun(0));
}
