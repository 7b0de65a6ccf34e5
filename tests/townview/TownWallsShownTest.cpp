// A new game's home town hands its finished inner wall ring to the town
// view loaded with the generated data set: every wall tower and every gate
// of the ring stands on the map at the tile its town grid cell gives it.
// Its shipyard stands in the view too, and a click on it asks the game
// screen for the shipyard's window.
#include "townview/LightningView.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectFactory.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/GraphicsLibrary.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

namespace velmora {
namespace {

constexpr uint8_t kWallTowerKind = 54;
constexpr uint8_t kFirstGateKind = 55, kLastGateKind = 56;
constexpr int32_t kWallTowerType = 46, kWallSegmentType = 47;

// The game's side of the view as the game screen has it: the shown town's
// objects go to the view, by the town grid's (row, column).
class ViewOfTheGame : public IGameView {
public:
    explicit ViewOfTheGame(CLightningView& view) : m_view(view) {}
    bool ShowsTown(uint8_t town) const override { return m_view.ShowsTown(town); }
    void PlaceTownObject(uint8_t town, uint8_t row, uint8_t col, uint8_t type, int32_t first, int32_t second) override {
        if (ShowsTown(town)) m_view.PlaceObject(row, col, type, uint32_t(first), uint8_t(second));
    }
    void RemoveTownObject(uint8_t town, uint8_t row, uint8_t col) override {
        if (ShowsTown(town)) m_view.RemoveObjectAt(row, col);
    }

private:
    CLightningView& m_view;
};

class TownWallsShown : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        g_ScriptCache.Clear();
        view.SetSize(300, 200, 0);
        ASSERT_TRUE(view.LoadIsoData());
    }
    void TearDown() override {
        SetGameView(m_was);
        view.Reset();
        g_ObjectView = {};
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        std::filesystem::current_path(m_old);
    }

    // A one-player game of the standard map with its home town set up.
    const CTown* NewGamesHomeTown() {
        CMapSetup setup;
        if (!setup.Load("Standard24")) return nullptr;
        const int home = setup.PrevHomeTown(setup.NextHomeTown(9));
        if (home < 0) return nullptr;
        session = std::make_unique<CGameSession>();
        if (session->HostGame(1, false, "Sola", false) != 1) return nullptr;
        CGameState& state = session->MutableState();
        if (!state.townTable.LoadAll()) return nullptr;
        state.names.Load();
        if (!session->LoadMapSetup("Standard24")) return nullptr;
        session->StartNewGame(1);
        session->IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, uint8_t(home), 0, 3), 1, 0));
        session->ProcessCommands(0);
        return state.world.GetTown(uint32_t(home));
    }

    // The type of the object the view shows at a map tile, or -1. With the
    // grid's origin at the map's corner, grid row r and column c are map
    // column r and row c.
    int32_t TypeAt(int mapCol, int mapRow) {
        const uint32_t* cell = view.CellAt(kLayerObjects, mapCol, mapRow);
        CStdObj* obj = cell ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
        return obj ? obj->GetType() : -1;
    }

    // The view shows the town with the objects its simulation hands over.
    void ShowTown(const CTown& town, uint32_t style) {
        view.Reset();
        ASSERT_TRUE(view.LoadIsoData());
        ASSERT_TRUE(view.AllocateLayers(uint32_t(town.grid.rows), uint32_t(town.grid.cols)));
        view.SetGameState(&session->State());
        view.SetTown(town.index);
        g_ObjectView.regionStyle = style;
        ViewOfTheGame game(view);
        m_was = SetGameView(&game);
        RefreshIsoObjects(session->State(), town, uint16_t(session->State().seat.localMerchant));
        SetGameView(m_was);
    }

    CLightningView view;
    std::unique_ptr<CGameSession> session;
    IGameView* m_was = nullptr;

private:
    std::filesystem::path m_old;
};

TEST_F(TownWallsShown, TheInnerRingsTowersAndGatesStandOnTheirCells) {
    const CTown* town = NewGamesHomeTown();
    ASSERT_NE(town, nullptr);
    for (uint32_t style = 0; style < 5; ++style) {
        SCOPED_TRACE("region style " + std::to_string(style));
        ShowTown(*town, style);

        int towers = 0, gates = 0;
        std::ostringstream bare;
        for (uint16_t i = town->defenceHead, steps = 0; i < town->Capacity() && steps++ < town->Capacity();
             i = town->buildings[i].next) {
            const CTownBuilding& b = town->buildings[i];
            if (b.kind == kWallTowerKind) {
                ++towers;
                if (TypeAt(b.row, b.col) != kWallTowerType)
                    bare << " tower " << int(b.variant) << " at " << int(b.row) << "," << int(b.col) << " shows "
                         << TypeAt(b.row, b.col);
            } else if (b.kind >= kFirstGateKind && b.kind <= kLastGateKind) {
                ++gates;
                // The gate's three pieces lie two tiles apart in its facing
                // (the view's map and the town grid share their origin here);
                // a tower of the ring may stand on one beyond the gate's cell.
                uint32_t col = b.row, row = b.col;
                for (int piece = 0; piece < 3; ++piece) {
                    if (piece > 0) {
                        ASSERT_TRUE(view.StepTile(&col, &row, b.variant));
                        ASSERT_TRUE(view.StepTile(&col, &row, b.variant));
                    }
                    const int32_t shown = TypeAt(int(col), int(row));
                    if (shown != kWallSegmentType && (piece == 0 || shown != kWallTowerType))
                        bare << " gate " << int(b.variant) << " piece " << piece << " at " << col << "," << row
                             << " shows " << shown;
                }
            }
        }
        ASSERT_GT(towers, 8) << "the home town has no finished inner ring";
        EXPECT_GT(gates, 0);
        EXPECT_TRUE(bare.str().empty()) << towers << " towers, " << gates << " gates;" << bare.str();
    }
}

// The town view's click on an object, as a test reaches it.
struct ShipyardClicks : CLightningView {
    using CLightningView::OnClickObject;
};

TEST_F(TownWallsShown, TheHomeTownsShipyardStandsInViewAndItsClickAsksForTheShipyard) {
    const CTown* town = NewGamesHomeTown();
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(town->buildingFlags & TownBuildings::kShipyardWorking);
    ShowTown(*town, 0);
    using Window = CLightningView::ClickWindow;
    std::vector<CLightningView::BuildingClick> asked;
    view.SetWindowOpener(Window::Shipyard, [&](const CLightningView::BuildingClick& c) { asked.push_back(c); });
    // Every tile the yard covers answers a click with the shipyard.
    int tiles = 0;
    for (int32_t row = 0; row < view.GetMapHeight(); ++row)
        for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
            const int32_t type = TypeAt(col, row);
            if (type != 1 && type != 27) continue;
            ++tiles;
            auto click = &ShipyardClicks::OnClickObject;
            (view.*click)(Point3{}, IsoTile{col, row}, true, kMouseLeftUp);
        }
    ASSERT_GT(tiles, 0) << "no shipyard in the home town's view";
    EXPECT_EQ(asked.size(), size_t(tiles));
}

// A ring the town has only laid out stands nowhere yet: the wall the view
// shows is the inner ring, which stands until the last piece of the new
// ring is ordered and is then pulled down.
TEST_F(TownWallsShown, ALaidOutRingShowsNoWallAndTheInnerOneStandsUntilTheLastPieceIsOrdered) {
    const CTown* shown = NewGamesHomeTown();
    ASSERT_NE(shown, nullptr);
    CGameState& state = session->MutableState();
    CTown& town = *state.world.GetTown(shown->index);
    ExecuteCommand(state, ToCommand(cmd::LayOutWallRing{town.GetWallStage() + 1, int32_t(town.index)}));
    ASSERT_LT(town.wallPlanHead, town.Capacity()) << "no ring laid out";
    ShowTown(town, 0);
    auto standingOnInnerCells = [&](const std::vector<std::pair<uint8_t, uint8_t>>& cells) {
        int n = 0;
        for (const auto& [row, col] : cells) n += TypeAt(row, col) == kWallTowerType;
        return n;
    };
    std::vector<std::pair<uint8_t, uint8_t>> inner;
    for (uint16_t i = town.defenceHead; i < town.Capacity(); i = town.buildings[i].next)
        if (town.buildings[i].kind == kWallTowerKind) inner.emplace_back(town.buildings[i].row, town.buildings[i].col);
    ASSERT_GT(inner.size(), 8u) << "the home town has no inner ring";
    EXPECT_EQ(standingOnInnerCells(inner), int(inner.size()));

    int planned = 0;
    std::ostringstream standing;
    for (uint16_t i = town.wallPlanHead; i < town.Capacity(); i = town.buildings[i].next, ++planned) {
        const CTownBuilding& b = town.buildings[i];
        const int32_t type = TypeAt(b.row, b.col);
        if (type == kWallTowerType || type == kWallSegmentType)
            standing << " " << int(b.kind) << " at " << int(b.row) << "," << int(b.col) << " shows " << type;
    }
    ASSERT_GT(planned, 8);
    EXPECT_TRUE(standing.str().empty()) << planned << " planned;" << standing.str();

    // The town orders the pieces one by one, paying from its stock.
    for (int good : kBuildMaterialGoods) town.stock[size_t(good)] = 10000000;
    ViewOfTheGame game(view);
    m_was = SetGameView(&game);
    for (int n = 0; n <= planned && town.wallPlanHead < town.Capacity(); ++n) {
        const bool gate = town.buildings[town.wallPlanHead].kind != kWallTowerKind;
        ExecuteCommand(state, ToCommand(cmd::ExtendWalls{kTownOwner, int32_t(town.index), gate ? 1 : 0}));
        if (town.wallPlanHead < town.Capacity()) {
            EXPECT_EQ(standingOnInnerCells(inner), int(inner.size())) << "the inner ring fell with " << n + 1 << " ordered";
        }
    }
    SetGameView(m_was);
    ASSERT_GE(town.wallPlanHead, town.Capacity()) << "the ring's pieces were not all ordered";
    EXPECT_EQ(standingOnInnerCells(inner), 0) << "the inner ring still stands";
}

} // namespace
} // namespace velmora
