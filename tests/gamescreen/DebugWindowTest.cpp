// The developer's window beside the game on the small one-player game of
// the generated data set: the rows its town views draw, its keys and menu,
// that looking changes nothing, and its picture after a frame of the real
// game screen under the null video.
#include "debug/DebugWnd.h"

#include "battles/TownGuard.h"
#include "common/Goods.h"
#include "gamescreen/DataSetGame.h"
#include "kit/ConvoyKit.h"
#include "kit/GoldenGrab.h"
#include "kit/StateHash.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kBarrelGood = 3; // barrels: 200 internal units a unit
constexpr int kLoadGood = 0;   // loads: 2000

class DebugWindowTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_GE(World().GetTownCount(), 2u);
        ASSERT_EQ(State().seat.localMerchant, 0u);
    }
    void TearDown() override {
        CDebugWnd::Close();
        test::DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CWorld& World() { return State().world; }
    static CTown& Town(uint32_t t) { return *World().GetTown(t); }

    // A town where the local merchant has no ship yet.
    uint16_t TownWithoutOwnShips() const {
        for (uint16_t t = 0; t < World().GetTownCount(); ++t) {
            bool mine = false;
            for (uint16_t i = 0; i < State().ships.ShipCount(); ++i) {
                const CShip& s = *State().ships.GetShip(i);
                mine = mine || (s.owner == 0 && s.town == t);
            }
            if (!mine) return t;
        }
        return 0xFFFF;
    }
    std::string TextAt(const DebugPaint& p, int x, int y) const {
        const DebugRow* r = p.At(x, y);
        return r ? r->text : std::string("<none>");
    }
    DebugPaint PaintView(uint16_t view, uint16_t town) {
        wnd.view = view;
        wnd.currentTown = town;
        return wnd.Paint(State());
    }

    CDebugWnd wnd;
};

TEST_F(DebugWindowTest, TownHeaderShowsFiveOfEightShipsAndCountsThemAll) {
    const uint16_t town = TownWithoutOwnShips();
    ASSERT_NE(town, 0xFFFF);
    std::vector<uint16_t> ships;
    for (int k = 0; k < 8; ++k)
        ships.push_back(test::AddFleetShip(State(), 0, uint8_t(town), ("Nave" + std::to_string(k)).c_str(), 0));
    // The fleet's head is the last one added: it is drawn first.
    wnd.selectedShip = ships[6];
    const DebugPaint p = PaintView(0, town);
    std::vector<int> shipRows;
    for (const DebugRow* r : p.Column(650))
        if (r->y >= 138 && r->y < 290) shipRows.push_back(r->y);
    EXPECT_EQ(shipRows, (std::vector<int>{138, 156, 174, 192, 210}));
    EXPECT_EQ(TextAt(p, 620, 156), "***") << "the selected ship, second in the fleet";
    EXPECT_EQ(TextAt(p, 620, 120), "Anzahl der eigenen Schiffe im Ort: 8");
    EXPECT_NE(p.At(300, 3), nullptr) << "the merchant's cash line";

    // Without a local merchant: the date and the town lines only.
    State().seat.localMerchant = 0xFFFF;
    const DebugPaint alone = PaintView(0, town);
    EXPECT_EQ(alone.At(300, 3), nullptr);
    EXPECT_EQ(alone.At(650, 138), nullptr);
    EXPECT_NE(alone.At(3, 3), nullptr);
    EXPECT_NE(alone.At(3, 23), nullptr);
    EXPECT_EQ(TextAt(alone, 620, 120), "Anzahl der eigenen Schiffe im Ort: 0");
}

TEST_F(DebugWindowTest, PrincesGoodwillShowsInThousandths) {
    World().GetTownGuard(1)->goodwill = 0x4000;
    EXPECT_EQ(TextAt(PaintView(0, 1), 800, 100), "Laune 4.000");
}

TEST_F(DebugWindowTest, ShipPanelShowsFiveGoodsInSinglePrecisionThenTheTimer) {
    const uint16_t ship = test::AddFleetShip(State(), 0, 0, "Carga", 0);
    CShip& s = *State().ships.GetShip(ship);
    for (int& c : s.cargo) c = 0;
    // 300 barrel units make just below 1.5 barrels in single precision,
    // 3000 load units just above 1.5 loads.
    s.cargo[kLoadGood] = 3000;
    s.cargo[kBarrelGood] = 300;
    for (int g : {4, 5, 6, 7}) s.cargo[g] = 2000;
    s.timer = 77;
    wnd.selectedShip = ship;
    const DebugPaint p = PaintView(0, 0);
    EXPECT_EQ(TextAt(p, 620, 290), "Warenliste des selektierten Schiffes");
    EXPECT_EQ(TextAt(p, 650, 326), "2 Last " + std::string(GoodName(kLoadGood)));
    EXPECT_EQ(TextAt(p, 650, 344), "1 Fass " + std::string(GoodName(kBarrelGood)));
    EXPECT_NE(p.At(650, 398), nullptr) << "the fifth good";
    EXPECT_EQ(TextAt(p, 650, 416), "77") << "the timer on the row after the last good";
}

TEST_F(DebugWindowTest, ConvoyPanelDrawsTenOfTwelveShipsThenTheLoadingTime) {
    std::vector<uint16_t> members;
    for (int k = 0; k < 12; ++k) members.push_back(test::AddFleetShip(State(), 0, 0, "Konvoi", 0));
    CShipManager& ships = State().ships;
    const uint16_t convoy = test::ConvoyOfShips(ships, {members[0], members[1], members[2], members[3], members[4],
                                                        members[5], members[6], members[7], members[8], members[9],
                                                        members[10], members[11]},
                                                0);
    ships.GetConvoy(convoy)->timer = 42;
    wnd.selectedConvoy = convoy;
    const DebugPaint p = PaintView(0, 0);
    std::vector<int> rows;
    for (const DebugRow* r : p.Column(650))
        if (r->y >= 326) rows.push_back(r->y);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.back(), 488);
    EXPECT_EQ(TextAt(p, 620, 506), "42");
    EXPECT_EQ(p.At(650, 308), nullptr) << "the lead, last in the chain, lies beyond the rows: no captain line";
}

TEST_F(DebugWindowTest, TownGoodsShowAPurchasePriceFromOneWholeUnit) {
    for (int32_t stock : {kBarrelUnits, kBarrelUnits - 1}) {
        SCOPED_TRACE(stock);
        Town(0).stock[kBarrelGood] = stock;
        const int y = 88 + 18 * kBarrelGood;
        for (uint16_t view : {0, 8}) {
            const std::string cost = TextAt(PaintView(view, 0), view == 0 ? 340 : 420, y);
            if (stock < kBarrelUnits)
                EXPECT_EQ(cost, "-/-");
            else
                EXPECT_EQ(cost.substr(cost.size() - 2), " G");
        }
    }
}

TEST_F(DebugWindowTest, SurplusAndShortageColumnsOfView10) {
    struct Case {
        int good;
        int32_t aboveT1;
        const char* surplus;
        const char* shortage;
    } cases[] = {
        {kBarrelGood, 980, "<none>", "<none>"},  // 4.9 barrels
        {kBarrelGood, 1000, "<none>", "<none>"}, // five barrels come to just below 5 in single precision
        {kBarrelGood, 1200, "6 F", "<none>"},
        {kBarrelGood, -200, "<none>", "<none>"}, // exactly one short
        {kLoadGood, -3000, "<none>", "2 L"},     // 1.5 loads short, rounded by the format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aboveT1);
        Town(0).thresholds[c.good] = {10000, 20000, 30000, 40000};
        Town(0).stock[c.good] = 20000 + c.aboveT1;
        const DebugPaint p = PaintView(10, 0);
        const int y = 62 + 20 * c.good;
        EXPECT_EQ(TextAt(p, 100, y), c.surplus);
        EXPECT_EQ(TextAt(p, 175, y), c.shortage);
    }
}

TEST_F(DebugWindowTest, FillLevelOfTheProductionTables) {
    struct Case {
        int32_t stock;
        std::array<int32_t, 4> t;
        const char* shown;
    } cases[] = {
        {5000, {10000, 20000, 30000, 40000}, "500"},
        {20000, {10000, 20000, 30000, 40000}, "0"},  // at T1: the third band, (0 + 2) * 1000 / 10000
        {25000, {10000, 20000, 30000, 40000}, "500"},
        {50000, {10000, 20000, 30000, 40000}, "1250"},
        {0, {0, 0, 0, 0}, "-/-"},                    // no thresholds: nothing to divide by
        {5000, {0, 0, 0, 0}, "-/-"},                 // above thresholds all at 0
    };
    // Good 2 is made by unit kind 5, the table's second row.
    const int good = 2;
    ASSERT_EQ(kTypeGood[5], good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        Town(0).stock[good] = c.stock;
        Town(0).thresholds[good] = c.t;
        for (uint16_t view : {11, 12}) {
            const int m = view == 11 ? 430 : 190;
            EXPECT_EQ(TextAt(PaintView(view, 0), m, 43 + 22), c.shown) << "view " << view;
        }
    }
}

TEST_F(DebugWindowTest, ThresholdBarsMarkTicksStockAndTarget) {
    Town(0).thresholds[kLoadGood] = {2000, 4000, 6000, 8000};
    Town(0).stock[kLoadGood] = 4000;
    const DebugPaint p = PaintView(13, 0);
    const int line = 32;
    std::vector<int> ticks;
    for (const DebugLine& l : p.lines)
        if (l.y0 == line && l.y1 == line + 20) ticks.push_back(l.x0);
    EXPECT_EQ(ticks, (std::vector<int>{300, 500, 700}));
    EXPECT_EQ(TextAt(p, 500, 34), "M");
    EXPECT_EQ(TextAt(p, 100 + int((4000.0 + 12000.0) / 8000.0 * 800.0 / 3.0), 34), "|");
}

TEST_F(DebugWindowTest, ShortageRecordShowsActiveInactiveAndBadNumbers) {
    auto field = [](uint32_t good, bool active) {
        return (good << TownSituation::kShortageGoodShift) | (active ? TownSituation::kShortage : 0u);
    };
    struct Case {
        uint32_t situation;
        std::string shown;
    } cases[] = {
        {field(5, true), std::string(GoodName(5))},
        {field(17, false), "-/- (" + std::string(GoodName(17)) + ")"},
        {field(30, false), "-/-"},
        {field(30, true), "falsche Nummer"},
    };
    for (const Case& c : cases) {
        Town(0).situation = c.situation;
        EXPECT_EQ(TextAt(PaintView(22, 0), 150, 25), c.shown);
    }
}

TEST_F(DebugWindowTest, TreasuryBalancesIncomeAgainstSpending) {
    Town(0).ledger.fill(0);
    Town(0).ledgerLast.fill(0);
    const int balanceY = 75 + 25 * kLedgerKinds;
    DebugPaint p = PaintView(23, 0);
    EXPECT_EQ(TextAt(p, 200, balanceY), "0");
    EXPECT_EQ(TextAt(p, 260, balanceY), "0");
    Town(0).ledger[0] = 500;  // trade tax in
    Town(0).ledger[5] = 200;  // pay out
    Town(0).ledgerLast[10] = 30;
    p = PaintView(23, 0);
    EXPECT_EQ(TextAt(p, 200, balanceY), "300");
    EXPECT_EQ(TextAt(p, 260, balanceY), "-30");
}

TEST_F(DebugWindowTest, NextViewWrapsThroughAnEmptyPaint) {
    wnd.view = 28;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kNextView, State()));
    EXPECT_EQ(wnd.view, 29);
    const DebugPaint empty = wnd.Paint(State());
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(wnd.view, 10);
    EXPECT_FALSE(wnd.Paint(State()).rows.empty());
    wnd.view = 3;
    wnd.OnCommand(DebugCmd::kNextView, State());
    EXPECT_EQ(wnd.view, 10);
}

TEST_F(DebugWindowTest, KeysMoveTheObservedShipAndTheTown) {
    while (State().ships.ShipCount() < 50) test::AddFleetShip(State(), 1, 0, "Relleno", 0);
    ASSERT_LT(State().ships.ShipCount(), 123);
    wnd.observedShip = 0;
    for (int key : {'1', '2'}) EXPECT_TRUE(wnd.OnKeyDown(key, 1, State()));
    EXPECT_EQ(wnd.observedShip, 12);
    wnd.OnKeyDown('3', 1, State());
    EXPECT_EQ(wnd.observedShip, 0) << "123 is no ship";
    EXPECT_FALSE(wnd.OnKeyDown('4', 2, State())) << "a repeated key counts once";
    EXPECT_EQ(wnd.observedShip, 0);

    const uint16_t last = uint16_t(World().GetTownCount() - 1);
    wnd.currentTown = 0;
    wnd.OnKeyDown(kVkSubtract, 1, State());
    EXPECT_EQ(wnd.currentTown, last);
    wnd.OnKeyDown(kVkAdd, 1, State());
    EXPECT_EQ(wnd.currentTown, 0);

    // Keypad multiply walks the owner's fleet, divide goes on to the next
    // merchant with ships.
    test::AddFleetShip(State(), 1, 0, "Otro", 0);
    test::AddFleetShip(State(), 0, 0, "Uno", 0);
    test::AddFleetShip(State(), 0, 0, "Dos", 0);
    const CMerchant& first = *World().GetMerchant(0);
    wnd.observedShip = 0xFFFF;
    wnd.OnKeyDown(kVkMultiply, 1, State());
    EXPECT_EQ(wnd.observedShip, first.firstShip);
    wnd.OnKeyDown(kVkMultiply, 1, State());
    EXPECT_EQ(wnd.observedShip, State().ships.GetShip(first.firstShip)->nextOfOwner);
    wnd.OnKeyDown(kVkDivide, 1, State());
    EXPECT_EQ(State().ships.GetShip(wnd.observedShip)->owner, 1);

    wnd.OnKeyDown(kVkLeft, 1, State());
    EXPECT_EQ(wnd.gridOffsetX, 6);
}

TEST_F(DebugWindowTest, MenuGreysWhatNeedsALocalMerchant) {
    const uint16_t needMerchant[] = {DebugCmd::kOfficeAutoTrade, DebugCmd::kChooseShip, DebugCmd::kChooseConvoy};
    State().seat.localMerchant = 0xFFFF;
    for (uint16_t id : needMerchant) EXPECT_FALSE(wnd.IsEnabled(id, State())) << id;
    EXPECT_TRUE(wnd.IsEnabled(32774, State())) << "a view";
    EXPECT_FALSE(wnd.IsEnabled(32834, State())) << "a world command not there yet";
    ASSERT_EQ(DebugMenu().size(), 5u);
    EXPECT_EQ(DebugMenu()[0].title, "&Datei");
    EXPECT_EQ(DebugMenu()[4].items.back().text, "Wettbewerb Karte");
}

TEST_F(DebugWindowTest, PaintingAnyViewChangesNothing) {
    Town(0).stock[kBarrelGood] = -50; // a damaged stock the price model would tidy
    test::AddFleetShip(State(), 0, 0, "Mirada", 0);
    wnd.selectedShip = 0;
    const uint64_t before = test::HashState(State());
    for (uint16_t view = 0; view <= 29; ++view) {
        SCOPED_TRACE(view);
        PaintView(view, 0);
        EXPECT_EQ(test::HashState(State()), before);
        EXPECT_EQ(Town(0).stock[kBarrelGood], -50);
    }
}

TEST_F(DebugWindowTest, IndicesBeyondTheirCountsAndLoopingChainsDrawLittle) {
    wnd.selectedShip = State().ships.ShipCount();
    wnd.selectedConvoy = State().ships.ConvoyCount();
    const DebugPaint beyond = PaintView(0, uint16_t(World().GetTownCount()));
    EXPECT_NE(beyond.At(3, 3), nullptr) << "the date line";
    EXPECT_EQ(beyond.At(3, 23), nullptr) << "no town";
    EXPECT_EQ(beyond.At(620, 290), nullptr) << "no ship or convoy panel";
    EXPECT_EQ(beyond.At(3, 50), nullptr) << "no goods";
    for (uint16_t view : {7, 8, 10, 11, 12, 14, 22, 23}) EXPECT_TRUE(PaintView(view, 200).rows.empty()) << view;

    // Two of the merchant's ships point at each other: one lap is drawn.
    const uint16_t town = TownWithoutOwnShips();
    const uint16_t a = test::AddFleetShip(State(), 0, uint8_t(town), "Ida", 0);
    const uint16_t b = test::AddFleetShip(State(), 0, uint8_t(town), "Vuelta", 0);
    State().ships.GetShip(a)->nextOfOwner = b;
    const DebugPaint loop = PaintView(0, town);
    EXPECT_EQ(TextAt(loop, 620, 120), "Anzahl der eigenen Schiffe im Ort: 2");
}

TEST_F(DebugWindowTest, ConvoysEventsAndLettersOfTheRunningGame) {
    const uint16_t a = test::AddFleetShip(State(), 0, 0, "Ida", 0);
    const uint16_t b = test::AddFleetShip(State(), 0, 0, "Vuelta", 0);
    const uint16_t convoy = test::ConvoyOfShips(State().ships, {a, b}, 0);
    const DebugPaint convoys = PaintView(21, 0);
    bool listed = false;
    for (const DebugRow* r : convoys.Column(50)) listed = listed || r->text.rfind("[Vuelta] [Ida] ", 0) == 0;
    EXPECT_TRUE(listed) << "the convoy's ships in chain order";
    bool led = false;
    for (const DebugRow* r : convoys.Column(200)) led = led || r->text.find(" Ida") != std::string::npos;
    EXPECT_TRUE(led);

    // A convoy chain that loops back on itself is drawn once round.
    State().ships.GetShip(a)->next = b;
    State().ships.GetShip(b)->next = a;
    const DebugPaint loop = PaintView(21, 0);
    size_t rows = 0;
    for (const DebugRow* r : loop.Column(20)) rows += r->text.rfind("Nr.: " + std::to_string(convoy), 0) == 0;
    EXPECT_EQ(rows, 1u);

    const DebugPaint events = PaintView(18, 0);
    EXPECT_EQ(TextAt(events, 500, 10), std::to_string(State().events.PendingCount()) + " Ereignisse");
    EXPECT_EQ(TextAt(events, 3, 10), "Jahr");

    const DebugPaint letters = PaintView(26, 0);
    EXPECT_EQ(TextAt(letters, 500, 5), std::to_string(State().letters.ListOf(0).size()) + " Briefe des Spielers");
    State().seat.localMerchant = 0xFFFF;
    EXPECT_TRUE(PaintView(26, 0).rows.empty());
}

TEST_F(DebugWindowTest, WorldViewsSurplusTotalsAndAResetTown) {
    // 1999 units under T1 of a load good is no whole load short.
    Town(1).thresholds[kLoadGood] = {1000, 10000, 20000, 30000};
    Town(1).stock[kLoadGood] = 10000 - 1999;
    EXPECT_EQ(TextAt(PaintView(5, 0), 100 + 46 * kLoadGood, 53 + 20), "0");
    Town(1).stock[kLoadGood] = 10000 - 2000;
    EXPECT_EQ(TextAt(PaintView(5, 0), 100 + 46 * kLoadGood, 53 + 20), "-1");

    // A current town beyond the count (a new game with fewer towns) goes
    // back to the first.
    const DebugPaint gains = PaintView(6, uint16_t(World().GetTownCount() + 3));
    EXPECT_EQ(wnd.currentTown, 0);
    EXPECT_NE(gains.At(10, 23), nullptr);

    // World totals: a good nobody consumes has no ratio.
    for (uint32_t t = 0; t < World().GetTownCount(); ++t) {
        Town(t).consumedToday[kBarrelGood] = 0;
        Town(t).demandToday[kBarrelGood] = 0;
    }
    for (uint16_t k = 0; k < World().Kontors().Size(); ++k) World().Kontors()[k].consumedToday[kBarrelGood] = 0;
    Town(0).consumedToday[kBarrelGood] = 1;
    const DebugPaint world = PaintView(4, 0);
    EXPECT_EQ(TextAt(world, 1030, 53 + 20 * kBarrelGood), "-/-");
    EXPECT_EQ(TextAt(world, 660, 23), "Ware");
}

TEST_F(DebugWindowTest, WindowPictureAfterAFrameOfTheGameScreen) {
    ASSERT_TRUE(screen.Init());
    CDebugWnd& debug = CDebugWnd::Open();
    EXPECT_EQ(&debug, CDebugWnd::Find());
    debug.currentTown = 0;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_FALSE(debug.IsShownOnScreen()) << "the null video opens no window";
    ASSERT_NE(debug.Picture(), 0) << "the frame painted the window";
    RdxLockInfo info{};
    std::vector<uint32_t> pixels;
    if (const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(debug.Picture(), &info, kRdxLockRead))) {
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                pixels.push_back(*reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(info.pitch) + size_t(x) * 4) |
                                 0xFF000000u);
        rdx_UnlockTexture(debug.Picture());
    }
    ASSERT_EQ(pixels.size(), size_t(CDebugWnd::kWidth) * CDebugWnd::kHeight);
    test::ExpectLikeGoldenIn("debug", test::PictureOf(std::move(pixels), CDebugWnd::kWidth), "town-goods.png");
}

} // namespace
} // namespace velmora
