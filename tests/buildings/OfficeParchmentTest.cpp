// The trading office window in the small one-player game on the generated
// data set: the week's books, goods, storage and guards, the standing
// orders, the personal page and the move of home, and the office menu while
// the office is being built. Every command the window sends is run through
// the command table from the player's slot, as a peer would receive it.
#include "buildings/OfficeMenu.h"
#include "buildings/OfficeParchment.h"

#include "common/Cp1252.h"

#include "2DLib/FrameClock.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "sidemenus/SideMenuShip.h"
#include "kit/CommandRun.h"
#include "rules/OfficeFigures.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using Office = COfficeParchment;

constexpr int kOfficeGrain = 0, kOfficeBeer = 3;

// ---- Figures from hand-made records ---------------------------------------------------

TEST(OfficeFigures, EstimatesFollowTheOfficesWeekAndThePropertyTaxTheWorlds) {
    struct Case {
        int32_t thisWeek, lastWeek;
        int day;
        int32_t byOffice, byWorld;
    };
    for (const Case& c : {
             // Three days booked, 300: a hundred a day for the office's week.
             Case{300, 50, 2, 700, 1050},
             // The tax on the world's weekday 1 is seven times what is booked.
             Case{40, 0, 1, 140, 280},
             // The first day with something booked: seven times it.
             Case{25, 90, 0, 175, 175},
             // The first day with nothing booked: last week's figure.
             Case{0, 90, 0, 90, 90},
             // Signed division truncates toward zero.
             Case{-10, 0, 2, -21, -35},
         }) {
        EXPECT_EQ(Office::EstimateByOfficeDay(c.thisWeek, c.lastWeek, c.day), c.byOffice) << c.thisWeek << " " << c.day;
        EXPECT_EQ(Office::EstimateByWorldDay(c.thisWeek, c.lastWeek, c.day), c.byWorld) << c.thisWeek << " " << c.day;
    }
    // Each office turns its week on a day set by its town.
    const uint32_t tick = 10 * 256 + 3;
    EXPECT_EQ(Office::GlobalWeekday(tick), 3);
    EXPECT_EQ(Office::OfficeWeekday(tick, 0), 2);
    EXPECT_EQ(Office::OfficeWeekday(tick, 32), 1);
    // Day 800 is the world's weekday 2 of a week whose last whole week ran
    // from the third to the ninth of March.
    EXPECT_EQ(Office::BalanceDate(800 * 256 + 5), "3. mar. a 9. mar.");
}

TEST(OfficeFigures, StorageRentAndSecurityFollowTheStockAndTheGuards) {
    struct Case {
        int32_t grainLoads, beerBarrels, otherUnits;
        uint16_t capacity;
        uint8_t guards;
        int32_t needed, rented, maxGuards, security;
    };
    for (const Case& c : {
             // 50 loads or less is always safe, even with a store too small
             // to hold a guard of its own.
             Case{40, 50, 0, 0, 0, 45, 45, 1, 0},
             // A little over 50 and no guards: (1000 - 1000) ... safe too.
             Case{60, 0, 0, 50, 0, 60, 10, 1, 0},
             // Room for six guards, none hired, 250 loads: the worst.
             Case{250, 0, 0, 1050, 0, 250, 0, 6, 3},
             // Six hired: (6000 / 7 - 1000) < 0, the best.
             Case{250, 0, 0, 1050, 6, 250, 0, 6, 0},
             // Two of six: (2000 - 1000) x 200 / 200 = 1000: low.
             Case{250, 0, 0, 1050, 2, 250, 0, 6, 3},
             // Five of six, 150 loads: (1000 - 1000) = 0: the best.
             Case{150, 0, 0, 1050, 5, 150, 0, 6, 0},
             // Three of six, 150 loads: (1500 - 1000) x 100 / 200 = 250: high.
             Case{150, 0, 0, 1050, 3, 150, 0, 6, 1},
             // Broken barrels of other goods count whole barrels only.
             Case{0, 0, 2 * 200 + 199, 50, 0, 1, 0, 1, 0},
         }) {
        CKontor office;
        office.stock[kOfficeGrain] = c.grainLoads * kLoadUnits + 1999;
        office.stock[kOfficeBeer] = c.beerBarrels * kBarrelUnits;
        office.extraLoad = c.otherUnits;
        office.capacity = c.capacity;
        office.guards = c.guards;
        const Office::WarehouseFigures f = Office::ComputeWarehouse(office);
        EXPECT_EQ(f.needed, c.needed) << c.grainLoads;
        EXPECT_EQ(f.rented, c.rented) << c.grainLoads;
        EXPECT_EQ(f.maxGuards, c.maxGuards) << c.capacity;
        EXPECT_EQ(f.security, c.security) << c.grainLoads << " " << int{c.guards};
        EXPECT_EQ(MaxOfficeGuards(office), c.maxGuards);
    }
    EXPECT_EQ(Office::SecurityWord(0), std::string("Máxima"_cp));
    EXPECT_EQ(Office::SecurityWord(3), "Baja");
}

TEST(OfficeFigures, PersonalFlagsMoveOnlyWhereTheyShouldAndTheUnderworldIsClamped) {
    CMerchant m;
    m.homeTown = 2;
    m.townRank[2] = 1; // the next rank asks for 7.5 and 200,000
    m.standing[2] = 7.0f;
    m.standingYesterday[2] = 7.25f;
    m.companyValue = 250'000;
    Office::PersonalFigures f = Office::ComputePersonal(m, 2, {});
    EXPECT_TRUE(f.reputationFell);
    EXPECT_TRUE(f.reputationShort);
    EXPECT_FALSE(f.wealthShort);
    EXPECT_EQ(f.rank, 1);

    // Away from home the hints keep what they were.
    m.standing[4] = 1.0f;
    m.standingYesterday[4] = 0.5f;
    Office::PersonalFigures away = Office::ComputePersonal(m, 4, f);
    EXPECT_FALSE(away.reputationFell);
    EXPECT_TRUE(away.reputationShort);

    // From rank 5 on no hint at all.
    m.townRank[2] = 5;
    m.companyValue = 0;
    f = Office::ComputePersonal(m, 2, f);
    EXPECT_FALSE(f.reputationShort);
    EXPECT_FALSE(f.wealthShort);

    struct Case {
        int16_t notoriety;
        int16_t shown;
    };
    for (const Case& c : {Case{4 << 8, 4}, Case{6 << 8, 6}, Case{100 << 8, 20}, Case{-100 * 256, -20}, Case{255, 0}}) {
        m.notoriety = c.notoriety;
        EXPECT_EQ(Office::ComputePersonal(m, 2, {}).underworld, c.shown) << c.notoriety;
    }
}

// ---- The window in a running game -------------------------------------------------------

class OfficeWindowTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<COfficeParchment>(), nullptr);
        ASSERT_NE(FindWindow<COfficeMenu>(), nullptr);
        ASSERT_TRUE(window().IsLoaded());
        player = static_cast<uint16_t>(State().seat.localMerchant);
        me = State().world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        office = State().world.FindKontor(player, home, true);
        ASSERT_NE(office, nullptr);
        office->buildDays = 0;
        officeIndex = State().world.GetKontorIndex(office);
        me->cash = 1'000'000;
        Sent();
    }
    void TearDown() override {
        if (window().IsShown()) window().Close();
        test::DataSetGameFixture::TearDown();
    }

    COfficeParchment& window() { return *FindWindow<COfficeParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        Frame();
    }
    void Frame() {
        g_FrameClock.gameClock += 20;
        window().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    std::vector<Cmd> Sent() {
        CGameSession& s = TheSession();
        std::vector<Cmd> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    // Every command the window sent, run as the player's peer sends it.
    void RunAll(const std::vector<Cmd>& sent) {
        for (const Cmd& c : sent) EXPECT_TRUE(test::RunCommandFrom(State(), c, TheSession().ownSlot)) << c.id;
    }
    static bool Same(const Cmd& c, int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4 = 0) {
        return c.id == id && c.a1 == a1 && c.a2 == a2 && c.a3 == a3 && c.a4 == a4;
    }
    void Hire() {
        RunAll({Cmd(kHireAdministrator, player, home, 0)});
        ASSERT_TRUE(office->HasAdministrator(State().ships));
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
    CKontor* office = nullptr;
    int32_t officeIndex = 0;
};

TEST_F(OfficeWindowTest, TheBooksTotalFiveRowsAndFlagShortRawMaterials) {
    office->weekBooks = {};
    office->weekBooks[CKontor::kBookRents] = {70, 140};
    office->weekBooks[CKontor::kBookWages] = {35, 70};
    office->weekBooks[CKontor::kBookTaxes] = {14, 21};
    office->weekBooks[CKontor::kBookTrade] = {-700, 350};
    office->weekBooks[CKontor::kBookStaff] = {1000, 1000};
    office->weekBooks[CKontor::kBookSpare] = {7, 7};
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kBalancePage));
    const Office::BalanceFigures& f = window().GetBalance();
    // Trade shows its earnings; the administrator stays out of the totals.
    EXPECT_EQ(f.lastWeek[3], -350);
    EXPECT_EQ(f.totalLastWeek, 140 - 70 - 21 - 350 - 7);
    EXPECT_EQ(f.totalEstimate, f.estimate[0] - f.estimate[1] - f.estimate[2] + f.estimate[3] - f.estimate[5]);
    EXPECT_EQ(f.estimate[4], 1000) << "no administrator: what is booked";
    EXPECT_FALSE(f.administrator);
    EXPECT_EQ(f.wage, office->buildingCount + 10);
    EXPECT_EQ(window().GetAdministratorButton().GetText(), "Contratar admin.");
    // The date names the last whole week of the world's calendar.
    EXPECT_NE(f.date.find(" a "), std::string::npos);
    EXPECT_EQ(f.date, Office::BalanceDate(State().world.tick));
}

TEST_F(OfficeWindowTest, HiringAndDismissingAskFirstAndDismissingClearsEveryOrder) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kBalancePage));
    // Asked, then cancelled: nothing sent.
    Click(window().GetAdministratorButton());
    Frame();
    ASSERT_TRUE(window().IsQuestionShown());
    EXPECT_EQ(window().GetConfirmButton().GetText(), "Contratar");
    Click(window().GetCancelButton());
    Frame();
    EXPECT_FALSE(window().IsQuestionShown());
    EXPECT_TRUE(window().GetAdministratorButton().IsVisible());
    EXPECT_TRUE(Sent().empty());

    Click(window().GetAdministratorButton());
    Frame();
    Click(window().GetConfirmButton());
    Frame();
    std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kHireAdministrator, player, home, 0));
    RunAll(sent);
    ASSERT_TRUE(office->HasAdministrator(State().ships));
    office->priceLimit[kOfficeBeer] = 55;
    Frame();
    EXPECT_EQ(window().GetAdministratorButton().GetText(), "Despedir admin.");

    Click(window().GetAdministratorButton());
    Frame();
    EXPECT_EQ(window().GetConfirmButton().GetText(), "Despedir");
    Click(window().GetConfirmButton());
    Frame();
    sent = Sent();
    ASSERT_EQ(sent.size(), 21u);
    for (int r = 0; r < 20; ++r) EXPECT_TRUE(Same(sent[static_cast<size_t>(r)], kSetOfficeOrder, 0, 0, officeIndex, r));
    EXPECT_TRUE(Same(sent[20], kHireAdministrator, player, home, 1));
    RunAll(sent);
    EXPECT_FALSE(office->HasAdministrator(State().ships));
    EXPECT_EQ(office->priceLimit[kOfficeBeer], 0);
}

TEST_F(OfficeWindowTest, GuardButtonsStayWithinZeroAndTheMaximum) {
    office->capacity = 250; // room for two
    office->guards = 0;
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kWarehousePage));
    EXPECT_FALSE(window().GetGuardDecrease().IsEnabled());
    EXPECT_TRUE(window().GetGuardIncrease().IsEnabled());
    for (int step = 1; step <= 2; ++step) {
        Click(window().GetGuardIncrease());
        Frame();
        const std::vector<Cmd> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(Same(sent[0], kSetOfficeGuards, player, home, step));
        RunAll(sent);
        Frame();
    }
    EXPECT_EQ(office->guards, 2);
    EXPECT_FALSE(window().GetGuardIncrease().IsEnabled());
    EXPECT_TRUE(window().GetGuardDecrease().IsEnabled());
    Click(window().GetGuardDecrease());
    Frame();
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetOfficeGuards, player, home, 1));
}

TEST_F(OfficeWindowTest, OrdersShowOnlyWithAnAdministratorAndCycleThroughTheirModes) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kAutoTradePage));
    EXPECT_FALSE(window().GetRow(0).amount.IsVisible());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), Office::kVeilWithoutAdministrator);
    window().Close();
    ASSERT_NO_FATAL_FAILURE(Hire());
    me->priceLimits[kOfficeBeer] = {80, 30}; // remembered: sell at 80, buy at 30
    office->minStock[kOfficeBeer] = 12 * kBarrelUnits;
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kAutoTradePage));
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), 50);
    Office::OrderRow& row = window().GetRow(kOfficeBeer);
    ASSERT_TRUE(row.amount.IsVisible());
    EXPECT_EQ(row.amount.m_value, 12);
    EXPECT_TRUE(row.noOrder.IsVisible());
    EXPECT_FALSE(row.price.IsVisible());

    struct Step {
        CKestrelButton Office::OrderRow::*button;
        int mode;
        int32_t limit;
    };
    for (const Step& s : {Step{&Office::OrderRow::noOrder, Office::kBuyOrder, -30},
                          Step{&Office::OrderRow::buyMode, Office::kSellOrder, 80},
                          Step{&Office::OrderRow::sellMode, Office::kNoOrder, 0}}) {
        Click(row.*s.button);
        Frame();
        EXPECT_EQ(window().GetRowMode(kOfficeBeer), s.mode);
        const std::vector<Cmd> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(Same(sent[0], kSetOfficeOrder, 12 * kBarrelUnits, s.limit, officeIndex, kOfficeBeer)) << s.limit;
        EXPECT_EQ(row.price.IsVisible(), s.mode != Office::kNoOrder);
        RunAll(sent);
        EXPECT_EQ(office->priceLimit[kOfficeBeer], s.limit);
    }

    // A step at the top sends the order as it stands.
    row.amount.SetValue(Office::kMaxOrderValue);
    row.sentAmount = Office::kMaxOrderValue;
    Click(row.amountUp);
    Frame();
    std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetOfficeOrder, Office::kMaxOrderValue * kBarrelUnits, 0, officeIndex, kOfficeBeer));

    // The reserve mark flips and tells the office.
    Click(row.reserve);
    Frame();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetOfficeGoodSwitch, kOfficeBeer, player, home, 1));
    EXPECT_TRUE(window().IsReserveMarked(kOfficeBeer));
    RunAll(sent);
    EXPECT_EQ(office->minStockMask >> kOfficeBeer & 1u, 1u);
}

TEST_F(OfficeWindowTest, ATypedAmountIsSentWhenItChangesAndWhenTheBoxIsLeftNotEveryFrame) {
    ASSERT_NO_FATAL_FAILURE(Hire());
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kAutoTradePage));
    Office::OrderRow& row = window().GetRow(kOfficeGrain);
    ASSERT_TRUE(row.amount.SetKeyFocus());
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(Sent().empty()) << "a box merely holding the focus sends nothing";
    row.amount.SetValue(7);
    for (int i = 0; i < 5; ++i) Frame();
    std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetOfficeOrder, 7 * kLoadUnits, 0, officeIndex, kOfficeGrain));
    row.amount.ClearKeyFocus();
    Frame();
    Frame();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "leaving the box sends it once more";
    RunAll(sent);
    EXPECT_EQ(office->minStock[kOfficeGrain], 7 * kLoadUnits);
}

TEST_F(OfficeWindowTest, MovingHomeCostsAShareOfTheCompanyAndNeedsTheCash) {
    // Home is elsewhere now; the office's town is a league town.
    const uint8_t other = static_cast<uint8_t>((home + 1) % State().world.GetTownCount());
    me->homeTown = other;
    State().world.GetTown(home)->situation |= TownSituation::kLeagueTown;
    me->companyValue = 18'840;
    me->cash = 2499;
    ASSERT_NO_FATAL_FAILURE(OpenOn(Office::kRelocationPage));
    EXPECT_EQ(window().GetRelocationCost(), 2500);
    ASSERT_TRUE(window().GetAdministratorButton().IsVisible());
    EXPECT_EQ(window().GetAdministratorButton().GetText(), "Traslado");
    Click(window().GetAdministratorButton());
    Frame();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(window().HasRelocationAnswer());
    EXPECT_EQ(window().GetFormerHomeTown(), 255);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(window().GetAdministratorButton().IsVisible()) << "the refusal stays";

    // Chosen again with exactly the cost: the move.
    me->cash = 2500;
    window().SetPage(Office::kRelocationPage);
    Frame();
    Click(window().GetAdministratorButton());
    Frame();
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kMoveHome, player, home, 2500));
    EXPECT_EQ(window().GetFormerHomeTown(), other);
    RunAll(sent);
    EXPECT_EQ(me->homeTown, home);
    EXPECT_EQ(me->cash, 0);

    // A company in debt pays the most.
    me->companyValue = -5;
    EXPECT_EQ(RelocationCost(*me), kMaxRelocationCost);
}

TEST_F(OfficeWindowTest, TheMenuOffersNoPagesWhileTheOfficeIsBuilt) {
    EXPECT_NE(COfficeMenu::ConstructionNotice(1).find("1 día"_cp), std::string::npos);
    EXPECT_EQ(COfficeMenu::ConstructionNotice(1).find("días"_cp), std::string::npos);
    EXPECT_NE(COfficeMenu::ConstructionNotice(12).find("12 días"_cp), std::string::npos);

    office->buildDays = 3;
    COfficeMenu& menu = *FindWindow<COfficeMenu>();
    menu.PrepareOpen();
    EXPECT_EQ(menu.GetConstructionDays(), 3);
    menu.ToggleSelf(nullptr);
    // The ship menu rolls up first, then the office's unrolls.
    for (int i = 0; i < 400 && menu.GetSlideState() != CMenuBase::kOpen; ++i) {
        g_FrameClock.gameClock += 20;
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->Update();
        menu.Update();
    }
    ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    for (int i = 0; i < COfficeMenu::kPageButtons; ++i) EXPECT_FALSE(menu.GetButton(i).IsVisible()) << i;

    // Finished: the pages come, the move only where merchants may live.
    office->buildDays = 0;
    State().world.GetTown(home)->situation &= ~TownSituation::kLeagueTown;
    g_FrameClock.gameClock += 20;
    menu.Update();
    for (int i = 0; i < COfficeMenu::kPageButtons; ++i) EXPECT_TRUE(menu.GetButton(i).IsVisible()) << i;
    EXPECT_TRUE(menu.GetButton(0).IsEnabled());
    EXPECT_FALSE(menu.GetButton(COfficeMenu::kRelocationButton).IsEnabled());
}

TEST_F(OfficeWindowTest, EveryPageDrawsOnTheHomeOffice) {
    ASSERT_NO_FATAL_FAILURE(Hire());
    window().Open();
    const int x = window().GetX(), y = window().GetY(), w = window().GetWidth(), h = window().GetHeight();
    std::vector<std::vector<uint32_t>> pages;
    for (int page = 0; page < Office::kPages; ++page) {
        window().SetPage(page);
        Frame();
        pages.push_back(FramePixels(x, y, w, h));
    }
    for (int a = 0; a < Office::kPages; ++a)
        for (int b = a + 1; b < Office::kPages; ++b) EXPECT_NE(pages[a], pages[b]) << a << " " << b;
}

} // namespace
} // namespace velmora
