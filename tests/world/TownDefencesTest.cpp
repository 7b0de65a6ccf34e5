// A town's walls and guns as the town record counts them, its shipyard and
// own workshops in a new game, and the town array growing under its towns.
#include "world/Kontor.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include "sim/GameView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// Takes an item from the town, fills it and puts it at the front of the list whose head index is
// passed in. The old head is stored in the item's link before head is overwritten; the other order
// would make the item point to itself. The pointer is fetched after the allocation, which can
// change the size of the building array. Kind comes before owner here but after it in
// CTownBuilding.
uint16_t Push(CTown& t, uint16_t& head, uint8_t kind, uint8_t owner, uint8_t row = 3, uint8_t col = 3) {
    const uint16_t i = t.AllocBuildingItem();
    CTownBuilding& b = *t.GetBuilding(i);
    b = CTownBuilding{row, col, owner, kind, head, 0, 0};
    head = i;
    return i;
}

// A small ground with the four ring anchors inside it.
CTown TownWithAnchors() {
    CTown t;
    t.grid.Resize(20, 20);
    // The anchors land on rows 2 to 5 of column 4. A set anchor means its ring still waits to be
    // laid out, a default GridPoint that it has been, so the wall stage cases clear anchors from 0
    // upwards.
    for (int a = 0; a < 4; ++a) t.grid.points[a] = GridPoint{static_cast<uint8_t>(2 + a), 4};
    return t;
}

struct PlacedObject {
    uint8_t row, col, type;
    int32_t first, second;
};

// Keeps the placement calls in the order they arrive, without the town index. ShowsTown answers
// true for any town, so code that asks first goes on to place its objects.
class RecordingView : public IGameView {
public:
    bool ShowsTown(uint8_t) const override { return true; }
    void PlaceTownObject(uint8_t, uint8_t row, uint8_t col, uint8_t type, int32_t first, int32_t second) override {
        placed.push_back({row, col, type, first, second});
    }
    std::vector<PlacedObject> placed;
};

} // namespace

TEST(TownWalls, WallStageFollowsTheRingsLaidOut) {
    struct Case {
        const char* what;
        int anchorsCleared;    // anchors 0..n-1 laid out
        // Owner bytes count down by ring: 254 is a piece of ring 1, 253 one of ring 2.
        int planOwner;         // owner of the first planned piece; -1 no plan
        bool ringOneStands;    // a ring-1 piece in the defence list
        uint8_t stage;
    } cases[] = {
        {"ground waiting for ring 0", 0, -1, false, 255},
        {"ring 0 standing, or a ground without anchor 0", 1, -1, false, 0},
        {"ring 1 laid out", 2, -1, false, 1},
        {"ring 2 laid out", 3, -1, false, 2},
        {"ring 1 planned", 1, 254, false, 0},
        {"ring 2 planned around ring 1", 2, 253, true, 1},
        {"ring 2 planned, ring 1 gone", 2, 253, false, 0},
    };
    // The stage is the number of cleared anchors less one, so none cleared gives 255, which is -1
    // in a byte. A planned ring 2 lowers it if ring 1 has no standing piece: two cleared anchors
    // give 1 with an owner 254 piece and 0 without.
    for (const Case& c : cases) {
        CTown t = TownWithAnchors();
        for (int a = 0; a < c.anchorsCleared; ++a) t.grid.points[a] = GridPoint{};
        if (c.planOwner >= 0) Push(t, t.wallPlanHead, kKindWallPiece, static_cast<uint8_t>(c.planOwner));
        // A piece stands in every case, so the first case also shows that a standing wall gives no
        // stage by itself.
        Push(t, t.defenceHead, kKindWallPiece, c.ringOneStands ? 254 : 255);
        EXPECT_EQ(t.GetWallStage(), c.stage) << c.what;
    }
    EXPECT_EQ(CTown().GetWallStage(), 255) << "a town on no ground";
}

TEST(TownWalls, FinishedWallsAndTheRecountAgree) {
    RecordingView view;
    IGameView* old = SetGameView(&view);
    CTown t = TownWithAnchors();
    t.index = 0;
    t.AddFinishedWallPiece(5, 6, 97);
    t.AddFinishedWallPiece(5, 8, 32);
    t.AddFinishedGate(6, 10, 56, 224);
    // The view is a local, and a failing ASSERT leaves the function at once, so the old view goes
    // back before the first check.
    SetGameView(old);
    // A base of one, one for each wall piece and three for the gate: 6.
    EXPECT_EQ(t.wallStrength, 1 + 1 + 1 + 3);
    ASSERT_EQ(view.placed.size(), 3u);
    EXPECT_EQ(view.placed[0].type, 46);
    EXPECT_EQ(view.placed[0].first, 97);
    EXPECT_EQ(view.placed[2].type, 47);
    // The gate's 224 sits in the high word, over a low word of 0xFFFF.
    EXPECT_EQ(view.placed[2].first, (224 << 16) + 0xFFFF);
    const CTownBuilding& gate = *t.GetBuilding(t.defenceHead);
    EXPECT_EQ(gate.kind, 56);
    EXPECT_EQ(gate.workLeft, 0);
    EXPECT_EQ(gate.owner, kTownOwner);

    // Guns and gate works on the walls; an office's businesses in and
    // outside the walls.
    for (uint8_t kind : {48, 49, 50, 51, 52, 21, 5}) Push(t, t.defenceHead, kind, 255);
    CWorld world;
    world.Clear(1000);
    CNameLists names;
    const uint8_t town = world.AppendTown(0, 0, names);
    world.AddMerchant(town, 1, 0, 0);
    CKontor* office = world.FindKontor(0, town, true);
    ASSERT_NE(office, nullptr);
    // The town under test stands outside the world and borrows this office list. firstBuilding is
    // an index into a town's own building array, so the office's items are allocated in t, the
    // town that is recounted.
    t.firstKontor = world.GetTown(town)->firstKontor;
    t.grid.SetCell(1, 1, 0x80 | 0x20);
    Push(t, office->firstBuilding, 6, 0, 1, 1);  // inside the walls
    Push(t, office->firstBuilding, 9, 0, 12, 12); // outside
    Push(t, office->firstBuilding, 5, 0, 1, 1);  // fishermen count for nothing
    t.RecountDefences(world);
    // The two pieces and the gate gave 6 with the base; the seven items pushed since bring it to
    // 10.
    EXPECT_EQ(t.wallStrength, 1 + 1 + 3 + 1 + 1 + 3);
    EXPECT_EQ(t.guns, 4);
    EXPECT_EQ(t.businessesTotal, 1 + 2);
    EXPECT_EQ(t.businessesInside, 1 + 1);

    CTown bare;
    // A stale 9 shows that the recount starts afresh and does not add to the old value.
    bare.wallStrength = 9;
    bare.RecountDefences(world);
    EXPECT_EQ(bare.wallStrength, 1) << "no walls still count one";
}

TEST(TownSetup, ShipyardByStartYear) {
    struct Case {
        uint16_t year;
        uint32_t experience;
        std::array<uint8_t, 4> levels;
    } cases[] = {
        {0, 0, {0, 0, 0, 0xFF}},
        {1345, 0, {0, 0, 0, 0xFF}},
        {1380, 840000, {2, 1, 1, 0}},
        {1450, 1400000, {2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        CTown t;
        // The filler shows that all eight bytes are written, including the last four, which must
        // become zero.
        t.shipyardBytes.fill(0x55);
        t.SetupShipyard(c.year);
        EXPECT_EQ(t.shipyardQuality, c.experience) << c.year;
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(t.shipyardBytes[k], c.levels[k]) << c.year << " class " << k;
            EXPECT_EQ(t.shipyardBytes[k + 4], 0);
        }
    }
}

TEST(TownSetup, OwnWorkshopsShareTheWorldsDemand) {
    struct Case {
        uint8_t trade;
        uint32_t towns;
        int output; // -1: no workshop
    } cases[] = {
        {4, 24, 50}, {16, 24, 125}, {13, 24, 175}, {7, 24, 25},
        {4, 5, 200},  // fewer than six towns: one share
        {4, 0, 200}, {3, 24, -1}, {21, 24, -1},
    };
    // With 24 towns trade 4 makes 50, a quarter of its single share of 200, which fits 24 / 6 = 4
    // shares. No towns at all still gives one share, not a division by zero.
    for (const Case& c : cases) {
        CTown t;
        t.index = 7;
        t.AddTownWorkshop(c.trade, c.towns);
        if (c.output < 0) {
            EXPECT_TRUE(t.workshops.empty()) << int(c.trade);
            continue;
        }
        ASSERT_EQ(t.workshops.size(), 1u);
        EXPECT_EQ(t.workshops[0].capacity, c.output) << int(c.trade) << " in " << c.towns;
        EXPECT_EQ(t.workshops[0].type, c.trade);
        EXPECT_EQ(t.workshops[0].town, 7);
    }
    CTown t;
    t.AddTownWorkshop(4, 24);
    t.AddTownWorkshop(16, 24);
    EXPECT_EQ(t.workshops.front().type, 16) << "the newest heads the list";
}

TEST(TownSetup, GrowingTheTownArrayKeepsTheTowns) {
    CWorld world;
    world.Clear(1000);
    CNameLists names;
    world.AppendTown(3, 1, names);
    world.AppendTown(4, 2, names);
    world.SetTownDistance(0, 1, 17);
    world.GetTown(1)->stock[5] = 1234;
    // Gives the town a building array of its own, which has to survive the growth along with the
    // plain fields.
    world.GetTown(1)->AllocBuildingItem();
    world.GrowTowns(5);
    ASSERT_EQ(world.GetTownCount(), 5u);
    EXPECT_EQ(world.GetTown(1)->stock[5], 1234);
    EXPECT_EQ(world.GetTown(1)->tableId, 4);
    EXPECT_EQ(world.GetTown(1)->Capacity(), 128);
    EXPECT_EQ(world.GetTownDistance(1, 0), 17);
    for (uint32_t i = 2; i < 5; ++i) {
        EXPECT_EQ(world.GetTown(i)->index, static_cast<uint8_t>(i));
        EXPECT_EQ(world.GetTownGuard(i)->town, static_cast<uint8_t>(i));
        EXPECT_EQ(world.GetTownDistance(i, 0), 255);
        EXPECT_EQ(world.GetTownDistance(i, i), 0);
    }
    world.GrowTowns(3);
    world.GrowTowns(kMaxTowns + 1);
    EXPECT_EQ(world.GetTownCount(), 5u) << "never shrinks, never past the limit";

    CTown from;
    from.index = 9;
    from.AllocBuildingItem();
    CTown to;
    // The building array changes hands: the source ends with no capacity and index 0, so the two
    // towns never share it.
    from.MoveTo(to);
    EXPECT_EQ(to.index, 9);
    EXPECT_EQ(to.Capacity(), 128);
    EXPECT_EQ(from.Capacity(), 0);
    EXPECT_EQ(from.index, 0);
}
