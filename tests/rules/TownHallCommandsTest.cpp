// What the town hall's two commands may do on every machine: a patrol
// ship is posted only at the town's own terms (its pay, its armament) and
// only by its owner, idle in the town and fit to lead a convoy; a supply
// offer is taken up only as the world's table holds it, by a merchant the
// town trusts. A refused command leaves the game as it was.

#include <gtest/gtest.h>

#include "WallWorld.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "rules/GameCommand.h"
#include "rules/SpiceAndRequests.h"
#include "rules/TownWorks.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

constexpr uint16_t kHallPlayer = 0;
constexpr uint16_t kHallOther = 1;
constexpr int32_t kHallPlayerSlot = 1;
constexpr int32_t kHallOtherSlot = 2;

class TownHallCommands : public test::WallWorld {
protected:
    void SetUp() override {
        test::WallWorld::SetUp();
        state.ships.Clear(0, 3);
        for (uint16_t m : {kHallPlayer, kHallOther}) state.world.GetMerchant(m)->computerFlags = 0;
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[kHallPlayerSlot] = kHallPlayer;
        state.slotMerchant[kHallOtherSlot] = kHallOther;
    }

    bool Run(Cmd cmd, int32_t slot) { return test::RunCommandFrom(state, cmd, slot); }

    // A ship in town 0 fit to lead a convoy, armed to `strength`.
    uint16_t Escort(uint16_t owner, int32_t strength, const char* name) {
        const uint16_t i = test::AddFleetShip(state, static_cast<uint8_t>(owner), 0, name, kShipIdle);
        EXPECT_NE(i, kNoIndex);
        CShip& s = *state.ships.GetShip(i);
        s.crew = 30;
        s.captain = state.ships.AllocCaptain(state.world, false);
        s.strength = strength;
        return i;
    }
};

TEST(PatrolTerms, FollowTheMerchantsArmamentInWholeNumbers) {
    struct Case {
        int32_t average, population;
        int32_t level, minimum;
        uint16_t pay;
    };
    const Case cases[] = {
        // Nobody armed: the least level, 5 x 18 x 18 / 28 + 10.
        {0, 0, 20, 67, 300},
        {9, 4999, 20, 67, 349},
        // 28 x 91 / 5 = 509, whose root is 22.
        {100, 12000, 24, 96, 460},
        {500, 0, 54, 492, 640},
        // Far beyond: no overflow, the pay stops at 65535, and a population
        // below nothing counts as none.
        {2'000'000'000, -5, 105832, 1999998027, 65535},
    };
    for (const Case& c : cases) {
        const PatrolTerms t = ComputePatrolTerms(c.average, c.population);
        EXPECT_EQ(t.level, c.level) << c.average;
        EXPECT_EQ(t.minArmament, c.minimum) << c.average;
        EXPECT_EQ(t.pay, c.pay) << c.average;
    }
}

TEST_F(TownHallCommands, APatrolShipIsPostedOnlyAtTheTownsTerms) {
    const uint16_t mine = Escort(kHallPlayer, 67, "Uno");
    const uint16_t theirs = Escort(kHallOther, 67, "Dos");
    const PatrolTerms terms = PatrolTermsOf(state, 0);
    ASSERT_EQ(terms.minArmament, 67);
    const int32_t pay = terms.pay;
    CShip& ship = *state.ships.GetShip(mine);
    struct Forgery {
        const char* what;
        Cmd cmd;
        int32_t slot;
        std::function<void()> spoil, mend;
    };
    const auto keep = [] {};
    const Forgery forged[] = {
        {"a pay of the sender's choosing", Cmd(kOfferPatrolShip, 0, mine, pay + 1), kHallPlayerSlot, keep, keep},
        {"a pay below the town's", Cmd(kOfferPatrolShip, 0, mine, pay - 1), kHallPlayerSlot, keep, keep},
        {"another's ship", Cmd(kOfferPatrolShip, 0, theirs, pay), kHallPlayerSlot, keep, keep},
        {"a ship at sea", Cmd(kOfferPatrolShip, 0, mine, pay), kHallPlayerSlot, [&] { ship.state = kShipAtSea; },
         [&] { ship.state = kShipIdle; }},
        {"a ship without a captain", Cmd(kOfferPatrolShip, 0, mine, pay), kHallPlayerSlot,
         [&] { ship.captain = kNoIndex; }, [&] { ship.captain = state.ships.AllocCaptain(state.world, false); }},
        {"a ship armed below the minimum", Cmd(kOfferPatrolShip, 0, theirs, pay), kHallOtherSlot,
         [&] { state.ships.GetShip(theirs)->strength = 66; }, [&] { state.ships.GetShip(theirs)->strength = 67; }},
    };
    for (const Forgery& f : forged) {
        f.spoil();
        EXPECT_FALSE(Run(f.cmd, f.slot)) << f.what;
        f.mend();
    }
    ASSERT_TRUE(Run(Cmd(kOfferPatrolShip, 0, mine, pay), kHallPlayerSlot));
    EXPECT_EQ(town->hiredShip, mine);
    EXPECT_EQ(town->hiredShipPay, static_cast<uint32_t>(pay));

    // His own serving ship is replaced only by a stronger one of his.
    const uint16_t equal = Escort(kHallPlayer, 67, "Tres");
    const int32_t nowPay = PatrolTermsOf(state, 0).pay;
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, equal, nowPay), kHallPlayerSlot)) << "no stronger";
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, theirs, nowPay), kHallOtherSlot)) << "the town is served";
    state.ships.GetShip(equal)->strength = 68;
    const int32_t strongerPay = PatrolTermsOf(state, 0).pay;
    ASSERT_TRUE(Run(Cmd(kOfferPatrolShip, 0, equal, strongerPay), kHallPlayerSlot));
    EXPECT_EQ(town->hiredShip, equal);
}

class SupplyOffer : public TownHallCommands {
protected:
    void SetUp() override {
        TownHallCommands::SetUp();
        // Town 1 asks for 12 loads of good 5 at 40 each, due on a day to come.
        TownRequestEntry e;
        e.town = 1;
        e.good = 5;
        e.flag = 1;
        e.units = 12;
        e.untilTick = state.world.tick + 10 * kTicksPerDay + 17;
        e.unitPrice = 40;
        const uint8_t bytes[12] = {e.town, e.good, e.flag, e.units,
                                   static_cast<uint8_t>(e.untilTick), static_cast<uint8_t>(e.untilTick >> 8),
                                   static_cast<uint8_t>(e.untilTick >> 16), static_cast<uint8_t>(e.untilTick >> 24),
                                   40, 0, 0, 0};
        std::copy(std::begin(bytes), std::end(bytes), state.world.townRequests[3].bytes);
        offer = e;
        CTown& t = *state.world.GetTown(1);
        t.officialFirstName[2] = 7;
        t.officialFamilyName[2] = 9;
        state.world.GetMerchant(kHallPlayer)->esteem = requests::kLeastTrust;
    }
    // The command the town hall sends for the offer.
    Cmd Take() const {
        return Cmd(kAcceptDeliveryContract, Cmd::Pack8(1, 5, 7, 9), static_cast<int32_t>(RequestContractDueTick(offer)),
                   Cmd::Pack16(12, 12), Cmd::Pack8(40, 0, kHallPlayer, 1));
    }
    TownRequestEntry offer;
};

TEST_F(SupplyOffer, IsTakenUpOnlyAsTheTableHoldsItByATrustedMerchant) {
    struct Case {
        const char* what;
        Cmd cmd;
    };
    const Cmd t = Take();
    const Case forged[] = {
        {"a price of his own", Cmd(t.id, t.a1, t.a2, t.a3, Cmd::Pack8(90, 0, kHallPlayer, 1))},
        {"a bonus the offer does not pay", Cmd(t.id, t.a1, t.a2, t.a3, Cmd::Pack8(40, 0, kHallPlayer, 0))},
        {"a smaller amount", Cmd(t.id, t.a1, t.a2, Cmd::Pack16(6, 6), t.a4)},
        {"halves that differ", Cmd(t.id, t.a1, t.a2, Cmd::Pack16(12, 200), t.a4)},
        {"a later due day", Cmd(t.id, t.a1, t.a2 + kTicksPerDay, t.a3, t.a4)},
        {"another good", Cmd(t.id, Cmd::Pack8(1, 6, 7, 9), t.a2, t.a3, t.a4)},
        {"another town", Cmd(t.id, Cmd::Pack8(0, 5, 7, 9), t.a2, t.a3, t.a4)},
        {"a contact the town does not have", Cmd(t.id, Cmd::Pack8(1, 5, 7, 8), t.a2, t.a3, t.a4)},
        {"another merchant", Cmd(t.id, t.a1, t.a2, t.a3, Cmd::Pack8(40, 0, kHallOther, 1))},
    };
    for (const Case& c : forged) EXPECT_FALSE(Run(c.cmd, kHallPlayerSlot)) << c.what;
    state.world.GetMerchant(kHallPlayer)->esteem = requests::kLeastTrust - 1;
    EXPECT_FALSE(Run(t, kHallPlayerSlot)) << "trust 19";
    state.world.GetMerchant(kHallPlayer)->esteem = requests::kLeastTrust;
    EXPECT_TRUE(Run(t, kHallPlayerSlot)) << "trust 20";
    EXPECT_EQ(state.world.townRequests[3].bytes[0], 255) << "the town's offer is taken up";
}

} // namespace
