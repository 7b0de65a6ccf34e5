/*
 * Checks how a town prices, starts, builds, finishes, sells and looks up its buildings. Most tests
 * share a fixture that works on the town directly: items are put into the construction queue,
 * AdvanceConstruction spends a given number of builders on them, and a finished item moves to an
 * owner's or a town list, or is freed. All of these lists are chains of indices into one array,
 * linked by `next`, so moving a building means relinking it and never copying it. The last fixture
 * test mixes these operations at random and checks the linking. The final test runs a house and a
 * ship order through the real session's clock instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/ByteStream.h"
#include "kit/SmallGame.h"
#include "kit/TestSession.h"
#include "rules/Shipyard.h"
#include "rules/Tick.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/BuildingInfo.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;

namespace {

// Two towns and two merchants (a human, 0, and a computer merchant, 1); the
// human has an office in town 0, whose grid is 40 x 40 cells.
class TownBuildingsTest : public ::testing::Test {
protected:
    // Gives the town 1,000 trade units of each building material, so later checks can write the
    // stock left as (1000 - taken) x unit. QuoteReasons calls this again between its cases, so
    // whatever a case changes in the world must be reset from here.
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        town = state.world.GetTown(0);
        town->grid.Resize(40, 40);
        town->population = 12000;
        town->fishingYield = 10;
        for (auto& th : town->thresholds) th = {10000, 20000, 30000, 40000};
        for (int g : kBuildMaterialGoods) town->stock[g] = 1000 * GoodTradeUnit(g);
        state.world.FindKontor(0, 0, true);
    }

    // Only looks the office up and does not found it. The merchant must already have an office in
    // town 0, because the result is dereferenced at once.
    CKontor& Office(uint16_t m) { return *state.world.FindKontor(m, 0, false); }

    // A cell value at which the grid takes the kind.
    void MakeSite(uint8_t row, uint8_t col, uint8_t kind, uint8_t variant = 32) {
        // Tries all 256 cell values and leaves the first accepted one in the grid. The test needs
        // no knowledge of how a cell encodes its ground.
        for (int v = 0; v < 256; ++v) {
            town->grid.SetCell(row, col, static_cast<uint8_t>(v));
            if (town->grid.IsSiteOf(row, col, kind, variant)) return;
        }
        // FAIL returns from this helper only; the calling test is marked as failed but carries on.
        FAIL() << "no cell value takes kind " << int(kind);
    }

    // An item of the kind and owner, queued with `work` left.
    uint16_t Queue(uint8_t kind, uint8_t owner, uint8_t work, uint8_t row = 10, uint8_t col = 10) {
        // Puts an item straight into the queue, without a quote, a payment or a site check. The
        // reference is taken after the allocation, since allocating can enlarge the array.
        const uint16_t i = town->AllocBuildingItem();
        CTownBuilding& b = town->buildings[i];
        b.kind = kind;
        b.owner = owner;
        b.workLeft = work;
        b.row = row;
        b.col = col;
        b.variant = 32;
        town->InsertIntoQueue(i);
        return i;
    }

    // Follows `next` until an index lies outside the array, which is how kNoBuilding ends a list.
    // The size limit stops a chain that loops: with 128 items it gives up at 129 entries, more
    // than a sound list can hold.
    std::vector<uint16_t> Chain(uint16_t head) const {
        std::vector<uint16_t> out;
        for (uint16_t i = head; i < town->Capacity() && out.size() <= town->Capacity(); i = town->buildings[i].next)
            out.push_back(i);
        return out;
    }

    // The town in its saved form, so that one comparison covers every field that is saved.
    std::vector<uint8_t> TownBytes() const {
        ByteWriter w;
        town->Save(w);
        return w.Take();
    }

    CGameState state;
    // Belongs to state.world; SetUp fetches it after both towns have been appended.
    CTown* town = nullptr;
};

// Each case spoils one condition and names the reason the quote must give. The limits are tested
// from both sides where the table has a pair: with 12,000 people a 25th well is possible and a
// 26th is not.
TEST_F(TownBuildingsTest, QuoteReasons) {
    struct Case {
        const char* what;
        uint16_t kind;
        uint16_t owner;
        std::function<void(CTown&)> setup;
        uint8_t reason;
    } cases[] = {
        {"office where he has one", 0, 0, [](CTown&) {}, kBuildAlreadyThere},
        {"office elsewhere", 0, 1, [](CTown&) {}, kBuildPossible},
        {"second market hall", 35, 0, [](CTown& t) { t.buildingFlags |= TownBuildings::kMarketHall; }, kBuildAlreadyThere},
        {"second quay", 1, 0, [](CTown& t) { t.buildingFlags |= TownBuildings::kQuay; }, kBuildAlreadyThere},
        {"walls first", 44, 0, [](CTown& t) { t.grid.points[1] = {5, 5}; }, kBuildWallsFirst},
        {"enough churches", 44, 0, [](CTown& t) { t.churches = 1; }, kBuildPopulation},
        {"enough hospitals", 41, 0, [](CTown& t) { t.hospitals = 2; }, kBuildPopulation},
        {"hospital while ring 2 is planned", 41, 0,
         [](CTown& t) {
             // The case sets both the ring's corner point and an item at the head of the wall
             // plan.
             t.grid.points[2] = {5, 5};
             t.wallPlanHead = t.AllocBuildingItem();
         },
         kBuildWallsFirst},
        {"treasury", 48, 255, [](CTown& t) { t.treasury = 100; }, kBuildTreasury},
        {"streets", 2, 0, [](CTown& t) { t.streets = t.streetLimit = 4; }, kBuildNoStreets},
        {"wells", 40, 0, [](CTown& t) { t.wells = 25; }, kBuildTooFewCitizens},
        {"one well more", 40, 0, [](CTown& t) { t.wells = 24; }, kBuildPossible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand, as all cases run inside one test and would otherwise
        // inherit flags and counts from the case before.
        TearDown();
        SetUp();
        // Ample money, so that merchant 0 is not refused for want of cash before the reason under
        // test is reached.
        state.world.GetMerchant(0)->cash = 10000000;
        c.setup(*town);
        CBuildQuote q;
        q.kind = c.kind;
        q.owner = c.owner;
        const bool ok = CalcBuildingCost(state, *town, q);
        EXPECT_EQ(q.reason, c.reason);
        // The return value must agree with the reason, for refusals as well as for the possible
        // cases.
        EXPECT_EQ(ok, c.reason == kBuildPossible);
    }
}

// Follows one quote object through changing conditions. The owner's stock counts first, the town
// sells the rest, and only that rest is charged.
TEST_F(TownBuildingsTest, QuoteCountsWhatTheOwnerHasAndWhatTheTownSells) {
    CMerchant& m = *state.world.GetMerchant(0);
    m.cash = 10000000;
    Office(0).stock[19] = 30 * 2000 + 1999; // 30 whole loads of bricks
    CBuildQuote q;
    q.kind = 7; // workshop: 50 bricks, 20 timber, 20 tools
    q.owner = 0;
    ASSERT_TRUE(CalcBuildingCost(state, *town, q));
    EXPECT_EQ(q.have[0], 30);
    // 50 needed less 30 in the office leaves 20 loads. The office holds no timber, so there the
    // whole need of 20 is short.
    EXPECT_EQ(q.shortfall[0], 20);
    EXPECT_EQ(q.shortfall[1], 20);
    const auto cost = [&](int good, int32_t amount) {
        return state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(*town, good), amount);
    };
    // The shortfalls in stock units: 20 x 2,000 for bricks and for timber, 20 x 200 for tools.
    EXPECT_EQ(q.materialsCost, cost(19, 40000) + cost(11, 40000) + cost(12, 4000));
    EXPECT_EQ(q.total, 8000 + q.materialsCost);
    EXPECT_EQ(q.days, 40);
    // The town lacks tools: not available, and the shortfall is what it has.
    town->stock[12] = 7 * 200 + 50;
    EXPECT_FALSE(CalcBuildingCost(state, *town, q));
    EXPECT_EQ(q.available, 0);
    // 1,450 units make 7 whole loads of 200; the 50 left over do not count. The shortfall is
    // capped at this amount although 20 loads are needed.
    EXPECT_EQ(q.shortfall[2], 7);
    // Without an office and no mayoralty: not permitted.
    q.owner = 1;
    town->stock[12] = 100000;
    EXPECT_FALSE(CalcBuildingCost(state, *town, q));
    // Looked at separately because the return value is also false for other causes, such as
    // missing goods.
    EXPECT_EQ(q.permitted, 0);
    // The mayor may build without an office. His cash is raised as well, so that money cannot
    // decide the result.
    town->mayor = 1;
    state.world.GetMerchant(1)->cash = 10000000;
    EXPECT_TRUE(CalcBuildingCost(state, *town, q));
}

TEST_F(TownBuildingsTest, FishermensHouseWithoutFishingGrounds) {
    town->fishingYield = 0;
    CBuildQuote q;
    q.kind = 5;
    q.owner = 0;
    // The return value is left aside; only the amounts matter here.
    CalcBuildingCost(state, *town, q);
    EXPECT_EQ(q.need[3], 10);
    EXPECT_EQ(q.total, 3000 + q.materialsCost);
    const uint16_t i = Queue(5, 0, 0);
    // 7,400 and the bricks, timber and tools at base prices.
    const int32_t materials = static_cast<int32_t>(40 * 2000 * kGoodBasePrice[19]) +
                              static_cast<int32_t>(5 * 2000 * kGoodBasePrice[11]) +
                              static_cast<int32_t>(5 * 200 * kGoodBasePrice[12]);
    // The item is still only queued; its value does not depend on its having reached an owner's
    // list. The fixed part is 7,400 here, not the 3,000 that the quote charges.
    EXPECT_EQ(town->GetBuildingValue(i), 7400 + materials);
}

TEST_F(TownBuildingsTest, StartConditionsAndPayment) {
    CMerchant& m = *state.world.GetMerchant(0);
    m.cash = 10000000;
    // A second market hall is refused and changes nothing.
    MakeSite(20, 20, 35);
    town->buildingFlags |= TownBuildings::kMarketHall;
    // Taken after the site and the flag are set, so that any difference must come from the refused
    // call.
    const std::vector<uint8_t> before = TownBytes();
    EXPECT_FALSE(StartBuilding(state, *town, 0, 20, 20, 35, 32));
    EXPECT_EQ(TownBytes(), before);
    EXPECT_EQ(m.cash, 10000000);

    // The cathedral needs every bit from the market hall to the quay.
    MakeSite(20, 20, 31);
    // 0x3F lacks just the bit 0x40 of the full 0x7F, so a single missing building is enough to
    // refuse the cathedral.
    town->buildingFlags = 0x3F;
    EXPECT_FALSE(StartBuilding(state, *town, 0, 20, 20, 31, 32));
    town->buildingFlags = 0x7F;
    const auto cost = [&](int good, int32_t amount) {
        return state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(*town, good), amount);
    };
    // Worked out before the start: the purchase lowers the town's stock, and prices asked
    // afterwards would come from the changed market.
    const int32_t materials = cost(19, 80 * 2000) + cost(11, 50 * 2000) + cost(12, 50 * 200);
    ASSERT_TRUE(StartBuilding(state, *town, 0, 20, 20, 31, 32));
    EXPECT_TRUE(town->buildingFlags & TownBuildings::kCathedral);
    // No two wall pieces stand in the queue, so the new item is at its end.
    const uint16_t item = Chain(town->constructionHead).back();
    EXPECT_EQ(town->buildings[item].kind, 31);
    EXPECT_EQ(town->buildings[item].workLeft, 250);
    EXPECT_EQ(town->buildings[item].owner, kTownOwner); // a public building is the town's
    // Paid: the money part and the materials bought from the town.
    EXPECT_EQ(m.cash, 10000000 - 8000 - materials);
    EXPECT_EQ(m.accounts[kAccBuildingCosts], 10000000 - m.cash);
    EXPECT_EQ(town->stock[19], (1000 - 80) * 2000);
    EXPECT_EQ(town->stock[17], 1000 * 2000); // hemp is never taken

    // A house from the office's own bricks: the kind becomes its class's first.
    MakeSite(30, 30, 23);
    Office(0).stock[19] = 50 * 2000;
    ASSERT_TRUE(StartBuilding(state, *town, 0, 30, 30, 23, 32));
    // The office's 50 loads are used up before the town has to sell any bricks.
    EXPECT_EQ(Office(0).stock[19], 0);
    EXPECT_EQ(town->buildings[Chain(town->constructionHead).back()].kind, 21);
    EXPECT_EQ(town->facingBalance, 1);
}

TEST_F(TownBuildingsTest, QueueInsertionRespectsTheWallBeingBuilt) {
    // The declarations run from left to right, which also fixes the order of queueing. The first
    // two wall pieces stand in a row, so the house goes between them: a, w1, house, w2. After that
    // no such pair is left, and the gun and b are appended.
    const uint16_t a = Queue(7, 0, 50), w1 = Queue(54, 255, 25), w2 = Queue(54, 255, 25);
    const uint16_t house = Queue(21, 0, 50);
    const uint16_t gun = Queue(50, 255, 50);
    // The pair is broken now: the next goes to the end.
    const uint16_t b = Queue(7, 0, 50);
    EXPECT_EQ(Chain(town->constructionHead), (std::vector<uint16_t>{a, w1, house, w2, gun, b}));
    // Without two wall pieces in a row, to the end.
    town->constructionHead = kNoBuilding;
    // Resetting the head only abandons the old chain; its items are not freed, and the new ones
    // get other indices. A single wall piece is no pair, so e follows d.
    const uint16_t c = Queue(7, 0, 50), d = Queue(54, 255, 25), e = Queue(9, 0, 50);
    EXPECT_EQ(Chain(town->constructionHead), (std::vector<uint16_t>{c, d, e}));
}

// Indices 0 to 127 fill the first block without growth. The next allocation finds it full,
// enlarges the array to 256 and returns index 128.
TEST_F(TownBuildingsTest, ArrayGrowsBy128) {
    for (int i = 0; i < 128; ++i) town->AllocBuildingItem();
    EXPECT_EQ(town->Capacity(), 128);
    EXPECT_EQ(town->AllocBuildingItem(), 128);
    EXPECT_EQ(town->Capacity(), 256);
}

TEST_F(TownBuildingsTest, BuildersServeFiveUnitsEachAndFinishIntoLists) {
    // Six buildings; the first has 3 units left and takes only those.
    const uint16_t house = Queue(21, 0, 3);
    std::vector<uint16_t> rest;
    for (int i = 0; i < 5; ++i) rest.push_back(Queue(7, 0, 100));
    const uint16_t well = Queue(40, 255, 25);
    // Of 30 units the house takes its last 3 and the five workshops take 5 each, 25 in all. That
    // leaves 2 for the well, which goes from 25 to 23.
    AdvanceConstruction(state, *town, 30);
    for (uint16_t i : rest) EXPECT_EQ(town->buildings[i].workLeft, 95);
    EXPECT_EQ(town->buildings[well].workLeft, 23); // the 2 units left
    EXPECT_EQ(town->buildings[house].workLeft, 0);
    EXPECT_EQ(Office(0).firstHouse, house);
    // The owner hears of it; the town's own well does not write.
    const CLetter* letter = state.letters.GetLetter(state.world.GetMerchant(0)->letterHead);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->type, 3);
    // The letter carries the kind of the finished building at offset 8.
    EXPECT_EQ(letter->U8At(8), 21);
    const uint16_t letters = state.world.GetMerchant(0)->letterHead;
    // The workshops again take 25 of the 30 units. The 5 left over are enough for the well's last
    // 3, so it finishes in this call.
    town->buildings[well].workLeft = 3;
    AdvanceConstruction(state, *town, 30);
    EXPECT_EQ(town->publicHead, well);
    EXPECT_EQ(state.world.GetMerchant(0)->letterHead, letters);

    // Where other kinds go.
    struct Case {
        uint8_t kind, owner;
        uint16_t CTown::*head; // null: freed
    } cases[] = {
        {54, 0, &CTown::defenceHead}, {3, 0, &CTown::publicHead}, {40, 0, &CTown::publicHead},
        {2, 0, nullptr},              {46, 255, nullptr},          {55, 255, &CTown::defenceHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The queue is emptied for each case, so that the five units surely reach the one item,
        // which needs 1.
        town->constructionHead = kNoBuilding;
        const uint16_t i = Queue(c.kind, c.owner, 1);
        AdvanceConstruction(state, *town, 5);
        // A finished item is put at the front of its list, so the head alone shows where it went.
        if (c.head) EXPECT_EQ(town->*c.head, i);
        else EXPECT_EQ(town->freeHead, i);
    }
    // The test never sets this flag itself; it comes from finishing one of the kinds above.
    EXPECT_TRUE(town->buildingFlags & TownBuildings::kShipOnSlipway);
}

TEST_F(TownBuildingsTest, SiegeKeepsBuildersInsideTheWalls) {
    // The bit 0x80 in a cell marks it as inside the walls; 0x00 is outside.
    town->grid.SetCell(5, 5, 0x80);
    town->grid.SetCell(6, 6, 0x00);
    const uint16_t outside = Queue(7, 0, 100, 6, 6);
    const uint16_t inside = Queue(7, 0, 100, 5, 5);
    town->situation |= TownSituation::kSiege;
    town->production[kBuildersUnit].workers = 10;
    AdvanceConstruction(state, *town, 10);
    // The building outside comes first in the queue and is still passed over. The one inside gets
    // 5 of the 10 units, the usual limit for one building.
    EXPECT_EQ(town->buildings[outside].workLeft, 100);
    EXPECT_EQ(town->buildings[inside].workLeft, 95);
    // -1 stands for no place in the queue while the siege keeps the builders away.
    EXPECT_EQ(town->GetConstructionQueuePos(outside, state.world.tick), -1);
}

TEST_F(TownBuildingsTest, CathedralStageReturnsToTheQueue) {
    const uint16_t c = town->AllocBuildingItem();
    // Puts the cathedral at the front of the public list by hand: its `next` takes the old head
    // before the head is changed.
    town->buildings[c] = CTownBuilding{10, 10, 255, kKindCathedral, town->publicHead, 0, 0};
    town->publicHead = c;
    const uint16_t a = Queue(7, 0, 50), g1 = Queue(48, 255, 5), g2 = Queue(50, 255, 5), g3 = Queue(54, 255, 5),
                   b = Queue(54, 255, 5);
    // The item leaves the public list, gets 250 units of work again and is queued by the same rule
    // as other buildings. The only two wall pieces in a row are g3 and b, so it goes between them;
    // g1 and g2 are of other kinds and make no pair.
    town->BuildCathedralStage();
    EXPECT_EQ(town->publicHead, kNoBuilding);
    EXPECT_EQ(town->buildings[c].workLeft, 250);
    EXPECT_EQ(Chain(town->constructionHead), (std::vector<uint16_t>{a, g1, g2, g3, c, b}));
}

TEST_F(TownBuildingsTest, TransferPaysOnlyWhenTheBuildingMoves) {
    CMerchant& seller = *state.world.GetMerchant(0);
    CMerchant& buyer = *state.world.GetMerchant(1);
    seller.cash = buyer.cash = 100000;
    const uint16_t house = Queue(21, 0, 1);
    AdvanceConstruction(state, *town, 5);
    ASSERT_EQ(Office(0).firstHouse, house);
    // A building its owner's lists do not hold: nothing moves.
    const uint16_t stray = town->AllocBuildingItem();
    // Owned by merchant 0 but linked into none of his lists. The transfer must fail before any
    // money changes hands.
    town->buildings[stray] = CTownBuilding{3, 3, 0, 21, kNoBuilding, 0, 32};
    EXPECT_FALSE(TransferBuilding(state, *town, stray, 1, 5000, 4000));
    EXPECT_EQ(seller.cash, 100000);
    EXPECT_EQ(buyer.cash, 100000);

    // The buyer pays 5,000 and the seller receives 4,000; the difference goes to neither of them.
    ASSERT_TRUE(TransferBuilding(state, *town, house, 1, 5000, 4000));
    EXPECT_EQ(seller.cash, 104000);
    EXPECT_EQ(buyer.cash, 95000);
    EXPECT_EQ(Office(0).firstHouse, kNoBuilding);
    EXPECT_EQ(Office(1).firstHouse, house); // his office was founded for it
    EXPECT_EQ(town->buildings[house].owner, 1);
}

TEST_F(TownBuildingsTest, KontorAndStreet) {
    CMerchant& m = *state.world.GetMerchant(1);
    m.cash = 1000000;
    CBuildQuote q;
    q.kind = 0;
    q.owner = 1;
    // The quote is taken first, as the office's price is needed for the checks and the purchase
    // changes the market.
    ASSERT_TRUE(CalcBuildingCost(state, *town, q));
    BuildKontor(state, *town, 1);
    ASSERT_NE(state.world.FindKontor(1, 0), nullptr);
    EXPECT_EQ(m.cash, 1000000 - q.total);
    EXPECT_EQ(town->stock[19], (1000 - 50) * 2000);
    BuildKontor(state, *town, 1); // a second one is not founded, nor paid
    EXPECT_EQ(m.cash, 1000000 - q.total);

    // Leaves room for a new street; a town whose streets have reached the limit refuses one.
    town->streetLimit = 3;
    const int32_t cash = m.cash;
    BuildStreet(state, *town, 1);
    ASSERT_NE(town->constructionHead, kNoBuilding);
    const CTownBuilding& street = town->buildings[Chain(town->constructionHead).back()];
    EXPECT_EQ(street.kind, 2);
    EXPECT_EQ(street.workLeft, 25);
    // A street has no cell of its own, and 0xFF lies outside the grid of 40 rows.
    EXPECT_EQ(street.row, 0xFF);
    EXPECT_LT(m.cash, cash);
}

TEST_F(TownBuildingsTest, ChurchHospitalAndFirePick) {
    town->population = 14000;
    EXPECT_TRUE(CanBuildChurch(*town));   // 0 < 19,000 / 10,000
    EXPECT_TRUE(CanBuildHospital(*town)); // 1 >= 0
    town->churches = 1;
    town->hospitals = 2;
    // With one church the test reads 1 < 1, with two hospitals 1 >= 2, so both are refused by the
    // counts.
    EXPECT_FALSE(CanBuildChurch(*town));
    EXPECT_FALSE(CanBuildHospital(*town));
    // Both counts go back to 0, so that only the missing ring can be the cause of the refusals
    // below.
    town->churches = town->hospitals = 0;
    town->grid.points[1] = {5, 5}; // the first ring is not laid out yet
    EXPECT_FALSE(CanBuildChurch(*town));
    EXPECT_FALSE(CanBuildHospital(*town));

    // Public list: a well (cannot burn), a hospital; the office: a brewery
    // and a house.
    auto finished = [&](uint8_t kind, uint8_t owner, uint8_t row) {
        Queue(kind, owner, 1, row, row);
        AdvanceConstruction(state, *town, 5);
    };
    finished(40, 255, 1);
    finished(41, 255, 2);
    finished(6, 0, 3);
    finished(21, 0, 4);
    // Numbers count from 1 through what can burn, the public list before the office: hospital in
    // row 2, brewery in row 3, house in row 4. The well is skipped. 0 and 4 name nothing and give
    // 255. 129 picks as 1 does, since its bit 0x80 is dropped.
    const std::pair<uint32_t, uint8_t> picks[] = {{1, 2}, {2, 3}, {3, 4}, {4, 255}, {0, 255}, {129, 2}};
    for (auto [n, row] : picks) {
        // Both start at 0, so a 255 shows that the function itself wrote the answer for no
        // building.
        uint8_t r = 0, c = 0;
        FindBurnableBuilding(state, *town, &r, &c, n);
        EXPECT_EQ(r, row) << n;
    }
    // The beer demand picks when no number is given.
    town->demandToday[3] = 0x102;
    uint8_t r = 0, c = 0;
    // 0xFFFFFFFF stands for no number given. The demand 0x102 then counts as 2, which is the
    // brewery.
    FindBurnableBuilding(state, *town, &r, &c, 0xFFFFFFFF);
    EXPECT_EQ(r, 3);
}

TEST_F(TownBuildingsTest, BuildingInfoAtACell) {
    auto finished = [&](uint8_t kind, uint8_t owner, uint8_t row, uint8_t col) {
        Queue(kind, owner, 1, row, col);
        AdvanceConstruction(state, *town, 5);
    };
    // The town's own farms are kept in its public list.
    for (uint8_t at : {3, 4}) {
        const uint16_t i = town->AllocBuildingItem();
        // Linked in by hand at the front of the public list, so the second farm ends up before the
        // first.
        town->buildings[i] = CTownBuilding{at, at, 255, 9, town->publicHead, 0, 32};
        town->publicHead = i;
    }
    finished(40, 255, 5, 5);
    finished(6, 0, 6, 6);
    struct Case {
        uint8_t row, col;
        bool found;
        uint8_t kind, owner;
        uint16_t count;
    } cases[] = {
        {3, 3, true, 9, 255, 2}, // the town's grain farms, counted
        {5, 5, true, 40, 255, 0},
        {6, 6, true, 6, 0, 1},   // the office's brewery
        {7, 7, false, 27, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row));
        BuildingInfo info;
        // A cell without a building returns false but still fills in the info, with kind 27 and
        // owner 255.
        EXPECT_EQ(GetBuildingInfoAt(state, *town, info, c.row, c.col), c.found);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.owner, c.owner);
        // The count is compared only for kinds up to 20; the zeros in the other rows of the table
        // are not checked.
        if (c.kind <= 20) {
            EXPECT_EQ(info.count, c.count);
        }
    }
}

// Starts, finishes, demolitions and transfers in a seeded random order;
// afterwards every item lies in exactly one list or the free chain.
TEST_F(TownBuildingsTest, RandomRunKeepsEveryItemInOneList) {
    // The fixed seed lets a failing run be repeated.
    std::mt19937 rng(12345);
    state.world.GetMerchant(0)->cash = state.world.GetMerchant(1)->cash = 100000000;
    // Office(1) is dereferenced at the end, so it has to exist even if no transfer founds it.
    state.world.FindKontor(1, 0, true);
    const uint8_t kinds[] = {3, 7, 9, 21, 24, 27, 30, 31, 39, 40, 44, 48, 54, 55, 1, 2, 46};
    for (int step = 0; step < 600; ++step) {
        switch (rng() % 4) {
        case 0:
        case 1: {
            // About a third of the items belong to the town, the rest to merchant 0 or 1.
            const uint8_t owner = (rng() % 3 == 0) ? 255 : static_cast<uint8_t>(rng() % 2);
            Queue(kinds[rng() % std::size(kinds)], owner, static_cast<uint8_t>(1 + rng() % 60),
                  static_cast<uint8_t>(rng() % 40), static_cast<uint8_t>(rng() % 40));
            break;
        }
        case 2: AdvanceConstruction(state, *town, static_cast<int32_t>(rng() % 60)); break;
        default: {
            if (rng() % 2) {
                // Demolish the tail of the public list.
                std::vector<uint16_t> pub = Chain(town->publicHead);
                // Leaves the switch, not the loop: with an empty list the step does nothing. The
                // same holds for the houses below.
                if (pub.empty()) break;
                const size_t from = rng() % pub.size();
                // The list is cut before the chosen item and only then is the rest handed to
                // DemolishFrom. Otherwise the item before it would go on pointing into the free
                // chain.
                if (from == 0) town->publicHead = kNoBuilding;
                else town->buildings[pub[from - 1]].next = kNoBuilding;
                town->DemolishFrom(pub[from]);
            } else {
                std::vector<uint16_t> houses = Chain(Office(0).firstHouse);
                if (houses.empty()) break;
                // Merchant 0 can be drawn as the buyer of his own house; the lists must survive
                // that too.
                TransferBuilding(state, *town, houses[rng() % houses.size()], static_cast<uint8_t>(rng() % 2), 100, 90);
            }
        }
        }
    }
    // How often each index turns up over all lists. A missing one reads as 0 and means a lost
    // item; 2 or more means two lists share it or a chain loops.
    std::map<uint16_t, int> seen;
    auto count = [&](uint16_t head) {
        for (uint16_t i : Chain(head)) ++seen[i];
    };
    count(town->freeHead);
    count(town->constructionHead);
    count(town->publicHead);
    count(town->defenceHead);
    count(town->wallPlanHead);
    count(town->fireHead);
    for (uint16_t m : {0, 1}) {
        count(Office(m).firstBuilding);
        count(Office(m).firstHouse);
    }
    for (uint16_t i = 0; i < town->Capacity(); ++i) EXPECT_EQ(seen[i], 1) << "item " << i;
}

// The real session's game: a merchant's house is paid, built by the town's
// days and lands in his office's house list; a computer merchant's order
// waits in the yard's order list.
TEST(TownBuildingsGame, HouseIsBuiltByTheTownsDays) {
    test::MakeSmallGame(TestSession());
    CGameState& state = TestState();
    CTown& town = *state.world.GetTown(0);
    town.grid.Resize(40, 40);
    town.grid.SetCell(12, 12, 0xA1);
    for (int g : kBuildMaterialGoods) town.stock[g] = 1000 * GoodTradeUnit(g);
    CMerchant& m = *state.world.GetMerchant(0);
    const int32_t cash = m.cash;
    ASSERT_TRUE(StartBuilding(state, town, 0, 12, 12, 21, 32));
    EXPECT_LT(m.cash, cash);
    // Taken as the head, which relies on the queue holding nothing before this house.
    const uint16_t item = town.constructionHead;
    town.production[kBuildersUnit].workers = 30;

    // The flag is set before the order is placed; after the 60 days the ship must still be at the
    // head of the order list.
    town.buildingFlags |= TownBuildings::kShipOnSlipway;
    for (int g : kShipyardMaterialGoods) town.stock[g] = 100 * GoodTradeUnit(g);
    uint16_t ship = 0xFFFF;
    state.world.GetMerchant(1)->cash = 100000;
    ASSERT_TRUE(OrderShip(state, town, 1, 0, false, &ship));

    // The second argument is the tick to reach, not a span of time.
    AdvanceTime(state, state.world.tick + 60 * kTicksPerDay);
    const CKontor& office = *state.world.FindKontor(0, 0);
    bool housed = false;
    // Searches the whole house list, as the new house need not be at its front.
    for (uint16_t i = office.firstHouse; i < town.Capacity(); i = town.buildings[i].next) housed |= i == item;
    EXPECT_TRUE(housed);
    EXPECT_EQ(town.shipyardOrderHead, ship);
    EXPECT_EQ(state.ships.GetShip(ship)->state, kShipBuilding);
    test::EndSmallGame(TestSession());
}

} // namespace
