// Offers between merchants: what is held back, accepting, withdrawing, and
// the watcher that ends an offer whose letter is gone.

#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/TempDir.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantOffers.h"
#include "rules/Shipyard.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/Town.h"

#include <functional>
#include <string>

using namespace velmora;

namespace {

constexpr int kGrain = 0;  // counted in loads of 2000

// Two merchants trade in town 0: merchant 0 sells and merchant 1 buys, each starting with 50,000.
// Creating an offer takes the goods, money or ship away from the seller at once, so the tests
// follow where the held value goes when the offer is accepted, withdrawn or left without its
// letters.
class MerchantOffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        state.ships.UseNameLists(state.names);
        M(0).cash = 50000;
        M(1).cash = 50000;
        M(1).computerFlags = 0;  // offers pass between players
    }

    // Makes an idle ship in town 0 and links it at the head of its owner's fleet, so the ship made
    // last comes first. InitNewShip runs before the fields are set, so that it cannot overwrite
    // them, and the load is recounted once the cargo is in.
    uint16_t Ship(uint8_t owner, int32_t grain) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
        InitNewShip(*state.world.GetTown(0), *s, 1);
        s->owner = owner;
        s->town = 0;
        s->state = kShipIdle;
        s->cargo[kGrain] = grain;
        s->RecountLoad();
        CMerchant& m = M(owner);
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
        return i;
    }
    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }
    // Makes the office when the merchant has none, so even a call meant as a look changes the
    // world. Tests about a merchant without an office must not call it for him.
    CKontor& Office(uint16_t m) { return *state.world.FindKontor(m, 0, true); }
    // The value packs the loads into the upper 16 bits and the good into the lower 16: 10 loads of
    // grain are 10 << 16 | 0 = 655,360. For money the value is the plain amount, for a ship its
    // index.
    static CMerchantOffer Goods(int32_t key, uint16_t loads, int32_t price) {
        return {key, price, 0, 1, 0, CMerchantOffer::kGoods, (loads << 16) | kGrain};
    }
    static CMerchantOffer Money(int32_t key, int32_t amount, int32_t price) {
        return {key, price, 0, 1, 0, CMerchantOffer::kMoney, amount};
    }
    static CMerchantOffer ShipOffer(int32_t key, uint16_t ship, int32_t price) {
        return {key, price, 0, 1, 0, CMerchantOffer::kShip, ship};
    }
    // The port list runs through next and the fleet through nextOfOwner. They are separate chains,
    // and an idle ship in port hangs in both.
    bool InPortList(uint16_t ship) const {
        bool found = false;
        state.ships.Ships().ForEachInChain(state.ships.portList, &CShip::next,
                                           [&](uint16_t i, const CShip&) { found = found || i == ship; });
        return found;
    }
    bool InFleetOf(uint16_t merchant, uint16_t ship) const {
        bool found = false;
        state.ships.Ships().ForEachInChain(state.world.GetMerchant(merchant)->firstShip, &CShip::nextOfOwner,
                                           [&](uint16_t i, const CShip&) { found = found || i == ship; });
        return found;
    }
    // New offers go in at the front, so this is the one created last. There must be at least one
    // offer.
    const CMerchantOffer& Head() const { return state.world.offers.Nodes().front(); }

    test::TempDir dir{true};
    CGameState state;
};

} // namespace

TEST_F(MerchantOffersTest, GoodsComeFromTheOfficeThenTheShipsInPortInWholeUnits) {
    // 14,000 in the office are 7 loads; the other 3 of the 10 come from the ship.
    Office(0).stock[kGrain] = 14000;
    const uint16_t ship = Ship(0, 7500);
    ASSERT_TRUE(CreateOffer(state, Goods(9, 10, 3000)));
    EXPECT_EQ(Office(0).stock[kGrain], 0);
    EXPECT_EQ(state.ships.GetShip(ship)->cargo[kGrain], 0);  // 1500 left, below a load
    EXPECT_EQ(Head().Amount(), 10);
    // Both merchants hold a letter about it.
    EXPECT_EQ(state.letters.ListOf(0).size(), 1u);
    EXPECT_EQ(state.letters.ListOf(1).size(), 1u);
}

TEST_F(MerchantOffersTest, KeysMoneyAndRefusedOffers) {
    ASSERT_TRUE(CreateOffer(state, Money(5, 1000, 0)));
    ASSERT_TRUE(CreateOffer(state, Money(5, 1000, 0)));
    // Key 5 is taken for this pair of merchants, so the second offer moves down to the next free
    // key, 4.
    EXPECT_EQ(Head().key, 4);
    EXPECT_TRUE(state.world.offers.HasOffer(5, 0, 1));
    // Money above the cash holds all the cash, and only that is offered.
    ASSERT_TRUE(CreateOffer(state, Money(20, 90000, 0)));
    // The two offers before this one hold 1000 each, and 50,000 - 2000 = 48,000 is what the seller
    // had left.
    EXPECT_EQ(Head().value, 48000);
    EXPECT_EQ(M(0).cash, 0);
    // A good above 23, a merchant out of range, or a key that would reach 0.
    CMerchantOffer bad = Goods(30, 1, 0);
    // Built by hand because Goods() packs grain; 24 is the first number past the goods.
    bad.value = (1 << 16) | 24;
    EXPECT_FALSE(CreateOffer(state, bad));
    bad = Money(31, 1, 0);
    bad.buyer = 7;
    EXPECT_FALSE(CreateOffer(state, bad));
    // An amount of 0 is accepted. The second try finds key 1 taken and would have to move down to
    // 0, so it is refused.
    ASSERT_TRUE(CreateOffer(state, Money(1, 0, 0)));
    EXPECT_FALSE(CreateOffer(state, Money(1, 0, 0)));
    // Keys 5, 4, 20 and 1; the refused offers left nothing in the list.
    EXPECT_EQ(state.world.offers.Count(), 4u);
}

TEST_F(MerchantOffersTest, AcceptingPaysOnlyWhatTheBuyerCanAndSettlesTheOffer) {
    Office(0).stock[kGrain] = 4000;
    ASSERT_TRUE(CreateOffer(state, Goods(3, 2, 60000)));
    // Too little cash: nothing changes.
    Office(1);
    // The buyer's office was made beforehand, so the missing 10,000 is the one reason for the
    // refusal.
    EXPECT_FALSE(AcceptOffer(state, 3, 0, 1));
    EXPECT_EQ(M(1).cash, 50000);
    EXPECT_EQ(M(0).cash, 50000);
    EXPECT_EQ(Head().price, 60000);
    M(1).cash = 70000;
    ASSERT_TRUE(AcceptOffer(state, 3, 0, 1));
    EXPECT_EQ(M(1).cash, 10000);
    EXPECT_EQ(M(0).cash, 110000);
    EXPECT_EQ(Office(1).stock[kGrain], 4000);
    // An accepted offer stays in the list as money of amount 0. Taking it out later then runs the
    // normal way of giving back and hands over nothing.
    EXPECT_EQ(Head().kind, CMerchantOffer::kMoney);
    EXPECT_EQ(Head().value, 0);
    // Withdrawing the settled offer gives nothing back.
    ASSERT_TRUE(WithdrawOffer(state, 3, 0, 1));
    EXPECT_EQ(M(0).cash, 110000);
    EXPECT_EQ(Office(0).stock[kGrain], 0);
    EXPECT_TRUE(state.world.offers.Empty());
}

TEST_F(MerchantOffersTest, GoodsForABuyerWithoutAnOfficeAreRefusedUnpaid) {
    Office(0).stock[kGrain] = 2000;
    ASSERT_TRUE(CreateOffer(state, Goods(3, 1, 1000)));
    // Accepting does not found an office for the buyer. The refusal must come before any payment,
    // and the load stays held in the offer.
    EXPECT_FALSE(AcceptOffer(state, 3, 0, 1));
    EXPECT_EQ(M(1).cash, 50000);
    EXPECT_EQ(M(0).cash, 50000);
    EXPECT_EQ(Head().Amount(), 1);
}

TEST_F(MerchantOffersTest, WithdrawnGoodsGoBackOrTheOfferStays) {
    const uint16_t ship = Ship(0, 4000);
    ASSERT_TRUE(CreateOffer(state, Goods(3, 2, 1000)));
    EXPECT_EQ(state.ships.GetShip(ship)->cargo[kGrain], 0);
    // Without an office the ship in port takes them back.
    ASSERT_TRUE(WithdrawOffer(state, 3, 0, 1));
    EXPECT_EQ(state.ships.GetShip(ship)->cargo[kGrain], 4000);
    // With the ship gone to sea there is no place for them: the offer stays.
    ASSERT_TRUE(CreateOffer(state, Goods(3, 2, 1000)));
    state.ships.GetShip(ship)->state = kShipAtSea;
    // Withdrawing with nowhere to put the goods must fail and keep the offer, or the two loads
    // would vanish.
    EXPECT_FALSE(WithdrawOffer(state, 3, 0, 1));
    EXPECT_TRUE(state.world.offers.HasOffer(3, 0, 1));
}

TEST_F(MerchantOffersTest, AnOfferedShipIsHeldBackThenChangesHandsOrComesBack) {
    const uint16_t ship = Ship(0, 0);
    ASSERT_TRUE(InPortList(ship));
    ASSERT_TRUE(CreateOffer(state, ShipOffer(3, ship, 20000)));
    CShip& s = *state.ships.GetShip(ship);
    EXPECT_EQ(s.state, kShipOffered);
    EXPECT_FALSE(InPortList(ship));
    // The count leaves out the owner's fleet: further down the ship is in the port list and in the
    // buyer's fleet, and the count is 1.
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, ship), 0);
    // Declined or lapsed: it lies idle in port again, still his.
    ASSERT_TRUE(WithdrawOffer(state, 3, 0, 1));
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_TRUE(InPortList(ship));
    EXPECT_EQ(s.owner, 0);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, ship), 1);

    // Offered again and accepted: paid for, and in the buyer's fleet.
    ASSERT_TRUE(CreateOffer(state, ShipOffer(4, ship, 20000)));
    // One short of the price. The refusal must leave the ship held back and the seller unpaid.
    M(1).cash = 19999;
    EXPECT_FALSE(AcceptOffer(state, 4, 0, 1));
    EXPECT_EQ(s.state, kShipOffered);
    EXPECT_EQ(M(0).cash, 50000);
    M(1).cash = 50000;
    ASSERT_TRUE(AcceptOffer(state, 4, 0, 1));
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_TRUE(InPortList(ship));
    EXPECT_TRUE(InFleetOf(1, ship));
    EXPECT_FALSE(InFleetOf(0, ship));
    EXPECT_EQ(M(0).cash, 70000);
    EXPECT_EQ(M(1).cash, 30000);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, ship), 1);
    // The settled offer gives nothing back when it is taken out.
    ASSERT_TRUE(WithdrawOffer(state, 4, 0, 1));
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(M(0).cash, 70000);
}

TEST_F(MerchantOffersTest, OnlyTheSellersIdleShipInTheTownMayBeOffered) {
    const uint16_t mine = Ship(0, 0);
    const uint16_t theirs = Ship(1, 0);
    // Each row spoils one condition of an offer that would otherwise be good, either by naming a
    // wrong ship or by changing the seller's ship.
    struct Case {
        const char* what;
        uint16_t ship;
        std::function<void(CShip&)> change;
    };
    const Case cases[] = {
        {"another merchant's ship", theirs, [](CShip&) {}},
        {"no such ship", 0xFFFF, [](CShip&) {}},
        {"a ship index past the fleet", 500, [](CShip&) {}},
        {"a ship at sea", mine, [](CShip& s) { s.state = kShipAtSea; }},
        {"a ship in another town", mine, [](CShip& s) { s.town = 1; }},
        {"a ship in a convoy", mine, [](CShip& s) { s.convoy = 0; }},
        {"a ship on its way out", mine, [](CShip& s) { s.state = kShipLeaving; }},
    };
    for (const Case& c : cases) {
        CShip& s = *state.ships.GetShip(mine);
        // GetShip gives null for 0xFFFF and for 500, so those rows have nothing to change and test
        // the bare index.
        if (CShip* target = state.ships.GetShip(c.ship)) c.change(*target);
        EXPECT_FALSE(CreateOffer(state, ShipOffer(7, c.ship, 100))) << c.what;
        EXPECT_TRUE(state.world.offers.Empty()) << c.what;
        EXPECT_TRUE(state.letters.ListOf(1).empty()) << c.what;
        // Puts back the three fields the rows alter, state, town and convoy. Without this a later
        // row could be refused for the reason of an earlier one.
        s.state = kShipIdle;
        s.town = 0;
        s.convoy = 0xFFFF;
    }
    EXPECT_TRUE(InPortList(mine));
    // A ship no longer held back (it was taken away meanwhile) is not paid for.
    ASSERT_TRUE(CreateOffer(state, ShipOffer(8, mine, 100)));
    // Accepting looks at the ship itself and not just at the offer: its state is no longer
    // kShipOffered, so the buyer keeps his money.
    state.ships.GetShip(mine)->state = kShipLost;
    EXPECT_FALSE(AcceptOffer(state, 8, 0, 1));
    EXPECT_EQ(M(1).cash, 50000);
    EXPECT_EQ(state.ships.GetShip(mine)->owner, 0);
}

TEST_F(MerchantOffersTest, GoodsWithNoPlaceToGoBackWaitInTheOfferUntilOneIsFound) {
    const uint16_t ship = Ship(0, 4000);
    ASSERT_TRUE(CreateOffer(state, Goods(3, 2, 1000)));
    state.ships.GetShip(ship)->state = kShipAtSea;
    ASSERT_TRUE(state.letters.DeleteLetter(1, state.letters.ListOf(1).front()));
    // Steps the clock one tick at a time and dispatches at each, so that no event's due tick is
    // jumped over.
    auto run = [&](uint32_t ticks) {
        for (uint32_t t = 0; t < ticks; ++t) {
            ++state.world.tick;
            DispatchEvents(state, state.world.tick);
        }
    };
    // 200 ticks hold three rounds of the 64-tick watcher. The offer outlasts them, though the
    // seller's letter is already gone.
    run(200);
    EXPECT_TRUE(state.world.offers.HasOffer(3, 0, 1));
    EXPECT_TRUE(state.letters.ListOf(0).empty());
    // The ship is back in port: the goods return aboard and the offer ends.
    state.ships.GetShip(ship)->state = kShipIdle;
    run(64);
    EXPECT_FALSE(state.world.offers.HasOffer(3, 0, 1));
    EXPECT_EQ(state.ships.GetShip(ship)->cargo[kGrain], 4000);
}

TEST_F(MerchantOffersTest, DeletingEitherLetterWithdrawsTheOfferWithin64Ticks) {
    for (int which : {0, 1}) {
        // The cash is set afresh, so each pass checks its own refund: the offer takes 2000 and the
        // withdrawal must bring back 50,000.
        M(0).cash = 50000;
        ASSERT_TRUE(CreateOffer(state, Money(8, 2000, 0)));
        const uint16_t letter = state.letters.ListOf(which).front();
        ASSERT_TRUE(state.letters.DeleteLetter(which, letter));
        const uint32_t from = state.world.tick;
        // The limit of 70 ticks ends the loop if the offer is not withdrawn; the checks below then
        // fail instead of the test hanging.
        while (state.world.offers.HasOffer(8, 0, 1) && state.world.tick < from + 70) {
            ++state.world.tick;
            DispatchEvents(state, state.world.tick);
        }
        EXPECT_LE(state.world.tick - from, 64u) << which;
        EXPECT_FALSE(state.world.offers.HasOffer(8, 0, 1)) << which;
        EXPECT_EQ(M(0).cash, 50000) << which;
        // Deleting one merchant's letter takes the other's away as well.
        EXPECT_TRUE(state.letters.ListOf(0).empty()) << which;
        EXPECT_TRUE(state.letters.ListOf(1).empty()) << which;
    }
}

TEST_F(MerchantOffersTest, AHeldBackShipSurvivesSaveAndLoad) {
    const uint16_t ship = Ship(0, 0);
    ASSERT_TRUE(CreateOffer(state, ShipOffer(3, ship, 500)));
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(state, w);
    CGameState loaded;
    loaded.ships.UseNameLists(loaded.names);
    ByteReader r(w.Data());
    // The blocks share one stream without a gap, so they must be read in the order they were
    // written. ASSERT stops at the first bad block, since the ones after it would start at the
    // wrong place.
    for (const SaveBlock& b : SaveBlocks()) {
        std::string error;
        ASSERT_TRUE(b.load(loaded, r, kSaveVersion, &error)) << b.name << ": " << error;
    }
    ByteWriter again;
    for (const SaveBlock& b : SaveBlocks()) b.save(loaded, again);
    // Saving the loaded game again must give the same bytes; a field lost or changed on loading
    // would show here.
    EXPECT_EQ(again.Data(), w.Data());
    // The loaded game hands the ship over as the running one would.
    loaded.world.GetMerchant(1)->cash = 1000;
    ASSERT_TRUE(AcceptOffer(loaded, 3, 0, 1));
    EXPECT_EQ(loaded.ships.GetShip(ship)->owner, 1);
    EXPECT_EQ(loaded.ships.GetShip(ship)->state, kShipIdle);
}

TEST_F(MerchantOffersTest, WorldSaveLoadSaveKeepsPendingOffersAndRefusesStrangers) {
    Office(0).stock[kGrain] = 4000;
    ASSERT_TRUE(CreateOffer(state, Goods(3, 2, 1000)));
    ASSERT_TRUE(CreateOffer(state, Money(4, 700, 10)));
    ByteWriter w;
    state.world.Save(w);
    const std::vector<uint8_t> image = w.Take();
    ASSERT_EQ(image.size(), state.world.GetSaveSize());
    CWorld loaded;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, &error)) << error;
    ASSERT_EQ(loaded.offers.Count(), 2u);
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), image);
    // An offer naming a merchant the world does not have is refused.
    std::vector<uint8_t> bad = image;
    // The image ends with the two offers and one more byte, so stepping back over these finds the
    // first offer. Its byte 9 is a merchant number, and 40 is past the merchants of this world.
    const size_t firstNode = image.size() - 1 - 2 * CMerchantOffer::kSaveSize;
    bad[firstNode + 9] = 40;
    CWorld refused;
    ByteReader rb(bad);
    EXPECT_FALSE(refused.Load(rb, kSaveVersion, &error));
}

TEST_F(MerchantOffersTest, ATurnReminderNeverFiresTwiceWithinADay) {
    state.seat.severalPlayers = 1;
    // Notes the tick of each interruption, so the gaps between reminders can be measured
    // afterwards.
    struct CountingView : IGameView {
        std::vector<uint32_t> at;
        const CGameState* s = nullptr;
        void InterruptForEvent(uint16_t) override { at.push_back(s->world.tick); }
    } view;
    view.s = &state;
    IGameView* old = SetGameView(&view);
    CEvent& ev = *state.events.Schedule(state.world.tick + 1);
    ev.type = EREIGNIS_HOTSEATSPIELER;
    ev.params.fill(0);
    ev.SetU16At(12, 0);
    for (uint32_t t = 0; t < 10 * kTicksPerDay; ++t) {
        ++state.world.tick;
        DispatchEvents(state, state.world.tick);
        // Stamping the turn (the merchant just took it) puts the next one off.
        if (t == 3 * kTicksPerDay) state.events.StampTurnReminder(0, state.world.tick);
    }
    // The view lives on this test's stack, so the old one must be back before the test ends. The
    // ASSERT comes after this line, because its early return would otherwise leave a dangling view
    // behind.
    SetGameView(old);
    // Makes sure there are gaps to compare: with no reminders at all the loop below would pass
    // without checking anything.
    ASSERT_GE(view.at.size(), 7u);
    for (size_t i = 1; i < view.at.size(); ++i) EXPECT_GE(view.at[i] - view.at[i - 1], kTicksPerDay) << i;
}
