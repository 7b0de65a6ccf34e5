// The city gate's window in a one-player game on the generated data set
// with the null video, reached as a player reaches it: a click on the home
// town's gate in the town view, then the menu's pages.
#include "2DLib/Screen.h"
#include "buildings/CityGateMenu.h"
#include "buildings/CityGateParchment.h"
#include "buildings/GoldenGrab.h"
#include "buildings/WindowKit.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/TownGuardDay.h"
#include "battles/TownGuard.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "battles/Fuerst.h"
#include "kit/CommandRun.h"
#include "world/EventQueue.h"
#include "world/TownTable.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "sim/CommandFields.h"
#include "world/Town.h"
#include "world/World.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <string>

namespace velmora {
namespace {

// The town view's click on an object, as a test reaches it.
struct GateViewClicks : CLightningView {
    using CLightningView::OnClickObject;
};

// The tests reach the window through the town view, then set up the world's state directly and let
// whole frames run, so menu, window and interior panel work together as in play. A page rebuilds
// itself from the world on each frame, which is why a change to the world is followed by a frame
// before anything is checked. The helpers prepare what the pages need: goods the prince wants, a
// ship in port, a siege, or a land-route task.
class CityGateParchmentTest : public test::DataSetGameFixture {
protected:
    static constexpr int32_t kCityGateType = 47;
    // Starts the game and clicks the home town's gate; true once its menu
    // has unrolled.
    bool ClickTheGate() {
        // The view is looked up after the screen has started and one frame has run; if either
        // fails, nothing below is tried.
        if (!screen.Init() || g_ScreenList.RunFrame() != kScreenContinue) return false;
        CLightningView& view = *FindWindow<CLightningView>();
        // The small game's towns stand without walls: a gate is raised on
        // free ground there (a new game's towns are founded with theirs).
        for (int32_t c = 4; c < 60 && !test::FindViewObject(view, kCityGateType, m_gate); c += 3)
            for (int32_t r = 4; r < 60 && !view.PlaceObject(c, r, kCityGateType, 0, 255); r += 3) {}
        // The search above fills m_gate when it finds a gate, so this check also decides whether
        // the tile may be used. The failure is added by hand because an ASSERT cannot be used in a
        // function that returns a value.
        if (!test::FindViewObject(view, kCityGateType, m_gate)) {
            ADD_FAILURE() << "no gate in the shown town";
            return false;
        }
        ClickGateTile();
        return test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kOpen; });
    }
    void ClickGateTile() {
        // The handler is protected, and the using declaration in GateViewClicks opens it up. The
        // pointer taken through that struct still belongs to CLightningView, so it can be called
        // on the real view, which is no GateViewClicks.
        auto click = &GateViewClicks::OnClickObject;
        (FindWindow<CLightningView>()->*click)(Point3{}, m_gate, true, kMouseLeftUp);
    }
    // Looked up anew on each call and dereferenced at once, so it may be used only while the
    // window is registered.
    static CCityGateParchment& Window() { return *FindWindow<CCityGateParchment>(); }
    static CGameState& State() { return TheSession().MutableState(); }
    static uint16_t Me() { return static_cast<uint16_t>(TheSession().localMerchant); }
    // The prince of the shown town wants these goods, in slot order, each
    // as much as he can (a contract may be offered for any of them).
    static CTownGuard& Wants(std::initializer_list<uint8_t> goods) {
        // All slots are emptied first, so nothing the generated town wanted is left over. Passing
        // kNoWantedGood leaves a gap at that place in the list, which lets a test check that empty
        // slots are passed over. The list must not be longer than the guard's slots.
        CTownGuard& guard = *State().world.GetTownGuard(static_cast<uint32_t>(Window().GetTown()));
        guard.wantedGoods.fill(kNoWantedGood);
        guard.wantLevels.fill(0);
        size_t slot = 0;
        for (uint8_t g : goods) {
            // The level is written before the index moves on in the next line, so level and good
            // land in the same slot.
            guard.wantLevels[slot] = kMaxWantLevel;
            guard.wantedGoods[slot++] = g;
        }
        return guard;
    }
    // A new ship of the local merchant, lying at the shown town's quay.
    static CShip& ShipInTown() {
        const auto town = static_cast<uint8_t>(Window().GetTown());
        // The ship comes without cargo from here; a test loads it through the returned reference.
        const uint16_t ship = test::AddFleetShip(State(), static_cast<uint8_t>(Me()), town, "Prinzessin", kShipIdle);
        return *State().ships.GetShip(ship);
    }
    // Clicks a button and lets a frame run; the commands it queued.
    static std::vector<CGameCommand> ClickAndRun(CKestrelButton& button) {
        // The queue is emptied first, so the result holds what this click and its frame queued.
        // The game may queue orders of its own in that frame, and tests that meet them filter by
        // command.
        test::TakeSentCommands();
        test::ClickControl(button);
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        return test::TakeSentCommands();
    }
    // The shown town, walled with three gates, is besieged by the host's
    // command; its local merchant is the mayor. The army stands at the
    // gates, the breach closed, the town not taken, as `ready` leaves it.
    static CFuerst& Besiege(bool prince = true) {
        // The walls and gates are raised before the siege command runs, since the command passes
        // through the game's own check. A caller whose town already has an army must reset it
        // first. The returned army is the live one, so a test can change its state afterwards.
        CGameState& state = State();
        const auto town = static_cast<uint32_t>(Window().GetTown());
        CTown& t = *state.world.GetTown(town);
        t.mayor = Me();
        t.buildingFlags |= kSiegeWallsFlag;
        for (uint8_t n = 0; n < kLeastDefenceBuildings; ++n) {
            const uint16_t item = t.AllocBuildingItem();
            CTownBuilding& gate = t.buildings[item];
            // The gates stand in one column on rows 14, 15 and 16.
            gate.row = static_cast<uint8_t>(14 + n);
            gate.col = 14;
            gate.owner = kTownOwner;
            gate.kind = kKindWallPiece + 1;
            gate.workLeft = 0;
            // Each new gate goes to the front of the town's defence list: it points at the old
            // head and then becomes the head. Doing it the other way round would make the gate
            // point at itself and lose the rest of the list.
            gate.next = t.defenceHead;
            t.defenceHead = item;
        }
        // The siege goes through the command and not straight into the world, so army and guard
        // get the state the game itself would give them. An EXPECT is used because this function
        // returns a reference and an ASSERT would not compile.
        EXPECT_TRUE(test::RunCommandFrom(
            state, ToCommand(cmd::StartSiege{static_cast<int32_t>(town), 0, 100, prince ? 1 : 0}), kHostSlot));
        CTownGuard& guard = *state.world.GetTownGuard(town);
        EXPECT_EQ(guard.stance, 2);
        CFuerst& army = *guard.army;
        // Clearing all four fields gives one known starting point: arrived, not leaving, no breach
        // and not taken. The tests then switch on the single state they need.
        army.approachCountdown = 0;
        army.withdrawalCountdown = 0;
        army.breachOpen = 0;
        army.townTaken = 0;
        return army;
    }
    // A land route between the shown town and another, taken by the local
    // merchant and under way with `stagesLeft` of its 30 stages to build.
    static uint16_t LandRouteTask(uint8_t stagesLeft) {
        CGameState& state = State();
        const auto town = static_cast<uint8_t>(Window().GetTown());
        // The other end of the route is town 0 or 1, whichever is not shown, so the world needs at
        // least two towns.
        const uint8_t other = town == 0 ? 1 : 0;
        const LandRoute* route = nullptr;
        for (const LandRoute& r : kLandRoutes)
            if (r.taskDays == 30) route = &r;
        EXPECT_NE(route, nullptr);
        // The route table names towns by their table entries, so both towns are given the entries
        // of the chosen route. Without that the generated towns need not be joined by a 30-day
        // route.
        state.world.townTableIndex[town] = route->townA;
        state.world.townTableIndex[other] = route->townB;
        // The event is scheduled for the same tick as the task's deadline, a hundred days ahead,
        // so it does not fall due while a test runs.
        const uint16_t i = state.events.ScheduleIndex(state.world.tick + 100 * kTicksPerDay);
        CEvent& ev = *state.events.GetEvent(i);
        ev.type = EREIGNIS_ELDERMANNAUFGABE;
        // The parameters are cleared before they are written; clearing them later would wipe out
        // the holder and the towns.
        ev.params = {};
        ev.SetU32At(task::kDeadline, state.world.tick + 100 * kTicksPerDay);
        ev.SetU8At(task::kKind, task::kLandRoute);
        ev.SetU8At(task::kHolder, static_cast<uint8_t>(Me()));
        ev.SetU8At(task::kStarted, 1);
        // The three bytes hold the two ends of the route and the stages still to build: 12 means
        // that 18 of the 30 are done.
        ev.SetU8At(16, town);
        ev.SetU8At(17, other);
        ev.SetU8At(18, stagesLeft);
        state.world.GetMerchant(Me())->aldermanCandidate = 1;
        return i;
    }
    test::GoldenPicture Grab() {
        CCityGateParchment& window = Window();
        // The picture is cut to the window's own rectangle, so the rest of the screen does not
        // affect the comparison.
        const int x = window.GetX(), y = window.GetY(), w = window.GetWidth(), h = window.GetHeight();
        return test::PictureOf(FramePixels(x, y, w, h), w);
    }
    IsoTile m_gate{};
};

// Follows the way a player takes, from the tile to the opened menu, and then a second time after
// closing.
TEST_F(CityGateParchmentTest, AClickOnTheHomeTownsGateUnrollsItsMenuOverTheFirstPage) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    EXPECT_EQ(FindWindow<CCityGateMenu>()->GetParchment(), &window);
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kPresentsPage);
    EXPECT_EQ(window.Caption(), "Presentes");
    ASSERT_FALSE(window.PageTexts().empty());
    // The fragment leaves out the accented letter before it. The window's texts are in code page
    // 1252 and this source is not, so a search across the accent would not match.
    EXPECT_NE(window.PageTexts()[0].find("ncipe"), std::string::npos) << "the prince's mood first";
    EXPECT_EQ(window.GetTown(), FindWindow<CLightningView>()->GetTown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CCityGateMenu::kInteriorSet);
    // The first page's veil offset, the same as page 0 has in the table of the next test.
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), 300);
    // The close button shuts the window and rolls the menu up.
    test::ClickControl(window.GetCloseButton());
    // The menu takes several frames to roll up, so the test waits for the closed state before it
    // looks at the window.
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kNoPage);
    // A second click on the gate opens it again on the first page.
    ClickGateTile();
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    // The page was cleared on closing, so this shows that opening chooses the first page anew and
    // does not resume an earlier one.
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kPresentsPage);
}

TEST_F(CityGateParchmentTest, EachPageVeilsTheGateAndNamesItsActionAnyOtherShowsOnlyTheCloseButton) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    struct Row {
        int page;
        const char* caption;
        int veil;
        const char* action;
        bool rows, steps;
    };
    // One row for each page number from 0 to 7. The veil is the cover offset the interior panel
    // must show; the last two columns say whether the deliver buttons and the step buttons belong
    // to the page.
    const Row rows[] = {
        {0, "Presentes", 300, "Dar", false, false},
        {1, "Venta de mercancías", 300, "Confirmar", false, true},
        {2, "Contratos de entrega", 252, "Confirmar", false, false},
        {3, "Préstamo", 268, "Mercancía entregada", false, false},
        {4, "Ruta terrestre", 220, "Confirmar", true, true},
        {5, "Atacar", 364, "Ordenar un ataque", false, false},
        {6, "Rendirse", 364, "Rendirse", false, false},
        {7, "Comprar libertad", 332, "Comprar libertad", false, false},
    };
    for (const Row& r : rows) {
        // No frame runs before the checks, so SetPage itself has to settle caption, veil and
        // buttons.
        window.SetPage(r.page);
        EXPECT_EQ(window.GetPage(), r.page);
        EXPECT_EQ(window.Caption(), Utf8ToCp1252(r.caption)) << r.page;
        EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), r.veil) << r.page;
        EXPECT_EQ(window.GetAction().GetText(), Utf8ToCp1252(r.action)) << r.page;
        for (int i = 0; i < CCityGateParchment::kRows; ++i) {
            EXPECT_EQ(window.GetDeliverButton(i).IsVisible(), r.rows) << r.page;
            EXPECT_EQ(window.GetStepButton(i).IsVisible(), r.steps) << r.page;
        }
    }
    // The numbers just below and just above the valid range, and one far outside it. They must all
    // end as no page, not as the nearest valid one.
    for (int page : {-1, 8, 200}) {
        window.SetPage(page);
        EXPECT_EQ(window.GetPage(), CCityGateParchment::kNoPage) << page;
        EXPECT_TRUE(window.Caption().empty()) << page;
        EXPECT_TRUE(window.GetCloseButton().IsVisible()) << page;
        EXPECT_FALSE(window.GetAction().IsVisible()) << page;
        EXPECT_FALSE(window.GetAmountBox().IsVisible()) << page;
        for (int i = 0; i < CCityGateParchment::kRows; ++i) {
            EXPECT_FALSE(window.GetSellButton(i).IsVisible()) << page;
            EXPECT_FALSE(window.GetDeliverButton(i).IsVisible()) << page;
            EXPECT_FALSE(window.GetStepButton(i).IsVisible()) << page;
        }
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_TRUE(window.IsShown()) << "no page still leaves the window open";
    }
}

TEST_F(CityGateParchmentTest, TheStepButtonsAreOneChoice) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    window.SetPage(CCityGateParchment::kSalePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 1);
    // Indexes of buttons, not amounts: button 1 stands for a step of five and button 3 for all
    // there is.
    constexpr int kFive = 1, kAll = 3;
    test::ClickControl(window.GetStepButton(kAll));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Everything is a marker value of its own, so the step cannot be taken for an ordinary count.
    EXPECT_EQ(window.GetStep(), CCityGateParchment::kAllStep);
    test::ClickControl(window.GetStepButton(kFive));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 5);
    // Just the last button clicked may be checked; the earlier choice of all must have been
    // released.
    for (int i = 0; i < CCityGateParchment::kSteps; ++i)
        EXPECT_EQ(window.GetStepButton(i).IsChecked(), i == kFive) << i;
    // A click on the checked button keeps it the choice.
    test::ClickControl(window.GetStepButton(kFive));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 5);
    EXPECT_TRUE(window.GetStepButton(kFive).IsChecked());
}

TEST_F(CityGateParchmentTest, TheGateIdlesUntilAnArmyComesThenShowsThePortcullisWhateverThePage) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    ASSERT_EQ(panel.GetCurrentSet(), CCityGateMenu::kInteriorSet);
    // In peace the lantern burns, and within the first idle wait the
    // watchman or the banner stirs.
    ASSERT_TRUE(test::RunFramesUntil([&] {
        return panel.IsAnimationRunning(CCityGateParchment::kWatchmanScene) ||
               panel.IsAnimationRunning(CCityGateParchment::kBannerScene);
    }));
    EXPECT_TRUE(panel.IsAnimationRunning(CCityGateParchment::kLanternScene));
    EXPECT_FALSE(panel.IsAnimationRunning(CCityGateParchment::kPortcullisScene));
    // The siege comes while another page than the first is showing, so the scene cannot depend on
    // the presents page.
    window.SetPage(CCityGateParchment::kLoanPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // An army comes before the town: the very next frame shows the
    // portcullis down and nothing else moving.
    CGameState& state = TheSession().MutableState();
    const auto town = static_cast<uint32_t>(window.GetTown());
    StartSiegeArmy(state, town, 0, 100, true);
    ASSERT_TRUE(state.world.GetTownGuard(town)->IsSiegeActive());
    // A single frame is allowed: the portcullis must come down at once and not wait for an idle
    // scene to end.
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(panel.IsAnimationRunning(CCityGateParchment::kPortcullisScene));
    for (int scene : {CCityGateParchment::kLanternScene, CCityGateParchment::kWatchmanScene,
                      CCityGateParchment::kBannerScene})
        EXPECT_FALSE(panel.IsAnimationRunning(scene)) << scene;
}

TEST(CityGateGoodwill, LevelsGoByFourThousandNinetySixAndTopOutAtFour) {
    struct Row {
        uint16_t goodwill;
        int level;
    };
    // The level is the goodwill divided by 4096 and capped at 4. The rows stand on both sides of
    // each border: 0x3FFF is 16383 and gives 3, while 0x4000 is 16384 and gives 4. The highest
    // value would give 15 without the cap.
    const Row rows[] = {{0, 0}, {4095, 0}, {4096, 1}, {8191, 1}, {8192, 2}, {0x3FFF, 3}, {0x4000, 4}, {0xFFFF, 4}};
    for (const Row& r : rows) EXPECT_EQ(CCityGateParchment::GoodwillLevel(r.goodwill), r.level) << r.goodwill;
}

TEST_F(CityGateParchmentTest, TheMayorsPresentGoesInThousandsWithinTheTreasuryAndOneIsAnInsult) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = TheSession().MutableState();
    const auto town = static_cast<uint32_t>(window.GetTown());
    CTown& home = *state.world.GetTown(town);
    // Only the mayor is offered the present, so the local merchant is given the office before the
    // frame that builds the page.
    home.mayor = TheSession().localMerchant;
    home.treasury = 5'000'000;
    state.world.GetTownGuard(town)->goodwill = 0x2000;
    test::TakeSentCommands();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::vector<std::string> texts = window.PageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[1].find("regalo para animar"), std::string::npos);
    EXPECT_TRUE(window.GetAmountBox().IsVisible());
    EXPECT_TRUE(window.GetAction().IsVisible());
    // A typed amount outside 0..min(treasury, 999,999) comes back inside
    // before anything is sent.
    struct Typed {
        int32_t treasury;
        int typed;
        int kept;
    };
    // Four ways to be outside: above the typed limit, below zero, above the treasury, and with a
    // treasury that is itself negative. In the last case the upper bound falls under zero, and the
    // amount must still end at 0 and not at -10.
    const Typed typed[] = {{5'000'000, 5'000'000, 999'999}, {5'000'000, -5, 0}, {2500, 4000, 2500}, {-10, 7, 0}};
    for (const Typed& t : typed) {
        home.treasury = t.treasury;
        window.GetAmountBox().SetValue(t.typed);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(window.GetAmountBox().m_value, t.kept) << t.typed;
    }
    // Correcting the amount is the window's own affair and must queue nothing.
    EXPECT_TRUE(test::TakeSentCommands().empty());
    home.treasury = 2500;
    window.GetAmountBox().SetValue(0);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    test::ClickControl(window.GetPlus());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetAmountBox().m_value, 1000);
    // The first click gave 1000; the next three go to 2000, then to 2500 where the treasury ends,
    // and then change nothing.
    for (int i = 0; i < 3; ++i) {
        test::ClickControl(window.GetPlus());
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    EXPECT_EQ(window.GetAmountBox().m_value, 2500);
    test::ClickControl(window.GetMinus());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The step is a full thousand off the current 2500, with no rounding to the thousand below.
    EXPECT_EQ(window.GetAmountBox().m_value, 1500);
    // One coin is an insult, sent all the same.
    window.GetAmountBox().SetValue(1);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    test::ClickControl(window.GetAction());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::vector<CGameCommand> sent = test::TakeSentCommands();
    ASSERT_EQ(sent.size(), 1u);
    // The command names the town and the sum as typed, so the prince receives exactly one coin.
    EXPECT_EQ(CommandAs<cmd::GivePresent>(sent[0]), (cmd::GivePresent{static_cast<int32_t>(town), 1}));
    EXPECT_TRUE(window.IsAnswered());
    EXPECT_EQ(window.GetAnswer(), CCityGateParchment::kInsulted);
    EXPECT_FALSE(window.GetAmountBox().IsVisible());
    // The page chosen again asks afresh; any other amount is thanked.
    window.SetPage(CCityGateParchment::kPresentsPage);
    window.GetAmountBox().SetValue(2000);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    test::ClickControl(window.GetAction());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetAnswer(), CCityGateParchment::kThanked);
    EXPECT_EQ(test::TakeSentCommands().size(), 1u);
}

TEST_F(CityGateParchmentTest, OthersSeeOnlyThePrincesMoodAndASiegeShutsTheMayorsPresent) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = TheSession().MutableState();
    const auto town = static_cast<uint32_t>(window.GetTown());
    CTown& home = *state.world.GetTown(town);
    // Some merchant other than the local one; the number just has to differ.
    home.mayor = TheSession().localMerchant + 1;
    home.treasury = 50'000;
    state.world.GetTownGuard(town)->goodwill = 0x3000;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The mood alone, against three texts for the mayor.
    EXPECT_EQ(window.PageTexts().size(), 1u);
    EXPECT_FALSE(window.GetAmountBox().IsVisible());
    EXPECT_FALSE(window.GetAction().IsVisible());
    home.mayor = TheSession().localMerchant;
    window.GetAmountBox().SetValue(3000);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Checked before the siege begins, so that the shut controls further down are known to come
    // from the siege and not from the amount.
    EXPECT_TRUE(window.GetAction().IsEnabled());
    StartSiegeArmy(state, town, 0, 100, true);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    for (CDrawable* c : std::initializer_list<CDrawable*>{&window.GetAmountBox(), &window.GetAction(), &window.GetMinus(),
                                                          &window.GetPlus()})
        EXPECT_FALSE(c->IsEnabled());
    test::TakeSentCommands();
    test::ClickControl(window.GetAction());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The commands are searched by kind and not expected to be none at all, because a besieged
    // town may queue orders of its own in the same frame.
    for (const CGameCommand& c : test::TakeSentCommands()) EXPECT_NE(c.id, kGivePresent);
}

constexpr uint8_t kGrain = 0; // in loads
constexpr uint8_t kBeer = 3;  // in barrels

TEST_F(CityGateParchmentTest, TheSaleSellsWhatTheOfficeAndShipsHoldInStepsAtThePrincesPrice) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = State();
    const auto town = static_cast<uint32_t>(window.GetTown());
    // The first slot is empty on purpose. The window must pass over it, so grain stands in row 0
    // although the guard keeps it in slot 1.
    Wants({kNoWantedGood, kGrain, kBeer});
    // Whole units only, the office's cut on its own: 7 + 3 loads of grain,
    // 0 + 2 barrels of beer.
    CKontor& office = *state.world.FindKontor(Me(), static_cast<uint16_t>(town), true);
    // The 1999 units above seven loads are no whole load and cannot be sold. They have to be lying
    // there untouched at the end.
    office.stock[kGrain] = 7 * kLoadUnits + 1999;
    office.stock[kBeer] = 199;
    CShip& ship = ShipInTown();
    ship.cargo[kGrain] = 3 * kLoadUnits;
    ship.cargo[kBeer] = 2 * kBarrelUnits;
    // The cargo was written directly, so the ship's own count is brought up to date by hand.
    ship.RecountCargo();
    window.SetPage(CCityGateParchment::kSalePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window.GetRowCount(), 2);
    EXPECT_NE(window.PageTexts().front().find("siguientes"), std::string::npos);
    // The expected price comes from the game's own rule, so the test holds for whatever price the
    // generated town yields.
    const int32_t grainPrice = PrinceGatePrice(state, town, kGrain, PrinceDeal::Sale);
    EXPECT_EQ(window.GetRowGood(0), kGrain);
    EXPECT_EQ(window.GetSellButton(0).GetText(), std::to_string(grainPrice));
    EXPECT_EQ(window.GetRowGood(1), kBeer);
    EXPECT_EQ(window.GetStockBox(0).GetText(), "10");
    EXPECT_EQ(window.GetStockBox(1).GetText(), "2");
    EXPECT_FALSE(window.GetSellButton(2).IsVisible());
    // Each step sells at most what is left; every sale goes through the
    // game's own check and is paid at the prince's price.
    struct Sale {
        int stepButton;
        int32_t units;
        const char* left;
    };
    // Ten loads fall to 9 by one, then to 4 by five. The third row presses the step of ten with
    // four left, so four are sold and the stock reads 0.
    const Sale sales[] = {{0, 1, "9"}, {1, 5, "4"}, {2, 4, "0"}};
    const int32_t cashBefore = state.world.GetMerchant(Me())->cash;
    for (const Sale& sale : sales) {
        test::ClickControl(window.GetStepButton(sale.stepButton));
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        const std::vector<CGameCommand> sent = ClickAndRun(window.GetSellButton(0));
        ASSERT_EQ(sent.size(), 1u) << sale.stepButton;
        // The price shown goes along in the command, together with good, seller and town.
        EXPECT_EQ(CommandAs<cmd::SellGoodsToPrince>(sent[0]),
                  (cmd::SellGoodsToPrince{sale.units, grainPrice, kGrain, static_cast<uint8_t>(Me()),
                                          static_cast<uint8_t>(town)}));
        // Runs as the local player's own slot, the way the order would come from his machine.
        EXPECT_TRUE(test::RunCommandFrom(state, sent[0], TheSession().ownSlot));
        // The stock box is filled again by a frame; read before it, the box would still show the
        // amount from before the sale.
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(window.GetStockBox(0).GetText(), sale.left) << sale.stepButton;
    }
    // 1 + 5 + 4 loads were all paid at the price first shown, so the sales in between did not
    // lower it.
    EXPECT_EQ(state.world.GetMerchant(Me())->cash, cashBefore + 10 * grainPrice);
    EXPECT_EQ(office.stock[kGrain], 1999);
    EXPECT_EQ(ship.cargo[kGrain], 0);
    // Nothing left of grain: its button is shut and sends nothing.
    EXPECT_FALSE(window.GetSellButton(0).IsEnabled());
    EXPECT_TRUE(ClickAndRun(window.GetSellButton(0)).empty());
    // "Máx." sells all the beer there is.
    test::ClickControl(window.GetStepButton(3));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::vector<CGameCommand> beer = ClickAndRun(window.GetSellButton(1));
    ASSERT_EQ(beer.size(), 1u);
    EXPECT_EQ(CommandAs<cmd::SellGoodsToPrince>(beer[0]).units, 2);
    EXPECT_TRUE(test::RunCommandFrom(state, beer[0], TheSession().ownSlot));
    EXPECT_EQ(ship.cargo[kBeer], 0);
    // Both barrels came from the ship. The office's 199 units make no whole barrel and stay where
    // they are.
    EXPECT_EQ(office.stock[kBeer], 199);
}

TEST_F(CityGateParchmentTest, AGoodThePrinceNoLongerWantsLeavesTheListAndSellsNothing) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    const auto town = static_cast<uint16_t>(window.GetTown());
    CTownGuard& guard = Wants({kGrain, kBeer});
    CKontor& office = *State().world.FindKontor(Me(), town, true);
    office.stock[kGrain] = 5 * kLoadUnits;
    office.stock[kBeer] = 5 * kBarrelUnits;
    window.SetPage(CCityGateParchment::kSalePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window.GetRowCount(), 2);
    // The click on the grain's row lands as the prince drops grain: the
    // beer moves up into that row, and neither good is sold.
    test::TakeSentCommands();
    test::ClickControl(window.GetSellButton(0));
    // The order matters: the click is already waiting when the prince changes his mind, and a
    // single frame then meets both. A window that remembered just the row number would sell the
    // beer that has moved up into it.
    guard.wantedGoods[0] = kNoWantedGood;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(test::TakeSentCommands().empty());
    ASSERT_EQ(window.GetRowCount(), 1);
    EXPECT_EQ(window.GetRowGood(0), kBeer);
    EXPECT_FALSE(window.GetSellButton(1).IsVisible());
    // With one good left the text speaks in the singular, where the earlier test with two goods
    // looks for the plural.
    EXPECT_NE(window.PageTexts().front().find("lo siguiente"), std::string::npos);
    // A siege shuts the sale.
    StartSiegeArmy(State(), town, 0, 100, true);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_FALSE(window.GetSellButton(0).IsEnabled());
    // The click is still made on the shut button, and other commands from the besieged town are
    // let pass; just a sale would be wrong.
    for (const CGameCommand& c : ClickAndRun(window.GetSellButton(0))) EXPECT_NE(c.id, kSellGoodsToPrince);
}

using Day = CCityGateParchment::DeliveryDay;

TEST(CityGateDeliveryDays, DeliveriesFallOnTheSeventhAndTwentyFirstAndAnOfferNamesTheSlotTenDaysOn) {
    constexpr uint16_t kYear = 1305;
    struct Row {
        int day, month; // month 1..12
        Day slot, firstOfOffer;
    };
    // The slot is the next 7th or 21st, today included: the 7th gives the 7th, the 8th gives the
    // 21st, the 22nd gives the 7th of the next month. An offer counts ten days on first, so the
    // 21st of June reaches the 1st of July and gives the 7th. The 31st of December reaches the
    // 10th of January and gives the 21st.
    const Row rows[] = {
        {1, 1, {7, 1}, {21, 1}},    {7, 3, {7, 3}, {21, 3}},    {8, 3, {21, 3}, {21, 3}},
        {21, 6, {21, 6}, {7, 7}},   {22, 6, {7, 7}, {7, 7}},    {28, 5, {7, 6}, {7, 6}},
        {15, 12, {21, 12}, {7, 1}}, {31, 12, {7, 1}, {21, 1}},
    };
    for (const Row& r : rows) {
        // Any hour of the day counts as the day.
        const uint32_t tick = DateToTicks(static_cast<uint8_t>(r.day), static_cast<uint8_t>(r.month - 1), kYear) + 200;
        // DateToTicks counts months from 0, while the days here and in the table count them from
        // 1, hence the subtraction above.
        EXPECT_EQ(CCityGateParchment::DeliverySlot(tick), r.slot) << r.day << "." << r.month;
        EXPECT_EQ(CCityGateParchment::FirstDelivery(tick), r.firstOfOffer) << r.day << "." << r.month;
    }
    EXPECT_EQ(CCityGateParchment::NextSlot({7, 4}), (Day{21, 4}));
    // After the 21st of December the month must go round to 1, not on to 13.
    EXPECT_EQ(CCityGateParchment::NextSlot({21, 12}), (Day{7, 1}));
}

TEST_F(CityGateParchmentTest, AContractOfferedInMidDecemberStartsInJanuaryAndTheGameTakesIt) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = State();
    const auto town = static_cast<uint32_t>(window.GetTown());
    // SetDate wants the day of the year, so the ticks are cut to whole days and then to the
    // remainder within the year. Month 11 is December here, which the next line confirms.
    state.world.SetDate(DateToTicks(15, 11, 1310) / kTicksPerDay % kDaysPerYear, 1310);
    ASSERT_EQ(state.world.month, 11);
    // Without a good wanted at the top, no offer and no controls.
    CTownGuard& guard = Wants({kGrain});
    // Grain is still wanted, but below the top level, and that must be too little for a contract.
    guard.wantLevels[0] = 1;
    window.SetPage(CCityGateParchment::kContractPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window.PageTexts().size(), 1u);
    EXPECT_NE(window.PageTexts()[0].find("no est"), std::string::npos);
    EXPECT_FALSE(window.GetAction().IsVisible());
    // Barrels go up to 500 in fifties, loads up to 100 in tens; a typed
    // amount comes back inside before anything is sent.
    struct Bound {
        uint8_t good;
        int most, step;
    };
    // Beer runs from 99,999 down to 500, a step back to 450, from -7 up to 0 and a step on to 50.
    // Grain does the same with 100, 90, 0 and 10. Grain comes last on purpose, because the offer
    // further down uses the 10 loads it leaves in the box.
    for (const Bound& b : {Bound{kBeer, 500, 50}, Bound{kGrain, 100, 10}}) {
        Wants({b.good});
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        window.GetAmountBox().SetValue(99'999);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(window.GetAmountBox().m_value, b.most) << int(b.good);
        EXPECT_FALSE(window.GetPlus().IsEnabled());
        // ClickAndRun also proves here that changing the amount queues nothing.
        EXPECT_TRUE(ClickAndRun(window.GetMinus()).empty());
        EXPECT_EQ(window.GetAmountBox().m_value, b.most - b.step) << int(b.good);
        window.GetAmountBox().SetValue(-7);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(window.GetAmountBox().m_value, 0);
        // An empty contract cannot be offered, so the action is shut at zero.
        EXPECT_FALSE(window.GetAction().IsEnabled());
        EXPECT_TRUE(ClickAndRun(window.GetPlus()).empty());
        EXPECT_EQ(window.GetAmountBox().m_value, b.step) << int(b.good);
    }
    // Grain: the price within its tenth, the first delivery the 7th of
    // January, and today's slot (the 21st) is not that one.
    const int32_t price = window.GetContractPrice();
    // The window's price is the rule's price for contracts, not the one asked for at a sale.
    EXPECT_EQ(price, PrinceGatePrice(state, town, kGrain, PrinceDeal::Contract));
    EXPECT_GE(price, 121);
    EXPECT_LE(price, 131);
    // Ten days on from the 15th of December is the 25th, past the 21st, so the first slot is in
    // January.
    EXPECT_EQ(window.GetFirstDelivery(), (Day{7, 1}));
    EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "el 7 de ene.")) << test::JoinTexts(window.PageTexts());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::vector<CGameCommand> sent = ClickAndRun(window.GetAction());
    ASSERT_EQ(sent.size(), 1u);
    const auto me = static_cast<uint8_t>(Me());
    // Ten loads are left from the last pass of the loop above. The closing 1 says that the first
    // serving is passed over, because the coming slot, the 21st of December, lies before the first
    // delivery promised.
    EXPECT_EQ(CommandAs<cmd::AddRequest>(sent[0]),
              (cmd::AddRequest{10, price, kGrain, me, static_cast<uint8_t>(town), 1}));
    EXPECT_TRUE(window.IsAnswered());
    EXPECT_FALSE(window.GetAction().IsVisible());
    EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "quedan 6 entregas"));
    // The game takes it; the page then reads the running contract: the
    // first serving passed over, the next delivery is a slot later.
    ASSERT_TRUE(test::RunCommandFrom(state, sent[0], TheSession().ownSlot));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The request exists because the command was just accepted. The reference goes to the guard's
    // own record, so the changes below show on the page after a frame.
    CPrinceRequest& running = *guard.FindRequest(me);
    EXPECT_EQ(window.GetNextDelivery(), (Day{7, 1}));
    EXPECT_NE(window.PageTexts()[0].find("larga y fruct"), std::string::npos);
    // The mood follows the deliveries made against those missed.
    struct Mood {
        uint8_t left, made;
        const char* words;
    };
    // A contract has six servings. Three left and three made means none was missed, and so does
    // five left and one made; three left and two made means one was missed, and the prince is
    // angry.
    for (const Mood& m : {Mood{3, 3, "buena relaci"}, Mood{3, 2, "enfadado"}, Mood{5, 1, "buena relaci"}}) {
        running.servingsLeft = m.left;
        running.deliveries = m.made;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_NE(window.PageTexts()[0].find(m.words), std::string::npos) << int(m.left) << "/" << int(m.made);
        EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "quedan " + std::to_string(m.left) + " entregas"));
    }
    // Once a delivery was made the next one is today's slot.
    EXPECT_EQ(window.GetNextDelivery(), (Day{21, 12}));
}

TEST_F(CityGateParchmentTest, GoodsAreLentOnlyFromAFullOfficeAndSettledSixToTenWeeksOn) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = State();
    const auto town = static_cast<uint16_t>(window.GetTown());
    CTownGuard& guard = *state.world.GetTownGuard(town);
    window.SetPage(CCityGateParchment::kLoanPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window.PageTexts().size(), 1u);
    EXPECT_NE(window.PageTexts()[0].find("No has concedido"), std::string::npos);
    EXPECT_FALSE(window.GetAction().IsVisible());
    // The prince asks for 20 loads of timber and 40 barrels of beer.
    CSupplyContract asked;
    asked.timber = 20;
    asked.beer = 40;
    asked.merchant = static_cast<uint8_t>(Me());
    // The next town in the list, going round to 0 after the last one, so it is never the shown
    // town as long as there are at least two.
    asked.besiegedTown = static_cast<uint8_t>((town + 1) % state.world.GetTownCount());
    asked.accepted = 1;
    asked.dueTick = state.world.tick + 3 * kTicksPerWeek;
    ASSERT_TRUE(guard.InsertContract(asked));
    CKontor& office = *state.world.FindKontor(Me(), town, true);
    office.stock[11] = 20 * kLoadUnits;
    // One unit short of the fortieth barrel, the closest the office can come without having
    // enough. The timber is complete, so the beer alone holds the loan back.
    office.stock[kBeer] = 40 * kBarrelUnits - 1;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Beer is named before timber, each with the sign of its own measure: \B for barrels and \L
    // for loads.
    EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "prestarnos 40\\B cerveza y 20\\L madera"))
        << test::JoinTexts(window.PageTexts());
    EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "Todav"));
    EXPECT_TRUE(window.GetAction().IsVisible());
    // The button is shown but shut, so the player sees what can be done once the goods are there.
    EXPECT_FALSE(window.GetAction().IsEnabled());
    EXPECT_TRUE(ClickAndRun(window.GetAction()).empty());
    // One barrel more and the goods may go.
    office.stock[kBeer] += 1;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_FALSE(test::AnyTextHolds(window.PageTexts(), "Todav"));
    ASSERT_TRUE(window.GetAction().IsEnabled());
    // Noted before the click, because the frame run with it may move the game's clock on.
    const uint32_t now = state.world.tick;
    const std::vector<CGameCommand> sent = ClickAndRun(window.GetAction());
    ASSERT_EQ(sent.size(), 1u);
    const auto lent = CommandAs<cmd::DeliverContract>(sent[0]);
    EXPECT_EQ(lent.home, town);
    EXPECT_EQ(lent.merchant, Me());
    EXPECT_EQ(lent.besieged, asked.besiegedTown);
    EXPECT_EQ(lent.settleTick % kTicksPerDay, 0u);
    // The settling falls on the start of a day. Cutting off the hours can take it just under the
    // 42 days, so one day is allowed at the lower end; the upper end of 70 days needs no such
    // room.
    EXPECT_GE(lent.settleTick + kTicksPerDay, now + 42 * kTicksPerDay);
    EXPECT_LE(lent.settleTick, now + 70 * kTicksPerDay);
    // The button goes as soon as the order is queued, so the same goods cannot be sent twice while
    // the command is on its way.
    EXPECT_FALSE(window.GetAction().IsVisible());
    ASSERT_TRUE(test::RunCommandFrom(state, sent[0], TheSession().ownSlot));
    // The office held exactly what was asked for, so both stocks must end at nothing.
    EXPECT_EQ(office.stock[11], 0);
    EXPECT_EQ(office.stock[kBeer], 0);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_NE(window.PageTexts()[0].find("siguientes pr"), std::string::npos);
    EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), "por 40\\B cerveza y 20\\L madera."));
}

// The mayor's presents page and a sale of two goods on the null video,
// as the kept pictures of the window (the gate's lantern flickers within
// the shades a grab may differ by).
TEST_F(CityGateParchmentTest, ThePresentAndTheSaleLookAsStored) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CGameState& state = State();
    const auto town = static_cast<uint16_t>(window.GetTown());
    CTown& home = *state.world.GetTown(town);
    // Office, treasury and goodwill are all set by hand, so the picture does not depend on what
    // the generated town happened to have.
    home.mayor = Me();
    home.treasury = 50'000;
    state.world.GetTownGuard(town)->goodwill = 0x2000;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    window.GetAmountBox().SetValue(3000);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Confirms that the sum was not cut before the picture is taken; a wrong amount would
    // otherwise show up as a mere difference in pixels.
    ASSERT_EQ(window.GetAmountBox().m_value, 3000);
    const auto grab = [&] {
        const int x = window.GetX(), y = window.GetY(), w = window.GetWidth(), h = window.GetHeight();
        const std::vector<uint32_t> pixels = FramePixels(x, y, w, h);
        return test::PictureOf(pixels, w);
    };
    test::ExpectLikeGolden(grab(), "citygate_presents.png");
    Wants({kGrain, kBeer});
    CKontor& office = *state.world.FindKontor(Me(), town, true);
    office.stock[kGrain] = 12 * kLoadUnits;
    office.stock[kBeer] = 0;
    window.SetPage(CCityGateParchment::kSalePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Beer has its row although the office holds none, so the picture shows one row that can sell
    // and one that cannot.
    ASSERT_EQ(window.GetRowCount(), 2);
    test::ExpectLikeGolden(grab(), "citygate_sale.png");
}

// ---- The land route and the siege pages ----

// The land route's materials, in loads or barrels.
constexpr int kTimber = task::kLandRouteGoods[0];
// The goods stand in the order timber, bricks, tools and hemp, and the page's rows follow the same
// order. A row number can therefore be used as an index into the list.
constexpr int kTools = task::kLandRouteGoods[2];
constexpr int kHemp = task::kLandRouteGoods[3];

TEST_F(CityGateParchmentTest, TheLandRouteHandsOverTheLeastOfStepHoldingsAndDebtUntilAllIsIn) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CCityGateMenu& menu = *FindWindow<CCityGateMenu>();
    // Without a land-route task the page shows nothing but the close button.
    window.SetPage(CCityGateParchment::kLandRoutePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The request for the page is turned into no page, and the menu must show no button as chosen,
    // or it would point at a page that is not there.
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kNoPage);
    EXPECT_TRUE(window.GetCloseButton().IsVisible());
    for (int i = 0; i < menu.GetButtonCount(); ++i) EXPECT_FALSE(menu.GetButton(i).IsChecked()) << i;

    // Thirty stages of 3 timber, 4 bricks, 1 tools, 2 hemp; 18 built, the
    // store holding 2 timber and 5 bricks.
    const uint16_t task = LandRouteTask(12);
    CEvent& ev = *State().events.GetEvent(task);
    // The counters hold material lying in the store, over and above what the finished stages have
    // used up.
    SetTaskMaterialCounter(ev, 0, 2);
    SetTaskMaterialCounter(ev, 1, 5);
    const auto town = static_cast<uint16_t>(window.GetTown());
    CKontor& office = *State().world.FindKontor(Me(), town, true);
    office.stock.fill(0);
    // The half load does not count, so the office's seven and the ship's three make ten loads of
    // timber.
    office.stock[kTimber] = 7 * kLoadUnits + kLoadUnits / 2;
    office.stock[kTools] = 40 * kBarrelUnits;
    ShipInTown().cargo[kTimber] = 3 * kLoadUnits;
    window.SetPage(CCityGateParchment::kLandRoutePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window.GetPage(), CCityGateParchment::kLandRoutePage);
    // For each material the whole need, less what the 18 finished stages took, less what is in the
    // store: timber is 90 - 54 - 2 = 34. Bricks come to 43, tools to 12 and hemp to 24.
    const int32_t remaining[] = {90 - 54 - 2, 120 - 72 - 5, 30 - 18, 60 - 36};
    const int32_t available[] = {10, 0, 40, 0};
    for (int i = 0; i < CCityGateParchment::kRows; ++i) {
        EXPECT_EQ(window.GetRemaining(i), remaining[i]) << i;
        EXPECT_EQ(window.GetAvailable(i), available[i]) << i;
        EXPECT_EQ(window.GetDeliverButton(i).IsEnabled(), available[i] > 0) << i;
    }
    // 18 of 30 stages are 60 per cent; material in the store adds nothing to the share.
    EXPECT_EQ(window.GetProgress(), 60);
    std::vector<std::string> texts = window.PageTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("Mis saludos"), std::string::npos) << "his home town greets him";
    // The next stage would need three loads of timber and two are in the store, so building cannot
    // go on.
    EXPECT_TRUE(test::AnyTextHolds(texts, "Se necesitan m")) << "the store holds under 3 timber";
    EXPECT_EQ(texts.back(), "\\f1_El 60% de la ruta terrestre ya se ha completado.");

    // Each step hands over the least of the step, the holdings and the debt.
    struct Row {
        int stepButton, material;
        uint16_t units;
    };
    // Timber goes by one, then by ten, the most he holds. Tools with the step of all give 12,
    // because that is the debt although 40 are held. The commands are not run, so the ten loads of
    // timber are still there for the later rows.
    const Row rows[] = {{0, 0, 1}, {2, 0, 10}, {3, 2, 12}, {1, 0, 5}};
    for (const Row& r : rows) {
        test::ClickControl(window.GetStepButton(r.stepButton));
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        const std::vector<CGameCommand> sent = ClickAndRun(window.GetDeliverButton(r.material));
        ASSERT_EQ(sent.size(), 1u) << r.stepButton;
        const auto delivery = CommandAs<cmd::DeliverTaskGoods>(sent[0]);
        // The event's index names the task, so the delivery is booked to this very one.
        EXPECT_EQ(delivery, (cmd::DeliverTaskGoods{task, r.units, static_cast<uint8_t>(town), static_cast<uint8_t>(Me()),
                                                   static_cast<uint8_t>(task::kLandRouteGoods[r.material])}))
            << r.stepButton;
    }
    // Nothing to hand over: a click sends nothing.
    EXPECT_TRUE(ClickAndRun(window.GetDeliverButton(1)).empty());

    // Everything in: the thanks and the share done, no rows.
    for (int i = 0; i < CCityGateParchment::kRows; ++i)
        SetTaskMaterialCounter(ev, i, TaskMaterialCounter(ev, i) + remaining[i]);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    texts = window.PageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Has entregado todos"), std::string::npos);
    EXPECT_FALSE(window.GetDeliverButton(0).IsVisible());
    // In another town of the route he is greeted as a stranger.
    State().world.GetMerchant(Me())->homeTown = town == 0 ? 1 : 0;
    // Emptying the hemp counter opens a debt again. With everything in, the page would show its
    // thanks and no greeting to compare.
    SetTaskMaterialCounter(ev, 3, 0);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_NE(window.PageTexts()[0].find("Tal vez no seas ciudadano"), std::string::npos);
}

TEST_F(CityGateParchmentTest, AttackAndSurrenderAnswerByTheArmysStateAndOnlyTheMayorOrders) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    const auto town = static_cast<uint8_t>(window.GetTown());
    // The states an army can be in as far as these two pages care; each row below sets exactly one
    // of them.
    enum Army { kAtTheGates, kMarching, kBreachOpen, kTaken, kWithdrawing };
    struct Row {
        int page;
        Army army;
        bool prince;
        const char* answer; // nullptr: no action shown
        bool queues;
    };
    // A row with a null answer expects no action, because the siege is over. Where nothing is
    // queued, the button still works but merely tells the player why the order makes no sense.
    const Row rows[] = {
        {CCityGateParchment::kAttackPage, kAtTheGates, true, "se lanzan al asalto de los ej", true},
        {CCityGateParchment::kAttackPage, kMarching, false, "Aún no puedes atacar, las hordas de bárbaros no", false},
        {CCityGateParchment::kAttackPage, kBreachOpen, true, "La puertas de la ciudad ya están abiertas.", false},
        {CCityGateParchment::kAttackPage, kWithdrawing, true, nullptr, false},
        {CCityGateParchment::kSurrenderPage, kAtTheGates, false, "se rinden ante las hordas de bárbaros", true},
        {CCityGateParchment::kSurrenderPage, kTaken, true, "ya se han rendido", false},
        {CCityGateParchment::kSurrenderPage, kWithdrawing, true, nullptr, false},
    };
    for (const Row& r : rows) {
        CTownGuard& guard = *State().world.GetTownGuard(town);
        // The army of the row before is removed first, so that Besiege starts a new siege and
        // nothing of the old state carries over.
        guard.army.reset();
        CFuerst& army = Besiege(r.prince);
        army.approachCountdown = r.army == kMarching ? 10 : 0;
        army.breachOpen = r.army == kBreachOpen ? 1 : 0;
        army.townTaken = r.army == kTaken ? 1 : 0;
        army.withdrawalCountdown = r.army == kWithdrawing ? 5 : 0;
        // The page is chosen after the army is set and again for each row, so the answer to the
        // row before is gone.
        window.SetPage(r.page);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        CKestrelButton& action = window.GetAction();
        if (!r.answer) {
            EXPECT_FALSE(action.IsVisible()) << r.page << " " << r.army;
            EXPECT_EQ(window.PageTexts(), std::vector<std::string>{"\\f1_El asedio ya ha terminado."});
            continue;
        }
        ASSERT_TRUE(action.IsVisible()) << r.page << " " << r.army;
        EXPECT_TRUE(action.IsEnabled());
        std::vector<CGameCommand> sent = ClickAndRun(action);
        // Orders the town gives by itself in that frame are taken out, so the size check below
        // counts the window's answer alone.
        std::erase_if(sent, [](const CGameCommand& c) { return c.id != kAnswerSiege; });
        // Answering hides the button even where nothing was queued, so the player gets one reply
        // for one click.
        EXPECT_FALSE(action.IsVisible());
        EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), Utf8ToCp1252(r.answer)))
            << r.page << " " << r.army << ": " << test::JoinTexts(window.PageTexts());
        ASSERT_EQ(sent.size(), r.queues ? 1u : 0u) << r.page << " " << r.army;
        if (!r.queues) continue;
        // Both pages send the same command and differ in the field they set: attack sets the last
        // one, surrender the one before it.
        const cmd::AnswerSiege expected = r.page == CCityGateParchment::kAttackPage
                                              ? cmd::AnswerSiege{0, town, 0, 0, 0, 1}
                                              : cmd::AnswerSiege{0, town, 0, 0, 1};
        EXPECT_EQ(CommandAs<cmd::AnswerSiege>(sent[0]), expected);
        // A surrender settles the siege for this window, while an attack leaves further orders
        // open. The attack rows stand first, so an earlier surrender cannot disturb them.
        EXPECT_EQ(window.IsOrderGiven(), r.page == CCityGateParchment::kSurrenderPage);
    }
    // Another merchant sees the question but may not order.
    State().world.GetTownGuard(town)->army->withdrawalCountdown = 0;
    State().world.GetTown(town)->mayor = 0xFE;
    window.SetPage(CCityGateParchment::kSurrenderPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(window.GetAction().IsVisible());
    // Shown but shut: only the mayor may give the order, and a click from another merchant must
    // queue nothing.
    EXPECT_FALSE(window.GetAction().IsEnabled());
    EXPECT_TRUE(ClickAndRun(window.GetAction()).empty());
}

TEST_F(CityGateParchmentTest, ARansomOfTheDemandFreesTheTownHalfOfItEarnsOneMoreTryLessEndsTheTalks) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    const auto town = static_cast<uint8_t>(window.GetTown());
    CTown& t = *State().world.GetTown(town);
    t.population = 3000;
    // Asks the game's rule each time, so the offers are measured by the demand the window itself
    // has to meet.
    const auto demand = [&] { return static_cast<int32_t>(RansomDemand(State(), town)); };
    struct Row {
        int32_t amount;
        uint8_t stance;
        cmd::AnswerSiege sent;
        const char* text;
        bool open; // the amount stays open for another offer
    };
    CTownGuard& guard = *State().world.GetTownGuard(town);
    guard.army.reset();
    // The same siege and strength are set up again for each row, so the demand read here holds for
    // them too.
    Besiege().attackStrength = 100;
    const int32_t d = demand();
    ASSERT_EQ(d, 30'000 + 100 * (town + 1) % 15'000);
    // In town 0 the demand is 30,100, so half of it is 15,050. That sum earns another try at
    // stance 2, one coin less ends the talks, and at stance 1 even half ends them. The full demand
    // is sent as the amount itself, while the refusals carry 0 and a mark for the outcome.
    const Row rows[] = {
        {(d + 1) / 2, 2, {0, town, 1}, "intentarlo de nuevo", true},
        {(d + 1) / 2 - 1, 2, {0, town, 0, 1}, "Eres tan mezquino", false},
        {(d + 1) / 2, 1, {0, town, 0, 1}, "Eres tan mezquino", false},
        // Last: the town gave in, which the window remembers while open.
        {d, 2, {d, town}, "Bien, qué tenemos aquí", false},
    };
    for (const Row& r : rows) {
        guard.army.reset();
        Besiege().attackStrength = 100;
        guard.stance = r.stance;
        // The demand stays under 45,000, so with 50,000 in the treasury none of the offers is cut
        // by the box.
        t.treasury = 50'000;
        window.SetPage(CCityGateParchment::kRansomPage);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        ASSERT_TRUE(window.GetAmountBox().IsVisible()) << r.amount;
        window.GetAmountBox().SetValue(r.amount);
        // A frame takes in the new amount before the button is clicked.
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        // The walled town's own planning sends its orders meanwhile; the
        // window's answer is the one 144.
        std::vector<CGameCommand> sent = ClickAndRun(window.GetAction());
        std::erase_if(sent, [](const CGameCommand& c) { return c.id != kAnswerSiege; });
        ASSERT_EQ(sent.size(), 1u) << r.amount;
        EXPECT_EQ(CommandAs<cmd::AnswerSiege>(sent[0]), r.sent) << r.amount;
        // The game carries the answer out, as every machine does.
        EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], 0)) << r.amount;
        // The page is read after the game has carried the answer out, so text and amount box must
        // fit the changed siege and not just the click.
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_TRUE(test::AnyTextHolds(window.PageTexts(), Utf8ToCp1252(r.text)))
            << r.amount << ": " << test::JoinTexts(window.PageTexts());
        EXPECT_EQ(window.GetAmountBox().IsVisible(), r.open) << r.amount;
        // Only paying in full counts as the order given; a refused offer leaves the window free
        // for other answers.
        EXPECT_EQ(window.IsOrderGiven(), r.amount == d);
    }
    // A typed sum beyond the treasury or what may be typed comes back inside.
    guard.army.reset();
    Besiege();
    guard.stance = 2;
    window.SetPage(CCityGateParchment::kRansomPage);
    for (const int32_t treasury : {40'000, 20'000'000}) {
        t.treasury = treasury;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        // Written straight into the field, past SetValue, as digits typed by the player would be.
        // The sum exceeds both treasuries tried here, so it has to be cut in either case.
        window.GetAmountBox().m_value = 99'999'999; // typed digits, unchecked
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(window.GetAmountBox().m_value, std::min(treasury, CCityGateParchment::kMostRansom));
    }
    // The army turns away while the page shows: the next frame says so.
    guard.army->withdrawalCountdown = 5;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.PageTexts(), std::vector<std::string>{"\\f1_El asedio ya ha terminado."});
    EXPECT_FALSE(window.GetAmountBox().IsVisible());
}

// A siege started by the host's command, on the null video: the land route's
// rows and the ransom's amount as kept pictures.
TEST_F(CityGateParchmentTest, TheLandRouteAndTheRansomLookAsStored) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    const auto town = static_cast<uint16_t>(window.GetTown());
    LandRouteTask(12);
    CKontor& office = *State().world.FindKontor(Me(), town, true);
    // Timber and hemp alone are in stock, so the picture shows rows that can deliver next to rows
    // that cannot.
    office.stock.fill(0);
    office.stock[kTimber] = 7 * kLoadUnits;
    office.stock[kHemp] = 3 * kLoadUnits;
    window.SetPage(CCityGateParchment::kLandRoutePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Makes sure that the task was found and its page is showing; otherwise the comparison would
    // fail on a picture of the wrong page.
    ASSERT_TRUE(window.GetDeliverButton(0).IsVisible());
    test::ExpectLikeGolden(Grab(), "citygate_landroute.png");
    // The siege starts after the first picture is taken, so the land route is drawn with the gate
    // at peace.
    Besiege();
    State().world.GetTown(town)->treasury = 50'000;
    window.SetPage(CCityGateParchment::kRansomPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Below both the treasury and the highest sum that can be typed, so the picture shows the
    // amount unchanged.
    window.GetAmountBox().SetValue(25'000);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_TRUE(window.GetAmountBox().IsVisible());
    test::ExpectLikeGolden(Grab(), "citygate_ransom.png");
}

} // namespace
} // namespace velmora
