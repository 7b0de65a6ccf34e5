// The ship menu's actions with the game's own windows on the generated data
// set under the null video: the trade radios turn the trade window to other
// partners, the convoy question is asked once and answered with a command,
// the convoy dialog offers what the selection can do and asks for a public
// convoy's destination, and the crew exchange moves one sailor per click.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "2DLib/TextLayout.h"
#include "gamescreen/GameWindows.h"
#include "kit/SmallGame.h"
#include "parchments/CreateKonvoiParchment.h"
#include "parchments/CrewTransParchment.h"
#include "parchments/DialogParchment.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "rules/ConvoyMoves.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::kSea;

class ShipActionsDataTest : public test::DataSetGameFixture {
protected:
    void Begin() {
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
        ASSERT_NE(FindWindow<CCreateKonvoiParchment>(), nullptr);
        ASSERT_NE(FindWindow<CCrewTransParchment>(), nullptr);
        menu = FindWindow<CSideMenu_Ship>();
        CGameState& state = State();
        local = static_cast<uint8_t>(state.seat.localMerchant);
        home = state.world.GetMerchant(local)->homeTown;
        CTown& town = *state.world.GetTown(home);
        town.buildingFlags |= TownBuildings::kMarketOpen | TownBuildings::kMarketHall | TownBuildings::kQuay;
        g_FrameClock.gameClock = 100000;
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CShip& Ship(uint16_t i) { return *State().ships.GetShip(i); }
    uint16_t AddShip(uint8_t owner, const char* name) {
        return test::AddFleetShip(State(), owner, home, name, kShipIdle, 1);
    }
    // Frames of the menu and the dialogs until the menu stops sliding.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.gameClock += 20;
            menu->Update();
            FindWindow<CCreateKonvoiParchment>()->Update();
            FindWindow<CCrewTransParchment>()->Update();
            if (auto* tradeParchment = FindWindow<CTradeParchment>()) tradeParchment->Update();
        }
    }
    void Show(std::vector<uint16_t> ships, uint8_t flags = 0) {
        menu->ShowSelection(ShipSelection{std::move(ships), flags});
        for (int i = 0; i < 100 && menu->GetSlideState() != CMenuBase::kOpen; ++i) Frames();
        ASSERT_EQ(menu->GetSlideState(), CMenuBase::kOpen);
        TheSession().outgoing.Reset();
    }
    void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent(Point3{}, kMouseLeftDown);
        button.HandleMouseEvent(Point3{}, kMouseLeftUp);
        button.OnMouseLeave(0);
        Frames();
    }
    // The player's orders queued since last asked; the game's own host
    // commands of its session passes are left out.
    static std::vector<std::vector<int32_t>> Taken() {
        static constexpr int32_t kOrders[] = {kSwapCaptains,   kMoveSailors, kMoveWeapons,   kCreateConvoy,
                                              kDissolveConvoy, kLeaveConvoy, kJoinConvoy};
        std::vector<std::vector<int32_t>> out;
        for (const CGameCommand& c : TheSession().outgoing.Commands())
            if (std::find(std::begin(kOrders), std::end(kOrders), c.id) != std::end(kOrders))
                out.push_back({c.id, c.a1, c.a2, c.a3, c.a4});
        TheSession().outgoing.Reset();
        return out;
    }
    // The words the text parchment shows.
    static std::string ShownText() {
        std::string text;
        for (const TextLine& line : FindWindow<CDialogParchment>()->GetLayout().GetLines())
            for (const TextRun& run : line.runs) text += run.text + " ";
        return text;
    }
    // Share of a window's pixels drawn over the sea, in percent.
    int Painted(const CDrawable& window) {
        const std::vector<uint32_t> pixels =
            FramePixels(window.GetX(), window.GetY(), window.GetWidth(), window.GetHeight());
        const auto drawn = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != kSea; });
        return pixels.empty() ? 0 : static_cast<int>(drawn * 100 / static_cast<long>(pixels.size()));
    }

    CSideMenu_Ship* menu = nullptr;
    uint8_t local = 0;
    uint8_t home = 0;
};

TEST_F(ShipActionsDataTest, TradeRadiosTurnTheWindowAndLeavingTheTabEndsTrade) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    using M = CSideMenu_Ship;
    const uint16_t ship = AddShip(local, "Santa Ana");
    ASSERT_NE(State().world.FindKontor(local, home, true), nullptr);
    Show({ship});
    menu->OpenTrade();
    CTradeParchment& trade = *FindWindow<CTradeParchment>();
    ASSERT_TRUE(trade.IsShown());
    EXPECT_EQ(trade.GetKind(), CTradeParchment::kTownShip);
    EXPECT_EQ(menu->GetTab(), M::kTradeTab);
    EXPECT_EQ(menu->GetTradeMode(), M::kGoodsTab);
    EXPECT_TRUE(menu->GetTradeRadio(M::kTownShipRadio).IsChecked());
    EXPECT_TRUE(menu->GetTradeRadio(M::kWeaponsRadio).IsVisible());
    struct Case {
        int radio;
        int32_t kind;
    } cases[] = {{M::kTownOfficeRadio, CTradeParchment::kTownOffice},
                 {M::kShipOfficeRadio, CTradeParchment::kShipOffice},
                 {M::kWeaponsRadio, CTradeParchment::kWeapons},
                 {M::kTownShipRadio, CTradeParchment::kTownShip}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        menu->GetTradeRadio(c.radio).SetChecked(true);
        Frames();
        EXPECT_EQ(trade.GetKind(), c.kind);
        for (int r = 0; r < M::kTradeRadioCount; ++r) EXPECT_EQ(menu->GetTradeRadio(r).IsChecked(), r == c.radio) << r;
    }
    // Another tab ends trade: the window closes and the radios go.
    Click(menu->GetPageButton(M::kGoodsBtn));
    Frames();
    EXPECT_EQ(menu->GetTradeMode(), -1);
    EXPECT_FALSE(trade.IsShown());
    EXPECT_FALSE(menu->GetTradeRadio(M::kTownShipRadio).IsVisible());
    // So does leaving the town.
    menu->OpenTrade();
    ASSERT_EQ(menu->GetTab(), M::kTradeTab);
    Ship(ship).state = kShipAtSea;
    Frames();
    EXPECT_EQ(menu->GetTradeMode(), -1);
    EXPECT_EQ(menu->GetTab(), M::kGoodsTab);
}

TEST_F(ShipActionsDataTest, TheConvoyQuestionIsAskedOnceAndYesSendsTheCommand) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    using M = CSideMenu_Ship;
    const uint16_t lead = AddShip(local, "Ana"), member = AddShip(local, "Berta");
    const uint16_t convoy = State().ships.FormConvoy(State().world, lead, true, 0, 0);
    ASSERT_TRUE(JoinConvoy(State(), lead, member));
    CDialogParchment& text = *FindWindow<CDialogParchment>();
    struct Case {
        uint16_t shown;
        const char* heading;
        std::vector<int32_t> sent;
    } cases[] = {{lead, "Deshacer convoy", {kDissolveConvoy, convoy, 0, 0, 0}},
                 {member, "Abandonar convoy", {kLeaveConvoy, member, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Show({c.shown});
        ASSERT_EQ(menu->GetPage(), M::kOwnShipPage);
        Click(menu->GetPageButton(M::kLeaveConvoyBtn));
        ASSERT_TRUE(text.IsShown());
        EXPECT_EQ(text.GetAsker(), menu);
        // A second press while it asks: nothing else is closed for it.
        FindWindow<CTownInfoDialog>()->OpenFor(home, false);
        ASSERT_TRUE(FindWindow<CTownInfoDialog>()->IsShown());
        Click(menu->GetPageButton(M::kLeaveConvoyBtn));
        EXPECT_TRUE(FindWindow<CTownInfoDialog>()->IsShown());
        FindWindow<CTownInfoDialog>()->Close();
        // "No" sends nothing; "Sí" the order.
        text.CloseWithResult(CDialogParchment::kFirstAnswer + 1);
        EXPECT_TRUE(Taken().empty());
        Click(menu->GetPageButton(M::kLeaveConvoyBtn));
        text.CloseWithResult(CDialogParchment::kFirstAnswer);
        EXPECT_EQ(Taken(), (std::vector<std::vector<int32_t>>{c.sent}));
    }
}

TEST_F(ShipActionsDataTest, TheConvoyDialogOffersWhatTheShipsCanDo) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    using D = CCreateKonvoiParchment;
    CGameState& state = State();
    CMerchant& me = *state.world.GetMerchant(local);
    const uint16_t ship = AddShip(local, "Ana");
    // A lead ship without a guild: only a private convoy.
    me.guildMask = 0;
    EXPECT_EQ(D::BuildChoices(state, std::vector<uint16_t>{ship}, local), (std::vector<int>{D::kPrivateConvoy}));
    me.AddTownBit(home);
    EXPECT_EQ(D::BuildChoices(state, std::vector<uint16_t>{ship}, local),
              (std::vector<int>{D::kPrivateConvoy, D::kPublicConvoy}));
    // A rival's public convoy forming in the town bound for a river town:
    // offered to a small ship, not to a large one.
    const uint16_t rivalLead = AddShip(1, "Fina");
    const uint8_t river = static_cast<uint8_t>((home + 1) % state.world.GetTownCount());
    const uint16_t rivalConvoy = state.ships.FormConvoy(state.world, rivalLead, false, 3, river);
    ASSERT_NE(rivalConvoy, 0xFFFF);
    state.world.GetTown(river)->situation |= TownSituation::kNoLargeShips;
    const std::vector<int> withJoin = D::BuildChoices(state, std::vector<uint16_t>{ship}, local);
    ASSERT_EQ(withJoin.size(), 3u);
    EXPECT_EQ(withJoin[2], rivalConvoy);
    Ship(ship).shipClass = 2;
    EXPECT_EQ(D::BuildChoices(state, std::vector<uint16_t>{ship}, local).size(), 2u);

    // The dialog on the screen: a public convoy asks for a town; the list
    // closed without one gives "OK" back.
    Show({ship});
    D& dialog = *FindWindow<CCreateKonvoiParchment>();
    Click(menu->GetPageButton(CSideMenu_Ship::kFormConvoyBtn));
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_GT(Painted(dialog), 80);
    EXPECT_FALSE(dialog.GetOKButton().IsEnabled());
    dialog.ChooseLine(1);
    ASSERT_EQ(dialog.GetChosen(), D::kPublicConvoy);
    Frames();
    EXPECT_TRUE(dialog.GetOKButton().IsEnabled());
    dialog.PressOK();
    ASSERT_TRUE(dialog.IsWaitingForTown());
    ASSERT_TRUE(dialog.GetTownList().IsShown());
    // Neither the selection's town nor a river town is a destination for a
    // large ship.
    const std::vector<uint8_t> towns = dialog.GetTownList().GetRequest().items;
    EXPECT_EQ(std::count(towns.begin(), towns.end(), home), 0);
    EXPECT_EQ(std::count(towns.begin(), towns.end(), river), 0);
    ASSERT_FALSE(towns.empty());
    dialog.GetTownList().Close();
    Frames();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_FALSE(dialog.IsWaitingForTown());
    EXPECT_TRUE(dialog.GetOKButton().IsEnabled());
    // Now a town: the convoy is formed and its departure told.
    dialog.PressOK();
    dialog.GetTownList().ChooseRow(0);
    Frames();
    EXPECT_FALSE(dialog.IsShown());
    const auto sent = Taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], kCreateConvoy);
    EXPECT_EQ(sent[0][1], ship);
    EXPECT_EQ(sent[0][2], 0);
    EXPECT_EQ(sent[0][3], 5);
    EXPECT_NE(sent[0][4], home);
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_NE(ShownText().find("5 d"), std::string::npos) << ShownText();
    FindWindow<CDialogParchment>()->Close();

    // Another selection closes the dialog.
    const uint16_t other = AddShip(local, "Berta");
    Click(menu->GetPageButton(CSideMenu_Ship::kFormConvoyBtn));
    ASSERT_TRUE(dialog.IsShown());
    menu->ShowSelection(ShipSelection{{other}, 0});
    Frames();
    EXPECT_FALSE(dialog.IsShown());

    // Nothing to offer: the notice of what a lead ship needs.
    for (uint16_t s : {ship, other}) Ship(s).crew = 5;
    state.ships.GetConvoy(rivalConvoy)->state = kShipAtSea;
    Show({ship});
    Click(menu->GetPageButton(CSideMenu_Ship::kFormConvoyBtn));
    EXPECT_FALSE(dialog.IsShown());
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_NE(ShownText().find("No es posible formar un convoy"), std::string::npos) << ShownText();
    FindWindow<CDialogParchment>()->Close();
}

TEST_F(ShipActionsDataTest, TheCrewExchangeMovesOneSailorPerClick) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    using X = CCrewTransParchment;
    CGameState& state = State();
    const uint16_t a = AddShip(local, "Ana"), b = AddShip(local, "Berta");
    const uint16_t rival = AddShip(1, "Cora"), away = AddShip(local, "Dora");
    Ship(away).state = kShipAtSea;
    // Both below the twenty men a ship of their size takes.
    Ship(a).crew = 18;
    Ship(b).crew = 10;
    struct Case {
        uint16_t first, second;
        bool opens;
    } cases[] = {{a, rival, false}, {a, away, false}, {a, a, false}, {a, b, true}};
    for (const Case& c : cases) EXPECT_EQ(X::CanExchange(state, c.first, c.second, local), c.opens);
    X& dialog = *FindWindow<CCrewTransParchment>();
    dialog.Open(a, rival);
    EXPECT_FALSE(dialog.IsShown());
    dialog.Open(a, b);
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_GT(Painted(dialog), 80);
    Frames();
    TheSession().outgoing.Reset();
    Click(dialog.GetButton(X::kSailorToB));
    EXPECT_EQ(Taken(), (std::vector<std::vector<int32_t>>{{kMoveSailors, a, b, 1, 0}}));
    Click(dialog.GetButton(X::kCaptainToA));
    Click(dialog.GetButton(X::kWeaponToA));
    Ship(b).armedSailors = 4;
    Frames();
    Click(dialog.GetButton(X::kWeaponToA));
    EXPECT_EQ(Taken(), (std::vector<std::vector<int32_t>>{{kSwapCaptains, a, b, 0, 0}, {kMoveWeapons, b, a, 1, 0}}));
    // One ">" on the sailors: one man more on the second ship after the
    // session's next pass.
    Click(dialog.GetButton(X::kSailorToB));
    screen.Update();
    EXPECT_EQ(Ship(a).crew, 17);
    EXPECT_EQ(Ship(b).crew, 11);
    ASSERT_TRUE(dialog.IsShown());
    // A ship leading a public convoy keeps its men and its captain.
    // (a larger ship, with men enough to lead)
    Ship(a).capacity = 60000;
    Ship(a).crew = 20;
    Ship(a).strength = 100;
    ASSERT_NE(state.ships.FormConvoy(state.world, a, false, 3, static_cast<uint8_t>((home + 1) % 4)), 0xFFFF);
    Frames();
    EXPECT_FALSE(dialog.GetButton(X::kSailorToB).IsEnabled());
    EXPECT_FALSE(dialog.GetButton(X::kCaptainToB).IsEnabled());
    EXPECT_TRUE(dialog.GetButton(X::kSailorToA).IsEnabled());
    EXPECT_TRUE(dialog.GetButton(X::kCaptainToA).IsEnabled());
    // Setting sail ends the exchange.
    Ship(b).state = kShipLeaving;
    Frames();
    EXPECT_FALSE(dialog.IsShown());
}

} // namespace
} // namespace velmora
