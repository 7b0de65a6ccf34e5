// The running game on the generated data set, where the game screen meets
// the pieces below it: choosing a ship moves the town view to its town or
// the chart to its place, the houses button fogs the town, the options
// come up ready for the game, the simulation's building reports reach the
// town's objects, and turns at one computer show the next player's town.
#include "gamescreen/DataSetGame.h"
#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "ui/FrontEnd.h"
#include "app/OptionsScreen.h"
#include "creatures/HarbourShip.h"
#include "ui/Session.h"
#include "gamescreen/GameScreenKit.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "parchments/DialogParchment.h"
#include "parchments/MessageParchment.h"
#include "parchments/TradeParchment.h"
#include "kit/TempDir.h"
#include "rules/BuildingFires.h"
#include "rules/ConvoyMoves.h"
#include "rules/EventDispatch.h"
#include "rules/KontorDay.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/LightningView.h"
#include "townview/StaticObjects.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

class RunningGameTest : public test::DataSetGameFixture {
protected:
    CGameState& State() { return TheSession().MutableState(); }
    uint16_t Local() { return static_cast<uint16_t>(State().seat.localMerchant); }
    uint8_t Home() { return State().world.GetMerchant(Local())->homeTown; }
    // A town of the game that is not the local player's home.
    uint8_t Elsewhere() { return static_cast<uint8_t>((Home() + 2) % State().world.GetTownCount()); }
    uint16_t OwnShip(uint8_t town, const char* name, uint16_t shipState = kShipIdle) {
        return test::AddFleetShip(State(), static_cast<uint8_t>(Local()), town, name, shipState, 1);
    }

    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
    // A click on a button of the game screen, as the player makes it.
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    // The first object on a layer of the view whose type passes, among the
    // tiles shown when `shown` (the anchor of a building lies some rows
    // below its top, so a margin is kept).
    template <class Pass>
    bool FindObject(Pass pass, int32_t& col, int32_t& row, CStdObj*& found, int layer = kLayerObjects,
                    bool shown = false) {
        CLightningView& view = *FindWindow<CLightningView>();
        const int32_t top = shown ? view.GetTopRow() + 4 : 0, left = shown ? view.GetLeftCol() + 2 : 0;
        const int32_t bottom = shown ? view.GetTopRow() + view.GetVisibleRows() - 8 : view.GetMapHeight();
        const int32_t right = shown ? view.GetLeftCol() + view.GetVisibleColumns() - 2 : view.GetMapWidth();
        for (row = top; row < bottom; ++row)
            for (col = left; col < right; ++col) {
                const uint32_t* cell = view.CellAt(layer, col, row);
                CStdObj* obj = cell ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
                if (obj && pass(*obj)) {
                    found = obj;
                    return true;
                }
            }
        return false;
    }
};

// The ships-in-port button, the digit of a stored group pressed again, and
// Tab choose a ship: the town view shows the ship's own town; a ship at sea
// brings the chart up, centred on it.
TEST_F(RunningGameTest, ChoosingAShipShowsItsTownOrItsPlaceOnTheChart) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_EQ(view.GetTown(), Home());
    const uint8_t away = Elsewhere();
    const uint16_t ship = OwnShip(away, "Santa Ana");

    screen.SelectNextShipInPort(false);
    EXPECT_EQ(view.GetTown(), away);
    EXPECT_EQ(screen.GetShownTown(), away);
    EXPECT_TRUE(view.IsVisible());
    EXPECT_FALSE(FindWindow<CNavMap>()->IsVisible());

    // The ship stored under a digit: its digit, once more with the group
    // already chosen, goes to it from the home town.
    screen.StoreShipGroup(3);
    view.ShowTown(Home(), false, false, true, true);
    ASSERT_EQ(view.GetTown(), Home());
    screen.SelectShipGroup(3);
    EXPECT_EQ(view.GetTown(), away);

    // Scrolled away in its town, Tab brings the view back to the ship's
    // town's middle.
    const int32_t top = view.GetTopRow(), left = view.GetLeftCol();
    for (int i = 0; i < 6; ++i) view.ScrollStep(kDirDown);
    for (int i = 0; i < 6; ++i) view.ScrollStep(kDirRight);
    ASSERT_NE(view.GetTopRow(), top);
    screen.OnKeyDown(kVkTab, 0, 0);
    EXPECT_EQ(view.GetTopRow(), top);
    EXPECT_EQ(view.GetLeftCol(), left);

    // At sea: the chart takes the view's place, centred on the ship.
    CShip& s = *State().ships.GetShip(ship);
    s.state = kShipAtSea;
    s.town = 0xFF;
    s.posX = int32_t(uint32_t(1200) << 16);
    s.posY = int32_t(uint32_t(900) << 16);
    GotoShip(ship, true);
    EXPECT_TRUE(FindWindow<CNavMap>()->IsVisible());
    EXPECT_FALSE(view.IsVisible());
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kSeaChartMode);
    EXPECT_NEAR(FindWindow<CNavMap>()->GetScrollX() + FindWindow<CNavMap>()->GetWidth() / 2, 1200, 1);
    EXPECT_NEAR(FindWindow<CNavMap>()->GetScrollY() + FindWindow<CNavMap>()->GetHeight() / 2, 900, 1);
}

// A ship whose figure lies in the shown harbour: choosing it turns the
// view to the figure, not to the town's middle.
TEST_F(RunningGameTest, ChoosingAShipInTheShownHarbourCentresTheViewOnItsFigure) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    const uint8_t away = Elsewhere();
    const uint16_t ship = OwnShip(away, "Santa Ana");
    GotoShip(ship, true);
    ASSERT_EQ(view.GetTown(), away);
    const int32_t top = view.GetTopRow(), left = view.GetLeftCol();
    // The figure lies some tiles down and right of the middle.
    const IsoTile berth{left + view.GetVisibleColumns() / 2 + 6, top + view.GetVisibleRows() / 2 + 10};
    int32_t x = 0, y = 0;
    view.TileToPixel(&berth, &x, &y);
    ASSERT_NE(view.AddCreature(x << 16, y << 16, CIsoShip::kTypeCode, CIsoShip::SpawnParam(ship, 1, 0), 64, 0, nullptr),
              nullptr);
    GotoShip(ship, true);
    const int32_t shipTop = view.GetTopRow(), shipLeft = view.GetLeftCol();
    EXPECT_TRUE(shipTop != top || shipLeft != left);
    IsoTile under{};
    view.PixelToTile(x, y, &under);
    view.CenterOnTile(under.col, under.row);
    EXPECT_EQ(shipTop, view.GetTopRow());
    EXPECT_EQ(shipLeft, view.GetLeftCol());
}

// A ship still on the slipway shows its town's yard.
TEST_F(RunningGameTest, AShipBeingBuiltShowsItsTownsYard) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    const uint8_t away = Elsewhere();
    // The small game's towns lay out no yard: one in the middle of the map.
    State().world.GetTown(away)->grid.site1 = GridPoint{20, 30};
    const uint16_t ship = OwnShip(away, "La Gaviota", kShipBuilding);
    GotoShip(ship, true);
    EXPECT_EQ(view.GetTown(), away);
    EXPECT_TRUE(view.IsVisible());
    const GridPoint& yard = State().world.GetTown(away)->grid.site1;
    const int32_t col = yard.row + view.GetGridOriginX(), row = yard.col + view.GetGridOriginY();
    // The yard lies inside the shown part of the map.
    SCOPED_TRACE("yard " + std::to_string(yard.row) + "," + std::to_string(yard.col) + " origin " +
                 std::to_string(view.GetGridOriginX()) + "," + std::to_string(view.GetGridOriginY()) + " map " +
                 std::to_string(view.GetMapWidth()) + "x" + std::to_string(view.GetMapHeight()) + " top-left " +
                 std::to_string(view.GetLeftCol()) + "," + std::to_string(view.GetTopRow()));
    EXPECT_GE(col, view.GetLeftCol());
    EXPECT_LT(col, view.GetLeftCol() + view.GetVisibleColumns());
    EXPECT_GE(row, view.GetTopRow());
    EXPECT_LT(row, view.GetTopRow() + view.GetVisibleRows());
}

// The houses button fogs what is not the player's, and again shows it all:
// the fogged frame differs from the clear one far more than the frames of
// the running town differ by themselves.
TEST_F(RunningGameTest, TheHousesButtonFogsTheTownAndClearsItAgain) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    // Every tile of the town is a rival's.
    const uint8_t rival = uint8_t(Local() + 1);
    for (int32_t row = 0; row < view.GetMapHeight(); ++row)
        for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
            uint32_t* cell = view.CellAt(kLayerCreatures, col, row);
            *cell = MakeCell(CellIndex(*cell), CellPart(*cell), rival);
        }
    const std::vector<uint32_t> clear = Frame(view);
    ASSERT_FALSE(view.GetFogMode());
    Click(screen.GetButton(CGameScreen::kHousesBtn));
    ASSERT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_TRUE(view.GetFogMode());
    const std::vector<uint32_t> fogged = Frame(view);
    const size_t fogChanged = Differing(clear, fogged);
    EXPECT_GT(fogChanged, clear.size() / 50) << "the rival's houses are drawn fogged";
    Click(screen.GetButton(CGameScreen::kHousesBtn));
    ASSERT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_FALSE(view.GetFogMode());
    EXPECT_LT(Differing(clear, Frame(view)), fogChanged / 4) << "the fog is gone again";
}

// The options opened from the game are the program's options screen,
// prepared for the running game before its first frame.
class OptionsSeenOnce : public COptionsScreen {
public:
    int OnFrame() override {
        ++frames;
        abandonShown = GetAbandonButton().IsVisible();
        loadShown = GetLoadButton().IsVisible();
        saveShown = GetSaveButton().IsVisible();
        return kScreenBack;
    }
    int frames = 0;
    bool abandonShown = false, loadShown = false, saveShown = false;
};

TEST_F(RunningGameTest, TheOptionsFromTheGameShowLoadSaveAndAbandon) {
    ASSERT_TRUE(screen.Init());
    RegisterOptionsScreen();
    OptionsSeenOnce options;
    ASSERT_TRUE(options.Load("./scripts/options.ini", 0));
    SetFrontEndScreen(FrontEndScreen::Options, &options);
    screen.m_OptionsRequested = 1;
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    SetFrontEndScreen(FrontEndScreen::Options, nullptr);
    EXPECT_EQ(options.frames, 1);
    EXPECT_TRUE(options.abandonShown);
    EXPECT_TRUE(options.loadShown);
    EXPECT_TRUE(options.saveShown);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &screen);
}

// An object of the test's own in the view, which keeps the reports it is
// sent.
class ReportedObject : public CStdObj {
public:
    ReportedObject() {
        data.type = 44;
        data.footprintLeft = data.footprintRight = 1;
        data.strips.assign(1, SpriteFrame{0, 0, 16, 21});
    }
    CStdObjData* GetSpriteSet() override { return &data; }
    void OnCommand(int value, int total, int, int, int flag) override { reports.push_back({value, total, flag}); }
    CStdObjData data;
    std::vector<std::array<int, 3>> reports;
};

// The simulation's reports reach the objects by the town's grid: a house of
// a later look burns down to its kind's first, and the player's office going
// up hears each day's progress.
TEST_F(RunningGameTest, BuildingReportsReachTheObjectsOfTheShownTown) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    int32_t col = 0, row = 0;
    CStdObj* found = nullptr;
    ASSERT_TRUE(FindObject(
        [](CStdObj& o) {
            auto* house = dynamic_cast<CWohnhaus*>(&o);
            return house && house->GetLook() % 9 % 3 != 0;
        },
        col, row, found))
        << "no house of a later look";
    auto& house = static_cast<CWohnhaus&>(*found);
    const uint8_t look = house.GetLook();
    const int32_t gridCol = col - view.GetGridOriginX(), gridRow = row - view.GetGridOriginY();
    view.SendToObjectAt(gridCol, gridRow, 60, 100, 1);
    EXPECT_EQ(house.GetLook(), look) << "still standing";
    view.SendToObjectAt(gridCol, gridRow, 40, 100, 1);
    EXPECT_EQ(house.GetLook(), look - look % 9 % 3) << "burnt down";

    // The player's office in his home town, ten of its days still to go.
    CGameState& state = State();
    CKontor* office = state.world.FindKontor(Local(), Home(), false);
    ASSERT_NE(office, nullptr);
    // The small game's towns lay out no office site: one in the shown part.
    GridPoint& at = state.world.GetTown(Home())->grid.viewPoint;
    at = GridPoint{uint8_t(view.GetLeftCol() + 10 - view.GetGridOriginX()),
                   uint8_t(view.GetTopRow() + 10 - view.GetGridOriginY())};
    auto* reported = new ReportedObject;
    const uint32_t index = view.GetObjects().FindFreeIndex();
    ASSERT_TRUE(view.GetObjects().Put(reported, uint16_t(index)));
    view.PutObject(uint32_t(at.row + view.GetGridOriginX()), uint32_t(at.col + view.GetGridOriginY()), uint16_t(index));
    const uint32_t* placed =
        view.CellAt(kLayerObjects, at.row + view.GetGridOriginX(), at.col + view.GetGridOriginY());
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(CellIndex(*placed), index);
    ASSERT_TRUE(GameView().ShowsTown(Home()));
    ASSERT_EQ(office->owner, state.seat.localMerchant);
    office->buildDays = 10;
    KontorDailyUpdate(state, *office);
    KontorDailyUpdate(state, *office);
    EXPECT_EQ(reported->reports,
              (std::vector<std::array<int, 3>>{{CKontor::kBuildDays - 9, CKontor::kBuildDays, 0},
                                               {CKontor::kBuildDays - 8, CKontor::kBuildDays, 0}}));
}

// An object that writes what it is told to a list of the test's own, which
// outlives it when the view takes it away.
class FireWatcher : public CStdObj {
public:
    explicit FireWatcher(std::vector<std::array<int, 3>>& sink) : m_Sink(sink) {
        data.type = 44;
        data.footprintLeft = data.footprintRight = 1;
        data.strips.assign(1, SpriteFrame{0, 0, 16, 21});
    }
    CStdObjData* GetSpriteSet() override { return &data; }
    void OnCommand(int value, int total, int, int, int flag) override { m_Sink.push_back({value, total, flag}); }
    CStdObjData data;

private:
    std::vector<std::array<int, 3>>& m_Sink;
};

// A building of the shown town set on fire: each step of the model's fire
// reaches the building's object through the game screen (what is left, of
// 50, as a fire), and the burnt-out building leaves the view.
TEST_F(RunningGameTest, ABurningBuildingOfTheShownTownBurnsInTheView) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    CGameState& state = State();
    CTown& town = *state.world.GetTown(Home());
    // A statue of the town in the shown part of the view.
    const uint16_t item = town.AllocBuildingItem();
    ASSERT_LT(item, town.Capacity());
    CTownBuilding& statue = town.buildings[item];
    statue = CTownBuilding{};
    statue.kind = kKindStatue;
    statue.owner = 255;
    statue.row = uint8_t(view.GetLeftCol() + 10 - view.GetGridOriginX());
    statue.col = uint8_t(view.GetTopRow() + 10 - view.GetGridOriginY());
    statue.next = town.publicHead;
    town.publicHead = item;
    const int32_t col = town.buildings[item].row + view.GetGridOriginX();
    const int32_t row = town.buildings[item].col + view.GetGridOriginY();
    std::vector<std::array<int, 3>> told;
    auto* watcher = new FireWatcher(told);
    const uint32_t index = view.GetObjects().FindFreeIndex();
    ASSERT_TRUE(view.GetObjects().Put(watcher, uint16_t(index)));
    view.PutObject(uint32_t(col), uint32_t(row), uint16_t(index));
    ASSERT_TRUE(GameView().ShowsTown(Home()));

    const uint32_t start = state.world.tick;
    CEvent& fire = *state.events.Schedule(start + 1);
    fire.type = EREIGNIS_BELAGERUNGSFEUER;
    fire.params.fill(0);
    fire.SetU16At(fire::kItem, item);
    fire.SetU8At(fire::kTown, Home());
    fire.SetU8At(fire::kFirstRun, 1);
    while (state.world.tick < start + 1 + 51 * fire::kStepTicks) {
        ++state.world.tick;
        DispatchEvents(state, state.world.tick);
    }
    ASSERT_EQ(told.size(), 51u);
    EXPECT_EQ(told.front(), (std::array<int, 3>{100, 50, 1}));
    for (size_t k = 1; k < told.size(); ++k)
        EXPECT_EQ(told[k], (std::array<int, 3>{int(50 - k), 50, 1})) << k;
    const uint32_t* cell = view.CellAt(kLayerObjects, col, row);
    EXPECT_TRUE(cell == nullptr || view.GetObjects().Get(CellIndex(*cell)) != watcher) << "the ruin is cleared";
    EXPECT_EQ(town.buildings[item].kind, kKindFree);
}

// Snow: the objects with winter looks take them, and give them back.
TEST_F(RunningGameTest, WinterGivesTheObjectsTheirSnowedLooks) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    int32_t col = 0, row = 0;
    CStdObj* snowy = nullptr;
    for (int layer : {kLayerObjects, kLayerGround})
        if (!snowy) FindObject([](CStdObj& o) { return o.GetData() && o.GetData()->winter; }, col, row, snowy, layer);
    ASSERT_NE(snowy, nullptr) << "no object with winter looks";
    const int summer = snowy->GetTexture();
    view.SetWeatherEnabled(true);
    view.SetWinterLevel(4);
    EXPECT_NE(snowy->GetTexture(), summer);
    view.SetWinterLevel(0);
    EXPECT_EQ(snowy->GetTexture(), summer);
}

// What changes in the view is drawn again: an object put down, and the
// building preview following the pointer.
TEST_F(RunningGameTest, PlacedObjectsAndThePreviewMarkTheirPlaceForRedrawing) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    Frame(view);
    ASSERT_NE(view.GetRenderBuffer(), nullptr);
    ASSERT_TRUE(view.GetRenderBuffer()->IsClean());
    int32_t col = 0, row = 0;
    CStdObj* house = nullptr;
    ASSERT_TRUE(FindObject([](CStdObj& o) { return o.GetType() == 42; }, col, row, house, kLayerObjects, true));
    const uint16_t index = house->GetIndex();
    view.PutObject(uint32_t(col), uint32_t(row), index);
    EXPECT_FALSE(view.GetRenderBuffer()->IsClean()) << "the object put down";

    view.SetHighlightObject(index);
    Frame(view);
    ASSERT_TRUE(view.GetRenderBuffer()->IsClean());
    const int y = view.GetY() + view.GetHeight() / 2;
    view.OnMouse({view.GetX() + 100, y, 0}, kMouseMove);
    Frame(view);
    view.OnMouse({view.GetX() + 300, y, 0}, kMouseMove);
    EXPECT_FALSE(view.GetRenderBuffer()->IsClean()) << "the preview moved";
    view.SetHighlightObject(0);
}

// A network client whose connection ended hears it once in the message box.
TEST_F(RunningGameTest, ALostConnectionIsToldOnce) {
    struct AnsweringBox : CMessageParchment {
        std::vector<std::string> asked;
        int RunModal() override {
            asked.push_back(GetLine(0) + " " + GetLine(1));
            return kScreenBack;
        }
    } box;
    SetFrontEndScreen(FrontEndScreen::MessageBox, &box);
    TheSession().ownSlot = 1;
    ASSERT_TRUE(screen.Init());
    TheSession().modeFlags = 0;
    screen.Update();
    screen.Update();
    SetFrontEndScreen(FrontEndScreen::MessageBox, nullptr);
    TheSession().ownSlot = -1;
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0], std::string("La conexión al servidor ha sido interrumpida."_cp));
    EXPECT_EQ(box.GetMode(), CMessageParchment::kOneButton);
}

// A turn at one computer: the next player's town shows in the view with
// the parchment naming him, his ticker emptied; the chart gives way.
TEST_F(RunningGameTest, ATurnShowsThePlayersTownAndNamesHim) {
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    IGameView& game = GameView();
    EXPECT_TRUE(game.HasChartAndTownView());
    screen.AddTickerLine("Carta personal: un aviso");
    ASSERT_TRUE(screen.GetTickerLine(0).IsVisible());
    game.RemoveLastTickerLine();
    EXPECT_FALSE(screen.GetTickerLine(0).IsVisible());

    game.ShowChartAt(600, 500);
    ASSERT_TRUE(FindWindow<CNavMap>()->IsVisible());
    const uint8_t away = Elsewhere();
    game.ShowTownForTurn(away);
    EXPECT_EQ(view.GetTown(), away);
    EXPECT_TRUE(view.IsVisible());
    EXPECT_FALSE(FindWindow<CNavMap>()->IsVisible());

    EXPECT_FALSE(game.TextParchmentVisible());
    game.ShowTurnParchment("Es el turno de: Juan");
    EXPECT_TRUE(game.TextParchmentVisible());
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    // A new layout of the frame keeps it, still waiting for the player.
    screen.LayoutFrame();
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown());

    game.SetSeaChartView();
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kSeaChartMode);
}

// The town view draws with the switches of the options' detail level, from
// the game's start and whenever the options are saved in a game.
TEST_F(RunningGameTest, TheViewFollowsTheDetailLevelOfTheOptions) {
    const CGameOptions kept = g_GameOptions;
    g_GameOptions.details = 1;
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    EXPECT_TRUE(view.GetAnimateObjects());
    EXPECT_FALSE(view.GetWaterEnabled());
    EXPECT_FALSE(view.GetWallCrossFade());

    // Saved from the options, away from the data set's folder.
    const std::filesystem::path data = std::filesystem::current_path();
    test::TempDir elsewhere{true};
    std::filesystem::current_path(elsewhere.Path());
    {
        COptionsScreen options;
        g_GameOptions.details = 3;
        options.SaveConfig();
    }
    std::filesystem::current_path(data);
    g_GameOptions = kept;
    EXPECT_TRUE(view.GetWaterEnabled());
    EXPECT_TRUE(view.GetWallCrossFade());
}

// The weapons trade shows the ship's deck under its table; the ship menu
// sliding away closes the trade window.
TEST_F(RunningGameTest, TheTradeWindowShowsTheDeckAndGoesWithTheShipMenu) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CTradeParchment>(), nullptr);
    ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    CTradeParchment& window = *FindWindow<CTradeParchment>();
    const uint16_t ship = OwnShip(Home(), "Santa Ana");
    window.OpenFor(CTradeParchment::kWeapons, ship, Home());
    ASSERT_TRUE(window.IsShown());
    CLightningView& view = *FindWindow<CLightningView>();
    const std::vector<uint32_t> withDeck = Frame(view);
    window.SetDeckPainter(nullptr);
    const std::vector<uint32_t> without = Frame(view);
    EXPECT_GT(Differing(withDeck, without), 2000u) << "no deck under the weapons";

    ASSERT_TRUE(window.IsOpen());
    FindWindow<CSideMenu_Ship>()->SlideOut();
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(window.IsOpen());
}

// A question on the shared text parchment, laid out for a larger screen,
// stands again in the middle of the new view and still waits for its
// answer.
TEST_F(RunningGameTest, ANewLayoutPlacesTheTextParchmentAgain) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    int heard = 0;
    CParchmentDesc question;
    question.text = "Seguro?";
    question.captions = {"Si", "No"};
    question.callback = [&heard](int) { ++heard; };
    FindWindow<CDialogParchment>()->Show(std::move(question));
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    g_ScreenWidth = 1024;
    g_ScreenHeight = 768;
    screen.SetSize(1024, 768, 0);
    screen.LayoutFrame();
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_EQ(heard, 0);
    const Rect area = CDialogParchment::GetViewArea();
    EXPECT_NEAR(FindWindow<CDialogParchment>()->GetX() + FindWindow<CDialogParchment>()->GetWidth() / 2, (area.left + area.right) / 2, 2);
    FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kClosed);
    EXPECT_EQ(heard, 1);
}

// The end of a game leaves no mission library behind.
class GameEndTest : public test::GameScreenFixture {};

TEST_F(GameEndTest, TheEndOfTheGameFreesItsMissions) {
    Start();
    dir.Write("scripts/missions_spa.ini", "[GroupEinzel]\nInclude=5 7\n");
    Session().MutableState().missions.ReadGroup("Einzel", false);
    ASSERT_EQ(Session().State().missions.Count(), 2u);
    screen.EndGame();
    EXPECT_EQ(Session().State().missions.Count(), 0u);
}

} // namespace
} // namespace velmora
