// Boarding: the bouts of two crews lashed together, a beaten crew that
// keeps one man, a plunder weapons first and dearest goods after in whole
// units, a pirate's choice between prize and plunder by the volleys fired,
// and his sponsor's share.

#include "battles/BattleFixture.h"
#include "rules/ShipBattleRules.h"
#include "ships/Captain.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"

using namespace velmora;
using test::BattleFixture;

namespace {

class BoardingTest : public BattleFixture {
protected:
    // Two ships lashed together, the first (side 0) running the bouts.
    void Lashed(uint16_t crew0, uint16_t crew1) {
        q = &Place(0, NewShip(kPerson, 1, {}, crew0), 1000, 1000, 64);
        r = &Place(1, NewShip(kComputer, 1, {}, crew1), 1000, 1050, 64);
        q->flags = r->flags = kActorGrappled;
        q->target = static_cast<int16_t>(r->slot);
        r->target = static_cast<int16_t>(q->slot);
        q->motion.sails = r->motion.sails = 0;
    }
    CShip& ShipOf(const CShipActor* a) { return S(static_cast<uint16_t>(a->motion.ship)); }
    // Bouts until the fight is decided (at most `limit`).
    void FightOut(int limit = 500) {
        for (int i = 0; i < limit && (q->flags & kActorGrappled); ++i) BoardingBout(state, *q);
    }
    CShipActor* q = nullptr;
    CShipActor* r = nullptr;
};

} // namespace

TEST_F(BoardingTest, NoBoutWhileEitherShipCarriesMoreThanTwoSails) {
    struct Case {
        uint8_t sails0, sails1;
        bool fought;
    } const cases[] = {{3, 0, false}, {0, 3, false}, {4, 4, false}, {2, 2, true}, {0, 1, true}};
    for (const Case& c : cases) {
        battle->actors.clear();
        sides.clear();
        Lashed(40, 40);
        q->motion.sails = c.sails0;
        r->motion.sails = c.sails1;
        const uint32_t draws = battle->randomState;
        BoardingBout(state, *q);
        EXPECT_EQ(battle->randomState != draws, c.fought) << int{c.sails0} << "/" << int{c.sails1};
        if (!c.fought) {
            EXPECT_EQ(ShipOf(r).crew, 40);
        }
    }
}

// Two merchants' ships: the winner plunders, and the beaten crew keeps one
// man aboard.
TEST_F(BoardingTest, ABeatenCrewKeepsOneManAndItsShipIsPlundered) {
    // A person's crew never strikes by itself: it fights to the last man.
    battle->automatic[1] = 0;
    Lashed(120, 6);
    ShipOf(r).cargo[6] = 400;
    ShipOf(r).RecountLoad();
    FightOut();
    EXPECT_EQ(ShipOf(r).crew, 1);
    EXPECT_EQ(r->flags & (kActorStruck | kActorPlundered), kActorStruck | kActorPlundered);
    EXPECT_FALSE((q->flags | r->flags) & kActorGrappled);
    EXPECT_EQ(q->target, CShipActor::kNoTarget);
    EXPECT_EQ(ShipOf(q).cargo[6], 400);
    EXPECT_EQ(battle->lastLeavingKind, 2);
    EXPECT_EQ(battle->lastLeavingActor, r->slot);
}

TEST_F(BoardingTest, APlunderWithoutRoomMovesNothingButMarksTheLoser) {
    Lashed(60, 10);
    CShip& winner = ShipOf(q);
    CShip& loser = ShipOf(r);
    winner.capacity = 0;
    loser.cargo[23] = 50;
    loser.armedSailors = 10;
    EndBoarding(state, *battle, q->slot, r->slot);
    EXPECT_EQ(loser.cargo[23], 50);
    EXPECT_EQ(loser.armedSailors, 10);
    EXPECT_EQ(winner.cargo[23], 0);
    EXPECT_EQ(r->flags & (kActorStruck | kActorPlundered), kActorStruck | kActorPlundered);
}

// Room 2450: ten units for each of 30 boarding weapons, then crossbows'
// worth (14 a unit) in whole pieces of 10, spices in barrels of 200, and
// grain only in whole loads of 2000, for which no room is left.
TEST_F(BoardingTest, PlunderTakesWeaponsFirstThenTheDearestGoodsInWholeUnits) {
    Lashed(60, 10);
    CShip& winner = ShipOf(q);
    CShip& loser = ShipOf(r);
    winner.capacity = 2450;
    winner.load = winner.usedSpace = 0;
    loser.armedSailors = 30;
    loser.cargo[23] = 25;
    loser.cargo[6] = 450;
    loser.cargo[0] = 5000;
    EndBoarding(state, *battle, q->slot, r->slot);
    EXPECT_EQ(winner.armedSailors, 30);
    EXPECT_EQ(loser.armedSailors, 0);
    EXPECT_EQ(winner.cargo[23], 20);
    EXPECT_EQ(winner.cargo[6], 400);
    EXPECT_EQ(winner.cargo[0], 0);
    EXPECT_EQ(loser.cargo[23], 5);
    EXPECT_EQ(loser.cargo[6], 50);
    EXPECT_EQ(loser.cargo[0], 5000);
}

// A pirate beats a merchant's ship of side 1: one that fired at most one
// volley is only plundered; after two or three it is taken by the mark
// (slots and ship indexes) % 11 below 3 or 6; after four always.
TEST_F(BoardingTest, APirateTakesAMerchantsShipByTheVolleysItFired) {
    battle->participantMerchant[0] = kPirateOwner;
    std::vector<uint16_t> ships;
    for (int i = 0; i < 11; ++i) ships.push_back(NewShip(kComputer, 1, {}, 10));
    CShipActor& pirate = Place(0, NewShip(kPirateOwner, 1, {}, 100), 1000, 1000, 0);
    CShipActor& victim = Place(1, ships[0], 1000, 1050, 0);
    const uint32_t base = pirate.slot + victim.slot + pirate.motion.ship;
    struct Case {
        uint32_t mark;
        bool taken[5];
    } const cases[] = {
        {2, {false, false, true, true, true}},
        {4, {false, false, false, true, true}},
        {7, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        // Eleven ships in a row give every mark: the victim sails one of them.
        for (uint16_t ship : ships)
            if ((base + ship) % 11 == c.mark) victim.motion.ship = ship;
        ASSERT_EQ((base + victim.motion.ship) % 11, c.mark);
        for (uint8_t volleys = 0; volleys < 5; ++volleys) {
            battle->volleyCounters[1] = volleys;
            EXPECT_EQ(CanCapture(state, pirate, victim, true), c.taken[volleys])
                << "mark " << c.mark << ", volleys " << int{volleys};
        }
    }
}

// The pirates' lead ship was hired by merchant 0: he gets 65 % of the
// plunder, at most 60,000, and a letter saying so.
TEST_F(BoardingTest, APiratesSponsorGetsHisShareOfThePlunderUpToSixtyThousand) {
    battle->participantMerchant[0] = kPirateOwner;
    battle->participantMerchant[1] = kComputer;
    battle->pirateBits = 1;
    Lashed(120, 5);
    CShip& pirate = ShipOf(q);
    pirate.owner = kPirateOwner;
    pirate.capacity = 1000000;
    pirate.formerOwner = kPerson;
    pirate.captain = state.ships.AllocCaptain(state.world, true);
    const uint16_t pirateIndex = static_cast<uint16_t>(q->motion.ship);
    uint16_t noList = 0xFFFF;
    battle->convoy[0] = state.ships.NewConvoy(noList, pirateIndex);
    ShipOf(r).cargo[23] = 20000;
    CMerchant& sponsor = *state.world.GetMerchant(kPerson);
    const int32_t cash = sponsor.cash;
    const int16_t fame = sponsor.notoriety;

    EndBoarding(state, *battle, q->slot, r->slot);
    ASSERT_TRUE(r->flags & kActorPlundered) << "a merchant's ship that never fired is plundered";
    EXPECT_EQ(pirate.cargo[23], 20000);
    EXPECT_EQ(sponsor.cash - cash, 60000);
    EXPECT_EQ(sponsor.notoriety - fame, 65);
    const std::vector<uint16_t> letters = state.letters.ListOf(kPerson);
    ASSERT_EQ(letters.size(), 1u);
    const CLetter& letter = *state.letters.GetLetter(letters[0]);
    EXPECT_EQ(letter.type, 48);
    EXPECT_EQ(letter.U16At(12), 60000);
    EXPECT_EQ(letter.U8At(9) & 0x80, 0x80) << "the share of a plunder, not of a prize";
    EXPECT_GE(battle->OffenceLevel(), 10);
}
