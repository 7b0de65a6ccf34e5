// Command 191 carries a merchant's ship groups between the machines; the
// merchant's world-reading operations.

#include <gtest/gtest.h>

#include <vector>

#include "world/TownTable.h"
#include "WorldFixture.h"
#include "rules/GameCommand.h"
#include "rules/MerchantCommands.h"
#include "session/ShipGroups.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "kit/TestSession.h"
#include "session/SaveBlocks.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks that a merchant's ship group survives being cut into command packets and rebuilt, that
// bad packets leave the groups alone, and that a merchant's lookups and a town's names follow the
// world. The fixture gives merchants 1 and 2 ships with known indices and empties the session's
// outgoing queue. A test then sends a group or builds a packet by hand, executes it through the
// command table and reads the group back from the merchant. World, ships and session are shared
// between tests, which is why they are cleared around each one.
class MerchantCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 3);
        TestState().ships.Clear();
        // Ships 0..9 belong to merchant 1, ship 10 to merchant 2.
        for (int i = 0; i < 11; ++i) {
            uint16_t index = 0xFFFF;
            // The tests name ships by number, so they rely on a cleared ship table handing out the
            // indices 0 to 10 in order.
            CShip* s = TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, 1, ShipKind::InPort);
            ASSERT_NE(s, nullptr);
            s->owner = i < 10 ? 1 : 2;
            s->town = 1;
        }
        // Packets left by an earlier test would otherwise be counted by Sent, which reads the
        // queue without emptying it.
        TestSession().outgoing.FreeChain();
        TestSession().outgoing.SetCount(0);
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    static std::vector<uint16_t> Group(uint16_t merchant, int group, bool* flag = nullptr) {
        auto g = TestState().world.GetMerchant(merchant)->GetShipGroup(group, flag);
        return {g.begin(), g.end()};
    }

    // The packets the session queued for the other machines.
    static std::vector<CGameCommand> Sent() {
        std::vector<CGameCommand> out;
        for (int i = 0; i < TestSession().outgoing.Count(); ++i) out.push_back(TestSession().outgoing[i]);
        return out;
    }

    SessionReset session;
    CCommandTable table;
};

TEST_F(MerchantCommands, AGroupOfTenTravelsAsTwoPacketsAndIsRebuilt) {
    InstallGameCommandHandlers(table);
    ASSERT_TRUE(table.HasHandler(kSetShipGroup));
    std::vector<uint16_t> ships = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TestSession().localMerchant = 1;
    SendShipGroup(TestSession(), 1, 4, ships, true);
    // Nothing changes before the command runs, on the sender's machine too.
    EXPECT_TRUE(Group(1, 4).empty());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);

    // Every machine, the sender's and another, rebuilds the group from its
    // two pieces; ship 10 is merchant 2's and was dropped before sending.
    for (uint32_t machine : {1u, 0u}) {
        SCOPED_TRACE(machine);
        TestSession().localMerchant = machine;
        // Emptying the group and its flag first keeps the second pass from succeeding on what the
        // first one left.
        TestState().world.GetMerchant(1)->SetShipGroup(TestState().world, TestState().ships, 4, {}, false);
        for (CGameCommand c : sent) table.Execute(TestState(), c);
        bool flag = false;
        std::vector<uint16_t> rebuilt = Group(1, 4, &flag);
        EXPECT_TRUE(flag);
        // Sent in two pieces, the ships come back last first, so a caller must not count on the
        // order he gave. The single packet in the next test keeps its order.
        std::vector<uint16_t> expected = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        EXPECT_EQ(rebuilt, expected);
    }
}

TEST_F(MerchantCommands, BadOrForeignPacketsChangeNothing) {
    InstallGameCommandHandlers(table);
    TestSession().localMerchant = 0;
    auto packet = [](uint8_t merchantByte, uint8_t groupByte, std::vector<uint16_t> ships, int32_t sender = 0) {
        cmd::SetShipGroup piece{.merchantByte = merchantByte, .groupByte = groupByte};
        // Unused slots get 0xFFFF, the mark for no ship; a 0 there would name ship 0, which
        // merchant 1 really owns.
        for (size_t i = 0; i < piece.ships.size(); ++i) piece.ships[i] = i < ships.size() ? ships[i] : 0xFFFF;
        CGameCommand c = ToCommand(piece);
        c.sender = sender;
        return c;
    };
    // The low bits of the first byte name the merchant: 0x81 is merchant 1, and 0x85 is merchant
    // 5, where only 0 to 2 exist.
    const struct {
        const char* what;
        CGameCommand cmd;
    } cases[] = {
        {"group beyond 10", packet(0x81, 11, {1, 2})},
        {"group 127", packet(0x81, 0x7F, {1, 2})},
        {"merchant beyond the count", packet(0x85, 1, {1, 2})},
        {"a client acting for another", packet(0x81, 1, {1, 2}, 3)},
    };
    for (auto c : cases) {
        CGameCommand cmd = c.cmd;
        table.Execute(TestState(), cmd);
        for (uint16_t m = 0; m < 3; ++m)
            for (int g = 0; g < CMerchant::kShipGroups; ++g) EXPECT_TRUE(Group(m, g).empty()) << c.what;
    }
    // Leading valid ships only; ships of other owners are dropped.
    CGameCommand ok = packet(0x81, 2, {3, 10, 5, 0xFFFF, 6});
    table.Execute(TestState(), ok);
    // 3 is kept, 10 belongs to merchant 2 and is dropped, 5 is kept, and 0xFFFF ends the list
    // before 6 is reached.
    EXPECT_EQ(Group(1, 2), (std::vector<uint16_t>{3, 5}));
}

TEST_F(MerchantCommands, WorldFormsReadTownsOfficesAndShips) {
    CMerchant* m = TestState().world.GetMerchant(1);
    EXPECT_EQ(m->GetIndex(TestState().world), 1);
    EXPECT_TRUE(m->OwnsShip(TestState().world, TestState().ships, 3));
    EXPECT_FALSE(m->OwnsShip(TestState().world, TestState().ships, 10));
    EXPECT_FALSE(m->OwnsShip(TestState().world, TestState().ships, 999));
    // Home town 1; an office in town 2; ships link from firstShip.
    TestState().world.FindKontor(1, 2, true);
    // Only ships linked from here count for the mask, so the fleet is cut down to ship 0.
    m->firstShip = 0;
    TestState().ships.GetShip(0)->town = 0;
    TestState().ships.GetShip(0)->nextOfOwner = 0xFFFF;
    // Bit 0 comes from the ship in town 0, bit 1 from the home town and bit 2 from the office.
    // Once the ship is at sea, bit 0 goes.
    EXPECT_EQ(m->GetPresenceMask(TestState().world, TestState().ships), 0b111u);
    TestState().ships.GetShip(0)->state = kShipAtSea;
    EXPECT_EQ(m->GetPresenceMask(TestState().world, TestState().ships), 0b110u);

    TestState().world.GetTown(2)->citizens[3] = 30;
    EXPECT_EQ(m->GetHireableSailors(TestState().world, 2), 29);
    EXPECT_EQ(m->GetHireableSailors(TestState().world, 3), 0); // not a town in play
    m->TakeTavernSailors(TestState().world, 2, 45);
    EXPECT_EQ(m->tavernSailors[2], 5);
    m->RefreshTavernSailors(TestState().world);
    // The refresh starts from the 5 left above, and the integer division cuts 15 / 4 to 3.
    EXPECT_EQ(m->tavernSailors[2], 8); // 5 + 15 / 4
}

} // namespace

namespace {

TEST(WorldNames, TownsTakeTheNamesOfTheirTableEntries) {
    velmora::test::SessionReset session;
    TestState().names.Clear();
    TestState().names.SetTownName(5, "Visby");
    TestState().world.Clear(1250 * kTicksPerYear);
    // Towns are numbered in the order they are appended, not by table entry: entry 2 becomes town
    // 0 and entry 5 town 1.
    TestState().world.AppendTown(2, 0, TestState().names);
    TestState().world.AppendTown(5, 0, TestState().names);
    EXPECT_EQ(TestState().names.GetTownName(1), "Visby");
    EXPECT_EQ(TestState().names.FindTownOfEntry(5), 1);
    ByteWriter w;
    TestState().world.Save(w);
    // Ties town 1 to entry 2, which has no name here, so that "Visby" can come back only through
    // the load.
    TestState().names.AssignTownName(1, 2);
    ByteReader r(w.Data());
    // The world block of a save gives each town its names again.
    ASSERT_TRUE(SaveBlocks()[0].load(TestState(), r, kSaveVersion, nullptr));
    EXPECT_EQ(TestState().names.GetTownName(1), "Visby");
    TestState().world.Clear(0);
    TestState().names.Clear();
}

} // namespace
