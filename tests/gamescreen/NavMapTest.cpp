// The sea chart: a new chart, its route drawings, centring and scrolling,
// what clicks on towns and harbour labels do, its tables, the marks the
// game keeps on it, and a chart whose pictures are missing.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "ui/FrontEnd.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "parchments/DialogParchment.h"
#include "rules/Founding.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"

#include <cstring>

namespace velmora {
namespace {

using test::GameScreenFixture;

class NavMapTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        test::WriteTga(dir.File("bg.tga"), 4, 4, 0xFF304050);
        test::WriteTga(dir.File("icons.tga"), 256, 56, 0xFF806040);
        std::memset(g_KeyState, 0, sizeof g_KeyState);
    }
    void TearDown() override {
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        GameScreenFixture::TearDown();
    }
    // A chart of 600 x 400 at the top left, loaded from the script.
    std::unique_ptr<CNavMap> LoadedChart() { return test::LoadedChart(dir); }
    static CShip& OwnShipAtSea(int x, int y) { return test::OwnShipAtSea(x, y); }
    static void OpenSea() { test::OpenSea(); }
    static TownTableEntry& Entry(uint32_t town) {
        CGameState& state = Session().MutableState();
        return state.townTable.Edit(state.world.townTableIndex[town]);
    }
};

TEST_F(NavMapTest, ANewChartStartsAtItsPlaceWithEmptySlots) {
    CNavMap chart;
    EXPECT_EQ(chart.GetClassName(), "CNavMap");
    EXPECT_EQ(chart.GetScrollX(), 810);
    EXPECT_EQ(chart.GetScrollY(), 950);
    EXPECT_EQ(chart.GetRubberBand(), (Rect{-1, -1, -1, -1}));
    for (int i = 0; i < CNavMap::kWeatherSlots; ++i) EXPECT_EQ(chart.GetWeatherKind(i), CNavMap::kNoWeather);
    EXPECT_EQ(chart.GetBobOffset(), 10);
    EXPECT_FALSE(chart.IsBobbingDown());
    ASSERT_EQ(chart.GetShipRouteSlots(), Session().State().ships.ShipCount());
    for (uint16_t s = 0; s < chart.GetShipRouteSlots(); ++s) EXPECT_EQ(chart.GetCachedRoute(s), nullptr);
    // A four-character file name fails after the chart's own section.
    EXPECT_FALSE(chart.Load("abcd", 0));
}

TEST_F(NavMapTest, RoutesKeepTheirEndsAndRoundTheirCorners) {
    CRoutePolyline out;
    CNavMap::BuildRoutePolyline(SeaRoute{{{10, 10}, {200, 40}}}, out);
    EXPECT_EQ(out.points, (std::vector<ChartPoint>{{10, 10}, {200, 40}}));

    const SeaRoute bend{{{10, 10}, {200, 10}, {200, 300}}};
    CNavMap::BuildRoutePolyline(bend, out);
    std::vector<ChartPoint> expected{{10, 10}};
    CSeaNavigator::RoundCorner(bend.points[0], bend.points[1], bend.points[2], expected, true);
    expected.push_back({200, 300});
    EXPECT_EQ(out.points, expected);
    EXPECT_GT(out.points.size(), 3u);

    // A staircase of 600 right-angled corners rounds into more than 1000
    // points and ends with an array of exactly its length.
    SeaRoute zigzag;
    for (int i = 0; i < 602; ++i)
        zigzag.points.push_back({static_cast<int16_t>(50 * ((i + 1) / 2)), static_cast<int16_t>(50 * (i / 2))});
    CNavMap::BuildRoutePolyline(zigzag, out);
    ASSERT_GT(out.points.size(), 1000u);
    EXPECT_EQ(out.points.capacity(), out.points.size());
    EXPECT_EQ(out.points.front(), zigzag.points.front());
    EXPECT_EQ(out.points.back(), zigzag.points.back());
}

TEST_F(NavMapTest, CentringClampsToTheBackgroundOnlyWhenThereIsOne) {
    CNavMap bare;
    bare.SetSize(600, 400, 0);
    bare.CenterOn(100, 50);
    EXPECT_EQ(bare.GetScrollX(), -200);
    EXPECT_EQ(bare.GetScrollY(), -150);

    auto chart = LoadedChart();
    ASSERT_NE(chart->GetBackground(), nullptr);
    const struct {
        int x, y, scrollX, scrollY;
    } cases[] = {{100, 50, 0, 0}, {1200, 900, 900, 700}, {2399, 1799, 1800, 1400}, {-50, 5000, 0, 1400}};
    for (const auto& c : cases) {
        chart->CenterOn(c.x, c.y);
        EXPECT_EQ(chart->GetScrollX(), c.scrollX) << c.x;
        EXPECT_EQ(chart->GetScrollY(), c.scrollY) << c.y;
    }
    // A larger view after a resize is clamped again.
    chart->CenterOn(2399, 1799);
    chart->SetSize(1000, 700, 0);
    chart->CenterOnCurrent();
    EXPECT_EQ(chart->GetScrollX(), 1400);
    EXPECT_EQ(chart->GetScrollY(), 1100);
}

TEST_F(NavMapTest, AFrameAfterAPauseScrollsAtMost128PixelsAndKeysBeatEdges) {
    auto chart = LoadedChart();
    chart->CenterOn(1200, 900);
    const int32_t width = g_ScreenWidth, height = g_ScreenHeight;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    g_MouseX = 300;
    g_MouseY = 200;
    // Ten seconds without a frame: one step of 128, not a leap.
    g_KeyState[kVkRight] = kKeyHeld;
    chart->SetLastUpdateTime(1000);
    chart->ScrollByInput(11000);
    EXPECT_EQ(chart->GetScrollX(), 900 + 128);
    EXPECT_EQ(chart->GetScrollY(), 700);
    g_KeyState[kVkRight] = 0;
    // 75 ms: 2400 x 75 / 1500 = 120 across, 90 down; the mouse in a
    // corner scrolls both ways.
    g_MouseX = g_ScreenWidth - 1;
    g_MouseY = 0;
    chart->SetLastUpdateTime(0);
    chart->ScrollByInput(75);
    EXPECT_EQ(chart->GetScrollX(), 1028 + 120);
    EXPECT_EQ(chart->GetScrollY(), 700 - 90);
    // A key held switches the edges off for that frame.
    g_KeyState[kVkDown] = kKeyHeld;
    chart->SetLastUpdateTime(0);
    chart->ScrollByInput(75);
    EXPECT_EQ(chart->GetScrollX(), 1148);
    EXPECT_EQ(chart->GetScrollY(), 610 + 90);
    g_ScreenWidth = width;
    g_ScreenHeight = height;
}

// On a full screen of another shape the picture lies between black bars; a
// pointer put there is clamped onto the picture's edge by the main window
// and rests, while the picture's own edge scrolls the chart.
TEST_F(NavMapTest, APointerInTheBlackBarsRestsWhereTheChartEdgeScrolls) {
    auto chart = LoadedChart();
    const int32_t width = g_ScreenWidth, height = g_ScreenHeight;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    ClampMouseToScreen();
    CRDXWnd window;
    const struct {
        const char* what;
        int x, y, dx, dy;
    } cases[] = {
        {"the bar on the left", -60, 300, 0, 0},
        {"the bar on the right", 860, 300, 0, 0},
        {"the bar above", 300, -20, 0, 0},
        {"the bar below", 300, 620, 0, 0},
        {"the picture's left edge", 0, 300, -120, 0},
        {"the picture's right edge", 799, 300, 120, 0},
        {"the picture's top edge", 300, 0, 0, -90},
        {"the picture's bottom edge", 300, 599, 0, 90},
    };
    for (const auto& c : cases) {
        chart->CenterOn(1200, 900);
        WindowMessage move;
        move.message = WM_MOUSEMOVE;
        move.x = c.x;
        move.y = c.y;
        window.Dispatch(move);
        // 75 ms: 120 pixels across or 90 down.
        chart->SetLastUpdateTime(0);
        chart->ScrollByInput(75);
        EXPECT_EQ(chart->GetScrollX() - 900, c.dx) << c.what;
        EXPECT_EQ(chart->GetScrollY() - 700, c.dy) << c.what;
    }
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    ClampMouseToScreen();
}

TEST_F(NavMapTest, ClicksOnTownsShowTheTownOnlyWhereThePlayerIs) {
    CGameState& state = Session().MutableState();
    OwnShipAtSea(500, 500);
    CShip& inPort = *state.ships.GetShip(1);
    inPort.state = kShipIdle;
    inPort.town = 2;
    // Town 0 holds his office (the small game's), town 2 his ship, town 4
    // neither; merchant 2's office in town 3 is not his.
    const struct {
        uint32_t town;
        bool settlement;
        CNavMap::TownClick click;
        bool trades;
    } cases[] = {
        {0, false, CNavMap::TownClick::ShowTown, true},  {2, false, CNavMap::TownClick::ShowTown, false},
        {3, false, CNavMap::TownClick::TownInfo, false}, {4, false, CNavMap::TownClick::TownInfo, false},
        {0, true, CNavMap::TownClick::TownInfo, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNavMap::TownClickAction(state, c.town, c.settlement), c.click) << c.town;
        EXPECT_EQ(CNavMap::RightClickOpensTrade(state, c.town, c.settlement), c.trades) << c.town;
    }
    // A lost ship does not count.
    inPort.state = kShipLost;
    EXPECT_EQ(CNavMap::TownClickAction(state, 2, false), CNavMap::TownClick::TownInfo);
}

TEST_F(NavMapTest, HarbourLabelsHoldTheOwnShipsLyingThere) {
    CGameState& state = Session().MutableState();
    OwnShipAtSea(500, 500);
    CShip& inPort = *state.ships.GetShip(1);
    inPort.state = kShipIdle;
    inPort.town = 2;
    Entry(2).landShipX = 400;
    Entry(2).landShipY = 300;
    std::vector<uint16_t> ships;
    uint32_t town = 99;
    ASSERT_TRUE(CNavMap::ShipsAtHarbourLabel(state, 420, 310, ships, &town));
    EXPECT_EQ(town, 2u);
    EXPECT_EQ(ships, std::vector<uint16_t>{1});
    // The box is open: its edges are outside.
    EXPECT_FALSE(CNavMap::ShipsAtHarbourLabel(state, 400, 310, ships));
    EXPECT_FALSE(CNavMap::ShipsAtHarbourLabel(state, 455, 310, ships));
    // A ship at sea is no ship of the harbour.
    inPort.state = kShipAtSea;
    ASSERT_TRUE(CNavMap::ShipsAtHarbourLabel(state, 420, 310, ships));
    EXPECT_TRUE(ships.empty());
}

TEST_F(NavMapTest, ADragShorterThan20PixelsIsStillAClick) {
    auto chart = LoadedChart();
    chart->SetScroll(100, 100);
    chart->SetInputEnabled(true);
    chart->HandleMouseEvent({300, 200, 0}, kMouseLeftDown);
    chart->HandleMouseEvent({314, 214, 0}, kMouseLeftDown); // 14^2 + 14^2 = 392
    EXPECT_FALSE(chart->IsDragMoved());
    // The rubber band is drawn while it lasts, in chart points.
    EXPECT_EQ(chart->GetRubberBand(), (Rect{400, 300, 414, 314}));
    chart->HandleMouseEvent({315, 214, 0}, kMouseLeftDown); // 421
    EXPECT_TRUE(chart->IsDragMoved());
    chart->HandleMouseEvent({315, 214, 0}, kMouseLeftUp);
    EXPECT_FALSE(chart->IsDragMoved());
    EXPECT_EQ(chart->GetRubberBand(), (Rect{-1, -1, -1, -1}));
}

TEST_F(NavMapTest, OwnerTintsAndStatusIcons) {
    CGameState& state = Session().MutableState();
    CShip ship;
    const struct {
        uint8_t owner;
        uint16_t shipState;
        uint8_t hostile;
        uint32_t tint, label;
    } tints[] = {
        {1, kShipPirate, 0, 0xFF000000, 0xFFFFFFFF},   {200, kShipAtSea, 0, 0xFF000000, 0xFFFFFFFF},
        {1, kShipAtSea, 1, 0xFF000000, 0xFFFFFFFF},    {0, kShipWarFleet, 0, 0xFFFFFF00, 0xFF000000},
        {0, kShipAtSea, 1, 0xFF0000FF, 0xFFFFFFFF},    {1, kShipAtSea, 0, 0xFFFFFFFF, 0xFF000000},
    };
    for (const auto& t : tints) {
        ship.owner = t.owner;
        ship.state = t.shipState;
        ship.hostile = t.hostile;
        const CNavMap::Tint got = CNavMap::OwnerTint(state, ship);
        EXPECT_EQ(got.colour, t.tint) << int(t.owner) << " " << t.shipState;
        EXPECT_EQ(got.label, t.label) << int(t.owner) << " " << t.shipState;
    }
    // Another human player's ship.
    state.world.GetMerchant(1)->computerFlags = 0;
    ship = CShip{};
    ship.owner = 1;
    ship.state = kShipAtSea;
    EXPECT_EQ(CNavMap::OwnerTint(state, ship).colour, 0xFFFF0000u);

    constexpr uint32_t kNoShortage = 0x1Fu << 18;
    const struct {
        uint32_t flags;
        int first;
        bool good;
        int second;
    } icons[] = {
        {kNoShortage, -1, false, -1},
        {0x1000 | (3u << 18) | 0x10, 6, false, 8},
        {3u << 18, 3, true, -1},
        {kNoShortage | 0x10000 | 0x8000 | 0x8, 5, false, 11},
        {kNoShortage | 0x200 | 0x4000000, -1, false, 12},
        {kNoShortage | 0x800 | 0x400, -1, false, 13},
    };
    for (const auto& i : icons) {
        const CNavMap::StatusIcons got = CNavMap::TownStatusIcons(i.flags);
        EXPECT_EQ(got.first, i.first) << std::hex << i.flags;
        EXPECT_EQ(got.goodIcon, i.good) << std::hex << i.flags;
        EXPECT_EQ(got.second, i.second) << std::hex << i.flags;
    }
    // Twelve ships in a harbour read 9.
    EXPECT_EQ(CNavMap::ShownCount(12), 9);
    EXPECT_EQ(CNavMap::ShownCount(9), 9);
    EXPECT_EQ(CNavMap::ShownCount(1), 1);
}

TEST_F(NavMapTest, MissingPicturesAreLeftOutNeverDrawnFromNothing) {
    CShip& ship = OwnShipAtSea(1200, 900);
    // Icons loaded: a heading beyond the list's frames is no icon (and no
    // stale one), a drawn pixel is a hit, the frame's edge is not.
    auto chart = LoadedChart();
    chart->CenterOn(1200, 900);
    int texture = -1;
    FrameRect rect;
    ASSERT_TRUE(chart->ShipIcon(ship, &texture, rect));
    EXPECT_EQ(rect.width, 52);
    EXPECT_TRUE(chart->HitsShip(ship, 1200, 900));
    EXPECT_FALSE(chart->HitsShip(ship, 1200 - 26, 900));
    ship.heading = 5;
    rect = FrameRect{1, 2, 3, 4};
    EXPECT_FALSE(chart->ShipIcon(ship, &texture, rect));
    EXPECT_EQ(rect, (FrameRect{1, 2, 3, 4}));
    EXPECT_FALSE(chart->HitsShip(ship, 1200, 900));
    ship.shipClass = 3;
    ship.heading = 0;
    EXPECT_FALSE(chart->ShipIcon(ship, &texture, rect));
    ship.shipClass = 0;
    chart->SetVisible(true);
    chart->BuildVisibleShips();
    EXPECT_EQ(chart->GetVisibleShips(), std::vector<uint32_t>{0});
    chart->Draw(kRdxBackBufferTexture, {0, 0, 0});

    // A script without any of the chart's keys: every picture is missing,
    // and the chart still draws its ships (as nothing) and hit-tests none.
    CNavMap bare;
    bare.SetSize(600, 400, 0);
    bare.Load("./scripts/keinekarte.ini", 0);
    EXPECT_EQ(bare.GetBackground(), nullptr);
    EXPECT_FALSE(bare.ShipIcon(ship, &texture, rect));
    EXPECT_FALSE(bare.HitsShip(ship, 1200, 900));
    bare.CenterOn(1200, 900);
    bare.SetVisible(true);
    bare.BuildVisibleShips();
    EXPECT_EQ(bare.GetVisibleShips(), std::vector<uint32_t>{0});
    bare.Draw(kRdxBackBufferTexture, {0, 0, 0});
}

TEST_F(NavMapTest, F5InATownTurnsToTheChart) {
    Start();
    screen.SetTownView(0);
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    ASSERT_FALSE(FindWindow<CNavMap>()->IsVisible());
    g_KeyState[kVkF1 + 4] = kKeyPressed | kKeyHeld;
    screen.Update();
    EXPECT_TRUE(FindWindow<CNavMap>()->IsVisible());
    EXPECT_TRUE(FindWindow<CNavMap>()->IsEnabled());
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kSeaChartMode);
    // The key was taken.
    EXPECT_EQ(g_KeyState[kVkF1 + 4], 0);
    // The sea/town button waits while the chart shows, and F5 with it: the
    // chart stays until a town is chosen on it.
    EXPECT_FALSE(screen.GetButton(CGameScreen::kSeaTownBtn).IsEnabled());
    g_KeyState[kVkF1 + 4] = kKeyPressed | kKeyHeld;
    screen.Update();
    EXPECT_TRUE(FindWindow<CNavMap>()->IsVisible());
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kSeaChartMode);
    g_KeyState[kVkF1 + 4] = 0;
}

// The ship side menu's selection as the chart reads it.
class SelectionView : public IGameView {
public:
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
        if (kind) *kind = ships.empty() ? 0 : CNavMap::kSelectOne;
        return ships;
    }
    std::vector<uint16_t> ships;
};

TEST_F(NavMapTest, DraggingARoutePointSendsTheShipThroughIt) {
    OpenSea();
    CShip& ship = OwnShipAtSea(500, 500);
    ship.path = std::make_shared<SeaRoute>(SeaRoute{{{500, 500}, {900, 500}}});
    ship.pathIndex = 0;
    SelectionView view;
    view.ships = {0};
    IGameView* previous = SetGameView(&view);
    auto chart = LoadedChart();
    chart->SetScroll(0, 0);
    chart->SetInputEnabled(true);
    Session().outgoing.Reset();

    // Grabbed on the route, pulled to (700, 560).
    g_MouseX = 700;
    g_MouseY = 560;
    chart->HandleMouseEvent({700, 500, 0}, kMouseLeftDown);
    EXPECT_TRUE(chart->IsRouteDragging());
    ASSERT_NE(chart->GetPreviewRoute(), nullptr);
    EXPECT_EQ(chart->GetPreviewRoute()->points.back(), (ChartPoint{900, 500}));
    EXPECT_EQ(Session().outgoing.Count(), 0);
    chart->HandleMouseEvent({700, 560, 0}, kMouseLeftUp);
    EXPECT_FALSE(chart->IsRouteDragging());
    EXPECT_EQ(chart->GetPreviewRoute(), nullptr);
    SetGameView(previous);

    const struct {
        int32_t n, x, y;
    } expected[] = {{0, 500, 500}, {1, 700, 560}, {2, 900, 500}, {-1, 0, 0}};
    ASSERT_EQ(Session().outgoing.Count(), 4);
    for (size_t i = 0; i < 4; ++i) {
        const CGameCommand& c = Session().outgoing[i];
        EXPECT_EQ(c.id, kSailTo);
        EXPECT_EQ(c.a1, 0);
        EXPECT_EQ(c.a2, expected[i].n);
        EXPECT_EQ(c.a3, expected[i].x);
        EXPECT_EQ(c.a4, expected[i].y);
    }
    Session().outgoing.Reset();
}

TEST_F(NavMapTest, ARightClickOnAShipInSightAttacksOnlyWhatMayBeAttacked) {
    CGameState& state = Session().MutableState();
    CShip& own = OwnShipAtSea(500, 500);
    CShip& seen = *state.ships.GetShip(1);
    seen.owner = 1;
    seen.shipClass = 0;
    seen.heading = 0;
    seen.SetChartPos(600, 500);
    own.contacts[0] = 1;
    SelectionView view;
    view.ships = {0};
    IGameView* previous = SetGameView(&view);
    auto chart = LoadedChart();
    chart->SetScroll(0, 0);
    chart->SetInputEnabled(true);
    const struct {
        uint16_t seenState;
        uint8_t ownHostile, seenHostile;
        bool attacks;
    } cases[] = {
        {kShipPirate, 0, 0, true},  {kShipAtSea, 0, 0, false}, {kShipAtSea, 1, 0, true},
        {kShipAtSea, 0, 1, true},   {kShipAtSeaHeld, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seenState);
        seen.state = c.seenState;
        own.hostile = c.ownHostile;
        seen.hostile = c.seenHostile;
        Session().outgoing.Reset();
        chart->HandleMouseEvent({600, 500, 0}, kMouseRightUp);
        if (c.attacks) {
            ASSERT_EQ(Session().outgoing.Count(), 1);
            EXPECT_EQ(Session().outgoing[0].id, kChaseShip);
            EXPECT_EQ(Session().outgoing[0].a1, 0);
            EXPECT_EQ(Session().outgoing[0].a2, 1);
            EXPECT_EQ(chart->GetFlashShip(), 1);
        } else {
            EXPECT_EQ(Session().outgoing.Count(), 0);
        }
    }
    // Beside the ship, nothing is attacked.
    seen.state = kShipPirate;
    Session().outgoing.Reset();
    chart->HandleMouseEvent({640, 500, 0}, kMouseRightUp);
    EXPECT_EQ(Session().outgoing.Count(), 0);
    SetGameView(previous);
    Session().outgoing.Reset();
}

TEST_F(NavMapTest, TheGameFreesAndGrowsRouteSlotsAndKeepsOfficeMarks) {
    Start();
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    CGameState& state = Session().MutableState();
    // The chart is made hidden, with the local player's office towns marked.
    EXPECT_FALSE(FindWindow<CNavMap>()->IsVisible());
    EXPECT_TRUE(FindWindow<CNavMap>()->IsOfficeTown(0));
    EXPECT_FALSE(FindWindow<CNavMap>()->IsOfficeTown(3));

    CShip& ship = OwnShipAtSea(500, 500);
    ship.path = std::make_shared<SeaRoute>(SeaRoute{{{500, 500}, {700, 500}, {700, 800}}});
    ASSERT_NE(FindWindow<CNavMap>()->CachedRoute(0, *ship.path), nullptr);
    ASSERT_NE(FindWindow<CNavMap>()->GetCachedRoute(0), nullptr);
    state.ships.RemoveFromSeaList(0);
    EXPECT_EQ(FindWindow<CNavMap>()->GetCachedRoute(0), nullptr);

    // Ships beyond the pool: the slots grow with it.
    const uint32_t before = FindWindow<CNavMap>()->GetShipRouteSlots();
    for (int i = 0; i < CShipManager::kShipStep + 1; ++i) {
        uint16_t index = 0;
        ASSERT_NE(state.ships.AllocShip(state.world, state.townTable, &index, 1, ShipKind::InPort), nullptr);
    }
    EXPECT_GT(FindWindow<CNavMap>()->GetShipRouteSlots(), before);
    EXPECT_GE(FindWindow<CNavMap>()->GetShipRouteSlots(), state.ships.ShipCount());

    // An office founded for the local player marks its town; another
    // merchant's does not.
    FoundKontor(state, 0, 4);
    FoundKontor(state, 1, 2);
    EXPECT_TRUE(FindWindow<CNavMap>()->IsOfficeTown(4));
    EXPECT_FALSE(FindWindow<CNavMap>()->IsOfficeTown(2));

    // Saved, marks scrambled, loaded: the load clears them, and once the
    // player takes up the loaded game they are his offices again.
    std::string error;
    CGameCommand save(kSaveGameMsg, 0);
    save.SetTextPiece(8, "carta", 12);
    Session().SaveGame(save);
    const uint8_t wrong[] = {2, 3};
    FindWindow<CNavMap>()->MarkOfficeTowns(wrong);
    ASSERT_TRUE(Session().LoadGame("carta", 0, false, CGameSession::kLoadSingle, 0, &error)) << error;
    for (uint32_t t = 0; t < 5; ++t) EXPECT_FALSE(FindWindow<CNavMap>()->IsOfficeTown(t)) << t;
    Session().localMerchant = 0;
    FindWindow<CNavMap>()->Update();
    for (uint32_t t = 0; t < 5; ++t) EXPECT_EQ(FindWindow<CNavMap>()->IsOfficeTown(t), t == 0 || t == 4) << t;
}

TEST_F(NavMapTest, ShipsOutOfSightStayAWhileWhereOthersSailApart) {
    const struct {
        uint8_t gameType;
        uint32_t timeMode;
        bool listed;
    } cases[] = {
        {CGameSettings::kLanGame, kTimeNormal, true},
        {CGameSettings::kSinglePlayer, kTimeNormal, true},
        {CGameSettings::kHotseat, kTimeNormal, false},
        {CGameSettings::kLanGame, kTimeFast, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.gameType) << " " << c.timeMode);
        Start(c.gameType);
        CGameState& state = Session().MutableState();
        CShip& ship = OwnShipAtSea(500, 500);
        ship.town = 255;
        ship.destTown = 2;
        Session().timeMode = c.timeMode;
        // The game reports it through its view, twice: listed once.
        GameView().ChartShipSeen(0);
        GameView().ChartShipSeen(0);
        Session().timeMode = kTimeNormal;
        ASSERT_EQ(FindWindow<CNavMap>()->GetSeenShips().size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(FindWindow<CNavMap>()->GetSeenShipFade(0), 255);
            // Four ticks later it has faded by 4 x 255 / 10 = 102.
            state.world.tick += 4;
            FindWindow<CNavMap>()->FadeSeenShips();
            EXPECT_EQ(FindWindow<CNavMap>()->GetSeenShipFade(0), 153);
            // Arrived: gone.
            ship.town = ship.destTown;
            FindWindow<CNavMap>()->FadeSeenShips();
            EXPECT_TRUE(FindWindow<CNavMap>()->GetSeenShips().empty());
            // Seen again, then faded out after more than ten ticks.
            ship.town = 255;
            GameView().ChartShipSeen(0);
            state.world.tick += 11;
            FindWindow<CNavMap>()->FadeSeenShips();
            EXPECT_TRUE(FindWindow<CNavMap>()->GetSeenShips().empty());
        }
        screen.EndGame();
    }
}

TEST_F(NavMapTest, TheTravelTipTimesTheOneSelectedShipsVoyage) {
    CGameState& state = Session().MutableState();
    OpenSea();
    // Town 0's symbol lies in view at (300, 200); its approach point far
    // east, on a row of the grid that no fixed coast crosses from 850 on.
    constexpr int kRow = 1129, kEast = 1700;
    TownTableEntry& far = Entry(0);
    far.symbolX = 300;
    far.symbolY = 200;
    far.approachX = kEast;
    far.approachY = kRow;
    const Point3 onTown{310, 210, 0}, onSea{100, 350, 0};
    CShip& ship = OwnShipAtSea(0, kRow);
    ship.destTown = 4;
    // Laden and battered, the ship sails slowly enough for three days on it.
    ship.capacity = ship.load = 100;
    ship.maxHull = 100;
    ship.hull = 0;
    const int speed = static_cast<int>(ship.GetSpeed());
    ASSERT_GT(speed, 0);
    ASSERT_LT(7 * speed, kEast - 850);
    SelectionView view;
    view.ships = {0};
    IGameView* previous = SetGameView(&view);
    auto chart = LoadedChart();
    chart->SetScroll(0, 0);
    auto hover = [&](Point3 at) {
        chart->SetToolTipChanged(false);
        chart->UpdateTravelTime(at);
    };

    // A day's sailing is 256 ticks of 128 ticks a pixel per speed unit: half
    // a day more than whole days keeps the search's corners from tipping it.
    const struct {
        int pixelsPerSpeed;
        const char* tip;
    } voyages[] = {{7, "Duración del viaje: 3 días"}, {3, "Duración del viaje: un día"}};
    for (const auto& v : voyages) {
        SCOPED_TRACE(v.tip);
        hover(onSea);
        ship.SetChartPos(kEast - v.pixelsPerSpeed * speed, kRow);
        hover(onTown);
        EXPECT_TRUE(chart->IsTravelTipShown());
        EXPECT_TRUE(chart->IsToolTipChanged());
        EXPECT_EQ(chart->GetToolTipText(), Utf8ToCp1252(v.tip));
    }
    // Leaving the town puts the tip off once.
    hover(onSea);
    EXPECT_EQ(chart->GetTravelDays(), -1);
    EXPECT_TRUE(chart->IsToolTipChanged());
    hover(onSea);
    EXPECT_FALSE(chart->IsToolTipChanged());

    // No new search until the ship has sailed 50 pixels: the town's approach
    // moved far off changes nothing before that.
    ship.SetChartPos(kEast - 7 * speed, kRow);
    hover(onTown);
    ASSERT_EQ(chart->GetTravelDays(), 3);
    far.approachY = 300;
    ship.SetChartPos(kEast - 7 * speed + 40, kRow);
    hover(onTown);
    EXPECT_EQ(chart->GetTravelDays(), 3);
    ship.SetChartPos(kEast - 7 * speed + 40, kRow + 40);
    hover(onTown);
    EXPECT_GT(chart->GetTravelDays(), 3);
    far.approachY = kRow;

    // Bound for the town: the days left from the start of today.
    hover(onSea);
    ship.destTown = 0;
    state.world.tick = 5 * kTicksPerDay + 50;
    ship.arrivalTick = 7 * kTicksPerDay + 100;
    hover(onTown);
    EXPECT_EQ(chart->GetToolTipText(), std::string("Duración del viaje: 2 días"_cp));
    ship.arrivalTick = 5 * kTicksPerDay - 1;
    hover(onTown);
    EXPECT_EQ(chart->GetTravelDays(), 0);

    // Lying in the town itself, two ships selected, or a class the town's
    // river does not take: no tip.
    ship.state = kShipIdle;
    ship.town = 0;
    hover(onTown);
    EXPECT_FALSE(chart->IsTravelTipShown());
    EXPECT_EQ(chart->GetTravelDays(), -1);
    ship.state = kShipAtSea;
    ship.town = 255;
    ship.destTown = 4;
    view.ships = {0, 1};
    hover(onTown);
    EXPECT_EQ(chart->GetTravelDays(), -1);
    view.ships = {0};
    far.approachX = 500;
    far.approachY = 1600;
    far.onRiver = 1;
    ship.shipClass = kFirstRiverlessClass;
    hover(onTown);
    EXPECT_EQ(chart->GetTravelDays(), -1);
    EXPECT_FALSE(chart->IsToolTipChanged());
    SetGameView(previous);
}

TEST_F(NavMapTest, AFlashRisesAndFallsInEighteenStepsOf35Ms) {
    CGameState& state = Session().MutableState();
    CShip& own = OwnShipAtSea(500, 500);
    CShip& pirate = *state.ships.GetShip(1);
    pirate.owner = 1;
    pirate.shipClass = 0;
    pirate.heading = 0;
    pirate.state = kShipPirate;
    pirate.SetChartPos(600, 500);
    own.contacts[0] = 1;
    SelectionView view;
    view.ships = {0};
    IGameView* previous = SetGameView(&view);
    auto chart = LoadedChart();
    chart->SetScroll(0, 0);
    chart->SetInputEnabled(true);
    chart->HandleMouseEvent({600, 500, 0}, kMouseRightUp);
    Session().outgoing.Reset();
    ASSERT_EQ(chart->GetFlashShip(), 1);

    g_FrameClock.gameClock = 1000;
    int steps = 0, highest = 0;
    for (; steps < 40 && chart->GetFlashShip() == 1; ++steps) {
        g_FrameClock.gameClock += CNavMap::kFlashStepMs;
        chart->Update();
        highest = std::max<int>(highest, chart->GetFlashLevel());
        // A second frame at the same clock takes no step.
        const uint8_t level = chart->GetFlashLevel();
        chart->Update();
        EXPECT_EQ(chart->GetFlashLevel(), level);
    }
    EXPECT_EQ(steps, 18);
    EXPECT_EQ(highest, 255);
    EXPECT_EQ(chart->GetFlashLevel(), 0);
    EXPECT_EQ(chart->GetFlashShip(), state.ships.ShipCount());
    SetGameView(previous);
}

TEST_F(NavMapTest, TownIconsTellTheirSituationAndWhoLiesInPort) {
    CGameState& state = Session().MutableState();
    TownTableEntry& e = Entry(0);
    e.eventX = 100;
    e.eventY = 100;
    auto chart = LoadedChart();
    chart->SetScroll(0, 0);
    auto tipAt = [&](int x, int y) {
        g_MouseX = x;
        g_MouseY = y;
        chart->Update();
        return chart->GetToolTipText();
    };
    // Famine, grain run out and a siege, as the local player knows it.
    using namespace TownSituation;
    const uint32_t shortage = kShortage | 2u << kShortageGoodShift;
    state.world.GetTown(0)->situation = kFamine | 0x10 | shortage;
    state.world.history.MarkTownVisited(state.world, 0, 0);
    state.world.history.DailyStep(state.world);
    EXPECT_EQ(tipAt(105, 105), std::string("Hay hambruna en la ciudad"_cp));
    EXPECT_EQ(tipAt(125, 119), std::string("La ciudad está siendo asediada."_cp));
    EXPECT_EQ(tipAt(300, 300), "");
    state.world.GetTown(0)->situation = shortage;
    state.world.history.DailyStep(state.world);
    EXPECT_EQ(tipAt(119, 105), std::string(GoodName(2)) + std::string(" : reservas agotadas"_cp));
    EXPECT_EQ(tipAt(125, 105), "") << "no second icon";
    g_GameOptions.tooltips = 0;
    EXPECT_EQ(tipAt(105, 105), "");
    g_GameOptions.tooltips = 1;

    // Two ships of a computer merchant lie in the local player's office
    // town; then one of another human player comes last and decides.
    ASSERT_TRUE(chart->IsOfficeTown(0));
    ASSERT_TRUE(state.world.GetMerchant(1)->IsComputer());
    CMerchant& rival = *state.world.GetMerchant(1);
    rival.firstShip = 2;
    for (uint16_t i : {2, 3}) {
        CShip& ship = *state.ships.GetShip(i);
        ship.owner = 1;
        ship.state = kShipIdle;
        ship.town = 0;
        ship.convoy = 0xFFFF;
        ship.nextOfOwner = i == 2 ? 3 : 0xFFFF;
    }
    EXPECT_EQ(tipAt(105, 125), std::string("2 barcos de la competencia están fondeados en el puerto."_cp));
    EXPECT_EQ(CNavMap::WorkOutPresence(state)[0].ship, 3);
    state.ships.GetShip(3)->state = kShipAtSea;
    EXPECT_EQ(tipAt(105, 125), std::string("El barco de un competidor está fondeado en el puerto."_cp));
    state.world.GetMerchant(2)->computerFlags = 0;
    state.world.GetMerchant(2)->firstShip = 4;
    CShip& human = *state.ships.GetShip(4);
    human.owner = 2;
    human.state = kShipIdle;
    human.town = 0;
    human.convoy = 0xFFFF;
    human.nextOfOwner = 0xFFFF;
    EXPECT_EQ(CNavMap::WorkOutPresence(state)[0].ship, 2);
    EXPECT_EQ(tipAt(105, 125), std::string("El barco de otro jugador está anclado en el puerto."_cp));
    // In a town without the player's office or ship nobody is marked.
    human.town = 3;
    EXPECT_EQ(CNavMap::WorkOutPresence(state)[3].ship, 0);

    // Under a parchment no icon speaks.
    Start();
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    CParchmentDesc notice;
    notice.text = "Aviso";
    ASSERT_TRUE(FindWindow<CDialogParchment>()->Show(std::move(notice)));
    ASSERT_TRUE(CParchmentBase::IsAnyOpen());
    EXPECT_EQ(tipAt(105, 105), "");
    FindWindow<CDialogParchment>()->Close();
}

} // namespace
} // namespace velmora
