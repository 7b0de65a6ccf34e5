// Picking ships on the game screen: the ship groups under the digit keys,
// the speed keys, Tab and the selection buttons, and the ship menu following
// the ship manager when ships and convoys go.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentKit.h"
#include "rules/AutoRoutes.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "sidemenus/SideMenuShip.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <cstring>

namespace velmora::test {
namespace {

// The cases press keys and buttons on a running game screen and read the result from the ship
// menu, the local merchant's ship groups and the outgoing command queue. SetUp starts the game and
// notes the local merchant, whose ships the cases add to the shared state. Show and Key both end
// in Settle, which runs the menu's frames until it rests, so pages and selections are read only
// after the slide. Changes made directly to the state need a Settle of their own.
class ShipSelectionTest : public GameScreenFixture {
protected:
    // The local merchant can be read only once Start has set the game up. The queue is emptied
    // last, so a case counts only its own commands.
    void SetUp() override {
        GameScreenFixture::SetUp();
        Start();
        ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
        local = static_cast<uint8_t>(State().seat.localMerchant);
        Session().outgoing.SetCount(0);
    }
    // Session and key states are reachable from every case, so the network flag, the slot, the
    // queue and a held key are reset here before the base fixture goes down.
    void TearDown() override {
        Session().modeFlags &= ~kSessionNetwork;
        Session().ownSlot = 0;
        Session().outgoing.SetCount(0);
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        GameScreenFixture::TearDown();
    }
    static CGameState& State() { return Session().MutableState(); }
    static CSideMenu_Ship& Menu() { return *FindWindow<CSideMenu_Ship>(); }

    uint16_t AddShip(uint8_t owner, uint8_t town, const char* name, uint16_t state = kShipIdle) {
        return test::AddFleetShip(State(), owner, town, name, state);
    }
    // The menu's frames until it stops sliding.
    void Settle() {
        // At least one Update runs even when the menu is already at rest, because the state is
        // tested after it. The limit of 50 frames at 10 clock units each keeps a menu that never
        // stops from hanging the test; the checks that follow then show the wrong state.
        for (int i = 0; i < 50; ++i) {
            g_FrameClock.gameClock += 10;
            Menu().Update();
            const auto s = Menu().GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    // An empty list closes the menu. The flags tell whether a ship stands for itself or, with
    // kConvoy, for its whole convoy.
    void Show(std::vector<uint16_t> ships, uint8_t flags = 0) {
        Menu().ShowSelection(ShipSelection{std::move(ships), flags});
        Settle();
    }
    std::vector<uint16_t> Selected(bool all = false) {
        const auto s = Menu().GetSelectedShips(nullptr, all);
        return {s.begin(), s.end()};
    }
    // Control is only pressed here, never released; the screen's key handling is expected to clear
    // it.
    void Key(int key, bool ctrl = false) {
        if (ctrl) g_KeyState[kVkControl] = kKeyHeld;
        screen.HandleKeys(key, 1, 0);
        Settle();
    }
    std::vector<uint16_t> Group(int group) {
        const auto g = State().world.GetMerchant(local)->GetShipGroup(group);
        return {g.begin(), g.end()};
    }

    uint8_t local = 0;
};

TEST_F(ShipSelectionTest, CtrlDigitStoresTheDigitSelectsAndAgainCentresOnTheMiddleShip) {
    // Three different towns, so the town shown later tells which ship was centred on: the middle
    // one of a, b, c is Berta in town 2.
    const uint16_t a = AddShip(local, 1, "Ana"), b = AddShip(local, 2, "Berta"), c = AddShip(local, 3, "Cora");
    Show({c, a, b});
    Key('3', true);
    // Were Control still held, the next plain digit would store a group again instead of selecting
    // it.
    EXPECT_EQ(g_KeyState[kVkControl], 0);
    EXPECT_EQ(Group(3), (std::vector<uint16_t>{a, b, c}));
    EXPECT_EQ(Session().outgoing.Count(), 0);  // one player: nothing is sent
    // With the menu closed and nothing selected, the digit alone has to bring the ships back from
    // the stored group.
    Show({});
    ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kClosed);

    Key('3');
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(Menu().GetPage(), CSideMenu_Ship::kFleetPage);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b, c}));
    // The same group again: the town view goes to Berta's town.
    Key('3');
    EXPECT_EQ(screen.GetShownTown(), 2);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b, c}));
    // An empty group selects nothing.
    Key('7');
    // The earlier selection stays as it was; an empty group does not clear it.
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b, c}));
}

TEST_F(ShipSelectionTest, InANetworkGameAGroupChangesWhenItsCommandRuns) {
    const uint16_t a = AddShip(local, 1, "Ana"), b = AddShip(local, 1, "Berta");
    Show({a, b});
    // Set only after the ships are shown, so the store by key is the first action taken as a
    // network game.
    Session().modeFlags |= kSessionNetwork;
    Session().ownSlot = 0;
    Key('4', true);
    // Queued, not yet applied, here as on every other machine.
    EXPECT_TRUE(Group(4).empty());
    ASSERT_EQ(Session().outgoing.Count(), 1);
    const CGameCommand sent = Session().outgoing[0];
    EXPECT_EQ(sent.id, kSetShipGroup);
    // A fresh table with the game's handlers runs the queued command directly on the state,
    // without the session. Only this step fills the group.
    CCommandTable table;
    InstallGameCommandHandlers(table);
    table.Execute(State(), sent);
    EXPECT_EQ(Group(4), (std::vector<uint16_t>{b, a}));
    // The menu's own group is this machine's alone: never sent.
    Session().outgoing.SetCount(0);
    // Takes effect at once although the network flag is still set: the group holds both ships and
    // the queue stays empty.
    screen.StoreShipGroup(CMenuBase::kRememberedGroup);
    EXPECT_EQ(Session().outgoing.Count(), 0);
    EXPECT_EQ(Group(CMenuBase::kRememberedGroup).size(), 2u);
}

TEST_F(ShipSelectionTest, OnlyTheTimekeeperChangesTheSpeed) {
    struct Case {
        const char* what;
        int32_t slot;
        int key;
        int commands;
        // The a1 expected in the speed command; not looked at when no command is due.
        int32_t step;
    };
    for (const Case& c : {Case{"plus on the host", 0, kVkAdd, 1, 0}, Case{"minus on the host", 0, kVkSubtract, 1, 1},
                          Case{"pause on the host", 0, kVkPause, 1, 4}, Case{"plus on a client", 1, kVkAdd, 0, 0}}) {
        SCOPED_TRACE(c.what);
        Session().outgoing.SetCount(0);
        // Only the slot differs between the host and client rows: the same plus key queues one
        // command from slot 0 and none from slot 1.
        Session().ownSlot = c.slot;
        Key(c.key);
        ASSERT_EQ(Session().outgoing.Count(), c.commands);
        if (c.commands) {
            EXPECT_EQ(Session().outgoing[0].id, kStepSpeed);
            EXPECT_EQ(Session().outgoing[0].a1, c.step);
        }
    }
}

TEST_F(ShipSelectionTest, TabStepsThroughTheShipsAtSeaAndWrapsRound) {
    // Over the sea chart, with the home town's view hidden behind it.
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    FindWindow<CLightningView>()->SetVisible(false);
    const uint16_t a = AddShip(local, 1, "Ana", kShipAtSea);
    Show({a});
    Key(kVkTab);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a}));  // the only one: kept
    const uint16_t b = AddShip(local, 1, "Berta", kShipAtSea);
    // The fleet list runs from the newest ship: b, then a.
    Key(kVkTab);
    // Ana stands last in the list, so this Tab wraps round to Berta at its head. The next one
    // simply steps on to Ana.
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{b}));
    Key(kVkTab);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a}));
}

TEST_F(ShipSelectionTest, TheMenuFollowsShipsAndConvoysThatGo) {
    const uint16_t a = AddShip(local, 1, "Ana"), b = AddShip(local, 1, "Berta"), c = AddShip(local, 1, "Cora");
    CGameState& st = State();
    // A ship of the fleet list leaves the list.
    Show({a, b, c});
    // The ship is deleted in the state behind the menu's back; the menu has to notice by itself
    // during the frames Settle runs.
    st.ships.DeleteShip(st.world, st.seat.localMerchant, b);
    Settle();
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, c}));
    // The shown ship closes its page.
    Show({a});
    ASSERT_EQ(Menu().GetPage(), CSideMenu_Ship::kOwnShipPage);
    st.ships.DeleteShip(st.world, st.seat.localMerchant, a);
    Settle();
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kClosed);
    EXPECT_TRUE(Selected().empty());
    // A freed convoy closes its page.
    const uint16_t lead = AddShip(local, 1, "Dora");
    const uint16_t convoy = st.ships.FormConvoy(st.world, lead, true, 0, 0);
    // 0xFFFF is what a failed forming returns, so it must not go on as a convoy number.
    ASSERT_NE(convoy, 0xFFFF);
    ASSERT_TRUE(JoinConvoy(st, lead, c));
    // The convoy is shown through its member Cora, not its lead, and still gives both ships when
    // all are asked for.
    Show({c}, ShipSelection::kConvoy);
    ASSERT_EQ(Menu().GetPage(), CSideMenu_Ship::kOwnConvoyPage);
    EXPECT_EQ(Selected(true).size(), 2u);
    // Both ships live on here; the page closes because the convoy it showed is gone.
    st.ships.FreeConvoy(st.world, st.seat.localMerchant, convoy);
    Settle();
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kClosed);
}

TEST_F(ShipSelectionTest, TheMenuRedrawsTheRouteRowsOfWhatItShows) {
    // Collects the rectangles reported for redrawing, so an empty list means the command touched
    // nothing on screen.
    struct Host : IDrawableHost {
        void RequestMouseRefresh() override {}
        void AddClipRect(const Rect& r) override { rects.push_back(r); }
        std::vector<Rect> rects;
    } host;
    CGameState& st = State();
    const uint16_t a = AddShip(local, 1, "Ana"), b = AddShip(local, 1, "Berta");
    const uint16_t lead = AddShip(local, 1, "Dora"), member = AddShip(local, 1, "Eva");
    ASSERT_NE(st.ships.FormConvoy(st.world, lead, true, 0, 0), 0xFFFF);
    ASSERT_TRUE(JoinConvoy(st, lead, member));
    // The convoy's route hangs on its lead alone; the member gets none of its own.
    for (uint16_t s : {a, b, lead}) MakeRoute(st, s, 1, 2);
    struct Case {
        const char* what;
        uint16_t shown;
        uint8_t flags;
        uint16_t moved; // the ship command 107 names
        bool redrawn;
    };
    const Case cases[] = {
        {"the shown ship's route", a, 0, a, true},
        {"another ship's route", a, 0, b, false},
        {"the shown convoy's route, named by a member", member, ShipSelection::kConvoy, member, true},
        {"the shown convoy's route, named by its lead", member, ShipSelection::kConvoy, lead, true},
    };
    IDrawableHost* previous = GetDrawableHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show({c.shown}, c.flags);
        // Installed only after Show has settled, so the redraws of the sliding menu are not
        // counted as the command's.
        SetDrawableHost(&host);
        host.rects.clear();
        // Finds the ship that holds the route: for the member this leads to the convoy's route,
        // whose two stops the command needs.
        const uint16_t routeShip = RouteShip(st, c.moved);
        const std::vector<uint16_t> ring = st.ships.Routes().Ring(st.ships.GetShip(routeShip)->routeStop);
        ASSERT_EQ(ring.size(), 2u);
        // Carries the ship as the case names it, not the one that holds the route, so the match
        // with the shown convoy has to be made while the command runs.
        CGameCommand cmd(kEditRouteStop, c.moved, ring[0], ring[1], 0);
        cmd.sender = kHostSlot;
        ExecuteCommand(st, cmd);
        // The previous host returns before the menu closes, so closing it is not recorded either.
        SetDrawableHost(previous);
        EXPECT_EQ(!host.rects.empty(), c.redrawn);
        Show({});
    }
}

TEST_F(ShipSelectionTest, ButtonZeroSelectsTheShipInPortAndTheMenuShowsIt) {
    CGameState& st = State();
    // The player's own ships in port, none in a convoy: the newest first.
    const uint8_t home = st.world.GetMerchant(local)->homeTown < st.world.GetTownCount()
                             ? st.world.GetMerchant(local)->homeTown
                             : 0;
    const uint16_t ship = AddShip(local, home, "Ana");
    st.ships.GetShip(ship)->cargo[5] = 2000;
    // The cargo slot was written directly, so the ship's totals have to be brought up to date by
    // hand.
    st.ships.GetShip(ship)->RecountCargo();
    CKestrelButton& button = screen.GetButton(CGameScreen::kShipsInPortBtn);
    // Enabled directly, as no screen update has run since the ship was added.
    button.Enable(true);
    button.OnMouseEnter(0);
    button.HandleMouseEvent(Point3{}, kMouseLeftDown);
    button.HandleMouseEvent(Point3{}, kMouseLeftUp);
    // The screen acts on the click in its own update; only then does the menu have a slide to
    // settle.
    screen.Update();
    Settle();
    ASSERT_EQ(Selected(), (std::vector<uint16_t>{ship}));
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(Menu().GetPage(), CSideMenu_Ship::kOwnShipPage);
    // What the page shows: the name, where it lies, and its honey.
    RecordingPainter painter;
    Menu().Draw(0, Point3{});
    // Compares whole texts, so "10" is not found inside a longer number. The 2000 stored units are
    // expected to read as 10, which is 200 to one shown.
    auto shows = [&](const std::string& text) {
        for (const auto& t : painter.texts)
            if (t.text == text) return true;
        return false;
    };
    EXPECT_TRUE(shows("Ana"));
    EXPECT_TRUE(shows(std::string(st.names.GetTownName(home))));
    EXPECT_TRUE(shows("miel"));
    EXPECT_TRUE(shows("10"));
}

} // namespace
} // namespace velmora::test
