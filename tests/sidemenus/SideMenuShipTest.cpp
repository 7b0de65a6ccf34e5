// The ship side menu on a small game: which page a selection shows, when a
// selection repeats what is shown, the page buttons each page allows, a
// rival's rough figures, the status line, the route toggle and the little
// pictures of strength, cargo value and load.
#include "sidemenus/SideMenuShip.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "ui/Session.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "rules/AutoRoutes.h"
#include "rules/ConvoyMoves.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

namespace velmora {
namespace {

// Script() writes this into ScrollMS. The tests that stop in mid-slide count on it: 60 ms of
// frames must be less than one whole slide.
constexpr int kScrollMS = 100;

// The shared menu pictures, and the ship menu's balls, coins and gauge.
std::string Script() {
    // Count has to agree with the six IDs, and each ID needs its TexSection below. The Files lines
    // point back to this same script, which SetUp stores under scripts/sidemenu.ini. The widths
    // given to the balls (10 and 6) and to the coin (12) come back as expected pixel positions in
    // the drawing test.
    return "[TEXLIST20000]\nCount = 6\nIDs = 20001 20002 20003 20010 20011 20012\nFiles = ./scripts/sidemenu.ini\n"
           "[MENUBASE0]\nFiles = ./scripts/sidemenu.ini\nParchmentTexID = 20001\nBackgroundTexID = 20002\n"
           "ShadowTexID = 20003\nSeparatorTexID = 20003\nScrollMS = " +
           std::to_string(kScrollMS) + "\n" + test::TexSection(20001, "menu.tga", {"0 0 40 50"}) +
           test::TexSection(20002, "menu.tga", {"0 0 40 50"}) + test::TexSection(20003, "menu.tga", {"0 0 40 6"}) +
           test::TexSection(20010, "menu.tga", {"0 0 10 10"}) + test::TexSection(20011, "menu.tga", {"0 0 6 6"}) +
           test::TexSection(20012, "menu.tga", {"0 0 12 8"}) +
           "[AnimButton1]\nFiles = ./scripts/sidemenu.ini\nTexCol = 0\n[TEXCOL0]\nCount = 1\nFileMask0 = row*.tga\n"
           "[SideMenuShip0]\nKugelBigTexID = 20010\nKugelSmallTexID = 20011\nWarenwertTexID = 20012\n"
           "MegaFassWhiteTexID = 20001\nSize = 40 50 0\n";
}

// Fixture with a fresh small game, the shared menu pictures and one connected ship menu for each
// test. Tests add ships, call Show() to select them and read the settled menu. The session, the
// frame clock and the resource caches are global, so SetUp and TearDown have to leave nothing of
// one test to the next.
class SideMenuShipTest : public ::testing::Test {
protected:
    // The order matters: caches are emptied first so that no earlier script or picture is found,
    // then the files are written, then the game is made, and LoadShared reads the files before the
    // menu loads its own section.
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("menu.tga"), 40, 50, 0xFFC8A070);
        test::WriteTga(dir.File("row0.tga"), 40, 8, 0xFF603010);
        dir.Write("scripts/sidemenu.ini", Script());
        test::MakeSmallGame(TheSession());
        ASSERT_TRUE(CMenuBase::LoadShared());
        CMenuBase::SetOrigin(10, 2, 40);
        g_FrameClock.gameClock = 1000;
        // The game screen's ties, as it gives them to the menu it makes:
        // the route toggle asks the sea chart in the registry.
        ConnectShipMenu(menu);
        menu.Load(CMenuBase::kScript, 0);
        local = static_cast<uint8_t>(State().seat.localMerchant);
    }
    // Runs backwards through SetUp: the menu lets go of its state while the shared pictures and
    // the game still exist, then those are freed, and the caches go last.
    void TearDown() override {
        menu.Reset();
        CMenuBase::FreeShared();
        test::EndSmallGame(TheSession());
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    static CGameState& State() { return TheSession().MutableState(); }

    // A ship of `owner` lying in town 0, in his fleet.
    uint16_t AddShip(uint8_t owner, const char* name) {
        // The ship starts idle in port and with a captain. Tests that need another state or no
        // captain change the ship afterwards.
        return test::AddFleetShip(State(), owner, 0, name, kShipIdle, 1);
    }
    // A convoy led by `lead` with `member` joined.
    uint16_t MakeConvoy(uint16_t lead, uint16_t member) {
        CGameState& st = State();
        // 0xFFFF is the index for no convoy. The checks are EXPECT and not ASSERT because ASSERT
        // returns without a value and cannot be used in a function that returns one.
        const uint16_t c = st.ships.FormConvoy(st.world, lead, true, 0, 0);
        EXPECT_NE(c, 0xFFFF);
        EXPECT_TRUE(JoinConvoy(st, lead, member));
        return c;
    }
    // Frames of 10 ms until the menu stops sliding.
    void Settle() {
        // The limit of 100 frames is 1000 ms, ten times the scroll time, so a menu that never
        // comes to rest ends in a failed expectation and not in an endless loop. The clock moves
        // before Update, so at least one frame is run.
        for (int i = 0; i < 100; ++i) {
            g_FrameClock.gameClock += 10;
            menu.Update();
            const auto s = menu.GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    void Show(std::vector<uint16_t> ships, uint8_t flags = 0) {
        // An empty list closes the menu. Tests that want to look into a running slide call
        // ShowSelection directly, since this helper returns after the slide is over.
        menu.ShowSelection(ShipSelection{std::move(ships), flags});
        Settle();
    }

    test::TempDir dir{true};
    CSideMenu_Ship menu;
    uint8_t local = 0;
};

TEST_F(SideMenuShipTest, TheSelectionChoosesThePage) {
    const uint16_t mine = AddShip(local, "Ana");
    const uint16_t mine2 = AddShip(local, "Berta");
    const uint16_t rival = AddShip(1, "Cora");
    const uint16_t lead = AddShip(local, "Dora"), member = AddShip(local, "Eva");
    const uint16_t convoy = MakeConvoy(lead, member);
    const uint16_t rivalLead = AddShip(1, "Fina"), rivalMember = AddShip(1, "Gala");
    MakeConvoy(rivalLead, rivalMember);
    struct Case {
        const char* what;
        std::vector<uint16_t> ships;
        uint8_t flags;
        int page, tab;
    };
    // The same ship appears with different flags on purpose: `mine` gives the goods tab, the deck
    // tab or the fleet list, and `member` gives its own page or that of its convoy. Page and tab
    // therefore depend on the flags as well as on the owner and the number of ships.
    const Case cases[] = {
        {"one own ship", {mine}, 0, CSideMenu_Ship::kOwnShipPage, CSideMenu_Ship::kGoodsTab},
        {"one own ship on its deck", {mine}, ShipSelection::kDeck, CSideMenu_Ship::kOwnShipPage,
         CSideMenu_Ship::kDeckTab},
        {"one ship with the list flag", {mine}, ShipSelection::kList, CSideMenu_Ship::kFleetPage,
         CSideMenu_Ship::kShipsTab},
        {"two ships", {mine, mine2}, 0, CSideMenu_Ship::kFleetPage, CSideMenu_Ship::kShipsTab},
        {"a rival's ship", {rival}, 0, CSideMenu_Ship::kOtherShipPage, CSideMenu_Ship::kSummaryTab},
        {"a member without the convoy flag", {member}, 0, CSideMenu_Ship::kOwnShipPage, CSideMenu_Ship::kGoodsTab},
        {"an own convoy", {member}, ShipSelection::kConvoy, CSideMenu_Ship::kOwnConvoyPage,
         CSideMenu_Ship::kShipsTab},
        {"a rival's convoy", {rivalMember}, ShipSelection::kConvoy, CSideMenu_Ship::kOtherConvoyPage,
         CSideMenu_Ship::kSummaryTab},
    };
    // Every case opens from a closed menu, because the empty selection at the end of the loop
    // closes it again. Without that, a case would be a change from the page before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.ships, c.flags);
        ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
        EXPECT_EQ(menu.GetPage(), c.page);
        EXPECT_EQ(menu.GetTab(), c.tab);
        Show({});
        EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosed);
    }
    // A convoy to be dissolved shows its ship, not the convoy.
    State().ships.GetConvoy(convoy)->flags |= kConvoyDissolve;
    // The same call gave kOwnConvoyPage in the table above; the dissolve flag is what has changed
    // since.
    Show({member}, ShipSelection::kConvoy);
    EXPECT_EQ(menu.GetPage(), CSideMenu_Ship::kOwnShipPage);
}

TEST_F(SideMenuShipTest, ARepeatedSelectionChangesNothingAndAClosingOneTurnsRound) {
    const uint16_t a = AddShip(local, "Ana"), b = AddShip(local, "Berta");
    Show({a});
    ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    // The same ship again: no slide.
    menu.ShowSelection(ShipSelection{{a}, 0});
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    // Closing: half way up, the same ship turns the slide round from there.
    menu.ShowSelection({});
    // The first frame of 10 ms gets the slide going and the next adds 50 ms. At most 60 of the 100
    // ms are used, so the menu is still closing when the same ship is selected again.
    g_FrameClock.gameClock += 10;
    menu.Update();
    g_FrameClock.gameClock += 50;
    menu.Update();
    ASSERT_EQ(menu.GetSlideState(), CMenuBase::kClosing);
    const int offset = menu.GetSlideOffset();
    ASSERT_GT(offset, 0);
    menu.ShowSelection(ShipSelection{{a}, 0});
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kOpening);
    menu.Update();
    // The clock has not moved since the offset was read, so a slide that started again from
    // nothing would show a smaller offset here.
    EXPECT_GE(menu.GetSlideOffset(), offset);
    Settle();
    EXPECT_EQ(menu.GetSelectionCount(), 1);
    EXPECT_EQ(menu.GetSelectedShips(nullptr, false)[0], a);
    // Another ship slides the menu out and in again with it.
    menu.ShowSelection(ShipSelection{{b}, 0});
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosing);
    // Settle returns at the first frame that is neither opening nor closing, which can be the
    // closed moment between sliding out and sliding in. The second run carries the menu on to the
    // new ship.
    Settle();
    Settle();
    EXPECT_EQ(menu.GetSelectedShips(nullptr, false)[0], b);
}

// The names are picked so that the lead sorts last: Berta comes before Zora. That tells the list
// sorted by name apart from one that puts the lead first.
TEST_F(SideMenuShipTest, AConvoyAnswersWithItsCurrentMemberUnlessAllAreAsked) {
    const uint16_t lead = AddShip(local, "Zora"), member = AddShip(local, "Berta");
    MakeConvoy(lead, member);
    Show({member}, ShipSelection::kConvoy);
    uint8_t flags = 0;
    // The selection was made with `member`, yet the single answer is the lead. The convoy's
    // current member is a choice of the menu and not the index that was handed in.
    const auto one = menu.GetSelectedShips(&flags, false);
    EXPECT_EQ(flags, ShipSelection::kConvoy);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], lead);
    const auto all = menu.GetSelectedShips(nullptr, true);
    EXPECT_EQ(std::vector<uint16_t>(all.begin(), all.end()), (std::vector<uint16_t>{member, lead}));  // by name
    // Two holds of 20000 units: the capacity is that of the whole convoy, even though one ship is
    // the current member.
    EXPECT_EQ(menu.GetLocalCapacity(), 40000);
    // Selection rules of the other windows.
    EXPECT_EQ(menu.CanSelectShip(lead), CSideMenu_Ship::kSelectable);
    // With the convoy on show, a ship outside it may still be picked.
    const uint16_t loose = AddShip(local, "Ana");
    EXPECT_EQ(menu.CanSelectShip(loose), CSideMenu_Ship::kSelectable);
    // Now the loose ship is on show, and the same lead that was selectable a moment ago is refused
    // because it sails in a convoy.
    Show({loose});
    EXPECT_EQ(menu.CanSelectShip(lead), CSideMenu_Ship::kOtherConvoy);
}

// Checks two separate things for each page: whether a button is there and whether it can be
// pressed. A rival's ship, for example, shows six buttons with none enabled.
TEST_F(SideMenuShipTest, EachPageEnablesItsButtons) {
    const uint16_t mine = AddShip(local, "Ana"), mine2 = AddShip(local, "Berta");
    const uint16_t lead = AddShip(local, "Dora"), member = AddShip(local, "Eva");
    MakeConvoy(lead, member);
    const uint16_t rival = AddShip(1, "Cora");
    const uint16_t sailing = AddShip(local, "Hanna");
    State().ships.GetShip(sailing)->state = kShipAtSea;
    const uint16_t alone = AddShip(local, "Ines");
    State().ships.GetShip(alone)->captain = 0xFFFF;
    using M = CSideMenu_Ship;
    // Each row: on, shown for goods, crew, deck, form, leave, route, show.
    struct Case {
        const char* what;
        std::vector<uint16_t> ships;
        uint8_t flags;
        const char* on;
        const char* shown;
    };
    // The position in a string is the button's index, so the strings must follow the order of the
    // page buttons. "1111010" enables goods, crew, deck, form and route. Form is hidden on the
    // pages of convoy members, convoys and rivals, and show is hidden for own loose ships and the
    // fleet list.
    const Case cases[] = {
        {"fleet list of free ships in one town", {mine, mine2}, 0, "0001000", "1111110"},
        {"fleet list with a ship at sea", {mine, sailing}, 0, "0000000", "1111110"},
        {"own ship in a convoy", {member}, 0, "1110101", "1110111"},
        {"own ship in port with a captain", {mine}, 0, "1111010", "1111110"},
        {"own ship at sea without a captain", {alone}, 0, "1110000", "1111110"},
        {"own convoy", {member}, ShipSelection::kConvoy, "1000111", "1110111"},
        {"a rival's ship in no convoy", {rival}, 0, "0000000", "1110111"},
    };
    // Set before the loop, so the ship has neither port nor captain when its row is reached.
    // Compared with the row above it, it loses form and route.
    State().ships.GetShip(alone)->state = kShipAtSea;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.ships, c.flags);
        ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
        // Each string needs one character per page button; a new button means a new column in
        // every row.
        for (int b = 0; b < M::kPageButtonCount; ++b) {
            EXPECT_EQ(menu.GetPageButton(b).IsEnabled(), c.on[b] == '1') << "button " << b;
            EXPECT_EQ(menu.GetPageButton(b).IsVisible(), c.shown[b] == '1') << "button " << b;
        }
        Show({});
    }
}

// The chart's sailing check reads the ships selected in the game view.
class SelectionView : public IGameView {
public:
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
        if (kind) *kind = ships.empty() ? 0 : CNavMap::kSelectOne;
        // The result is a view into the vector below, so it holds until a test gives `ships` a new
        // list.
        return ships;
    }
    std::vector<uint16_t> ships;
};

// Runs ToggleRoute itself against a real chart and reads the orders it leaves in the session's
// outgoing queue. The game view and the registered chart are global, so both are swapped for local
// ones and put back at the end.
TEST_F(SideMenuShipTest, TheRouteToggleStartsOnlyWhatMaySailAndStopsWhatRuns) {
    const uint16_t ship = AddShip(local, "Ana"), lead = AddShip(local, "Dora"), member = AddShip(local, "Eva");
    MakeConvoy(lead, member);
    const uint16_t alone = AddShip(local, "Ines"), mending = AddShip(local, "Olga");
    State().ships.GetShip(alone)->captain = 0xFFFF;
    State().ships.GetShip(mending)->state = kShipInRepair;
    // A willing crew: without it every ship would be refused for mutiny.
    for (uint16_t s : {ship, lead, member, alone, mending}) State().ships.GetShip(s)->supplies = 4 << 8;
    CNavMap chart;
    chart.InitTownArrays();
    SelectionView view;
    IGameView* previous = SetGameView(&view);
    // Kept to be registered again afterwards. The local chart dies with this test, and the
    // registry must not go on pointing at it.
    CNavMap* previousChart = FindWindow<CNavMap>();
    struct Case {
        const char* what;
        uint16_t shown;
        uint8_t routeFlags; // of the shown ship's route ship
        bool chart;
        std::vector<int32_t> sent; // command 104's ship and on/off; empty for none
    };
    // Starting and stopping name different ships for a convoy member: the start order goes to the
    // lead, while the stop order carries the member that is shown. The running flag is read from
    // the lead in both cases.
    const Case cases[] = {
        {"a ship in port with a captain sets out", ship, 0, true, {ship, 1}},
        {"a running route is stopped", ship, 1, true, {ship, 0}},
        {"a convoy member starts its lead's route", member, 0, true, {lead, 1}},
        {"a convoy member stops through itself", member, 1, true, {member, 0}},
        {"no captain and no convoy", alone, 0, true, {}},
        {"the sailing check refuses a ship in repair", mending, 0, true, {}},
        {"without a chart nothing is asked", ship, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the convoy member the route belongs to the lead, so the flag has to be set there;
        // for the others it is the shown ship itself.
        const uint16_t routeShip = c.shown == member ? lead : c.shown;
        State().ships.GetShip(routeShip)->autoFlags = c.routeFlags;
        view.ships = {c.shown};
        Windows().Attach<CNavMap>(WindowId::NavMap, c.chart ? &chart : nullptr);
        Show({c.shown});
        // Emptied after Show, so whatever selecting the ship may have queued is not counted as the
        // toggle's work.
        TheSession().outgoing.Reset();
        menu.ToggleRoute();
        // Flattens the route orders into ship, on/off, ship, on/off. A second order from one
        // toggle would make the list longer and fail the comparison.
        std::vector<int32_t> sent;
        for (const CGameCommand& cmd : TheSession().outgoing.Commands())
            if (cmd.id == kSetRouteActive) sent.insert(sent.end(), {cmd.a1, cmd.a2});
        EXPECT_EQ(sent, c.sent);
        // Ships are shared between the cases, so a running route left behind would turn the next
        // start into a stop.
        State().ships.GetShip(routeShip)->autoFlags = 0;
        Show({});
    }
    Windows().Attach<CNavMap>(WindowId::NavMap, previousChart);
    SetGameView(previous);
}

TEST_F(SideMenuShipTest, TheRouteTabsToggleStartsAndStopsTheRoute) {
    const uint16_t ship = AddShip(local, "Ana");
    State().ships.GetShip(ship)->supplies = 4 << 8;
    CNavMap chart;
    chart.InitTownArrays();
    SelectionView view;
    view.ships = {ship};
    IGameView* previous = SetGameView(&view);
    CNavMap* previousChart = FindWindow<CNavMap>();
    Windows().Attach<CNavMap>(WindowId::NavMap, &chart);
    // A click as the screen hands it to a button, then the menu's frame.
    auto click = [&](CKestrelButton& button) {
        // The button needs the pointer over it before press and release count as a click. The menu
        // acts on the click in its next Update, which is why a frame follows.
        button.OnMouseEnter(0);
        button.HandleMouseEvent(Point3{}, kMouseLeftDown);
        button.HandleMouseEvent(Point3{}, kMouseLeftUp);
        g_FrameClock.gameClock += 10;
        menu.Update();
    };
    // Reading also empties the queue, so each call reports the orders given since the last one.
    auto sent = [] {
        std::vector<int32_t> out;
        for (const CGameCommand& cmd : TheSession().outgoing.Commands())
            if (cmd.id == kSetRouteActive) out.insert(out.end(), {cmd.a1, cmd.a2});
        TheSession().outgoing.Reset();
        return out;
    };
    Show({ship});
    CKestrelButton& toggle = menu.GetRouteToggle();
    // The menu opens on the goods tab, and the toggle belongs to the route tab.
    EXPECT_FALSE(toggle.IsVisible());
    click(menu.GetPageButton(CSideMenu_Ship::kRouteBtn));
    ASSERT_EQ(menu.GetTab(), CSideMenu_Ship::kRouteTab);
    EXPECT_TRUE(toggle.IsVisible());
    // A ship without a route has nothing to start.
    EXPECT_FALSE(toggle.IsEnabled());
    TheSession().outgoing.Reset();
    click(toggle);
    EXPECT_TRUE(sent().empty());

    MakeRoute(State(), ship, 0, 1);
    // The toggle is enabled or disabled in the menu's frame, so a route made behind its back is
    // noticed after an Update.
    menu.Update();
    ASSERT_TRUE(toggle.IsEnabled());
    click(toggle);
    EXPECT_EQ(sent(), (std::vector<int32_t>{ship, 1}));
    // The queued order is not carried out in this test, so the running flag is set by hand. The
    // next click then has to ask for a stop: {ship, 0}.
    State().ships.GetShip(ship)->autoFlags = 1;
    click(toggle);
    EXPECT_EQ(sent(), (std::vector<int32_t>{ship, 0}));
    // Another tab puts the toggle away.
    click(menu.GetPageButton(CSideMenu_Ship::kGoodsBtn));
    EXPECT_FALSE(toggle.IsVisible());
    Windows().Attach<CNavMap>(WindowId::NavMap, previousChart);
    SetGameView(previous);
}

// Calls the figure functions directly on a ship of owner 1 seen by merchant 0. The shown value
// depends on the ship's index, so a rival's figures do not flicker from frame to frame and give no
// exact reading.
TEST_F(SideMenuShipTest, ARivalsFiguresAreSteadyAndBounded) {
    CShip ship;
    ship.owner = 1;
    ship.maxHull = 1000;
    ship.hull = 730;
    ship.crew = 25;
    ship.capacity = 20000;
    ship.load = 12345;
    ship.strength = 90;
    const uint32_t me = 0;
    for (uint16_t i = 0; i < 140; ++i) {
        SCOPED_TRACE(i);
        const int condition = ShipShownCondition(ship, i, me);
        EXPECT_EQ(condition, ShipShownCondition(ship, i, me));
        // The shift of the condition repeats every 20 indices: index 3 and index 23 show the same
        // figure.
        EXPECT_EQ(condition, ShipShownCondition(ship, static_cast<uint16_t>(i + 20), me));
        EXPECT_GE(condition, 0);
        EXPECT_LE(condition, 100);
        const int load = ShipShownLoad(ship, i, me);
        // A barrel is 200 units, so the shown load is made of whole barrels even though the true
        // load of 12345 is not.
        EXPECT_EQ(load % 200, 0);
        EXPECT_GE(load, 0);
        EXPECT_LE(load, ship.capacity);
        EXPECT_GE(ShipShownWeapons(ship, i, me), 0);
    }
    // Index 0 shifts down by the most: a crew of one still shows one, a hold
    // near full never shows more than it holds.
    ship.crew = 1;
    for (uint16_t i = 0; i < 40; ++i) EXPECT_GE(ShipShownCrew(ship, i, me), 1) << i;
    // 19800 units are 99 barrels of a hold for 100, so even a small shift upwards would pass the
    // capacity if it were not held back.
    ship.load = 19800;
    for (uint16_t i = 0; i < 70; ++i) EXPECT_LE(ShipShownLoad(ship, i, me), 20000) << i;
    // The player's own ship shows the truth.
    ship.owner = 0;
    // 730 of 1000 hull points are 73 %. For the owner the index has no influence on the figure.
    EXPECT_EQ(ShipShownCondition(ship, 3, me), 73);
    EXPECT_EQ(ShipShownLoad(ship, 3, me), 19800);
    // The formula: index 5 of range 20 shifts by -5 %: 73 shows 76.
    ship.owner = 1;
    // The expected figure for a rival is 77, four above the true 73.
    EXPECT_EQ(ShipShownCondition(ship, 5, me), 73 + 4);
}

TEST_F(SideMenuShipTest, StatusLines) {
    const uint16_t s = AddShip(local, "Ana");
    CShip& ship = *State().ships.GetShip(s);
    const std::string town(State().names.GetTownName(0));
    struct Case {
        uint16_t state;
        const char* line1;
        StatusIcon icon;
    };
    // A null line1 stands for the name of the town the ship lies in, here town 0.
    const Case cases[] = {
        {kShipIdle, nullptr, StatusIcon::Anchor},           {kShipHoldingOff, nullptr, StatusIcon::Blocked},
        {kShipLaidUp, "Subasta", StatusIcon::Guild},        {kShipOffered, "Ofertas", StatusIcon::Offered},
        {kShipLost, "hundido", StatusIcon::Sunken},         {kShipInBattle, "Batalla naval", StatusIcon::Sailing},
        {kShipAtSea, "En el mar", StatusIcon::Anchor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ship.state = c.state;
        std::string line1 = "x", line2 = "y";
        EXPECT_EQ(GetStatusText(State(), s, line1, line2), c.icon);
        EXPECT_EQ(line1, c.line1 ? std::string(c.line1) : town);
        EXPECT_EQ(line2, "");
    }
    // Sailing to a town: its name and the days left.
    ship.state = kShipLeaving;
    ship.destTown = 1;
    ship.speed = 100;
    // A day is 256 ticks. Masking the low byte goes back to the start of today, and three days and
    // 10 ticks later gives "3 days" whatever the hour of the current tick.
    ship.arrivalTick = static_cast<int32_t>((State().world.tick & ~0xFFu) + 3 * 256 + 10);
    std::string line1, line2;
    EXPECT_EQ(GetStatusText(State(), s, line1, line2), StatusIcon::Sailing);
    EXPECT_EQ(line1, std::string(State().names.GetTownName(1)));
    EXPECT_EQ(line2, DaysText(3));
    // The literal is split after \xED because "a" is a hex digit too and would be read as part of
    // the escape.
    EXPECT_EQ(DaysText(1), std::string("1 d") + "\xED" + "a");
    // Beyond the states: nothing, line 1 kept; beyond the ships: nothing.
    ship.state = 30;
    line1 = "kept";
    EXPECT_EQ(GetStatusText(State(), s, line1, line2), StatusIcon::None);
    EXPECT_EQ(line1, "kept");
    // 60000 lies far beyond the ships of the small game; the index is checked before a ship is
    // looked up.
    EXPECT_EQ(GetStatusText(State(), 60000, line1, line2), StatusIcon::None);
}

// Uses a painter that records the pictures, so counts and positions can be compared without
// looking at pixels. The sizes come from Script().
TEST_F(SideMenuShipTest, CannonBallsCoinsAndTheGauge) {
    test::RecordingPainter painter;
    int x = 100;
    // Strength 9 earns one small ball, centred in the room of five.
    EXPECT_EQ(menu.DrawRatingIcons(x, 0, 9, false, false), 50);
    ASSERT_EQ(painter.pictures.size(), 1u);
    EXPECT_EQ(painter.pictures[0].w, 6);
    // Five balls of 10 need 50 pixels, and the single small ball takes a place of 10: it starts at
    // 100 + 20 = 120.
    EXPECT_EQ(painter.pictures[0].dx, 100 + (50 - 10) / 2);
    EXPECT_EQ(x, 100);
    // With the fourth argument set the result is the 10 pixels in use and not the room of five.
    EXPECT_EQ(menu.DrawRatingIcons(x, 0, 9, true, false), 10);
    const RatingIcons big = RatingIconsOf(100000);
    EXPECT_EQ(big.full, 5);
    EXPECT_EQ(big.small, 0);
    // Below nine the root would be of a negative number.
    EXPECT_EQ(RatingIconsOf(3).small, 1);
    // The amounts sit on both sides of a step: 3249 still gives one coin and 3250 two, 93258 gives
    // six and 93259 seven. Nothing is drawn for 0.
    for (auto [amount, coins] : {std::pair{0, 0}, {3249, 1}, {3250, 2}, {93258, 6}, {93259, 7}, {200000, 8}}) {
        painter.Clear();
        menu.DrawMoneyPile(200, 0, 0, amount);
        EXPECT_EQ(static_cast<int>(painter.pictures.size()), coins) << amount;
        if (coins > 1) {
            // 200 is the right edge. The first coin, 12 wide, ends there, and the next lies 4
            // pixels further left, partly over it.
            EXPECT_EQ(painter.pictures[0].dx, 200 - 12);
            EXPECT_EQ(painter.pictures[1].dx, 200 - 12 - 4);
        }
    }
    // An overloaded hold: the gauge is full, the goods part cut.
    const GaugeParts over = LoadGauge(18000, 4000, 20000, 50);
    EXPECT_TRUE(over.overloaded);
    // 4000 of 20000 on a gauge of 50 is 10. The goods would need 18000 * 50 / 20000 = 45, but 40
    // are left beside the crew.
    EXPECT_EQ(over.crew, 10);
    EXPECT_EQ(over.goods, 40);
    // A capacity of 0 gives an empty gauge and no division by zero.
    const GaugeParts none = LoadGauge(0, 0, 0, 50);
    EXPECT_EQ(none.crew + none.goods, 0);
}

TEST_F(SideMenuShipTest, AnOverloadedShipShowsItsCapacityInRed) {
    const uint16_t s = AddShip(local, "Ana");
    CShip& ship = *State().ships.GetShip(s);
    // Writing the cargo directly leaves the ship's load as it was, so RecountCargo has to follow
    // before the ship is shown.
    ship.cargo[5] = 20000;
    ship.RecountCargo();
    // The goods alone fill the hold of 20000 exactly; the space already used is what takes it over
    // the limit.
    ASSERT_GT(ship.load + ship.usedSpace, ship.capacity);
    Show({s});
    ASSERT_EQ(menu.GetPage(), CSideMenu_Ship::kOwnShipPage);
    test::RecordingPainter painter;
    menu.Draw(0, Point3{});
    bool red = false;
    // The goods row may also print 100, so the text is not enough: the colour has to be checked
    // with it.
    for (const auto& t : painter.texts)
        if (t.colour == 0xFFFF0000 && t.text == "100") red = true;
    EXPECT_TRUE(red);
    // The goods row of honey: 100 barrels.
    EXPECT_EQ(menu.GetGoodsRowCount(), 1);
}

TEST_F(SideMenuShipTest, ConvoyGoodsAverageOverTheirBarrels) {
    CShip a, b;
    a.cargo[3] = 400;   // two barrels at 1 a unit
    a.avgPrice[3] = 1.0f;
    b.cargo[3] = 200;   // one barrel at 4 a unit
    b.avgPrice[3] = 4.0f;
    b.cargo[0] = 100;   // less than a barrel of a load good
    b.avgPrice[0] = 0.5f;
    b.missionLoads = 1;
    GoodsTotals t;
    t.Add(a);
    t.Add(b);
    EXPECT_EQ(t.amount[3], 600);
    // 400 units at 1 and 200 units at 4 cost 1200, shared by three barrels: 400 a barrel.
    // Averaging the two prices alone would ignore how much each ship carries.
    EXPECT_EQ(t.price[3], (400 + 800) / 3);
    EXPECT_EQ(t.price[0], 500);  // counted as one barrel, not a division by none
    EXPECT_EQ(t.bales, 1);
    // Two goods and the mission's bales make a row each.
    EXPECT_EQ(t.rows, 3);
    // 400 + 200 + 100 units of goods, and 2000 for the one mission load.
    EXPECT_EQ(t.load, 700 + 2000);
}

TEST_F(SideMenuShipTest, BadIndicesMeanNone) {
    const uint16_t s = AddShip(local, "Ana");
    // The bad index is dropped before the page is chosen, so one ship remains and the fleet list
    // does not appear.
    Show({s, 60000});
    EXPECT_EQ(menu.GetPage(), CSideMenu_Ship::kOwnShipPage);
    EXPECT_EQ(menu.GetSelectionCount(), 1);
    // With nothing valid left the call acts like an empty selection and closes the menu.
    Show({60000});
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosed);
    EXPECT_EQ(menu.CanSelectShip(60000), CSideMenu_Ship::kSelectable);
    // Takes out the first match and leaves later ones: {1, 2, 1} without 1 is {2, 1}. A value that
    // is not there changes nothing.
    EXPECT_EQ(RemoveFromIndexArray(std::vector<uint16_t>{1, 2, 1}, 1), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(RemoveFromIndexArray(std::vector<uint16_t>{1, 2}, 3), (std::vector<uint16_t>{1, 2}));
}

} // namespace
} // namespace velmora
