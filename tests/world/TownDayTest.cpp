// The town's day: consumption and famine, satisfaction, hiring, classes,
// housing, beggars, shortage, spoilage and the treasury; and a world of the
// forty towns running for two months.

#include "world/TownTable.h"
#include "TownDayKit.h"
#include "rules/Tick.h"
#include "rules/TownDay.h"
#include "sim/GameState.h"
#include "WorldFixture.h"
#include "world/LetterPool.h"
#include "world/GameSettings.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Stands in for the game screen and notes what the rules report, in the order of the calls. Tests
// compare whole vectors, so an extra, missing or reordered call fails them.
class RecordingView : public IGameView {
public:
    std::vector<uint16_t> interrupted;
    std::vector<std::array<uint8_t, 4>> sites;
    void TownSitePlaced(uint8_t town, uint8_t row, uint8_t col, uint8_t type) override {
        sites.push_back({town, row, col, type});
    }
    std::vector<std::pair<int, uint8_t>> pictures;
    void InterruptForEvent(uint16_t merchant) override { interrupted.push_back(merchant); }
    // Keeps the kind and the first figure, cut to a byte; the second figure and both texts are
    // dropped.
    void ShowEventPicture(int kind, int first, int, std::string_view, std::string_view) override { pictures.push_back({kind, static_cast<uint8_t>(first)}); }
};

// The fixture bears the same name as the function that runs a town's day. Inside a test the plain
// name finds the class, so calls to the function must be written velmora::TownDay.
class TownDay : public ::testing::Test {
protected:
    void SetUp() override {
        // The view is a member and dies with the fixture, so the one it replaces is kept here and
        // put back in TearDown.
        previousView = SetGameView(&view);
        Reset();
    }
    // Builds three towns and three merchants anew. By the kit's formulas merchant 1 lives in town
    // 1 with an office in town 2 (11 % 3), and merchant 2 lives in town 2 with an office in town 1
    // (22 % 3); merchant 0 has no office.
    void Reset() {
        MakeTownWorld(TestState(), 3, 3);
        // MakeTownWorld rebuilds the world but does not empty these two queues, so requests and
        // letters of an earlier run would otherwise be carried into this one.
        TestState().jobRequests.Clear();
        TestState().letters.Clear();
        // Fetched again after each rebuild, since the world's towns have been cleared and appended
        // anew.
        town = TestState().world.GetTown(0);
    }
    void TearDown() override {
        SetGameView(previousView);
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
        TestState().letters.Clear();
        // Reset leaves the settings alone, so a changed needs level would otherwise reach the next
        // test.
        TestState().settings = CGameSettings{};
    }
    SessionReset session;
    RecordingView view;
    IGameView* previousView = nullptr;
    CTown* town = nullptr;
};

TEST_F(TownDay, AClosedMarketKeepsSatisfactionAndPlaceholderThresholds) {
    town->buildingFlags &= ~TownBuildings::kMarketOpen;
    // Four different values, none of them 40, so the check shows that all four classes are
    // overwritten and not merely left as they were.
    town->satisfaction = {-30, 70, 5, 12};
    velmora::TownDay(TestState(), *town);
    EXPECT_EQ(town->satisfaction, (std::array<int16_t, 4>{40, 40, 40, 40}));
    EXPECT_EQ(town->supplyScore, (std::array<int16_t, 4>{40, 40, 40, 40}));
    for (int g = 0; g <= 18; ++g) EXPECT_EQ(town->thresholds[g], (std::array<int32_t, 4>{1, 2, 3, 4})) << g;
}

TEST_F(TownDay, FamineIsAnnouncedOnceAndEndsBelowTenDays) {
    // Merchant 0 (human, the local player) lives here; so does a second
    // human, merchant 3, and computer merchant 1 does not count.
    ASSERT_EQ(TestState().world.GetMerchant(0)->homeTown, 0);
    // The fixture made merchants 0 to 2, so this human gets index 3, the number expected first
    // among the interruptions.
    TestState().world.AddMerchant(0, 0, 3, 4);
    // Moved here from town 1, so that his absence from the interruptions comes from his being a
    // computer merchant and not from living elsewhere.
    TestState().world.GetMerchant(1)->homeTown = 0;
    TestSession().localMerchant = 0;
    for (int day = 0; day < 81; ++day) {
        // Emptied before each day, so that nothing the town gained on the day before can feed it.
        town->stock[0] = town->stock[1] = town->stock[2] = 0;
        velmora::TownDay(TestState(), *town);
    }
    EXPECT_TRUE(town->situation & TownSituation::kFamine);
    EXPECT_EQ(town->famineDays, 80);
    const std::vector<uint16_t> global = TestState().letters.ListOf(-1);
    // One letter after 81 hungry days: the famine is announced when it begins and not again while
    // it lasts.
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(TestState().letters.GetLetter(global[0])->type, 53);
    EXPECT_EQ(TestState().letters.GetLetter(global[0])->key, 0);
    EXPECT_EQ(view.interrupted, (std::vector<uint16_t>{3, 0})); // last merchant first
    EXPECT_EQ(view.pictures, (std::vector<std::pair<int, uint8_t>>{{17, 0}}));

    // With grain again the counter falls by 8 a day; the famine ends only
    // below 10.
    for (int day = 1; day <= 9; ++day) {
        town->stock[0] = 1000000;
        velmora::TownDay(TestState(), *town);
        EXPECT_EQ(town->famineDays, 80 - 8 * day);
        // Day 8 leaves the counter at 16 and the famine stands; day 9 leaves it at 8, below 10,
        // and the mark goes.
        EXPECT_EQ((town->situation & TownSituation::kFamine) != 0, day < 9) << day;
    }
}

TEST_F(TownDay, ATownWithoutATownHallKeepsToFourHundred) {
    town->buildingFlags &= ~TownBuildings::kTownHall;
    // 640 people, 240 over the limit. Beggars alone leave, so 300 - 240 = 60 remain and the other
    // classes keep their numbers.
    town->citizens = {40, 100, 200, 300};
    UpdateBeggars(TestState().world, *town);
    EXPECT_EQ(town->population, 400);
    EXPECT_EQ(town->citizens[3], 60);
    // The beggars alone cannot make room: one always stays.
    town->citizens = {100, 150, 300, 50};
    // 600 people, 200 over, but just 49 of the 50 beggars can go. The town stays above its limit
    // at 100 + 150 + 300 + 1 = 551.
    UpdateBeggars(TestState().world, *town);
    EXPECT_EQ(town->citizens[3], 1);
    EXPECT_EQ(town->population, 551);
}

// Each beggar hired takes a family of four from the beggars into the poor, so both the request and
// the free places divided by four limit the hiring. A room of 12 gives 3 workers although 8 were
// asked for; a room of 3 gives none.
TEST_F(TownDay, BeggarsAreHiredOnlyForVacanciesAndRoom) {
    struct Case {
        const char* what;
        uint16_t request;
        int32_t room;
        uint16_t expectHired;
    };
    const Case cases[] = {
        {"vacancies and room", 8, 100, 8},
        {"no vacancies", 0, 100, 0},
        {"no room for the poor", 8, 3, 0},
        {"room for a few families", 8, 12, 3},
    };
    for (const Case& c : cases) {
        TestState().jobRequests.Clear();
        town->buildingFlags |= TownBuildings::kCathedral; // no reserve of room
        // The same town serves all cases, so every figure the hiring changes is set again here and
        // below.
        town->citizens = {100, 200, 500, 100};
        town->housingSpace[2] = static_cast<uint16_t>(500 + c.room);
        town->production[4].workers = 10;
        // A request of 0 is not pushed: the case without vacancies runs on an empty queue.
        if (c.request) TestState().jobRequests.Push(4, c.request);
        HireBeggars(TestState().world, TestState().jobRequests, *town, 0);
        EXPECT_EQ(town->production[4].workers, 10 + c.expectHired) << c.what;
        EXPECT_EQ(town->citizens[3], 100 - 4 * c.expectHired) << c.what;
        EXPECT_EQ(town->citizens[2], 500 + 4 * c.expectHired) << c.what;
    }
}

TEST_F(TownDay, OfficeBusinessesAskAndAreServedWithinTheTownsDay) {
    // Merchant 1's office stands in town 11 % 3 = 2; its businesses start
    // without workers and hire beggars on the town's day.
    CTown& t = *TestState().world.GetTown(2);
    const CKontor* office = TestState().world.FindKontor(1, 2, false);
    ASSERT_NE(office, nullptr);
    t.citizens[3] = 400;
    t.housingSpace[2] = static_cast<uint16_t>(t.citizens[2] + 400);
    velmora::TownDay(TestState(), t);
    int32_t workers = 0;
    // The office's businesses form a list linked by index; an index at or past the capacity ends
    // it.
    for (uint16_t b = office->firstBusiness; b < TestState().world.GetBusinessCapacity(); b = TestState().world.GetBusiness(b)->next)
        workers += TestState().world.GetBusiness(b)->workers;
    EXPECT_GT(workers, 0);
}

TEST_F(TownDay, DearRentDrivesFourTenantsOutADay) {
    // Merchant 2's office here has an empty house of the poor at level 2;
    // merchant 0 opens one with a house at rent level 4.
    CKontor* office = TestState().world.FindKontor(0, 1, true);
    ASSERT_NE(office, nullptr);
    CTown& t = *TestState().world.GetTown(1);
    // Cutting the list leaves the two offices' houses as the town's only room for the poor, which
    // makes the 560 below 2 x 280.
    t.publicHead = kNoBuilding; // no houses of the town
    t.tenants = {};
    AddTownItem(t, office->firstHouse, 27, 2);
    office->rentLevel[2] = 4;
    office->residents[2] = 100;
    // Exactly the office's tenants are poor, so nobody moves in or out.
    t.citizens[2] = 96;
    // Four of the 100 tenants leave over the rent. The 96 left equal the town's 96 poor, so no one
    // is without a home who could fill the places again.
    UpdateHousing(TestState().world, t);
    EXPECT_EQ(office->residents[2], 96);
    EXPECT_EQ(office->houseCapacity[2], 280);
    EXPECT_EQ(t.housingSpace[2], 560);
}

TEST_F(TownDay, HouseStagesFollowTheTenants) {
    CTown& t = *TestState().world.GetTown(1);
    // A list of its own, not hung on the town, keeps the town's seeded houses out of the
    // numbering. AddTownItem puts each new item at the head, hence the reversed order.
    uint16_t head = kNoBuilding;
    const uint16_t a = AddTownItem(t, head, 27, kTownOwner);
    const uint16_t b = AddTownItem(t, head, 27, kTownOwner);
    const uint16_t c = AddTownItem(t, head, 27, kTownOwner);
    const uint16_t site = AddTownItem(t, head, 29, kTownOwner, 5); // under construction
    // The list runs site, c, b, a: the houses are numbered 1..3 in that order.
    struct Case {
        uint16_t tenants;
        uint8_t kinds[3]; // c, b, a
    };
    const Case cases[] = {
        {840, {29, 29, 29}}, // full
        {100, {27, 27, 27}}, // thin: 16.7, 33.3, 50
        {500, {28, 28, 29}}, // 128.1, 166.7, 205.2
    };
    for (const Case& k : cases) {
        std::array<uint16_t, 3> tenants = {0, 0, k.tenants};
        // The tenants are shared out unevenly, later houses getting more: 100 gives 16.7, 33.3 and
        // 50, all still the lowest stage. With 500, shares of 128.1 and 166.7 reach the middle
        // stage and 205.2 the highest.
        t.UpdateHouseStages(head, tenants);
        EXPECT_EQ(t.GetBuilding(c)->kind, k.kinds[0]) << k.tenants;
        EXPECT_EQ(t.GetBuilding(b)->kind, k.kinds[1]) << k.tenants;
        EXPECT_EQ(t.GetBuilding(a)->kind, k.kinds[2]) << k.tenants;
        // The site takes no share of the tenants and is set back to the first stage, though it was
        // added as kind 29.
        EXPECT_EQ(t.GetBuilding(site)->kind, 27) << k.tenants;
        EXPECT_EQ(tenants[0], 0);
    }
}

TEST_F(TownDay, ShortageMarksTheGoodThePopulationLacksMost) {
    for (int g = 0; g < kGoodsCount; ++g) town->stock[g] = 1000000;
    EXPECT_EQ(town->FindShortage(), TownSituation::kNoShortage);
    town->stock[1] = 0; // meat: -1 - 5 - 4 - 4
    // The good's number stands from bit 18 up, with bit 17 set beside it. Meat, good 1, gives
    // 0x60000, while grain, good 0, leaves bit 17 alone.
    EXPECT_EQ(town->FindShortage(), (1u << 18) | 0x20000u);
    town->stock[0] = 0; // grain: -1 - 2 - 4 - 8 = -15 wins
    EXPECT_EQ(town->FindShortage(), 0x20000u);
    town->stock[0] = town->stock[1] = 1000000;
    town->stock[4] = 150; // a little salt, below one barrel
    EXPECT_EQ(town->FindShortage(), (4u << 18) | 0x20000u);

    // The scarce local good: only goods whose unit of the same number works.
    for (CTownUnit& u : town->production) u.workers = 0;
    // 31 means no good: salt is still scarce, but no unit has workers. Manning unit 4 then makes
    // salt the answer.
    EXPECT_EQ(town->FindScarceLocalGood(), 31);
    town->production[4].workers = 3;
    EXPECT_EQ(town->FindScarceLocalGood(), 4);
}

TEST_F(TownDay, SurplusSpoilsAndTheTreasuryStaysInBounds) {
    town->situation = 0x20;
    town->thresholds[3] = {1000, 2000, 4000, 8000};
    town->stock[3] = 10000;
    town->consumedToday[3] = 500;
    town->demandToday[3] = 500;
    town->producedToday.fill(0);
    town->SpoilSurplus();
    // The loss is 1600. The 8400 left still exceed the highest threshold, so the next two calls
    // each test one condition: a single unit produced, or the situation mark gone, stops the
    // spoiling.
    EXPECT_EQ(town->stock[3], 8400); // 8000 x 16 x 1000 / 10 / 8000 lost
    town->producedToday[3] = 1;
    town->SpoilSurplus();
    EXPECT_EQ(town->stock[3], 8400);
    town->producedToday[3] = 0;
    town->situation = 0;
    town->SpoilSurplus();
    EXPECT_EQ(town->stock[3], 8400);

    CTown& t = *TestState().world.GetTown(2);
    t.population = 1600;
    t.demandToday[3] = 0;
    const struct {
        int32_t treasury, expect;
    } cases[] = {{2000000, 999800}, {50, 142}, {5000, 5000}};
    for (auto c : cases) {
        t.treasury = c.treasury;
        t.BoundTreasury(10);
        EXPECT_EQ(t.treasury, c.expect) << c.treasury;
    }
}

TEST_F(TownDay, SatisfactionSurvivesEmptyCountsAndAnUnknownNeedsLevel) {
    struct Case {
        const char* what;
        void (*set)(CTown&);
        uint8_t level;
    };
    const Case cases[] = {
        {"no businesses counted", [](CTown& t) { t.businessesTotal = 0; }, 1},
        {"no wall strength", [](CTown& t) { t.wallStrength = 0; }, 1},
        {"no street limit", [](CTown& t) { t.streetLimit = 0; t.streets = 9; }, 1},
        {"nobody lives here", [](CTown& t) { t.population = 0; }, 1},
        {"needs level 3 reads as 2", [](CTown&) {}, 3},
    };
    for (const Case& c : cases) {
        // Rebuilds the town so that one case's zeroed figure does not reach the next. It must come
        // before c.set, because it also renews the town pointer.
        Reset();
        TestState().settings.populationDemand = c.level;
        c.set(*town);
        town->satisfaction = {0, 0, 0, 0};
        UpdateSatisfaction(TestState().world, TestState().ships, TestState().settings, *town);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(town->satisfaction[k], -2) << c.what;
            EXPECT_LE(town->satisfaction[k], 3) << c.what;
        }
    }
    // Level 3 moves like level 2: one up a day.
    TestState().settings.populationDemand = 3;
    // The last case changed nothing in the town, so this starts from a freshly seeded one; with
    // plenty of every good the mood rises by one, from -40 to -39.
    town->satisfaction = {-40, -40, -40, 0};
    for (int g = 0; g < kGoodsCount; ++g) town->stock[g] = 100000000;
    UpdateSatisfaction(TestState().world, TestState().ships, TestState().settings, *town);
    EXPECT_EQ(town->satisfaction[0], -39);
}

TEST_F(TownDay, TheHiredShipIsPaidWeeklyUntilTheTreasuryFails) {
    // Reset and TearDown do not empty the ship pool, so this test clears it before and after.
    TestState().ships.Clear();
    uint16_t index = 0;
    CShip& ship = *TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, 0, ShipKind::InPort);
    ship.owner = 1;
    town->hiredShip = index;
    town->hiredShipPay = 700;
    town->treasury = 1000;
    CMerchant& owner = *TestState().world.GetMerchant(1);
    const int32_t cash = owner.cash;
    // Rounds up to the next whole week, and moves on a full week if the tick already stands on
    // one.
    TestState().world.tick = (TestState().world.tick / kTicksPerWeek + 1) * kTicksPerWeek; // a weekly day
    RunHiredShip(TestState().world, TestState().ships, *town);
    EXPECT_EQ(owner.cash, cash + 700);
    EXPECT_EQ(owner.accounts[kAccOtherReceipts], 700);
    EXPECT_EQ(town->ledger[7], 700);
    EXPECT_EQ(town->treasury, 300);
    TestState().world.tick += kTicksPerDay; // not a weekly day
    RunHiredShip(TestState().world, TestState().ships, *town);
    EXPECT_EQ(town->treasury, 300);
    // With the day added above this makes seven, the next pay day. The treasury's 300 cannot meet
    // 700, so the ship is let go without part payment and the owner's cash stays as it was.
    TestState().world.tick += 6 * kTicksPerDay;
    RunHiredShip(TestState().world, TestState().ships, *town);
    EXPECT_EQ(town->hiredShip, 0xFFFF);
    EXPECT_EQ(ship.state, 3);
    EXPECT_EQ(owner.cash, cash + 700);
    TestState().ships.Clear();
}

TEST_F(TownDay, IronWorksGetAMineWhenTheMinesAreTooFew) {
    CTown& t = *TestState().world.GetTown(1);
    t.grid.rows = t.grid.cols = 12;
    t.grid.cells.assign(144, 0);
    // The grid's one site. The mine planned on it covers four cells, this one among them, so later
    // calls find no place for a second.
    t.grid.SetCell(6, 5, 15); // a mine site
    t.grid.centre = {6, 6};
    t.stock[11] = 30000;
    t.stock[12] = 3000;
    t.PlanMines(10);
    ASSERT_LT(t.constructionHead, t.Capacity());
    const CTownBuilding& mine = *t.GetBuilding(t.constructionHead);
    EXPECT_EQ(mine.kind, 47);
    EXPECT_EQ(mine.owner, 255);
    EXPECT_EQ(mine.workLeft, 50);
    EXPECT_EQ(mine.row, 6);
    EXPECT_EQ(mine.col, 5);
    for (auto [r, c] : {std::pair{6, 5}, {6, 4}, {6, 3}, {7, 4}}) EXPECT_EQ(t.grid.Cell(r, c), 11) << r << "," << c;
    EXPECT_EQ(view.sites, (std::vector<std::array<uint8_t, 4>>{{1, 6, 5, 95}}));

    // One finished mine serves 30 miners; short of timber the town waits.
    const uint16_t queued = t.constructionHead;
    AddTownItem(t, t.publicHead, 47, kTownOwner);
    t.PlanMines(30);
    EXPECT_EQ(t.constructionHead, queued);
    t.stock[11] = 19999;
    // 31 miners need a second mine, but the timber is checked before a site is sought. The mark
    // for lack of room therefore stays off here and is set once timber is back.
    t.PlanMines(31);
    EXPECT_FALSE(t.situation & TownSituation::kNoRoomForMines);
    // No site left: the town stops planning mines.
    t.stock[11] = 30000;
    t.PlanMines(31);
    EXPECT_TRUE(t.situation & TownSituation::kNoRoomForMines);
    EXPECT_EQ(t.GetBuilding(queued)->next, kNoBuilding);
}

// Builds the world from the kit's fixed seeds, with eight merchants, runs it and returns a hash of
// the world alone; letters and job requests are not part of it.
uint64_t RunWorld(int towns, int days) {
    MakeTownWorld(TestState(), towns, 8);
    TestState().jobRequests.Clear();
    TestState().letters.Clear();
    AdvanceTime(TestState(), TestState().world.tick + static_cast<uint32_t>(days) * kTicksPerDay);
    return WorldHash(TestState().world);
}

TEST_F(TownDay, FortyTownsRunSixtyDaysTheSameWayTwice) {
    const uint64_t first = RunWorld(40, 60);
    // Something happened: people lived there, the offices paid their taxes,
    // and the towns' books were closed at the turn of the month.
    int32_t population = 0;
    for (uint32_t i = 0; i < TestState().world.GetTownCount(); ++i) population += TestState().world.GetTown(i)->population;
    EXPECT_GT(population, 0);
    // Merchant 1 is asked because merchant 0 starts without an office.
    EXPECT_GT(TestState().world.GetMerchant(1)->accounts[kAccTaxes], 0);
    EXPECT_NE(TestState().world.GetTown(5)->ledgerLast, (std::array<int32_t, kLedgerKinds>{}));

    // What the days left saves and loads to the same bytes.
    const std::vector<uint8_t> image = WorldBytes(TestState().world);
    CWorld loaded;
    ByteReader r(image);
    ASSERT_TRUE(loaded.Load(r, kSaveVersion));
    EXPECT_EQ(WorldBytes(loaded), image);

    const uint64_t second = RunWorld(40, 60);
    EXPECT_EQ(first, second);
}

TEST_F(TownDay, AFewTownsRunWithoutReadingBeyondThem) {
    // Eight merchants share two towns: the kit wraps homes and offices by the number of towns, so
    // odd merchants get their office in town 1 and even ones in town 0.
    const uint64_t a = RunWorld(2, 10);
    const uint64_t b = RunWorld(2, 10);
    EXPECT_EQ(a, b);
}

} // namespace

// The world's daily sums stop at the ends of their range: a damaged save's
// huge flows must not wrap into a glut or a famine of the opposite sign.
TEST_F(TownDay, TheWorldsDailyFlowsSaturateInsteadOfWrapping) {
    CWorld& world = TestState().world;
    ASSERT_GE(world.GetTownCount(), 2u);
    // All towns are emptied first, the third included, so that the sums come from the two set
    // below.
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        CTown& t = *world.GetTown(i);
        t.producedToday.fill(0);
        t.consumedToday.fill(0);
        t.demandToday.fill(0);
        t.expectedOutput.fill(0);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        CTown& t = *world.GetTown(i);
        // One town alone still fits, 10 short of the end; adding the second passes it. Good 6 does
        // the same at the lower end, where two values of INT32_MIN + 10 must stop at INT32_MIN.
        t.producedToday[5] = INT32_MAX - 10;
        t.consumedToday[5] = INT32_MAX;
        t.demandToday[5] = INT32_MAX;
        t.expectedOutput[6] = INT32_MIN + 10;
    }
    int32_t produced[kGoodsCount], consumed[kGoodsCount], expected[kGoodsCount];
    world.SumDailyFlows(produced, consumed, expected);
    EXPECT_EQ(produced[5], INT32_MAX);
    EXPECT_EQ(consumed[5], INT32_MAX);
    EXPECT_EQ(expected[6], INT32_MIN);
}
