// The ship menu's route tab in the small one-player game on the generated
// data set: the player's ship in his home town, its route built, reordered
// and edited through the tab's rows, the town list, the route editor and
// the route-file list. The commands the tab sends are read back from the
// session's outgoing block and run from the player's slot, as a peer
// receives them.
#include "sidemenus/SideMenuShip.h"

#include "2DLib/FrameClock.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "parchments/AutoTradeParchment.h"
#include "parchments/ParchmentKit.h"
#include "rules/AutoRoutes.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include "kit/DrawnTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using M = CSideMenu_Ship;

struct Sent {
    int32_t id, a1, a2, a3, a4;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.id << ", " << s.a1 << ", " << s.a2 << ", " << s.a3 << ", " << s.a4 << "}";
}

class RouteTabTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
        ASSERT_NE(FindWindow<CAutoTradeParchment>(), nullptr);
        player = static_cast<uint8_t>(State().seat.localMerchant);
        home = static_cast<uint8_t>(State().world.GetMerchant(player)->homeTown);
        ship = test::AddFleetShip(State(), player, home, "Ana", kShipIdle, 1);
        Show(ship);
    }
    void TearDown() override {
        if (auto* autoTradeParchment = FindWindow<CAutoTradeParchment>()) autoTradeParchment->Close();
        if (FindWindow<CSideMenu_Ship>() && menu().GetRouteChoice().IsShown()) menu().GetRouteChoice().Close();
        test::DataSetGameFixture::TearDown();
    }
    static M& menu() { return *FindWindow<CSideMenu_Ship>(); }
    static CGameState& State() { return TheSession().MutableState(); }
    CShip& Ship() { return *State().ships.GetShip(ship); }
    static CRouteStop& Stop(uint16_t s) { return *State().ships.Routes().Get(s); }

    void Show(uint16_t s) {
        menu().ShowSelection(ShipSelection{{s}, 0});
        for (int i = 0; i < 200 && menu().GetSlideState() != CMenuBase::kOpen; ++i) Frame();
        ASSERT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
        ASSERT_EQ(menu().GetPage(), M::kOwnShipPage);
        Click(menu().GetPageButton(M::kRouteBtn));
        ASSERT_EQ(menu().GetTab(), M::kRouteTab);
        Taken();
    }
    static void Frame() {
        g_FrameClock.gameClock += 10;
        menu().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
        b.OnMouseLeave(0);
        Frame();
    }
    static std::vector<Sent> Taken() {
        std::vector<Sent> out;
        for (const Cmd& c : TheSession().outgoing.Commands()) out.push_back({c.id, c.a1, c.a2, c.a3, c.a4});
        TheSession().outgoing.Reset();
        return out;
    }
    // What the tab sent, run as the player's peer sends it.
    static void RunAll(const std::vector<Sent>& sent) {
        for (const Sent& s : sent)
            EXPECT_TRUE(test::RunCommandFrom(State(), Cmd(s.id, s.a1, s.a2, s.a3, s.a4), TheSession().ownSlot)) << s;
    }
    // The town list's row of a town: the list shows its items in the order
    // it sorted them, the none entry after them.
    static int TownRow(uint8_t town) {
        const std::vector<uint8_t>& items = menu().GetRouteChoice().GetRequest().items;
        const auto at = std::find(items.begin(), items.end(), town);
        return at == items.end() ? -1 : static_cast<int>(at - items.begin());
    }
    // A click on a row's handle opens the town list; the town picked (255:
    // the none entry) answers it.
    void ChooseTown(int row, uint8_t town) {
        Click(menu().GetRouteHandle(row));
        ASSERT_TRUE(menu().GetRouteChoice().IsShown());
        const int listRow = town == CRouteStop::kNoTown ? NoneRow() : TownRow(town);
        ASSERT_GE(listRow, 0);
        EXPECT_FALSE(menu().GetRouteFileButton().IsEnabled()) << "locked while the list is open";
        menu().GetRouteChoice().ChooseRow(listRow);
        Frame();
        EXPECT_TRUE(menu().GetRouteFileButton().IsEnabled());
    }
    static int NoneRow() {
        CChoiceParchment& list = menu().GetRouteChoice();
        return list.GetRequest().noneEntry ? static_cast<int>(list.GetRequest().items.size()) : -1;
    }
    std::vector<uint16_t> RingFromFirst() {
        std::vector<uint16_t> ring = State().ships.Routes().Ring(Ship().routeStop);
        const auto marked = std::find_if(ring.begin(), ring.end(),
                                         [](uint16_t s) { return (Stop(s).flags & CRouteStop::kMarked) != 0; });
        std::rotate(ring.begin(), marked, ring.end());
        return ring;
    }

    uint8_t player = 0, home = 0;
    uint16_t ship = kNoIndex;
};

TEST_F(RouteTabTest, TheFirstTownMakesARouteAndStopsAreAddedChangedAndDeleted) {
    EXPECT_EQ(menu().GetRouteCount(), 0);
    EXPECT_EQ(menu().GetRouteHandle(0).GetText(), "Ciudad");
    EXPECT_TRUE(menu().GetRouteHandle(0).IsVisible());
    EXPECT_FALSE(menu().GetRouteGoodsButton(0).IsVisible());
    EXPECT_FALSE(menu().GetRouteToggle().IsEnabled());
    const uint8_t second = home == 0 ? 1 : 0, third = home == 2 ? 3 : 2;

    // The first town of a ship without a route: a route of one stop.
    ASSERT_NO_FATAL_FAILURE(ChooseTown(0, second));
    const std::vector<Sent> made = Taken();
    EXPECT_EQ(made, (std::vector<Sent>{{kNewRoute, ship, second, 1, 0}}));
    EXPECT_TRUE(menu().GetRouteToggle().IsEnabled());
    RunAll(made);
    Frame();
    ASSERT_EQ(menu().GetRouteCount(), 1);
    EXPECT_EQ(menu().GetRouteHandle(0).GetText(), std::string(State().names.GetTownName(second)));
    EXPECT_EQ(menu().GetRouteHandle(1).GetText(), "Ciudad");

    // The add row adds after the last stop; "none" there adds nothing.
    const uint16_t first = Ship().routeStop;
    ASSERT_NO_FATAL_FAILURE(ChooseTown(1, third));
    EXPECT_EQ(Taken(), (std::vector<Sent>{{kAddRouteStop, first, 1, third, ship}}));
    ASSERT_NO_FATAL_FAILURE(ChooseTown(1, CRouteStop::kNoTown));
    EXPECT_TRUE(Taken().empty());
    // On a stop's row a town replaces it, and "none" deletes it.
    ASSERT_NO_FATAL_FAILURE(ChooseTown(0, third));
    EXPECT_EQ(Taken(), (std::vector<Sent>{{kAddRouteStop, first, 0, third, ship}}));
    ASSERT_NO_FATAL_FAILURE(ChooseTown(0, CRouteStop::kNoTown));
    EXPECT_EQ(Taken(), (std::vector<Sent>{{kAddRouteStop, first, 0, 255, ship}}));
    // A list closed without a choice only unlocks the tab.
    Click(menu().GetRouteHandle(0));
    ASSERT_TRUE(menu().GetRouteChoice().IsShown());
    menu().GetRouteChoice().PressClose();
    Frame();
    EXPECT_TRUE(menu().GetRouteFileButton().IsEnabled());
    EXPECT_TRUE(Taken().empty());
}

TEST_F(RouteTabTest, RowsCountFromTheFirstStopAndModesAndDragsSendTheirCommands) {
    MakeRoute(State(), ship, home, 3);
    std::vector<uint16_t> ring = RingFromFirst();
    const uint8_t towns[3] = {home, static_cast<uint8_t>(home == 1 ? 2 : 1), static_cast<uint8_t>(home == 3 ? 4 : 3)};
    for (int k = 0; k < 3; ++k) Stop(ring[static_cast<size_t>(k)]).town = towns[k];
    // The ship is at the second stop: the rows still start at the first.
    Ship().routeStop = ring[1];
    Frame();
    ASSERT_EQ(menu().GetRouteCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(menu().GetRouteHandle(k).GetText(), std::string(State().names.GetTownName(towns[k]))) << k;
    EXPECT_EQ(menu().GetRouteHandle(3).GetText(), "Ciudad");
    // The current stop's number is red.
    {
        test::RecordingPainter painter;
        menu().Draw(0, Point3{});
        int red = 0;
        for (const test::PaintedText& t : painter.texts) {
            if (t.text == "2 ") {
                EXPECT_EQ(t.colour, 0xFFFF0000u);
            }
            if (t.text == "1 " || t.text == "3 ") {
                EXPECT_EQ(t.colour, 0xFF000000u);
            }
            red += t.colour == 0xFFFF0000u;
        }
        EXPECT_EQ(red, 1);
    }

    // The mode button: dock, repair, pass by, dock.
    const uint16_t s = ring[1];
    struct ModeCase {
        uint8_t flags;
        const char* caption;
        int32_t sent;
    };
    for (const ModeCase& c : {ModeCase{0x00, "X", 0x01}, ModeCase{0x01, "R", 0x09}, ModeCase{0x09, "-", 0x00},
                              ModeCase{0x08, "-", 0x00}}) {
        Stop(s).flags = c.flags;
        Frame();
        EXPECT_EQ(menu().GetRouteModeButton(1).GetText(), c.caption) << int{c.flags};
        Click(menu().GetRouteModeButton(1));
        EXPECT_EQ(Taken(), (std::vector<Sent>{{kSetStopFlags, s, c.sent, 0, 0}})) << int{c.flags};
    }

    // A handle dragged above the first row: the stop goes to the front.
    CScrollButton& handle = menu().GetRouteHandle(2);
    handle.SetDragging(true);
    Frame();
    handle.SetPos(handle.GetX(), menu().GetRouteHandle(0).GetY() - 5);
    handle.SetDragging(false);
    Frame();
    const std::vector<Sent> moved = Taken();
    EXPECT_EQ(moved, (std::vector<Sent>{{kEditRouteStop, ship, ring[2], ring[2], 1}}));
    RunAll(moved);
    Frame();
    EXPECT_EQ(menu().GetRouteHandle(0).GetText(), std::string(State().names.GetTownName(towns[2])));
    // Dropped back on its own row nothing is sent.
    CScrollButton& again = menu().GetRouteHandle(1);
    again.SetDragging(true);
    Frame();
    again.SetDragging(false);
    Frame();
    EXPECT_TRUE(Taken().empty());
}

TEST_F(RouteTabTest, LongRoutesScrollSixRowsAndLargeShipsAreOfferedNoShallowTowns) {
    MakeRoute(State(), ship, home, 19);
    Frame();
    ASSERT_EQ(menu().GetRouteCount(), 19);
    EXPECT_EQ(menu().GetRouteHandle(19).GetText(), "Ciudad");
    EXPECT_TRUE(menu().GetRouteScroll().IsBarShown());
    int shown = 0;
    for (int k = 0; k < M::kRouteRows; ++k) shown += menu().GetRouteHandle(k).IsVisible();
    EXPECT_EQ(shown, M::kRouteVisibleRows);
    MakeRoute(State(), ship, home, 20);
    Frame();
    ASSERT_EQ(menu().GetRouteCount(), 20);
    EXPECT_NE(menu().GetRouteHandle(19).GetText(), "Ciudad");
    MakeRoute(State(), ship, home, 5);
    Frame();
    EXPECT_FALSE(menu().GetRouteScroll().IsBarShown()) << "five stops and the add row fit";

    // A town large ships cannot use is offered only to small ships.
    const uint8_t shallow = home == 0 ? 1 : 0;
    State().world.GetTown(shallow)->situation |= TownSituation::kNoLargeShips;
    auto offered = [&] {
        Click(menu().GetRouteHandle(0));
        const bool listed = TownRow(shallow) >= 0;
        menu().GetRouteChoice().PressClose();
        Frame();
        return listed;
    };
    EXPECT_TRUE(offered());
    Ship().shipClass = 2;
    EXPECT_FALSE(offered());
}

TEST_F(RouteTabTest, TheGoodsButtonOpensTheEditorAndLocksTheTabUntilItCloses) {
    MakeRoute(State(), ship, home, 2);
    Frame();
    const std::vector<uint16_t> ring = RingFromFirst();
    Click(menu().GetRouteGoodsButton(1));
    EXPECT_EQ(FindWindow<CAutoTradeParchment>()->GetStop(), ring[1]);
    EXPECT_EQ(FindWindow<CAutoTradeParchment>()->GetShip(), ship);
    for (CKestrelButton* b : {static_cast<CKestrelButton*>(&menu().GetRouteHandle(0)), &menu().GetRouteGoodsButton(0),
                              &menu().GetRouteModeButton(0), &menu().GetRouteFileButton(), &menu().GetRouteToggle()})
        EXPECT_FALSE(b->IsEnabled());
    FindWindow<CAutoTradeParchment>()->Close();
    Frame();
    EXPECT_TRUE(menu().GetRouteFileButton().IsEnabled());
    EXPECT_TRUE(menu().GetRouteGoodsButton(0).IsEnabled());
    EXPECT_TRUE(menu().GetRouteToggle().IsEnabled());
}

TEST_F(RouteTabTest, ARouteSavedFromOneShipAndLoadedOnAnotherGivesItTheSameRing) {
    test::TempDir work(true);
    MakeRoute(State(), ship, home, 3);
    std::vector<uint16_t> ring = RingFromFirst();
    for (size_t k = 0; k < ring.size(); ++k) {
        Stop(ring[k]).town = static_cast<uint8_t>(k);
        Stop(ring[k]).amount[3] = 400 * static_cast<int32_t>(k + 1);
        Stop(ring[k]).limit[3] = -20;
    }
    Frame();
    // Save: the list offers the default name, the player names the file.
    Click(menu().GetRouteFileButton());
    CChoiceParchment& list = menu().GetRouteChoice();
    ASSERT_TRUE(list.IsShown());
    EXPECT_EQ(list.GetNameText(), "Ruta" + std::to_string(Ship().routeStop));
    list.SetNameText("Viaje");
    list.PressSave();
    Frame();
    EXPECT_TRUE(menu().GetRouteFileButton().IsEnabled());

    // Another ship loads it; the session's next pass makes it that ship's route.
    const uint16_t other = test::AddFleetShip(State(), player, home, "Berta", kShipIdle, 1);
    ASSERT_NO_FATAL_FAILURE(Show(other));
    Click(menu().GetRouteFileButton());
    ASSERT_TRUE(list.IsShown());
    list.SetNameText("Viaje");
    list.PressLoad();
    Frame();
    ASSERT_TRUE(TheSession().routeEdit);
    EXPECT_EQ(TheSession().routeEditShip, other);
    TheSession().CommitRouteEdit();
    RunAll(Taken());
    const CShip& b = *State().ships.GetShip(other);
    std::vector<uint16_t> copy = State().ships.Routes().Ring(b.routeStop);
    ASSERT_EQ(copy.size(), ring.size());
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_EQ(Stop(copy[k]).town, Stop(ring[k]).town) << k;
        EXPECT_EQ(Stop(copy[k]).amount, Stop(ring[k]).amount) << k;
        EXPECT_EQ(Stop(copy[k]).limit, Stop(ring[k]).limit) << k;
        EXPECT_EQ(Stop(copy[k]).order, Stop(ring[k]).order) << k;
    }
    // A damaged file: nothing changes, the player is told.
    work.Write("save/AutoRoute/Rota.rou", "no route at all");
    boxes.texts.clear();
    Click(menu().GetRouteFileButton());
    list.SetNameText("Rota");
    ASSERT_TRUE(list.CanLoad());
    list.PressLoad();
    Frame();
    EXPECT_FALSE(TheSession().routeEdit);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// The route and crew tabs at the game's smallest and largest screens: the
// words of the tab stay on the menu and clear of each other, and each
// button's caption stays on its button and the button on the menu.
class ShipTabsFit : public RouteTabTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    ShipTabsFit() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
    std::string Misfits(std::initializer_list<CKestrelButton*> buttons) {
        test::DrawnTextRecorder recorder;
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        menu().Draw(kRdxBackBuffer, Point3{});
        std::string out = test::TextsThatDoNotFit(recorder.texts, test::AreaOf(menu())) +
                          test::TextsThatOverlap(recorder.texts);
        for (CKestrelButton* b : buttons) {
            if (!b->IsVisible()) continue;
            test::DrawnTextRecorder caption;
            b->Draw(kRdxBackBuffer, Point3{});
            out += test::TextsThatDoNotFit(caption.texts, test::AreaOf(*b));
            if (!test::Inside(test::AreaOf(*b), test::AreaOf(menu())))
                out += "  a button " + test::Describe(test::AreaOf(*b)) + " leaves the menu\n";
        }
        return out;
    }
};

TEST_P(ShipTabsFit, TheRouteAndCrewTabsWordsFit) {
    Ship().crew = 20;
    EXPECT_EQ(Misfits({&menu().GetRouteToggle(), &menu().GetRouteFileButton()}), "");
    Click(menu().GetPageButton(M::kCrewBtn));
    ASSERT_EQ(menu().GetTab(), M::kCrewTab);
    EXPECT_EQ(Misfits({&menu().GetCrewButton(M::kMinusBtn), &menu().GetCrewButton(M::kPlusBtn),
                       &menu().GetCrewButton(M::kDismissBtn), &menu().GetCrewButton(M::kCaptainBtn)}),
              "");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, ShipTabsFit, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
