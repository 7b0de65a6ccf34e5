// The expedition window in a one-player game on the generated data set: a
// private convoy of the player's at sea, the places of the far coasts set
// by hand (found or not, known to the player or not), the picks on the
// chart, the buttons, and the commands "Iniciar" sends, read back from the
// session's outgoing block and run through the game's own handlers.
#include "buildings/ExpeditionParchment.h"

#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/ConvoyKit.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using Window = CExpeditionParchment;

// The places of the table: Burdeos found and known, Tobruk found but not
// known to the player, Cádiz known but not found yet, a native village
// found and known.
constexpr uint8_t kBurdeos = 0, kTobruk = 29, kCadiz = 5, kVillage = 31;

class ExpeditionParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CExpeditionParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint8_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        me->cash = 1200;
        me->discovery.Clear();
        me->guildMask = 0;
        for (CForeignPlace& p : state.world.foreignPlaces) p.Clear();
        const uint8_t places[4] = {kBurdeos, kTobruk, kCadiz, kVillage};
        for (int i = 0; i < 4; ++i) {
            state.world.foreignPlaces[size_t(i)].Init(places[i], 0, 0, 0);
            state.world.foreignPlaces[size_t(i)].discoveredTick = i == 2 ? -1 : 0;
            if (i != 1) me->discovery.AddRegionBit(i);
        }
        lead = test::ShipAtSea(state, player, 100, 1600);
        second = test::ShipAtSea(state, player, 100, 1600);
        convoy = test::ConvoyOfShips(state.ships, {lead, second}, kShipAtSea);
        CConvoy& c = *state.ships.GetConvoy(convoy);
        c.owner = player;
        c.flags |= kConvoyOwnersOnly;
        c.purse = 300;
        Sent();
    }
    void Open() {
        window().SetConvoy(convoy);
        window().Open();
        ASSERT_TRUE(window().IsShown());
        window().Update();
    }

    Window& window() { return *FindWindow<CExpeditionParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // A button pressed and the frame that reads it.
    void Press(CKestrelButton& b) {
        Click(b);
        window().Update();
    }
    // A release of the button on the chart's picture point.
    void Release(ExpeditionPoint at) {
        const Point3 o = window().ChartOrigin();
        window().HandleMouseEvent({o.x + at.x, o.y + at.y, 0}, kMouseLeftUp);
        window().Update();
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }

    uint8_t player = 0;
    CMerchant* me = nullptr;
    uint16_t lead = 0, second = 0, convoy = 0;
};

TEST_F(ExpeditionParchmentTest, TheChartViewsMapBothWays) {
    struct Case {
        ExpeditionPoint chart, view;
    };
    // (cx - 186) x 100 / 53 and back by x 53 / 100 + 186.
    const Case cases[] = {{{186, 16}, {0, 0}}, {{248, 22}, {116, 11}}, {{345, 84}, {300, 128}}, {{397, 95}, {398, 149}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Window::ChartToView(c.chart, true), c.view) << c.chart.x;
        const ExpeditionPoint back = Window::ViewToChart(c.view, true);
        EXPECT_LE(std::abs(back.x - c.chart.x), 1) << c.chart.x;
        EXPECT_LE(std::abs(back.y - c.chart.y), 1) << c.chart.y;
        EXPECT_EQ(Window::ChartToView(c.chart, false), c.chart);
        EXPECT_EQ(Window::ViewToChart(c.view, false), c.view);
    }
    EXPECT_FALSE(Window::OnChart(Window::ChartToView({93, 8}, true))) << "the villages lie off the enlarged view";
}

TEST_F(ExpeditionParchmentTest, OnlyFoundAndKnownPlacesHaveMarkersAndSnapTheirPick) {
    Open();
    // Nothing of the New World seen: the southern seas, enlarged.
    ASSERT_TRUE(window().IsWorldView());
    EXPECT_TRUE(window().IsMarked(0));
    EXPECT_EQ(window().MarkerAt(0), (ExpeditionPoint{116, 11}));
    EXPECT_FALSE(window().IsMarked(1)) << "found by another, unknown to the player";
    EXPECT_FALSE(window().IsMarked(2)) << "not found yet";
    EXPECT_FALSE(window().IsMarked(3)) << "off the enlarged chart";
    const CGameState& state = State();

    // A release beside Tobruk's point gives a coast.
    const ExpeditionPoint tobruk = Window::ChartToView(CForeignPlace::PointOf(kTobruk), true);
    Release({tobruk.x + 1, tobruk.y});
    EXPECT_EQ(window().GetChosenDestination(), Window::kNoDestination);
    EXPECT_EQ(window().GetChosenPoint(), (ExpeditionPoint{tobruk.x + 1, tobruk.y}));
    EXPECT_EQ(window().PlaceText(state, window().GetChosenDestination()), "Costa");
    EXPECT_FALSE(window().TogglesShown());
    // Within 4 pixels on both axes Burdeos takes the pick, both switches set.
    Release({120, 7});
    EXPECT_EQ(window().GetChosenDestination(), 0);
    EXPECT_EQ(window().GetChosenPoint(), (ExpeditionPoint{116, 11}));
    EXPECT_EQ(window().PlaceText(state, 0), "Burdeos");
    EXPECT_TRUE(window().TogglesShown());
    EXPECT_EQ(window().GetToggle(0), 1);
    EXPECT_EQ(window().GetToggle(1), 1);
    Release({121, 11});
    EXPECT_EQ(window().GetChosenDestination(), Window::kNoDestination) << "5 pixels away";
    EXPECT_FALSE(window().TogglesShown());

    // Once a point of the New World is seen the chart shows all of it, 1:1.
    window().Close();
    me->discovery.MarkSeen(5, false);
    Open();
    EXPECT_FALSE(window().IsWorldView());
    EXPECT_TRUE(window().IsMarked(3));
    EXPECT_EQ(window().MarkerAt(3), CForeignPlace::PointOf(kVillage));
    Release(CForeignPlace::PointOf(kVillage));
    EXPECT_EQ(window().GetChosenDestination(), 3);
    EXPECT_EQ(window().PlaceText(state, 3), std::string("Poblado indígena"_cp));
    EXPECT_FALSE(window().TogglesShown()) << "a village has no trade switches";
}

TEST_F(ExpeditionParchmentTest, StopsModeAndGoldGoOutAsTheStartAndItsOrders) {
    Open();
    // The buttons wait for a first pick; the mode starts at trading.
    EXPECT_FALSE(window().GetStopButton(0).IsEnabled());
    EXPECT_EQ(window().GetMode(), Window::kTrade);
    EXPECT_EQ(window().GetModeButton().GetText(), "Comerciar");
    for (const char* caption : {"Contratos", "Explorar", "Comerciar"}) {
        Press(window().GetModeButton());
        EXPECT_EQ(window().GetModeButton().GetText(), caption);
    }
    EXPECT_EQ(window().GetMode(), Window::kTrade);

    // Stops 3 and 4 alone do not start an expedition.
    Release({200, 100});
    Press(window().GetStopButton(2));
    Release({210, 100});
    Press(window().GetStopButton(3));
    EXPECT_FALSE(window().GetStartButton().IsEnabled());
    EXPECT_FALSE(window().GetCargoButton(2).IsEnabled()) << "a coast takes no cargo";
    // Burdeos as the first stop, its first switch off; a coast at the
    // chart's far left as the second.
    Release({116, 11});
    Press(window().GetToggleButton(0));
    EXPECT_EQ(window().GetToggle(0), 0);
    Press(window().GetStopButton(0));
    EXPECT_EQ(window().GetStop(0), (Window::Stop{116, 11, 0, 2}));
    EXPECT_TRUE(window().GetCargoButton(0).IsEnabled());
    EXPECT_TRUE(window().GetStartButton().IsEnabled());
    Release({5, 60});
    Press(window().GetStopButton(1));
    // "Carga" shows the stop's switches again and changes them.
    Press(window().GetCargoButton(0));
    EXPECT_EQ(window().GetSelectedStop(), 0);
    EXPECT_EQ(window().GetToggle(0), 0);
    Press(window().GetToggleButton(1));
    EXPECT_EQ(window().GetStop(0).flags, 0);
    // "X" clears the pick; stop 3 set to nothing is unset again.
    Press(window().GetClearButton());
    Press(window().GetStopButton(2));
    EXPECT_EQ(window().GetStop(2).x, -1);

    // Gold in steps of 500 between 0 and cash + the convoy's gold (1500).
    EXPECT_EQ(window().GetGold(), 300);
    for (int expected : {800, 1300, 1500, 1500}) {
        Press(window().GetPlusButton());
        EXPECT_EQ(window().GetGold(), expected);
    }
    for (int expected : {1000, 500, 0}) {
        Press(window().GetMinusButton());
        EXPECT_EQ(window().GetGold(), expected);
    }
    EXPECT_FALSE(window().GetMinusButton().IsEnabled());
    Press(window().GetPlusButton());
    Press(window().GetPlusButton());
    ASSERT_EQ(window().GetGold(), 1000);

    Press(window().GetStartButton());
    EXPECT_FALSE(window().IsShown());
    using C = CGameCommand;
    const std::vector<CGameCommand> sent = Sent();
    // The start with the gold beyond what the convoy carries, then the
    // orders in stop order: Burdeos' own point, the far-left coast sent
    // far west, the last coast.
    const std::vector<CGameCommand> expected = {
        C(kStartExpedition, 700, C::Pack16(convoy, Window::kTrade), 0),
        C(kSetExpeditionOrder, C::Pack16(convoy, 0), C::Pack16(248, 22), 0),
        C(kSetExpeditionOrder, C::Pack16(convoy, 1), C::Pack16(10, 60 * 53 / 100 + 16), 3),
        C(kSetExpeditionOrder, C::Pack16(convoy, 2), C::Pack16(210 * 53 / 100 + 186, 100 * 53 / 100 + 16), 3),
    };
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        CGameCommand want = expected[i];
        want.sender = sent[i].sender;
        EXPECT_EQ(sent[i], want) << i;
    }
    // The game takes them: the convoy carries 1000 and sails to its stops.
    CGameState& state = State();
    for (const CGameCommand& c : sent) {
        ASSERT_TRUE(GameCommandTable().Accepts(state, c)) << GameCommandName(c.id);
        ExecuteCommand(state, c);
    }
    const CConvoy& c = *state.ships.GetConvoy(convoy);
    EXPECT_EQ(c.purse, 1000);
    EXPECT_EQ(me->cash, 500);
    EXPECT_EQ(c.OrderWord(0), 248);
    EXPECT_EQ(c.OrderWord(4), 10);
}

TEST_F(ExpeditionParchmentTest, LessGoldThanTheConvoyCarriesSendsNone) {
    Open();
    Press(window().GetMinusButton());
    ASSERT_EQ(window().GetGold(), 0);
    const CGameCommand start = window().StartCommands(State()).front();
    EXPECT_EQ(start.id, kStartExpedition);
    EXPECT_EQ(start.a1, 0) << "gold below the convoy's own is no gold to add";
    EXPECT_EQ(start.a2, CGameCommand::Pack16(convoy, Window::kTrade));
}

TEST_F(ExpeditionParchmentTest, WornShipsGiveTheRedSentence) {
    CGameState& state = State();
    Open();
    EXPECT_TRUE(window().WornShipsSentence().empty());
    window().Close();
    state.ships.GetShip(second)->hull = state.ships.GetShip(second)->maxHull / 2 - 1;
    Open();
    EXPECT_EQ(window().WornShipsSentence(),
              std::string("Uno de los barcos que componen la expedición está en malas condiciones."_cp));
    window().Close();
    state.ships.GetShip(lead)->hull = 0;
    Open();
    EXPECT_EQ(window().WornShipsSentence(),
              std::string("Varios de los barcos que componen la expedición están en malas condiciones!"_cp));
}

} // namespace
} // namespace velmora
