// A sea battle runs through command 148: attended and unattended steps, a
// question nobody answers, the end of the fight with its follow-up on the
// escorts, the witnesses' report and the hand-over of the convoys; and its
// block of the save game, old and damaged ones included.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"
#include "kit/CommandRun.h"
#include "kit/ConvoyKit.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/SeaBattleRules.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The shared parchment, as the battle's question sees it.
class QuestionView : public IGameView {
public:
    // Showing a question clears the result of the one before. No test sets result afterwards, so
    // to the battle every question stays unanswered until the game itself closes it.
    bool ShowBattleQuestion(std::string_view, std::string_view) override {
        visible = true;
        result = 0;
        return true;
    }
    bool TextParchmentVisible() const override { return visible; }
    // Counts the closings so that a test can tell a parchment closed by the game from one that was
    // never shown.
    void CloseTextParchment() override {
        visible = false;
        ++closed;
    }
    int TextParchmentResult() const override { return result; }
    bool visible = false;
    int result = 0;
    int closed = 0;
};

// Merchant indices in the order SetUp adds them. kPerson is also the seat's local merchant and the
// one whose computerFlags stay 0.
constexpr uint8_t kPerson = 0, kTrader = 1, kOpponent = 2, kEscortOwner = 3;

class SeaBattleStepTest : public ::testing::Test {
protected:
    // Can run more than once in a test: TheLargerEscortIsTheLikelierFollowUp calls it again for
    // each case. The installed flag keeps the second call from storing &view as the previous view,
    // which TearDown would then put back after the fixture is gone.
    void SetUp() override {
        if (!installed) previous = SetGameView(&view);
        installed = true;
        // Assigning a fresh value keeps the object's address, so the pointer already given to
        // SetGameView stays good.
        view = QuestionView();
        state.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        for (int i = 0; i < 4; ++i) state.world.AddMerchant(static_cast<uint8_t>(i & 1), 1, 3, 4);
        for (uint8_t m = 0; m < 4; ++m) state.world.GetMerchant(m)->computerFlags = m == kPerson ? 0 : 1;
        state.ships.Clear(0, 3);
        state.battles.Clear();
        state.battles.openSlots = 8;
        state.seat.ownSlot = 0;
        state.seat.severalPlayers = 0;
        state.seat.localMerchant = kPerson;
    }
    void TearDown() override { SetGameView(previous); }

    // Puts one ship to sea and returns its index, not a pointer; S() looks it up again at each
    // use. Owner 255 stands for no merchant and gets the pirate state instead of the ordinary one.
    uint16_t AtSea(uint8_t owner, int x, int y, int32_t strength, int32_t capacity = 20000) {
        const uint16_t i = test::ShipAtSea(state, owner, x, y);
        S(i).capacity = capacity;
        S(i).state = owner == 255 ? kShipPirate : kShipAtSea;
        S(i).strength = strength;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    uint16_t ConvoyOf(std::initializer_list<uint16_t> ships) {
        return test::ConvoyOfShips(state.ships, ships, kShipAtSea);
    }
    CSeaBattle* Battle(uint8_t slot = 0) { return state.battles.Battle(slot); }
    // The battle's answers queued here (the clock's speed requests aside).
    std::vector<CGameCommand> Decisions() const {
        std::vector<CGameCommand> out;
        for (const CGameCommand& c : state.outbox)
            if (c.id == kBattleDecision) out.push_back(c);
        return out;
    }
    // Sends one command that carries n steps, not n commands. The difference matters, because the
    // cap of five steps applies to each command: Steps(7) on an attended battle advances it by
    // five.
    void Steps(int32_t n) { ExecuteCommand(state, ToCommand(cmd::BattleTimeStep{n})); }

    // Two computer merchants' convoys; the attacker may play the pirate.
    void ComputersFight(bool pirate = false) {
        // The a ships are side 0, the attackers, and the t ships side 1. The sides lie ten units
        // apart in x, and the battle is opened by naming one ship of each convoy.
        a0 = AtSea(kTrader, 1000, 1000, 300);
        a1 = AtSea(kTrader, 1000, 1000, 200);
        S(a0).hostile = pirate ? 1 : 0;
        c0 = ConvoyOf({a0, a1});
        t0 = AtSea(kOpponent, 990, 1000, 300);
        t1 = AtSea(kOpponent, 990, 1000, 0);
        c1 = ConvoyOf({t0, t1});
        ASSERT_TRUE(StartSeaBattle(state, a0, t0));
        ASSERT_NE(Battle(), nullptr);
    }

    // Checks on each save that GetSaveSize announces exactly the bytes Save writes, so the tests
    // that take an image cover the size calculation as well.
    std::vector<uint8_t> SavedList() {
        ByteWriter w;
        state.battles.Save(w);
        EXPECT_EQ(w.Data().size(), state.battles.GetSaveSize());
        return w.Data();
    }

    QuestionView view;
    // The view that was installed before the test; TearDown hands it back so later tests do not
    // draw on a destroyed one.
    IGameView* previous = nullptr;
    bool installed = false;
    CGameState state;
    uint16_t a0 = 0, a1 = 0, t0 = 0, t1 = 0, c0 = 0, c1 = 0;
};

} // namespace

TEST_F(SeaBattleStepTest, AttendedBattlesRunFiveStepsUnattendedOneInSixteen) {
    ComputersFight();
    CSeaBattle& b = *Battle();
    // The remainder of earlier commands counts along: 12 + 7 = 19 makes one step of sixteen and
    // leaves 3.
    b.stepRemainder = 12;
    Steps(7);
    EXPECT_EQ(b.stepCounter, 1);
    EXPECT_EQ(b.stepRemainder, 3);

    // A person steering: at most five steps a command.
    b.automatic[0] = 0;
    state.battles.shownBattle = 0;
    Steps(7);
    EXPECT_EQ(b.stepCounter, 6);
    EXPECT_EQ(b.unattended, 0);
    // ... and one who does not watch it hands it to the computer.
    b.participantMerchant[0] = kPerson;
    state.battles.shownBattle = CSeaBattleList::kNoBattle;
    // The outbox is emptied first so that what is counted below comes from the next command alone.
    state.outbox.clear();
    Steps(1);
    ASSERT_EQ(Decisions().size(), 1u);
    EXPECT_EQ(Decisions()[0], ToCommand(cmd::BattleDecision{0, kPerson, 1}));
    // The step counter runs over one second of 25 steps.
    b.stepCounter = 24;
    // The decision above was queued but not carried out, so the battle still runs at the attended
    // rate and a single step counts in full: 24 + 1 = 25 wraps to 0.
    Steps(1);
    EXPECT_EQ(b.stepCounter, 0);
}

TEST_F(SeaBattleStepTest, AQuestionNobodyAnswersClosesAfterTwoHundredFiftySteps) {
    const uint16_t mine = AtSea(kPerson, 1000, 1000, 100), theirs = AtSea(kTrader, 990, 1000, 100);
    ASSERT_TRUE(StartSeaBattle(state, mine, theirs));
    CSeaBattle& b = *Battle();
    ASSERT_TRUE(view.visible);
    state.outbox.clear();
    // Deciding: the clock runs his countdown, never the battle.
    for (int i = 0; i < 49; ++i) Steps(7);
    EXPECT_EQ(b.questionCountdown[0], 5);
    EXPECT_EQ(b.stepCounter, 0);
    EXPECT_TRUE(Decisions().empty());
    Steps(7);
    EXPECT_EQ(b.questionCountdown[0], CSeaBattle::kTimedOut);
    EXPECT_EQ(view.closed, 1);
    // The closed question answers "automatic" with the next command.
    Steps(0);
    ASSERT_EQ(Decisions().size(), 1u);
    // A copy, because Decisions() returns a temporary list and the outbox is cleared before the
    // command is run.
    const CGameCommand answer = Decisions()[0];
    EXPECT_EQ(answer, ToCommand(cmd::BattleDecision{0, kPerson, 1}));
    EXPECT_EQ(state.battles.parchmentBusy, 0);
    state.outbox.clear();
    EXPECT_TRUE(test::RunCommandFrom(state, answer, kHostSlot));
    EXPECT_EQ(b.unattended, 1);
    // A battle waiting for its decision has its ships at x 0. Carrying out the answer places them,
    // which is why the battle can take its steps from here on.
    EXPECT_NE(b.Actor(0)->motion.x, 0);
    // Now unattended, so sixteen steps of the clock make one step of the battle.
    Steps(16);
    EXPECT_EQ(b.stepCounter, 1);
}

TEST_F(SeaBattleStepTest, ASideWhoseShipsLeftIsBeatenAndTheConvoysGoBack) {
    ComputersFight();
    CSeaBattle& b = *Battle();
    // Side 1's actors form a chain of indices through nextLinks that ends at 0xFFFF.
    for (uint16_t i = b.side1Head; i != 0xFFFF; i = b.nextLinks[i]) b.Actor(i)->flags |= kActorGone;
    // Closing takes three commands of one battle step each: the first marks the battle finished,
    // the second settles the winner and sets the countdown to 1, the third removes the battle.
    Steps(16);
    EXPECT_EQ(b.finished, 1);
    EXPECT_EQ(b.questionCountdown[0], CSeaBattle::kTimedOut);
    Steps(16);
    // Side 1 has no ship fighting: side 0 won; nobody watches, so the
    // battle closes at the next command, and runs none of its steps.
    EXPECT_EQ(b.winner, 0);
    EXPECT_EQ(b.questionCountdown[0], 1);
    Steps(16);
    EXPECT_EQ(Battle(), nullptr);
    EXPECT_TRUE(state.battles.IsIdle());
    // Exactly one chain must hold each ship afterwards. Zero would mean a ship lost on the
    // hand-over, two that it was linked into a new chain without leaving the old one.
    for (uint16_t s : {a0, a1, t0, t1}) EXPECT_EQ(state.ships.CountChainsHolding(state.world, s), 1) << s;
    // The two sides remember each other.
    ASSERT_NE(state.battles.EncounterRow(a0), nullptr);
}

TEST_F(SeaBattleStepTest, PlunderGoesOnWhileThereIsBootyAndRoom) {
    ComputersFight();
    CSeaBattle& b = *Battle();
    for (uint16_t i = b.side1Head; i != 0xFFFF; i = b.nextLinks[i]) b.Actor(i)->flags |= kActorPlundered;
    // Cargo and load are separate fields, so the test sets both to 4000 to keep the ship
    // consistent.
    S(t0).cargo[3] = 4000;
    S(t0).load = 4000;
    Steps(16);
    EXPECT_EQ(b.finished, 0);
    // The plunderers' holds are full: side 1 is beaten.
    for (uint16_t s : {a0, a1}) S(s).load = S(s).capacity;
    Steps(16);
    EXPECT_EQ(b.finished, 1);
}

TEST_F(SeaBattleStepTest, StruckShipsNobodyCanTakeSailAway) {
    ComputersFight();
    CSeaBattle& b = *Battle();
    for (uint16_t i = b.listHead; i != 0xFFFF; i = b.nextLinks[i]) b.Actor(i)->flags |= kActorStruck;
    // With the holds of t0 and t1 full, the ships facing a0 and a1 have no room for a prize, so
    // the struck ships are let go.
    for (uint16_t s : {t0, t1}) S(s).load = S(s).capacity;
    Steps(16);
    for (uint16_t i = b.listHead; i != 0xFFFF; i = b.nextLinks[i]) EXPECT_TRUE(b.Actor(i)->flags & kActorGone);
    EXPECT_EQ(b.lastLeavingKind, 0);
    // The departure and the verdict fall into different steps: the ships get kActorGone in this
    // one, and the next one finds a side without ships and finishes the battle.
    EXPECT_EQ(b.finished, 0);
    Steps(16);
    EXPECT_EQ(b.finished, 1);
}

// The escorts' capacities of 100 and 300 serve as weights, 400 in all, so the pick is a draw
// modulo 400 compared with the running sum.
TEST_F(SeaBattleStepTest, TheLargerEscortIsTheLikelierFollowUp) {
    // Draws 1..100 pick the escort of 100, 101..400 the one of 300.
    struct Case {
        // Counted from 0, one less than the range given above. 99 is the last draw for the first
        // escort and 100 the first for the second, so the cases sit on both sides of the border
        // and at both ends.
        uint32_t draw;
        int pick;
    } cases[] = {{0, 0}, {99, 0}, {100, 1}, {399, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.draw);
        // A fresh world for each case, as the case before left ships, a second battle and a
        // finished fight behind.
        SetUp();
        ComputersFight();
        CSeaBattle& b = *Battle();
        // Created after the battle has begun, so the escorts have no actors in it and can be met
        // only through the convoy's chain.
        const uint16_t e0 = AtSea(kEscortOwner, 990, 1000, 0, 100), e1 = AtSea(kEscortOwner, 990, 1000, 0, 300);
        // The escorts sail last in the beaten convoy's chain.
        S(t0).next = e0;
        S(e0).next = e1;
        S(e1).next = 0xFFFF;
        // A generator state whose next draw is `draw` modulo 400.
        CSeaBattle& probe = *state.battles.Battle(state.battles.NewSeaBattle());
        uint32_t seed = 0;
        for (;; ++seed) {
            // The seed is set anew for each try, since a draw moves the generator on. The seed
            // found goes into the real battle, whose first draw in FinishBattle is then the wanted
            // one.
            probe.randomState = seed;
            if (probe.NextRandom() % 400 == k.draw) break;
        }
        b.randomState = seed;
        // Set to 0 so that the 1 expected below can come only from FinishBattle.
        b.questionCountdown[0] = 0;
        FinishBattle(state, b, 0);
        EXPECT_EQ(b.followUpShip, k.pick == 0 ? e0 : e1);
        EXPECT_EQ(b.questionCountdown[0], 1);
        // A follow-up battle looks for no further one.
        b.followUp = 1;
        b.questionCountdown[0] = 0;
        FinishBattle(state, b, 0);
        EXPECT_EQ(b.followUpShip, 0xFFFF);
    }
}

TEST_F(SeaBattleStepTest, APirateWhoSankTwoShipsMayBeAccused) {
    ComputersFight(true);
    CSeaBattle& b = *Battle();
    // Only the attacker's lead ship was made hostile, so bit 0 alone is set.
    EXPECT_EQ(b.pirateBits, 1);
    for (uint16_t i = b.side1Head; i != 0xFFFF; i = b.nextLinks[i]) b.Actor(i)->flags |= kActorSinking;
    b.RaiseOffenceLevel(7);
    b.questionCountdown[0] = 0;
    FinishBattle(state, b, 0);
    // Counted in thousandths, as the draw is taken modulo 1000: 190 means draws 0 to 189 lead to
    // an accusation.
    EXPECT_EQ(b.WitnessChance(), 190);
    // A draw below the chance accuses him, with the next draw and the
    // offence.
    CSeaBattle& probe = *state.battles.Battle(state.battles.NewSeaBattle());
    uint32_t seed = 0;
    for (;; ++seed) {
        probe.randomState = seed;
        if (probe.NextRandom() % 1000 < 190) break;
    }
    // The order of draws matters: the first decides whether he is accused, the second is stored in
    // the event. Drawing from the probe again gives the number the battle will draw next.
    const uint32_t value = probe.NextRandom();
    b.randomState = seed;
    // A countdown of 1 on a finished battle makes the next command close it, and the witnesses
    // report at that moment.
    b.questionCountdown[0] = 1;
    Steps(16);
    EXPECT_EQ(Battle(), nullptr);
    const CEvent* accusation = nullptr;
    for (uint16_t e : state.events.PendingIndices())
        if (state.events.GetEvent(e)->type == EREIGNIS_ANKLAGE) accusation = state.events.GetEvent(e);
    ASSERT_NE(accusation, nullptr);
    EXPECT_EQ(accusation->U8At(8), kTrader);
    EXPECT_EQ(accusation->U8At(16), 7);
    // The event has room for 16 bits of the draw, so the lower half is compared.
    EXPECT_EQ(accusation->U16At(18), static_cast<uint16_t>(value));
}

TEST_F(SeaBattleStepTest, ABattleSavesAndLoadsAsItWas) {
    ComputersFight(true);
    // 48 steps make three steps of an unattended battle, enough for its state to differ from that
    // of a new one.
    Steps(48);
    const std::vector<uint8_t> image = SavedList();
    CSeaBattleList loaded;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount(), &error)) << error;
    EXPECT_EQ(r.Remaining(), 0u);
    ByteWriter again;
    loaded.Save(again);
    // Comparing whole images finds any field that is written but not read back properly, without
    // naming it. A field Save leaves out would still pass, hence the values checked below.
    EXPECT_EQ(again.Data(), image);
    EXPECT_EQ(loaded.Battle(0)->fleeFactor[1], 1);
    EXPECT_EQ(loaded.Battle(0)->markerPending, 1);
}

TEST_F(SeaBattleStepTest, TheStepRemainderTheFlightAndTheLastPictureAreSaved) {
    ComputersFight(true);
    Steps(5);
    CSeaBattle& b = *Battle();
    // Nobody watches: sixteen steps make one, five wait for the next batch.
    ASSERT_EQ(b.stepRemainder, 5);
    b.side0Fleeing = 1;
    state.battles.lastEventPictureTick = 123456;
    const std::vector<uint8_t> image = SavedList();
    CSeaBattleList loaded;
    ByteReader r(image);
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount(), nullptr));
    EXPECT_EQ(loaded.Battle(0)->stepRemainder, 5);
    EXPECT_EQ(loaded.Battle(0)->side0Fleeing, 1);
    EXPECT_EQ(loaded.lastEventPictureTick, 123456u);

    // The block as the version before wrote it: without the two battle
    // bytes (after the count, the kind and 39 bytes of the battle's head)
    // and the picture's tick at the end. It loads with what a new battle
    // has, and the rest as saved.
    constexpr size_t kMarksAt = 2 + 39;
    std::vector<uint8_t> old = image;
    // Makes sure the offset still points at the two marks, 5 and 1, before they are cut out. A
    // change to the head of the block fails here and not as a puzzling load error.
    ASSERT_EQ(old[kMarksAt], 5);
    ASSERT_EQ(old[kMarksAt + 1], 1);
    old.erase(old.begin() + kMarksAt, old.begin() + kMarksAt + 2);
    // The picture's tick is a 32-bit value at the very end of the list.
    old.resize(old.size() - 4);
    CSeaBattleList older;
    ByteReader ro(old);
    std::string error;
    ASSERT_TRUE(older.Load(ro, CSeaBattleList::kVersionBattleClockMarks - 1, state.ships.ShipCount(), &error))
        << error;
    EXPECT_EQ(ro.Remaining(), 0u);
    EXPECT_EQ(older.Battle(0)->stepRemainder, 0);
    EXPECT_EQ(older.Battle(0)->side0Fleeing, 0);
    EXPECT_EQ(older.lastEventPictureTick, 0xFFFFFFFFu);
    EXPECT_EQ(older.Battle(0)->randomState, b.randomState);
    EXPECT_EQ(older.Battle(0)->actorCount, b.actorCount);

    // A block cut before the picture's tick is damaged.
    std::vector<uint8_t> cut = image;
    // Leaves two of the tick's four bytes.
    cut.resize(cut.size() - 2);
    CSeaBattleList refused;
    ByteReader rc(cut);
    EXPECT_FALSE(refused.Load(rc, kSaveVersion, state.ships.ShipCount(), &error));
}

TEST_F(SeaBattleStepTest, BattlesComeBackIntoTheFirstSlots) {
    for (int i = 0; i < 8; ++i) state.battles.NewSeaBattle();
    // Leaves gaps on purpose: the battles in slots 3 and 7 remain, so loading has to move them to
    // 0 and 1 in the same order. A slot number therefore does not survive a save.
    for (uint8_t i = 0; i < 8; ++i)
        if (i != 3 && i != 7) state.battles.DeleteBattle(i);
    for (uint8_t slot : {3, 7}) {
        const uint16_t a = AtSea(kTrader, 1000 + slot, 1000, 100), t = AtSea(kOpponent, 990, 1000, 100);
        StartSeaBattle(state, *state.battles.Battle(slot), a, t, 0, 0);
    }
    const std::vector<uint8_t> image = SavedList();
    CSeaBattleList loaded;
    ByteReader r(image);
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount(), nullptr));
    ASSERT_NE(loaded.Battle(0), nullptr);
    ASSERT_NE(loaded.Battle(1), nullptr);
    EXPECT_EQ(loaded.Battle(1)->randomState, state.battles.Battle(7)->randomState);
    EXPECT_EQ(loaded.UsedCount(), 2);
}

TEST_F(SeaBattleStepTest, ABattleSavedWhileDecidingIsPlacedOnLoading) {
    const uint16_t mine = AtSea(kPerson, 1000, 1000, 100), theirs = AtSea(kTrader, 990, 1000, 100);
    ASSERT_TRUE(StartSeaBattle(state, mine, theirs));
    ASSERT_EQ(Battle()->Actor(0)->motion.x, 0);
    const std::vector<uint8_t> image = SavedList();
    CGameState other;
    ByteReader r(image);
    ASSERT_TRUE(other.battles.Load(r, kSaveVersion, state.ships.ShipCount(), nullptr));
    CSeaBattle& loaded = *other.battles.Battle(0);
    // The countdown, 250 when the battle was saved, is not resumed: the loaded battle has no open
    // question.
    EXPECT_EQ(loaded.questionCountdown[0], 0);
    // The loaded list belongs to another game state that has no ships, so the state holding them
    // is passed here.
    BeginBattle(state, loaded, false);
    EXPECT_NE(loaded.Actor(0)->motion.x, 0);
    int rocks = 0;
    // Column -1 marks an unused entry, so this counts the rocks that were really placed.
    for (const BattleObstacle& o : loaded.rocks) rocks += o.column != -1;
    EXPECT_GE(rocks, 12);
}

namespace {

// A hand-made battle block of an old version: two participants, one actor
// a side, side 0's first ship 0 and side 1's 1.
std::vector<uint8_t> OldBlock(uint32_t version) {
    ByteWriter w;
    w.U8(2);
    // Side counts and list heads are two bytes wide from version 92 on and one byte before.
    if (version >= 92) {
        w.U16(1);
        w.U16(1);
        w.U16(0);
        w.U16(1);
    } else {
        w.U8(1);
        w.U8(1);
        w.U8(0);
        w.U8(1);
        w.U8(0);
    }
    w.U16(0xFFFF);
    w.U16(0xFFFF);
    // Positions carry 16 fraction bits. 995 lies midway between the x positions 1000 and 990 used
    // for the ships.
    w.I32(995 << 16);
    w.I32(1000 << 16);
    w.U32(12345);
    if (version >= 35) w.U8(0);
    if (version >= 40) {
        w.U16(0xFFFF);
        w.U8(0);
    }
    // The finished mark. Blocks older than this load as finished, which the case of version 41
    // expects.
    if (version >= 42) w.U8(0);
    if (version >= 49) {
        // The 6 is the wind strength that the cases from version 49 on read back; older blocks get
        // 5.
        w.U8(10);
        w.U8(6);
    }
    if (version >= 74) {
        w.U8(255);
        w.U8(255);
    }
    if (version >= 87) {
        w.U8(0);
        w.U8(0);
    }
    if (version >= 93) {
        w.U16(2048);
        w.U8(1);
    }
    for (uint16_t p = 0; p < 2; ++p) {
        w.U16(p + 1);
        w.U8(1);
        w.U8(static_cast<uint8_t>(p));
        if (version >= 33) w.U32(p);
    }
    // The number of shot words became part of the block with version 92. Before that it was fixed
    // at eight, and 8 words of 32 bits give the 256 shot slots the test expects.
    if (version >= 92) w.U16(8);
    for (int i = 0; i < 8; ++i) w.U32(0);
    if (version >= 92) {
        w.U16(0xFFFF);
        w.U16(0xFFFF);
        w.U16(0xFFFF);
        w.U16(0xFFFF);
    } else {
        // The old form has two tables of 255 one-byte links whatever the number of actors, with
        // 255 as the end mark where the new one has 0xFFFF.
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 255; ++i) w.U8(255);
    }
    // Two obstacle lists of fixed length, 32 entries each before version 71 and 64 after. The
    // first entry of each is in use, the others have column -1.
    const int obstacles = version >= 71 ? 64 : 32;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < obstacles; ++i) {
            w.I16(i == 0 ? 100 : -1);
            w.I16(i == 0 ? 200 : 0);
            w.U16(i == 0 ? 4 : 0);
            w.U16(i == 0 ? 4 : 0);
        }
    for (uint32_t ship = 0; ship < 2; ++ship) {
        CShipActor actor(nullptr, 0);
        actor.motion.ship = ship;
        actor.participant = actor.participantAtStart = static_cast<uint8_t>(ship);
        SaveFields(actor, w, version);
    }
    return w.Data();
}

} // namespace

TEST_F(SeaBattleStepTest, OldBlocksLoadWithTheirDefaults) {
    // The block names ships 0 and 1, and Load checks ship numbers against the pool, so two ships
    // must exist.
    AtSea(kTrader, 1000, 1000, 100);
    AtSea(kOpponent, 990, 1000, 100);
    struct Case {
        uint32_t version;
        uint8_t finished;
        uint16_t closing;
        uint8_t wind;
        uint16_t followUpShip;
        uint8_t pirateBits;
    } cases[] = {{91, 0, 0, 6, 0xFFFF, 2}, {86, 0, 0, 6, 0xFFFF, 2}, {70, 0, 0, 6, 0xFFFF, 2},
                 {48, 0, 0, 5, 0xFFFF, 2}, {41, 1, 0, 5, 0xFFFF, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        const std::vector<uint8_t> block = OldBlock(k.version);
        CSeaBattleList list;
        // Loaded directly and not through the list, so the block needs neither the list's count
        // nor the battle's kind in front.
        CSeaBattle battle(list, 0);
        ByteReader r(block);
        ASSERT_TRUE(battle.Load(r, k.version, state.ships.ShipCount()));
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(battle.finished, k.finished);
        EXPECT_EQ(battle.questionCountdown[0], k.closing);
        EXPECT_EQ(battle.windStrength, k.wind);
        EXPECT_EQ(battle.followUpShip, k.followUpShip);
        EXPECT_EQ(battle.pirateBits, k.pirateBits);
        // All cases are older than version 93, so the witness value and the pirate bits are
        // defaults of Load and do not come from the block.
        EXPECT_EQ(battle.witness, 2048);
        EXPECT_EQ(battle.shotSlotCount, 256);
        EXPECT_EQ(battle.actorCount, 2);
        EXPECT_EQ(battle.Actor(1)->motion.ship, 1u);
        EXPECT_EQ(battle.reefs[0].column, 100);
        EXPECT_EQ(battle.unattended, 1);
    }
}

TEST_F(SeaBattleStepTest, DamagedBlocksFailTheLoad) {
    ComputersFight();
    const std::vector<uint8_t> good = SavedList();
    // Offsets inside the battle's block (after the list's count and kind).
    constexpr size_t kBlock = 2;
    // The battle's head is 41 bytes: 39, then the step remainder and the
    // flight mark.
    const size_t links = kBlock + 41 + 2 * 8 + 2 + 4 * 0;
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        size_t cut = 0;
    } cases[] = {
        {"side counts beyond the bytes", kBlock + 1, {0xFF, 0x7F}},
        {"a head beyond the actors", kBlock + 5, {9, 0}},
        {"a link beyond the actors", links, {9, 0}},
        {"a list that runs in a circle", links + 2, {0, 0}},
        {"shot words beyond the bytes", links - 2, {0xFF, 0x07}},
        {"the block cut short", 0, {}, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> bad = good;
        for (size_t i = 0; i < k.bytes.size(); ++i) bad[k.at + i] = k.bytes[i];
        if (k.cut) bad.resize(bad.size() - k.cut);
        CSeaBattleList list;
        ByteReader r(bad);
        std::string error;
        EXPECT_FALSE(list.Load(r, kSaveVersion, state.ships.ShipCount(), &error));
    }
    // A ship beyond the pool.
    CSeaBattleList list;
    ByteReader r(good);
    // The bytes are the undamaged ones. Four ships fight, so some have numbers of 2 or more, and a
    // pool said to hold two must refuse them.
    EXPECT_FALSE(list.Load(r, kSaveVersion, 2, nullptr));
}

// A watched battle with a cannon ball in flight: its block carries the
// ball, and a loaded list saves the same bytes again.
TEST_F(SeaBattleStepTest, ABattleWithABallInFlightSavesAndLoadsAsItWas) {
    a0 = AtSea(kTrader, 1000, 1000, 3000);
    a1 = AtSea(kTrader, 1000, 1000, 3000);
    c0 = ConvoyOf({a0, a1});
    t0 = AtSea(kOpponent, 990, 1000, 3000);
    t1 = AtSea(kOpponent, 990, 1000, 3000);
    c1 = ConvoyOf({t0, t1});
    for (uint16_t ship : {a0, a1, t0, t1}) {
        std::memset(S(ship).weapons, kSlotEmpty, sizeof S(ship).weapons);
        for (int slot = 0; slot < 4; ++slot) S(ship).weapons[slot] = 5;
        S(ship).crew = 40;
    }
    ASSERT_TRUE(StartSeaBattle(state, a0, t0));
    ASSERT_NE(Battle(), nullptr);
    // Steered by hand and shown, so each Steps(1) below is a whole battle step and not a sixteenth
    // of one.
    Battle()->automatic[0] = 0;
    state.battles.shownBattle = 0;
    // Asks for the battle anew on each call, because a step may end it and free its slot; then the
    // answer is false.
    const auto ballFlies = [&] {
        const CSeaBattle* b = Battle();
        for (uint16_t slot = 0; b && slot < b->shotSlotCount; ++slot)
            if (b->ShotInFlight(slot)) return true;
        return false;
    };
    // The first shot depends on how the ships sail, so the loop waits for it, up to 3000 steps,
    // and stops at once while the ball is still in the air.
    for (int n = 0; n < 3000 && Battle() && !ballFlies(); ++n) Steps(1);
    ASSERT_TRUE(ballFlies()) << "no ball in flight; battle left " << (Battle() != nullptr);
    const std::vector<uint8_t> image = SavedList();
    CSeaBattleList loaded;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount(), &error)) << error;
    EXPECT_EQ(r.Remaining(), 0u);
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), image);
}
