// The guilds' auctions: prices and steps, planning the auction day, the
// bidding rounds and the knock-down.

#include <gtest/gtest.h>

#include <memory>

#include "YardWorld.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "rules/Auctions.h"
#include "rules/EventDispatch.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;

namespace {

using F = AuctionField;

// Two towns, a human merchant (0) and a computer merchant (1) who never
// bids, both guild members of town 0.
class AuctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        state.ships.UseNameLists(state.names);
        state.settings.gameType = CGameSettings::kSinglePlayer;
        for (uint16_t m = 0; m < 2; ++m) {
            M(m).AddTownBit(0);
            M(m).cash = 100000;
        }
        M(1).targetCapacity = 0;
    }

    uint16_t Ship(uint8_t owner, int shipClass) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
        InitNewShip(*state.world.GetTown(0), *s, shipClass);
        s->hull = s->maxHull;
        s->owner = owner;
        s->town = 0;
        CMerchant& m = M(owner);
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }

    std::vector<uint16_t> Auctions() const {
        std::vector<uint16_t> out;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == EREIGNIS_VERSTEIGERUNG) out.push_back(i);
        return out;
    }
    // Runs the world tick by tick until `pred` holds or `ticks` passed.
    template <class Pred> bool RunUntil(uint32_t ticks, Pred pred) {
        for (uint32_t t = 0; t < ticks; ++t) {
            if (pred()) return true;
            ++state.world.tick;
            DispatchEvents(state, state.world.tick);
        }
        return pred();
    }
    std::vector<CLetter> LettersOf(uint16_t m) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(m)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    test::TempDir dir{true};
    CGameState state;
};

} // namespace

TEST(AuctionPrices, ShipPriceByClassLevelAndHull) {
    struct Case {
        int shipClass, level;
        int32_t capacity, damage, price;
    };
    const Case cases[] = {
        {0, 0, 40000, 0, 8400},     // k 20 in the middle band
        {0, 1, 40000, 0, 10800},    // k 23 above it, one upgrade
        {1, 0, 60000, 2800, 16900}, // k 30 below it, 300 off for the hull
        {2, 0, 100000, 0, 15600},
        {3, 1, 120000, 0, 31900},
    };
    for (const Case& c : cases) {
        CShip s;
        s.shipClass = static_cast<uint8_t>(c.shipClass);
        s.level = static_cast<uint8_t>(c.level);
        s.capacity = c.capacity;
        s.maxHull = 10000;
        s.hull = 10000 - c.damage;
        EXPECT_EQ(GetShipAuctionPrice(s), c.price) << c.shipClass << "/" << c.level;
    }
}

TEST(AuctionPrices, StepGrowsAlongOneTwoFiveAndStaysIn16Bits) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 100}, {4999, 200}, {26000, 1200}, {65500, 2800}, {3000000, 65500}};
    for (auto [price, step] : cases) EXPECT_EQ(AuctionStep(price), step) << price;
}

TEST_F(AuctionsTest, WithoutABidTheShipPassesAfterThreeSilentRoundsAndStaysWithItsOwner) {
    const uint16_t ship = Ship(0, 0);
    ASSERT_TRUE(OfferShipForAuction(state, ship));
    EXPECT_EQ(S(ship).state, kShipLaidUp);
    ASSERT_EQ(Auctions().size(), 1u);
    const uint16_t index = Auctions()[0];
    CEvent& ev = *state.events.GetEvent(index);
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return ev.U8At(F::kStage) == 4; }));
    EXPECT_EQ(state.world.GetTown(0)->tailIndex, index);
    EXPECT_EQ(ev.U8At(F::kBidder), F::kNoBidder);
    const uint32_t opened = state.world.tick;
    ASSERT_TRUE(RunUntil(200, [&] { return ev.U8At(F::kStage) == 7; }));
    EXPECT_EQ(state.world.tick - opened, 3u * 17u);
    ASSERT_TRUE(RunUntil(kTicksPerDay, [&] { return Auctions().empty(); }));
    EXPECT_EQ(S(ship).state, kShipIdle);
    EXPECT_EQ(S(ship).owner, 0);
    EXPECT_EQ(state.world.GetTown(0)->tailIndex, 0xFFFF);
    const auto letters = LettersOf(0);
    ASSERT_FALSE(letters.empty());
    EXPECT_EQ(letters.back().type, 46);
}

TEST_F(AuctionsTest, KnockDownPaysTheSellerNineTenthsAndWritesBothLetters) {
    const uint16_t ship = Ship(1, 0);
    S(ship).nameIndex = 2;
    M(0).firstNameIndex = 5;
    M(0).familyNameIndex = 6;
    M(1).firstNameIndex = 7;
    M(1).familyNameIndex = 8;
    ASSERT_TRUE(OfferShipForAuction(state, ship));
    CEvent& ev = *state.events.GetEvent(Auctions()[0]);
    // A human bid lands on the same fields the computer's would.
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return ev.U8At(F::kStage) == 4; }));
    ev.SetU16At(F::kPrice, 10000);
    ev.SetU8At(F::kBidder, 0);
    ASSERT_TRUE(RunUntil(200, [&] { return ev.U8At(F::kStage) != 4 && ev.U8At(F::kStage) != 5 &&
                                           ev.U8At(F::kStage) != 6; }));
    const int32_t cash0 = M(0).cash, cash1 = M(1).cash;
    ASSERT_TRUE(RunUntil(2, [&] { return S(ship).owner == 0; }));
    EXPECT_EQ(M(0).cash, cash0 - 10000);
    EXPECT_EQ(M(1).cash, cash1 + 9000);
    const auto letters = LettersOf(0);
    ASSERT_FALSE(letters.empty());
    const CLetter& bought = letters.back();
    EXPECT_EQ(bought.type, 93);
    EXPECT_EQ(bought.key, 0);
    EXPECT_EQ(bought.U16At(8), 7 * 256 + 8);
    EXPECT_EQ(bought.U16At(10), 2);
    EXPECT_EQ(bought.U16At(12), 0);
    EXPECT_EQ(bought.U16At(14), 1000);
}

TEST_F(AuctionsTest, HotseatShipsOfferedWithinDaysShareOneAuction) {
    state.settings.gameType = CGameSettings::kHotseat;
    const uint16_t a = Ship(0, 0), b = Ship(0, 1);
    ASSERT_TRUE(OfferShipForAuction(state, a));
    RunUntil(2 * kTicksPerDay, [] { return false; });
    ASSERT_TRUE(OfferShipForAuction(state, b));
    ASSERT_EQ(Auctions().size(), 1u);
    const CEvent& ev = *state.events.GetEvent(Auctions()[0]);
    EXPECT_EQ(ev.U16At(8), a);
    EXPECT_EQ(ev.U16At(10), b);
}

TEST_F(AuctionsTest, BusySeasonAuctionLandsSixDaysFromEveryPlannedOne) {
    // Five auctions already planned in the other town, close together.
    const uint32_t now = state.world.tick;
    for (uint32_t d : {14u, 15u, 17u, 21u, 27u}) {
        CEvent& ev = *state.events.Schedule(now + d * kTicksPerDay - 512);
        ev.type = EREIGNIS_VERSTEIGERUNG;
        ev.params.fill(0);
        ev.SetU16At(8, F::kEmpty);
        ev.SetU16At(10, F::kEmpty);
        ev.SetU16At(12, F::kEmpty);
        ev.SetU8At(F::kStage, 2);
        ev.SetU8At(F::kTown, 1);
    }
    ASSERT_TRUE(OfferShipForAuction(state, Ship(0, 0)));
    std::vector<uint32_t> days;
    uint32_t sixth = 0;
    for (uint16_t i : Auctions()) {
        const CEvent& ev = *state.events.GetEvent(i);
        (ev.U8At(F::kTown) == 0 ? sixth : days.emplace_back()) = AuctionDay(ev) / kTicksPerDay;
    }
    ASSERT_EQ(days.size(), 5u);
    for (uint32_t d : days) EXPECT_GE(sixth > d ? sixth - d : d - sixth, 6u) << d;
}

TEST_F(AuctionsTest, ASecondAuctionWaitsADayForTheRoom) {
    const uint16_t a = Ship(0, 0);
    ASSERT_TRUE(OfferShipForAuction(state, a));
    CEvent& first = *state.events.GetEvent(Auctions()[0]);
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return first.U8At(F::kStage) == 3; }));
    // A second auction whose day comes while the first holds the room.
    const uint16_t second = state.events.ScheduleIndex(state.world.tick + 1);
    CEvent& ev = *state.events.GetEvent(second);
    ev.type = EREIGNIS_VERSTEIGERUNG;
    ev.params.fill(0);
    ev.SetU16At(8, Ship(0, 1));
    ev.SetU16At(10, F::kEmpty);
    ev.SetU16At(12, F::kEmpty);
    ev.SetU8At(F::kStage, 2);
    ev.SetU8At(F::kBidder, F::kNoBidder);
    const uint32_t due = state.world.tick + 1;
    ASSERT_TRUE(RunUntil(2, [&] { return state.world.tick > due; }));
    EXPECT_EQ(ev.U8At(F::kStage), 2);
    EXPECT_EQ(ev.dueTick, (due & ~0xFFu) + kTicksPerDay);
}

TEST_F(AuctionsTest, AStandingBidRaisesUntilItsLimitThenDropsOut) {
    const uint16_t ship = Ship(1, 0);
    ASSERT_TRUE(OfferShipForAuction(state, ship));
    const uint16_t index = Auctions()[0];
    CEvent& auction = *state.events.GetEvent(index);
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return auction.U8At(F::kStage) == 4; }));
    const int32_t opening = auction.U16At(F::kPrice), step = auction.U16At(F::kStep);
    // Merchant 0 stands in for himself up to one step above the opening.
    CEvent& bid = *state.events.Schedule(state.world.tick + 1);
    bid.type = EREIGNIS_HOTSEATGEBOT;
    bid.params.fill(0);
    bid.SetU32At(8, static_cast<uint32_t>(opening + step));
    bid.SetU16At(12, index);
    bid.SetU16At(14, ship);
    bid.SetU8At(16, 0);
    bid.SetU8At(17, 0);
    uint32_t limit = 0;
    ASSERT_NE(FindHotseatBid(state, 0, 0, ship, limit), 0xFFFF);
    EXPECT_EQ(limit, static_cast<uint32_t>(opening + step));
    ASSERT_TRUE(RunUntil(4, [&] { return auction.U8At(F::kBidder) == 0; }));
    EXPECT_EQ(auction.U16At(F::kPrice), opening + step);
    // A rival outbids him: his limit is reached, so he drops out.
    auction.SetU16At(F::kPrice, static_cast<uint16_t>(opening + 2 * step));
    auction.SetU8At(F::kBidder, 1);
    ASSERT_TRUE(RunUntil(4, [&] { return FindHotseatBid(state, 0, 0, ship, limit) == 0xFFFF; }));
    EXPECT_EQ(auction.U8At(F::kBidder), 1);
    EXPECT_EQ(auction.U16At(F::kPrice), opening + 2 * step);
}

TEST_F(AuctionsTest, AYearOfAuctionsRunTwiceFromOneStartGivesOneState) {
    auto run = [&] {
        auto s = std::make_unique<CGameState>();
        test::MakeYardWorld(*s, dir);
        s->ships.UseNameLists(s->names);
        for (uint16_t m = 0; m < 2; ++m) {
            s->world.GetMerchant(m)->AddTownBit(0);
            s->world.GetMerchant(m)->cash = 200000;
        }
        for (int n = 0; n < 6; ++n) {
            uint16_t i = 0xFFFF;
            CShip* ship = s->ships.AllocShip(s->world, s->townTable, &i, 0, ShipKind::InPort);
            InitNewShip(*s->world.GetTown(0), *ship, n % 4);
            ship->hull = ship->maxHull;
            ship->owner = static_cast<uint8_t>(n % 2);
            ship->town = 0;
            CMerchant& m = *s->world.GetMerchant(ship->owner);
            ship->nextOfOwner = m.firstShip;
            m.firstShip = i;
            EXPECT_TRUE(OfferShipForAuction(*s, i));
            s->world.tick += 20 * kTicksPerDay;
        }
        const uint32_t end = s->world.tick + kTicksPerYear;
        while (s->world.tick < end) {
            ++s->world.tick;
            DispatchEvents(*s, s->world.tick);
        }
        return test::HashState(*s);
    };
    EXPECT_EQ(run(), run());
}
