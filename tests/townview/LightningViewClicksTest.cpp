// Clicks in the town view: which window a building's click opens, the
// Control rules of ship clicks, sail orders that would move nobody, the
// crier's and juggler's words and the speech bubbles they speak in.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "common/Cp1252.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Window = CLightningView::ClickWindow;

TEST(ViewClicks, EveryBuildingTypeOpensItsWindow) {
    struct Case {
        int32_t type;
        int status;
        Window window;
    } cases[] = {
        {0, 0, Window::MarketHall},     {1, 0, Window::Shipyard},      {27, 0, Window::Shipyard},
        {2, 0, Window::Tavern},         {3, 0, Window::TownHall},      {4, 0, Window::Church},
        {5, 0, Window::Bank},           {7, 0, Window::Guild},         {8, 0, Window::Smithy},
        {9, 0, Window::Bath},           {44, 0, Window::Office},       {47, 0, Window::CityGate},
        {51, 0, Window::Barn},          {6, 0, Window::Festival},      {10, 0, Window::TownInfo},
        {55, 0, Window::TownInfo},      {11, 0, Window::Arsenal},      {45, 0, Window::RivalOffice},
        {21, 0, Window::HarbourMaster}, {22, 0, Window::HarbourTrade}, {82, 0, Window::Well},
        {101, 0, Window::Hospital},     {103, 0, Window::Mint},        {104, 0, Window::University},
        {105, 0, Window::ChurchInfo},
        // Houses and workshops open while standing or going up, not while
        // also burning; the warehouse at any status.
        {42, 1, Window::House},         {80, 0, Window::House},        {81, 2, Window::None},
        {42, 2, Window::None},          {83, 1, Window::Workshop},     {94, 2, Window::None},
        {96, 0, Window::Workshop},      {100, 0, Window::Workshop},    {102, 2, Window::Warehouse},
        // Ground, streets, water and scenery drop the ship selection.
        {23, 0, Window::CloseSelection}, {14, 0, Window::CloseSelection}, {95, 0, Window::CloseSelection},
        {40, 0, Window::CloseSelection}, {-1, 0, Window::CloseSelection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status);
        EXPECT_EQ(CLightningView::ObjectClickWindow(c.type, c.status), c.window);
    }
}

TEST(ViewClicks, ControlTakesShipsOutOrAddsOwnOnes) {
    using Ships = std::vector<uint16_t>;
    constexpr uint8_t kAlone = ShipSelection::kOneShip;
    struct Case {
        const char* what;
        Ships current;
        bool control, stillDown, own, singleOwn;
        Ships ships;
        uint8_t flags;
    } cases[] = {
        {"no Control: the ship alone", {1, 2}, false, false, true, false, {7}, kAlone},
        {"Control on a selected ship takes it out", {1, 7, 2}, true, true, true, false, {1, 2}, 0},
        {"Control on an own ship adds it", {1, 2}, true, true, true, false, {1, 2, 7}, 0},
        {"added to one own ship", {1}, true, true, true, true, {1, 7}, 0},
        {"one foreign ship is replaced", {1}, true, true, true, false, {7}, kAlone},
        {"a foreign ship is never added", {1, 2}, true, true, false, false, {7}, kAlone},
        {"Control let go before the second read", {1, 2}, true, false, true, false, {7}, kAlone},
        {"added to an empty selection", {}, true, true, true, false, {7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShipSelection s = CLightningView::ShipClickSelection(c.current, 7, c.control, c.stillDown, c.own, c.singleOwn);
        EXPECT_EQ(s.ships, c.ships);
        EXPECT_EQ(s.flags, c.flags);
    }
}

TEST(ViewClicks, WaterOrdersOnlyShipsBoundElsewhere) {
    CGameSession& session = TestSession();
    test::MakeSmallGame(session);
    CGameState& state = session.State();
    const uint16_t a = test::AddFleetShip(state, 0, 1, "Ana", kShipIdle);
    const uint16_t b = test::AddFleetShip(state, 0, 1, "Berta", kShipIdle);
    state.ships.GetShip(a)->destTown = 1;
    state.ships.GetShip(b)->destTown = 1;
    const std::vector<uint16_t> both{a, b};
    EXPECT_FALSE(CLightningView::SelectedShipsNeedOrder(state, both, 1));
    EXPECT_FALSE(CLightningView::SelectedShipsNeedOrder(state, {}, 1));
    state.ships.GetShip(b)->destTown = 2;
    EXPECT_TRUE(CLightningView::SelectedShipsNeedOrder(state, both, 1));
    test::EndSmallGame(session);
}

TEST(ViewClicks, TheCrierNamesTheGoodShortAndTheJugglerTheMood) {
    const std::string tools = "herramientas";
    const std::string forms[3] = {"Hay escasez de herramientas", std::string("Necesitamos más herramientas"_cp),
                                  std::string("Ojalá tuviésemos más herramientas"_cp)};
    for (int pick = 0; pick < 6; ++pick) EXPECT_EQ(CLightningView::CrierText(12, pick), forms[pick % 3]);
    EXPECT_EQ(CLightningView::CrierText(17, 0), std::string("Hay escasez de cáñamo"_cp));
    EXPECT_EQ(CLightningView::CrierText(31, 1), std::string("Tenemos mercancías suficientes."_cp));
    struct Case {
        int16_t mood;
        std::string text;
    } moods[] = {{-1, "En esta ciudad me aburro."},
                 {0, "Casi nadie se divierte."},
                 {10, "Casi nadie se divierte."},
                 {11, std::string("Los ciudadanos están muy satisfechos."_cp)}};
    for (const Case& c : moods) EXPECT_EQ(CLightningView::JugglerText(c.mood), c.text) << c.mood;
}

// A figure standing still at a place a test moves it to.
class Figure : public CCreature {
public:
    Figure(int32_t x, int32_t y) : m_x(x), m_y(y) {}
    void GetPosition(int32_t& x, int32_t& y) const override {
        x = m_x;
        y = m_y;
    }
    int32_t GetHeight() const override { return -30; }
    int32_t m_x, m_y;
};

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        view.SetPos(0, 40);
        view.SetSize(640, 400, 0);
        for (uint16_t i = 1; i <= 6; ++i) view.GetCreatures().SetAt(new Figure(100 * i, 200), i);
        At(1000);
    }
    void TearDown() override { view.Reset(); }
    void At(uint32_t ms) { g_FrameClock.gameClock = ms; }
    std::vector<uint16_t> Speakers() const {
        std::vector<uint16_t> out;
        for (int i = 0; i < CLightningView::kSpeechBubbles; ++i) out.push_back(view.GetSpeechBubble(i).creature);
        return out;
    }

    CLightningView view;
};

TEST_F(SpeechTest, AFifthBubbleReplacesTheOldest) {
    for (uint16_t i = 1; i <= 4; ++i) {
        At(1000 + i);
        view.ShowSpeech("Hola", i);
    }
    // A figure that speaks already keeps its bubble.
    At(1100);
    view.ShowSpeech("Otra vez", 2);
    EXPECT_EQ(view.GetSpeechBubble(1).start, 1002u);
    view.ShowSpeech("Hola", 5);
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{5, 2, 3, 4}));
    // Over the figure: centred, its height and the bubble's above its feet.
    const auto& b = view.GetSpeechBubble(0);
    EXPECT_EQ(b.x, 500 - b.width / 2);
    EXPECT_EQ(b.y, 40 + 200 - b.height + 30);
}

TEST_F(SpeechTest, BubblesEndAfterTheirTimeAndFollowTheirFigures) {
    At(1000);
    view.ShowSpeech("Uno", 1);
    At(2000);
    view.ShowSpeech("Dos", 2);
    At(4500);
    view.UpdateSpeech();
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{1, 2, 0, 0}));
    static_cast<Figure*>(view.GetCreatures().GetAt(2))->m_x = 333;
    At(4501);
    view.UpdateSpeech();
    // The first is gone and the second moved up a slot, over its figure.
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{2, 0, 0, 0}));
    EXPECT_EQ(view.GetSpeechBubble(0).x, 333 - view.GetSpeechBubble(0).width / 2);
    // An unknown figure says nothing.
    view.ShowSpeech("Nadie", 60);
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{2, 0, 0, 0}));
}

} // namespace
} // namespace velmora
