// The stables' window: the convoy's rules (carts, costs, the escort the
// goods ask for, the commands that send it), and the window itself in a
// one-player game on the generated data set, where towns 3 and 4 are joined
// by a land route and the player keeps an office in both. The convoys the
// window sends are run through the game's own handlers and become wagons.
#include "buildings/BarnParchment.h"

#include "2DLib/TextLayout.h"
#include "buildings/BarnMenu.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/Tick.h"
#include "kit/Reload.h"
#include "creatures/Kutsche.h"
#include "rules/GameCommand.h"
#include "rules/LandWagons.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Barn = CBarnParchment;
constexpr int kGrain = 0, kBeer = 3, kSpices = 6, kPelts = 9;

// ---- The rules of a convoy --------------------------------------------------

TEST(BarnConvoyRules, CartsRoundUpAndEachCostsItsEscortsRate) {
    struct Case {
        int load, escort;
        int32_t carts, cost;
    };
    for (const Case c : {Case{1, 0, 1, 50}, Case{10, 0, 1, 50}, Case{11, 0, 2, 100}, Case{11, 1, 2, 400},
                         Case{100, 2, 10, 8000}, Case{0, 0, 0, 0}}) {
        EXPECT_EQ(Barn::CartsFor(c.load), c.carts) << c.load;
        EXPECT_EQ(Barn::Cost(c.load, c.escort), c.cost) << c.load << " at " << c.escort;
    }
    // The escort the goods ask for goes by their value per barrel of load.
    EXPECT_EQ(Barn::RecommendedEscort(1000, 10), 0);
    EXPECT_EQ(Barn::RecommendedEscort(1001, 10), 1);
    EXPECT_EQ(Barn::RecommendedEscort(4000, 10), 1);
    EXPECT_EQ(Barn::RecommendedEscort(4001, 10), 2);
}

TEST(BarnConvoyRules, OneCommandPerGoodTheCostAndTheNoticeInTheFirstNoLossDrawn) {
    std::array<uint8_t, Barn::kRows> amounts{};
    amounts[kGrain] = 3;
    amounts[kBeer] = 5;
    amounts[kPelts] = 2;
    // 3 loads and 7 barrels: 37 barrels, four carts. The escort asked for
    // or a weaker one: the window sends the same, and no loss; the game
    // draws the robbers when the convoy sets out.
    for (const int escort : {1, 0}) {
        const std::vector<CGameCommand> sent = Barn::ConvoyCommands(3, 4, 0, amounts, escort);
        ASSERT_EQ(sent.size(), 3u);
        const int goods[3] = {kGrain, kBeer, kPelts};
        for (size_t i = 0; i < sent.size(); ++i) {
            const CGameCommand& c = sent[i];
            EXPECT_EQ(c.id, kSendLandConvoy);
            EXPECT_EQ(c.a1, CGameCommand::Pack8(3, 4, 0, i == 0 ? 1 : 0)) << i;
            EXPECT_EQ(c.a2, CGameCommand::Pack16(amounts[size_t(goods[i])], i == 0 ? 4 * Barn::Cost(10, escort) : 0))
                << i;
            EXPECT_EQ(c.a3, CGameCommand::Pack8(0, 0, uint8_t(goods[i]), uint8_t(escort))) << i;
            EXPECT_EQ(c.a4, 0);
        }
    }
}

// ---- The window in a game -----------------------------------------------------

constexpr uint8_t kRouteTown = 3, kPartnerTown = 4;
constexpr uint8_t kKindBarn = 39;

class BarnParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CBarnParchment>(), nullptr);
        // The unit symbols of the texts, as the main menu sets them up.
        LoadMarkupSymbols();
        CGameState& state = State();
        player = static_cast<uint8_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        me->cash = 100000;
        // Towns 3 and 4 trade over land; each has its stables.
        for (uint8_t t : {kRouteTown, kPartnerTown}) {
            CTown& town = *state.world.GetTown(t);
            town.buildingFlags |= TownBuildings::kLandRouteOpen;
            const uint16_t i = town.AllocBuildingItem();
            CTownBuilding& b = *town.GetBuilding(i);
            b.kind = kKindBarn;
            b.owner = kTownOwner;
            b.next = town.publicHead;
            town.publicHead = i;
        }
        ASSERT_EQ(state.world.GetTown(kRouteTown)->GetLandTradePartner(state.world.townTableIndex,
                                                                       state.world.GetTownCount()),
                  kPartnerTown);
        here = state.world.FindKontor(player, kRouteTown, true);
        state.world.FindKontor(player, kPartnerTown, true);
        here->stock[kGrain] = 12 * 2000 + 500;
        here->stock[kBeer] = 150 * 200;
        here->stock[kPelts] = 3 * 200;
        FindWindow<CLightningView>()->ShowTown(kRouteTown, true, false, true, true);
        window().SetSession(&TheSession());
        Sent();
    }

    void TearDown() override {
        // The symbols are the program's; the next test starts without them.
        SetMarkupSymbols(0, 0, 0);
        test::DataSetGameFixture::TearDown();
    }

    Barn& window() { return *FindWindow<CBarnParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        if (!window().IsShown()) window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        window().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // A click and the frame that reads it.
    void Act(CKestrelButton& b) {
        Click(b);
        window().Update();
    }
    void Step(int step) { Act(window().GetStepButton(step)); }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        for (CGameCommand& c : out) c.sender = kHostSlot;
        return out;
    }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    bool Shows(std::string_view text) const {
        const std::vector<std::string> texts = FindWindow<CBarnParchment>()->PageTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }

    uint8_t player = 0;
    CMerchant* me = nullptr;
    CKontor* here = nullptr;
};

TEST_F(BarnParchmentTest, TenLoadsFillTheConvoyAndBarrelsFillItToAHundred) {
    OpenOn(Barn::kGoodsPage);
    Barn& w = window();
    ASSERT_TRUE(w.HasBothOffices());
    EXPECT_EQ(w.GetPartner(), kPartnerTown);
    EXPECT_EQ(w.GetStockShown(kGrain), 12) << "whole loads";
    EXPECT_TRUE(w.GetMainButton().IsVisible());
    EXPECT_FALSE(w.GetMainButton().IsEnabled()) << "an empty convoy";
    // "Máx." moves what the room allows: ten of the twelve loads.
    Step(3);
    EXPECT_EQ(w.GetStep(), 3);
    EXPECT_FALSE(w.GetStepButton(0).IsChecked());
    Act(w.GetLoadButton(kGrain));
    EXPECT_EQ(w.GetAmount(kGrain), 10);
    EXPECT_EQ(w.GetStockShown(kGrain), 2);
    EXPECT_EQ(w.GetCartLoad(), 100);
    Step(0);
    Act(w.GetLoadButton(kGrain));
    Act(w.GetLoadButton(kBeer));
    EXPECT_EQ(w.GetAmount(kGrain), 10) << "full";
    EXPECT_EQ(w.GetAmount(kBeer), 0);
    // Two loads back out make room for twenty barrels, not more.
    Step(1);
    Act(w.GetUnloadButton(kGrain));
    EXPECT_EQ(w.GetAmount(kGrain), 5);
    Step(3);
    Act(w.GetLoadButton(kBeer));
    EXPECT_EQ(w.GetAmount(kBeer), 50);
    Act(w.GetLoadButton(kGrain));
    EXPECT_EQ(w.GetAmount(kGrain), 5) << "a load needs ten barrels' room";
    EXPECT_EQ(w.GetCartLoad(), 100);
    // The office sells some beer meanwhile: the convoy keeps what is there.
    here->stock[kBeer] = 30 * 200 + 5;
    w.Update();
    EXPECT_EQ(w.GetAmount(kBeer), 30);
    EXPECT_EQ(w.GetStockShown(kBeer), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BarnParchmentTest, TheEscortPageNeedsTheCostInCashAndBackKeepsTheGoods) {
    OpenOn(Barn::kGoodsPage);
    Barn& w = window();
    Act(w.GetLoadButton(kBeer)); // one barrel
    Act(w.GetMainButton());
    ASSERT_EQ(w.GetPage(), Barn::kEscortPage);
    EXPECT_EQ(w.GetCost(), 50) << "one cart";
    EXPECT_EQ(w.GetRecommendedEscort(), 0);
    Act(w.GetEscortUp());
    Act(w.GetEscortUp());
    EXPECT_EQ(w.GetEscort(), 2);
    w.Update();
    EXPECT_FALSE(w.GetEscortUp().IsEnabled()) << "no escort above the high one";
    EXPECT_EQ(w.GetCost(), 800);
    me->cash = 799;
    w.Update();
    EXPECT_FALSE(w.GetMainButton().IsEnabled());
    EXPECT_TRUE(Shows("Actualmente no dispones de suficiente dinero"));
    Act(w.GetEscortDown());
    EXPECT_TRUE(w.GetMainButton().IsEnabled());
    EXPECT_FALSE(Shows("Actualmente no dispones de suficiente dinero"));
    Act(w.GetBackButton());
    EXPECT_EQ(w.GetPage(), Barn::kGoodsPage);
    EXPECT_EQ(w.GetAmount(kBeer), 1) << "the goods stay";
    EXPECT_EQ(w.GetEscort(), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BarnParchmentTest, WithoutAnOfficeAtTheOtherEndThereIsOnlyTheReason) {
    ASSERT_NE(State().world.FindKontor(player, kPartnerTown), nullptr);
    State().world.CloseKontor(player, kPartnerTown);
    ASSERT_EQ(State().world.FindKontor(player, kPartnerTown), nullptr);
    OpenOn(Barn::kGoodsPage);
    Barn& w = window();
    EXPECT_FALSE(w.HasBothOffices());
    const std::vector<std::string> texts = w.PageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("debes tener all"), std::string::npos);
    EXPECT_FALSE(w.GetMainButton().IsVisible());
    EXPECT_FALSE(w.GetLoadButton(kBeer).IsVisible());
    w.SetPage(Barn::kEscortPage);
    w.Update();
    EXPECT_EQ(w.GetPage(), Barn::kGoodsPage) << "the escort page falls back";
}

// The whole road through the stables' menu: goods, escort, the convoy sent;
// once the game has run the commands, the goods are on wagons.
TEST_F(BarnParchmentTest, AConvoySentThroughTheMenuBecomesWagons) {
    ASSERT_NE(FindWindow<CBarnMenu>(), nullptr);
    FindWindow<CBarnMenu>()->PrepareOpen();
    FindWindow<CBarnMenu>()->ToggleSelf(nullptr);
    auto framesUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i)
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        return done();
    };
    ASSERT_TRUE(framesUntil([] { return FindWindow<CBarnMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    ASSERT_EQ(FindWindow<CBarnMenu>()->GetRouteStatus(), CBarnMenu::kRouteOpen);
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CBarnMenu::kInteriorSet);
    CKestrelButton& page = FindWindow<CBarnMenu>()->GetButton(0);
    ASSERT_TRUE(page.IsVisible() && page.IsEnabled());
    auto press = [](CKestrelButton& b) {
        const int bx = b.GetX() + b.GetWidth() / 2, by = b.GetY() + b.GetHeight() / 2;
        g_MouseX = bx;
        g_MouseY = by;
        g_ScreenList.OnMouseMove(0, bx, by);
        g_ScreenList.OnLButtonDown(0, bx, by);
        g_ScreenList.OnLButtonUp(0, bx, by);
        g_ScreenList.RunFrame();
    };
    press(page);
    Barn& w = window();
    ASSERT_TRUE(framesUntil([&] { return w.GetPage() == Barn::kGoodsPage; }));
    press(w.GetStepButton(1));
    press(w.GetLoadButton(kBeer));
    press(w.GetLoadButton(kPelts));
    press(w.GetLoadButton(kGrain));
    ASSERT_TRUE(framesUntil([&] { return w.GetCartLoad() == 5 + 3 + 50; }));
    const std::vector<uint32_t> goods = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    Grab("stables-goods.png");
    press(w.GetMainButton());
    ASSERT_TRUE(framesUntil([&] { return w.GetPage() == Barn::kEscortPage; }));
    press(w.GetEscortUp());
    ASSERT_TRUE(framesUntil([&] { return w.GetEscort() == 1; }));
    const std::vector<uint32_t> escort = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    Grab("stables-escort.png");
    EXPECT_NE(goods, escort);
    EXPECT_TRUE(Shows("requiere de 6 carros"));
    const int32_t cash = me->cash;
    const int32_t beer = here->stock[kBeer];
    press(w.GetMainButton());
    ASSERT_TRUE(framesUntil([&] { return w.IsSent(); }));
    EXPECT_TRUE(Shows("acaba de salir hacia"));
    EXPECT_FALSE(FindWindow<CBarnMenu>()->GetButton(0).IsChecked());
    // The game runs the three commands: three wagons at the town gate.
    ASSERT_TRUE(framesUntil([&] { return me->cash < cash; }));
    EXPECT_EQ(me->cash, cash - 6 * 200);
    EXPECT_EQ(here->stock[kBeer], beer - 5 * 200);
    int wagons = 0;
    for (uint16_t i : State().events.PendingIndices()) {
        const CEvent& e = *State().events.GetEvent(i);
        if (e.type != EREIGNIS_GEBURTSTAG) continue;
        ++wagons;
        EXPECT_EQ(e.U8At(wagon::kOrigin), kRouteTown);
        EXPECT_EQ(e.U8At(wagon::kDestination), kPartnerTown);
        EXPECT_EQ(e.U8At(wagon::kOwner), player);
    }
    EXPECT_EQ(wagons, 3);
}

// Wagons shown as carriages leave the game as it was: a month of a convoy's
// wagons on their way, played on with this town shown and, from the same
// save, with no town shown at all, ends in the same saved game. The carriages
// drive out of the shown town along a road meanwhile.
TEST_F(BarnParchmentTest, AMonthOfWagonsEndsAlikeWithAndWithoutTheTownShown) {
    std::array<uint8_t, Barn::kRows> amounts{};
    amounts[kGrain] = 2;
    amounts[kBeer] = 20;
    for (const CGameCommand& c : Barn::ConvoyCommands(kRouteTown, kPartnerTown, player, amounts, 1))
        TheSession().QueueCommand(c);
    const auto wagons = [this] {
        int n = 0;
        for (uint16_t i : State().events.PendingIndices()) n += State().events.GetEvent(i)->type == EREIGNIS_GEBURTSTAG;
        return n;
    };
    for (int i = 0; i < 400 && wagons() < 2; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(wagons(), 2);
    // From here the test alone moves the game on; frames only draw (the
    // time step already posted runs first).
    TheSession().timeRuns = 0;
    TheSession().msPerTick = TheSession().fastMsPerTick = 0x7FFFFFFF;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    std::unique_ptr<CGameState> unseen = test::ReloadedGame(State());
    ASSERT_NE(unseen, nullptr);

    // Tick by tick side by side, so that both games meet the same program
    // around them; only the shown one is drawn.
    constexpr uint32_t kMonth = 30 * kTicksPerDay;
    int carriagesSeen = 0;
    for (uint32_t t = 0; t < kMonth; ++t) {
        AdvanceTick(State());
        AdvanceTick(*unseen);
        if (t % 32 == 0) {
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
            if (CKutsche::First()) ++carriagesSeen;
        }
    }
    EXPECT_GT(carriagesSeen, 0) << "the wagons showed as carriages";
    EXPECT_EQ(State().world.tick, unseen->world.tick);
    // The whole saved game and the game's generator; the statistics are no
    // part of a save, so the copy started without them.
    EXPECT_EQ(test::SavedGameImage(State()), test::SavedGameImage(*unseen));
    EXPECT_EQ(State().rand.State(), unseen->rand.State());
}

} // namespace
} // namespace velmora
