// Attacks on a town or a pirate settlement: the record and its block, the
// start from the place's buildings and ships, the starting rows, the ships
// that join, and the ships' way over the harbour's water.
#include "battles/BattleList.h"
#include "battles/BattleShot.h"
#include "battles/HarbourAttack.h"
#include "battles/HarbourAttackActor.h"
#include "battles/Direction.h"
#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "kit/ConvoyKit.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "rules/BattleCommands.h"
#include "rules/BattleContacts.h"
#include "rules/BuildingFires.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/PirateNest.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "battles/TownGuard.h"
#include "world/Town.h"
#include "world/WorldLimits.h"

#include "BattleFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

class HarbourAttackTest : public BattleFixture {
protected:
    // A new attack on town 0 by the convoy of `ship` (or the ship alone).
    CHarbourAttack& Attack(uint16_t ship) {
        const uint8_t slot = state.battles.NewHarbourAttack();
        EXPECT_NE(slot, CSeaBattleList::kNoBattle);
        auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        StartHarbourAttack(state, attack, ship, 0);
        return attack;
    }
    // The town's patrol ship of the computer merchant.
    uint16_t Patrol() {
        const uint16_t patrol = NewShip(kComputer, 1, {{0, 5}});
        state.world.GetTown(0)->hiredShip = patrol;
        return patrol;
    }
    // A ship of the owner at sea with one weapon of the type on each side.
    uint16_t Armed(uint8_t owner, uint8_t weapon = kBombard) {
        const uint16_t ship = ShipAtSea(state, owner, 500, 500);
        std::memset(S(ship).weapons, kSlotEmpty, sizeof S(ship).weapons);
        S(ship).weapons[0] = S(ship).weapons[2] = weapon;
        // Its strength follows from the weapons, as a loaded game finds it.
        S(ship).RecountCargo();
        return ship;
    }
    // The actor in the slot moved to an area point, heading that way.
    static CHarbourAttackActor& Put(CHarbourAttack& a, uint16_t slot, int32_t x, int32_t y, uint8_t direction) {
        auto& actor = static_cast<CHarbourAttackActor&>(*a.Actor(slot));
        actor.motion.Init(x, y, direction);
        actor.motion.heading = static_cast<uint16_t>(direction * 256 + 128);
        return actor;
    }
    // The gun moved to the point at the bearing and distance from the actor.
    static void GunAt(CHarbourAttack& a, int gun, const CShipActor& from, uint8_t bearing, int32_t distance) {
        HarbourGun& g = a.guns[static_cast<size_t>(gun)];
        g.x = static_cast<int16_t>(from.motion.WorldX() + int64_t{SineOf(bearing)} * distance / 65536);
        g.y = static_cast<int16_t>(from.motion.WorldY() - int64_t{CosineOf(bearing)} * distance / 65536);
    }
    static constexpr uint8_t kCatapult = 0, kBombard = 4;
};

} // namespace

TEST_F(HarbourAttackTest, TheBlockSavesLoadsAndSavesTheSameBytesAndRefusesAPlaceOrGunOutside) {
    const uint8_t slot = state.battles.Open(
        [](CSeaBattleList& list, uint8_t i) { return std::make_unique<CHarbourAttack>(list, i); });
    ASSERT_NE(slot, CSeaBattleList::kNoBattle);
    auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
    ASSERT_TRUE(attack.IsHarbourAttack());
    attack.questionCountdown[0] = 0;
    attack.participantCount = 2;
    attack.participantSide[1] = 1;
    attack.target = 0;
    attack.guns[0] = {CHarbourAttack::kGunStanding, 100, 200, 7, 9, 0, 33, 150000};
    attack.guns[2] = {CHarbourAttack::kGunStanding, 300, 400, 12, 3, 0, 0, 490000};
    ByteWriter w;
    state.battles.Save(w);
    EXPECT_EQ(w.Data().size(), state.battles.GetSaveSize());

    auto load = [&](const std::vector<uint8_t>& bytes, std::string* error) {
        CSeaBattleList loaded;
        ByteReader r(bytes);
        const bool ok = loaded.Load(r, kSaveVersion, 10, error);
        ByteWriter again;
        if (ok) {
            loaded.Save(again);
            EXPECT_TRUE(loaded.Battle(0)->IsHarbourAttack());
            EXPECT_EQ(static_cast<const CHarbourAttack*>(loaded.Battle(0))->rebuildPending, 1);
        }
        return again.Take();
    };
    std::string error;
    EXPECT_EQ(load(w.Data(), &error), w.Data()) << error;

    // The attack's bytes follow the count and the kind byte.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"a place that is neither town nor settlement", 2, kMaxTowns},
        {"a standing gun's column beyond the harbour", 2 + 1 + 4, CHarbourAttack::kMostGunColumn + 1},
        {"a standing gun's row beyond the harbour", 2 + 1 + 5 + 7 * 2, CHarbourAttack::kMostGunRow + 1},
        {"a gun of negative strength", 2 + 1 + 3 + 7, 0x80},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = w.Data();
        bytes[c.at] = c.value;
        std::string why;
        CSeaBattleList loaded;
        ByteReader r(bytes);
        EXPECT_FALSE(loaded.Load(r, kSaveVersion, 10, &why)) << c.what;
        EXPECT_NE(why.find("town"), std::string::npos) << c.what;
    }
    // A settlement's place and an empty gun's cell load.
    std::vector<uint8_t> nest = w.Data();
    nest[2] = CHarbourAttack::kLastNestPlace;
    nest[2 + 1 + 7 + 4] = 255;
    EXPECT_FALSE(load(nest, &error).empty()) << error;
}

TEST_F(HarbourAttackTest, TheStartTakesTheFirstFourFinishedGunsThePatrolShipAndMarksTheTown) {
    DefenceBuilding('0', 10, 20);
    DefenceBuilding('1', 11, 21);
    DefenceBuilding('0', 12, 22, 3); // still being built
    DefenceBuilding('7', 13, 23);    // no gun
    DefenceBuilding('1', 14, 24);
    DefenceBuilding('0', 15, 25);
    DefenceBuilding('1', 16, 26); // a fifth gun
    const uint16_t patrol = Patrol();
    const uint16_t pirate = ShipAtSea(state, kPirateOwner, 500, 500);
    state.world.tick = 777;
    CHarbourAttack& a = Attack(pirate);

    struct Gun {
        uint8_t column, row;
        int32_t value;
    } const expected[] = {{10, 20, 196000}, {11, 21, 490000}, {14, 24, 490000}, {15, 25, 196000}};
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const HarbourGun& gun = a.guns[static_cast<size_t>(g)];
        EXPECT_EQ(gun.level, CHarbourAttack::kGunStanding);
        EXPECT_EQ(gun.column, expected[g].column);
        EXPECT_EQ(gun.row, expected[g].row);
        EXPECT_EQ(gun.value, expected[g].value);
        EXPECT_EQ(gun.x, ((expected[g].row & 1) + 1 + expected[g].column * 2) * 17);
        EXPECT_EQ(gun.y, expected[g].row * 17 - 34);
        EXPECT_EQ(a.BoxKind(gun.box), kBoxGun);
        EXPECT_EQ(a.Bounds(gun.box).left, gun.x - 34);
        EXPECT_EQ(a.Bounds(gun.box).bottom, gun.y + 34);
    }
    EXPECT_EQ(a.pirateBits, 1);
    EXPECT_EQ(a.witness, 0x34C8);
    EXPECT_NE(state.world.GetTown(0)->situation & TownSituation::kPirateAttack, 0u);
    EXPECT_EQ(a.finished, 0);
    EXPECT_EQ(a.unattended, 1);
    ASSERT_EQ(a.sideCount[0], 1);
    ASSERT_EQ(a.sideCount[1], 1);
    EXPECT_EQ(a.participantMerchant[1], kComputer);
    EXPECT_EQ(a.Actor(a.side1Head)->motion.ship, patrol);
    EXPECT_NE(dynamic_cast<CHarbourAttackActor*>(a.Actor(0)), nullptr);
    EXPECT_EQ(S(patrol).convoy, a.convoy[1]);
    EXPECT_EQ(state.world.GetTown(0)->hiredShip, 0xFFFF);

    // The generator was seeded from the place, both owners, the ship and
    // the tick: the wind is its first two draws.
    battle->randomState = 0 + kPirateOwner + pirate + kComputer + 777;
    DrawBattleWind(state.ships, *battle);
    EXPECT_EQ(a.windDirection, battle->windDirection);
    EXPECT_EQ(a.windStrength, battle->windStrength);
}

TEST_F(HarbourAttackTest, AnAttackWithNobodyToFightOrNothingToFightWithEndsAtOnce) {
    // No patrol ship and no gun: the place is taken.
    const uint16_t pirate = ShipAtSea(state, kPirateOwner, 500, 500);
    CHarbourAttack& undefended = Attack(pirate);
    EXPECT_EQ(undefended.finished, 1);
    EXPECT_EQ(undefended.lastLeavingKind, 3);
    EXPECT_EQ(undefended.actorCount, 0);
    EXPECT_EQ(state.world.GetTown(0)->situation & TownSituation::kPirateAttack, 0u);

    // A ship whose convoy holds none of its owner's ships: the captain
    // refuses.
    DefenceBuilding('0', 10, 20);
    const uint16_t other = ShipAtSea(state, kComputer, 500, 500);
    const uint16_t c = ConvoyOfShips(state.ships, {other}, 0);
    const uint16_t lonely = ShipAtSea(state, kPirateOwner, 500, 500);
    S(lonely).convoy = c;
    CHarbourAttack& refused = Attack(lonely);
    EXPECT_EQ(refused.finished, 1);
    EXPECT_EQ(refused.lastLeavingKind, 3);
    EXPECT_EQ(refused.actorCount, 0);

    // Through the list, an attack that ended at once is freed with its
    // results: the town keeps no mark.
    const uint8_t slot = state.battles.NewHarbourAttack();
    EXPECT_TRUE(StartHarbourAttack(state, state.battles, slot, lonely, 0));
    EXPECT_EQ(state.battles.Battle(slot), nullptr);
}

TEST_F(HarbourAttackTest, TheEndClearsTheTownsMarkOnceNoAttackOnItRuns) {
    DefenceBuilding('0', 10, 20);
    const uint16_t first = ShipAtSea(state, kPirateOwner, 500, 500);
    const uint16_t second = ShipAtSea(state, kComputer, 500, 500);
    CHarbourAttack& a = Attack(first);
    CHarbourAttack& b = Attack(second);
    const uint32_t& situation = state.world.GetTown(0)->situation;
    ASSERT_NE(situation & TownSituation::kPirateAttack, 0u);
    a.finished = 1;
    a.questionCountdown[0] = 0;
    EndBattle(state, state.battles, static_cast<uint8_t>(a.battleIndex));
    EXPECT_NE(situation & TownSituation::kPirateAttack, 0u) << "another attack on the town runs";
    EndBattle(state, state.battles, static_cast<uint8_t>(b.battleIndex));
    EXPECT_EQ(situation & TownSituation::kPirateAttack, 0u);
    EXPECT_TRUE(state.battles.IsIdle());
}

TEST_F(HarbourAttackTest, TheLocalAttackerIsAskedOrHandsTheAttackToTheComputer) {
    state.seat.localMerchant = kPerson;
    DefenceBuilding('0', 10, 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> classes; // the convoy's ships, the attacker first
        bool otherBattleShown;
        const char* phrase;
    } const cases[] = {
        {"a nao alone", {2}, false, "tu nao \"Nao\" "},
        {"a convoy", {2, 0}, false, "tu convoy \"Nao\" "},
        {"while another battle shows", {1}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.outbox.clear();
        state.battles.shownBattle = c.otherBattleShown ? 200 : CSeaBattleList::kNoBattle;
        state.battles.parchmentBusy = 0;
        std::vector<uint16_t> ships;
        for (uint8_t cls : c.classes) {
            ships.push_back(ShipAtSea(state, kPerson, 500, 500));
            S(ships.back()).shipClass = cls;
        }
        CShip* lead = state.ships.GetShip(ships[0]);
        ASSERT_NE(lead, nullptr);
        std::snprintf(lead->name, sizeof lead->name, "%s", "Nao");
        if (ships.size() > 1) ConvoyOfShips(state.ships, {ships[0], ships[1]}, 0);
        CHarbourAttack& a = Attack(ships[0]);
        EXPECT_EQ(a.automatic[0], 0);
        EXPECT_EQ(a.unattended, 0);
        if (c.phrase) {
            EXPECT_EQ(a.messageShown, 1);
            EXPECT_EQ(a.questionCountdown[0], CSeaBattle::kQuestionSteps);
            EXPECT_NE(a.messageText.find("Ataque sobre la ciudad"), std::string::npos) << a.messageText;
            EXPECT_NE(a.messageText.find(c.phrase), std::string::npos) << a.messageText;
            EXPECT_TRUE(state.outbox.empty());
        } else {
            EXPECT_EQ(a.messageShown, 0);
            EXPECT_EQ(a.questionCountdown[0], CSeaBattle::kNeverAsked);
            ASSERT_EQ(state.outbox.size(), 1u);
            EXPECT_EQ(state.outbox[0], ToCommand(cmd::BattleDecision{a.battleIndex, kPerson, 1}));
        }
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }
}

TEST_F(HarbourAttackTest, TheRowsMeetOnTheDiagonalWithoutOffsetsAndJoinersEnterClearOfOthers) {
    DefenceBuilding('0', 10, 20);
    const uint16_t patrol = Patrol();
    std::vector<uint16_t> pirates;
    for (int i = 0; i < 5; ++i) pirates.push_back(ShipAtSea(state, kPirateOwner, 500, 500));
    ConvoyOfShips(state.ships, {pirates[0], pirates[1], pirates[2], pirates[3], pirates[4]}, 0);
    for (uint16_t p : pirates) S(p).heading = 9;
    CHarbourAttack& a = Attack(pirates[0]);
    ASSERT_EQ(a.sideCount[0], 5);
    // Offsets (0, 0): the fleets meet at (2176, 2881) along (181, 181) / 256,
    // side 0 in rows of 3 (then 2) at 300 and 500 out, side 1 300 in.
    auto outward = [](const CShipActor& actor) {
        return ((actor.motion.WorldX() - 2176) * 181 + (actor.motion.WorldY() - 2881) * 181) / 256;
    };
    for (uint16_t slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_NEAR(outward(*a.Actor(slot)), slot < 3 ? 300 : 500, 70);
        EXPECT_EQ(a.Actor(slot)->motion.Direction(), (9 - 5) * 16);
    }
    EXPECT_NEAR(outward(*a.Actor(a.side1Head)), -300, 70);
    EXPECT_EQ(a.Actor(a.side1Head)->motion.ship, patrol);

    // A ship of the attacker joins: its entry point on the north edge is
    // taken by an earlier ship's vicinity at 2176, 2226, 2126 and 2276.
    a.PlaceActorBoxes(0, 2500, 20, 0);
    const uint16_t joiner = ShipAtSea(state, kPirateOwner, 500, 500);
    AddHarbourAttackShips(state, a, joiner);
    ASSERT_EQ(a.sideCount[0], 6);
    ASSERT_EQ(a.actors.size(), 7u);
    EXPECT_EQ(a.listHead, 6) << "joiners lead their side's list";
    EXPECT_EQ(a.nextLinks[6], 0);
    EXPECT_EQ(a.previousLinks[0], 6);
    const CShipActor& j = *a.Actor(6);
    EXPECT_EQ(j.motion.ship, joiner);
    EXPECT_EQ(j.motion.WorldX(), 2076);
    EXPECT_EQ(j.motion.WorldY(), 20);
    EXPECT_EQ(j.motion.Direction(), 128);

    // The attack with its joiner saves, loads and saves alike.
    ByteWriter w;
    state.battles.Save(w);
    CSeaBattleList loaded;
    ByteReader r(w.Data());
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount(), &error)) << error;
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), w.Data());
}

TEST_F(HarbourAttackTest, ARaiderAtTheTownJoinsItsOwnersAttackOrStartsOne) {
    DefenceBuilding('0', 10, 20);
    const uint16_t first = ShipAtSea(state, kPirateOwner, 500, 500);
    const uint16_t second = ShipAtSea(state, kPirateOwner, 500, 500);
    const uint16_t other = ShipAtSea(state, kComputer, 500, 500);
    JoinHarbourAttack(state, first, 0, 0);
    const uint8_t slot = state.battles.FindHarbourAttack(0, kPirateOwner);
    ASSERT_NE(slot, CSeaBattleList::kNoBattle);
    JoinHarbourAttack(state, second, 0, 0);
    EXPECT_EQ(state.battles.Battle(slot)->sideCount[0], 2);
    EXPECT_EQ(state.battles.FindHarbourAttack(0, kComputer), CSeaBattleList::kNoBattle);
    JoinHarbourAttack(state, other, 0, 0);
    const uint8_t secondAttack = state.battles.FindHarbourAttack(0, kComputer);
    ASSERT_NE(secondAttack, CSeaBattleList::kNoBattle);
    EXPECT_NE(secondAttack, slot);
    EXPECT_EQ(state.battles.Battle(secondAttack)->sideCount[0], 1);
}

TEST_F(HarbourAttackTest, TheDistanceGridCountsStepsOverWaterFromTheGoalsWaterCell) {
    const uint8_t slot = state.battles.NewHarbourAttack();
    auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
    // A land column at x = 20 that the water beyond never reaches, a closed
    // pool at the corner, and land at the goal's own cell (the way round it
    // costs 8 to (11, 11)).
    for (int r = 0; r < 64; ++r) attack.passable[20][static_cast<size_t>(r)] = 0;
    attack.passable[10][10] = 0;
    for (int c : {60, 61, 62})
        for (int r : {60, 61, 62}) attack.passable[static_cast<size_t>(c)][static_cast<size_t>(r)] = c == 61 && r == 61;
    int column = 0, row = 0;
    CHarbourAttack::PointToCell(4352, 3842, &column, &row);
    EXPECT_EQ(column, 63);
    EXPECT_EQ(row, 63);
    CHarbourAttack::PointToCell(-5, 0, &column, &row);
    EXPECT_EQ(column, 63) << "a point left of the area lies in no near cell";

    CHarbourAttackActor actor(state.ships, NewShip(kPerson, 1), &attack, 0, 0);
    // The goal's point lies in cell (10, 10), which is land: the nearest
    // water, looked for row by row from the top, is (9, 9).
    actor.BuildDistanceGrid(attack, 10 * 68 + 10, 10 * 61 + 10);
    EXPECT_EQ(actor.gridColumn, 9);
    EXPECT_EQ(actor.gridRow, 9);
    struct Cell {
        int column, row;
        uint8_t value;
    } const cells[] = {
        {9, 9, 1}, {9, 10, 3}, {10, 9, 3}, {8, 8, 4}, {11, 11, 8}, {10, 10, 0},
        {20, 5, 0}, {61, 61, CHarbourAttackActor::kUnreached}, {19, 9, 21}, {21, 9, CHarbourAttackActor::kUnreached},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(actor.distance[static_cast<size_t>(c.column)][static_cast<size_t>(c.row)], c.value)
            << c.column << ", " << c.row;

    // A corner cell whose neighbours are land finds water inside the grid.
    for (int c : {0, 1})
        for (int r : {0, 1}) attack.passable[static_cast<size_t>(c)][static_cast<size_t>(r)] = 0;
    column = row = 0;
    CHarbourAttackActor::FindWaterCell(attack, &column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
}

TEST_F(HarbourAttackTest, AttackersDrawGunsByTheirValueAndTakeTheFirstStandingOne) {
    DefenceBuilding('0', 10, 20);
    DefenceBuilding('0', 12, 22);
    const uint16_t pirate = Armed(kPirateOwner);
    CHarbourAttack& a = Attack(pirate);
    ASSERT_EQ(a.sideCount[1], 0);
    CShipActor& actor = *a.Actor(0);
    actor.retargetCountdown = 0;
    // Two guns of 196000 weigh 66 each: every draw of 1..132 falls into the
    // guns' share, which takes gun 0 whatever the draw.
    for (uint32_t seed : {1u, 77u, 0x12345678u, 0xFFFFFFFFu}) {
        a.randomState = seed;
        ChooseTarget(state, actor);
        EXPECT_EQ(actor.target, CHarbourAttack::TargetOfGun(0)) << seed;
    }
    // A gun shot to pieces is dropped at the ship's next step and the next
    // one chosen; with none left the ship has no target.
    DamageHarbourGun(state, a, 0, 196000);
    EXPECT_EQ(a.guns[0].x, -1);
    EXPECT_FALSE(a.IsBoxUsed(a.guns[0].box));
    EXPECT_EQ(a.lastLeavingKind, 1);
    ActorStep(state, actor, a.windDirection);
    EXPECT_EQ(actor.target, CHarbourAttack::TargetOfGun(1));
    DamageHarbourGun(state, a, 1, 100000);
    EXPECT_EQ(a.guns[1].value, 96000) << "a gun not used up only loses value";
    DamageHarbourGun(state, a, 1, 96000);
    ActorStep(state, actor, a.windDirection);
    EXPECT_EQ(actor.target, CShipActor::kNoTarget);
}

TEST_F(HarbourAttackTest, BroadsidesHitAGunOnTheBeamWithinReachAndAPersonsShipOnlyTheOrderedOne) {
    for (int g = 0; g < 3; ++g) DefenceBuilding('0', static_cast<uint8_t>(10 + g), 20);
    struct Case {
        const char* what;
        uint8_t weapon;
        bool person;     // steered by a person who ordered gun 2 attacked
        uint8_t bearing; // of gun 2 from the heading; gun 0 lies at 64, 300 away
        int32_t distance;
        bool gun0Hit, gun2Hit;
    } const cases[] = {
        {"port within reach", kCatapult, false, 192, 470, true, true},
        {"close-range guns reach a gun as far", kBombard, false, 184, 478, true, true},
        {"beyond reach", kCatapult, false, 192, 483, true, false},
        {"off the beam", kCatapult, false, 176, 300, true, false},
        {"ordered: port edge of the sector", kCatapult, true, 200, 300, false, true},
        {"ordered: starboard edge of the sector", kCatapult, true, 56, 300, false, true},
        {"ordered: off the beam", kCatapult, true, 183, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t pirate = Armed(kPirateOwner, c.weapon);
        CHarbourAttack& a = Attack(pirate);
        ASSERT_EQ(a.unattended, 1);
        a.automatic[0] = c.person ? 0 : 1;
        CHarbourAttackActor& actor = Put(a, 0, 2000, 2000, 0);
        actor.target = c.person ? CHarbourAttack::TargetOfGun(2) : CShipActor::kNoTarget;
        GunAt(a, 0, actor, 64, 300);
        GunAt(a, 1, actor, 128, 2000);
        GunAt(a, 2, actor, c.bearing, c.distance);
        FireBroadsides(state, actor, false);
        EXPECT_EQ(a.guns[0].value < CHarbourAttack::kBombardValue, c.gun0Hit);
        EXPECT_EQ(a.guns[1].value, CHarbourAttack::kBombardValue);
        EXPECT_EQ(a.guns[2].value < CHarbourAttack::kBombardValue, c.gun2Hit);
        EXPECT_EQ(a.volleyCounters[0], int{c.gun0Hit} + int{c.gun2Hit});
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }
}

TEST_F(HarbourAttackTest, ACrewlessShipSailsAndFiresAndOneAcrossTheHarboursEdgeIsGone) {
    DefenceBuilding('0', 10, 20);
    const uint16_t pirate = Armed(kPirateOwner, kCatapult);
    S(pirate).crew = 0;
    CHarbourAttack& a = Attack(pirate);
    CHarbourAttackActor& actor = Put(a, 0, 2000, 2000, 0);
    actor.retargetCountdown = 0;
    GunAt(a, 0, actor, 64, 400);
    actor.motion.speed = 1 << 16;
    const int32_t y = actor.motion.y;
    // The first step chooses the gun, the next fires at it.
    for (int step = 0; step < 2; ++step) ActorStep(state, actor, a.windDirection);
    EXPECT_EQ(actor.target, CHarbourAttack::TargetOfGun(0));
    EXPECT_NE(actor.motion.y, y) << "a ship without hands still sails";
    EXPECT_LT(a.guns[0].value, CHarbourAttack::kBombardValue) << "and fires";
    EXPECT_EQ(actor.flags & kActorNotFighting, 0);

    for (int32_t x : {4342, 4343}) {
        Put(a, 0, x, 2000, 0).flags = 0;
        a.lastLeavingKind = 9;
        ActorStep(state, actor, a.windDirection);
        EXPECT_EQ((actor.flags & kActorGone) != 0, x > 4342) << x;
        EXPECT_EQ(a.lastLeavingKind, x > 4342 ? 0 : 9) << x;
    }
}

TEST_F(HarbourAttackTest, AWeakDefenderRegroupsAtItsSideUntilNearOrUntilTheGunsAreGone) {
    DefenceBuilding('0', 10, 20);
    const uint16_t patrol = Patrol();
    S(patrol).strength = 0;
    const uint16_t pirate = Armed(kPirateOwner);
    CHarbourAttack& a = Attack(pirate);
    CHarbourAttackActor& defender = Put(a, a.side1Head, 1700, 2000, 64);
    a.sideTotals[0].firePower = 5000;
    a.sideTotals[1].firePower = 5000;
    a.sideCentreX[1] = 2000;
    a.sideCentreY[1] = 2000;
    struct Case {
        int32_t x;
        bool regroups;
    } const cases[] = {{1700, true}, {1799, true}, {1800, false}, {2000, false}};
    for (const Case& c : cases) {
        Put(a, a.side1Head, c.x, 2000, 64).retargetCountdown = 0;
        ActorStep(state, defender, a.windDirection);
        EXPECT_EQ((defender.flags & kActorFleeing) != 0, c.regroups) << c.x;
        if (c.regroups) {
            EXPECT_GT(defender.motion.goalX, c.x) << "it sails toward its side";
        }
    }
    // With the guns destroyed there is nothing to regroup at.
    DamageHarbourGun(state, a, 0, CHarbourAttack::kBombardValue);
    Put(a, a.side1Head, 1700, 2000, 64).retargetCountdown = 0;
    ActorStep(state, defender, a.windDirection);
    EXPECT_EQ(defender.flags & kActorFleeing, 0);
}

TEST_F(HarbourAttackTest, GridCoursesShunLandAndEveryWayThatDoesNotLeadDownhill) {
    DefenceBuilding('0', 10, 20);
    CHarbourAttack& a = Attack(Armed(kPirateOwner));
    // The ship in cell (30, 30), land in the cell east of it, the goal far
    // west of it.
    a.passable[31][30] = 0;
    const int32_t x = 30 * 68 + 30, y = 30 * 61 + 30;
    CHarbourAttackActor& actor = Put(a, 0, x, y, 0);
    actor.motion.goalX = static_cast<int16_t>(x - 1000);
    actor.motion.goalY = static_cast<int16_t>(y);
    actor.motion.blockedCourses.fill(0);
    MarkGridCourses(a, actor);
    const auto& blocked = actor.motion.blockedCourses;
    EXPECT_NE(actor.gridColumn, CHarbourAttackActor::kNoCell);
    EXPECT_EQ(blocked[64], 192) << "land east";
    EXPECT_EQ(blocked[64 - 31], 192);
    EXPECT_EQ(blocked[192], 0) << "the way west leads to the goal";
    EXPECT_GE(blocked[0], 64) << "north leads away from it";
    EXPECT_GE(blocked[128], 64);
    // A fleeing ship only shuns the land.
    actor.flags |= kActorFleeing;
    actor.motion.blockedCourses.fill(0);
    MarkGridCourses(a, actor);
    EXPECT_EQ(blocked[64], 192);
    EXPECT_EQ(blocked[0], 0);
}

TEST_F(HarbourAttackTest, AnUnattendedAttackGoesOnAlikeAfterALoadThatRebuildsOnlyTheStandingGuns) {
    DefenceBuilding('0', 10, 20);
    DefenceBuilding('1', 14, 24);
    Patrol();
    const uint16_t lead = Armed(kPirateOwner), second = Armed(kPirateOwner, kCatapult);
    ConvoyOfShips(state.ships, {lead, second}, 0);
    CHarbourAttack& a = Attack(lead);
    ASSERT_EQ(a.unattended, 1);
    const uint8_t slot = static_cast<uint8_t>(a.battleIndex);
    // A command's steps stand for 16 battle steps each while nobody watches.
    auto run = [slot](CGameState& s, int commands) {
        for (int i = 0; i < commands; ++i)
            if (CSeaBattle* b = s.battles.Battle(slot)) StepBattle(s, *b, 160);
    };
    run(state, 5);
    ASSERT_EQ(state.battles.Battle(slot), &a);
    DamageHarbourGun(state, a, 1, CHarbourAttack::kCannonValue);
    const HarbourGun standing = a.guns[0];
    ASSERT_GT(standing.value, 0);

    std::unique_ptr<CGameState> loaded = ReloadedGame(state);
    ASSERT_TRUE(loaded);
    auto& again = static_cast<CHarbourAttack&>(*loaded->battles.Battle(slot));
    EXPECT_EQ(again.rebuildPending, 1);
    StepBattle(*loaded, again, 0);
    EXPECT_EQ(again.rebuildPending, 0);
    EXPECT_EQ(again.guns[0].x, standing.x);
    EXPECT_EQ(again.guns[0].y, standing.y);
    EXPECT_EQ(again.BoxKind(again.guns[0].box), kBoxGun);
    EXPECT_EQ(again.guns[1].box, 0xFFFF) << "a destroyed gun gets no box again";

    run(state, 40);
    run(*loaded, 40);
    EXPECT_EQ(HashState(*loaded), HashState(state));
    // On to the end, its loot, letters and reports: still one game.
    run(state, 400);
    run(*loaded, 400);
    EXPECT_EQ(state.battles.Battle(slot), nullptr) << "the attack was decided and closed";
    EXPECT_EQ(HashState(*loaded), HashState(state));
}

TEST_F(HarbourAttackTest, AWatchingDefenderWhoseShipsAreOutHandsTheTownToTheComputerByCommand) {
    DefenceBuilding('0', 10, 20);
    DefenceBuilding('1', 14, 24);
    struct Case {
        const char* what;
        uint8_t local; // the merchant of this machine
        bool watches;  // the defender's view stays open, then lets go
    } const cases[] = {
        {"on the defender's machine", kPerson, true},
        {"on another machine", kComputer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.seat.localMerchant = c.local;
        // The town's patrol ship is the person's.
        state.world.GetTown(0)->hiredShip = NewShip(kPerson, 1, {{0, 5}});
        CHarbourAttack& a = Attack(Armed(kPirateOwner));
        const uint8_t slot = static_cast<uint8_t>(a.battleIndex);
        ASSERT_EQ(a.participantMerchant[1], kPerson);
        // The defender steers and watches; his patrol ship has sailed away.
        a.questionCountdown.fill(0);
        a.automatic[1] = 0;
        a.unattended = 0;
        a.messageShown = a.messagePending = 0;
        state.battles.parchmentBusy = 0;
        state.battles.shownBattle = c.watches ? slot : CSeaBattleList::kNoBattle;
        Put(a, a.listHead, 2176, 1921, 0);
        a.Actor(a.side1Head)->flags |= kActorGone;
        a.lastLeavingKind = 0;
        a.lastLeavingActor = a.side1Head;
        state.outbox.clear();

        StepBattle(state, a, 1);
        EXPECT_EQ(a.surrenderDelay, c.watches ? 250 : 0);
        EXPECT_EQ(a.lastLeavingKind, 1) << "the game's mark, alike on every machine";
        EXPECT_EQ(a.messageText.find("Has huido en tu barco patrulla") != std::string::npos, c.watches) << a.messageText;
        if (!c.watches) {
            state.battles.DeleteBattle(slot);
            continue;
        }
        // Five steps a command: the view stays open for 250 steps, then the
        // step asks for the computer, and the command makes it so.
        const cmd::BattleDecision handOver{a.battleIndex, kPerson, 1};
        for (int i = 1; i <= 50; ++i) {
            ASSERT_EQ(state.battles.Battle(slot), &a) << "the attack ended at step " << i * 5;
            EXPECT_TRUE(state.outbox.empty()) << "step " << i * 5;
            StepBattle(state, a, 5);
        }
        EXPECT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);
        ASSERT_FALSE(state.outbox.empty());
        EXPECT_EQ(state.outbox.back(), ToCommand(handOver));
        ExecuteCommand(state, state.outbox.back());
        EXPECT_EQ(a.automatic[1], 1);
        EXPECT_EQ(a.unattended, 1);
        state.battles.DeleteBattle(slot);
    }
}

// The harbour's land comes from the place's building grid, whose rows are
// the view's columns: a land tile closes the passability cell under its
// centre, a quay's or a gun's cells over the water stay open, and a ship's
// point on the tile is on land. A settlement's offsets follow from where its
// land lies. A destroyed gun sets its own building on fire.
TEST_F(HarbourAttackTest, ThePlacesLandClosesItsCellsAndAGunBurnsItsOwnBuilding) {
    struct Case {
        const char* what;
        uint8_t place;
        int32_t offsetX, offsetY;
    } const cases[] = {
        {"a town", 0, 0, 0},
        // One closed cell at column 2, row 1: 2 + 2 - 63 and 2 * (1 + 1) - 126.
        {"a settlement", CHarbourAttack::kLastNestPlace, -59, -122},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTownGrid land;
        land.Resize(10, 20);
        for (auto& cell : land.cells) cell = grid::kWater;
        land.SetCell(4, 6, grid::kFree);
        land.SetCell(5, 7, grid::kOccupied | 14); // a quay built over the water
        // The other ground codes of water, under the marks of the high bits.
        land.SetCell(7, 12, 6);
        land.SetCell(8, 15, grid::kMark | grid::kSideCell);
        if (c.place < kMaxTowns) {
            state.world.GetTown(0)->grid = land;
        } else {
            state.ships.MakeNest(0).grid = std::make_unique<CTownGrid>(land);
        }
        const uint8_t slot = state.battles.Open(
            [](CSeaBattleList& list, uint8_t i) { return std::make_unique<CHarbourAttack>(list, i); });
        auto& a = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        a.target = c.place;
        BuildPassabilityGrid(state, a);
        EXPECT_EQ(a.mapOffsetX, c.offsetX);
        EXPECT_EQ(a.mapOffsetY, c.offsetY);
        EXPECT_EQ(a.BoxKind(a.areaBox), kBoxHarbourArea);
        // View tile (4, 6): anchor (153, 76), area (153, 117).
        int closed = 0;
        for (int col = 0; col < 64; ++col)
            for (int row = 0; row < 64; ++row) closed += !a.IsWaterCell(col, row);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(a.IsWaterCell(2, 1));
        EXPECT_TRUE(IsHarbourLand(state, a, 153, 76));
        EXPECT_FALSE(IsHarbourLand(state, a, 153 + 34, 76)) << "the water beside it";
        EXPECT_FALSE(IsHarbourLand(state, a, 6 * 34, 3 * 22 + 21)) << "the quay's tile (5, 7)";
        EXPECT_FALSE(IsHarbourLand(state, a, 2000, 1000)) << "beyond the grid";
        state.battles.DeleteBattle(slot);
    }

    // The gun's building: first byte 10 (the view's column), second 20. Its
    // fire is due at once; with several players on one tick's queue it
    // catches before the step goes on, so no machine's turn sees it whole.
    for (const bool severalPlayers : {true, false}) {
        SCOPED_TRACE(severalPlayers ? "several players" : "one player");
        state.seat.severalPlayers = severalPlayers;
        CTown& town = *state.world.GetTown(0);
        town.defenceHead = town.fireHead = kNoBuilding;
        const uint16_t item = DefenceBuilding('0', 10, 20);
        const uint16_t pirate = ShipAtSea(state, kPirateOwner, 500, 500);
        CHarbourAttack& a = Attack(pirate);
        ASSERT_EQ(a.guns[0].value, CHarbourAttack::kBombardValue);
        DamageHarbourGun(state, a, 0, CHarbourAttack::kBombardValue);
        const CTownBuilding& b = town.buildings[item];
        bool due = false;
        state.events.WalkPending([&](uint16_t, const CEvent& ev) {
            due = ev.type == EREIGNIS_TURMFEUER && ev.U16At(fire::kRow) == b.row && ev.U16At(fire::kCol) == b.col &&
                  ev.U8At(fire::kFirstRun) == 1;
            return due;
        });
        EXPECT_EQ(due, !severalPlayers) << "the fire waits for the tick's events";
        EXPECT_EQ(town.fireHead == item, severalPlayers) << "the gun's building burns at once";
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }
}

// A standing gun fires at the nearest attacker within its reach, with the
// power of level x 90 falling to nothing at 720 (a ball of 1 at the end of
// its reach), scaled for a person's ships by the difficulty; a defender in
// the line of fire behind the target, or not 80 nearer, hides it; then it
// reloads for 150 steps (16 a step unattended, where the hit lands at once).
TEST_F(HarbourAttackTest, AGunFiresAtTheNearestAttackerInReachThatNoDefenderCovers) {
    DefenceBuilding('0', 10, 20); // at (357, 306)
    struct Case {
        const char* what;
        uint8_t attacker;
        uint8_t difficulty;
        int32_t distance;
        int32_t defenderDistance; // on the same bearing; 0 none
        int32_t damage;           // 0 no shot
        bool personsPatrol = false; // a person defends the town, his ship far south of the gun
    } const cases[] = {
        {"at the end of its reach", kPirateOwner, 1, 720, 0, 1},
        {"beyond its reach", kPirateOwner, 1, 721, 0, 0},
        {"halfway", kPirateOwner, 1, 360, 0, 450 * 28},
        {"a person's ship, easiest", kPerson, 0, 360, 0, 495 * 28},
        {"a person's ship, hardest", kPerson, 2, 360, 0, 427 * 28},
        {"a defender behind the target", kPirateOwner, 1, 360, 500, 0},
        {"a defender 79 nearer", kPirateOwner, 1, 360, 281, 0},
        {"a defender well in front", kPirateOwner, 1, 360, 200, 450 * 28},
        {"a person's patrol, easiest", kPirateOwner, 0, 360, 0, 427 * 28, true},
        {"a person's patrol, hardest", kPirateOwner, 2, 360, 0, 495 * 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.settings.princeActivity = c.difficulty;
        if (c.defenderDistance) Patrol();
        if (c.personsPatrol) state.world.GetTown(0)->hiredShip = NewShip(kPerson, 1, {{0, 5}});
        const uint16_t ship = ShipAtSea(state, c.attacker, 500, 500);
        CHarbourAttack& a = Attack(ship);
        ASSERT_EQ(a.finished, 0);
        a.unattended = 0;
        const HarbourGun& gun = a.guns[0];
        Put(a, 0, gun.x + c.distance, gun.y, 0);
        if (c.defenderDistance) Put(a, a.side1Head, gun.x + c.defenderDistance, gun.y, 0);
        if (c.personsPatrol) {
            ASSERT_EQ(a.participantMerchant[1], kPerson);
            Put(a, a.side1Head, gun.x, gun.y + 600, 0);
        }
        FireHarbourGun(state, a, 0);
        const CBattleShot* shot = nullptr;
        for (const CBattleShot& s : a.shots)
            if (s.InFlight()) shot = &s;
        if (!c.damage) {
            EXPECT_EQ(shot, nullptr);
            EXPECT_EQ(gun.reload, 0);
        } else {
            ASSERT_NE(shot, nullptr);
            // A ball flies with one and a half times what it was given.
            EXPECT_EQ(shot->damage, c.damage * 3 / 2);
            EXPECT_EQ(shot->targetX, gun.x + c.distance);
            EXPECT_EQ(shot->shooter, CBattleShot::kNoShooter);
            EXPECT_EQ(gun.reload, 150);
            FireHarbourGun(state, a, 0);
            EXPECT_EQ(gun.reload, 149);
        }
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }

    // Unattended: the hit lands at once and the reload runs by sixteen.
    const uint16_t ship = ShipAtSea(state, kPirateOwner, 500, 500);
    CHarbourAttack& a = Attack(ship);
    ASSERT_EQ(a.unattended, 1);
    Put(a, 0, a.guns[0].x + 100, a.guns[0].y, 0);
    const int32_t hull = S(ship).hull;
    FireHarbourGun(state, a, 0);
    EXPECT_LT(S(ship).hull, hull);
    int shots = 1;
    for (int step = 0; step < 19; ++step) {
        const int32_t before = S(ship).hull;
        FireHarbourGun(state, a, 0);
        shots += S(ship).hull < before;
    }
    EXPECT_EQ(shots, 2) << "a shot every tenth unattended step";
}

// A ship's ball that crosses into the diamond around a gun damages it and is
// gone: the shooter's side counts the volley, and firing on a town's gun is
// an offence. A ball that passes inside the gun's box but beside the diamond
// flies on.
TEST_F(HarbourAttackTest, ABallIntoAGunsDiamondDamagesItAndAPassingOneFliesOn) {
    DefenceBuilding('0', 10, 20); // at (357, 306)
    struct Case {
        const char* what;
        int32_t fromX, fromY, toX, toY; // from the gun
        bool hits;
    } const cases[] = {
        {"straight at the gun", 300, 0, -100, 0, true},
        {"along the diamond's edge, 6 outside it", 240, -200, -160, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = Armed(kPirateOwner);
        CHarbourAttack& a = Attack(ship);
        a.unattended = 0;
        const HarbourGun& gun = a.guns[0];
        Put(a, 0, gun.x + c.fromX, gun.y + c.fromY, 192);
        const uint16_t slot = a.AllocShotSlot();
        ASSERT_TRUE(a.shots[slot].Launch(a, slot, static_cast<int16_t>(gun.x + c.toX), static_cast<int16_t>(gun.y + c.toY),
                                         gun.x + c.fromX, gun.y + c.fromY, 1000, 1, true, 0,
                                         CBattleShot::kShipLaunchHeight));
        const int32_t damage = a.shots[slot].damage;
        for (int step = 0; step < 1000 && a.ShotInFlight(slot); ++step) {
            a.shots[slot].Fly();
            UpdateBattleContacts(state, a);
        }
        if (c.hits) {
            EXPECT_EQ(gun.value, CHarbourAttack::kBombardValue - damage);
            EXPECT_EQ(a.volleyCounters[0], 1);
            EXPECT_EQ(a.OffenceLevel(), 14);
        } else {
            EXPECT_EQ(gun.value, CHarbourAttack::kBombardValue);
            EXPECT_EQ(a.volleyCounters[0], 0);
        }
        EXPECT_FALSE(a.ShotInFlight(slot)) << "the ball is gone, on the gun or at its aim";
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }
}

// The coast pushes a ship that touches land back to the water and slows it
// (by a sixty-fourth, a sixteenth unattended); out on open water nothing
// happens.
TEST_F(HarbourAttackTest, TheCoastPushesAShipOnLandBackToTheWaterAndSlowsIt) {
    // Land from the view's column 20 eastward (area x 680 on).
    CTownGrid& land = state.world.GetTown(0)->grid;
    land.Resize(40, 80);
    for (int r = 0; r < land.rows; ++r)
        for (int c = 0; c < land.cols; ++c) land.SetCell(r, c, r >= 20 ? grid::kFree : grid::kWater);
    DefenceBuilding('0', 30, 40);
    struct Case {
        const char* what;
        int32_t x;
        bool unattended;
        int32_t speedAfter; // from 6400
    } const cases[] = {
        {"bow on the shore", 676, false, 6300},
        {"bow on the shore, unattended", 676, true, 6000},
        {"out on the water", 300, false, 6400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = ShipAtSea(state, kPirateOwner, 500, 500);
        CHarbourAttack& a = Attack(ship);
        a.unattended = c.unattended ? 1 : 0;
        CHarbourAttackActor& actor = Put(a, 0, c.x, 700, 64);
        actor.motion.speed = 6400;
        PushOffLand(state, a, 0);
        EXPECT_EQ(actor.motion.speed, c.speedAfter);
        if (c.speedAfter < 6400) EXPECT_LT(actor.motion.WorldX(), c.x) << "pushed west, off the land";
        else EXPECT_EQ(actor.motion.WorldX(), c.x);
        state.battles.DeleteBattle(static_cast<uint8_t>(a.battleIndex));
    }
}

namespace {

// The letters of a list (a merchant, or kToGlobalList) in the list's order.
std::vector<CLetter> LettersOf(const CGameState& state, int list) {
    std::vector<CLetter> out;
    for (uint16_t i : state.letters.ListOf(list)) out.push_back(*state.letters.GetLetter(i));
    return out;
}

std::string TextOf(const CLetter& letter) {
    const auto block = letter.TextBlock();
    return std::string(block.begin(), block.end());
}

} // namespace

// A convoy of three attacks a town and fails: one ship sunk, one fled, one
// taken by the town's patrol ship, so fewer than half came through and the
// "fracaso total" texts stand; both sides read their report with the ship
// lists, the chronicle hears the patrol's owner won, the town's mark goes.
TEST_F(HarbourAttackTest, AFailedAttackReportsEachSidesShipsAndTellsTheChronicle) {
    const uint16_t patrol = NewShip(kPerson, 1, {{0, 5}});
    state.world.GetTown(0)->hiredShip = patrol;
    std::strcpy(S(patrol).name, "Vigia");
    const uint16_t ships[3] = {Armed(kComputer), Armed(kComputer), Armed(kComputer)};
    const char* names[3] = {"Uno", "Dos", "Tres"};
    for (int i = 0; i < 3; ++i) std::strcpy(S(ships[i]).name, names[i]);
    ConvoyOfShips(state.ships, {ships[0], ships[1], ships[2]}, 0);
    CHarbourAttack& attack = Attack(ships[0]);
    ASSERT_EQ(attack.participantMerchant[0], kComputer);
    ASSERT_EQ(attack.participantMerchant[1], kPerson);
    ASSERT_NE(state.world.GetTown(0)->situation & TownSituation::kPirateAttack, 0u);
    // Both merchants let the computer steer, and both keep their letters.
    attack.automatic[0] = attack.automatic[1] = 1;
    state.world.GetMerchant(kComputer)->computerFlags = 0;
    // Side 0's actors in list order: sunk, fled, taken by the patrol.
    std::vector<CShipActor*> side0;
    for (uint16_t i = attack.listHead, n = 0; i < attack.actors.size() && n < attack.actorCount; i = attack.nextLinks[i], ++n)
        if (CShipActor* a = attack.Actor(i); a && a->participantAtStart == 0) side0.push_back(a);
    ASSERT_EQ(side0.size(), 3u);
    side0[0]->flags = kActorSinking;
    side0[1]->flags |= kActorGone;
    side0[2]->participant = 1;
    S(static_cast<uint16_t>(side0[2]->motion.ship)).hull = S(static_cast<uint16_t>(side0[2]->motion.ship)).maxHull / 2;
    attack.lastLeavingKind = 1;
    attack.questionCountdown[0] = CSeaBattle::kTimedOut;
    const size_t chronicle = LettersOf(state, kToGlobalList).size();
    FinishHarbourAttack(state, attack, 1);

    EXPECT_EQ(state.world.GetTown(0)->situation & TownSituation::kPirateAttack, 0u);
    EXPECT_EQ(attack.finished, 1);
    EXPECT_EQ(attack.questionCountdown[0], attack.unattended ? 1 : 250);
    const std::string town(state.names.GetTownName(0));
    const auto report = [&](uint8_t merchant) {
        const std::vector<CLetter> letters = LettersOf(state, merchant);
        for (const CLetter& l : letters)
            if (l.type == BRIEFSINN_SEESCHLACHTTEXT) return TextOf(l);
        return std::string();
    };
    const std::string attackers = report(kComputer), defender = report(kPerson);
    const std::string taken = S(static_cast<uint16_t>(side0[2]->motion.ship)).name;
    EXPECT_EQ(attackers.substr(0, attackers.find('\n') + 1),
              std::string("\\l\\f1_¡Tu ataque a "_cp) + town + " ha sido un fracaso total! La ciudad estaba bien defendida.\n");
    EXPECT_NE(attackers.find(": hundido\n"), std::string::npos) << attackers;
    EXPECT_NE(attackers.find(": 100%, huido\n"), std::string::npos) << attackers;
    EXPECT_NE(attackers.find(taken + ": 50%, capturado\n"), std::string::npos) << attackers;
    EXPECT_EQ(attackers.find("Barcos capturados"), std::string::npos) << "side 0 took nothing";
    EXPECT_EQ(defender.substr(0, defender.find('\n') + 1),
              "\\l\\f1_Has derrotado a los agresores evitando el saqueo de la ciudad de " + town + ".\n");
    const size_t capturedList = defender.find("\n\\f0_Barcos capturados:\n\\f1_");
    ASSERT_NE(capturedList, std::string::npos) << defender;
    EXPECT_NE(defender.find(" " + taken + ": 50%\n", capturedList), std::string::npos) << defender;
    EXPECT_NE(defender.find("Vigia: 100%\n"), std::string::npos) << defender;
    const std::vector<CLetter> news = LettersOf(state, kToGlobalList);
    ASSERT_EQ(news.size(), chronicle + 1);
    const CLetter& repelled = news.front(); // the newest first
    const CMerchant& person = *state.world.GetMerchant(kPerson);
    EXPECT_EQ(repelled.type, BRIEFSINN_SEEBELAG_SIEG);
    EXPECT_EQ(repelled.key, 0);
    EXPECT_EQ(repelled.U8At(8), person.GetRankValue());
    EXPECT_EQ(repelled.U8At(9), person.GetHomeTownLevel());
    EXPECT_EQ(repelled.U8At(10), person.firstNameIndex);
    EXPECT_EQ(repelled.U8At(11), person.familyNameIndex);
    EXPECT_EQ(repelled.U8At(13), 0);
}

// A great convoy's report names every ship whole, however long the lists
// and the names grow: far beyond a parchment's two thousand characters.
TEST_F(HarbourAttackTest, AGreatConvoysReportListsEveryShipWhole) {
    DefenceBuilding('0', 10, 20);
    std::vector<uint16_t> ships;
    for (int i = 0; i < 48; ++i) {
        ships.push_back(Armed(kComputer));
        std::snprintf(S(ships.back()).name, sizeof S(ships.back()).name, "%02u Estrella del Mar Bravio Nor", unsigned(i) % 100u);
    }
    ConvoyOfShips(state.ships, ships, 0);
    CHarbourAttack& attack = Attack(ships[0]);
    ASSERT_EQ(attack.sideCount[0], ships.size());
    attack.automatic[0] = 1;
    state.world.GetMerchant(kComputer)->computerFlags = 0;
    attack.questionCountdown[0] = CSeaBattle::kTimedOut;
    FinishHarbourAttack(state, attack, 1);
    std::string report;
    for (const CLetter& l : LettersOf(state, kComputer))
        if (l.type == BRIEFSINN_SEESCHLACHTTEXT) report = TextOf(l);
    EXPECT_GT(report.size(), 2100u);
    for (uint16_t ship : ships)
        EXPECT_NE(report.find(std::string(S(ship).name) + ": 100%\n"), std::string::npos) << S(ship).name;
}

// The winner's loot and the watching player's own word: a settlement's
// treasure from its loot base, a town plundered again too soon that gives
// nothing, one merchant on both sides who reads only his win.
TEST_F(HarbourAttackTest, TheWinnerTakesTheLootAndTheWatchingPlayerReadsHisOutcome) {
    state.seat.localMerchant = kPerson;
    state.battles.parchmentBusy = 1; // the message waits for the parchment
    struct Case {
        const char* what;
        uint8_t place;
        uint16_t defender;
        uint8_t kind;
        bool plunderedLately;
        int64_t loot;
        const char* message;
    };
    const Case cases[] = {
        {"a settlement burnt", CHarbourAttack::kLastNestPlace, CSeaBattle::kPirate, 1, false, 100'000,
         "\\c\\f3_Poblado pirata\n\n\\l\\f1_Has reducido a cenizas el poblado de los piratas y has recuperado la "
         "cantidad de 100000\\C."},
        {"a settlement without defences", CHarbourAttack::kLastNestPlace, CSeaBattle::kPirate, 3, false, 100'000,
         "\\c\\f3_Poblado pirata\n\n\\l\\f1_Has reducido a cenizas el poblado de los piratas y has recuperado la "
         "cantidad de 100000\\C."},
        {"a town plundered lately", 0, CSeaBattle::kPirate, 3, true, 0,
         "\\c\\f3_Ciudad saqueada\n\n\\l\\f1_La ciudad fue saqueada recientemente y no queda nada que podamos "
         "llevarnos."},
        {"his own town", 0, kPerson, 1, true, 0,
         "\\c\\f3_Ataque sobre la ciudad\n\n\\l\\f1_Has acabado con las defensas de la ciudad y has logrado un botín "
         "de 0\\C."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = ShipAtSea(state, kPerson, 500, 500);
        const uint16_t convoy = ConvoyOfShips(state.ships, {ship}, 0);
        if (c.place != 0) state.ships.MakeNest(0).strength = 1000;
        state.world.GetTownGuard(0)->lastPlunder = c.plunderedLately ? state.world.tick : 0;
        const uint8_t slot = state.battles.Open(
            [](CSeaBattleList& list, uint8_t i) { return std::make_unique<CHarbourAttack>(list, i); });
        auto& a = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        a.target = c.place;
        a.participantCount = 2;
        a.participantMerchant[0] = kPerson;
        a.participantMerchant[1] = c.defender;
        a.participantSide[1] = 1;
        // On both sides he watches; he reads only of his win.
        a.automatic[1] = c.defender == kPerson ? 0 : 1;
        a.convoy[0] = convoy;
        a.lastLeavingKind = c.kind;
        a.unattended = 1;
        a.questionCountdown[0] = 0;
        // A draw whose remainder by the loot base is 0: the least treasure.
        uint32_t seed = 0;
        for (;; ++seed) {
            a.randomState = seed;
            if (a.NextRandom() % 1000 == 0) break;
        }
        a.randomState = seed;
        const int32_t cash = state.world.GetMerchant(kPerson)->cash;
        FinishHarbourAttack(state, a, 0);
        EXPECT_EQ(state.world.GetMerchant(kPerson)->cash - cash, c.loot);
        EXPECT_EQ(a.messageText, Utf8ToCp1252(c.message));
        EXPECT_EQ(a.messagePending, 1);
        if (c.plunderedLately) {
            EXPECT_EQ(a.witness, 0);
        }
        EXPECT_EQ(a.questionCountdown[0], 1);
        const CLetter news = LettersOf(state, kToGlobalList).front();
        EXPECT_EQ(news.type, BRIEFSINN_SEEBELAG_VERL);
        if (c.place != 0) {
            EXPECT_EQ(news.U32At(8) & 0xFFFFFF, 100'000u);
            EXPECT_EQ(news.U8At(12) & 0x80, 0x80) << "the settlement's form";
        }
        state.battles.DeleteBattle(slot);
        state.ships.FreeNest(0);
    }
}

namespace {

// The shown battle's effects as the town view receives them.
class GunEffectsView : public IGameView {
public:
    GunEffectsView() : m_previous(SetGameView(this)) {}
    ~GunEffectsView() override { SetGameView(m_previous); }
    uint32_t AddBattleEffect(int32_t, int32_t, uint32_t frame, uint8_t) override {
        frames.push_back(frame);
        return ++lastSprite;
    }
    void ReleaseBattleSprite(uint32_t sprite) override { released.push_back(sprite); }
    uint32_t GameClockMs() const override { return clock; }

    std::vector<uint32_t> frames, released;
    uint32_t lastSprite = 0, clock = 5000;

private:
    IGameView* m_previous;
};

} // namespace

// A gun smokes once it has lost a third of a bombard's strength, the more
// often and thinner the less is left; below a third it burns, harder below
// a sixth; a destroyed gun's fire goes out.
TEST_F(HarbourAttackTest, ADamagedGunSmokesThenBurnsHarderAndADestroyedOneGoesOut) {
    struct Case {
        int32_t value;
        bool smokes;
        uint32_t fire; // the fire sprite's frame, 0 none
    };
    const Case cases[] = {
        {196'000, false, 0},
        {130'666, true, 0},
        {65'334, true, 0},
        {65'333, true, 0x4000B0 + 256},
        {32'666, true, 0x4000B0 + 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GunEffectsView view;
        const uint8_t slot = state.battles.Open(
            [](CSeaBattleList& list, uint8_t i) { return std::make_unique<CHarbourAttack>(list, i); });
        auto& a = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        a.guns[0] = {CHarbourAttack::kGunStanding, 340, 680, 10, 20, 0, 0, c.value};
        a.UpdateGunEffects();
        const uint32_t smoke = 36 | static_cast<uint32_t>(int64_t{c.value} * 345 / 196000 + 25) << 16;
        std::vector<uint32_t> expected;
        if (c.smokes) expected.push_back(smoke);
        if (c.fire) expected.push_back(c.fire);
        EXPECT_EQ(view.frames, expected);
        if (c.smokes) {
            EXPECT_EQ(a.guns[0].nextSmokeTime, view.clock + 200 + static_cast<uint32_t>(int64_t{c.value} * 1200 / 196000));
        }
        // The next frame, before the next puff is due, adds nothing.
        view.frames.clear();
        view.clock += 100;
        a.UpdateGunEffects();
        EXPECT_TRUE(view.frames.empty());
        if (c.fire) {
            // Shot to pieces: the fire goes out.
            const uint32_t fire = a.guns[0].fireSprite;
            ASSERT_NE(fire, 0u);
            a.guns[0].value = 0;
            a.UpdateGunEffects();
            EXPECT_EQ(view.released, std::vector<uint32_t>{fire});
            EXPECT_EQ(a.guns[0].fireSprite, 0u);
        }
        state.battles.DeleteBattle(slot);
    }
}

// A person takes command of his attack on the town and gives orders at set
// steps: his ships start off the harbour, inside its map, and the fight goes
// on. The same orders over a game loaded when he took command, one saved in
// the fight and one saved in its closing steps give one game throughout.
TEST_F(HarbourAttackTest, AnAttendedAttackWithRecordedOrdersPlaysAlikeTwiceAndAfterALoad) {
    state.seat.localMerchant = kPerson;
    DefenceBuilding('0', 10, 20);
    DefenceBuilding('1', 14, 24);
    Patrol();
    const uint16_t lead = Armed(kPerson), second = Armed(kPerson, kCatapult);
    ConvoyOfShips(state.ships, {lead, second}, 0);
    CHarbourAttack& a = Attack(lead);
    ASSERT_EQ(a.messageShown, 1) << "he is asked first";
    const uint8_t slot = static_cast<uint8_t>(a.battleIndex);
    ExecuteCommand(state, ToCommand(cmd::BattleDecision{a.battleIndex, kPerson, 0}));
    ASSERT_EQ(a.automatic[0], 0);
    uint32_t own = 0;
    for (uint16_t i = a.listHead, walked = 0; i != CShipScene::kNone && walked < a.actorCount; i = a.nextLinks[i], ++walked) {
        const CShipActor& actor = *a.Actor(i);
        own |= 1u << i;
        EXPECT_GT(actor.motion.WorldX(), 0) << "slot " << i;
        EXPECT_LT(actor.motion.WorldX(), CHarbourAttack::kAreaWidth) << "slot " << i;
        EXPECT_GT(actor.motion.WorldY(), 0) << "slot " << i;
        EXPECT_LT(actor.motion.WorldY(), CHarbourAttack::kAreaHeight) << "slot " << i;
    }
    ASSERT_NE(own, 0u);

    // The orders by the round (five steps a round) they are given in.
    const std::vector<std::pair<int, CGameCommand>> orders = {
        {1, ToCommand(cmd::OrderSails{slot, 2, 0, 0, own})},
        {3, ToCommand(cmd::OrderMove{slot, 0, CHarbourAttack::kCentreX, CHarbourAttack::kCentreY - 300, 0, own})},
        {30, ToCommand(cmd::OrderAttack{slot, 0, -2, 0, own})},
        {60, ToCommand(cmd::OrderAttack{slot, 0, -3, 0, own})},
        {90, ToCommand(cmd::OrderSails{slot, 1, 0, 0, own})},
    };
    auto round = [&](CGameState& s, int r) {
        for (const auto& [at, order] : orders)
            if (at == r) ExecuteCommand(s, order);
        if (CSeaBattle* b = s.battles.Battle(slot)) StepBattle(s, *b, 5);
    };
    std::unique_ptr<CGameState> fromTheStart = ReloadedGame(state);
    ASSERT_TRUE(fromTheStart);
    std::unique_ptr<CGameState> inTheFight, inItsClosingSteps;
    int r = 0;
    for (; r < 2000 && state.battles.Battle(slot); ++r) {
        round(state, r);
        round(*fromTheStart, r);
        if (inTheFight) round(*inTheFight, r);
        if (inItsClosingSteps) round(*inItsClosingSteps, r);
        if (r == 10) {
            EXPECT_NE(state.battles.Battle(slot), nullptr) << "the attack ended at once";
        }
        if (r == 40) {
            ASSERT_NE(state.battles.Battle(slot), nullptr);
            inTheFight = ReloadedGame(state);
            ASSERT_TRUE(inTheFight);
        }
        const CSeaBattle* b = state.battles.Battle(slot);
        if (!inItsClosingSteps && b && b->finished && b->questionCountdown[0] > 5) {
            inItsClosingSteps = ReloadedGame(state);
            ASSERT_TRUE(inItsClosingSteps);
        }
    }
    EXPECT_EQ(state.battles.Battle(slot), nullptr) << "the attack was decided and closed";
    EXPECT_TRUE(inItsClosingSteps) << "the attack closed without its closing steps";
    EXPECT_GT(r, 40);
    EXPECT_EQ(HashState(*fromTheStart), HashState(state));
    ASSERT_TRUE(inTheFight);
    EXPECT_EQ(HashState(*inTheFight), HashState(state));
    if (inItsClosingSteps) {
        EXPECT_EQ(inItsClosingSteps->battles.Battle(slot), nullptr);
        EXPECT_EQ(HashState(*inItsClosingSteps), HashState(state));
    }
}
