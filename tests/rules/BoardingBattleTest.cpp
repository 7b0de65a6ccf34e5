// Whole battles through command 148 with contacts and boarding: a person's
// ship ordered to capture lays alongside, boards and takes its enemy, alike
// every time and alike after a save in the middle of the boarding; a
// person's attack by command 153 saved in the middle of the fight ends as
// it would have.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

constexpr uint8_t kFightPerson = 0, kFightTrader = 1, kFightOpponent = 2, kFightNobody = 3;

struct BoardingFight {
    std::unique_ptr<CGameState> state = std::make_unique<CGameState>();
    uint16_t attacker = 0, victim = 0;

    BoardingFight() {
        CGameState& s = *state;
        s.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        s.world.AppendTown(0, 0, s.names);
        s.world.AppendTown(1, 0, s.names);
        for (int i = 0; i < 4; ++i) s.world.AddMerchant(static_cast<uint8_t>(i & 1), 1, 3, 4);
        for (uint8_t m = 0; m < 4; ++m) s.world.GetMerchant(m)->computerFlags = m == kFightPerson ? 0 : 1;
        s.ships.Clear(0, 3);
        s.battles.Clear();
        s.seat.ownSlot = 0;
        s.seat.localMerchant = kFightNobody;
    }
    uint16_t AtSea(uint8_t owner, int x, int y, uint16_t crew, uint16_t armed, int32_t strength) {
        CGameState& s = *state;
        uint16_t i = 0xFFFF;
        CShip* ship = s.ships.AllocShip(s.world, s.townTable, &i, 0, ShipKind::Pirate);
        ship->shipClass = 1;
        ship->capacity = 40000;
        ship->maxHull = ship->hull = 50000;
        ship->crew = crew;
        ship->armedSailors = armed;
        ship->owner = owner;
        ship->state = kShipAtSea;
        ship->town = 255;
        ship->strength = strength;
        std::memset(ship->weapons, kSlotEmpty, sizeof ship->weapons);
        if (strength > 0)
            for (int slot = 0; slot < 8; ++slot) ship->weapons[slot] = 5;
        ship->SetChartPos(x, y, 0x2000);
        if (CMerchant* m = s.world.GetMerchant(owner)) {
            ship->nextOfOwner = m->firstShip;
            m->firstShip = i;
        }
        s.ships.PushSeaList(i);
        s.ships.InsertByX(i, s.ships.seaList == i ? ship->next : s.ships.seaList);
        return i;
    }
    CSeaBattle* Battle() const { return state->battles.Battle(0); }
    CShip& S(uint16_t i) const { return *state->ships.GetShip(i); }
    void Steps(int32_t n) const { ExecuteCommand(*state, ToCommand(cmd::BattleTimeStep{n})); }
};

// The trader's strong crew, steered by its person, is ordered to capture
// the opponent's weak ship lying alongside.
BoardingFight CaptureOrdered() {
    BoardingFight f;
    f.attacker = f.AtSea(kFightTrader, 1000, 1000, 150, 150, 0);
    f.victim = f.AtSea(kFightOpponent, 990, 1000, 10, 0, 0);
    EXPECT_TRUE(StartSeaBattle(*f.state, f.attacker, f.victim));
    CSeaBattle* b = f.Battle();
    if (!b) return f;
    b->automatic[0] = 0;
    CShipActor& mine = *b->Actor(0);
    CShipActor& theirs = *b->Actor(1);
    mine.flags |= kActorCaptureOrder;
    mine.boardOrder = 1;
    mine.target = static_cast<int16_t>(theirs.slot);
    // Side by side, 30 units apart: the hulls touch at once.
    for (auto [actor, x] : {std::pair{&mine, 4000}, std::pair{&theirs, 4030}}) {
        actor->motion.x = x << 16;
        actor->motion.y = 3800 << 16;
        actor->motion.heading = 0;
        b->PlaceActorBoxes(actor->slot, x, 3800, 1);
    }
    return f;
}

bool PrizeTaken(const BoardingFight& f) { return f.S(f.victim).owner == kFightTrader; }

// Runs the battle (5 steps a command) until `done` or it is over.
void RunFightUntil(const BoardingFight& f, const std::function<bool()>& done, int commands = 4000) {
    for (int i = 0; i < commands && f.Battle() && !done(); ++i) f.Steps(5);
}

} // namespace

TEST(BoardingBattleTest, AnAttendedBattleWithCaptureOrdersEndsInACaptureAlikeTwice) {
    uint64_t hashes[2] = {};
    for (uint64_t& hash : hashes) {
        BoardingFight f = CaptureOrdered();
        ASSERT_NE(f.Battle(), nullptr);
        RunFightUntil(f, [&] { return PrizeTaken(f); });
        ASSERT_TRUE(PrizeTaken(f)) << "the boarding never took the ship";
        const CSeaBattle& b = *f.Battle();
        // The prize fights for the winner's side now, right behind him.
        EXPECT_EQ(b.Actor(1)->participant, b.Actor(0)->participant);
        EXPECT_EQ(b.nextLinks[0], 1);
        EXPECT_EQ(b.sideCount[0], 2);
        EXPECT_EQ(b.sideCount[1], 0);
        EXPECT_EQ(b.side1Head, CShipScene::kNone);
        RunFightUntil(f, [] { return false; });
        EXPECT_EQ(f.Battle(), nullptr) << "the battle ends once the prize is taken";
        for (uint16_t ship : {f.attacker, f.victim})
            EXPECT_EQ(f.state->ships.CountChainsHolding(f.state->world, ship), 1) << "ship " << ship;
        hash = test::HashState(*f.state);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(BoardingBattleTest, ABattleSavedInTheMiddleOfABoardingFightsOnAlike) {
    BoardingFight f = CaptureOrdered();
    ASSERT_NE(f.Battle(), nullptr);
    const auto boarding = [&] {
        const CShipActor* a = f.Battle()->Actor(0);
        return (a->flags & kActorGrappled) && a->motion.sails <= 2;
    };
    RunFightUntil(f, boarding);
    ASSERT_TRUE(f.Battle() && boarding()) << "no boarding under way";
    BoardingFight loaded;
    loaded.state = test::ReloadedGame(*f.state);
    ASSERT_NE(loaded.state, nullptr);
    loaded.attacker = f.attacker;
    loaded.victim = f.victim;
    for (int i = 0; i < 4000 && (f.Battle() || loaded.Battle()); ++i) {
        f.Steps(5);
        loaded.Steps(5);
        ASSERT_EQ(test::HashState(*f.state), test::HashState(*loaded.state)) << "after command " << i;
    }
    EXPECT_TRUE(PrizeTaken(loaded));
}

// A person attacks by command 153 and steers his ship himself, sails
// ordered down to one; the game is saved while his sails are being
// changed, and the loaded game fights on to the same end.
TEST(BoardingBattleTest, AnAttackSavedInTheMiddleOfTheFightEndsAsItWould) {
    BoardingFight f;
    f.attacker = f.AtSea(kFightPerson, 1000, 1000, 40, 0, 2000);
    f.victim = f.AtSea(kFightOpponent, 990, 1000, 40, 0, 2000);
    CGameCommand attack = ToCommand(cmd::AttackShip{f.attacker, f.victim});
    ExecuteCommand(*f.state, attack);
    ASSERT_NE(f.Battle(), nullptr);
    ExecuteCommand(*f.state, ToCommand(cmd::BattleDecision{0, kFightPerson, 0}));
    ASSERT_EQ(f.Battle()->automatic[0], 0) << "the person steers";
    f.Battle()->Actor(0)->orderedSails = 1;
    RunFightUntil(f, [&] { return f.Battle()->Actor(0)->sailCooldown > 30; });
    ASSERT_NE(f.Battle(), nullptr);
    ASSERT_GT(f.Battle()->Actor(0)->sailCooldown, 30);
    BoardingFight loaded;
    loaded.state = test::ReloadedGame(*f.state);
    ASSERT_NE(loaded.state, nullptr);
    for (int i = 0; i < 6000 && (f.Battle() || loaded.Battle()); ++i) {
        f.Steps(5);
        loaded.Steps(5);
        ASSERT_EQ(test::HashState(*f.state), test::HashState(*loaded.state)) << "after command " << i;
    }
    EXPECT_EQ(f.Battle(), nullptr) << "the fight came to an end";
}
