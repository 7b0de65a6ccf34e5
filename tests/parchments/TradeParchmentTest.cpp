// The trade window against a small world of its own: what one click queues
// for each pair of partners, the quantity steps, market access, the prices
// on the buttons and under the pointer, what the rows show, and a purchase
// carried through the session to the next refresh.
#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "gamescreen/GameWindows.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "parchments/TradeParchment.h"
#include "rules/WeaponCommands.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kGrain = 0; // a load good
constexpr int kBeer = 3;  // a barrel good
constexpr uint16_t kPlayer = 0;
constexpr uint8_t kTown = 0;

// The window's section (its chart file is added by the test) and its chart.
constexpr const char* kWindowKeys =
    "ChartID = 3\nChart2DPos = 40 60 0\nQuantity2DPos = 40 420 0\nPrice2DPos = 300 420 0\nQuantitySpacing = 4\n";
// SetUp asserts the 20 rows this chart declares. Of its six columns the tests use 1 and 4 for the
// two partners' amounts and 2 and 3 for the two button columns, so a change of order here moves
// what Hover and the drawing test look at.
constexpr const char* kChart =
    "[Chart3]\nColumns = 6\nRows = 20\nFontID = 1\nRowHeight = 14\nRowSpacing = 2\nHeadFontID = 0\nHeadHeight = 18\n"
    "ColumnSize = 90 40 30 30 40 50\nColumnSpacing = 4 4 4 4 4 4\n";

// Builds one town with an open market, the player's office there and a ship in its port, then
// drives the window as a frame loop would: set input, call Update, read the commands it queued.
// Nothing queued is carried out unless a test passes it back to the session, so stock and cargo
// stay as the test set them.
class TradeParchmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script cache is global and outlives a fixture, so it is emptied before this test's
        // own trade.ini is written and loaded.
        g_ScriptCache.Clear();
        // One file serves as both window script and chart file: ChartFile names the very file it
        // stands in.
        dir.Write("trade.ini",
                  "[Tradeparchment0]\nChartFile = " + dir.File("trade.ini") + "\n" + kWindowKeys + kChart);
        window.SetSession(&session);
        window.Load(dir.File("trade.ini"), 0);
        ASSERT_EQ(window.GetRowCount(), 20);
        // Clock, mouse and keys are globals shared between tests. A fixed clock makes the fade
        // test exact, and a pointer at -100 lies over no cell until Hover moves it.
        g_FrameClock.gameClock = 1000;
        g_MouseX = g_MouseY = -100;
        std::memset(g_KeyState, 0, sizeof g_KeyState);

        session.OpenLocalGame(kSessionSingle | kSessionRunning);
        session.localMerchant = kPlayer;
        CGameState& state = session.MutableState();
        for (uint8_t t = 0; t < 2; ++t) state.world.AppendTown(t, 0, state.names);
        for (int m = 0; m < 2; ++m) state.world.AddMerchant(0, m == 0 ? 0 : 1, 1, 2);
        state.world.GetMerchant(kPlayer)->cash = 1000000;
        CTown& town = Town();
        town.buildingFlags = TownBuildings::kMarketOpen | TownBuildings::kQuay;
        town.stock[kGrain] = 100 * kLoadUnits;
        town.stock[kBeer] = 200 * kBarrelUnits;
        town.ComputeThresholds(true, 5, 0);
        office = state.world.FindKontor(kPlayer, kTown, true);
        ASSERT_NE(office, nullptr);
        office->capacity = 100;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &ship, kTown, ShipKind::InPort);
        ASSERT_NE(s, nullptr);
        s->owner = kPlayer;
        s->town = kTown;
        // Every slot is emptied explicitly, so that the weapon counts show only what a test mounts
        // itself.
        std::fill(std::begin(s->weapons), std::end(s->weapons), kSlotEmpty);
        std::strncpy(s->name, "Adler", sizeof s->name);
        SetRoom(30);
    }
    // The key table is cleared again here because Step leaves its changes in a global that the
    // next test would read.
    void TearDown() override {
        window.Reset();
        std::memset(g_KeyState, 0, sizeof g_KeyState);
    }

    CTown& Town() { return *session.MutableState().world.GetTown(kTown); }
    // Looks the ship up by index at each call, so no ship pointer is held while the convoy test
    // allocates further ships.
    CShip& Ship() { return *session.MutableState().ships.GetShip(ship); }
    // The ship's capacity leaves `barrels` of room over its cargo.
    void SetRoom(int32_t barrels) {
        // The first recount brings load and usedSpace up to date with cargo written directly by a
        // test; capacity is then set above them. Call this after changing cargo, not before. A
        // negative argument gives a hold fuller than its capacity: -4 puts the capacity 800 units
        // below what is used.
        CShip& s = Ship();
        s.RecountCargo();
        s.capacity = s.load + s.usedSpace + barrels * kBarrelUnits;
        s.RecountCargo();
    }
    // Runs one frame and discards whatever it queued, so the next Sent or Click reports only the
    // test's own input.
    void Open(int32_t kind, int32_t index) {
        window.OpenFor(kind, index, kTown);
        window.Update();
        Sent();
    }
    // One press of a repeat button, seen by the next frame.
    void Press(CKestrelButton& button) { button.HandleMouseEvent({}, kMouseLeftDown); }
    void Release(CKestrelButton& button) { button.HandleMouseEvent({}, kMouseLeftUp); }
    // The button must still be down when Update runs, and it is released afterwards so that the
    // next Click starts with a fresh press.
    std::vector<CGameCommand> Click(CKestrelButton& button) {
        Press(button);
        window.Update();
        Release(button);
        return Sent();
    }
    // Step 0 presses key '1' and step 3 key '4', for the quantities 1, 5, 50 and "Máx.". The key
    // is not cleared here, so a test that calls this several times relies on the window using up
    // each press.
    void Step(int quantity) {
        g_KeyState[static_cast<uint8_t>('1' + quantity)] = 1;
        window.Update();
        Sent();
    }
    // The commands queued since the last call.
    std::vector<CGameCommand> Sent() {
        // The copy is taken before Reset because Reset empties the list the iterators point into.
        std::vector<CGameCommand> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
        session.outgoing.Reset();
        return out;
    }
    // Only places the pointer, one pixel inside the cell's corner; the window notices at its next
    // Update. A failed ASSERT leaves this helper alone, not the calling test.
    void Hover(int column, int row) {
        Rect cell;
        ASSERT_TRUE(window.GetChart().GetCellRect(column, row, cell));
        g_MouseX = cell.left + 1;
        g_MouseY = cell.top + 1;
    }

    test::TempDir dir;
    CGameSession session;
    CTradeParchment window;
    // Points into the session's world, which owns the office.
    CKontor* office = nullptr;
    uint16_t ship = 0;
};

// Builds a command argument from two 16-bit halves, low first: Pack(3, 1) is 3 + 65536 = 65539. A
// low value above 0xFFFF would spill into the upper half.
int32_t Pack(uint32_t low, uint32_t high) { return static_cast<int32_t>(low | high << 16); }

TEST_F(TradeParchmentTest, APurchaseIsCutToTheStockAndTheHoldInWholeUnits) {
    struct Case {
        int good, quantity;
        int32_t stockUnits, roomBarrels, expected;
    };
    // Amounts are in stock units, 200 to a barrel and 2000 to a load. Five loads are 10000 units,
    // but 30 barrels of room are 6000, which leaves three loads. In 25 barrels, 5000 units, two
    // loads fit and the remaining 1000 units stay unused.
    const Case cases[] = {
        {kBeer, 2, 200, 30, 6000},   // 50 barrels, room for 30
        {kGrain, 1, 100, 30, 6000},  // 5 loads, room for 30 barrels: 3 loads
        {kGrain, 0, 100, 9, 0},      // 1 load does not fit 9 barrels
        {kBeer, 3, 12, 30, 2400},    // "Máx." takes the whole stock that fits
        {kGrain, 3, 100, 25, 4000},  // "Máx." of loads: two whole loads in 25 barrels
        {kBeer, 3, 0, 30, 0},        // nothing to buy
        {kBeer, 3, 12, -4, 0},       // a hold fuller than its capacity takes nothing
    };
    for (const Case& c : cases) {
        // The trace number is the good times 100 plus the step, so 303 means beer at "Máx.".
        SCOPED_TRACE(c.good * 100 + c.quantity);
        Town().stock[static_cast<size_t>(c.good)] = c.stockUnits * GoodDisplayUnit(c.good);
        SetRoom(c.roomBarrels);
        Open(CTradeParchment::kTownShip, ship);
        Step(c.quantity);
        const auto sent = Click(window.GetFirstButton(c.good));
        // A purchase cut to nothing must queue no command at all, not one with an amount of zero.
        if (c.expected == 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kBuyToShip);
        EXPECT_EQ(sent[0].a1, c.expected);
        EXPECT_EQ(sent[0].a2, Pack(static_cast<uint32_t>(c.good), ship));
        EXPECT_EQ(sent[0].a3, Pack(kPlayer, kTown));
    }
}

TEST_F(TradeParchmentTest, MaxSellsTheWholeCargoAndAMarketTakesOneCommandAFrame) {
    // 15999 units make seven whole loads; the remaining 1999 are neither shown nor sold.
    Ship().cargo[kGrain] = 7 * kLoadUnits + 1999; // the odd part is no whole load
    Ship().cargo[kBeer] = 3 * kBarrelUnits;
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    EXPECT_EQ(window.GetRight()[kGrain], 7);
    Step(CTradeParchment::kMaxQuantity);
    // Both buttons are down before the same frame. The grain row is served first, and although its
    // button is still held, the second frame sends only the beer.
    Press(window.GetSecondButton(kGrain));
    Press(window.GetSecondButton(kBeer));
    window.Update();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kSellFromShip);
    EXPECT_EQ(sent[0].a1, 7 * kLoadUnits);
    // The other row's click waited for the next frame.
    window.Update();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a1, 3 * kBarrelUnits);
    EXPECT_EQ(sent[0].a2, Pack(kBeer, ship));
    Release(window.GetSecondButton(kGrain));
    Release(window.GetSecondButton(kBeer));
    // "Máx." of a good the ship does not carry sells nothing.
    EXPECT_TRUE(Click(window.GetSecondButton(kBeer + 1)).empty());
    EXPECT_EQ(window.GetUnitSalePrice(kBeer + 1), 0);
}

TEST_F(TradeParchmentTest, EachMarketKindQueuesItsOwnCommands) {
    office->stock[kBeer] = 4 * kBarrelUnits;
    // For this kind the index is the merchant who owns the office, and it takes the place of the
    // ship in the upper half of a2.
    Open(CTradeParchment::kTownOffice, kPlayer);
    auto sent = Click(window.GetSecondButton(kBeer));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kSellFromOffice);
    EXPECT_EQ(sent[0].a2, Pack(kBeer, kPlayer));
    // The office's storage is the command's to check, not the window's.
    office->capacity = 0;
    Step(2);
    sent = Click(window.GetFirstButton(kBeer));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kBuyToOffice);
    EXPECT_EQ(sent[0].a1, 50 * kBarrelUnits);
    EXPECT_EQ(sent[0].a3, Pack(kPlayer, kTown));
}

// Unlike the market, a transfer window may send several commands in one frame, in row order. In
// these commands a2 has the ship in the low half and the good in the high one, the reverse of the
// market's, and the upper half of a3 is 1 towards the ship and 0 towards the office.
TEST_F(TradeParchmentTest, TransfersQueueOneCommandPerButtonUntilOneMovesNothing) {
    office->stock[kBeer] = 40 * kBarrelUnits;
    office->stock[kGrain] = 2 * kLoadUnits;
    Ship().cargo[kBeer] = 3 * kBarrelUnits;
    // Twelve barrels are 2400 units, so of the office's two loads only one, 2000 units, can go
    // aboard.
    SetRoom(12);
    Open(CTradeParchment::kShipOffice, ship);
    Step(2);
    Press(window.GetFirstButton(kGrain));  // one whole load of the two fits 12 barrels
    Press(window.GetSecondButton(kBeer));  // all three barrels go ashore
    window.Update();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, kTransferOfficeGoods);
    EXPECT_EQ(sent[0].a1, kLoadUnits);
    EXPECT_EQ(sent[0].a2, Pack(ship, kGrain));
    EXPECT_EQ(sent[0].a3, Pack(kPlayer, 1));
    EXPECT_EQ(sent[1].a1, 3 * kBarrelUnits);
    EXPECT_EQ(sent[1].a3, Pack(kPlayer, 0));
    Release(window.GetFirstButton(kGrain));
    Release(window.GetSecondButton(kBeer));

    // A click that moves nothing ends the frame's handling.
    office->stock[kGrain] = 0;
    // This frame lets the window see the released buttons and the empty grain stock before the
    // next presses.
    window.Update();
    Press(window.GetFirstButton(kGrain));
    // Beer could move on its own: the earlier commands were not carried out, so the office still
    // has 40 barrels and the ship room for 12. Nothing is sent because the grain row comes first
    // and stops the frame.
    Press(window.GetFirstButton(kBeer));
    window.Update();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TradeParchmentTest, WeaponsMoveInPiecesAndShipWeaponsByType) {
    office->stock[20] = 30 * kPieceUnits;
    office->cutlassStock = 7;
    Ship().cargo[21] = 3 * kPieceUnits;
    Ship().weapons[0] = 1;
    Ship().weapons[2] = 1;
    SetRoom(30);
    Open(CTradeParchment::kWeapons, ship);
    // Type 1 sits in two slots and is counted at index 2, one above its type, since index 0 is the
    // cutlasses.
    EXPECT_EQ(window.GetShipWeapons()[2], 2);
    EXPECT_EQ(window.GetOfficeWeapons()[0], 7);
    Step(1);
    struct Case {
        int row;
        bool toShip;
        CGameCommand expected;
    };
    // At the step of five, row 0 sends five pieces of 10 units, while row 1 is cut to the three
    // the ship carries. Row 4 is the cutlasses, written as type ~0u, with five of the seven. Row 6
    // is weapon type 1, cut to the two mounted.
    const Case cases[] = {
        {0, true, {kTransferOfficeGoods, 50, Pack(ship, 20), Pack(kPlayer, 1)}},
        {1, false, {kTransferOfficeGoods, 30, Pack(ship, 21), Pack(kPlayer, 0)}},
        {4, true, ToCommand(cmd::TransferOfficeWeapons{~0u, kTown, 0, ship, 5})},
        {6, false, ToCommand(cmd::TransferOfficeWeapons{1, kTown, cmd::TransferOfficeWeapons::kToOffice, ship, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto sent = Click(c.toShip ? window.GetFirstButton(c.row) : window.GetSecondButton(c.row));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, c.expected.id);
        EXPECT_EQ(sent[0].a1, c.expected.a1);
        EXPECT_EQ(sent[0].a2, c.expected.a2);
        EXPECT_EQ(sent[0].a3, c.expected.a3);
        EXPECT_EQ(sent[0].a4, c.expected.a4);
    }
    // The rows below the weapons have no buttons.
    EXPECT_FALSE(window.GetFirstButton(CTradeParchment::kWeaponRows).IsVisible());
}

// Two ships of the player and one of another merchant share a convoy. The window must add up cargo
// and room over the player's ships alone.
TEST_F(TradeParchmentTest, AConvoyTradesWithThePlayersShipsInIt) {
    CGameState& state = session.MutableState();
    CShipManager& ships = state.ships;
    uint16_t second = 0, foreign = 0;
    ASSERT_NE(ships.AllocShip(state.world, state.townTable, &second, kTown, ShipKind::InPort), nullptr);
    ASSERT_NE(ships.AllocShip(state.world, state.townTable, &foreign, kTown, ShipKind::InPort), nullptr);
    const uint16_t members[] = {ship, second, foreign};
    const int32_t beer[] = {3, 2, 10};
    for (int i = 0; i < 3; ++i) {
        CShip& m = *ships.GetShip(members[i]);
        m.owner = i < 2 ? kPlayer : 1;
        m.town = kTown;
        std::fill(std::begin(m.weapons), std::end(m.weapons), kSlotEmpty);
        m.cargo[kBeer] = beer[i] * kBarrelUnits;
        m.capacity = 20 * kBarrelUnits;
        m.RecountCargo();
        // A ship hangs in one chain through its next field, so each leaves the port list before
        // that field is rewritten for the convoy below.
        ASSERT_TRUE(ships.UnlinkFromChain(ships.portList, members[i]));
    }
    const uint16_t convoy = ships.NewConvoy(ships.convoyList, ship);
    ASSERT_NE(convoy, 0xFFFF);
    ships.GetConvoy(convoy)->firstShip = ship;
    ships.GetShip(ship)->next = second;
    ships.GetShip(second)->next = foreign;
    // 0xFFFF ends the chain, after the foreign ship, so a walk along the convoy does pass the ship
    // that must not count.
    ships.GetShip(foreign)->next = 0xFFFF;
    ships.GetShip(second)->convoy = ships.GetShip(foreign)->convoy = convoy;

    Open(CTradeParchment::kTownConvoy, convoy);
    // 3 + 2 barrels; the foreign ship's 10 are left out, and so is its capacity: 2 × 20 barrels
    // make the 40 expected next.
    EXPECT_EQ(window.GetRight()[kBeer], 5);
    EXPECT_EQ(window.GetRightCapacity(), 40 * kBarrelUnits);
    Step(CTradeParchment::kMaxQuantity);
    auto sent = Click(window.GetSecondButton(kBeer));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kConvoyTradeSell);
    EXPECT_EQ(sent[0].a1, 5 * kBarrelUnits);
    EXPECT_EQ(sent[0].a2, Pack(kBeer, convoy));
    EXPECT_EQ(sent[0].a3, Pack(kPlayer, kTown));

    // Into the convoy from the office: as much as the two holds take.
    office->stock[kBeer] = 100 * kBarrelUnits;
    window.OpenFor(CTradeParchment::kConvoyOffice, convoy, kTown);
    window.Update();
    sent = Click(window.GetFirstButton(kBeer));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kTransferConvoyGoods);
    // 40 barrels of capacity less the 5 still aboard, as the sale above was only queued. The
    // "Máx." step chosen earlier has to outlast the second OpenFor.
    EXPECT_EQ(sent[0].a1, 35 * kBarrelUnits);
    EXPECT_EQ(sent[0].a2, Pack(convoy, kBeer));
    EXPECT_EQ(sent[0].a3, Pack(kPlayer, 1));
}

TEST_F(TradeParchmentTest, KeysPickTheStepAndOneStepStaysChecked) {
    Open(CTradeParchment::kTownShip, ship);
    // The order makes each key a real change of step, going both up and down.
    for (int q : {3, 1, 2, 0}) {
        Step(q);
        EXPECT_EQ(window.GetQuantity(), q);
        for (int i = 0; i < CTradeParchment::kQuantities; ++i)
            EXPECT_EQ(window.GetQuantityButton(i).IsChecked(), i == q);
    }
    // The player clicked the checked button off: it is checked again.
    window.GetQuantityButton(0).SetChecked(false);
    window.Update();
    EXPECT_TRUE(window.GetQuantityButton(0).IsChecked());
    EXPECT_EQ(window.GetQuantity(), 0);
}

TEST_F(TradeParchmentTest, AClosedMarketOrABoycottDisablesBuyingAndSelling) {
    Ship().cargo[kBeer] = 3 * kBarrelUnits;
    Open(CTradeParchment::kTownShip, ship);
    EXPECT_TRUE(window.IsTradeAllowed());
    Town().buildingFlags &= ~TownBuildings::kMarketOpen;
    window.Update();
    EXPECT_FALSE(window.GetFirstButton(kBeer).IsEnabled());
    EXPECT_TRUE(Click(window.GetSecondButton(kBeer)).empty());

    // The market is opened again first, so that the ban alone can be what disables the buttons.
    // Bit n of banMask stands for town n.
    Town().buildingFlags |= TownBuildings::kMarketOpen;
    session.MutableState().world.GetMerchant(kPlayer)->banMask = 1u << kTown;
    window.Update();
    EXPECT_FALSE(window.GetSecondButton(kBeer).IsEnabled());
    EXPECT_TRUE(Click(window.GetSecondButton(kBeer)).empty());

    // Moving goods to the office is no trade with the town.
    window.OpenFor(CTradeParchment::kShipOffice, ship, kTown);
    window.Update();
    EXPECT_TRUE(window.IsTradeAllowed());
    EXPECT_EQ(Click(window.GetSecondButton(kBeer)).size(), 1u);
}

TEST_F(TradeParchmentTest, AShipAwayOpensNothingAndLeavingClosesTheWindow) {
    Ship().state = kShipAtSea;
    window.OpenFor(CTradeParchment::kTownShip, ship, kTown);
    EXPECT_FALSE(window.IsShown());
    Ship().state = kShipIdle;
    window.OpenFor(CTradeParchment::kTownShip, ship, kTown);
    window.Update();
    EXPECT_TRUE(window.IsShown());
    // The ship's state is checked again in each frame, not just on opening, so an open window
    // closes at the next Update.
    Ship().state = 4;
    window.Update();
    EXPECT_FALSE(window.IsShown());
}

TEST_F(TradeParchmentTest, RowsShowWholeUnitsAndTheInformationLine) {
    // One unit short of a load, so the row shows 0. The ship's 1199 units of beer likewise show as
    // 5 barrels.
    Town().stock[kGrain] = 1999;
    Ship().cargo[kBeer] = 5 * kBarrelUnits + 199;
    // Held per stock unit; the window shows it per barrel, 0.5 × 200 = 100.
    Ship().avgPrice[kBeer] = 0.5f;
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    EXPECT_EQ(window.GetLeft()[kGrain], 0);
    EXPECT_EQ(window.GetRight()[kBeer], 5);
    EXPECT_EQ(window.GetAveragePrices()[kBeer], 100);
    // Read back from the window, so the check rests on the difference of 30 barrels: with 5 used
    // the line is "5/35 Adler".
    const int32_t used = window.GetRight()[CTradeParchment::kUsedRoom];
    EXPECT_EQ(window.GetRightInfo(), std::to_string(used) + "/" + std::to_string(used + 30) + " Adler");
    // The window follows the ship's cargo on its next frame.
    Ship().cargo[kBeer] = 0;
    Ship().RecountCargo();
    window.Update();
    EXPECT_EQ(window.GetRight()[kBeer], 0);
}

TEST_F(TradeParchmentTest, UnitPricesFollowTheStepAndNeverDivideByNothing) {
    Ship().cargo[kBeer] = 10 * kBarrelUnits;
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    const CGameState& state = session.State();
    // The expected price is the total for the whole quantity divided by the number of units. It is
    // taken from the same price model, so the test follows any change to the price curve.
    auto cost = [&](int good, int32_t units) {
        return state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(Town(), good), units * GoodDisplayUnit(good)) / units;
    };
    auto revenue = [&](int good, int32_t units) {
        return state.prices.GetSaleRevenue(good, CPriceModel::MarketOf(Town(), good), units * GoodDisplayUnit(good)) / units;
    };
    EXPECT_EQ(window.GetUnitPurchasePrice(kBeer), cost(kBeer, 1));
    Step(2);
    // The fixed steps are priced in full, although the hold has room for 30 barrels and the ship
    // carries only 10. Only "Máx." below is cut to what can really move.
    EXPECT_EQ(window.GetUnitPurchasePrice(kBeer), cost(kBeer, 50));
    EXPECT_EQ(window.GetUnitSalePrice(kBeer), revenue(kBeer, 50));
    Step(3);
    // "Máx.": the purchase as far as the hold takes it, the whole cargo's sale;
    // an empty partner and a full hold have no price at all.
    EXPECT_EQ(window.GetUnitPurchasePrice(kBeer), cost(kBeer, 30));
    EXPECT_EQ(window.GetUnitSalePrice(kBeer), revenue(kBeer, 10));
    EXPECT_EQ(window.GetUnitSalePrice(kGrain), 0);
    SetRoom(-5);
    window.Update();
    EXPECT_EQ(window.GetUnitPurchasePrice(kBeer), 0);
}

TEST_F(TradeParchmentTest, TheHoveredPriceFitsTheHoldAndFadesAfterwards) {
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    const CGameState& state = session.State();
    Step(2);
    Hover(2, kBeer);
    window.Update();
    EXPECT_EQ(window.GetPriceColour(), CTradeParchment::kPriceColour);
    // Under the pointer stands the total, not the price of one unit, and here it covers the 30
    // barrels that fit out of the 50 asked for.
    const int32_t fits = state.prices.GetPurchaseCost(kBeer, CPriceModel::MarketOf(Town(), kBeer), 30 * kBarrelUnits);
    EXPECT_EQ(window.GetPriceText(), std::to_string(fits));
    EXPECT_EQ(window.GetNoRoom(), CTradeParchment::kRoomFits);
    EXPECT_FALSE(window.IsTooExpensive());

    // Five loads do not fit 30 barrels: the right partner turns red.
    Step(1);
    Hover(2, kGrain);
    window.Update();
    EXPECT_EQ(window.GetNoRoom(), CTradeParchment::kRightFull);
    session.MutableState().world.GetMerchant(kPlayer)->cash = 1;
    Hover(2, kBeer);
    window.Update();
    EXPECT_TRUE(window.IsTooExpensive());

    // Away from the price columns the price fades, a step at least 15 ms
    // after the last.
    g_MouseX = g_MouseY = -100;
    // The first frame without a hovered price still shows it at full strength. The next takes 0x0F
    // off the top byte, giving 0xF0 at clock 1000; 1014 is too early, and 1015 gives 0xE1.
    window.Update();
    EXPECT_EQ(window.GetPriceColour() >> 24, 0xFFu);
    window.Update();
    EXPECT_EQ(window.GetPriceColour() >> 24, 0xFFu - 0x0F);
    g_FrameClock.gameClock += 14;
    window.Update();
    EXPECT_EQ(window.GetPriceColour() >> 24, 0xFFu - 0x0F);
    g_FrameClock.gameClock += 1;
    window.Update();
    EXPECT_EQ(window.GetPriceColour() >> 24, 0xFFu - 0x1E);
}

// In this window the ship is the left partner, not the right one as in the town's market. Five
// barrels do not fit room for four, but the same step towards the office, in column 3, does not
// need the ship's room.
TEST_F(TradeParchmentTest, ATransferThatDoesNotFitTurnsTheShipRed) {
    office->stock[kBeer] = 40 * kBarrelUnits;
    SetRoom(4);
    Open(CTradeParchment::kShipOffice, ship);
    Step(1);
    Hover(2, kBeer);
    window.Update();
    EXPECT_EQ(window.GetNoRoom(), CTradeParchment::kLeftFull);
    Hover(3, kBeer);
    window.Update();
    EXPECT_EQ(window.GetNoRoom(), CTradeParchment::kRoomFits);
}

TEST_F(TradeParchmentTest, TheWindowDoesNotDecideTheTrade) {
    // More than the cash buys: the window asks, the handler cuts, and the
    // next frame shows what really happened.
    session.MutableState().world.GetMerchant(kPlayer)->cash = 100;
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    Step(2);
    const auto sent = Click(window.GetFirstButton(kBeer));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a1, 30 * kBarrelUnits);
    // Click has already drained the queue, so the command is put back by hand before the session
    // carries it out.
    session.QueueCommand(sent[0]);
    session.ProcessCommands(0);
    window.Update();
    const int32_t bought = window.GetRight()[kBeer];
    // The request was cut to the hold's 30 barrels but not to the cash of 100; the smaller number
    // comes from the session's handling.
    EXPECT_LT(bought, 30);
    EXPECT_EQ(Ship().cargo[kBeer], bought * kBarrelUnits);
    EXPECT_GE(session.State().world.GetMerchant(kPlayer)->cash, 0);
}

TEST_F(TradeParchmentTest, TheRowsDrawOnlyWhatIsHeldAndTheTransferHeadings) {
    // With the other stocks at zero, "7" can be an amount in one place only, and a zero drawn for
    // an empty row would show up.
    Town().stock.fill(0);
    Town().stock[kBeer] = 7 * kBarrelUnits;
    Ship().cargo[kGrain] = 3 * kLoadUnits;
    SetRoom(30);
    Open(CTradeParchment::kTownShip, ship);
    test::RecordingPainter painter;
    window.Draw(0, Point3{});
    auto texts = [&](const std::string& text) {
        return std::count_if(painter.texts.begin(), painter.texts.end(),
                             [&](const test::PaintedText& t) { return t.text == text; });
    };
    // Looks for a text by column alone: row 0 merely supplies the left and right edges, and the
    // height is not compared.
    auto at = [&](const std::string& text, int column) {
        Rect cell;
        window.GetChart().GetCellRect(column, 0, cell);
        return std::any_of(painter.texts.begin(), painter.texts.end(), [&](const test::PaintedText& t) {
            return t.text == text && t.x > cell.left && t.x <= cell.right;
        });
    };
    EXPECT_EQ(texts("7"), 1);
    EXPECT_TRUE(at("3", 4));
    // Nothing held, nothing written: no zeros in the amount columns.
    EXPECT_FALSE(at("0", 1));
    EXPECT_FALSE(at("0", 4));
    EXPECT_EQ(texts("Ciudad"), 1);
    EXPECT_EQ(texts("  Comprar"), 1);
    EXPECT_EQ(window.GetFirstButton(kBeer).GetText(), std::to_string(window.GetUnitPurchasePrice(kBeer)));

    window.OpenFor(CTradeParchment::kShipOffice, ship, kTown);
    window.Update();
    // Without this the texts of the first drawing would be counted again with those of the second.
    painter.Clear();
    window.Draw(0, Point3{});
    EXPECT_EQ(texts("Transportar"), 1);
    EXPECT_EQ(texts("Oficina"), 1);
    EXPECT_EQ(window.GetFirstButton(kBeer).GetText(), "<");
    EXPECT_EQ(window.GetSecondButton(kBeer).GetText(), ">");
}

TEST_F(TradeParchmentTest, TheTradeActionOpensTheMarketOrTheTownInformation) {
    // OpenTradeForSelection is given no window and finds it through the registry, so the window
    // must be attached first. It is detached at the end because the registry would otherwise keep
    // a pointer to a member of a destroyed fixture.
    Windows().Attach<CTradeParchment>(WindowId::TradeParchment, &window);
    TradeOpening opened = OpenTradeForSelection(session.State(), ship);
    EXPECT_TRUE(opened.opened);
    EXPECT_TRUE(opened.officeRadios);
    EXPECT_TRUE(opened.weaponsRadio);
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetKind(), CTradeParchment::kTownShip);

    // Closed first, so that the check below shows that the second call did not open it.
    window.Close();
    Town().buildingFlags = 0;
    opened = OpenTradeForSelection(session.State(), ship);
    EXPECT_TRUE(opened.townInfo);
    EXPECT_FALSE(window.IsShown());
    Windows().Detach(WindowId::TradeParchment);
}

} // namespace
} // namespace velmora
