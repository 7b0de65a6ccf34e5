// The shipyard window in a one-player game on the generated data set: the
// player's home town gets a shipyard that builds, a market with the yard's
// materials, and cash; the window opens on the town view's town and every
// click it turns into a command is read back from the session's outgoing
// block.
#include "buildings/ShipyardKit.h"
#include "kit/DrawnTexts.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

TEST_F(ShipyardParchmentTest, ARiverTownStepsBackFromTheSchoonerToTheCaravel) {
    town->situation |= TownSituation::kNoLargeShips;
    EXPECT_EQ(CShipyardParchment::PreviousClass(*town, 0), 1);
    EXPECT_EQ(CShipyardParchment::NextClass(*town, 1), 0);
    town->situation &= ~TownSituation::kNoLargeShips;
    EXPECT_EQ(CShipyardParchment::PreviousClass(*town, 0), 3);
    EXPECT_EQ(CShipyardParchment::NextClass(*town, 3), 0);

    town->situation |= TownSituation::kNoLargeShips;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kOrderPage));
    EXPECT_EQ(window().GetTown(), home);
    Click(window().GetPreviousButton());
    window().Update();
    EXPECT_EQ(window().GetOrderClass(), 1);
    EXPECT_EQ(window().GetPreviousSelection(), 0);
    Click(window().GetNextButton());
    window().Update();
    EXPECT_EQ(window().GetOrderClass(), 0);
}

TEST_F(ShipyardParchmentTest, ExecuteWaitsForAQuoteThatCanBePaidAndSupplied) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kOrderPage));
    EXPECT_TRUE(window().CanAct());
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    EXPECT_EQ(window().TotalColour(), 0xFF000000u);
    const CShipyardParchment::ShipData& d = window().GetShipData();
    EXPECT_EQ(d.knots, 6);
    EXPECT_EQ(d.crew, 5);
    EXPECT_EQ(d.required[kTimberMaterial], ShipBuildTable(0, 0).materials[kTimberMaterial]);
    EXPECT_EQ(d.total, window().GetQuote().price);
    // The table's costs are the market's prices of what is bought; the
    // money icon shows the rest of the total, the wages.
    int32_t bought = 0;
    for (int32_t c : d.buyCost) bought += c;
    EXPECT_GT(bought, 0);
    EXPECT_EQ(bought, window().GetQuote().materialsCost);
    EXPECT_EQ(d.wages, d.total - bought);
    EXPECT_GT(d.wages, 0);

    // Too poor: the total turns red and the button stays off.
    me->cash = d.total - 1;
    window().Update();
    EXPECT_FALSE(window().CanAct());
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    EXPECT_EQ(window().TotalColour(), CShipyardParchment::kShortColour);
    EXPECT_FALSE(window().IsMaterialShort(kTimberMaterial));

    // The market has no timber and the player none at hand: its row is red.
    me->cash = 1'000'000;
    town->stock[kShipyardMaterialGoods[kTimberMaterial]] = 0;
    window().Update();
    EXPECT_FALSE(window().CanAct());
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    EXPECT_TRUE(window().IsMaterialShort(kTimberMaterial));
    EXPECT_FALSE(window().IsMaterialShort(1));
    Click(window().GetActionButton());
    window().Update();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ShipyardParchmentTest, ExecuteQueuesTheOrderAndDatesItFromTheYardsQueue) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kOrderPage));
    Click(window().GetNextButton());
    window().Update();
    ASSERT_EQ(window().GetOrderClass(), 1);
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kOrderShip, 1, player, home, 0));
    EXPECT_TRUE(window().IsOrderPlaced());
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetNextButton().IsVisible());
    // The yard was idle: the work starts with its next day's work and ends
    // after the quote's days, on the day the yard reckons for the new ship.
    const uint32_t today = State().world.tick;
    const uint32_t launch = window().GetLaunchTick();
    EXPECT_LE(window().GetYardFreeTick(), today + 256u);
    EXPECT_EQ(window().StartDateText(), ShortDateText(window().GetYardFreeTick()));
    EXPECT_EQ(launch - window().GetYardFreeTick(), 256u * uint32_t(window().GetShipData().days - 1));
    EXPECT_EQ(window().EndDateText(), ShortDateText(launch));

    // Behind two contracts it starts when they are finished.
    Order(player);
    const uint16_t second = Order(1);
    window().SetPage(CShipyardParchment::kOrderPage);
    EXPECT_FALSE(window().IsOrderPlaced());
    window().Update();
    Click(window().GetActionButton());
    window().Update();
    ASSERT_EQ(Sent().size(), 1u);
    // Behind them: the day after the second is launched.
    const uint32_t free = GetShipyardWaitDays(State(), *town, second);
    EXPECT_EQ(window().GetYardFreeTick(), free + 256u);
    EXPECT_GT(free, today);
    EXPECT_EQ(window().StartDateText(), ShortDateText(free + 256u));
}

TEST_F(ShipyardParchmentTest, TheContractListShowsEveryMerchantsOrdersInChainOrder) {
    const uint16_t mine = Order(player);
    const uint16_t theirs = Order(1, 1);
    const uint16_t mineToo = Order(player, 2);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kContractPage));
    EXPECT_EQ(window().GetRows(), (std::vector<uint16_t>{mine, theirs, mineToo}));
    // Each contract is done after those before it.
    uint32_t last = 0;
    for (uint16_t ship : window().GetRows()) {
        const uint32_t done = GetShipyardWaitDays(State(), *town, ship);
        EXPECT_GE(done, last);
        last = done;
        const CShipyardParchment::ContractRow row = window().DescribeContract(ship);
        EXPECT_EQ(row.day + row.month + row.year, ShortDateText(done));
    }
    EXPECT_EQ(window().DescribeContract(theirs).shipClass, "carabela");
    EXPECT_FALSE(window().DescribeContract(theirs).own);

    // A competitor's row chooses nothing; the player's own does.
    PressRow(1);
    EXPECT_EQ(window().GetSelectedShip(), -1);
    window().Update();
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    PressRow(2);
    EXPECT_EQ(window().GetSelectedShip(), mineToo);
    window().Update();
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    // A press beside the rows lets go of it.
    window().HandleMouseEvent({window().GetX() + 5, window().GetY() + 5, 0}, kMouseLeftUp);
    EXPECT_EQ(window().GetSelectedShip(), -1);
}

TEST_F(ShipyardParchmentTest, EighteenRowsFitAndTheNineteenthBringsTheScrollBar) {
    for (int i = 0; i < 18; ++i) Order(player);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kContractPage));
    ASSERT_EQ(window().GetRows().size(), 18u);
    EXPECT_FALSE(window().GetScrollList().IsBarShown());
    Order(1);
    window().Update();
    ASSERT_EQ(window().GetRows().size(), 19u);
    EXPECT_TRUE(window().GetScrollList().IsBarShown());
}

TEST_F(ShipyardParchmentTest, CancellingAsksFirstAndStartedWorkIsRefusedByANotice) {
    const uint16_t first = Order(player);
    const uint16_t second = Order(player);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kContractPage));
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);

    // Work has begun on the first: a notice, no command, no choice left.
    State().ships.GetShip(first)->hull = 5;
    PressRow(0);
    ASSERT_EQ(window().GetSelectedShip(), first);
    window().Update();
    Click(window().GetActionButton());
    window().Update();
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_FALSE(window().IsQuestionPending());
    EXPECT_EQ(window().GetSelectedShip(), -1);
    FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kClosed);
    window().Update();
    EXPECT_TRUE(Sent().empty());

    // "No", and closing the question, keep the contract and let go of it.
    for (int answer : {CDialogParchment::kFirstAnswer + 1, CDialogParchment::kClosed}) {
        PressRow(1);
        window().Update();
        Click(window().GetActionButton());
        window().Update();
        ASSERT_TRUE(window().IsQuestionPending());
        EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown());
        // The list takes no press while the question is open.
        PressRow(0);
        EXPECT_EQ(window().GetSelectedShip(), second);
        FindWindow<CDialogParchment>()->CloseWithResult(answer);
        window().Update();
        EXPECT_FALSE(window().IsQuestionPending());
        EXPECT_EQ(window().GetSelectedShip(), -1);
        EXPECT_TRUE(Sent().empty()) << answer;
    }

    // "Sí" cancels it.
    PressRow(1);
    window().Update();
    Click(window().GetActionButton());
    window().Update();
    FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kFirstAnswer);
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kCancelShipOrder, player, home, second, 0));
}

TEST_F(ShipyardParchmentTest, AChosenContractThatLeftTheYardIsNeverCancelled) {
    Order(player);
    const uint16_t second = Order(player);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kContractPage));
    PressRow(1);
    window().Update();
    Click(window().GetActionButton());
    window().Update();
    ASSERT_TRUE(window().IsQuestionPending());
    // Cancelled on another path while the question is open.
    CancelShipOrder(State(), *town, player, second);
    FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kFirstAnswer);
    window().Update();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetRows().size(), 1u);

    // A chosen row that goes is chosen no more.
    const uint16_t third = Order(player);
    window().Update();
    PressRow(1);
    ASSERT_EQ(window().GetSelectedShip(), third);
    CancelShipOrder(State(), *town, player, third);
    window().Update();
    EXPECT_EQ(window().GetSelectedShip(), -1);
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
}

TEST_F(ShipyardParchmentTest, AShownShipThatSailedGivesWayToTheFirstLeft) {
    CGameState& state = State();
    const uint16_t a = test::AddFleetShip(state, uint8_t(player), home, "Alba", 0, 1);
    const uint16_t b = test::AddFleetShip(state, uint8_t(player), home, "Bruma", 0, 2);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRenamePage));
    const std::vector<uint16_t> list = window().GetShipList();
    ASSERT_GE(list.size(), 2u);
    ASSERT_NE(std::find(list.begin(), list.end(), a), list.end());
    ASSERT_NE(std::find(list.begin(), list.end(), b), list.end());
    while (window().GetCurrentShip() != b) {
        Click(window().GetNextButton());
        window().Update();
    }
    // A ship whose hull has no maximum reads 0 %.
    state.ships.GetShip(b)->maxHull = 0;
    window().Update();
    EXPECT_EQ(window().GetShipData().hullPercent, 0);
    state.ships.GetShip(b)->maxHull = 1000;
    state.ships.GetShip(b)->hull = 500;
    window().Update();
    EXPECT_EQ(window().GetShipData().hullPercent, 50);
    state.ships.GetShip(b)->town = uint8_t(home == 0 ? 1 : 0); // it sailed
    window().Update();
    EXPECT_EQ(std::find(window().GetShipList().begin(), window().GetShipList().end(), b), window().GetShipList().end());
    EXPECT_EQ(window().GetCurrentShip(), window().GetShipList().empty() ? -1 : window().GetShipList().front());
}

// A painter that keeps the colour of every picture drawn.
class PictureRecorder : public IParchmentPainter {
public:
    void Picture(int, int sx, int sy, int, int, int w, int h, uint32_t colour) override {
        pictures.push_back({sx, sy, w, h, colour});
    }
    void Text(int, int, int, int, std::string_view, uint32_t) override {}
    bool IsInClip(const Rect&) override { return true; }
    struct Drawn {
        int sx, sy, w, h;
        uint32_t colour;
    };
    std::vector<Drawn> pictures;
};

TEST_F(ShipyardParchmentTest, TheShipPictureCrossFadesOverHalfASecond) {
    EXPECT_EQ(CShipyardParchment::FadeInAlpha(0), 0);
    EXPECT_EQ(CShipyardParchment::FadeInAlpha(250), 127);
    EXPECT_EQ(CShipyardParchment::FadeInAlpha(500), 255);
    EXPECT_EQ(CShipyardParchment::FadeInAlpha(100000), 255);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kOrderPage));
    Click(window().GetNextButton());
    window().Update();
    ASSERT_EQ(window().GetOrderClass(), 1);
    g_FrameClock.gameClock = window().GetFadeStart() + 250;
    PictureRecorder recorder;
    IParchmentPainter* old = SetParchmentPainter(&recorder);
    window().DrawShipPicture(window().GetPreviousSelection(), window().GetOrderClass(), false);
    SetParchmentPainter(old);
    // The frame, then the caravel at half strength (the schooner lies in the frame).
    ASSERT_EQ(recorder.pictures.size(), 2u);
    EXPECT_EQ(recorder.pictures[0].colour, kOpaqueWhite);
    EXPECT_EQ(recorder.pictures[1].colour >> 24, 127u);
    window().Update();
    EXPECT_EQ(window().GetPreviousSelection(), 0);
    g_FrameClock.gameClock = window().GetFadeStart() + 503;
    window().Update();
    EXPECT_EQ(window().GetPreviousSelection(), -1);
}

TEST_F(ShipyardParchmentTest, SortByRepairDaysOrdersBothWays) {
    CGameState& state = State();
    std::vector<uint16_t> ships;
    for (int32_t missing : {600, 0, 3000, 1500}) {
        const uint16_t s = test::AddFleetShip(state, uint8_t(player), home, "Casco", 0);
        state.ships.GetShip(s)->hull = 1000 - std::min(missing, 1000);
        state.ships.GetShip(s)->maxHull = 1000 + std::max(missing - 1000, 0);
        ships.push_back(s);
    }
    auto days = [&](uint16_t s) { return GetRepairDays(state, *town, *state.ships.GetShip(s), false); };
    std::vector<uint16_t> up = ships;
    CShipyardParchment::SortByRepairDays(state, 0, int(up.size()), up, false);
    std::vector<uint16_t> down = ships;
    CShipyardParchment::SortByRepairDays(state, 0, int(down.size()), down, true);
    for (size_t i = 1; i < ships.size(); ++i) {
        EXPECT_LE(days(up[i - 1]), days(up[i]));
        EXPECT_GE(days(down[i - 1]), days(down[i]));
    }
    EXPECT_LT(days(up.front()), days(up.back()));
    // Only the given range moves.
    std::vector<uint16_t> part = ships;
    CShipyardParchment::SortByRepairDays(state, 1, 3, part, true);
    EXPECT_EQ(part[0], ships[0]);
    EXPECT_EQ(part[3], ships[3]);
}

TEST_F(ShipyardParchmentTest, WithoutAChartFileTheYardStaysClosedAndSaysWhy) {
    const std::string file = (std::filesystem::temp_directory_path() / "velmora_shipyard_bad.ini").string();
    {
        std::ofstream out(file);
        out << "[Werftparchment]\nSchniggeID = 32002\n";
    }
    boxes.texts.clear();
    CShipyardParchment bad;
    EXPECT_FALSE(bad.Init(file, 0));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Werftparchment"), std::string::npos);
    bad.Open();
    EXPECT_FALSE(bad.IsShown());
    bad.SetPage(1);
    EXPECT_EQ(bad.GetPage(), CShipyardParchment::kNoPage);
    std::filesystem::remove(file);
    // The game goes on.
    EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
}

TEST_F(ShipyardOnScreenTest, TheHomeTownsShipyardOpensOnItsMenuAndTakesAnOrder) {
    ASSERT_NO_FATAL_FAILURE(OpenOrderPageFromTown());

    CShipyardParchment& w = window();
    const std::vector<uint32_t> pixels = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
    rdx_GrabScreen(0, (std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "shipyard_order.png").c_str());
    auto at = [&](int x, int y) {
        const uint32_t p = pixels[size_t(y) * size_t(w.GetWidth()) + size_t(x)];
        return test::Colour{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    };
    // The frame's oak is darker than the paper; the view in it shows sky.
    const test::Colour frame = at(w.GetWidth() / 2 - 138, CShipyardParchment::kPictureTop + 45);
    EXPECT_FALSE(test::IsPaper(frame)) << test::Show(frame);
    const test::Colour sky = at(w.GetWidth() / 2 - 140 + 100, CShipyardParchment::kPictureTop + 16);
    EXPECT_GT(sky.b, sky.r) << test::Show(sky);
    // Something is drawn on each line of the materials table.
    const int top = w.GetChart().GetPosition().y - w.GetY();
    for (int row = 0; row < kShipyardMaterials; ++row) {
        int ink = 0;
        for (int y = top + 20 + row * 20; y < top + 36 + row * 20; ++y)
            for (int x = 20; x < 120; ++x) ink += at(x, y).r < 100 ? 1 : 0;
        EXPECT_GT(ink, 10) << row;
    }
    // The whole sheet as recorded: picture, icons and table, over the
    // yard's inside that its menu hangs behind it.
    EXPECT_EQ(Grab(pixels), 0x6d3e289a25523feeull) << std::hex << Grab(pixels);

    // The order goes out with the next session pass and shows on page 2.
    Click(w.GetActionButton());
    ASSERT_TRUE(RunUntil([&] { return w.IsOrderPlaced(); }));
    ASSERT_TRUE(RunUntil([&] { return !CShipyardParchment::ContractChain(State(), *town).empty(); }));
    Click(FindWindow<CShipyardMenu>()->GetPageButton(CShipyardParchment::kContractPage));
    ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardParchment>()->GetPage() == CShipyardParchment::kContractPage; }));
    ASSERT_EQ(w.GetRows().size(), 1u);
    const CShip* ship = State().ships.GetShip(w.GetRows()[0]);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->owner, player);
    EXPECT_TRUE(w.DescribeContract(w.GetRows()[0]).own);

    // Closing the window rolls the menu up.
    Click(w.GetCloseButton());
    ASSERT_TRUE(RunUntil([] { return !FindWindow<CShipyardParchment>()->IsShown(); }));
    ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

// A goleta ordered through the yard's menu and window, behind a rival's
// contract the yard has begun, is promised one day by the contract and by
// the menu; the yard's daily work launches her on that day, and the rival's
// ship on the day the menu gave it. The yard has settled at the men the
// town keeps for it, so the day's work is the one the promise counts on.
TEST_F(ShipyardOnScreenTest, AnOrderedShipIsLaunchedOnTheDayTheContractAndTheMenuPromised) {
    town->production[1].workers = 40;
    town->shipyardRate = 12.0f;
    AdvanceTime(State(), State().world.tick + 8 * kTicksPerDay);
    const int32_t settled = town->production[1].workers;
    Restock();
    const uint16_t rivals = Order(1, 0);
    State().ships.GetShip(rivals)->hull = 1234;
    ASSERT_NO_FATAL_FAILURE(OpenOrderPageFromTown());
    CShipyardParchment& w = window();
    CShipyardMenu& menu = *FindWindow<CShipyardMenu>();
    ASSERT_EQ(w.GetOrderClass(), 0);
    Click(w.GetActionButton());
    ASSERT_TRUE(RunUntil([&] { return w.IsOrderPlaced(); }));
    const std::string promised = w.EndDateText();
    const uint32_t promisedDay = w.GetLaunchTick() / kTicksPerDay;
    ASSERT_TRUE(RunUntil([&] { return CShipyardParchment::ContractChain(State(), *town).size() == 2; }));
    const uint16_t mine = CShipyardParchment::ContractChain(State(), *town)[1];
    ASSERT_EQ(State().ships.GetShip(mine)->owner, player);
    // The menu: the yard is free the day she is launched; it is finishing
    // the rival's ship first.
    ASSERT_TRUE(RunUntil([&] { return menu.GetFreeTick() / kTicksPerDay == promisedDay; })) << promised;
    EXPECT_EQ(menu.GetShipUnderConstruction(), rivals);
    const uint32_t rivalsDay = menu.GetFinishTick() / kTicksPerDay;
    EXPECT_LT(rivalsDay, promisedDay);
    EXPECT_EQ(ShortDateText(w.GetLaunchTick()), promised);

    // The game's days run, a frame after each for the menu to follow.
    std::vector<uint32_t> menuFinish;
    auto launchedOn = [&](uint16_t ship) -> int64_t {
        const CShip* s = State().ships.GetShip(ship);
        const auto chain = CShipyardParchment::ContractChain(State(), *town);
        if (!s || std::find(chain.begin(), chain.end(), ship) != chain.end()) return -1;
        return s->builtTick / kTicksPerDay;
    };
    for (int day = 0; day < 60 && launchedOn(mine) < 0; ++day) {
        AdvanceTime(State(), State().world.tick + kTicksPerDay);
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        if (menu.GetShipUnderConstruction() == mine) menuFinish.push_back(menu.GetFinishTick() / kTicksPerDay);
    }
    EXPECT_EQ(town->production[1].workers, settled);
    EXPECT_EQ(launchedOn(rivals), int64_t(rivalsDay));
    ASSERT_EQ(launchedOn(mine), int64_t(promisedDay)) << promised;
    EXPECT_EQ(ShortDateText(State().ships.GetShip(mine)->builtTick), promised);
    // While she was on the slipway the menu's "Finalización" gave her day.
    ASSERT_FALSE(menuFinish.empty());
    for (uint32_t d : menuFinish) EXPECT_EQ(d, promisedDay);
}

// The menu's lines while a ship is on the slipway, at the game's smallest
// and largest screens: each stays on the menu's panel and none runs into
// another or into a button's caption.
class ShipyardMenuFit : public ShipyardOnScreenTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    ShipyardMenuFit() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(ShipyardMenuFit, TheMenusSlipwayLinesFitItsPanel) {
    const uint16_t rivals = Order(1, 0);
    ASSERT_NO_FATAL_FAILURE(OpenOrderPageFromTown());
    CShipyardMenu& menu = *FindWindow<CShipyardMenu>();
    ASSERT_TRUE(RunUntil([&] { return menu.GetShipUnderConstruction() == rivals; }));
    test::DrawnTextRecorder recorder;
    menu.Draw(kRdxBackBuffer, Point3{});
    bool dated = false;
    for (const DrawnText& t : recorder.texts) dated = dated || t.text.find("libre el") != std::string::npos;
    EXPECT_TRUE(dated);
    EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(menu)), "");
    EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
    for (int b = 0; b < CShipyardMenu::kPageButtons; ++b) {
        if (!menu.GetPageButton(b).IsVisible()) continue;
        EXPECT_EQ(test::TextsOver(recorder.texts, menu.GetPageButton(b)), "") << b;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, ShipyardMenuFit, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
