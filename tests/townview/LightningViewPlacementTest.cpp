// Building placement: a confirmed preview sends the build order with the
// tile and the building's facing in single bytes, and nothing for a refused
// tile or one a byte cannot name; the preview list is replaced whole.
#include "townview/LightningView.h"

#include "ui/Session.h"
#include "kit/GraphicsLibrary.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectKit.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

// The tests place an object with SetPlacement, confirm it with ConfirmPlacement and read the order
// back from the session's outgoing list. Town 5 and local merchant 3 from SetUp end up in that
// order, so the expected numbers depend on them. The outgoing list and the warehouse look table
// are global, so they are put back in TearDown as well.
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        TheSession().outgoing.SetCount(0);
        state.seat.localMerchant = 3;
        view.SetGameState(&state);
        view.SetTown(5);
        // A warehouse facing 224 and a plain piece of scenery.
        CLagerhaus::Look(1).type = 102;
        auto* store = new CLagerhaus();
        store->SetLookIndex(1);
        ASSERT_TRUE(view.GetObjects().Put(store, 2));
        ASSERT_TRUE(view.GetObjects().Put(new test::TestObject(nullptr, 12), 3));
    }
    void TearDown() override {
        view.Reset();
        CLagerhaus::Look(1).type = 0;
        TheSession().outgoing.SetCount(0);
    }
    CGameState state;
    CLightningView view;
};

TEST_F(PlacementTest, AConfirmedPlacementSendsTheOrderInBytes) {
    struct Case {
        const char* what;
        uint16_t object;
        IsoTile rel;
        bool allowed;
        // The first value packs row, column, town and merchant from the high byte down, so tile
        // {7, 9} in town 5 for merchant 3 is 0x09070503. The second holds the type in its low byte
        // and the facing above it: 102 is 0x66 and 224 is 0xE0, giving 0xE066.
        std::optional<CGameCommand> sent;
    } cases[] = {
        {"a warehouse and its facing", 2, {7, 9}, true, CGameCommand(kOrderBuildingByType, 0x09070503, 0xE066)},
        {"scenery has no facing", 3, {255, 255}, true, CGameCommand(kOrderBuildingByType, int32_t(0xFFFF0503), 12)},
        {"a refused tile", 2, {7, 9}, false, std::nullopt},
        {"a column a byte cannot name", 2, {256, 9}, true, std::nullopt},
        {"a row a byte cannot name", 2, {7, 256}, true, std::nullopt},
        {"a tile left of the map", 2, {-1, 9}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheSession().outgoing.SetCount(0);
        view.SetPlacement(c.object, c.rel, c.allowed);
        view.ConfirmPlacement();
        const size_t sent = size_t(TheSession().outgoing.Count());
        ASSERT_EQ(sent, c.sent ? 1u : 0u);
        // A refused case leaves the list empty, so there is no entry 0 to read.
        if (!c.sent) continue;
        const CGameCommand got = TheSession().outgoing[0];
        EXPECT_EQ(got.id, c.sent->id);
        EXPECT_EQ(uint32_t(got.a1), uint32_t(c.sent->a1));
        EXPECT_EQ(got.a2, c.sent->a2);
        EXPECT_EQ(got.a3, 0);
        EXPECT_EQ(got.a4, 0);
    }
}

TEST_F(PlacementTest, ANewPreviewListReplacesTheOldAndAnEmptyOneClears) {
    view.SetPreviewObjects({{4, 5, 2}, {4, 7, 3}});
    ASSERT_EQ(view.GetPreviewObjects().size(), 2u);
    // Going from two entries to one tells replacing from appending, which would give three.
    view.SetPreviewObjects({{1, 1, 3}});
    ASSERT_EQ(view.GetPreviewObjects().size(), 1u);
    EXPECT_EQ(view.GetPreviewObjects()[0].object, 3);
    view.SetPreviewObjects({});
    EXPECT_TRUE(view.GetPreviewObjects().empty());
}

} // namespace
} // namespace velmora
