// Weapons between a ship and its owner's office, the weapons master's trade
// and his priority, on a small world: merchant 0 has a ship and an office in
// town 1.

#include <gtest/gtest.h>

#include "world/TownTable.h"
#include "../world/WorldFixture.h"
#include "rules/GameCommand.h"
#include "rules/WeaponCommands.h"
#include "sim/GameState.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "kit/TestSession.h"

#include <array>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Sends orders straight into ExecuteCommand on the shared TestState and compares slots, stocks and
// money before and after. The fixture builds the world, ship and office for each test and clears
// them afterwards, because that state outlives the test. A test first opens slots or fills stocks,
// then sends its order through Run, directly or by way of ToShip and ToOffice. The tests of bad
// orders take a byte snapshot of the world once their setup is done, and check the ship separately
// because ships are kept outside the world.
constexpr uint8_t kTown = 1;
constexpr int kCatapult = 0, kLargeCatapult = 2, kLargeBallista = 3;
// A heavy weapon takes two slots: its kind stands in the first and H in the second. N after an E
// marks a pair that only light weapons may use.
constexpr uint8_t E = kSlotEmpty, H = kSlotSecondHalf, N = kSlotNone, B = 1; // B: a ballista in the slot
// The largest unsigned value, well above the ship weapon kinds, which the transfer order takes as
// hand weapons.
constexpr uint32_t kDaggers = ~0u;

using Slots = std::array<uint8_t, kWeaponSlots>;

// The named slots set; every other slot holds a ballista (taken).
Slots SlotsWith(std::vector<std::pair<int, uint8_t>> set) {
    // Starting from taken slots confines an order to the slots a test lists, so an unexpected
    // placement shows up in the comparison.
    Slots s;
    s.fill(B);
    for (auto [i, v] : set) s[i] = v;
    return s;
}

class WeaponCommands : public ::testing::Test {
protected:
    // The capacity of 100000 is generous, so slots and stocks set the limit unless a test lowers
    // it. All slots start taken, and a test has to open those it needs.
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().ships.Clear();
        uint16_t index = 0xFFFF;
        CShip* s = TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, kTown, ShipKind::InPort);
        ASSERT_NE(s, nullptr);
        ship = index;
        s->owner = 0;
        s->town = kTown;
        s->state = kShipIdle;
        s->capacity = 100000;
        SetSlots(SlotsWith({}));
        office = TestState().world.FindKontor(0, kTown, true);
        ASSERT_NE(office, nullptr);
    }
    // The slot-to-merchant table is reset too, since SlotOnePlays writes to it and the next test
    // would otherwise inherit that player.
    void TearDown() override {
        TestState().slotMerchant.fill(kNoSlotMerchant);
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    // Looks the ship up by its index on each call instead of keeping the pointer from SetUp.
    CShip& Ship() { return *TestState().ships.GetShip(ship); }
    // Copies the whole weapons array, so Slots must be as long as the ship's own array.
    Slots GetSlots() {
        Slots s;
        std::copy(std::begin(Ship().weapons), std::end(Ship().weapons), s.begin());
        return s;
    }
    void SetSlots(const Slots& s) { std::copy(s.begin(), s.end(), Ship().weapons); }
    CTown& Town() { return *TestState().world.GetTown(kTown); }
    CMerchant& Merchant() { return *TestState().world.GetMerchant(0); }
    // The sender decides whose player gives the order. It is set after construction because the
    // constructor takes only the id and four arguments.
    static void Run(int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t sender = kHostSlot) {
        CGameCommand c(id, a1, a2, a3, a4);
        c.sender = sender;
        ExecuteCommand(TestState(), c);
    }
    template <CommandStruct C> static void Run(const C& order, int32_t sender = kHostSlot) {
        CGameCommand c = ToCommand(order);
        c.sender = sender;
        ExecuteCommand(TestState(), c);
    }
    // Command 9: weapons to the ship from the office, or back.
    void ToShip(uint32_t kind, int32_t count) { Run(cmd::TransferOfficeWeapons{kind, kTown, 0, ship, count}); }
    void ToOffice(uint32_t kind, int32_t count) {
        Run(cmd::TransferOfficeWeapons{kind, kTown, cmd::TransferOfficeWeapons::kToOffice, ship, count});
    }

    SessionReset session;
    uint16_t ship = 0xFFFF;
    CKontor* office = nullptr;
};

// The player of slot 1 plays the merchant.
void SlotOnePlays(uint16_t merchant) { TestState().slotMerchant[1] = merchant; }

TEST_F(WeaponCommands, WeaponsFromTheOfficeTakeTheSlotsTheirSizeNeeds) {
    const struct {
        const char* what;
        Slots before;
        int kind;
        int32_t count, store;
        Slots after;
    } cases[] = {
        {"two heavy, one free pair", SlotsWith({{10, E}, {11, E}, {13, E}}), kLargeCatapult, 2, 4000,
         SlotsWith({{10, kLargeCatapult}, {11, H}, {13, E}})},
        {"heavy never into a pair kept for light weapons", SlotsWith({{6, E}, {7, N}, {9, E}}), kLargeCatapult, 1,
         2000, SlotsWith({{6, E}, {7, N}, {9, E}})},
        {"light fills a kept pair before an empty slot", SlotsWith({{3, E}, {6, E}, {7, N}}), kCatapult, 1, 1000,
         SlotsWith({{3, E}, {6, kCatapult}, {7, N}})},
        {"then any empty slot from the first", SlotsWith({{3, E}, {8, E}, {9, E}}), kCatapult, 2, 5000,
         SlotsWith({{3, kCatapult}, {8, kCatapult}, {9, E}})},
        {"no more than the office holds", SlotsWith({{0, E}, {1, E}, {2, E}}), kCatapult, 3, 2500,
         SlotsWith({{0, kCatapult}, {1, kCatapult}, {2, E}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetSlots(c.before);
        // Office stock is counted in space, not pieces: a catapult is 1000. A store of 2500
        // therefore yields two of the three asked for and keeps 500.
        office->weaponStock[c.kind] = c.store;
        int placed = 0;
        // Counts slots that newly hold the kind. A heavy weapon counts once, because its second
        // slot holds H.
        for (int i = 0; i < kWeaponSlots; ++i) placed += c.after[i] == c.kind && c.before[i] != c.kind;
        ToShip(c.kind, c.count);
        EXPECT_EQ(GetSlots(), c.after);
        EXPECT_EQ(office->weaponStock[c.kind], c.store - placed * WeaponSpace(c.kind));
    }
    // Only as many as the hold has room for.
    SetSlots(SlotsWith({{0, E}, {1, E}, {2, E}, {3, E}}));
    office->weaponStock[kCatapult] = 4000;
    // With the capacity at 0 the recount gives minus the load, so the next line sets the capacity
    // to the load plus 2500. That is room for two catapults of 1000 but not a third. Zeroing must
    // come first, or the old capacity would enter the sum.
    Ship().capacity = 0;
    Ship().capacity = -Ship().RecountCargo() + 2500;
    ToShip(kCatapult, 4);
    EXPECT_EQ(GetSlots(), SlotsWith({{0, kCatapult}, {1, kCatapult}, {2, E}, {3, E}}));
}

TEST_F(WeaponCommands, WeaponsGoToTheOfficeFromTheLastSlotDown) {
    SetSlots(SlotsWith({{0, kLargeBallista}, {1, H}, {4, kLargeBallista}, {5, H}, {10, kLargeBallista}, {11, H},
                        {12, kCatapult}, {20, kCatapult}}));
    // Of the pairs at 0, 4 and 10, the last two go ashore and both of their halves become empty.
    // The office gains 2 x 2000 = 4000.
    ToOffice(kLargeBallista, 2);
    EXPECT_EQ(GetSlots(), SlotsWith({{0, kLargeBallista}, {1, H}, {4, E}, {5, E}, {10, E}, {11, E},
                                     {12, kCatapult}, {20, kCatapult}}));
    EXPECT_EQ(office->weaponStock[kLargeBallista], 4000);
    ToOffice(kCatapult, 5);
    EXPECT_EQ(office->weaponStock[kCatapult], 2000) << "only the two aboard";
    EXPECT_EQ(GetSlots()[12], E);
    EXPECT_EQ(GetSlots()[20], E);
}

TEST_F(WeaponCommands, HandWeaponsMoveWithinTheHoldAndTheStores) {
    office->cutlassStock = 50;
    Ship().capacity = 0;
    // A hand weapon takes 10 of space, so 305 holds 30 and leaves 5 over. Of the 40 asked for, 30
    // move and 20 of the office's 50 remain.
    Ship().capacity = -Ship().RecountCargo() + 305; // room for 30 daggers
    ToShip(kDaggers, 40);
    EXPECT_EQ(Ship().armedSailors, 30);
    EXPECT_EQ(office->cutlassStock, 20);
    ToOffice(kDaggers, 100);
    EXPECT_EQ(Ship().armedSailors, 0);
    EXPECT_EQ(office->cutlassStock, 50);
    ToShip(7, 5); // every kind above the ship weapons means daggers
    EXPECT_EQ(Ship().armedSailors, 5);
}

TEST_F(WeaponCommands, ThePublicConvoysLeadKeepsItsWeapons) {
    Ship().armedSailors = 10;
    const uint16_t convoy = TestState().ships.NewConvoy(TestState().ships.convoyList, ship);
    ASSERT_EQ(Ship().convoy, convoy);
    // Without the owners-only flag the convoy is public and its lead ship hands nothing over.
    // Setting the flag again lets the same order take 4 of the 10.
    TestState().ships.GetConvoy(convoy)->flags &= ~kConvoyOwnersOnly;
    ToOffice(kDaggers, 4);
    EXPECT_EQ(Ship().armedSailors, 10);
    TestState().ships.GetConvoy(convoy)->flags |= kConvoyOwnersOnly;
    ToOffice(kDaggers, 4);
    EXPECT_EQ(Ship().armedSailors, 6);
}

TEST_F(WeaponCommands, BadWeaponTransfersChangeNothing) {
    // The free pair and the filled stocks leave each order below only its own fault as a reason to
    // be refused.
    SetSlots(SlotsWith({{0, E}, {1, E}}));
    office->weaponStock[kCatapult] = 3000;
    office->cutlassStock = 10;
    Ship().armedSailors = 10;
    // The owner's office in town 2 has hand weapons as well, so the order naming that town cannot
    // fail merely for want of stock.
    TestState().world.FindKontor(0, 2, true)->cutlassStock = 10;
    SlotOnePlays(1);
    // Taken after the last change of the setup, as any later one would count as a difference.
    const auto bytes = WorldBytes(TestState().world);
    const Slots slots = GetSlots();
    using Order = cmd::TransferOfficeWeapons;
    const struct {
        const char* what;
        Order order;
        int32_t sender;
    } cases[] = {
        {"negative count", {kCatapult, kTown, 0, ship, -2}, 0},
        {"negative count to office", {kDaggers, kTown, Order::kToOffice, ship, -2}, 0},
        {"town not the ship's", {kDaggers, 2, 0, ship, 2}, 0},
        {"no such town", {kDaggers, 9, 0, ship, 2}, 0},
        {"no such ship", {kDaggers, kTown, 0, 999, 2}, 0},
        {"negative ship", {kDaggers, kTown, 0, -1, 2}, 0},
        {"another player's ship", {kCatapult, kTown, 0, ship, 2}, 1},
    };
    for (const auto& c : cases) {
        Run(c.order, c.sender);
        EXPECT_EQ(WorldBytes(TestState().world), bytes) << c.what;
        EXPECT_EQ(GetSlots(), slots) << c.what;
        EXPECT_EQ(Ship().armedSailors, 10) << c.what;
    }
    // The order itself is a good one, with a free slot and a catapult in stock, so only the ship's
    // state can stop it.
    Ship().state = kShipAtSea;
    ToShip(kCatapult, 1);
    EXPECT_EQ(GetSlots(), slots) << "a ship at sea reaches no office";
}

TEST_F(WeaponCommands, TheWeaponsMasterTradesOnePieceForItsPrice) {
    // These come to 1310 for buying a large ballista and 329 / 2 = 164, rounded down, for selling
    // a catapult.
    const int32_t buyPrice = 163 * 8 + 6, sellPrice = (163 * 2 + 3) / 2, daggerPrice = 100;
    Town().weaponStock[kLargeBallista] = 2000;
    Town().cutlassStock = 1;
    office->weaponStock[kCatapult] = 1000;
    Merchant().cash = 5000;
    Merchant().accounts[kAccOtherIncome] = Merchant().accounts[kAccOtherPayments] = 0;
    // Adding 256 to the town number turns the order from buying into selling.
    const int32_t sell = kTown + 256;

    Run(kSmithyTrade, 0, kLargeBallista, buyPrice, kTown);
    EXPECT_EQ(Town().weaponStock[kLargeBallista], 0);
    EXPECT_EQ(office->weaponStock[kLargeBallista], 2000);
    EXPECT_EQ(Merchant().cash, 5000 - buyPrice);
    EXPECT_EQ(Merchant().accounts[kAccOtherPayments], buyPrice);
    // The merchant still has 5000 - 1310 = 3690, enough for a second piece, so only the master's
    // empty stock prevents the trade.
    Run(kSmithyTrade, 0, kLargeBallista, buyPrice, kTown);
    EXPECT_EQ(office->weaponStock[kLargeBallista], 2000) << "the master has no more";
    EXPECT_EQ(Merchant().cash, 5000 - buyPrice) << "and takes no money for nothing";

    Run(kSmithyTrade, 0, kCatapult, sellPrice, sell);
    EXPECT_EQ(office->weaponStock[kCatapult], 0);
    EXPECT_EQ(Town().weaponStock[kCatapult], 1000);
    EXPECT_EQ(Merchant().cash, 5000 - buyPrice + sellPrice);
    EXPECT_EQ(Merchant().accounts[kAccOtherIncome], sellPrice);

    // Kind 6 means hand weapons in this order, and their stock is counted in single pieces.
    Run(kSmithyTrade, 0, 6, daggerPrice, kTown);
    EXPECT_EQ(Town().cutlassStock, 0);
    EXPECT_EQ(office->cutlassStock, 1);
    Run(kSmithyTrade, 0, 6, daggerPrice / 2, sell);
    EXPECT_EQ(Town().cutlassStock, 1);
    EXPECT_EQ(office->cutlassStock, 0);
}

TEST_F(WeaponCommands, BadWeaponsMasterTradesChangeNothing) {
    Town().weaponStock[kLargeBallista] = 2000;
    office->weaponStock[kCatapult] = 1000;
    TestState().world.FindKontor(1, kTown, true)->weaponStock[kCatapult] = 1000;
    // Covers the price of 1310 used in several cases, so those are not refused for lack of cash.
    // The cash case asks for 2001, one more than he has.
    Merchant().cash = 2000;
    SlotOnePlays(1);
    const auto bytes = WorldBytes(TestState().world);
    const struct {
        const char* what;
        int32_t a1, a2, a3, a4, sender;
    } cases[] = {
        {"below the lowest price", 0, kLargeBallista, 1000, kTown, 0},
        {"negative price", 0, kLargeBallista, -5000, kTown, 0},
        {"selling above half the highest price", 0, kCatapult, 170, kTown + 256, 0},
        {"selling for a negative price", 0, kCatapult, -10, kTown + 256, 0},
        {"cash short", 0, kLargeBallista, 2001, kTown, 0},
        {"no office in the town", 0, kLargeBallista, 1310, 2, 0},
        {"no such town", 0, kLargeBallista, 1310, 9, 0},
        {"no such merchant", 7, kLargeBallista, 1310, kTown, 0},
        {"for another player", 0, kCatapult, 163, kTown + 256, 1},
    };
    for (const auto& c : cases) {
        Run(kSmithyTrade, c.a1, c.a2, c.a3, c.a4, c.sender);
        EXPECT_EQ(WorldBytes(TestState().world), bytes) << c.what;
    }
    // The player of merchant 1 trades for himself.
    Run(kSmithyTrade, 1, kCatapult, 163, kTown + 256, 1);
    EXPECT_EQ(Town().weaponStock[kCatapult], 1000);
}

TEST_F(WeaponCommands, OnlyTheMayorChoosesTheWeaponMadeFirst) {
    for (auto [good, expected] : {std::pair{20, 20}, {23, 23}, {19, 0}, {24, 0}, {275, 0}, {-1, 0}}) {
        // Starting from 21, which no case expects, shows that a good from 20 to 23 is stored and
        // that one outside this range resets the priority to 0.
        Town().weaponPriority = 21;
        Run(kSetSmithyPriority, kTown, good, 0, 0);
        EXPECT_EQ(Town().weaponPriority, expected) << good;
    }
    SlotOnePlays(1);
    Town().mayor = 0;
    Run(kSetSmithyPriority, kTown, 22, 0, 0, 1);
    // The loop's last order already left 0 here, so this value means that the 22 was not taken.
    EXPECT_EQ(Town().weaponPriority, 0) << "merchant 1 is not the mayor";
    Town().mayor = 1;
    Run(kSetSmithyPriority, kTown, 22, 0, 0, 1);
    EXPECT_EQ(Town().weaponPriority, 22);
    const auto bytes = WorldBytes(TestState().world);
    // Town numbers past the end and below 0 must both be turned away before a town is looked up
    // and changed.
    Run(kSetSmithyPriority, 9, 20, 0, 0);
    Run(kSetSmithyPriority, -1, 20, 0, 0);
    EXPECT_EQ(WorldBytes(TestState().world), bytes) << "no such town";
}

} // namespace
