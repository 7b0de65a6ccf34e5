// The guilds' auctions: prices and steps, planning the auction day, the
// bidding rounds and the knock-down.

#include <gtest/gtest.h>

#include <memory>

#include "YardWorld.h"
#include "kit/Lockstep.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "rules/Auctions.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantEstate.h"
#include "rules/Shipyard.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownGrid.h"

#include <string>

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
        // Tests that count silent rounds depend on this. A bid from merchant 1 would restart or
        // lengthen the bidding and could change the price and the winner.
        M(1).targetCapacity = 0;
    }

    // Puts the ship at the head of its owner's chain. The old head must be saved in nextOfOwner
    // before firstShip is overwritten, or the owner's earlier ships drop out of the chain. The
    // hull is set to its maximum so that no damage is taken off the auction price.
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
        // Collects ship auctions only, since house auctions have an event type of their own. The
        // order is that of PendingIndices, so taking element 0 names a particular auction only
        // while a single one is pending.
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == EREIGNIS_VERSTEIGERUNG) out.push_back(i);
        return out;
    }
    // Runs the world tick by tick until `pred` holds or `ticks` passed.
    template <class Pred> bool RunUntil(uint32_t ticks, Pred pred) {
        // The predicate is tested before each tick and once more after the last, so a condition
        // that already holds costs no tick. The clock moves first and the events are dispatched
        // for the new tick, which means an event scheduled at tick + 1 is handled in the first
        // pass.
        for (uint32_t t = 0; t < ticks; ++t) {
            if (pred()) return true;
            ++state.world.tick;
            DispatchEvents(state, state.world.tick);
        }
        return pred();
    }
    // An auction in `town` at `stage`, due in `in` ticks, of the articles.
    uint16_t AuctionAt(uint16_t type, uint8_t town, uint8_t stage, uint32_t in, std::array<uint16_t, 3> articles,
                       uint8_t interested = 0) {
        const uint16_t index = state.events.ScheduleIndex(state.world.tick + in);
        CEvent& ev = *state.events.GetEvent(index);
        ev.type = type;
        ev.params.fill(0);
        for (size_t a = 0; a < 3; ++a) ev.SetU16At(F::kArticle0 + 2 * a, articles[a]);
        ev.SetU8At(F::kStage, stage);
        ev.SetU8At(F::kTown, town);
        ev.SetU8At(F::kInterested, interested);
        // Must be set after the zero fill, because 0 is a valid bidder: it is merchant 0.
        ev.SetU8At(F::kBidder, F::kNoBidder);
        return index;
    }
    // A house of merchant `owner` in town 0 at (row, col), its cell's top
    // bit as given.
    uint16_t House(uint8_t owner, uint8_t row, uint8_t col, bool topCell) {
        CTown& t = *state.world.GetTown(0);
        // The grid is sized only once. Resizing it for each house would put the cells of houses
        // placed earlier at risk.
        if (t.grid.rows == 0) t.grid.Resize(40, 40);
        const uint16_t item = t.AllocBuildingItem();
        CTownBuilding& b = t.buildings[item];
        b = CTownBuilding{};
        b.kind = 27;
        b.row = row;
        b.col = col;
        b.owner = owner;
        // Only the building record and its cell are set here. The house is not linked into any
        // office's chain, so a test that wants it to change hands has to do that itself.
        t.grid.SetCell(row, col, topCell ? uint8_t{grid::kOccupied | 11} : uint8_t{11});
        return item;
    }
    std::vector<CLetter> LettersOf(uint16_t m) const {
        std::vector<CLetter> out;
        // The letters are copied out of the pool, so a caller can go on reading them while later
        // ticks write or drop letters.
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
        // With maxHull at 10000 the damage column reads as a share of the hull: 2800 leaves 7200,
        // and that costs 300 of the price in the third case.
        s.hull = 10000 - c.damage;
        EXPECT_EQ(GetShipAuctionPrice(s), c.price) << c.shipClass << "/" << c.level;
    }
}

TEST(AuctionPrices, StepGrowsAlongOneTwoFiveAndStaysIn16Bits) {
    // The step is kept in a 16-bit event field, whose limit is 65535. The last case shows the cap:
    // for a price of 3000000 the step stops at 65500, the highest multiple of 100 that still fits.
    const std::pair<int32_t, int32_t> cases[] = {{0, 100}, {4999, 200}, {26000, 1200}, {65500, 2800}, {3000000, 65500}};
    for (auto [price, step] : cases) EXPECT_EQ(AuctionStep(price), step) << price;
}

TEST_F(AuctionsTest, WithoutABidTheShipPassesAfterThreeSilentRoundsAndStaysWithItsOwner) {
    const uint16_t ship = Ship(0, 0);
    ASSERT_TRUE(OfferShipForAuction(state, ship));
    EXPECT_EQ(S(ship).state, kShipLaidUp);
    ASSERT_EQ(Auctions().size(), 1u);
    // The index is kept beside the reference because the town's tailIndex is compared with it
    // below.
    const uint16_t index = Auctions()[0];
    CEvent& ev = *state.events.GetEvent(index);
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return ev.U8At(F::kStage) == 4; }));
    // While an auction is being held, the town's tailIndex names its event. 0xFFFF means the room
    // is free, which is checked again after the auction has ended.
    EXPECT_EQ(state.world.GetTown(0)->tailIndex, index);
    EXPECT_EQ(ev.U8At(F::kBidder), F::kNoBidder);
    const uint32_t opened = state.world.tick;
    ASSERT_TRUE(RunUntil(200, [&] { return ev.U8At(F::kStage) == 7; }));
    // Each silent round lasts 17 ticks and moves the stage on by one, from 4 over 5 and 6 to 7, so
    // the knock-down stage is reached after 51 ticks.
    EXPECT_EQ(state.world.tick - opened, 3u * 17u);
    // From here on the event may be gone from the queue, so the wait looks at the list of pending
    // auctions and no longer at ev.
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
    // Waits for the bidding stages 4 to 6 to end. Cash is noted only afterwards, so that whatever
    // the merchants earned or spent in the days before the auction stays out of the comparison.
    ASSERT_TRUE(RunUntil(200, [&] { return ev.U8At(F::kStage) != 4 && ev.U8At(F::kStage) != 5 &&
                                           ev.U8At(F::kStage) != 6; }));
    const int32_t cash0 = M(0).cash, cash1 = M(1).cash;
    ASSERT_TRUE(RunUntil(2, [&] { return S(ship).owner == 0; }));
    EXPECT_EQ(M(0).cash, cash0 - 10000);
    // The seller gets nine tenths of the price: of 10000 paid by the buyer, 9000 arrive and 1000
    // are kept back.
    EXPECT_EQ(M(1).cash, cash1 + 9000);
    const auto letters = LettersOf(0);
    ASSERT_FALSE(letters.empty());
    const CLetter& bought = letters.back();
    EXPECT_EQ(bought.type, 93);
    EXPECT_EQ(bought.key, 0);
    // Both name indices of the seller share one 16-bit value, the first name in the high byte: 7 *
    // 256 + 8 = 1800.
    EXPECT_EQ(bought.U16At(8), 7 * 256 + 8);
    EXPECT_EQ(bought.U16At(10), 2);
    EXPECT_EQ(bought.U16At(12), 0);
    EXPECT_EQ(bought.U16At(14), 1000);
}

TEST_F(AuctionsTest, HotseatShipsOfferedWithinDaysShareOneAuction) {
    state.settings.gameType = CGameSettings::kHotseat;
    const uint16_t a = Ship(0, 0), b = Ship(0, 1);
    ASSERT_TRUE(OfferShipForAuction(state, a));
    // The predicate never holds, so RunUntil spends all its ticks and exactly two days pass
    // between the offers.
    RunUntil(2 * kTicksPerDay, [] { return false; });
    ASSERT_TRUE(OfferShipForAuction(state, b));
    ASSERT_EQ(Auctions().size(), 1u);
    const CEvent& ev = *state.events.GetEvent(Auctions()[0]);
    // The articles sit in three 16-bit slots at 8, 10 and 12. The second ship goes into the next
    // free slot of the pending event, and no second event is made.
    EXPECT_EQ(ev.U16At(8), a);
    EXPECT_EQ(ev.U16At(10), b);
}

TEST_F(AuctionsTest, BusySeasonAuctionLandsSixDaysFromEveryPlannedOne) {
    // Five auctions already planned in the other town, close together.
    const uint32_t now = state.world.tick;
    // A stage 2 event falls due 512 ticks before its auction day, hence the subtraction, which
    // puts the auctions on days 14, 15, 17, 21 and 27 from now. No gap between them has a day six
    // away from both neighbours, so the new auction has to go to day 8 or earlier, or to day 33 or
    // later.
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
    // The town tells the auctions apart: the planned ones are in town 1, the new one in town 0.
    // emplace_back returns a reference to the new element, so one assignment can fill either
    // target.
    for (uint16_t i : Auctions()) {
        const CEvent& ev = *state.events.GetEvent(i);
        (ev.U8At(F::kTown) == 0 ? sixth : days.emplace_back()) = AuctionDay(ev) / kTicksPerDay;
    }
    ASSERT_EQ(days.size(), 5u);
    // The days are unsigned, so the smaller is taken from the larger. A plain difference would
    // wrap to a huge number and pass the check wrongly.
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
    // Two ticks are needed: after the first the clock equals due, and only after the second is it
    // past it, with the event surely handled.
    ASSERT_TRUE(RunUntil(2, [&] { return state.world.tick > due; }));
    EXPECT_EQ(ev.U8At(F::kStage), 2);
    // The put-off date is counted from the due tick rounded down to a multiple of 256, plus one
    // day. The second auction thus comes back at the start of a day, whatever tick it was due on,
    // and keeps stage 2 so that its opening is tried again.
    EXPECT_EQ(ev.dueTick, (due & ~0xFFu) + kTicksPerDay);
}

TEST_F(AuctionsTest, AStandingBidRaisesUntilItsLimitThenDropsOut) {
    const uint16_t ship = Ship(1, 0);
    ASSERT_TRUE(OfferShipForAuction(state, ship));
    const uint16_t index = Auctions()[0];
    CEvent& auction = *state.events.GetEvent(index);
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return auction.U8At(F::kStage) == 4; }));
    // Price and step are already in the event when bidding opens, before anyone has bid.
    const int32_t opening = auction.U16At(F::kPrice), step = auction.U16At(F::kStep);
    // Merchant 0 stands in for himself up to one step above the opening.
    CEvent& bid = *state.events.Schedule(state.world.tick + 1);
    bid.type = EREIGNIS_HOTSEATGEBOT;
    bid.params.fill(0);
    // The bid event holds its limit as 32 bits at 8, the auction's event index at 12 and the ship
    // at 14. Bytes 16 and 17 are both 0 and match the two zeros passed to FindHotseatBid below.
    bid.SetU32At(8, static_cast<uint32_t>(opening + step));
    bid.SetU16At(12, index);
    bid.SetU16At(14, ship);
    bid.SetU8At(16, 0);
    bid.SetU8At(17, 0);
    uint32_t limit = 0;
    ASSERT_NE(FindHotseatBid(state, 0, 0, ship, limit), 0xFFFF);
    EXPECT_EQ(limit, static_cast<uint32_t>(opening + step));
    ASSERT_TRUE(RunUntil(4, [&] { return auction.U8At(F::kBidder) == 0; }));
    // The limit may be reached exactly: one raise from the opening gives opening + step, which is
    // still allowed.
    EXPECT_EQ(auction.U16At(F::kPrice), opening + step);
    // A rival outbids him: his limit is reached, so he drops out.
    auction.SetU16At(F::kPrice, static_cast<uint16_t>(opening + 2 * step));
    auction.SetU8At(F::kBidder, 1);
    ASSERT_TRUE(RunUntil(4, [&] { return FindHotseatBid(state, 0, 0, ship, limit) == 0xFFFF; }));
    EXPECT_EQ(auction.U8At(F::kBidder), 1);
    EXPECT_EQ(auction.U16At(F::kPrice), opening + 2 * step);
}

TEST_F(AuctionsTest, AYearOfAuctionsRunTwiceFromOneStartGivesOneState) {
    // Each run builds its own game state and repeats the fixture's setup by hand, because Ship and
    // M work on the fixture's state only. Anything that leaks in from outside the state, such as a
    // static or an unset field, makes the two hashes differ.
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
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
            // return the hash.
            EXPECT_TRUE(OfferShipForAuction(*s, i));
            // Only the clock jumps here; no events are dispatched until all six ships have been
            // offered, 120 days in all.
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

TEST_F(AuctionsTest, AHouseAuctionKeepsTheTopCellMarkAndIsFoundWithItsPrice) {
    const uint16_t high = House(0, 5, 5, true), low = House(0, 9, 9, false), kept = House(0, 12, 12, true);
    ASSERT_TRUE(OfferHouseForAuction(state, 0, high));
    ASSERT_TRUE(OfferHouseForAuction(state, 0, low));
    EXPECT_FALSE(OfferHouseForAuction(state, 0, low)) << "already in an auction";
    std::vector<const CEvent*> houses;
    for (uint16_t i : state.events.PendingIndices())
        if (state.events.GetEvent(i)->type == EREIGNIS_HAUS_VERSTEIGERUNG) houses.push_back(state.events.GetEvent(i));
    ASSERT_EQ(houses.size(), 2u);
    // The order of the pending events is not taken for granted, so the event of the top-cell house
    // is picked by its article number.
    const CEvent& first = houses[0]->U16At(8) == (high | F::kTopCell) ? *houses[0] : *houses[1];
    const CEvent& second = &first == houses[0] ? *houses[1] : *houses[0];
    // The mark travels inside the article number as an extra bit, so an article has to be stripped
    // of kTopCell before it can serve as a building index.
    EXPECT_EQ(first.U16At(8), high | F::kTopCell);
    EXPECT_EQ(second.U16At(8), low);

    int32_t price = 0, start = 0;
    FindHouseAuction(state, 0, high, price, start);
    EXPECT_EQ(price, BuildingAuctionPrice(state.world, 0, high, true));
    EXPECT_GT(price, BuildingAuctionPrice(state.world, 0, high, false));
    EXPECT_EQ(start, static_cast<int32_t>(AuctionDay(first)));
    FindHouseAuction(state, 0, low, price, start);
    EXPECT_EQ(price, BuildingAuctionPrice(state.world, 0, low, false));
    EXPECT_EQ(start, static_cast<int32_t>(AuctionDay(second)));
    // Not in an auction: what it would fetch, and no day.
    FindHouseAuction(state, 0, kept, price, start);
    EXPECT_EQ(price, BuildingAuctionPrice(state.world, 0, kept, true));
    EXPECT_EQ(start, -1);
    // The same building index in another town is another house, so the auction in town 0 must not
    // be found.
    FindHouseAuction(state, 1, high, price, start);
    EXPECT_EQ(start, -1);
}

TEST_F(AuctionsTest, AnOfferedShipIsFoundWithItsPriceAndAuctionDay) {
    const uint16_t offered = Ship(0, 2), kept = Ship(0, 1);
    ASSERT_TRUE(OfferShipForAuction(state, offered));
    int32_t price = 0, start = 0;
    FindShipAuction(state, offered, price, start);
    EXPECT_EQ(price, GetShipAuctionPrice(S(offered)));
    ASSERT_EQ(Auctions().size(), 1u);
    EXPECT_EQ(start, static_cast<int32_t>(AuctionDay(*state.events.GetEvent(Auctions()[0]))));
    FindShipAuction(state, kept, price, start);
    EXPECT_EQ(price, GetShipAuctionPrice(S(kept)));
    EXPECT_EQ(start, -1);
    // An index with no ship behind it. Both outputs still hold values from the call before, so
    // this also shows that they are written and not left as they were.
    FindShipAuction(state, 0xFFFE, price, start);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(start, -1);
}

TEST_F(AuctionsTest, TheSchedulePageListsTheNextThreeAuctionsOfLeagueTowns) {
    state.world.GetTown(0)->situation |= TownSituation::kLeagueTown;
    const uint16_t a = Ship(0, 0), b = Ship(0, 0), c = Ship(0, 3);
    const uint16_t house = House(0, 5, 5, false);
    // Ships may appear in several of these events at once, since the test only lists them and
    // never lets a tick pass.
    AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 2, 30, {a, b, c});
    AuctionAt(EREIGNIS_HAUS_VERSTEIGERUNG, 0, 3, 20, {house, F::kEmpty, F::kEmpty});
    AuctionAt(EREIGNIS_VERSTEIGERUNG, 1, 2, 10, {a, F::kEmpty, F::kEmpty});          // not a league town
    AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 1, 15, {b, F::kEmpty, F::kEmpty});          // only at one machine
    AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 4, 16, {c, F::kEmpty, F::kEmpty});          // already bidding
    const uint16_t gone = AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 2, 40, {999, c, F::kEmpty}); // an article gone
    AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 2, 50, {a, F::kEmpty, F::kEmpty});          // a fourth
    const uint32_t now = state.world.tick;

    auto list = ListAuctions(state);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].day, now + 20);
    EXPECT_EQ(list[0].articles, (std::array<uint16_t, 3>{house, F::kEmpty, F::kEmpty}));
    // For a house auction the first entry is 255 in place of a count. For ships the four entries
    // count the articles by class, so a, b and c give {2, 0, 0, 1}.
    EXPECT_EQ(list[0].classes, (std::array<uint8_t, 4>{255, 0, 0, 0}));
    // A stage 2 event is due 512 ticks ahead of its auction day, while at stage 3 the due tick is
    // the day itself. That is why the house, due in 20, is listed under now + 20.
    EXPECT_EQ(list[1].day, now + 30 + 512);
    EXPECT_EQ(list[1].town, 0);
    EXPECT_EQ(list[1].articles, (std::array<uint16_t, 3>{a, b, c}));
    EXPECT_EQ(list[1].classes, (std::array<uint8_t, 4>{2, 0, 0, 1}));
    EXPECT_EQ(list[2].event, gone);
    // A vanished article leaves its slot empty and the others keep their places. It is not counted
    // either, so only c shows up in the classes.
    EXPECT_EQ(list[2].articles, (std::array<uint16_t, 3>{F::kEmpty, c, F::kEmpty}));
    EXPECT_EQ(list[2].classes, (std::array<uint8_t, 4>{0, 0, 0, 1}));
    // Several players at one machine see the planned ones too.
    state.settings.gameType = CGameSettings::kHotseat;
    list = ListAuctions(state);
    // The limit of three still holds, so the stage 1 auction takes the front and pushes a later
    // one off the page.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].articles[0], b);
}

TEST_F(AuctionsTest, InterestedPlayersHearThatTheirAuctionBegins) {
    struct Recorder : IGameView {
        std::vector<std::string> news;
        std::vector<std::array<int, 4>> notices;
        void AddNews(std::string_view text) override { news.emplace_back(text); }
        void InterruptForEvent(uint16_t m, int mode, int, int y, int kind, uint16_t) override {
            notices.push_back({m, mode, y, kind});
        }
    } view;
    IGameView* old = SetGameView(&view);
    state.seat.localMerchant = 0;
    M(1).computerFlags = 0; // a second player: human index 1, bit 2
    const std::string town(state.names.GetTownName(0));
    // Bit m of the mask stands for merchant m, so the four values cover nobody, each player alone
    // and both together.
    for (uint8_t mask : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        for (uint32_t several : {0u, 1u}) {
            view.news.clear();
            view.notices.clear();
            state.seat.severalPlayers = several;
            // The auction of the pass before stopped at stage 3 and still holds the room. Without
            // freeing it, the new auction would be put off by a day and the wait of two ticks
            // would fail.
            state.world.GetTown(0)->tailIndex = 0xFFFF;
            const uint16_t index = AuctionAt(EREIGNIS_VERSTEIGERUNG, 0, 2, 1, {Ship(0, 0), F::kEmpty, F::kEmpty}, mask);
            CEvent& ev = *state.events.GetEvent(index);
            EXPECT_EQ(IsLocalBidderOfAuction(state, index), (mask & 1) != 0);
            ASSERT_TRUE(RunUntil(2, [&] { return ev.U8At(F::kStage) == 3; }));
            if (several) {
                EXPECT_TRUE(view.news.empty());
                std::vector<std::array<int, 4>> want;
                // One notice is expected for each interested player, in merchant order, whichever
                // of them is the local one.
                for (int m = 0; m < 2; ++m)
                    if (mask & (1 << m)) want.push_back({m, 0, 0, 1});
                EXPECT_EQ(view.notices, want) << int{mask};
            } else {
                EXPECT_TRUE(view.notices.empty());
                // Only the player at this machine reads it.
                if (mask & 1) {
                    ASSERT_EQ(view.news.size(), 1u);
                    EXPECT_EQ(view.news[0], std::string("Una subasta comienza en "_cp) + town + ".");
                } else {
                    EXPECT_TRUE(view.news.empty()) << int{mask};
                }
            }
            state.events.Clear();
        }
    }
    // The recorder lives on this test's stack, so the earlier view has to go back in before it is
    // destroyed.
    SetGameView(old);
}

TEST_F(AuctionsTest, KnockDownLettersCarryTheNamesPricesAndArticle) {
    M(1).computerFlags = 0; // both players, so both read their letters
    M(0).firstNameIndex = 5;
    M(0).familyNameIndex = 6;
    M(1).firstNameIndex = 7;
    M(1).familyNameIndex = 8;
    // Runs the auction of one article to its knock-down with `bidder` at `price`.
    auto knockDown = [&](uint16_t type, uint16_t article, uint8_t bidder, uint16_t price) {
        const uint16_t index = AuctionAt(type, 0, 2, 1, {article, F::kEmpty, F::kEmpty});
        CEvent& ev = *state.events.GetEvent(index);
        ASSERT_TRUE(RunUntil(kTicksPerDay + 2, [&] { return ev.U8At(F::kStage) == 4; }));
        ev.SetU16At(F::kPrice, price);
        ev.SetU8At(F::kBidder, bidder);
        ev.SetU8At(F::kStage, 7);
        ASSERT_TRUE(RunUntil(kTicksPerDay, [&] { return ev.U8At(F::kStage) == 8; }));
        ASSERT_TRUE(RunUntil(kTicksPerDay, [&] { return state.world.GetTown(0)->tailIndex == 0xFFFF; }));
    };

    const uint16_t ship = Ship(0, 0);
    S(ship).nameIndex = 2;
    knockDown(EREIGNIS_VERSTEIGERUNG, ship, 1, 10000);
    auto letters = LettersOf(0);
    ASSERT_FALSE(letters.empty());
    // The newest letter is expected at the front, here and after each later knock-down.
    const CLetter& sold = letters.front();
    EXPECT_EQ(sold.type, 44);
    EXPECT_EQ(sold.U8At(8), 7);
    EXPECT_EQ(sold.U8At(9), 8);
    EXPECT_EQ(sold.U16At(10), 2);
    // Proceeds and deduction add up to the price: 9000 + 1000 = 10000.
    EXPECT_EQ(sold.U16At(12), 9000);
    EXPECT_EQ(sold.U16At(14), 1000);
    EXPECT_EQ(S(ship).owner, 1);

    // A house: the seller and the buyer each hear of it with both names.
    const uint16_t house = House(0, 5, 5, false);
    CKontor& office = *state.world.FindKontor(0, 0, true);
    // The house becomes the head of the office's chain, with the old head behind it. Without this
    // link the sale would fail, as it does for the stray house below.
    state.world.GetTown(0)->buildings[house].next = office.firstHouse;
    office.firstHouse = house;
    // The result is dropped because the call matters only for what it does: the buyer is to have
    // an office in the town too.
    state.world.FindKontor(1, 0, true);
    const int32_t cash0 = M(0).cash, cash1 = M(1).cash;
    knockDown(EREIGNIS_HAUS_VERSTEIGERUNG, house, 1, 12300);
    EXPECT_EQ(state.world.GetTown(0)->buildings[house].owner, 1);
    EXPECT_EQ(M(0).cash, cash0 + 12300 * 9 / 10);
    EXPECT_EQ(M(1).cash, cash1 - 12300);
    // A copy is needed, because the vector LettersOf returns is gone at the end of this statement
    // and a reference into it would dangle.
    const CLetter houseSold = LettersOf(0).front();
    EXPECT_EQ(houseSold.type, 118);
    EXPECT_EQ(houseSold.U8At(8), 5);
    EXPECT_EQ(houseSold.U8At(9), 6);
    EXPECT_EQ(houseSold.U8At(10), 7);
    EXPECT_EQ(houseSold.U8At(11), 8);
    EXPECT_EQ(houseSold.U8At(13), 27);
    // House letters carry the price in hundreds, so 12300 becomes 123.
    EXPECT_EQ(houseSold.U16At(14), 123);
    const CLetter houseBought = LettersOf(1).front();
    EXPECT_EQ(houseBought.type, 127);
    EXPECT_EQ(houseBought.U8At(8), 7);
    // Each letter puts its reader's own names first: the seller's at 8 and the other side's at 10
    // in his letter, and the reverse in the buyer's.
    EXPECT_EQ(houseBought.U8At(10), 5);
    EXPECT_EQ(houseBought.U16At(14), 123);

    // A house its owner's office no longer holds cannot change hands: he
    // hears it was not sold, and no money moves.
    const uint16_t stray = House(0, 9, 9, false);
    const size_t buyerLetters = LettersOf(1).size();
    knockDown(EREIGNIS_HAUS_VERSTEIGERUNG, stray, 1, 5000);
    EXPECT_EQ(state.world.GetTown(0)->buildings[stray].owner, 0);
    EXPECT_EQ(LettersOf(0).front().type, 126);
    EXPECT_EQ(LettersOf(1).size(), buyerLetters);
    // The same balance as after the first house, so the 5000 of this bid were never taken.
    EXPECT_EQ(M(1).cash, cash1 - 12300);
}

TEST_F(AuctionsTest, PendingAuctionsSaveLoadAndGoOnAlike) {
    ASSERT_TRUE(OfferShipForAuction(state, Ship(0, 0)));
    ASSERT_TRUE(OfferShipForAuction(state, Ship(0, 1)));
    const uint16_t index = Auctions()[0];
    // Stage 5 is in the middle of the bidding, so the save has to carry a half-run auction and the
    // occupied room as well as plain planned events.
    ASSERT_TRUE(RunUntil(300 * kTicksPerDay, [&] { return state.events.GetEvent(index)->U8At(F::kStage) == 5; }));
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(state, w);
    CGameState loaded;
    // The loaded ships must use the name lists of their own state, not those of the game that was
    // saved.
    loaded.ships.UseNameLists(loaded.names);
    ByteReader r(w.Data());
    // All blocks share one stream with no seeking, so they must be read in the order they were
    // written. A block that reads too much or too little spoils all that follow.
    for (const SaveBlock& b : SaveBlocks()) {
        std::string error;
        ASSERT_TRUE(b.load(loaded, r, kSaveVersion, &error)) << b.name << ": " << error;
    }
    ByteWriter again;
    for (const SaveBlock& b : SaveBlocks()) b.save(loaded, again);
    // Saving the loaded game again must give the same bytes, which catches a field that is written
    // but not restored before the long run begins.
    ASSERT_EQ(again.Data(), w.Data());
    for (uint32_t t = 0; t < 200 * kTicksPerDay; ++t) {
        for (CGameState* s : {&state, &loaded}) {
            ++s->world.tick;
            DispatchEvents(*s, s->world.tick);
        }
    }
    // Auctions looks at the saved game only. That the loaded one ended alike is shown by the hash
    // comparison.
    EXPECT_TRUE(Auctions().empty());
    EXPECT_EQ(test::SharedGameHash(loaded), test::SharedGameHash(state));
}
