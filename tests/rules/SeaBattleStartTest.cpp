// The start of a sea battle through the game's real battle list: two
// convoys meet, the sides line up strongest first, the computer's battles
// begin at once with their rows, wind, reefs and rocks, a person is asked
// whether he steers, and the commands that answer him, report witnesses
// and start an attack refuse what their sender may not do.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "kit/CommandRun.h"
#include "kit/ConvoyKit.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/LeagueActions.h"
#include "rules/SeaBattleRules.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// What the battles ask of the screens.
class BattleView : public IGameView {
public:
    using IGameView::InterruptForEvent;
    bool ShowBattleQuestion(std::string_view text, std::string_view caption) override {
        question = std::string(text);
        button = std::string(caption);
        ++questions;
        return true;
    }
    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t ship) override {
        interrupts.push_back({merchant, kind, ship});
    }
    bool HasChartAndTownView() const override { return true; }
    void AddBattleMarker(uint16_t, int32_t, int32_t) override { ++markers; }
    void ShowBattleArea(uint32_t, uint32_t) override { ++areas; }
    void HideToolTip() override { ++tooltipsHidden; }
    void AddBattleReef(int, int, uint16_t, uint16_t) override { ++reefs; }
    void AddBattleRock(int, int, uint16_t, uint16_t) override { ++rocks; }

    struct Interrupt {
        uint16_t merchant;
        int kind;
        uint16_t ship;
    };
    std::vector<Interrupt> interrupts;
    std::string question, button;
    int questions = 0, markers = 0, areas = 0, reefs = 0, rocks = 0, tooltipsHidden = 0;
};

constexpr uint8_t kHuman = 0, kComputer = 1, kRival = 2, kSecondHuman = 3;

// Two towns, two persons (0 played here, 3) and two computer merchants, a
// host seat and a battle list with open slots.
class SeaBattleStartTest : public ::testing::Test {
protected:
    // Every case of a table starts again from here.
    void SetUp() override {
        if (!viewInstalled) previousView = SetGameView(&view);
        viewInstalled = true;
        view = BattleView();
        state.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.GetMerchant(kHuman)->computerFlags = 0;
        state.world.GetMerchant(kSecondHuman)->computerFlags = 0;
        state.world.GetMerchant(kComputer)->computerFlags = 1;
        state.world.GetMerchant(kRival)->computerFlags = 1;
        state.ships.Clear(0, 3);
        state.battles.Clear();
        state.battles.openSlots = 8;
        state.seat.ownSlot = 0;
        state.seat.severalPlayers = 0;
        state.seat.localMerchant = kHuman;
    }
    void TearDown() override { SetGameView(previousView); }

    // A ship of `owner` at sea at (x, y) and the fraction, in the sea list.
    uint16_t AtSea(uint8_t owner, int x, int y, int32_t strength, uint16_t fraction = 0x2000) {
        const uint16_t i = test::ShipAtSea(state, owner, x, y, fraction);
        S(i).strength = strength;
        S(i).heading = 9;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    void Name(uint16_t i, const char* name) {
        std::memset(S(i).name, 0, sizeof S(i).name);
        std::strncpy(S(i).name, name, sizeof S(i).name - 1);
    }

    // A convoy at sea of the given ships (the first leads).
    uint16_t ConvoyOf(std::initializer_list<uint16_t> ships) {
        return test::ConvoyOfShips(state.ships, ships, kShipAtSea);
    }

    CSeaBattle& Battle(uint8_t slot = 0) {
        CSeaBattle* b = state.battles.Battle(slot);
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // A computer merchant's convoy, pirate flag set, falls on a convoy of
    // another with an escort of a third owner.
    void ComputerConvoysMeet() {
        const uint16_t a0 = AtSea(kComputer, 1000, 1000, 300), a1 = AtSea(kComputer, 1000, 1000, 100),
                       a2 = AtSea(kComputer, 1000, 1000, 300), a3 = AtSea(kComputer, 1000, 1000, 0);
        S(a0).hostile = 1;
        attackerConvoy = ConvoyOf({a0, a1, a2, a3});
        const uint16_t t0 = AtSea(kRival, 990, 1000, 200), t1 = AtSea(kRival, 990, 1000, 0),
                       t2 = AtSea(kRival, 990, 1000, 0), escort = AtSea(kSecondHuman, 990, 1000, 500);
        targetConvoy = ConvoyOf({t0, escort, t1, t2});
        ASSERT_TRUE(StartSeaBattle(state, a0, t0));
    }

    // Everything a started battle decided, for comparing two runs.
    std::vector<int64_t> Fingerprint(const CSeaBattle& b) {
        std::vector<int64_t> out = {b.randomState, b.windDirection, b.windStrength, b.witness, b.actorCount};
        for (uint16_t i = 0; i < b.actorCount; ++i) {
            const CShipActor* a = b.Actor(i);
            out.insert(out.end(), {a->motion.ship, a->motion.x, a->motion.y, a->motion.heading, a->flags});
        }
        for (const auto* table : {&b.reefs, &b.rocks})
            for (const BattleObstacle& o : *table) out.insert(out.end(), {o.column, o.row, o.width, o.height});
        return out;
    }

    BattleView view;
    IGameView* previousView = nullptr;
    bool viewInstalled = false;
    CGameState state;
    uint16_t attackerConvoy = 0xFFFF, targetConvoy = 0xFFFF;
};

int CountPlaced(const std::array<BattleObstacle, CSeaBattle::kObstacles>& table) {
    int n = 0;
    for (const BattleObstacle& o : table) n += o.column != -1;
    return n;
}

} // namespace

TEST_F(SeaBattleStartTest, TheGeneratorIsTheBattlesOwn) {
    CSeaBattle& b = Battle(state.battles.NewSeaBattle());
    b.randomState = 0;
    EXPECT_EQ(b.NextRandom(), 0xD102D831u);
    EXPECT_EQ(b.NextRandom(), 0x72AE5E90u);
}

TEST_F(SeaBattleStartTest, ComputerConvoysLineUpAndBeginAtOnce) {
    ComputerConvoysMeet();
    CSeaBattle& b = Battle();
    EXPECT_EQ(b.participantMerchant[0], kComputer);
    EXPECT_EQ(b.participantMerchant[1], kRival);
    EXPECT_EQ(b.automatic[0] + b.automatic[1], 2);
    EXPECT_EQ(b.unattended, 1);
    EXPECT_EQ(b.questionCountdown[0], 0);
    EXPECT_EQ(b.pirateBits, 1);
    EXPECT_EQ(b.convoy[0], attackerConvoy);
    EXPECT_EQ(b.convoy[1], targetConvoy);
    // The escort of a third owner stays out of the fight but saw it.
    EXPECT_EQ(b.sideCount[0], 4);
    EXPECT_EQ(b.sideCount[1], 3);
    EXPECT_EQ(b.WitnessChance(), 50);
    EXPECT_EQ(b.OffenceLevel(), 2);
    EXPECT_EQ(b.listHead, 0);
    EXPECT_EQ(b.side1Head, 4);
    EXPECT_EQ(view.questions, 0);
    EXPECT_TRUE(view.interrupts.empty());

    // Strongest first, equal ones in the order of their chain.
    std::vector<uint16_t> chain;
    for (uint16_t i = state.ships.GetConvoy(attackerConvoy)->firstShip; i != 0xFFFF; i = S(i).next) chain.push_back(i);
    std::vector<uint16_t> strong;
    for (uint16_t i : chain)
        if (S(i).strength == 300) strong.push_back(i);
    ASSERT_EQ(strong.size(), 2u);
    const std::vector<int32_t> strengths = {300, 300, 100, 0};
    for (uint16_t i = 0; i < b.actorCount; ++i) {
        ASSERT_NE(b.Actor(i), nullptr);
        EXPECT_EQ(b.Actor(i)->slot, i);
        if (i < 4) {
            EXPECT_EQ(S(static_cast<uint16_t>(b.Actor(i)->motion.ship)).strength, strengths[i]);
        }
    }
    EXPECT_EQ(b.Actor(0)->motion.ship, strong[0]);
    EXPECT_EQ(b.Actor(1)->motion.ship, strong[1]);
    EXPECT_EQ(b.nextLinks[3], 0xFFFF);
    EXPECT_EQ(b.previousLinks[4], 0xFFFF);
    EXPECT_EQ(b.nextLinks[4], 5);

    // Side 0 came from the east: rows of two, 250 and 500 out, the unarmed
    // ship 400 further back; side 1 300 out to the west, its unarmed ships
    // 400 behind its line and fleeing.
    struct Place {
        int32_t x, y;
        bool fleeing;
    } expected[] = {{4602, 3942, false}, {4602, 3742, false}, {4852, 3942, false}, {5252, 3942, false},
                    {4052, 3942, false}, {3652, 3942, true},  {3452, 3942, true}};
    for (uint16_t i = 0; i < b.actorCount; ++i) {
        SCOPED_TRACE(i);
        const CShipActor& a = *b.Actor(i);
        EXPECT_EQ(a.motion.WorldX(), expected[i].x);
        EXPECT_LE(std::abs(a.motion.WorldY() - expected[i].y), 64);
        EXPECT_EQ((a.flags & kActorFleeing) != 0, expected[i].fleeing);
        EXPECT_EQ(a.motion.Direction(), 64); // chart course 9
        EXPECT_EQ(a.motion.orderedHeading, 64);
        const auto hull = b.Bounds(b.hullBoxes[i]);
        EXPECT_EQ(hull.right - hull.left, 2 * 66);
        const auto near = b.Bounds(b.vicinityBoxes[i]);
        EXPECT_EQ(near.left, hull.left - 360);
    }

    // Reefs and rocks: within their counts, apart, and clear of the ships.
    EXPECT_LE(CountPlaced(b.reefs), 64);
    EXPECT_GE(CountPlaced(b.rocks), 12);
    EXPECT_LE(CountPlaced(b.rocks), 48);
    for (const auto* table : {&b.reefs, &b.rocks})
        for (size_t i = 0; i < table->size(); ++i) {
            const BattleObstacle& o = (*table)[i];
            if (o.column == -1) continue;
            for (size_t j = 0; j < i; ++j) {
                const BattleObstacle& p = (*table)[j];
                if (p.column != -1) {
                    EXPECT_FALSE(std::abs(p.column - o.column) < 8 && std::abs(p.row - o.row) < 16) << i << " " << j;
                }
            }
            for (uint16_t box : b.vicinityBoxes) {
                const auto v = b.Bounds(box);
                EXPECT_FALSE(o.column >= v.left / 34 && o.column <= v.right / 34 && o.row >= v.top / 17 &&
                             o.row <= v.bottom / 17);
            }
        }
    // Nobody watches it: nothing went to the town view.
    EXPECT_EQ(view.reefs + view.rocks + view.areas, 0);
}

TEST_F(SeaBattleStartTest, TheSameMeetingGivesTheSameBattle) {
    ComputerConvoysMeet();
    const std::vector<int64_t> first = Fingerprint(Battle());
    // The seed is where they met: the fractions of the midpoint.
    CSeaBattle& fresh = Battle(state.battles.NewSeaBattle());
    fresh.randomState = 0x20002000u;
    EXPECT_EQ(Battle().windStrength, (fresh.NextRandom() & 3) + 5);
    EXPECT_EQ(Battle().windDirection, static_cast<uint8_t>(fresh.NextRandom()));

    SetUp();
    ComputerConvoysMeet();
    EXPECT_EQ(Fingerprint(Battle()), first);
}

TEST_F(SeaBattleStartTest, WeatherZonesNearTheBattleChangeItsWind) {
    struct Case {
        const char* what;
        uint16_t kind;
        int distance;
        uint8_t strength;
    } cases[] = {{"two strong winds", 0, 20, 10}, {"two weak winds", 1, 21, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        const uint16_t a = AtSea(kComputer, 1000, 1000, 100), t = AtSea(kRival, 990, 1000, 100);
        for (int z = 0; z < 3; ++z) {
            SeaHazard& zone = state.ships.hazards[static_cast<size_t>(z)];
            zone.ship = a;
            zone.kind = k.kind;
            // The third zone lies just beyond reach.
            zone.x = static_cast<uint16_t>(995 + (z == 2 ? 31 : k.distance));
            zone.y = 1000;
        }
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        EXPECT_EQ(Battle().windStrength, k.strength);
    }
}

TEST_F(SeaBattleStartTest, VoidBattlesAreFreedAfterTheirStart) {
    // A pirate against a pirate.
    const uint16_t p1 = AtSea(255, 1000, 1000, 100), p2 = AtSea(255, 1010, 1000, 100);
    S(p1).state = S(p2).state = kShipPirate;
    EXPECT_TRUE(StartSeaBattle(state, p1, p2));
    EXPECT_EQ(state.battles.Battle(0), nullptr);
    EXPECT_EQ(state.battles.UsedCount(), 0);
    // A ship of the weather.
    const uint16_t a = AtSea(kComputer, 1000, 1000, 100), t = AtSea(kRival, 1010, 1000, 100);
    const uint8_t slot = state.battles.NewSeaBattle();
    S(t).state = kShipHazard;
    EXPECT_FALSE(StartBattle(state, state.battles, slot, a, t));
    EXPECT_EQ(state.battles.Battle(slot), nullptr);
    EXPECT_TRUE(state.battles.IsIdle());
}

TEST_F(SeaBattleStartTest, WhoSteersTheShips) {
    // The local person attacks the computer: he is asked, fast time stops
    // for him, the host slows the game for his battle.
    {
        const uint16_t a = AtSea(kHuman, 1000, 1000, 100), t = AtSea(kComputer, 990, 1000, 100);
        Name(a, "Alba");
        Name(t, "Negra");
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        const CSeaBattle& b = Battle();
        EXPECT_EQ(b.automatic[0], 0);
        EXPECT_EQ(b.automatic[1], 1);
        EXPECT_EQ(b.unattended, 0);
        EXPECT_EQ(b.questionCountdown[0], 250);
        EXPECT_EQ(b.questionCountdown[1], 0);
        EXPECT_EQ(b.messageShown, 1);
        EXPECT_EQ(state.battles.parchmentBusy, 1);
        EXPECT_EQ(view.questions, 1);
        EXPECT_EQ(view.button, "Dirigir manualmente");
        EXPECT_EQ(view.markers, 1);
        ASSERT_EQ(view.interrupts.size(), 1u);
        EXPECT_EQ(view.interrupts[0].merchant, kHuman);
        EXPECT_EQ(view.interrupts[0].kind, 14);
        EXPECT_EQ(view.interrupts[0].ship, a);
        ASSERT_EQ(state.outbox.size(), 1u);
        EXPECT_EQ(state.outbox[0], CGameCommand(kSetTimeParams, -1, -1, 2, -1));
        // Not begun: the ships wait for his answer.
        EXPECT_EQ(b.Actor(0)->motion.x, 0);
        EXPECT_EQ(CountPlaced(b.rocks), 0);
    }
    // The computer attacks him: news of an attack on his ship.
    SetUp();
    {
        const uint16_t a = AtSea(kComputer, 1000, 1000, 100), t = AtSea(kHuman, 990, 1000, 100);
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        ASSERT_EQ(view.interrupts.size(), 1u);
        EXPECT_EQ(view.interrupts[0].kind, 11);
        EXPECT_EQ(view.interrupts[0].ship, t);
        EXPECT_EQ(Battle().questionCountdown[1], 250);
    }
    // Two persons at one computer: the computer fights for both.
    SetUp();
    state.seat.severalPlayers = 1;
    {
        const uint16_t a = AtSea(kHuman, 1000, 1000, 100), t = AtSea(kSecondHuman, 990, 1000, 100);
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        EXPECT_EQ(Battle().automatic[0] + Battle().automatic[1], 2);
        EXPECT_EQ(Battle().unattended, 1);
        EXPECT_NE(Battle().Actor(0)->motion.x, 0);
    }
    // While another battle holds the parchment he is not asked: the
    // computer takes his ships.
    SetUp();
    state.seat.severalPlayers = 0;
    view = BattleView();
    state.battles.parchmentBusy = 1;
    {
        const uint16_t a = AtSea(kHuman, 1000, 1000, 100), t = AtSea(kComputer, 990, 1000, 100);
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        EXPECT_EQ(view.questions, 0);
        EXPECT_EQ(Battle().questionCountdown[0], 0xFFFF);
        ASSERT_FALSE(state.outbox.empty());
        EXPECT_EQ(state.outbox.back(), ToCommand(cmd::BattleDecision{0, kHuman, 1}));
    }
}

TEST_F(SeaBattleStartTest, WarFleetsAndBlockadesAreTheComputers) {
    // The league's war fleet (its own convoy, hunting) attacks a pirate;
    // the pirates' prisoners of the fleet's owner flee.
    const uint16_t f0 = AtSea(kHuman, 1000, 1000, 300), prisoner = AtSea(255, 1000, 1000, 0);
    const uint16_t fleet = ConvoyOf({f0, prisoner});
    S(prisoner).owner = 255;
    const uint16_t e = state.events.ScheduleIndex(state.world.tick + 5000);
    state.events.GetEvent(e)->type = EREIGNIS_KRIEGSFLOTTE;
    state.events.GetEvent(e)->SetU16At(league::kFleet, fleet);
    state.ships.GetConvoy(fleet)->event = e;
    const uint16_t pirate = AtSea(255, 990, 1000, 100);
    S(pirate).state = kShipPirate;
    const uint8_t slot = state.battles.NewSeaBattle();
    ASSERT_TRUE(StartBattle(state, state.battles, slot, f0, pirate));
    const CSeaBattle& b = Battle(slot);
    EXPECT_EQ(b.participantMerchant[0], CSeaBattle::kWarFleet);
    EXPECT_EQ(b.automatic[0], 1);
    EXPECT_EQ(b.unattended, 1);
    EXPECT_EQ(b.fleeFactor[1], 255);
    EXPECT_EQ(b.sideCount[0], 2);
    EXPECT_EQ(view.questions, 0);

    // A blockade fleet holding a town defends as the computer.
    const uint16_t raider = AtSea(kHuman, 2000, 1000, 100), b0 = AtSea(kRival, 2005, 1000, 100);
    const uint16_t blockade = ConvoyOf({b0});
    state.ships.GetConvoy(blockade)->state = kShipHoldingOff2;
    const uint8_t second = state.battles.NewSeaBattle();
    ASSERT_TRUE(StartBattle(state, state.battles, second, raider, b0));
    EXPECT_EQ(Battle(second).participantMerchant[1], CSeaBattle::kWarFleet);
    EXPECT_EQ(Battle(second).automatic[1], 1);
    EXPECT_EQ(Battle(second).fleeFactor[1], 1);
}

TEST_F(SeaBattleStartTest, TheAttackMessageNamesBothSides) {
    const uint16_t a = AtSea(kHuman, 1000, 1000, 100), t = AtSea(255, 990, 1000, 100);
    S(a).shipClass = 1;
    S(t).shipClass = 2;
    S(t).state = kShipPirate;
    Name(a, "Alba");
    Name(t, "Negra");
    ASSERT_TRUE(StartSeaBattle(state, a, t));
    EXPECT_EQ(view.question, std::string("\\c\\f3_Batalla naval:\n\n\\l\\f1_tu carabela \"Alba\" está atacando a la nao "
                                         "\"Negra\" de un pirata desconocido.\n"_cp));
    EXPECT_EQ(Battle().messageText, view.question);

    // Attacked by a merchant's convoy: the other form, his names.
    SetUp();
    const uint16_t c0 = AtSea(kComputer, 1000, 1000, 100), c1 = AtSea(kComputer, 1000, 1000, 100);
    ConvoyOf({c0, c1});
    const uint16_t mine = AtSea(kHuman, 990, 1000, 100);
    S(mine).shipClass = 3;
    Name(c0, "Lobo");
    Name(mine, "Santa Ana");
    ASSERT_TRUE(StartSeaBattle(state, c0, mine));
    const CMerchant& m = *state.world.GetMerchant(kComputer);
    EXPECT_EQ(view.question, "\\c\\f3_Batalla naval:\n\n\\l\\f1_el convoy \"Lobo\" de " +
                                 std::string(m.GetFirstName(state.names)) + " " +
                                 std::string(m.GetFamilyName(state.names)) +
                                 std::string(" está atacando a tu galeón \"Santa Ana\".\n"_cp));
}

TEST_F(SeaBattleStartTest, WitnessesRaiseTheChanceOfAReport) {
    const uint16_t a = AtSea(kComputer, 1000, 1000, 100), t = AtSea(kRival, 990, 1000, 100);
    S(a).hostile = 1;
    ASSERT_TRUE(StartSeaBattle(state, a, t));
    EXPECT_EQ(Battle().WitnessChance(), 0);
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::BattleWitnesses{0, 3}), kHostSlot));
    EXPECT_EQ(Battle().WitnessChance(), 142);
    EXPECT_EQ(Battle().OffenceLevel(), 2);
    // No battle there, or none at all.
    EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::BattleWitnesses{255, 3}), kHostSlot));
    EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::BattleWitnesses{1, 3}), kHostSlot));
    EXPECT_EQ(Battle().WitnessChance(), 142);

    // Pirates on both sides: nobody reports anything.
    const uint16_t p = AtSea(kComputer, 2000, 1000, 100), q = AtSea(kRival, 1990, 1000, 100);
    S(p).hostile = S(q).hostile = 1;
    ASSERT_TRUE(StartSeaBattle(state, p, q));
    EXPECT_EQ(Battle(1).pirateBits, 3);
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::BattleWitnesses{1, 3}), kHostSlot));
    EXPECT_EQ(Battle(1).WitnessChance(), 0);

    // The offence only ever rises.
    Battle().RaiseOffenceLevel(7);
    Battle().RaiseOffenceLevel(5);
    EXPECT_EQ(Battle().OffenceLevel(), 7);
    EXPECT_EQ(Battle().WitnessChance(), 142);
}

TEST_F(SeaBattleStartTest, TheAnswerBeginsTheBattle) {
    struct Case {
        const char* what;
        int32_t automatic;
        uint8_t unattended;
        int32_t timeMode;
    } cases[] = {{"the computer steers", 1, 1, 0}, {"he steers himself", 0, 0, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        const uint16_t a = AtSea(kHuman, 1000, 1000, 100), a2 = AtSea(kHuman, 1000, 1000, 100);
        ConvoyOf({a, a2});
        const uint16_t t = AtSea(kComputer, 990, 1000, 100);
        ASSERT_TRUE(StartSeaBattle(state, a, t));
        state.outbox.clear();
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[1] = kSecondHuman;

        // Nobody else answers for him, and a stranger has nothing to say.
        EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::BattleDecision{0, kHuman, k.automatic}), 1));
        EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::BattleDecision{0, kRival, k.automatic}), kHostSlot));
        EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::BattleDecision{1, kHuman, k.automatic}), kHostSlot));
        EXPECT_EQ(Battle().questionCountdown[0], 250);

        EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::BattleDecision{0, kHuman, k.automatic}), kHostSlot));
        const CSeaBattle& b = Battle();
        EXPECT_EQ(b.questionCountdown[0], 0);
        EXPECT_EQ(b.automatic[0], k.automatic);
        EXPECT_EQ(b.unattended, k.unattended);
        ASSERT_FALSE(state.outbox.empty());
        EXPECT_EQ(state.outbox.back(), CGameCommand(kSetTimeParams, -1, -1, k.timeMode, -1));
        // Begun: the rows stand and the sea has its rocks.
        EXPECT_NE(b.Actor(0)->motion.x, 0);
        EXPECT_GE(CountPlaced(b.rocks), 12);
        if (k.automatic) {
            EXPECT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);
            EXPECT_EQ(view.areas + view.tooltipsHidden, 0);
            continue;
        }
        // His ships hold their course and wait for his orders; his sea is
        // shown with its reefs and rocks.
        EXPECT_EQ(state.battles.shownBattle, 0);
        EXPECT_EQ(view.areas, 1);
        EXPECT_EQ(view.tooltipsHidden, 1) << "the chart's tooltip goes";
        EXPECT_EQ(view.rocks, CountPlaced(b.rocks));
        EXPECT_EQ(view.reefs, CountPlaced(b.reefs));
        for (uint16_t i = 0; i < b.sideCount[0]; ++i) {
            EXPECT_EQ(b.Actor(i)->target, CShipActor::kNoTarget);
            EXPECT_EQ(b.Actor(i)->motion.orderedHeading, b.Actor(i)->motion.Direction());
        }
    }
}

TEST_F(SeaBattleStartTest, AnAttackNeedsTwoShipsAtSeaAndTheAttackersPlayer) {
    state.slotMerchant.fill(kNoSlotMerchant);
    state.slotMerchant[1] = kHuman;
    const uint16_t mine = AtSea(kHuman, 1000, 1000, 100), mine2 = AtSea(kHuman, 1005, 1000, 100);
    const uint16_t theirs = AtSea(kComputer, 990, 1000, 100);
    const uint16_t inPort = AtSea(kComputer, 980, 1000, 100);
    state.ships.RemoveFromSeaList(inPort);
    S(inPort).state = kShipIdle;
    S(inPort).town = 0;
    struct Case {
        const char* what;
        int32_t attacker, target, slot;
    } refused[] = {
        {"another's attacker", theirs, mine, 1},  {"a ship in port", mine, inPort, 1},
        {"his own ship", mine, mine2, 1},         {"itself", mine, mine, 1},
        {"no ship", mine, 0xFFFF, 1},             {"a negative ship", -1, theirs, 1},
        {"a slot playing nobody", mine, theirs, 2},
    };
    for (const Case& k : refused)
        EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::AttackShip{k.attacker, k.target}), k.slot)) << k.what;
    EXPECT_TRUE(state.battles.IsIdle());

    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::AttackShip{mine, theirs}), 1));
    ASSERT_NE(state.battles.Battle(0), nullptr);
    EXPECT_EQ(S(mine).state, kShipInBattle);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, mine), 1);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, theirs), 1);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, mine2), 1);
}
