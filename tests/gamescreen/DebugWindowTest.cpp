// The developer's window beside the game on the small one-player game of
// the generated data set: the rows its town views draw, its keys and menu,
// that looking changes nothing, and its picture after a frame of the real
// game screen under the null video.
#include "debug/DebugWnd.h"

#include "debug/DebugDialogs.h"

#include "battles/TownGuard.h"
#include "buildings/BuildingTexts.h"
#include "common/Goods.h"
#include "gamescreen/DataSetGame.h"
#include "kit/ConvoyKit.h"
#include "kit/GoldenGrab.h"
#include "kit/StateHash.h"
#include "rules/OfficeCommands.h"
#include "rules/DebugSteps.h"
#include "rules/Weather.h"
#include "session/GameSession.h"
#include "ships/PirateNest.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/BuildingKinds.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/NameLists.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Tests place stocks and cargoes around multiples of these two units to hit rounding borders, and
// expect the unit names "F"/"Fass" and "L"/"Last" with them. Swapping either index for a good of
// the other scale breaks both the numbers and the texts.
constexpr int kBarrelGood = 3; // barrels: 200 internal units a unit
constexpr int kLoadGood = 0;   // loads: 2000

// The tests share one pattern. They change the session's state directly, let `wnd` paint a view or
// take a key, menu entry or click, and then look rows up by their pixel position. State(), World()
// and Town() all lead to the one state inside TheSession(). Commands from the menu and the dialogs
// only wait there until RunOnePass(), so a test that checks their effect has to run a pass first.
class DebugWindowTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        // Many tests write to towns 0 and 1 without asking whether they exist, and use the literal
        // owner 0 for the local merchant. Both assumptions are checked once here, so a changed
        // data set stops a test at the start.
        ASSERT_GE(World().GetTownCount(), 2u);
        ASSERT_EQ(State().seat.localMerchant, 0u);
    }
    void TearDown() override {
        // The test of the real game screen opens a window through CDebugWnd::Open(), which is not
        // the member `wnd`. Closing it comes first, while the game of the base fixture still
        // stands.
        CDebugWnd::Close();
        test::DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CWorld& World() { return State().world; }
    // Dereferences without a check, so `t` must be below GetTownCount(). Tests of a town index
    // beyond the count give it to the window instead of to this helper.
    static CTown& Town(uint32_t t) { return *World().GetTown(t); }

    // A town where the local merchant has no ship yet.
    uint16_t TownWithoutOwnShips() const {
        // Looks through the ship slots rather than along the merchant's fleet chain, and ignores
        // the ship's state. A ship counts as soon as its owner is 0 and its town field names `t`.
        for (uint16_t t = 0; t < World().GetTownCount(); ++t) {
            bool mine = false;
            for (uint16_t i = 0; i < State().ships.ShipCount(); ++i) {
                const CShip& s = *State().ships.GetShip(i);
                mine = mine || (s.owner == 0 && s.town == t);
            }
            if (!mine) return t;
        }
        // Merchant 0 has a ship in every town. The value is no town index, so a caller has to rule
        // it out before it indexes with the result.
        return 0xFFFF;
    }
    std::string TextAt(const DebugPaint& p, int x, int y) const {
        const DebugRow* r = p.At(x, y);
        // A missing row becomes a text of its own, so one string comparison can also expect that
        // nothing is drawn at a position.
        return r ? r->text : std::string("<none>");
    }
    DebugPaint PaintView(uint16_t view, uint16_t town) {
        // Sets the members directly instead of going through a menu command. Painting may change
        // them again: view 29 moves on to view 10, and view 6 puts a town beyond the count back to
        // 0. A test that reads them afterwards sees the values left by the paint.
        wnd.view = view;
        wnd.currentTown = town;
        return wnd.Paint(State());
    }

    // The window's picture of `paint`, as the game screen's frame would
    // present it.
    test::GoldenPicture PictureOfPaint(const DebugPaint& paint) {
        const int texture = wnd.Render(paint, State());
        RdxLockInfo info{};
        std::vector<uint32_t> pixels;
        // When the lock gives no memory the vector stays empty, and the size check below reports
        // it.
        if (const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(texture, &info, kRdxLockRead))) {
            // Goes row by row with the texture's pitch, since a row in memory may be longer than
            // width * 4 bytes. The top byte of each pixel is forced to 0xFF, so the comparison
            // does not depend on what the texture holds there.
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x)
                    pixels.push_back(*reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(info.pitch) +
                                                                        size_t(x) * 4) |
                                     0xFF000000u);
            rdx_UnlockTexture(texture);
        }
        // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
        // method that returns a picture.
        EXPECT_EQ(pixels.size(), size_t(CDebugWnd::kWidth) * CDebugWnd::kHeight);
        return test::PictureOf(std::move(pixels), CDebugWnd::kWidth);
    }
    // Makes the game a network game as both the session and its state see
    // it (the seat's copy of the mode flags).
    static void MakeNetworkGame() {
        // The flag is only ever added and no helper takes it back, so the tests call this after
        // the parts that need a one-player game.
        TheSession().modeFlags |= kSessionNetwork;
        State().seat.modeFlags |= kSessionNetwork;
    }
    // Hands the session its own last clock value again, so the pass carries out the waiting
    // commands without any new clock time. That is why tests can compare state hashes from before
    // and after a pass.
    static void RunOnePass() { TheSession().ProcessCommands(TheSession().lastClock); }
    // A building item of `town` at the head of the list `head`.
    static uint16_t AddItem(CTown& town, uint16_t& head, uint8_t kind, uint8_t owner, uint8_t workLeft) {
        // The new item goes in front of the old head, so the item added last is the first in the
        // list. `head` is a reference to the list's field in the town or in an office and is
        // changed in place.
        const uint16_t i = town.AllocBuildingItem();
        CTownBuilding& b = *town.GetBuilding(i);
        b.kind = kind;
        b.owner = owner;
        b.workLeft = workLeft;
        // Fixed place on which other tests rely: the construction view expects "X=7   Y=9", and
        // the fire command expects 7 | 9 << 8 in its target.
        b.row = 7;
        b.col = 9;
        b.next = head;
        head = i;
        return i;
    }
    // An office of a merchant other than the local one, or null.
    CKontor* RivalOffice(uint16_t& town) const {
        // The caller's `town` is the loop counter itself. After a find it names the office's town;
        // when null comes back it equals the town count and is no valid index. The office chain
        // ends at the first index that is not below the pool's size.
        for (town = 0; town < World().GetTownCount(); ++town)
            for (uint16_t k = Town(town).firstKontor; k < World().Kontors().Size(); k = World().Kontors()[k].nextInTown)
                if (World().Kontors()[k].owner != 0) return &World().Kontors()[k];
        return nullptr;
    }
    std::vector<std::string> TextsOfColumn(const DebugPaint& p, int x) const {
        std::vector<std::string> texts;
        for (const DebugRow* r : p.Column(x)) texts.push_back(r->text);
        return texts;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        // Compares whole texts, so a row that merely contains `text` does not count.
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // A click on the middle of a control of the window's open dialog, as
    // the window's own message.
    void ClickDialog(int id) {
        const CDebugDialog* dialog = wnd.OpenDialog();
        // A failed ASSERT leaves only this helper and not the test that called it. The test runs
        // on with the dialog unclicked, and its later checks may fail as a result.
        ASSERT_NE(dialog, nullptr);
        const DlgControl* c = dialog->Find(id);
        ASSERT_NE(c, nullptr) << id;
        // A drop-down's box is its top row.
        const int h = c->kind == DlgKind::kCombo ? 12 : CDebugDialog::ToPixelsY(c->rect.h);
        WindowMessage m;
        m.message = WM_LBUTTONDOWN;
        // Control rectangles are in dialog units and are turned into pixels first. Left edge plus
        // half the width gives the middle of the control.
        m.x = wnd.DialogLeft() + CDebugDialog::ToPixelsX(c->rect.x) + CDebugDialog::ToPixelsX(c->rect.w) / 2;
        // Control rectangles count from below the caption bar, so its height is added. For a
        // drop-down, h / 2 is 6, which puts the click on its box and not in the list below.
        m.y = wnd.DialogTop() + CDebugDialog::kCaptionHeight + CDebugDialog::ToPixelsY(c->rect.y) + h / 2;
        wnd.HandleMessage(m, State());
    }
    // Sends the key as a window message, the way an open dialog receives it. Tests of the window's
    // own keys call OnKeyDown directly, because they also need its return value and the repeat
    // count.
    void PressKey(int key) {
        WindowMessage m;
        m.message = WM_KEYDOWN;
        m.key = key;
        wnd.HandleMessage(m, State());
    }
    std::vector<std::string> Entries(int id) const {
        // Needs an open dialog, since the pointer is used without a check.
        std::vector<std::string> out;
        for (int i = 0; i < wnd.OpenDialog()->EntryCount(id); ++i) out.push_back(wnd.OpenDialog()->EntryText(id, i));
        return out;
    }

    // Each test gets a new fixture object and with it a window in its initial state, so
    // selections, view and typed digits do not carry over from one test to the next.
    CDebugWnd wnd;
};

TEST_F(DebugWindowTest, TownHeaderShowsFiveOfEightShipsAndCountsThemAll) {
    const uint16_t town = TownWithoutOwnShips();
    // The ship count in the header covers the whole town, so the expected 8 holds only where the
    // merchant had no ship before.
    ASSERT_NE(town, 0xFFFF);
    std::vector<uint16_t> ships;
    // Eight ships are three more than the header has rows for, so the rows must stop while the
    // count goes on.
    for (int k = 0; k < 8; ++k)
        ships.push_back(test::AddFleetShip(State(), 0, uint8_t(town), ("Nave" + std::to_string(k)).c_str(), 0));
    // The fleet's head is the last one added: it is drawn first.
    wnd.selectedShip = ships[6];
    const DebugPaint p = PaintView(0, town);
    std::vector<int> shipRows;
    // Only the stretch between the first ship row and the goods or convoy panel at 290 is
    // collected. Five rows 18 pixels apart give 138 to 210. The ship added seventh is second in
    // the fleet and so has its mark at 138 + 18 = 156.
    for (const DebugRow* r : p.Column(650))
        if (r->y >= 138 && r->y < 290) shipRows.push_back(r->y);
    EXPECT_EQ(shipRows, (std::vector<int>{138, 156, 174, 192, 210}));
    EXPECT_EQ(TextAt(p, 620, 156), "***") << "the selected ship, second in the fleet";
    EXPECT_EQ(TextAt(p, 620, 120), "Anzahl der eigenen Schiffe im Ort: 8");
    EXPECT_NE(p.At(300, 3), nullptr) << "the merchant's cash line";

    // Without a local merchant: the date and the town lines only.
    State().seat.localMerchant = 0xFFFF;
    // The ships are still in the town, but without a local merchant none of them counts as his
    // own, so the total is 0 as well.
    const DebugPaint alone = PaintView(0, town);
    EXPECT_EQ(alone.At(300, 3), nullptr);
    EXPECT_EQ(alone.At(650, 138), nullptr);
    EXPECT_NE(alone.At(3, 3), nullptr);
    EXPECT_NE(alone.At(3, 23), nullptr);
    EXPECT_EQ(TextAt(alone, 620, 120), "Anzahl der eigenen Schiffe im Ort: 0");
}

TEST_F(DebugWindowTest, PrincesGoodwillShowsInThousandths) {
    // 0x4000 is 16384 and is shown as 4.000, so one whole point of the display is 4096 steps of
    // the stored value.
    World().GetTownGuard(1)->goodwill = 0x4000;
    EXPECT_EQ(TextAt(PaintView(0, 1), 800, 100), "Laune 4.000");
}

TEST_F(DebugWindowTest, ShipPanelShowsFiveGoodsInSinglePrecisionThenTheTimer) {
    const uint16_t ship = test::AddFleetShip(State(), 0, 0, "Carga", 0);
    CShip& s = *State().ships.GetShip(ship);
    // Clears whatever the new ship may carry, so the list holds only the goods set below and their
    // rows can be predicted.
    for (int& c : s.cargo) c = 0;
    // 300 barrel units make just below 1.5 barrels in single precision,
    // 3000 load units just above 1.5 loads.
    s.cargo[kLoadGood] = 3000;
    s.cargo[kBarrelGood] = 300;
    // Together with goods 0 and 3 these make six goods for five rows. The rows run from 326 to 326
    // + 4 * 18 = 398, good 7 finds no place, and the timer takes the next row at 416.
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
    // The first ship passed is the lead, and the chain runs from the last one back to it. Of
    // twelve ships the lead is therefore twelfth, behind the ten that are drawn.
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
    // Asserted, since rows.back() needs at least one row. Ten rows from 326 in steps of 18 end at
    // 488, and the loading time follows at 506.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.back(), 488);
    EXPECT_EQ(TextAt(p, 620, 506), "42");
    EXPECT_EQ(p.At(650, 308), nullptr) << "the lead, last in the chain, lies beyond the rows: no captain line";
}

TEST_F(DebugWindowTest, TownGoodsShowAPurchasePriceFromOneWholeUnit) {
    // 200 and 199 units: one whole barrel has a price, one unit less has none. The loop runs both
    // stocks through the two views that show the column, at x 340 in view 0 and 420 in view 8.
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
        // T1 is the second threshold, 20000. The stock is set relative to it, so the case 1200
        // gives 21200, which is 1200 / 200 = 6 barrels of surplus.
        Town(0).thresholds[c.good] = {10000, 20000, 30000, 40000};
        Town(0).stock[c.good] = 20000 + c.aboveT1;
        const DebugPaint p = PaintView(10, 0);
        // Rows are 20 pixels apart in order of the goods: barrels at 62 + 60 = 122, loads at 62.
        // Surplus is in the column at 100 and shortage in the one at 175.
        const int y = 62 + 20 * c.good;
        EXPECT_EQ(TextAt(p, 100, y), c.surplus);
        EXPECT_EQ(TextAt(p, 175, y), c.shortage);
    }
}

TEST_F(DebugWindowTest, FillLevelOfTheProductionTables) {
    // The level is in thousandths of a band. 5000 of a first threshold of 10000 is 500; 25000 lies
    // 5000 into the third band, (5000 + 2) * 1000 / 10000 = 500 in whole numbers; 50000 against
    // the last threshold of 40000 is 1250, so the value may pass 1000.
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
    // The row at 43 + 22 belongs to good 2 only while unit kind 5 makes it. If that table changes,
    // the test stops here instead of comparing another good's row.
    ASSERT_EQ(kTypeGood[5], good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        Town(0).stock[good] = c.stock;
        Town(0).thresholds[good] = c.t;
        // Both production tables show the same level, view 11 at x 430 and view 12 at x 190, so
        // each case must agree in the two.
        for (uint16_t view : {11, 12}) {
            const int m = view == 11 ? 430 : 190;
            EXPECT_EQ(TextAt(PaintView(view, 0), m, 43 + 22), c.shown) << "view " << view;
        }
    }
}

TEST_F(DebugWindowTest, ThresholdBarsMarkTicksStockAndTarget) {
    // The bar is 800 pixels wide from x 100 and ends at the last threshold, so x is 100 + amount *
    // 800 / 8000. The first three thresholds fall on 300, 500 and 700, and the fourth is the bar's
    // end without a tick.
    Town(0).thresholds[kLoadGood] = {2000, 4000, 6000, 8000};
    Town(0).stock[kLoadGood] = 4000;
    const DebugPaint p = PaintView(13, 0);
    const int line = 32;
    std::vector<int> ticks;
    // Ticks are recognised by their shape, lines that start at the bar's y and go 20 pixels down.
    // The other lines of the view are passed over.
    for (const DebugLine& l : p.lines)
        if (l.y0 == line && l.y1 == line + 20) ticks.push_back(l.x0);
    EXPECT_EQ(ticks, (std::vector<int>{300, 500, 700}));
    EXPECT_EQ(TextAt(p, 500, 34), "M");
    // The target is (4000 + 12000) / 8000 * 800 / 3 = 533.3, cut to 533, so its mark stands at x
    // 633, between the ticks at 500 and 700.
    EXPECT_EQ(TextAt(p, 100 + int((4000.0 + 12000.0) / 8000.0 * 800.0 / 3.0), 34), "|");
}

TEST_F(DebugWindowTest, ShortageRecordShowsActiveInactiveAndBadNumbers) {
    // Packs the good's number and the active flag into the town's situation word, where they are
    // separate fields. A number can therefore still be there while the shortage is not active.
    auto field = [](uint32_t good, bool active) {
        return (good << TownSituation::kShortageGoodShift) | (active ? TownSituation::kShortage : 0u);
    };
    // An inactive record still names its good in brackets if the number is a real one. 30 is no
    // good: inactive it shows just the dash, active it is reported as a wrong number.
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
    // Both ledgers start empty, so the balances below come from the three entries set here alone.
    Town(0).ledger.fill(0);
    Town(0).ledgerLast.fill(0);
    // The balance stands below one row of 25 pixels for each kind of ledger entry, so a new kind
    // moves it down by itself.
    const int balanceY = 75 + 25 * kLedgerKinds;
    DebugPaint p = PaintView(23, 0);
    EXPECT_EQ(TextAt(p, 200, balanceY), "0");
    EXPECT_EQ(TextAt(p, 260, balanceY), "0");
    Town(0).ledger[0] = 500;  // trade tax in
    Town(0).ledger[5] = 200;  // pay out
    Town(0).ledgerLast[10] = 30;
    p = PaintView(23, 0);
    // 500 in less 200 out is 300 for the current ledger at x 200. The last one, at x 260, has only
    // the 30 of kind 10, which counts as spending and gives -30.
    EXPECT_EQ(TextAt(p, 200, balanceY), "300");
    EXPECT_EQ(TextAt(p, 260, balanceY), "-30");
}

TEST_F(DebugWindowTest, NextViewWrapsThroughAnEmptyPaint) {
    wnd.view = 28;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kNextView, State()));
    EXPECT_EQ(wnd.view, 29);
    // View 29 draws nothing; painting it only moves the view on to 10. One paint is therefore
    // blank, and the next one draws view 10.
    const DebugPaint empty = wnd.Paint(State());
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(wnd.view, 10);
    EXPECT_FALSE(wnd.Paint(State()).rows.empty());
    // Stepping on from view 3 leads straight to 10 and not to 4.
    wnd.view = 3;
    wnd.OnCommand(DebugCmd::kNextView, State());
    EXPECT_EQ(wnd.view, 10);
}

TEST_F(DebugWindowTest, KeysMoveTheObservedShipAndTheTown) {
    while (State().ships.ShipCount() < 50) test::AddFleetShip(State(), 1, 0, "Relleno", 0);
    // The range matters on both sides: 12 must be a ship so that typing it works, and 123 must not
    // be one so that the third digit shows the reset.
    ASSERT_LT(State().ships.ShipCount(), 123);
    wnd.observedShip = 0;
    // Digits are appended to the current number: 0 becomes 1, then 1 * 10 + 2 = 12. The next digit
    // would make 123, which is no ship and leaves 0.
    for (int key : {'1', '2'}) EXPECT_TRUE(wnd.OnKeyDown(key, 1, State()));
    EXPECT_EQ(wnd.observedShip, 12);
    wnd.OnKeyDown('3', 1, State());
    EXPECT_EQ(wnd.observedShip, 0) << "123 is no ship";
    // The second argument is the key's repeat count. Only a first press is taken, so holding a
    // digit does not append it again and again.
    EXPECT_FALSE(wnd.OnKeyDown('4', 2, State())) << "a repeated key counts once";
    EXPECT_EQ(wnd.observedShip, 0);

    const uint16_t last = uint16_t(World().GetTownCount() - 1);
    wnd.currentTown = 0;
    wnd.OnKeyDown(kVkSubtract, 1, State());
    // The town wraps at both ends: one back from 0 is the last town, and one on from there is 0
    // again.
    EXPECT_EQ(wnd.currentTown, last);
    wnd.OnKeyDown(kVkAdd, 1, State());
    EXPECT_EQ(wnd.currentTown, 0);

    // Keypad multiply walks the owner's fleet, divide goes on to the next
    // merchant with ships.
    test::AddFleetShip(State(), 1, 0, "Otro", 0);
    // Two ships, so that the fleet's head surely has a successor for the second step of keypad
    // multiply.
    test::AddFleetShip(State(), 0, 0, "Uno", 0);
    test::AddFleetShip(State(), 0, 0, "Dos", 0);
    const CMerchant& first = *World().GetMerchant(0);
    // With no ship observed, multiply starts at the head of merchant 0's fleet; from a ship it
    // goes on to that ship's nextOfOwner.
    wnd.observedShip = 0xFFFF;
    wnd.OnKeyDown(kVkMultiply, 1, State());
    EXPECT_EQ(wnd.observedShip, first.firstShip);
    wnd.OnKeyDown(kVkMultiply, 1, State());
    EXPECT_EQ(wnd.observedShip, State().ships.GetShip(first.firstShip)->nextOfOwner);
    wnd.OnKeyDown(kVkDivide, 1, State());
    EXPECT_EQ(State().ships.GetShip(wnd.observedShip)->owner, 1);

    wnd.OnKeyDown(kVkLeft, 1, State());
    // The left arrow raises the offset by six cells, so the ground moves to the right under the
    // window.
    EXPECT_EQ(wnd.gridOffsetX, 6);
}

TEST_F(DebugWindowTest, MenuGreysWhatNeedsALocalMerchant) {
    const uint16_t needMerchant[] = {DebugCmd::kOfficeAutoTrade, DebugCmd::kChooseShip, DebugCmd::kChooseConvoy};
    // Takes the local merchant away, after which the entries that act for him must be grey while
    // views and town entries stay usable.
    State().seat.localMerchant = 0xFFFF;
    for (uint16_t id : needMerchant) EXPECT_FALSE(wnd.IsEnabled(id, State())) << id;
    EXPECT_TRUE(wnd.IsEnabled(32774, State())) << "a view";
    EXPECT_TRUE(wnd.IsEnabled(DebugCmd::kAutoBuild, State())) << "the town builds without a merchant";
    // Asserted before the menus are indexed below.
    ASSERT_EQ(DebugMenu().size(), 5u);
    EXPECT_EQ(DebugMenu()[0].title, "&Datei");
    EXPECT_EQ(DebugMenu()[4].items.back().text, "Wettbewerb Karte");
}

TEST_F(DebugWindowTest, PaintingAnyViewChangesNothing) {
    Town(0).stock[kBarrelGood] = -50; // a damaged stock the price model would tidy
    test::AddFleetShip(State(), 0, 0, "Mirada", 0);
    // Selecting a ship makes the view with the ship panel paint that as well, so its code is
    // covered by the check too.
    wnd.selectedShip = 0;
    // The hash covers the game state and not the window, whose own view number may change while
    // painting. No pass is run in the loop, so a step that a view only asks for does not show
    // here.
    const uint64_t before = test::HashState(State());
    for (uint16_t view = 0; view <= 29; ++view) {
        SCOPED_TRACE(view);
        PaintView(view, 0);
        EXPECT_EQ(test::HashState(State()), before);
        // Checked on its own as well, so that a failure names the tidied stock and not just a
        // different hash.
        EXPECT_EQ(Town(0).stock[kBarrelGood], -50);
    }
}

TEST_F(DebugWindowTest, IndicesBeyondTheirCountsAndLoopingChainsDrawLittle) {
    // ShipCount() and ConvoyCount() are the first numbers past the end, and unlike
    // CDebugWnd::kNone they look like ordinary indices. The panels have to compare them with the
    // count and not only with the marker.
    wnd.selectedShip = State().ships.ShipCount();
    wnd.selectedConvoy = State().ships.ConvoyCount();
    const DebugPaint beyond = PaintView(0, uint16_t(World().GetTownCount()));
    EXPECT_NE(beyond.At(3, 3), nullptr) << "the date line";
    EXPECT_EQ(beyond.At(3, 23), nullptr) << "no town";
    EXPECT_EQ(beyond.At(620, 290), nullptr) << "no ship or convoy panel";
    EXPECT_EQ(beyond.At(3, 50), nullptr) << "no goods";
    // Town 200 is beyond this small game's count. These views draw nothing for it.
    for (uint16_t view : {7, 8, 10, 11, 12, 14, 22, 23}) EXPECT_TRUE(PaintView(view, 200).rows.empty()) << view;

    // Two of the merchant's ships point at each other: one lap is drawn.
    const uint16_t town = TownWithoutOwnShips();
    const uint16_t a = test::AddFleetShip(State(), 0, uint8_t(town), "Ida", 0);
    const uint16_t b = test::AddFleetShip(State(), 0, uint8_t(town), "Vuelta", 0);
    // `b` was added last and leads to `a`. Pointing `a` back at `b` cuts off the rest of the fleet
    // and closes a ring of two, so a walk that only looks for the chain's end would not stop. The
    // expected count is 2.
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
    // rfind with position 0 is a test for the beginning of the text. The names stand in chain
    // order, so the ship given last to ConvoyOfShips comes first.
    for (const DebugRow* r : convoys.Column(50)) listed = listed || r->text.rfind("[Vuelta] [Ida] ", 0) == 0;
    EXPECT_TRUE(listed) << "the convoy's ships in chain order";
    bool led = false;
    for (const DebugRow* r : convoys.Column(200)) led = led || r->text.find(" Ida") != std::string::npos;
    EXPECT_TRUE(led);

    // A convoy chain that loops back on itself is drawn once round.
    State().ships.GetShip(a)->next = b;
    // The two ships now point at each other, and no ship of the convoy ends the chain.
    State().ships.GetShip(b)->next = a;
    const DebugPaint loop = PaintView(21, 0);
    size_t rows = 0;
    // Counts the rows that begin with this convoy's number. A walk round the ring without a limit
    // would list it again.
    for (const DebugRow* r : loop.Column(20)) rows += r->text.rfind("Nr.: " + std::to_string(convoy), 0) == 0;
    EXPECT_EQ(rows, 1u);

    const DebugPaint events = PaintView(18, 0);
    EXPECT_EQ(TextAt(events, 500, 10), std::to_string(State().events.PendingCount()) + " Ereignisse");
    EXPECT_EQ(TextAt(events, 3, 10), "Jahr");

    const DebugPaint letters = PaintView(26, 0);
    EXPECT_EQ(TextAt(letters, 500, 5), std::to_string(State().letters.ListOf(0).size()) + " Briefe des Spielers");
    // Letters belong to the local merchant, so without one the view has nothing to show, not even
    // its heading.
    State().seat.localMerchant = 0xFFFF;
    EXPECT_TRUE(PaintView(26, 0).rows.empty());
}

TEST_F(DebugWindowTest, WorldViewsSurplusTotalsAndAResetTown) {
    // 1999 units under T1 of a load good is no whole load short.
    Town(1).thresholds[kLoadGood] = {1000, 10000, 20000, 30000};
    // 1999 of 2000 units short is cut to 0 and not rounded to 1. At exactly 2000 units the next
    // check expects -1.
    Town(1).stock[kLoadGood] = 10000 - 1999;
    EXPECT_EQ(TextAt(PaintView(5, 0), 100 + 46 * kLoadGood, 53 + 20), "0");
    Town(1).stock[kLoadGood] = 10000 - 2000;
    EXPECT_EQ(TextAt(PaintView(5, 0), 100 + 46 * kLoadGood, 53 + 20), "-1");

    // A current town beyond the count (a new game with fewer towns) goes
    // back to the first.
    const DebugPaint gains = PaintView(6, uint16_t(World().GetTownCount() + 3));
    // Painting corrected the window's own member, so the views painted later also start from a
    // valid town.
    EXPECT_EQ(wnd.currentTown, 0);
    EXPECT_NE(gains.At(10, 23), nullptr);

    // World totals: a good nobody consumes has no ratio.
    for (uint32_t t = 0; t < World().GetTownCount(); ++t) {
        Town(t).consumedToday[kBarrelGood] = 0;
        Town(t).demandToday[kBarrelGood] = 0;
    }
    // Offices add to the world's consumption too, so theirs is cleared along with that of the
    // towns.
    for (uint16_t k = 0; k < World().Kontors().Size(); ++k) World().Kontors()[k].consumedToday[kBarrelGood] = 0;
    // One internal unit, a two-hundredth of a barrel, is left as all the world's consumption of
    // the good. The ratio's column must still show the dash.
    Town(0).consumedToday[kBarrelGood] = 1;
    const DebugPaint world = PaintView(4, 0);
    EXPECT_EQ(TextAt(world, 1030, 53 + 20 * kBarrelGood), "-/-");
    EXPECT_EQ(TextAt(world, 660, 23), "Ware");
}

TEST_F(DebugWindowTest, WindowPictureAfterAFrameOfTheGameScreen) {
    ASSERT_TRUE(screen.Init());
    // Here the window that the game screen finds for itself is used and not `wnd`, because the
    // frame paints the one that Find() returns.
    CDebugWnd& debug = CDebugWnd::Open();
    EXPECT_EQ(&debug, CDebugWnd::Find());
    debug.currentTown = 0;
    // One frame of the real screen list has to paint the window. The test never calls Paint
    // itself, so a picture can only come from there.
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_FALSE(debug.IsShownOnScreen()) << "the null video opens no window";
    ASSERT_NE(debug.Picture(), 0) << "the frame painted the window";
    RdxLockInfo info{};
    std::vector<uint32_t> pixels;
    // Reads the texture as PictureOfPaint does, row by row with its pitch, but from the picture
    // the frame left in the window.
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

TEST_F(DebugWindowTest, BuildingGroundCharactersAndTheGridMovedByArrows) {
    const struct {
        uint8_t cell;
        char shown;
    } cases[] = {{0x85, 'M'}, {0x20, '.'}, {0xA0, ','}, {0x2B, '7'}, {0x66, '*'}, {0x24, 't'}, {0x30, '8'},
                 {0x21, '1'}, {0x00, 'k'}, {0x1C, 'c'}, {0x14, 'd'}, {0x9F, 'G'}};
    // The cell is printed as an int on failure, since a uint8_t would come out as a character.
    for (const auto& c : cases) EXPECT_EQ(GridCellChar(c.cell), c.shown) << int(c.cell);

    CTown& town = Town(0);
    // A small ground of one cell value, all shown as '.', with a single other cell in it, so an
    // 'M' at the expected place can only be that cell.
    town.grid.rows = 3;
    town.grid.cols = 5;
    town.grid.cells.assign(15, 0x20);
    town.grid.SetCell(1, 3, 0x85);
    wnd.view = CDebugWnd::kGridView;
    wnd.currentTown = 0;
    // Row 1, column 3 at x = (1 + 0) * 16 + 16 * 2, y = 8 * (2 + 2 * (rows - 1)).
    const int y = 8 * (2 + 2 * (town.grid.rows - 1));
    EXPECT_EQ(TextAt(wnd.Paint(State()), 48, y), "M");
    EXPECT_TRUE(wnd.OnKeyDown(kVkLeft, 1, State()));
    const DebugPaint moved = wnd.Paint(State());
    // The offset is now 6, and six cells of 16 pixels are 96, so the same cell moves from x 48 to
    // x 144. The view also writes the offset out.
    EXPECT_EQ(TextAt(moved, 48 + 96, y), "M") << "six cells to the right";
    EXPECT_EQ(TextAt(moved, 10, 30), "x0=6   y0=0");
}

TEST_F(DebugWindowTest, TownBuildingsCountRivalsFinishedHousesAndLeaveOutTheLocalOffice) {
    uint16_t t = 0;
    CKontor* rival = RivalOffice(t);
    ASSERT_NE(rival, nullptr);
    CTown& town = Town(t);
    // Two finished houses of kind 21 and one of kind 22 with work left. The finished ones share
    // one row with the count 2, and the unfinished one must not bring a row of its own.
    AddItem(town, rival->firstHouse, 21, uint8_t(rival->owner), 0);
    AddItem(town, rival->firstHouse, 21, uint8_t(rival->owner), 0);
    AddItem(town, rival->firstHouse, 22, uint8_t(rival->owner), 4); // still being built
    const DebugPaint p = PaintView(1, t);
    const auto kinds = TextsOfColumn(p, 30);
    EXPECT_TRUE(Has(kinds, "Kontor"));
    const auto levels = TextsOfColumn(p, 120);
    EXPECT_EQ(levels, (std::vector<std::string>{"St 0"})) << "the unfinished house of level 1 is left out";
    // The count stands at x 10 on the same y as the level text, so each level row is looked up by
    // its own y.
    for (const DebugRow* r : p.Column(120)) EXPECT_EQ(TextAt(p, 10, r->y), "2");

    // Every office of the town belongs to the local merchant: no office rows.
    for (uint16_t k = town.firstKontor; k < World().Kontors().Size(); k = World().Kontors()[k].nextInTown)
        World().Kontors()[k].owner = 0;
    // The houses still hang on the office, whose owner is now merchant 0. The view goes by the
    // office's owner, so their rows go along with the office's.
    const DebugPaint own = PaintView(1, t);
    EXPECT_FALSE(Has(TextsOfColumn(own, 30), "Kontor"));
    EXPECT_TRUE(TextsOfColumn(own, 120).empty());
}

TEST_F(DebugWindowTest, ConstructionNamesOwnersOrTheirNumbers) {
    CTown& town = Town(0);
    // Drops whatever was being built in the town, so the two items added below are the whole list.
    // The one added last comes first, at y 70, and the other follows at 88.
    town.constructionHead = kNoBuilding;
    AddItem(town, town.constructionHead, 24, 200, 9);
    AddItem(town, town.constructionHead, 3, 0, 1);
    const DebugPaint p = PaintView(24, 0);
    // 200 is no merchant of this game, so the view writes the number instead of looking up a name.
    EXPECT_EQ(TextAt(p, 150, 88), "Besitzer = 200");
    EXPECT_EQ(TextAt(p, 150, 70), DebugStr(State().names.GetFamilyName(World().GetMerchant(0)->familyNameIndex)));
    EXPECT_EQ(TextAt(p, 350, 88), "Restbaumenge 9");
    EXPECT_EQ(TextAt(p, 300, 88), "Stufe 0");
    EXPECT_EQ(TextAt(p, 300, 70), "<none>") << "no level but for houses";
    EXPECT_EQ(TextAt(p, 500, 70), "X=7   Y=9");
}

TEST_F(DebugWindowTest, BusinessCheckRecountsOfficesOnlyOutsideNetworkGames) {
    uint16_t t = 0;
    CKontor* office = RivalOffice(t);
    ASSERT_NE(office, nullptr);
    // Kind 4 is set far below trade 6. The office then gets a building of kind 4, and the view
    // must list that kind with trade 06 in the column beside it.
    Town(t).production[4].typeEfficiency = 100; // short of hands
    Town(t).production[6].typeEfficiency = 1200;
    AddItem(Town(t), office->firstBuilding, 4, uint8_t(office->owner), 0);
    // A count that is surely wrong. When it falls, the recount has run; as long as it stays at
    // 999, nothing has recounted.
    office->buildingCount = 999;
    const uint64_t before = test::HashState(State());
    const DebugPaint p = PaintView(27, t);
    // The paint only asks for the recount. It is done in the pass that follows, so painting keeps
    // its rule of leaving the state alone.
    EXPECT_EQ(test::HashState(State()), before) << "the paint itself changes nothing";
    bool listed = false;
    for (const DebugRow* r : p.Column(80))
        listed = listed || (r->text == WorkerKindName(4) && TextAt(p, 200, r->y).find("06: ") != std::string::npos);
    EXPECT_TRUE(listed);
    RunOnePass();
    EXPECT_LT(office->buildingCount, 999) << "recounted between two passes";

    office->buildingCount = 999;
    // The view lists the same rows in a network game, but the recount is refused both by the
    // session and by the step itself when it is called on the state directly.
    MakeNetworkGame();
    const DebugPaint network = PaintView(27, t);
    EXPECT_EQ(network.rows.size(), p.rows.size());
    EXPECT_FALSE(TheSession().RunDebugStep({uint16_t(DebugStepKind::kRecountOffices)}));
    EXPECT_FALSE(ExecuteDebugStep(State(), {uint16_t(DebugStepKind::kRecountOffices)}));
    EXPECT_EQ(office->buildingCount, 999);
}

TEST_F(DebugWindowTest, OfficeViewsWithoutAnOfficeAndTheOfficesGoods) {
    State().seat.localMerchant = 0xFFFF;
    for (uint16_t view : {2, 3}) EXPECT_EQ(TextAt(PaintView(view, 0), 3, 70), "Der Spieler besitzt kein Kontor") << view;
    EXPECT_TRUE(PaintView(20, 0).rows.empty());

    State().seat.localMerchant = 0;
    const uint8_t home = World().GetMerchant(0)->homeTown;
    // The merchant's office in his home town. The checks below set its stock and paint that same
    // town.
    CKontor* office = World().FindKontor(0, home, false);
    ASSERT_NE(office, nullptr);
    // 340 barrel units are 1.7 barrels, 300 just below 1.5 in single precision.
    office->stock[kBarrelGood] = 340;
    EXPECT_EQ(TextAt(PaintView(3, home), 100, 88 + 18 * kBarrelGood), "2 F");
    office->stock[kBarrelGood] = 300;
    EXPECT_EQ(TextAt(PaintView(3, home), 100, 88 + 18 * kBarrelGood), "1 F");

    const DebugPaint buildings = PaintView(2, home);
    EXPECT_EQ(TextAt(buildings, 30, 70), "Kontor");
    const DebugPaint reputation = PaintView(20, home);
    // The reputation rows are 17 pixels apart, one for each town, and the alderman's line follows
    // after the last of them.
    EXPECT_EQ(TextAt(reputation, 10, 50 + 17 * int(World().GetTownCount())), "Eldermann-Ansehen");
}

TEST_F(DebugWindowTest, TradeTableCountsOnlyShipSizedCargoes) {
    // The smallest cargo that counts is 3 loads (6000 units) or 5 barrels (1000 units), the limit
    // itself included. The sign only gives the direction, so -6000 counts as 6000 does.
    const struct {
        int good;
        int32_t amount;
        bool counts;
    } cases[] = {{kLoadGood, 5000, false}, {kLoadGood, 6000, true}, {kLoadGood, -5999, false},
                 {kLoadGood, -6000, true}, {kBarrelGood, 999, false}, {kBarrelGood, 1000, true}};
    for (const auto& c : cases) EXPECT_EQ(CountedTradeMargin(c.good, c.amount, 0.25f), c.counts ? 0.25f : 0.0f) << c.amount;

    // Every market alike: nothing to carry, no best line at the top.
    for (uint32_t t = 1; t < World().GetTownCount(); ++t) {
        // Stocks and thresholds together are made equal, since the supply level behind the prices
        // comes from both. With no difference between the towns there is no margin for a best
        // line.
        Town(t).stock = Town(0).stock;
        Town(t).thresholds = Town(0).thresholds;
    }
    const DebugPaint same = PaintView(9, 0);
    EXPECT_EQ(same.At(0, 0), nullptr);
    EXPECT_EQ(same.At(600, 0), nullptr);
    EXPECT_EQ(same.lines.size(), size_t(kGoodsCount));
    // The point must be the second character, which means a level with a single digit before it.
    // The exact value is left open.
    EXPECT_EQ(TextAt(same, 100, 48).find('.'), 1u) << "the town's own column: its supply levels";
    EXPECT_TRUE(PaintView(9, 200).rows.empty());
}

TEST_F(DebugWindowTest, ObservedShipRouteColumnsAndThePirateSettlements) {
    // The first number past the end, so the view has to stop after its two heading rows.
    wnd.observedShip = State().ships.ShipCount();
    EXPECT_EQ(PaintView(15, 0).rows.size(), 2u) << "no such ship: the date and its number";

    const uint16_t ship = test::AddFleetShip(State(), 0, 0, "Mirada", 0);
    CShip& s = *State().ships.GetShip(ship);
    // Final destination and destination are the same town at first, so no separate column for it
    // may appear.
    s.fromTown = 0;
    s.destTown = 1;
    s.tradeTown = 1;
    wnd.observedShip = ship;
    const DebugPaint same = PaintView(15, 0);
    EXPECT_EQ(same.At(420, 167), nullptr) << "the final destination is the destination";
    EXPECT_TRUE(same.Column(620).size() == 1 && same.Column(880).size() == 1) << "headers only";
    EXPECT_EQ(TextAt(same, 10, 48), "Mirada");
    // 200 is beyond the town count. The column must come, as the final destination now differs,
    // but with a question mark in place of a town's figures.
    s.tradeTown = 200; // a final destination that is no town
    const DebugPaint far = PaintView(15, 0);
    EXPECT_EQ(TextAt(far, 420, 185), "?");
    EXPECT_EQ(TextAt(far, 10, 122), "Endziel:");

    // Empties all nest slots, so each one gives exactly its NULL row, 22 pixels apart.
    for (int i = 0; i < CShipManager::kNestSlots; ++i) State().ships.FreeNest(i);
    wnd.selectedShip = CDebugWnd::kNone;
    const DebugPaint empty = PaintView(19, 0);
    for (int i = 0; i < CShipManager::kNestSlots; ++i)
        EXPECT_EQ(TextAt(empty, 20, 5 + 22 * i), "Nest " + std::to_string(i) + ":  NULL");

    const uint8_t weapons[] = {0, 5, 6, 7, 255, 9};
    // The first six slots take special values and the other 18 take 1, which fills the 24
    // characters expected below: 0 and 5 show as digits, 6 as '#', 7 as '.', 255 as 'X' and 9 as
    // '?'.
    for (int w = 0; w < 24; ++w) s.weapons[w] = w < 6 ? weapons[w] : 1;
    wnd.selectedShip = ship;
    const DebugPaint selected = PaintView(19, 0);
    EXPECT_EQ(TextAt(selected, 20, 39), "Nest 0:  NULL") << "below the selected ship's two rows";
    EXPECT_EQ(TextAt(selected, 480, 17), "Waffen = 05#.X?111111111111111111");
}

TEST_F(DebugWindowTest, TradeTableAndPiratesPictures) {
    ASSERT_TRUE(screen.Init());
    // Grain and cloth plentiful at home, scarce in town 1; beer the other
    // way round.
    for (uint32_t t : {0u, 1u}) {
        // Both towns get the same thresholds, so only the stocks set below make the difference
        // between the two markets.
        Town(t).thresholds[kLoadGood] = {2000, 20000, 40000, 60000};
        Town(t).thresholds[8] = {200, 2000, 4000, 6000};
        Town(t).thresholds[kBarrelGood] = {200, 2000, 4000, 6000};
    }
    Town(0).stock[kLoadGood] = 80000;
    Town(1).stock[kLoadGood] = 1000;
    Town(0).stock[8] = 9000;
    Town(1).stock[8] = 100;
    Town(1).stock[kBarrelGood] = 9000;
    Town(0).stock[kBarrelGood] = 100;
    wnd.currentTown = 0;
    wnd.view = 9;
    test::ExpectLikeGoldenIn("debug", PictureOfPaint(wnd.Paint(State())), "trade-table.png");

    // A settlement with its main building, a store, a berth and one ship.
    CPirateNest& nest = State().ships.MakeNest(1);
    nest.site = 2;
    nest.strength = 1000;
    // AllocItem gives the index of a new item and the loop writes its kind, so the settlement has
    // one item of each of the three kinds.
    for (uint8_t kind : {CPirateNest::kMainBuilding, CPirateNest::kStore, CPirateNest::kBerth})
        nest.items[nest.AllocItem()].kind = kind;
    const uint16_t pirate = test::AddFleetShip(State(), 0, 0, "Negra", 0);
    // Cuts the ship off from the rest of merchant 0's fleet, to which it was added as head.
    // Otherwise the nest's fleet would run on into his ships and the picture would show them.
    State().ships.GetShip(pirate)->nextOfOwner = 0xFFFF;
    nest.fleet = pirate;
    wnd.view = 19;
    wnd.selectedShip = pirate;
    test::ExpectLikeGoldenIn("debug", PictureOfPaint(wnd.Paint(State())), "pirates.png");
}

// The world commands of the menu: the queued ones run in the game's next
// pass like any player's; the direct ones are steps of this machine's game,
// greyed in network games, where only the queued ones stay.
TEST_F(DebugWindowTest, WorldCommandsOfTheMenuRunInTheNextPass) {
    const uint16_t town = 1;
    wnd.currentTown = town;
    CTown& t = Town(town);
    // Values on both sides of -20. Poor living only lowers to -20: -25 stays, while -19, 0 and 70
    // all come down to it. Good living then sets 60 for all four.
    t.satisfaction = {-25, -19, 0, 70};
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kPoorLiving, State()));
    EXPECT_EQ(t.satisfaction[1], -19) << "not before the pass";
    RunOnePass();
    EXPECT_EQ(t.satisfaction, (std::array<int16_t, 4>{-25, -20, -20, -20}));
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kGoodLiving, State()));
    RunOnePass();
    EXPECT_EQ(t.satisfaction, (std::array<int16_t, 4>{60, 60, 60, 60}));
    const uint32_t situation = t.situation;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kFreezeHarbour, State()));
    RunOnePass();
    // Compared with the situation before the command, so the check holds whether or not the
    // harbour was already frozen, and also shows that the other bits were kept.
    EXPECT_EQ(t.situation, situation ^ TownSituation::kIce);
    // "Nebel an/aus": the fog bit of the town's weather byte, which the town
    // view draws as fog, comes and goes; the byte's other bits stay.
    t.viewByte3 = weather::kStormNearTown;
    // The first round switches the fog on and the second one off. The storm bit is set beforehand
    // and must survive both.
    for (uint8_t fogged : {uint8_t(weather::kStormNearTown | weather::kMarkedTown), uint8_t(weather::kStormNearTown)}) {
        ASSERT_TRUE(wnd.OnCommand(DebugCmd::kToggleFog, State()));
        RunOnePass();
        EXPECT_EQ(t.viewByte3, fogged);
    }
    // "Geschenk": a new ship of the merchant in the town.
    auto shipsInTown = [&] {
        // Freed ship slots keep their place in the pool, so those in state kShipFree are left out
        // of the count.
        int n = 0;
        for (uint16_t i = 0; i < State().ships.ShipCount(); ++i) {
            const CShip& s = *State().ships.GetShip(i);
            n += s.owner == 0 && s.town == town && s.state != kShipFree;
        }
        return n;
    };
    const int shipsBefore = shipsInTown();
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kGiftShip, State()));
    RunOnePass();
    EXPECT_EQ(shipsInTown(), shipsBefore + 1);

    // The mayor's office through command 70 with the window's marker: this
    // game was not made by a program with the window, so it is refused.
    t.mayor = 0xFF;
    ASSERT_EQ(State().settings.debugGame, 0);
    // The entry also makes the merchant trusted on this machine, whether the
    // office comes or not: already so here, the hash shows the office alone.
    World().GetMerchant(0)->esteem = 1000;
    // Taken after the esteem was set to its final value. From here on only the office itself could
    // change the hash, and the refused command must not.
    const uint64_t before = test::HashState(State());
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kMayor, State()));
    RunOnePass();
    EXPECT_EQ(test::HashState(State()), before);
    // The same entry is accepted once the game carries the mark of a debug game, and merchant 0
    // becomes mayor.
    State().settings.debugGame = 1;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kMayor, State()));
    RunOnePass();
    EXPECT_EQ(t.mayor, 0);

    MakeNetworkGame();
    for (uint16_t id : {DebugCmd::kGoodLiving, DebugCmd::kPoorLiving, DebugCmd::kFreezeHarbour, DebugCmd::kToggleFog,
                        DebugCmd::kTavernCaptain, DebugCmd::kGiftShip})
        EXPECT_FALSE(wnd.IsEnabled(id, State())) << id;
    // These two go through the command queue like a player's orders, so they stay enabled in a
    // network game.
    for (uint16_t id : {DebugCmd::kMayor, DebugCmd::kSiege}) EXPECT_TRUE(wnd.IsEnabled(id, State())) << id;
    EXPECT_FALSE(TheSession().RunDebugStep({uint16_t(DebugStepKind::kToggleIce), town}));
    EXPECT_FALSE(CheckDebugStep(State(), {uint16_t(DebugStepKind::kToggleIce), town}));
}

TEST_F(DebugWindowTest, DebugStepsNamingNoTownChangeNothing) {
    const uint64_t before = test::HashState(State());
    const uint16_t beyond = uint16_t(World().GetTownCount());
    for (DebugStepKind kind :
         {DebugStepKind::kGoodLiving, DebugStepKind::kPoorLiving, DebugStepKind::kToggleIce, DebugStepKind::kToggleFog}) {
        // The town count itself is the first invalid index. The step must be refused on both ways
        // in, through the session and directly on the state.
        EXPECT_FALSE(TheSession().RunDebugStep({uint16_t(kind), beyond}));
        EXPECT_FALSE(ExecuteDebugStep(State(), {uint16_t(kind), beyond}));
    }
    // 99 is no kind of step and has to be refused although town 0 exists.
    EXPECT_FALSE(ExecuteDebugStep(State(), {uint16_t(99), 0}));
    EXPECT_EQ(test::HashState(State()), before);
}

// The commands the world entries queue, byte for byte, for the window's
// town, ship and merchant; "Pest" and "Biertransport" draw from the
// screens' generator.
TEST_F(DebugWindowTest, WorldEntriesQueueTheirCommandsByteForByte) {
    const uint16_t town = 1;
    CTown& t = Town(town);
    AddItem(t, t.publicHead, 22, kTownOwner, 0); // a house at row 7, column 9
    const uint16_t ship = test::AddFleetShip(State(), 0, 0, "Cebo", 0);
    wnd.currentTown = town;
    wnd.selectedShip = ship;
    const uint32_t tick = World().tick;
    const uint32_t towns = World().GetTownCount();
    // Tells whether some town of the game already stands for the given table entry. The loop below
    // takes the lowest free one, which is the entry the new town is expected to get.
    auto used = [&](uint8_t entry) {
        for (uint32_t i = 0; i < towns; ++i)
            if (Town(i).tableId == entry) return true;
        return false;
    };
    uint8_t freeEntry = 0;
    while (used(freeEntry)) ++freeEntry;
    // The window draws from the interface's generator. A second generator with the same seed
    // repeats its draws, so the random parts of the commands can be predicted.
    InterfaceRand().Seed(77);
    CRand draws;
    draws.Seed(77);
    int32_t delays = 0;
    // Four draws, one for each byte, each from 49 to 49 + 31 = 80. They come before the beer draw
    // because the plague comes before the beer transport in the table, so changing the order of
    // the cases breaks both expectations.
    for (int i = 0; i < 4; ++i) delays |= (49 + (draws.Next() & 31)) << (8 * i);
    // A draw from 0 to 255 is spread over 0 to 40, 40 is added and the sum is divided by 5, which
    // gives 8 to 16.
    const int32_t beerDays = ((draws.Next() & 255) * 40 / 255 + 40) / 5;

    const struct {
        uint16_t id;
        CGameCommand queued;
    } cases[] = {
        {DebugCmd::kMayor, CGameCommand(kAppointMayor, 0, town, 0, kDebugMayorMarker)},
        {DebugCmd::kFire, CGameCommand(kStartFire, int32_t(tick + 10), 20 << 16, 7 | 9 << 8 | town << 16, 0)},
        {DebugCmd::kPlague, CGameCommand(kStartPlague, delays, int32_t(tick + 7680), (t.population / 40) << 16,
                                         int32_t(World().dayOfYear + 1) | town << 16)},
        {DebugCmd::kPirateAttack, CGameCommand(kSpawnMissionPirate, ship | 45 << 16 | 80 << 24, 0xFFFF | 1 << 24, 0, 0)},
        {DebugCmd::kSiege, CGameCommand(kStartSiege, town, 0, 127, 0)},
        {DebugCmd::kBeerTransport, CGameCommand(kSendLandConvoy, 6 << 8 | 1 << 24, 20 | 500 << 16,
                                                beerDays | 3 << 16 | 'K' << 24, 0)},
        {DebugCmd::kNewTown, CGameCommand(kFoundTown, 0, 2471, 1024, freeEntry | int32_t(towns) << 16)},
    };
    for (const auto& c : cases) {
        // Called exactly once for each entry, since a second call for the plague or the beer would
        // draw again and shift what follows.
        const std::optional<CGameCommand> queued = wnd.QueuedCommandOf(c.id, State());
        ASSERT_TRUE(queued) << c.id;
        EXPECT_EQ(*queued, c.queued) << c.id;
    }

    // Without the town, ship or merchant they need, nothing.
    wnd.currentTown = uint16_t(towns);
    wnd.selectedShip = CDebugWnd::kNone;
    State().seat.localMerchant = 0xFFFF;
    for (uint16_t id : {DebugCmd::kMayor, DebugCmd::kFire, DebugCmd::kPlague, DebugCmd::kPirateAttack,
                        DebugCmd::kBeerTransport})
        EXPECT_FALSE(wnd.QueuedCommandOf(id, State())) << id;
    // A siege is still queued for a town beyond the count. The number is taken modulo the count,
    // so the count itself gives town 0.
    EXPECT_EQ(wnd.QueuedCommandOf(DebugCmd::kSiege, State())->a1, 0) << "the town counted round";
}


// "Zeitablauf": "Pause" stops the clock and closes only while it ran;
// "Vorlauf" runs it fast with the dialog's autosave choice.
TEST_F(DebugWindowTest, TimeFlowDialogPausesAndRunsTheClock) {
    TheSession().timeRuns = 1;
    // The second argument tells the window whether time is running. It decides on the dialog by
    // what it was told last, not by the session's timeRuns, which is 1 here.
    wnd.Frame(State(), false, 0);
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTimeFlow, State()));
    ClickDialog(CDebugOptionsDialog::kPause);
    EXPECT_NE(wnd.OpenDialog(), nullptr) << "time did not run at the window's last pass";
    RunOnePass();
    // The pause was queued all the same. Only closing the dialog depended on the window's last
    // frame.
    EXPECT_EQ(TheSession().timeRuns, 0u);
    wnd.Frame(State(), true, 10);
    ClickDialog(CDebugOptionsDialog::kPause);
    EXPECT_EQ(wnd.OpenDialog(), nullptr);

    const uint32_t autosave = TheSession().automaticSaves;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTimeFlow, State()));
    // Flips the choice against the session's present setting. Nothing reaches the session until
    // "Vorlauf" sends it along.
    ClickDialog(CDebugOptionsDialog::kAutosave);
    PressKey(kVkReturn); // no default button: nothing
    ASSERT_NE(wnd.OpenDialog(), nullptr);
    ClickDialog(CDebugOptionsDialog::kFast);
    EXPECT_EQ(wnd.OpenDialog(), nullptr);
    RunOnePass();
    EXPECT_EQ(TheSession().timeRuns, 1u);
    EXPECT_EQ(TheSession().timeMode, uint32_t(kTimeFast));
    // The expected value is the opposite of the one saved above, so the check does not depend on
    // how the session started.
    EXPECT_EQ(TheSession().automaticSaves, autosave ? 0u : 1u);

    // Escape closes and queues nothing.
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTimeFlow, State()));
    PressKey(kVkEscape);
    EXPECT_EQ(wnd.OpenDialog(), nullptr);
    RunOnePass();
    EXPECT_EQ(TheSession().timeMode, uint32_t(kTimeFast));
}

// "aktueller Ort": the local merchant's towns, sorted by name, the shown
// town selected; "alle" every town; the chosen entry becomes the town.
TEST_F(DebugWindowTest, TownChoiceListsTheMerchantsTownsThenAll) {
    const CMerchant& local = *World().GetMerchant(0);
    // One bit for each town, by its index modulo 32.
    const uint32_t mask = local.GetPresenceMask(World(), State().ships);
    std::vector<std::string> expected;
    for (uint32_t t = 0; t < World().GetTownCount(); ++t)
        if (mask & (1u << (t % 32))) expected.push_back(DebugStr(State().names.GetTownName(t)));
    std::sort(expected.begin(), expected.end());
    ASSERT_FALSE(expected.empty());

    // The last town is not the window's first choice, so the selection checked below must come
    // from currentTown.
    wnd.currentTown = uint16_t(World().GetTownCount() - 1);
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kCurrentTown, State()));
    EXPECT_EQ(Entries(CDebugTownDialog::kTowns), expected);
    PressKey(kVkEscape); // "alle"
    ASSERT_NE(wnd.OpenDialog(), nullptr);
    const std::vector<std::string> all = Entries(CDebugTownDialog::kTowns);
    ASSERT_EQ(all.size(), World().GetTownCount());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    const int shown = wnd.OpenDialog()->Selected(CDebugTownDialog::kTowns);
    // The list is sorted by name, so the position in it says nothing about the town. EntryData
    // carries the town's index.
    EXPECT_EQ(wnd.OpenDialog()->EntryData(CDebugTownDialog::kTowns, shown), World().GetTownCount() - 1);

    // The first entry through the drop-down and OK.
    ClickDialog(CDebugTownDialog::kTowns);
    const CDebugDialog& dialog = *wnd.OpenDialog();
    const DlgControl& combo = *dialog.Find(CDebugTownDialog::kTowns);
    ASSERT_TRUE(combo.dropped);
    PressKey(kVkUp);
    // More steps up than there are entries. The selection stops at the first entry and does not
    // wrap, so it ends at 0 from wherever it started.
    for (int i = 0; i < int(all.size()); ++i) PressKey(kVkUp);
    PressKey(kVkReturn);
    // Read while the dialog is open. After OK the window has no open dialog, and `dialog` is not
    // used any more.
    const uint32_t first = dialog.EntryData(CDebugTownDialog::kTowns, 0);
    EXPECT_EQ(dialog.Selected(CDebugTownDialog::kTowns), 0);
    ClickDialog(CDebugDialog::kIdOk);
    EXPECT_EQ(wnd.OpenDialog(), nullptr);
    EXPECT_EQ(wnd.currentTown, first);

    // OK on an empty list: town 0.
    uint16_t town = 5;
    CDebugTownDialog empty(State(), town, 0);
    EXPECT_EQ(empty.EntryCount(CDebugTownDialog::kTowns), 0);
    empty.Press(CDebugDialog::kIdOk, State());
    EXPECT_EQ(town, 0);
    EXPECT_EQ(empty.Ended(), CDebugDialog::End::kOk);
}

// "Schiff auswählen" and "Konvoi auswähen": the entries name each usable
// ship with its marks; the choice becomes the selection and clears the
// other; no convoy gives none.
TEST_F(DebugWindowTest, ShipAndConvoyChoiceSetTheSelections) {
    const uint16_t a = test::AddFleetShip(State(), 0, 1, "Cebo", 0);
    const uint16_t b = test::AddFleetShip(State(), 0, 1, "Garza", 0);
    State().ships.GetShip(b)->autoFlags |= 1;
    // The list may hold only ships in port or at sea, so 'Garza' must be missing from it although
    // she belongs to the merchant and stands in the same town.
    State().ships.GetShip(b)->state = 7; // neither in port nor at sea
    // Set beforehand, so the test can see that choosing a ship clears the convoy selection.
    wnd.selectedConvoy = 3;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kChooseShip, State()));
    const std::vector<std::string> ships = Entries(CDebugShipDialog::kChoice);
    const std::string town = DebugStr(State().names.GetTownName(1));
    // Built from the same parts as the dialog's entry: number, class, name, town, and the capacity
    // turned from internal units into loads and rounded to a whole number.
    const std::string cebo =
        DebugFormat("Nr.%i: %s 'Cebo'  in %s ( %.0f L )", int(a),
                    DebugStr(ShipClassName(State().ships.GetShip(a)->shipClass)).c_str(), town.c_str(),
                    double(State().ships.GetShip(a)->capacity) * kLoadFactor);
    EXPECT_TRUE(Has(ships, cebo + " K")) << cebo;
    for (const std::string& e : ships) EXPECT_EQ(e.find("'Garza'"), std::string::npos) << e;
    // Down to Cebo's entry, then "auswählen".
    ClickDialog(CDebugShipDialog::kChoice);
    // The entry is found by its text, because the game may give the merchant other ships before
    // it. The list opens on its first entry, so its position is also the number of steps down.
    const int at = int(std::find(ships.begin(), ships.end(), cebo + " K") - ships.begin());
    for (int i = 0; i < at; ++i) PressKey(kVkDown);
    PressKey(kVkReturn); // closes the drop-down
    PressKey(kVkReturn); // "auswählen"
    EXPECT_EQ(wnd.OpenDialog(), nullptr);
    EXPECT_EQ(wnd.selectedShip, a);
    EXPECT_EQ(wnd.selectedConvoy, CDebugWnd::kNone);

    // Gives away the merchant's convoys, so the dialog finds none and shows its single line of
    // notice instead.
    for (uint16_t c = 0; c < State().ships.ConvoyCount(); ++c)
        if (State().ships.GetConvoy(c)->owner == 0) State().ships.GetConvoy(c)->owner = 9;
    uint16_t ship = a, convoy = 0;
    CDebugShipDialog none(State(), CDebugShipDialog::kConvoys, 0, ship, convoy);
    EXPECT_EQ(none.EntryText(CDebugShipDialog::kChoice, 0), "kein Konvoi gefunden");
    // OK on the notice has no choice to take over, so it clears the ship as well as the convoy.
    none.Press(CDebugDialog::kIdOk, State());
    EXPECT_EQ(convoy, CDebugWnd::kNone);
    EXPECT_EQ(ship, CDebugWnd::kNone);

    // A merchant without a ship: the dialog ends as it opens.
    CDebugShipDialog shipless(State(), CDebugShipDialog::kShips, int16_t(World().GetMerchantCount()), ship, convoy);
    EXPECT_EQ(shipless.Ended(), CDebugDialog::End::kCancel);
}

// The dialogs over the window's picture.
TEST_F(DebugWindowTest, DialogPictures) {
    wnd.view = 0;
    wnd.currentTown = 0;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTimeFlow, State()));
    test::ExpectLikeGoldenIn("debug", PictureOfPaint(wnd.Paint(State())), "dialog-time-flow.png");
    PressKey(kVkEscape);
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kCurrentTown, State()));
    // The picture is taken with the list dropped down, which shows the entries over the rest of
    // the dialog.
    ClickDialog(CDebugTownDialog::kTowns);
    test::ExpectLikeGoldenIn("debug", PictureOfPaint(wnd.Paint(State())), "dialog-town.png");
    // With the list open, Escape closes only the list. The dialog stays, and Return then presses
    // its OK button.
    PressKey(kVkEscape); // the drop-down
    PressKey(kVkReturn); // OK
    ASSERT_EQ(wnd.OpenDialog(), nullptr);
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTraderInfo, State()));
    test::ExpectLikeGoldenIn("debug", PictureOfPaint(wnd.Paint(State())), "dialog-trader.png");
}


// "Gegnerinfo": the merchant's page, ">>" past the last merchant with a
// home town back to the first, a typed number of one without a home put
// back.
TEST_F(DebugWindowTest, TraderInformationPagesThroughMerchantsWithAHome) {
    const uint16_t ship = test::AddFleetShip(State(), 0, 1, "Cebo", 0);
    State().ships.GetShip(ship)->cargo[kBarrelGood] = 300;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTraderInfo, State()));
    // The cast also proves that this entry opened the trader dialog and not another one.
    auto* dialog = dynamic_cast<CDebugTraderDialog*>(wnd.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    const CMerchant& m = *World().GetMerchant(0);
    EXPECT_EQ(dialog->Text(CDebugTraderDialog::kName), DebugStr(State().names.GetFirstName(m.firstNameIndex)) + " " +
                                                          DebugStr(State().names.GetFamilyName(m.familyNameIndex)));
    EXPECT_EQ(dialog->Text(CDebugTraderDialog::kCashAndOffices).find(DebugFormat("%i G und ", int(m.cash))), 0u);
    const std::string fleet = dialog->Text(CDebugTraderDialog::kFleet);
    EXPECT_NE(fleet.find(" Mann Besatzung und einer relativen Auslastung "), std::string::npos) << fleet;
    // A click on Cebo's entry shows its details.
    int row = -1;
    // The row is searched by the ship's index in EntryData, as the merchant may have other ships
    // listed before it.
    for (int i = 0; i < dialog->EntryCount(CDebugTraderDialog::kShipList); ++i)
        if (dialog->EntryData(CDebugTraderDialog::kShipList, i) == ship) row = i;
    ASSERT_GE(row, 0);
    // The click below is computed from the row number alone. It would miss an entry that can only
    // be reached by scrolling.
    ASSERT_LT(row, 10) << "on the list's first page";
    const DlgControl& list = *dialog->Find(CDebugTraderDialog::kShipList);
    WindowMessage click;
    click.message = WM_LBUTTONDOWN;
    click.x = wnd.DialogLeft() + CDebugDialog::ToPixelsX(list.rect.x) + 20;
    // From the window's top: dialog, caption, the list's own place, 2 pixels to its first entry,
    // the rows above, and 5 pixels into the wanted entry.
    click.y = wnd.DialogTop() + CDebugDialog::kCaptionHeight + CDebugDialog::ToPixelsY(list.rect.y) + 2 +
              row * CDebugDialog::kEntryHeight + 5;
    wnd.HandleMessage(click, State());
    ASSERT_EQ(dialog->Selected(CDebugTraderDialog::kShipList), row);
    EXPECT_EQ(dialog->Text(CDebugTraderDialog::kUtilisation), "noch keine Fahrten");
    EXPECT_EQ(dialog->Text(CDebugTraderDialog::kStatus), "Status 0");
    const std::vector<std::string> details = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < dialog->EntryCount(CDebugTraderDialog::kShipDetails); ++i)
            out.push_back(dialog->EntryText(CDebugTraderDialog::kShipDetails, i));
        return out;
    }();
    // Guards the fixed index 1 and back() below.
    ASSERT_GE(details.size(), 4u);
    // The use of the ship in percent: the 300 units of cargo put in above against its whole
    // capacity, both in internal units.
    EXPECT_EQ(details[1], DebugFormat("Auslastung: %.2f Prozent", 300.0 * 100.0 / State().ships.GetShip(ship)->capacity));
    EXPECT_TRUE(Has(details, DebugFormat("%.2f Fass %s", 300 * kBarrelFactor, DebugStr(GoodName(kBarrelGood)).c_str())));
    EXPECT_EQ(details.back(), DebugFormat("Besatzung: %u", unsigned(State().ships.GetShip(ship)->crew)));

    // Merchant 1 has no home town: ">>" from 0 goes back to 0, and typing 1
    // puts 0 back.
    World().GetMerchant(1)->homeTown = 0xFF;
    ClickDialog(CDebugTraderDialog::kNext);
    EXPECT_EQ(dialog->Merchant(), 0);
    // Puts the cursor in the number field. Backspace removes the "0", and the typed 1 is judged
    // only when a click elsewhere leaves the field.
    ClickDialog(CDebugTraderDialog::kNumber);
    PressKey(kVkBack);
    PressKey('1');
    ClickDialog(CDebugTraderDialog::kName); // leaves the field
    EXPECT_EQ(dialog->Merchant(), 0);
    EXPECT_EQ(dialog->Text(CDebugTraderDialog::kNumber), "0");
    PressKey(kVkEscape);
    EXPECT_EQ(wnd.OpenDialog(), nullptr);
}

// "Kontor&autohandel": a stored buy price opens in "Kaufen für"; only a
// move after a change sends the shown good, closing sends nothing.
TEST_F(DebugWindowTest, OfficeAutoTradeSendsAChangedGoodOnlyWhenMovingOn) {
    const CKontor* office = nullptr;
    uint16_t officeIndex = 0;
    // Keeps the index next to the pointer, since the expected order names the office by its
    // number.
    for (uint16_t k = 0; k < World().Kontors().Size(); ++k)
        if (World().Kontors()[k].owner == 0) {
            office = &World().Kontors()[k];
            officeIndex = k;
            break;
        }
    ASSERT_NE(office, nullptr);
    // A buy price is stored as a negative limit, so -150 has to open as "Kaufen" with 150 in the
    // field.
    World().Kontors()[officeIndex].priceLimit[0] = -150;
    // The stock limit is kept in internal units and shown in whole units of the good, here 3.
    World().Kontors()[officeIndex].minStock[0] = 3 * DebugUnit(0);
    CDebugAutoTradeDialog dialog(State(), office->town, 0);
    ASSERT_EQ(dialog.Ended(), CDebugDialog::End::kOpen);
    EXPECT_TRUE(dialog.Find(CDebugAutoTradeDialog::kBuy)->checked);
    EXPECT_EQ(dialog.Text(CDebugAutoTradeDialog::kPrice), "150");
    EXPECT_EQ(dialog.Text(CDebugAutoTradeDialog::kLimit), "3");
    EXPECT_EQ(dialog.Text(CDebugAutoTradeDialog::kLimitLabel), "maximaler Bestand in Last");
    dialog.Press(CDebugAutoTradeDialog::kNext, State());
    EXPECT_TRUE(dialog.TakeQueued().empty()) << "nothing changed";
    EXPECT_EQ(dialog.Good(), 1);
    // Twice back from good 1 leads to 0 and then round to 23, the last good. One step on brings
    // the dialog back to good 0. None of these moves follows a change.
    dialog.Press(CDebugAutoTradeDialog::kPrevious, State());
    dialog.Press(CDebugAutoTradeDialog::kPrevious, State());
    EXPECT_EQ(dialog.Good(), 23);
    dialog.Press(CDebugAutoTradeDialog::kNext, State());

    // Good 0: the limit typed, then on.
    dialog.SetText(CDebugAutoTradeDialog::kLimit, "7");
    // The place is given in dialog units, turned into pixels with the caption added, and 5 pixels
    // inside. The typed limit is followed by this click before the dialog moves on.
    dialog.Click(CDebugDialog::ToPixelsX(101) + 5, CDebugDialog::kCaptionHeight + CDebugDialog::ToPixelsY(163) + 5, State());
    dialog.Press(CDebugAutoTradeDialog::kNext, State());
    const std::vector<CGameCommand> sent = dialog.TakeQueued();
    ASSERT_EQ(sent.size(), 1u);
    // The expected order carries the typed 7 in internal units, while the price keeps its stored
    // form, -150, although it was shown as 150.
    cmd::SetOfficeOrder order;
    order.quantity = 7 * DebugUnit(0);
    order.limit = -150;
    order.office = officeIndex;
    order.good = 0;
    EXPECT_EQ(sent[0], ToCommand(order));

    // A change to the last good shown and the dialog closed: nothing.
    dialog.SetText(CDebugAutoTradeDialog::kLimit, "9");
    dialog.Click(CDebugDialog::ToPixelsX(101) + 5, CDebugDialog::kCaptionHeight + CDebugDialog::ToPixelsY(163) + 5, State());
    // TakeQueued emptied the dialog's queue above, so anything in it now could only come from
    // closing with Escape.
    dialog.Key(kVkEscape, State());
    EXPECT_EQ(dialog.Ended(), CDebugDialog::End::kCancel);
    EXPECT_TRUE(dialog.TakeQueued().empty());

    // Without an office in the town it never opens.
    uint16_t town = 0;
    // Looks for the first town in which merchant 0 has no office. The assertion after the loop
    // makes sure that there is one.
    for (; town < World().GetTownCount(); ++town) {
        bool mine = false;
        for (uint16_t k = 0; k < World().Kontors().Size(); ++k)
            mine = mine || (World().Kontors()[k].owner == 0 && World().Kontors()[k].town == town);
        if (!mine) break;
    }
    ASSERT_LT(town, World().GetTownCount());
    EXPECT_EQ(CDebugAutoTradeDialog(State(), town, 0).Ended(), CDebugDialog::End::kCancel);
}


// The entries that change this machine's game at once: weapons, letters,
// the alderman's office and missions moved on; none of them in a network
// game.
TEST_F(DebugWindowTest, DirectEntriesFillWeaponsPostLettersAndMoveMissions) {
    const uint16_t town = 1;
    wnd.currentTown = town;
    CTown& t = Town(town);
    t.weaponStock.fill(10);
    // One stock is already above the level the entry fills up to. It has to stay at 90000, while
    // those at 10 rise to 80000; the cutlasses rise from 500 to 1000.
    t.weaponStock[2] = 90000;
    t.cutlassStock = 500;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kNewWeapons, State()));
    RunOnePass();
    EXPECT_EQ(t.weaponStock[0], 80000);
    EXPECT_EQ(t.weaponStock[2], 90000);
    EXPECT_EQ(t.cutlassStock, 1000);

    // The newest letter of the local merchant after each entry.
    auto newestLetter = [&]() -> const CLetter* { return State().letters.GetLetter(World().GetMerchant(0)->letterHead); };
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kTreasureMap, State()));
    RunOnePass();
    const CLetter* map = newestLetter();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->type, BRIEFSINN_MISSIONSKARTENEU);
    EXPECT_EQ(map->key, town);
    EXPECT_LT(map->U16At(10), 32);
    bool spotFound = false;
    // The letter's spot is drawn at random, so the test goes through all the spots, checks that
    // they lie within bounds, and asks that the letter names one of them.
    for (uint32_t spot = 0; spot < kDebugTreasureSpots; ++spot) {
        const auto [x, y] = DebugTreasureSpot(spot);
        EXPECT_TRUE(x >= 84 && x <= 2292 && y >= 105 && y <= 1695) << spot;
        spotFound = spotFound || (map->U16At(12) == x && map->U16At(14) == y);
    }
    EXPECT_TRUE(spotFound);
    // One spot is pinned to its exact numbers, which would show a change in the formula that still
    // stays within bounds.
    EXPECT_EQ(DebugTreasureSpot(3), (std::pair<int32_t, int32_t>{159, 321}));

    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kRecruiterLetter, State()));
    RunOnePass();
    const CLetter* recruiter = newestLetter();
    ASSERT_NE(recruiter, nullptr);
    EXPECT_EQ(recruiter->type, BRIEFSINN_WERBER_1STBRIEF);
    EXPECT_LT(recruiter->key, World().GetTownCount());
    EXPECT_LT(recruiter->U16At(8), State().names.MaleCount());
    EXPECT_LT(recruiter->U16At(10), State().names.FamilyCount());
    // The sum is random too, so only its form is checked: whole thousands from 3000 to 8000.
    EXPECT_EQ(recruiter->U16At(12) % 1000, 0);
    EXPECT_GE(recruiter->U16At(12), 3000);
    EXPECT_LE(recruiter->U16At(12), 8000);
    EXPECT_EQ(recruiter->U16At(14), World().dayOfYear + 14);

    // Alderman: the world's office; the candidate: mayor of his home town
    // in a game made with the window, trusted and better reputed there.
    CMerchant& m = *World().GetMerchant(0);
    const uint8_t home = m.homeTown;
    // Without this mark the mayor's office would be refused, as in the test of the queued
    // commands.
    State().settings.debugGame = 1;
    Town(home).mayor = 0xFF;
    // Saved before the entry, because the expected value is 50 points above it and not a fixed
    // number.
    const float reputation = m.reputation[home][1];
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kAldermanCandidate, State()));
    RunOnePass();
    EXPECT_EQ(Town(home).mayor, 0);
    EXPECT_EQ(m.esteem, 1000);
    EXPECT_EQ(m.aldermanCandidate, 0);
    EXPECT_FLOAT_EQ(m.reputation[home][1], reputation + 50.0f);
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kAlderman, State()));
    RunOnePass();
    EXPECT_EQ(World().aldermanMerchant, 0);
    EXPECT_EQ(World().aldermanTown, home);
    EXPECT_EQ(m.aldermanCandidate & 1, 1);

    // "Hochzeitsfeier": a wedding mission due in ten days is due a day from
    // now with its variables; none pending changes nothing.
    CEventQueue& events = State().events;
    // Takes out all pending missions of number 4, so that the first try truly has none to move.
    while (events.RemoveMission(4)) {
    }
    const uint64_t before = test::HashState(State());
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kWeddingMission, State()));
    RunOnePass();
    EXPECT_EQ(test::HashState(State()), before);
    // A day has 256 ticks, so this mission is due in ten days. Type and number make it the
    // wedding, while the 77 and the three variables serve to show that its contents move with it.
    const uint16_t e = events.ScheduleIndex(World().tick + 10 * 256);
    ASSERT_NE(e, kNoEvent);
    events.GetEvent(e)->type = EREIGNIS_MISSION;
    events.GetEvent(e)->SetU16At(16, 4);
    events.GetEvent(e)->SetU16At(20, 77);
    events.SetMissionVariables(e, {5, 6, 7});
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kWeddingMission, State()));
    RunOnePass();
    uint16_t moved = kNoEvent;
    // The mission is searched for again, because moving it may give it another index than `e`.
    // Returning true ends the walk at the first match.
    events.WalkPending([&](uint16_t i, const CEvent& ev) {
        if (ev.type != EREIGNIS_MISSION || ev.U16At(16) != 4) return false;
        moved = i;
        return true;
    });
    ASSERT_NE(moved, kNoEvent);
    // Due one day from now instead of ten.
    EXPECT_EQ(events.GetEvent(moved)->dueTick, World().tick + 256);
    EXPECT_EQ(events.GetEvent(moved)->U16At(20), 77);
    ASSERT_NE(events.MissionVariables(moved), nullptr);
    EXPECT_EQ(*events.MissionVariables(moved), (std::vector<int32_t>{5, 6, 7}));

    MakeNetworkGame();
    for (uint16_t id : {DebugCmd::kNewWeapons, DebugCmd::kTreasureMap, DebugCmd::kRecruiterLetter,
                        DebugCmd::kAldermanCandidate, DebugCmd::kAlderman, DebugCmd::kWeddingMission,
                        DebugCmd::kMapContestMission})
        EXPECT_FALSE(wnd.IsEnabled(id, State())) << id;
}


// "Landhandel fertigstellen" and "Mauer fertigstellen": the stables of both
// ends begin and are all but done, the route open; a wall is laid out and
// its pieces handed to the builders, who are all but done; a town with no
// ground has no wall to finish.
TEST_F(DebugWindowTest, LandRouteAndWallAreAllButFinished) {
    uint16_t a = 0xFFFF, b = 0xFFFF;
    // Routes name their ends by town table entry and not by town index, so the loop looks for a
    // route whose two ends both exist in this small game.
    for (const LandRoute& r : kLandRoutes) {
        for (uint16_t t = 0; t < World().GetTownCount(); ++t) {
            if (Town(t).tableId == r.townA) a = t;
            if (Town(t).tableId == r.townB) b = t;
        }
        if (a != 0xFFFF && b != 0xFFFF) break;
        // Forgets a single end before the next route, otherwise ends of two different routes could
        // be taken for a pair.
        a = b = 0xFFFF;
    }
    ASSERT_NE(a, 0xFFFF) << "the data set has two towns of one land route";
    for (uint16_t t : {a, b}) {
        // This small game's towns stand on no ground; these two get theirs.
        ASSERT_TRUE(Town(t).grid.LoadTow(Town(t).layoutId));
        // Cleared beforehand, so the open route found below is the command's work.
        Town(t).buildingFlags &= ~TownBuildings::kLandRouteOpen;
    }
    // The command is given from the second end of the route, and yet both towns have to change.
    wnd.currentTown = b;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kFinishLandRoute, State()));
    RunOnePass();
    for (uint16_t t : {a, b}) {
        EXPECT_TRUE(Town(t).buildingFlags & TownBuildings::kLandRouteOpen) << t;
        // The stable was added last and therefore heads the list of work. One step of work is
        // left, so the builders still finish it in the usual way.
        const CTownBuilding* first = Town(t).GetBuilding(Town(t).constructionHead);
        ASSERT_NE(first, nullptr) << t;
        EXPECT_EQ(first->kind, 39);
        EXPECT_EQ(first->workLeft, 1);
    }

    const uint16_t town = a;
    CTown& t = Town(town);
    // Read before the command runs, since laying out the wall may change the stage and the check
    // below depends on where the town started.
    const uint8_t stage = t.GetWallStage();
    wnd.currentTown = town;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kFinishWall, State()));
    RunOnePass();
    if (stage <= 1) {
        int queued = 0;
        // Walks the whole list of work, in which the stable from above still stands. The walk ends
        // at the first index beyond the town's capacity.
        for (uint16_t i = t.constructionHead; i < t.Capacity(); i = t.buildings[i].next) {
            EXPECT_LE(t.buildings[i].workLeft, 1);
            queued += t.buildings[i].kind == kKindWallPiece;
        }
        EXPECT_GT(queued, 0) << "wall pieces went to the builders";
    }
    CTown& bare = Town(b);
    // Without cells the ground is gone and the wall stage is 255. The command must then leave the
    // state exactly as it was.
    bare.grid.cells.clear();
    bare.wallPlanHead = kNoBuilding;
    ASSERT_EQ(bare.GetWallStage(), 255) << "no ground: no stage";
    const uint64_t before = test::HashState(State());
    wnd.currentTown = b;
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kFinishWall, State()));
    RunOnePass();
    EXPECT_EQ(test::HashState(State()), before);
}

// "Automatischer Bau": each busy trade (working hours above a quarter)
// brings a business of the town's first office, and a seventh of the
// newcomers the houses of each class are counted for: one busy trade one
// house of each class, seven up to two of each, every house with its
// materials added to the town's stock (this bare ground has no lot for a house, so
// the materials stay). A town without an office builds nothing.
TEST_F(DebugWindowTest, AutoBuildHousesTheWorkersOfTheBusyTrades) {
    uint16_t town = 0xFFFF;
    // The loop's condition ends the search as soon as a town is found, so the first town with an
    // office is taken.
    for (uint16_t t = 0; t < World().GetTownCount() && town == 0xFFFF; ++t)
        if (World().GetKontor(Town(t).firstKontor)) town = t;
    ASSERT_NE(town, 0xFFFF) << "the data set's game has an office";
    CTown& t = Town(town);
    // This small game's towns stand on no ground; this one gets its own.
    ASSERT_TRUE(t.grid.LoadTow(t.layoutId));
    auto businesses = [&] {
        int n = 0;
        // The step counter bounds the walk to the town's capacity, so a broken chain cannot hang
        // the test. Kinds 4 to 20 are counted as businesses.
        for (uint16_t i = t.constructionHead, steps = 0; i < t.Capacity() && steps++ <= t.Capacity();
             i = t.buildings[i].next)
            n += t.buildings[i].kind >= 4 && t.buildings[i].kind <= 20;
        return n;
    };
    constexpr int kBricks = 19;
    struct Case {
        int busyTrades, housesEach;
    };
    for (const Case c : {Case{1, 1}, Case{7, 2}}) {
        // 250 is exactly a quarter of the full 1000 and does not yet count as busy, while 251
        // does. The trades are first all set back, so the second case does not inherit the first
        // one's.
        for (CTownUnit& unit : t.production) unit.typeEfficiency = 250;
        // Every second trade from 20 downwards: one busy trade is 20 alone, seven are 20, 18 and
        // so on down to 8.
        for (int k = 0; k < c.busyTrades; ++k) t.production[size_t(20 - 2 * k)].typeEfficiency = 251;
        const int before = businesses();
        const int32_t bricks = t.stock[kBricks];
        wnd.currentTown = town;
        ASSERT_TRUE(wnd.OnCommand(DebugCmd::kAutoBuild, State()));
        RunOnePass();
        int32_t oneEach = 0;
        // The bricks for one house of each of the three classes, in internal units. The growth of
        // the stock is measured in this sum.
        for (int kind : {21, 24, 27}) oneEach += BuildingKind(kind).bricks * GoodTradeUnit(kBricks);
        // Each business started on the way recounts the town's trades, so
        // a later trade may no longer count as busy: at least one house of
        // each class, at most what all the busy trades ask for.
        EXPECT_GE(t.stock[kBricks] - bricks, oneEach) << c.busyTrades;
        EXPECT_LE(t.stock[kBricks] - bricks, c.housesEach * oneEach) << c.busyTrades;
        // The houses come in full sets of the three classes, so the growth divides by the sum of
        // one set without a rest.
        EXPECT_EQ((t.stock[kBricks] - bricks) % oneEach, 0) << "whole houses";
        EXPECT_GT(businesses(), before) << c.busyTrades;
        EXPECT_LE(businesses() - before, c.busyTrades);
    }

    // Cuts the town off from its offices. The entry is still accepted, but its pass must leave the
    // hash unchanged.
    t.firstKontor = 0xFFFF;
    const uint64_t before = test::HashState(State());
    ASSERT_TRUE(wnd.OnCommand(DebugCmd::kAutoBuild, State()));
    RunOnePass();
    EXPECT_EQ(test::HashState(State()), before);
}

} // namespace
} // namespace velmora
