// Command 145 hands a ship taken in a boarding fight to the winner's owner:
// crews shared out, the pirate captains' letters, a pirate's sponsor's
// share, the fleets' lists, and only the host (or the boarding itself on
// every machine) may send it.

#include "kit/CommandRun.h"
#include "kit/ConvoyKit.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

constexpr uint8_t kPrizeWinner = 0, kPrizeSponsor = 1, kPrizePirates = 255;

class CaptureCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 1, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        // Persons both: only they receive letters.
        for (uint8_t m = 0; m < 2; ++m) state.world.GetMerchant(m)->computerFlags = 0;
        state.ships.Clear(0, 3);
    }
    uint16_t Ship(uint8_t owner, uint8_t shipClass, uint16_t crew) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::Pirate);
        s->owner = owner;
        s->shipClass = shipClass;
        s->crew = crew;
        s->maxHull = s->hull = 10000;
        s->state = kShipInBattle;
        s->town = 255;
        if (CMerchant* m = state.world.GetMerchant(owner)) {
            s->nextOfOwner = m->firstShip;
            m->firstShip = i;
            ++m->shipCount;
        }
        return i;
    }
    uint16_t Captain(uint8_t first, uint8_t family) {
        const uint16_t p = state.ships.AllocCaptain(state.world, true);
        state.ships.GetPerson(p)->firstName = first;
        state.ships.GetPerson(p)->familyName = family;
        return p;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    void Capture(uint16_t winner, uint16_t taken) { ExecuteCommand(state, ToCommand(cmd::CaptureShip{winner, taken})); }
    std::vector<const CLetter*> LettersOf(int merchant, uint8_t type) {
        std::vector<const CLetter*> out;
        for (uint16_t i : state.letters.ListOf(merchant))
            if (state.letters.GetLetter(i)->type == type) out.push_back(state.letters.GetLetter(i));
        return out;
    }
    CGameState state;
};

} // namespace

// Class 0 with one man and class 3 with none: two men between them, the
// prize gets 2 x 12 / 17 = 1 of them, and nothing else changes hands.
TEST_F(CaptureCommandTest, ShipsOfOneOwnerOnlyShareTheirCrews) {
    const uint16_t winner = Ship(kPrizeWinner, 0, 1), taken = Ship(kPrizeWinner, 3, 0);
    Capture(winner, taken);
    EXPECT_EQ(S(winner).crew, 1);
    EXPECT_EQ(S(taken).crew, 1);
    EXPECT_EQ(S(taken).owner, kPrizeWinner);
    EXPECT_EQ(S(taken).state, kShipInBattle);
}

TEST_F(CaptureCommandTest, OnlyTheHostSendsIt) {
    const uint16_t winner = Ship(kPrizeWinner, 1, 20), taken = Ship(kPrizePirates, 1, 5);
    EXPECT_FALSE(test::RunCommandFrom(state, ToCommand(cmd::CaptureShip{winner, taken}), 1));
    EXPECT_EQ(S(taken).owner, kPrizePirates);
    for (const CGameCommand& forged : {ToCommand(cmd::CaptureShip{winner, winner}), ToCommand(cmd::CaptureShip{winner, 9999}),
                                       ToCommand(cmd::CaptureShip{-1, taken})})
        EXPECT_FALSE(test::RunCommandFrom(state, forged, kHostSlot));
    EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::CaptureShip{winner, taken}), kHostSlot));
    EXPECT_EQ(S(taken).owner, kPrizeWinner);
}

// A merchant's ship takes a pirate with two captains: a letter for each
// captain, none left aboard, and the prize joins his fleet and his convoy.
TEST_F(CaptureCommandTest, AMerchantTakingAPirateGetsALetterForEachCaptain) {
    const uint16_t winner = Ship(kPrizeWinner, 1, 30), escort = Ship(kPrizeWinner, 1, 30), taken = Ship(kPrizePirates, 2, 8);
    const uint16_t convoy = test::ConvoyOfShips(state.ships, {winner, escort}, kShipInBattle);
    test::ConvoyOfShips(state.ships, {taken}, kShipPirate);
    const uint16_t first = Captain(3, 4), second = Captain(5, 6);
    S(taken).captain = first;
    state.ships.GetPerson(first)->next = second;
    const int16_t fame = state.world.GetMerchant(kPrizeWinner)->notoriety;

    Capture(winner, taken);
    const std::vector<const CLetter*> kills = LettersOf(kPrizeWinner, BRIEFSINN_PIRATENKILL);
    ASSERT_EQ(kills.size(), 2u);
    EXPECT_EQ(kills[0]->U16At(8) ^ kills[1]->U16At(8), (3 << 8 | 4) ^ (5 << 8 | 6));
    EXPECT_EQ(kills[0]->U16At(12), taken);
    EXPECT_EQ(S(taken).captain, 0xFFFF);
    EXPECT_TRUE(state.ships.IsPersonFree(first));
    EXPECT_TRUE(state.ships.IsPersonFree(second));
    EXPECT_EQ(S(taken).owner, kPrizeWinner);
    EXPECT_EQ(state.world.GetMerchant(kPrizeWinner)->firstShip, taken);
    EXPECT_EQ(state.ships.GetConvoy(convoy)->firstShip, taken);
    EXPECT_LT(state.world.GetMerchant(kPrizeWinner)->notoriety, fame) << "beating a pirate lowers his notoriety";
    for (uint16_t ship : {winner, escort, taken})
        EXPECT_EQ(state.ships.CountChainsHolding(state.world, ship), 1) << "ship " << ship;
}

// A pirate hired by merchant 1 takes a ship worth 100,000 (a wreck of no
// worth carrying 10,000 units of swords at 10 a unit): 65 % is 65,000, the
// sponsor is paid 60,000.
TEST_F(CaptureCommandTest, ASponsoredPirateTakingAShipWorthAHundredThousandPaysSixty) {
    const uint16_t pirate = Ship(kPrizePirates, 1, 40);
    S(pirate).formerOwner = kPrizeSponsor;
    S(pirate).captain = Captain(7, 8);
    test::ConvoyOfShips(state.ships, {pirate}, kShipPirate);
    const uint16_t taken = Ship(kPrizeWinner, 1, 10);
    test::ConvoyOfShips(state.ships, {taken}, kShipInBattle);
    S(taken).hull = 0;
    S(taken).cargo[20] = 10000;
    CMerchant& sponsor = *state.world.GetMerchant(kPrizeSponsor);
    const int32_t cash = sponsor.cash;

    Capture(pirate, taken);
    EXPECT_EQ(sponsor.cash - cash, 60000);
    const std::vector<const CLetter*> shares = LettersOf(kPrizeSponsor, 48);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]->U16At(12), 60000);
    EXPECT_EQ(shares[0]->U8At(9) & 0x80, 0) << "the share of a prize";
    EXPECT_EQ(S(taken).owner, kPrizePirates);
    EXPECT_EQ(S(taken).state, kShipPirate);
    EXPECT_EQ(S(pirate).nextOfOwner, taken);
    EXPECT_EQ(state.world.GetMerchant(kPrizeWinner)->firstShip, 0xFFFF) << "gone from the old owner's fleet";
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, taken), 1);
}
