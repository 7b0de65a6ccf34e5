// The trading office: its save record, goods, the day and the week.

#include <gtest/gtest.h>

#include "world/TownTable.h"
#include "rules/KontorDay.h"
#include "sim/GameState.h"
#include "WorldFixture.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "ships/ShipManager.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks the trading office on two levels. The first tests work on a bare office: they save it to
// bytes and load it back, also in older layouts and damaged, then feed it goods and let it burn.
// The fixture tests below need a small world, where an office's day also books to its merchant,
// moves goods to or from the town and the ships, and sends letters. That state is shared between
// tests, so the fixture and some test bodies clear the parts they use.
constexpr uint32_t kVersion = 133;

// Nearly every field gets a value of its own, so that a field skipped or swapped by Save or Load
// changes the bytes. The values must stay within what Load accepts: a rent level of 4 passes, one
// of 9 is refused.
CKontor SampleOffice() {
    CKontor k;
    k.Init(true);
    k.owner = 3;
    k.town = 7;
    k.guards = 2;
    k.nextOfOwner = 9;
    k.nextInTown = 0xFFFF;
    k.firstBusiness = 4;
    k.firstBuilding = 12;
    k.firstHouse = 13;
    k.buildingCount = 5;
    k.houseCount = 2;
    k.flags = 0x3;
    k.houseCapacity = {80, 140, 0};
    k.residents = {70, 100, 0};
    k.rentLevel = {0, 3, 4, 2};
    k.extraLoad = 777;
    k.administrator = 21;
    k.foundingTick = 123456;
    for (int g = 0; g < kGoodsCount; ++g) {
        k.stock[g] = g * 1000;
        k.priceLimit[g] = g % 2 ? 500 : -400;
        k.minStock[g] = g * 10;
        k.avgPrice[g] = g * 0.125f;
        k.producedToday[g] = g;
    }
    k.minStockMask = 0x00F0F0F0;
    for (int b = 0; b < CKontor::kBookCount; ++b) k.weekBooks[b] = {b * 10 + 1, b * 10 + 2};
    k.workerCount = 44;
    k.workplaceCount = 55;
    k.marketHeader = 0x00010001;
    return k;
}

// Two offices are compared by their saved bytes, so a field that Save leaves out would go
// unnoticed here.
std::vector<uint8_t> Bytes(const CKontor& k) {
    ByteWriter w;
    k.Save(w);
    return w.Take();
}

// A founded office has 40 days of building before it, and its 50 of storage wait in
// capacityBuilding until then. Init(false) gives an office that stands at once, with the 50
// already usable.
TEST(Kontor, InitialisationAndStorage) {
    CKontor founded;
    founded.Init(true);
    EXPECT_EQ(founded.buildDays, 40);
    EXPECT_EQ(founded.capacity, 0);
    EXPECT_EQ(founded.capacityBuilding, 50);
    EXPECT_EQ(founded.rentLevel, (std::array<uint8_t, 4>{2, 2, 2, 2}));
    EXPECT_EQ(founded.administrator, 0xFFFF);
    CKontor first;
    first.Init(false);
    EXPECT_EQ(first.buildDays, 0);
    EXPECT_EQ(first.capacity, 50);
}

// The record has a fixed size and fixed positions, which the tests of older and damaged records
// rely on when they cut or change bytes by offset.
TEST(Kontor, SaveRoundTripAndFreeSlots) {
    const CKontor k = SampleOffice();
    std::vector<uint8_t> bytes = Bytes(k);
    ASSERT_EQ(bytes.size(), 1100u);
    ASSERT_EQ(bytes.size(), k.GetSaveSize());
    EXPECT_EQ(bytes[0], 3); // owner first
    EXPECT_EQ(bytes[712], 7); // town
    CKontor loaded;
    ByteReader r(bytes);
    ASSERT_TRUE(loaded.Load(r, kVersion));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(Bytes(loaded), bytes);
    // 9 x 0.125 is exact in binary, so the float can be compared without a tolerance.
    EXPECT_EQ(loaded.avgPrice[9], 1.125f);
    EXPECT_EQ(loaded.weekBooks[5][1], 52);

    // An office that was never initialised counts as free. It saves as six bytes instead of 1100,
    // with the link to the next slot in the middle, low byte first: 17 becomes 17, 0.
    CKontor free;
    free.nextOfOwner = 17;
    std::vector<uint8_t> freeBytes = Bytes(free);
    EXPECT_EQ(freeBytes, (std::vector<uint8_t>{0xFF, 0xFF, 17, 0, 0xFF, 0xFF}));
    CKontor back;
    ByteReader fr(freeBytes);
    ASSERT_TRUE(back.Load(fr, kVersion));
    EXPECT_TRUE(back.IsFree());
    EXPECT_EQ(back.nextOfOwner, 17);
}

TEST(Kontor, OlderVersionsFillTheMissingFields) {
    const CKontor k = SampleOffice();
    const std::vector<uint8_t> now = Bytes(k);
    // Each version lies just below one of the limits: 101 lacks all four blocks, 103 all but
    // extraLoad, 119 the third pair and the mask, 129 the mask alone.
    for (uint32_t version : {101u, 103u, 119u, 129u}) {
        std::vector<uint8_t> b = now;
        auto erase = [&b](size_t from, size_t n) { b.erase(b.begin() + long(from), b.begin() + long(from + n)); };
        // The blocks are cut from the back of the record to the front. Cutting an earlier one
        // first would shift the later ones and make their offsets wrong.
        if (version < 102) erase(1096, 4);        // extraLoad
        // A pair takes 8 bytes, so the third starts 16 bytes into the books.
        if (version < 120) erase(1044 + 16, 8);   // the third pair of the books
        if (version < 130) erase(1040, 4);        // minStockMask
        if (version < 104) erase(736, 4);         // rent levels
        CKontor loaded;
        ByteReader r(b);
        ASSERT_TRUE(loaded.Load(r, version)) << version;
        EXPECT_TRUE(r.AtEnd()) << version;
        EXPECT_EQ(loaded.extraLoad, version < 102 ? 0 : 777) << version;
        EXPECT_EQ(loaded.weekBooks[2][0], version < 120 ? 0 : 21) << version;
        // The fourth pair must still come out as 31: a loader that filled the gap at the end of
        // the books would shift it.
        EXPECT_EQ(loaded.weekBooks[3][0], 31) << version;
        EXPECT_EQ(loaded.minStockMask, version < 130 ? 0u : k.minStockMask) << version;
        // Without stored rent levels the office keeps 2, the level that Init gives.
        EXPECT_EQ(loaded.rentLevel[2], version < 104 ? 2 : 4) << version;
        EXPECT_EQ(loaded.administrator, 21) << version;
    }
}

// A refused load must leave the target as it was, so Load may not write into the office before the
// whole record has passed.
TEST(Kontor, DamagedRecordsAreRefused) {
    std::vector<uint8_t> bytes = Bytes(SampleOffice());
    CKontor target = SampleOffice();
    const std::vector<uint8_t> before = Bytes(target);
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    ByteReader r1(cut);
    EXPECT_FALSE(target.Load(r1, kVersion));
    std::vector<uint8_t> badRent = bytes;
    // Byte 737 is the second of the four rent levels, which start at 736.
    badRent[737] = 9;
    ByteReader r2(badRent);
    EXPECT_FALSE(target.Load(r2, kVersion));
    std::vector<uint8_t> badTown = bytes;
    badTown[712] = 40;
    ByteReader r3(badTown);
    EXPECT_FALSE(target.Load(r3, kVersion));
    EXPECT_EQ(Bytes(target), before);
}

TEST(Kontor, GoodsAndAverages) {
    CKontor k;
    k.avgPrice[3] = 99.0f;
    k.AddGoods(3, 400, 0.5f); // empty store: the given price
    EXPECT_EQ(k.stock[3], 400);
    EXPECT_FLOAT_EQ(k.avgPrice[3], 0.5f);
    // The average is weighted by amount: (400 x 0.5 + 600 x 1.0) / 1000 = 0.8.
    k.AddGoods(3, 600, 1.0f);
    EXPECT_FLOAT_EQ(k.avgPrice[3], 0.8f);
    // A negative amount changes nothing; goods do not leave the store this way.
    k.AddGoods(3, -50, 9.0f);
    EXPECT_EQ(k.stock[3], 1000);
    // Here the price is the cost of the whole lot: (1000 x 0.8 + 1200) / 2000 = 1.0.
    k.AddGoodsForCost(3, 1000, 1200);
    EXPECT_FLOAT_EQ(k.avgPrice[3], 1.0f);
    int32_t prices[kGoodsCount];
    k.avgPrice[0] = 0.0625f;
    k.avgPrice[20] = 10.04f;
    k.GetAveragePrices(prices);
    EXPECT_EQ(prices[3], 200);  // per barrel
    EXPECT_EQ(prices[0], 125);  // per load
    // 10.04 x 10 is 100.4, and the fraction is dropped.
    EXPECT_EQ(prices[20], 100); // per 10 pieces
    // Without an administrator nothing is kept back.
    k.minStock[3] = 500;
    k.minStockMask = 1u << 3;
    EXPECT_EQ(k.GetSellableStock(TestState().ships, 3), 2000);
    // Away from home the office building counts.
    CKontor v;
    v.town = 4;
    v.stock[20] = 200;  // 200 x 10.0
    v.stock[11] = -500; // negative stocks count nothing
    EXPECT_EQ(v.GetValue(TestState().world, 4), 2000);
    EXPECT_EQ(v.GetValue(TestState().world, 5), 2000 + 23201);
}

// Rent takes the house class, the rent level and the number of residents. Level 0 is free, and a
// level beyond the table gives 0 instead of reading past it.
TEST(Kontor, RentsByLevel) {
    EXPECT_EQ(CKontor::Rent(0, 0, 80), 0);
    EXPECT_EQ(CKontor::Rent(1, 0, 1000), 0);
    // 128 x 274 x 80 / 32768 is 85.6 and gives 86. Adding 15000 instead of half of 32768 rounds up
    // only from a fraction of about 0.54.
    EXPECT_EQ(CKontor::Rent(0, 2, 80), (128 * 274 * 80 + 15000) >> 15);
    EXPECT_EQ(CKontor::Rent(2, 4, 280), (166 * 54 * 280 + 15000) >> 15);
    EXPECT_EQ(CKontor::Rent(0, 7, 80), 0);
}

TEST(Kontor, WarehouseFire) {
    CKontor small;
    small.capacity = 50;
    small.stock[6] = 150; // spices: the loss rounds to 0 barrels
    // The result tells whether anything burned; 150 units are less than one barrel of 200, so even
    // the whole stock would not count.
    EXPECT_FALSE(small.WarehouseFire(1234));
    EXPECT_EQ(small.stock[6], 150);

    CKontor full;
    // A capacity of 10 holds 20,000 units, and the 48,000 put in below are far beyond it.
    full.capacity = 10;
    full.stock[11] = 40000; // timber, loads
    full.stock[3] = 4000;   // beer, barrels
    full.stock[8] = 4000;   // cloth, barrels (ties with beer: the lower good first)
    std::array<int32_t, 3> goods{}, amounts{};
    // Stock beyond the capacity: the small budget of 200 burns no whole unit.
    EXPECT_FALSE(full.WarehouseFire(0, &goods, &amounts));
    // The goods are ranked by stock and reported even when none of them burns.
    EXPECT_EQ(goods, (std::array<int32_t, 3>{11, 3, 8}));
    // The budget is shared out from the smallest of the three to the largest, and what one cannot
    // use stays for the next. That is why the divisor falls from 3 to 1 while the 200 remain.
    EXPECT_EQ(amounts[2], 0);   // 200 / 3 = 66: no barrel
    EXPECT_EQ(amounts[1], 0);   // 200 / 2 = 100: no barrel
    EXPECT_EQ(amounts[0], 0);   // 200: no load
    EXPECT_EQ(full.stock[11], 40000);

    // Room to spare: a share of the stock by the tick.
    CKontor office;
    office.capacity = 100; // 200,000 units
    office.stock[3] = 20000;
    EXPECT_TRUE(office.WarehouseFire(63, &goods, &amounts));
    // (20000 x 200 / 100) x 63 / 64 = 39375, but with less than 400,000 of
    // room the budget becomes 400,000: the beer burns whole, 100 barrels.
    EXPECT_EQ(goods[0], 3);
    // Amounts are in units, not barrels, and cannot exceed the stock however large the budget is.
    EXPECT_EQ(amounts[0], 20000);
    EXPECT_EQ(office.stock[3], 0);

    // A large warehouse loses only the tick's share.
    CKontor large;
    large.capacity = 1000; // 2,000,000 units
    large.stock[3] = 100000;
    // 1,900,000 units of room are above the 400,000 limit, so the budget is not raised here.
    EXPECT_TRUE(large.WarehouseFire(32, &goods, &amounts));
    // (100000 x 200 / 1000) x 32 / 64 = 10000: 50 barrels.
    EXPECT_EQ(amounts[0], 10000);
    EXPECT_EQ(large.stock[3], 90000);
}

// Gives each test merchant 0's office in town 1, in a fresh world of three towns and two
// merchants. The office pointer refers into that world and ends with it in TearDown. Ships and
// letters are not cleared here, so tests that use them do it themselves.
class KontorDay : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().prices.Clear();
        TestState().jobRequests.Clear();
        CTown& t = *TestState().world.GetTown(1);
        t.localTax = 3;
        office = TestState().world.FindKontor(0, 1, true);
        // A failed assertion in SetUp keeps the test body from running, so the tests can use
        // office without checking it.
        ASSERT_NE(office, nullptr);
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
    }
    SessionReset session;
    CKontor* office = nullptr;
};

// A capacity of 50 holds 100,000 units. One unit more already costs a full load's fee, and the
// second load starts at 102,001.
TEST_F(KontorDay, StorageOverflowCostsOnePerStartedLoad) {
    office->capacity = 50;
    office->buildDays = 0;
    CMerchant& m = *TestState().world.GetMerchant(0);
    const struct {
        int32_t stock;
        int32_t fee;
    } cases[] = {{100000, 0}, {100001, 1}, {102000, 1}, {102001, 2}};
    for (auto c : cases) {
        // Stock and accounts are emptied for each case, as the fees would otherwise add up from
        // one day to the next.
        office->stock.fill(0);
        office->stock[11] = c.stock;
        m.accounts.fill(0);
        KontorDailyUpdate(TestState(), *office);
        EXPECT_EQ(m.accounts[kAccRentsPaid], c.fee) << c.stock;
        EXPECT_EQ(m.accounts[kAccOverflowFeesStat], c.fee) << c.stock;
    }
}

// The first day shows that rent level 0 brings nothing, that three guards cost 10 each and count
// as workers, and that the last building day moves the waiting storage into the usable capacity.
TEST_F(KontorDay, RentsGuardsAndConstruction) {
    CMerchant& m = *TestState().world.GetMerchant(0);
    office->residents = {80, 0, 0};
    office->rentLevel = {0, 0, 0, 0};
    office->guards = 3;
    office->buildDays = 1;
    office->capacity = 0;
    office->capacityBuilding = 50;
    KontorDailyUpdate(TestState(), *office);
    EXPECT_EQ(m.accounts[kAccRentsReceived], 0);
    EXPECT_EQ(m.accounts[kAccRunningCosts], 30);
    EXPECT_EQ(office->workerCount, 3);
    EXPECT_EQ(office->buildDays, 0);
    EXPECT_EQ(office->capacity, 50);
    EXPECT_EQ(office->capacityBuilding, 0);
    office->rentLevel = {2, 2, 2, 2};
    KontorDailyUpdate(TestState(), *office);
    EXPECT_EQ(m.accounts[kAccRentsReceived], CKontor::Rent(0, 2, 80));
    // The same rent goes into the merchant's account and into the office's own book, where entry 0
    // is the current week.
    EXPECT_EQ(office->weekBooks[CKontor::kBookRents][0], CKontor::Rent(0, 2, 80));
}

TEST_F(KontorDay, TaxesAndTheWeeklyRollover) {
    CMerchant& m = *TestState().world.GetMerchant(0);
    CTown& t = *TestState().world.GetTown(1);
    office->buildingCount = 1;
    office->houseCount = 1;
    office->AddDailyTaxes(TestState().world);
    EXPECT_EQ(m.accounts[kAccTaxes], 9);
    EXPECT_EQ(m.accounts[kAccTaxesNamed], 3);
    EXPECT_EQ(office->weekBooks[CKontor::kBookTaxes][0], 9);
    // Read after the daily taxes, so that the difference below is the rollover's work alone.
    const int32_t treasury = t.treasury;
    office->marketHeader = 1;
    // The week's figure moves to entry 1 and entry 0 starts again from zero. The market header
    // turns over likewise: its low half moves into the high half, 1 becoming 0x10000.
    office->WeeklyRollover(TestState().world);
    EXPECT_EQ(t.treasury - treasury, 4); // half of 9, toward zero
    EXPECT_EQ(office->weekBooks[CKontor::kBookTaxes][1], 9);
    EXPECT_EQ(office->weekBooks[CKontor::kBookTaxes][0], 0);
    EXPECT_EQ(office->marketHeader, 0x10000u);
}

TEST_F(KontorDay, BusinessesProduceIntoTheOffice) {
    CMerchant& m = *TestState().world.GetMerchant(0);
    uint16_t bi = TestState().world.AllocBusiness();
    CBusiness& b = *TestState().world.GetBusiness(bi);
    b.Init(TestState().world, 1, 11, 1); // a sawmill
    b.workers = 30;
    b.efficiency = 1024;
    // Linked by hand, as no UpdateFromBuildings runs here to make the business out of buildings.
    office->firstBusiness = bi;
    KontorDailyUpdate(TestState(), *office);
    // 30 workers at an efficiency of 1024 saw two loads of 2000 in a day.
    EXPECT_EQ(office->stock[11], 4000);
    EXPECT_EQ(office->producedToday[11], 4000);
    EXPECT_EQ(m.accounts[kAccRunningCosts], 30 * 8 / 3);
    EXPECT_EQ(m.producingTypes[1], 1u << 11);
    EXPECT_GT(office->avgPrice[11], 0.0f);
}

// The office buys what it lacks up to its minimum stock and sells what lies above it. Beer goes
// from 0 to 400 out of the town's 1500.
TEST_F(KontorDay, ComputerOfficeTradesTowardItsTargets) {
    CMerchant& m = *TestState().world.GetMerchant(1); // a computer merchant
    CKontor* k = TestState().world.FindKontor(1, 1, true);
    CTown& t = *TestState().world.GetTown(1);
    t.buildingFlags |= TownBuildings::kMarketOpen;
    for (int g = 0; g < kGoodsCount; ++g) t.thresholds[g] = {1000, 2000, 3000, 4000};
    t.stock[3] = 1500; // beer
    k->minStock[3] = 400;
    k->stock[9] = 5000; // skins to sell; the town has none
    k->flags = CKontor::kComputerTrading;
    const int32_t cash = m.cash;
    ComputerOfficeTrade(TestState(), *k, m, t);
    EXPECT_EQ(k->stock[3], 400);
    EXPECT_EQ(t.stock[3], 1100);
    // The office gives up all 5000 skins, though the town ends with only 4000: the 1000 above the
    // top threshold are kept by neither.
    EXPECT_EQ(k->stock[9], 0);
    EXPECT_EQ(t.stock[9], 4000); // capped at the top threshold
    EXPECT_NE(m.cash, cash);
}

} // namespace

namespace {

// Puts a building at the front of the list that head starts, so the last one added is the first
// one walked. The list may be one of the office's or the town's construction queue. A workLeft
// above 0 marks a building not yet finished.
uint16_t AddBuilding(CTown& t, uint16_t& head, uint8_t kind, uint8_t row, uint8_t col, uint8_t workLeft = 0) {
    uint16_t i = t.AllocBuildingItem();
    CTownBuilding& b = *t.GetBuilding(i);
    b.kind = kind;
    b.row = row;
    b.col = col;
    b.owner = 0;
    b.workLeft = workLeft;
    b.next = head;
    head = i;
    return i;
}

TEST_F(KontorDay, BuildingsMakeStorageHousesAndBusinesses) {
    CTown& t = *TestState().world.GetTown(1);
    t.production[6].typeEfficiency = 1000;
    office->buildDays = 0;
    AddBuilding(t, office->firstBuilding, 6, 10, 10);
    AddBuilding(t, office->firstBuilding, 6, 20, 10);
    AddBuilding(t, office->firstBuilding, 30, 30, 10);
    AddBuilding(t, office->firstHouse, 21, 5, 5);
    AddBuilding(t, office->firstHouse, 27, 6, 5, 3); // still being built
    AddBuilding(t, t.constructionHead, 30, 40, 10, 9);
    office->UpdateFromBuildings(TestState().world);
    // 50 for the office itself and 200 for the finished warehouse. The one in the construction
    // queue adds its 200 to capacityBuilding only and is not counted as a building.
    EXPECT_EQ(office->capacity, 250);
    EXPECT_EQ(office->capacityBuilding, 200);
    EXPECT_EQ(office->buildingCount, 3);
    EXPECT_EQ(office->houseCount, 1);
    // The house still being built already gives its 280 places, while houseCount leaves it out.
    EXPECT_EQ(office->houseCapacity, (std::array<uint16_t, 3>{80, 0, 280}));
    ASSERT_LT(office->firstBusiness, TestState().world.GetBusinessCapacity());
    CBusiness& b = *TestState().world.GetBusiness(office->firstBusiness);
    EXPECT_EQ(b.type, 6);
    // Buildings of one kind share one business: two breweries with 30 workplaces each.
    EXPECT_EQ(b.workplaces, 60);
    EXPECT_EQ(b.efficiency, 1000);
    EXPECT_EQ(b.next, 0xFFFF);

    // The breweries are gone: so is the business.
    office->firstBuilding = 0xFFFF;
    // Remembered before the update, which unlinks the business and puts it at the head of the free
    // list.
    const uint16_t freed = office->firstBusiness;
    office->UpdateFromBuildings(TestState().world);
    EXPECT_EQ(office->firstBusiness, 0xFFFF);
    EXPECT_EQ(TestState().world.GetBusinessFreeHead(), freed);
}

// The amount passed in is what is wanted, and comes back as what could not be found. If the store
// alone suffices, no ship is touched; otherwise the ships give first and the store only covers the
// rest.
TEST_F(KontorDay, TakeGoodsAsksTheShipsOnlyWhenTheStoreIsShort) {
    struct Case {
        int good;
        int32_t ship, store, wanted;
        int32_t shipAfter, storeAfter, missing;
    } cases[] = {
        // The store holds enough: the ship keeps its cargo.
        {3, 1300, 1500, 1000, 1300, 500, 0},
        // Short: the ship gives first; its 300 left are cut to one barrel.
        {3, 1300, 500, 1000, 200, 500, 0},
        // The ship's 1300 and then the store's 500; 3200 cannot be found.
        {3, 1300, 500, 5000, 0, 0, 3200},
        // Loads: 4500 aboard, 3000 taken, 1500 left is less than a load.
        {11, 4500, 1000, 3000, 0, 1000, 0},
        // A weapon stays aboard in barrels of 200.
        {20, 700, 0, 300, 400, 0, 0},
    };
    for (const Case& c : cases) {
        // Shows good and amount in one number when a case fails: 1103000 is good 11 with 3000
        // wanted.
        SCOPED_TRACE(c.good * 100000 + c.wanted);
        TestState().ships.Clear();
        uint16_t s = 0xFFFF;
        CShip* ship = TestState().ships.AllocShip(TestState().world, TestState().townTable, &s, 1, ShipKind::InPort);
        ASSERT_NE(ship, nullptr);
        ship->owner = 0;
        ship->town = 1;
        ship->capacity = 100000;
        ship->cargo[c.good] = c.ship;
        // The new ship is made the merchant's only one, so that his list does not lead to a ship
        // of an earlier case.
        ship->nextOfOwner = 0xFFFF;
        TestState().world.GetMerchant(0)->firstShip = s;
        office->stock[c.good] = c.store;
        int32_t amount = c.wanted;
        TakeGoods(TestState(), *office, c.good, &amount);
        EXPECT_EQ(amount, c.missing);
        EXPECT_EQ(ship->cargo[c.good], c.shipAfter);
        EXPECT_EQ(office->stock[c.good], c.storeAfter);
        // The next case may use another good, and this one must not stay behind in the store.
        office->stock[c.good] = 0;
    }
    TestState().ships.Clear();
}

} // namespace

#include "world/LetterPool.h"
#include "kit/TestSession.h"

namespace {

// Uses the fire of the small office above: 20000 beer burn whole, which is 100 barrels.
TEST_F(KontorDay, FireAndFinishedOfficeSendLetters) {
    TestState().letters.Clear();
    CMerchant& m = *TestState().world.GetMerchant(0);
    m.firstNameIndex = 7;
    m.familyNameIndex = 9;
    office->capacity = 100;
    office->stock[3] = 20000;
    ASSERT_TRUE(WarehouseFire(TestState(), *office, 63));
    ASSERT_NE(m.letterHead, 0xFFFF);
    const CLetter* fire = TestState().letters.GetLetter(m.letterHead);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->type, 117);
    EXPECT_EQ(fire->key, 1);
    // The good sits in the high byte and the number of barrels in the low one; 0xFFFF in the next
    // field means that no second good burned.
    EXPECT_EQ(fire->U16At(8), (3 << 8) | 100);
    EXPECT_EQ(fire->U16At(10), 0xFFFF);
    EXPECT_EQ(fire->U8At(14), 9);
    EXPECT_EQ(fire->U8At(15), 7);

    office->buildDays = 1;
    KontorDailyUpdate(TestState(), *office);
    // New letters go to the front of the merchant's list, so the head is now the one about the
    // finished office and no longer the fire.
    const CLetter* built = TestState().letters.GetLetter(m.letterHead);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->type, 96);
    TestState().letters.Clear();
}

} // namespace
