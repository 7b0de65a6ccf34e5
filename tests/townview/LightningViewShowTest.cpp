// Showing a place in the town view: a town (the first call sets the view up
// for the local player, the town shown again only recentres unless forced,
// another player's turn starts over) and the open sea of a battle, whose map
// is never smaller than the view and comes in whole tiles and row pairs.
#include "townview/LightningView.h"

#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "ui/Session.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/ObjectKit.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

// The tests show a place through ShowTown, ShowSeaArea or ShowBattleHarbour and read back the
// place number, map size, scroll position and single cells. The view runs on a temporary ini and
// on map files written by the tests, which are read when a place is shown and must exist by then.
// A mark set in the loaded map tells a reload from a mere recentring. The view size here is no
// whole number of tiles or row pairs, so the sea tests have something to round.
constexpr int kViewW = 400, kViewH = 310;

class ShowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        // The script cache is global. It is emptied before this ini is read and again in TearDown,
        // so settings do not pass from one test to another.
        g_ScriptCache.Clear();
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nTilePath=t\nTileFormat=t\nShaderFormat=t\nCreaturePath=t\n"
                             "CreatureFormat=t\nSpawnFormat=spw\nNodesFormat=nod\nTownFormat=map\nTownPath=" +
                                 dir.File("maps") +
                                 "\nSampleTile=none\nSeaBattleShaderCnt=1\nFogTexCnt=1\nDownVector=17 11 0\n"
                                 "TileSize=34 21 0\nScrollDelay=50\nPanDist=200\nVolDist=300\n"
                                 "GebaeudeTypLockTime=4000\nGebaeudeKanalLockTime=2000\n");
        ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
        view.SetSize(kViewW, kViewH, 0);
        for (uint16_t i : {1, 2}) {
            // The second constructor argument is the object's type, while the index is the number
            // under which map cells refer to it.
            auto* obj = new test::TestObject(nullptr, i == 1 ? 40 : 14);
            obj->data.index = i;
            obj->data.footprintLeft = obj->data.footprintRight = 1;
            obj->data.strips = {SpriteFrame{0, 0, 34, 22}};
            ASSERT_TRUE(view.GetObjects().Put(obj, i));
        }
        view.GetObjects().Finalize();
        // Towns 0 and 1 get layouts 5 and 6. The map file is named after the layout and not the
        // town, hence 5.map and 6.map below.
        for (uint8_t layout : {5, 6}) world.AppendTown(0, layout, names);
        view.SetWorld(&world);
        for (int number : {5, 6}) {
            TownMapData m;
            m.width = 40;
            m.height = 80;
            m.ground.assign(size_t(m.width) * m.height, 1);
            m.objects.assign(size_t(m.width) * m.height, 0);
            // The start tile is well inside the map: column 30 lies near pixel 30 * 34 = 1020 of
            // 1360 and row 50 near 50 * 11 = 550 of 880. A view of 400 x 310 can therefore centre
            // on it without being held back by an edge.
            m.startCol = 30;
            m.startRow = 50;
            const std::vector<uint8_t> bytes = WriteTownFile(m);
            std::filesystem::create_directories(dir.Path() / "maps");
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before any town is shown.
            std::ofstream(dir.File("maps/" + std::to_string(number) + ".map"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    void TearDown() override {
        view.Reset();
        g_ScriptCache.Clear();
    }
    // A mark the town file does not hold: gone when the town is loaded again.
    void Mark() { *view.CellAt(kLayerGround, 0, 0) = 2; }
    // HasMap comes first because CellAt is dereferenced, and there is no cell to read before a map
    // is loaded.
    bool Marked() { return view.HasMap() && *view.CellAt(kLayerGround, 0, 0) == 2; }

    test::TempDir dir{true};
    CWorld world;
    CNameLists names;
    // Declared last and so destroyed first, while the world it points to is still alive.
    CLightningView view;
};

TEST_F(ShowPlaceTest, ATownShownAgainOnlyRecentresUnlessForcedAndANewPlayerStartsOver) {
    EXPECT_EQ(view.GetPlayer(), 0xFFu);
    view.ShowTown(0, false, false, true, false);
    EXPECT_EQ(view.GetPlayer(), 0u) << "the first call sets the view up for the local player";
    EXPECT_EQ(view.GetTown(), 0);
    EXPECT_EQ(view.GetMapWidth(), 40);
    EXPECT_EQ(view.GetCentreTile(), (IsoTile{30, 50}));
    const int32_t col = view.GetLeftCol(), row = view.GetTopRow();

    Mark();
    view.ScrollTo(0, 0);
    // The second argument forces a reload and the fifth recentres a town that is already shown.
    // With both false, the scroll position set just above has to survive.
    view.ShowTown(0, false, false, true, false);
    EXPECT_TRUE(Marked()) << "nothing reloaded";
    EXPECT_EQ(view.GetLeftCol(), 0);
    view.ShowTown(0, false, false, true, true);
    EXPECT_TRUE(Marked());
    EXPECT_EQ(view.GetLeftCol(), col) << "recentred on the town";
    EXPECT_EQ(view.GetTopRow(), row);

    view.ShowTown(0, true, false, true, false);
    EXPECT_FALSE(Marked()) << "forced: loaded again";
    Mark();
    // Another town loads without being forced, so the mark goes.
    view.ShowTown(1, false, false, true, false);
    EXPECT_EQ(view.GetTown(), 1);
    EXPECT_FALSE(Marked());

    // Another player's turn at this machine: the same town starts over.
    CGameState& state = TestState();
    // The test state is shared between tests, so the local merchant is kept here and put back at
    // the end.
    const uint32_t local = state.seat.localMerchant;
    state.seat.localMerchant = 3;
    view.SetGameState(&state);
    Mark();
    // Town and force flag are the same as for a call that reloads nothing; only the changed player
    // can make the mark disappear.
    view.ShowTown(1, false, false, true, false);
    EXPECT_EQ(view.GetPlayer(), 3u);
    EXPECT_EQ(view.GetTown(), 1);
    EXPECT_FALSE(Marked());
    state.seat.localMerchant = local;
    view.SetGameState(nullptr);
}

TEST_F(ShowPlaceTest, TheOpenSeaIsAtLeastTheViewInWholeTilesAndRowPairs) {
    const std::pair<uint32_t, uint32_t> wanted[] = {{0, 0}, {100, 50}, {kViewW, kViewH}, {kViewW + 1, kViewH + 1},
                                                    {1000, 700}, {2380, 1}};
    for (const auto& [w, h] : wanted) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        uint32_t width = w, height = h;
        // Both sizes go in as wishes and come back rounded up. A wish of 1000 x 700 becomes 1020 x
        // 704, which is 30 tiles by 32 row pairs; 0 x 0 becomes 408 x 330 because the view's 400 x
        // 310 is the floor. 2380 is already 70 tiles and stays.
        view.ShowSeaArea(&width, &height);
        EXPECT_EQ(view.GetTown(), kOpenSeaPlace);
        EXPECT_GE(width, std::max<uint32_t>(w, kViewW));
        EXPECT_GE(height, std::max<uint32_t>(h, kViewH));
        // Together with the lower bound and the remainder checks, this pins the result to the
        // smallest multiple that fits; one tile more would fail.
        EXPECT_LT(width, std::max<uint32_t>(w, kViewW) + 34);
        EXPECT_LT(height, std::max<uint32_t>(h, kViewH) + 22);
        EXPECT_EQ(width % 34, 0u);
        EXPECT_EQ(height % 22, 0u);
        EXPECT_EQ(uint32_t(view.GetMapWidth()) * 34, width);
        // Map height counts single rows, and two of them take 22 pixels: 330 pixels are 15 pairs,
        // or 30 rows.
        EXPECT_EQ(uint32_t(view.GetMapHeight()) / 2 * 22, height);
        EXPECT_EQ(view.GetMapHeight() % 2, 0);
    }
    // A town after the sea loads as any new place.
    view.ShowTown(0, false, false, true, false);
    EXPECT_EQ(view.GetTown(), 0);
    EXPECT_EQ(view.GetMapWidth(), 40);
}

TEST_F(ShowPlaceTest, ABattleHarbourMarksItsTownAndHidingTheViewSilencesTheBells) {
    view.ShowTown(1, false, false, true, false);
    view.ShowBattleHarbour(1);
    EXPECT_EQ(view.GetTown(), 1 | kBattleHarbourFlag);
    // The map number comes from town 1's layout, which is 6, and carries a flag of its own: 6 |
    // 0x80 is 134.
    EXPECT_EQ(view.GetTownMapNumber(view.GetTown()), 6u | 0x80u);
    view.SetVisible(false);
    EXPECT_FALSE(view.IsVisible());
    EXPECT_EQ(view.GetChurchStrokes(), 0);
    view.SetVisible(true);
    EXPECT_TRUE(view.IsVisible());
}

TEST_F(ShowPlaceTest, ASettlementShowsItsStandingBuildingsOnItsOwnGroundPlan) {
    // Templates of the settlement's kinds: the main building, a sound and a
    // burnt-out storehouse.
    for (uint16_t i : {3, 4, 5}) {
        auto* obj = new test::TestObject(nullptr, uint8_t(i == 3 ? CPirateNest::kMainBuilding
                                                              : i == 4 ? CPirateNest::kStore : CPirateNest::kRichStore));
        obj->data.index = i;
        obj->data.footprintLeft = obj->data.footprintRight = 1;
        obj->data.strips = {SpriteFrame{0, 0, 34, 22}};
        ASSERT_TRUE(view.GetObjects().Put(obj, i));
    }
    view.GetObjects().Finalize();
    TownMapData m;
    m.width = 40;
    m.height = 80;
    m.ground.assign(size_t(m.width) * m.height, 1);
    m.objects.assign(size_t(m.width) * m.height, 0);
    m.startCol = 20;
    m.startRow = 40;
    const std::vector<uint8_t> bytes = WriteTownFile(m);
    // The settlement is shown as place 253 but draws map 252, so this is the file that has to be
    // there before the first call.
    std::ofstream(dir.File("maps/252.map"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    CGameState state;
    state.world.AppendTown(0, 5, names);
    state.world.AppendTown(1, 6, names);
    CPirateNest& nest = state.ships.MakeNest(1);
    nest.site = 7;
    nest.size = 2; // layout 252, not the slot's map
    auto item = [&](uint8_t kind, uint8_t row, uint8_t col, uint8_t damage) {
        const uint16_t i = nest.AllocItem();
        nest.items[i].kind = kind;
        nest.items[i].row = row;
        nest.items[i].col = col;
        // The one field covers the whole range of damage: 0 is sound, 150 is damaged but standing,
        // and kDestroyed keeps the building off the map.
        nest.items[i].workLeft = damage;
    };
    item(CPirateNest::kMainBuilding, 10, 12, 0);
    item(CPirateNest::kStore, 14, 16, 150);
    item(CPirateNest::kRichStore, 18, 20, CPirateNest::kDestroyed);
    view.SetWorld(nullptr);
    view.SetGameState(&state);
    auto typeAt = [&](uint8_t row, uint8_t col) {
        // Index 0 means an empty cell, so it is never looked up; an empty cell and a missing
        // template both come out as -1.
        const uint16_t index = CellIndex(*view.CellAt(kLayerObjects, row, col));
        CStdObj* obj = index ? view.GetObjects().Get(index) : nullptr;
        return obj ? int(obj->GetType()) : -1;
    };

    // Never attacked: no ground plan yet, only the bare map.
    view.ShowBattleHarbour(253);
    EXPECT_EQ(view.GetTownMapNumber(view.GetTown()), 252u);
    EXPECT_EQ(typeAt(10, 12), -1);
    nest.grid = std::make_unique<CTownGrid>();
    // The same place is shown a second time, and the buildings must appear although only the
    // ground plan has changed since the first call.
    view.ShowBattleHarbour(253);
    EXPECT_EQ(typeAt(10, 12), CPirateNest::kMainBuilding);
    EXPECT_EQ(typeAt(14, 16), CPirateNest::kStore) << "a damaged storehouse still stands";
    EXPECT_EQ(typeAt(18, 20), -1) << "a destroyed one is not shown";
    // The state is local to this test and gone before TearDown resets the view, so the view must
    // let go of it here.
    view.SetGameState(nullptr);
}

// The local person steers a battle in the view; a town shown instead hands
// the battle back to the computer (command 150, automatic), and the view
// goes to the town rather than to the chart.
TEST_F(ShowPlaceTest, ATownShownInsteadOfASteeredBattleHandsItBack) {
    // The view sends through the program's session, and shows its game.
    CGameSession& session = TheSession();
    CGameState& state = session.MutableState();
    // The session outlives the test. The slot count is saved here and restored below, together
    // with deleting the battle.
    const int openSlots = state.battles.openSlots;
    state.battles.openSlots = 1;
    const uint8_t slot = state.battles.NewSeaBattle();
    ASSERT_NE(slot, CSeaBattleList::kNoBattle);
    CSeaBattle& battle = *state.battles.Battle(slot);
    battle.participantCount = 1;
    battle.participantMerchant[0] = static_cast<uint16_t>(state.seat.localMerchant);
    // Zero means the participant steers by hand; the command expected below carries 1 to turn that
    // round.
    battle.automatic[0] = 0;
    state.battles.shownBattle = slot;
    view.SetGameState(&state);
    // Earlier commands are dropped so that the counts below show only what the view sends.
    session.outgoing.Reset();

    uint32_t width = kViewW, height = kViewH;
    view.ShowSeaArea(&width, &height);
    EXPECT_EQ(session.outgoing.Count(), 0) << "the battle's own sea keeps it";
    view.ShowTown(0, false, false, true, false);
    ASSERT_EQ(session.outgoing.Count(), 1);
    const CGameCommand sent = session.outgoing[0];
    EXPECT_EQ(sent.id, kBattleDecision);
    EXPECT_EQ(sent.a1, slot);
    EXPECT_EQ(sent.a2, static_cast<int32_t>(state.seat.localMerchant));
    EXPECT_EQ(sent.a3, 1) << "the computer steers again";
    EXPECT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);
    EXPECT_EQ(view.GetTown(), 0);

    session.outgoing.Reset();
    state.battles.DeleteBattle(slot);
    state.battles.openSlots = openSlots;
    view.SetGameState(nullptr);
}

} // namespace
} // namespace velmora
