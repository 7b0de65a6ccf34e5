// The ship manager's save block: round trips, paths stored or rebuilt, old
// formats, and damaged blocks refused without touching the running game.

#include "world/TownTable.h"
#include "SeaWorld.h"

#include "common/ByteStream.h"
#include "common/Hash.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

class ShipSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        TestState().navigator.BuildTownRoutes(sea.world, sea.state.townTable);
        merchant = sea.AddMerchant(true, 0);
        world.tick = 777;
    }

    // A small fleet covering the record kinds: ships in port, at sea on a
    // town route and on a free point, a convoy, a held and a free record,
    // persons and a hazard.
    void BuildFleet() {
        CShipManager& sm = TestState().ships;
        uint16_t a, b, c, d;
        CShip& sa = *sm.AllocShip(TestState().world, TestState().townTable, &a, 0, ShipKind::InPort);
        sa.capacity = 40000;
        sa.maxHull = sa.hull = 10000;
        sa.captain = sm.AllocCaptain(TestState().world, false);
        sa.cargo[3] = 600;
        sa.avgPrice[3] = 2.75f;
        std::snprintf(sa.name, sizeof sa.name, "Santa Clara");
        sa.weapons[0] = 4;
        sea.AddToFleet(merchant, a);

        CShip& sb = *sm.AllocShip(TestState().world, TestState().townTable, &b, 0, ShipKind::InPort);
        sb.capacity = 60000;
        sb.maxHull = sb.hull = 20000;
        sm.RemoveFromPortList(b);
        sb.destTown = 1;
        sb.SetOut(TestState().world, TestState().townTable, TestState().navigator); // the shared route 0 -> 1
        sb.state = kShipAtSea;
        sb.town = 255;
        sm.ReturnToSea(b);
        sea.AddToFleet(merchant, b);

        CShip& sc = *sm.AllocShip(TestState().world, TestState().townTable, &c, 1, ShipKind::InPort);
        sc.capacity = 40000;
        sc.maxHull = sc.hull = 10000;
        sm.RemoveFromPortList(c);
        sc.PlanRoute(RunningSea(), 255, 250, 120, c); // a free point: stored with the ship
        sc.state = kShipAtSea;
        sm.ReturnToSea(c);

        CShip& sd = *sm.AllocShip(TestState().world, TestState().townTable, &d, 1, ShipKind::InPort);
        sd.capacity = 40000;
        sd.maxHull = sd.hull = 10000;
        sm.RemoveFromPortList(d);
        sm.NewConvoy(sm.convoyList, d);

        uint16_t held;
        sm.AllocShip(TestState().world, TestState().townTable, &held, 0, ShipKind::InPort);
        sm.HoldShip(held);
        sm.DeleteShip(TestState().world, TestState().seat.localMerchant, held);
        sm.hazards[3] = {5, 100, 300, 200, 2, 7};
        for (uint16_t i = 0; i < sm.ShipCount(); ++i) sm.GetShip(i)->RecountCargo();
    }

    std::vector<uint8_t> SaveBytes() const {
        ByteWriter w;
        TestState().ships.Save(TestState().world, w);
        return w.Take();
    }

    SeaWorld sea;
    CWorld& world = sea.world;
    uint16_t merchant = 0;
};

TEST_F(ShipSaveTest, SaveLoadSaveGivesTheSameBytes) {
    BuildFleet();
    const std::vector<uint8_t> first = SaveBytes();
    EXPECT_EQ(first.size(), TestState().ships.GetSaveSize(TestState().world));
    // Recorded from a run: the image's bytes as the format lays them out.
    EXPECT_EQ(HashBytes(first), 0x6bec71a86ab58a27ull);
    const SeaRoutePtr sharedBefore = TestState().ships.GetShip(1)->path;
    ASSERT_TRUE(sharedBefore);
    EXPECT_EQ(TestState().ships.GetShip(1)->ownPath, 0);

    TestState().ships.Clear();
    sea.Merchant(merchant).shipCount = 0;
    ByteReader r(first);
    std::string error;
    ASSERT_TRUE(TestState().ships.Load(TestState().world, TestState().townTable, TestState().navigator, r, &error)) << error;
    EXPECT_TRUE(r.AtEnd());
    // The merchant's two ships are counted from his fleet list.
    EXPECT_EQ(sea.Merchant(merchant).shipCount, 2);
    // The hazard's redraw countdown is not kept.
    EXPECT_EQ(TestState().ships.hazards[3].redraw, 0);
    TestState().ships.hazards[3].redraw = 7;
    const std::vector<uint8_t> second = SaveBytes();
    EXPECT_EQ(HashBytes(first), HashBytes(second));
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "at byte " << i;

    const CShip& a = *TestState().ships.GetShip(0);
    EXPECT_STREQ(a.name, "Santa Clara");
    EXPECT_FLOAT_EQ(a.avgPrice[3], 2.75f);
    EXPECT_EQ(a.strength, 30); // derived values recounted
    // The town route came back from the navigator, the free one from the file.
    const CShip& b = *TestState().ships.GetShip(1);
    EXPECT_EQ(b.path, TestState().navigator.TownRoute(0, 1));
    EXPECT_EQ(b.ownPath, 0);
    const CShip& c = *TestState().ships.GetShip(2);
    EXPECT_EQ(c.ownPath, 1);
    EXPECT_EQ(c.path->points.back(), (ChartPoint{250, 120}));
}

// The screens clear the ships' and convoys' change marks every frame, so
// their value depends on how many frames this machine drew: a save must not
// depend on it, and a load must not bring old marks back.
TEST_F(ShipSaveTest, ChangeMarksAreNotSaved) {
    BuildFleet();
    CShipManager& sm = TestState().ships;
    ASSERT_GT(sm.ConvoyCount(), 0);
    sm.GetShip(0)->changeFlags = kShipChangedCargo | kShipChangedName;
    sm.GetConvoy(0)->changeFlags = kConvoyChangedMembers;
    const std::vector<uint8_t> marked = SaveBytes();
    sm.ResetChangeFlags();
    const std::vector<uint8_t> cleared = SaveBytes();
    ASSERT_EQ(marked.size(), cleared.size());
    for (size_t i = 0; i < marked.size(); ++i) ASSERT_EQ(marked[i], cleared[i]) << "at byte " << i;

    // Written as 0 and not read back: loaded records keep a fresh record's
    // marks, whatever stands in the file's slots.
    sm.Clear();
    sea.Merchant(merchant).shipCount = 0;
    ByteReader r(marked);
    std::string error;
    ASSERT_TRUE(sm.Load(TestState().world, TestState().townTable, TestState().navigator, r, &error)) << error;
    EXPECT_EQ(sm.GetShip(0)->changeFlags, CShip{}.changeFlags);
    EXPECT_EQ(sm.GetConvoy(0)->changeFlags, CConvoy{}.changeFlags);
}

TEST_F(ShipSaveTest, OldFormatsRenumberStates) {
    // A format-111 block: no persons, two used ships in states 10 and 11,
    // each with the older 282-byte hold and trade; no convoys.
    ByteWriter w;
    w.U16(111);
    for (uint16_t v : {0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 150, 0, 2, 0, 0xFFFF, 3600, 4900, 60, 0}) w.U16(v);
    for (uint16_t state : {10, 11}) {
        w.U16(state);
        w.Zeros(84);
        w.Zeros(282);
    }
    w.Zeros(192);
    w.Zeros(5);
    ByteReader r(w.Data());
    std::string error;
    ASSERT_TRUE(TestState().ships.Load(TestState().world, TestState().townTable, TestState().navigator, r, &error)) << error;
    EXPECT_EQ(TestState().ships.GetShip(0)->state, 12);
    EXPECT_EQ(TestState().ships.GetShip(1)->state, 13);
    EXPECT_EQ(TestState().ships.GetShip(0)->pirateHome, 255);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(ShipSaveTest, DamagedBlocksAreRefusedAndChangeNothing) {
    BuildFleet();
    const std::vector<uint8_t> good = SaveBytes();
    auto tryLoad = [&](std::vector<uint8_t> bytes, const char* expectWord) {
        ByteReader r(bytes);
        std::string error;
        EXPECT_FALSE(TestState().ships.Load(TestState().world, TestState().townTable, TestState().navigator, r, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(expectWord), std::string::npos) << expectWord << ": " << error;
        EXPECT_EQ(SaveBytes(), good) << "running records changed";
    };
    // Cut short anywhere.
    for (size_t cut : {size_t{10}, good.size() / 2, good.size() - 1})
        tryLoad(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), "");
    // A newer format says so.
    std::vector<uint8_t> newer = good;
    newer[0] = 200;
    tryLoad(newer, "newer");
    // A ship count far beyond the block.
    std::vector<uint8_t> huge = good;
    huge[20] = 0xFF;
    huge[21] = 0xFF;
    tryLoad(huge, "exceed");
    // The port list running in a circle: ship 0's `next` names itself.
    std::vector<uint8_t> loop = good;
    const size_t ship0 = 34 + 16 * TestState().ships.PersonCount();
    loop[8] = 0;
    loop[9] = 0;                          // port list head = 0
    loop[ship0 + 2 + 16] = 0;             // offset 16 after the state: next
    loop[ship0 + 2 + 17] = 0;
    tryLoad(loop, "lists");
    // A pirate settlement's marker with no record after it.
    std::vector<uint8_t> nest = good;
    nest.at(nest.size() - 5) = 127;
    tryLoad(nest, "settlement");
}

// The record sizes each format gives: the loader's bounds and the older
// layouts rest on them.
TEST(ShipRecordSizes, EachFormatsLayout) {
    struct Case {
        uint32_t version;
        size_t person, convoy, freeShip, usedShip;
    } cases[] = {
        {98, 20, 44, 4, 368},
        {114, 20, 44, 4, 368},
        {115, 20, 58, 4, 368},
        {120, 16, 58, 4, 368},
        {121, 16, 58, 4, 372},
        {131, 16, 58, 5, 372},
    };
    CShip used;
    used.state = kShipAtSea;
    CShip unused;
    for (const Case& c : cases) {
        EXPECT_EQ(FieldsSize(CCaptain{}, c.version), c.person) << c.version;
        EXPECT_EQ(FieldsSize(CConvoy{}, c.version), c.convoy) << c.version;
        SizeArchive freeSize(c.version), usedSize(c.version);
        SavedPath none;
        unused.ReadWrite(freeSize, none);
        used.ReadWrite(usedSize, none);
        EXPECT_EQ(freeSize.size, c.freeShip) << c.version;
        EXPECT_EQ(usedSize.size, c.usedShip) << c.version;
    }
}

TEST_F(ShipSaveTest, ContactsToShipsNoLongerAtSeaAreDropped) {
    BuildFleet();
    CShip& b = *TestState().ships.GetShip(1);
    b.contacts[0] = 0; // a ship in port
    b.contacts[1] = 2; // a ship at sea
    const std::vector<uint8_t> bytes = SaveBytes();
    ByteReader r(bytes);
    ASSERT_TRUE(TestState().ships.Load(TestState().world, TestState().townTable, TestState().navigator, r));
    EXPECT_EQ(TestState().ships.GetShip(1)->contacts[0], 0xFFFF);
    EXPECT_EQ(TestState().ships.GetShip(1)->contacts[1], 2);
}

} // namespace
