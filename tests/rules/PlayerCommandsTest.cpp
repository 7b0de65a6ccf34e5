// The players' own merchants (167, 169) and the names they typed (170, 171,
// 182).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDecide.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/WorldFixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kTowns = 3;
// With 3 towns and 15 merchants, the next merchant takes user-name slot 0.
constexpr int kMerchantsBefore = kTowns + 12;

CGameCommand Create(int32_t slot, uint8_t plainOnly, uint8_t home, uint8_t money, uint8_t ships, uint8_t male = 1,
                    uint8_t birthDay = 40, uint16_t draw = 0x1234, uint8_t factor = 1) {
    return CGameCommand(kCreatePlayerMerchant, slot, CGameCommand::Pack8(plainOnly, home, money, ships),
                        CGameCommand::Pack16(static_cast<uint16_t>(male | (birthDay << 8)), draw), factor);
}

CGameCommand NamePiece(int32_t id, uint16_t merchant, const std::string& piece) {
    CGameCommand cmd(id, merchant);
    cmd.SetTextPiece(8, piece, 12);
    return cmd;
}

class PlayerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, kTowns, kMerchantsBefore);
        TestState().ships.Clear();
        TestState().events.Clear();
        TestState().slotMerchant.fill(kNoSlotMerchant);
        TestState().outbox.clear();
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().events.Clear();
        TestState().world.Clear(0);
        TestState().slotMerchant.fill(kNoSlotMerchant);
        TestState().outbox.clear();
    }
    static void Run(const CGameCommand& cmd, int32_t sender = kHostSlot) {
        CGameCommand sent = cmd;
        sent.sender = sender;
        ExecuteCommand(TestState(), sent);
    }
    // The merchant's ships from the head of his list.
    static std::vector<const CShip*> ShipsOf(uint16_t merchant) {
        std::vector<const CShip*> out;
        for (uint16_t s = TestState().world.GetMerchant(merchant)->firstShip; s != 0xFFFF && out.size() < 16;) {
            const CShip* ship = TestState().ships.GetShip(s);
            out.push_back(ship);
            s = ship->nextOfOwner;
        }
        return out;
    }

    SessionReset session;
};

TEST_F(PlayerCommands, AMerchantWithHisMoneyOfficeAndShipsInHisHomeTown) {
    struct Case {
        uint8_t plainOnly, home, money;
        uint8_t expectedHome;
        int32_t cash;
        uint8_t classes[3]; // from the head of his list: the last built first
    } cases[] = {
        {0, 1, 0, 1, 30000, {1, 0, 0}},
        {1, 2, 1, 2, 10000, {0, 0, 0}},
        {0, 7, 2, 1, 1000, {1, 0, 0}}, // home town beyond the count: modulo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.money));
        SetUp();
        const uint32_t now = TestState().world.tick;
        Run(Create(0, c.plainOnly, c.home, c.money, 3));
        ASSERT_EQ(TestState().world.GetMerchantCount(), kMerchantsBefore + 1);
        const uint16_t m = kMerchantsBefore;
        const CMerchant& merchant = *TestState().world.GetMerchant(m);
        EXPECT_TRUE(merchant.IsHuman());
        EXPECT_EQ(merchant.homeTown, c.expectedHome);
        EXPECT_EQ(merchant.cash, c.cash);
        EXPECT_NE(TestState().world.FindKontor(m, c.expectedHome), nullptr);
        EXPECT_EQ(TestState().slotMerchant[0], m);
        EXPECT_EQ(TestState().seat.localMerchant, m);
        const auto ships = ShipsOf(m);
        ASSERT_EQ(ships.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ships[i]->shipClass, c.classes[i]);
            EXPECT_EQ(ships[i]->town, c.expectedHome);
            EXPECT_EQ(ships[i]->owner, m);
            EXPECT_EQ(ships[i]->crew, c.classes[i] == 1 ? 8 : 5);
            EXPECT_EQ(ships[i]->hull, ships[i]->maxHull);
            // His crews start in good heart: the ship may sail at once.
            EXPECT_EQ(ships[i]->supplies >> 8, 5);
        }
        // The armed ship: level 2, weapon 0 in its first four empty slots.
        int small = 0;
        for (int i = 0; i < kWeaponSlots; i += 2) small += ships[0]->weapons[i] == 0;
        EXPECT_EQ(ships[0]->level, c.plainOnly ? 0 : 2);
        EXPECT_EQ(small, c.plainOnly ? 0 : 4);
        // His own event comes 90 days later.
        bool armed = false;
        for (uint16_t e : TestState().events.PendingIndices()) {
            const CEvent& ev = *TestState().events.GetEvent(e);
            armed |= ev.type == EREIGNIS_HANDLER && ev.U16At(MerchantEventLayout::kMerchant) == m &&
                     ev.dueTick == now + 90 * kTicksPerDay;
        }
        EXPECT_TRUE(armed);
    }
}

TEST_F(PlayerCommands, RefusedCreationsChangeNothing) {
    TestSession().ownSlot = 2;
    const uint64_t before = HashState(TestState());
    // A start-money index beyond the table; a client naming another slot
    // (it would make itself the host's local player).
    Run(Create(0, 0, 1, 3, 3));
    Run(Create(0, 0, 1, 0, 3), 2);
    Run(Create(5, 0, 1, 0, 3), 2);
    EXPECT_EQ(HashState(TestState()), before);
    EXPECT_EQ(TestState().seat.localMerchant, 0xFFFFu);

    // Its own slot: the merchant is that slot's, and local at that machine.
    Run(Create(2, 0, 1, 0, 1), 2);
    EXPECT_EQ(TestState().slotMerchant[2], kMerchantsBefore);
    EXPECT_EQ(TestState().seat.localMerchant, uint32_t(kMerchantsBefore));
    // The host's 167 for another slot: not the local player here.
    Run(Create(3, 0, 1, 0, 1));
    EXPECT_EQ(TestState().slotMerchant[3], kMerchantsBefore + 1);
    EXPECT_EQ(TestState().seat.localMerchant, uint32_t(kMerchantsBefore));
}

TEST_F(PlayerCommands, NamesArriveInPiecesAndAreCut) {
    Run(Create(0, 1, 0, 0, 0, /*male=*/0));
    const uint16_t m = kMerchantsBefore;
    // A 30-character family name in three pieces is kept as 23.
    const std::string family = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    for (size_t at = 0; at < family.size(); at += 12)
        Run(NamePiece(kAppendFamilyName, m, family.substr(at, 12)));
    // A 12-character first name in one piece, without its zero.
    CGameCommand first(kAppendFirstName, m);
    const std::string twelve = "Mariangelica";
    auto bytes = first.ArgBytes();
    for (size_t i = 0; i < 12; ++i) bytes[4 + i] = static_cast<uint8_t>(twelve[i]);
    first.SetArgBytes(bytes);
    Run(first);

    const CMerchant& merchant = *TestState().world.GetMerchant(m);
    EXPECT_EQ(TestState().names.GetFamilyName(merchant.familyNameIndex), family.substr(0, 23));
    EXPECT_EQ(TestState().names.GetFirstName(merchant.firstNameIndex), twelve);

    // A piece for no merchant, or from a slot that does not play him.
    const uint64_t before = HashState(TestState());
    Run(NamePiece(kAppendFirstName, m + 1, "Nadie"));
    Run(NamePiece(kAppendFamilyName, m, "Otro"), 4);
    EXPECT_EQ(HashState(TestState()), before);
}

TEST_F(PlayerCommands, UserNameSlotsOutsideTheTwentyKeepTheBuiltInNames) {
    struct Case {
        int merchantsBefore;
        bool custom;
    } cases[] = {{kMerchantsBefore, true}, {kMerchantsBefore + 19, true}, {kMerchantsBefore + 20, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merchantsBefore);
        MakeWorld(TestState().world, kTowns, c.merchantsBefore);
        Run(Create(0, 1, 0, 0, 0));
        const CMerchant& m = *TestState().world.GetMerchant(static_cast<uint16_t>(c.merchantsBefore));
        const size_t slot = static_cast<size_t>(c.merchantsBefore - kMerchantsBefore);
        if (c.custom) {
            EXPECT_EQ(m.firstNameIndex, TestState().names.MaleCount() + slot);
            EXPECT_EQ(m.familyNameIndex, TestState().names.FamilyAndPirateCount() + slot);
        } else {
            EXPECT_EQ(m.firstNameIndex, 0);
            EXPECT_EQ(m.familyNameIndex, 0);
        }
    }
}

TEST_F(PlayerCommands, RegisteringCustomNamesTakesTheMerchantsOwnSlot) {
    // Merchant 3 (a computer merchant of kind 1) gets user slot 3; one kept
    // out of the game (kind bit 2) is refused.
    Run(CGameCommand(kRegisterCustomNames, 3));
    const CMerchant& m = *TestState().world.GetMerchant(3);
    EXPECT_EQ(m.familyNameIndex, TestState().names.FamilyAndPirateCount() + 3);
    TestState().world.GetMerchant(4)->computerFlags |= 0x4;
    const uint64_t before = HashState(TestState());
    Run(CGameCommand(kRegisterCustomNames, 4));
    Run(CGameCommand(kRegisterCustomNames, kMerchantsBefore));
    EXPECT_EQ(HashState(TestState()), before);
}

TEST_F(PlayerCommands, EachMachineAnswersTheStartWithItsOwnMerchant) {
    for (int32_t slot : {0, 3}) {
        SCOPED_TRACE(slot);
        TestState().outbox.clear();
        TestSession().ownSlot = slot;
        // Money index 1, 2 ships, armed switch and setting byte 7, factor 2.
        Run(CGameCommand(kStartPlayerMerchant, 1, 2, 7, 2));
        ASSERT_EQ(TestState().outbox.size(), 1u);
        const CGameCommand& c = TestState().outbox[0];
        EXPECT_EQ(c.id, kCreatePlayerMerchant);
        EXPECT_EQ(c.a1, slot);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 0), 7);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 2), 1);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 3), 2);
        EXPECT_LT(CGameCommand::Byte(c.a3, 1), 365);
        EXPECT_EQ(c.a4, 2);
        EXPECT_EQ(TestState().world.startLevel, 7 % 5);
    }
    // Only the host starts players.
    TestState().outbox.clear();
    Run(CGameCommand(kStartPlayerMerchant, 1, 2, 7, 2), 3);
    EXPECT_TRUE(TestState().outbox.empty());
}

} // namespace

TEST_F(PlayerCommands, AFreeSeatIsTakenAndTheOwnSlotPlaysItHere) {
    CWorld& world = TestState().world;
    constexpr uint16_t kFree = 5, kFreeToo = 6, kComputer = 7;
    world.GetMerchant(kFree)->computerFlags = kFreeSeat | 1;
    world.GetMerchant(kFreeToo)->computerFlags = kFreeSeat | 1;
    world.GetMerchant(kComputer)->computerFlags = 1;
    TestSession().ownSlot = 0;
    TestSession().localMerchant = 0xFFFF;

    // A computer's merchant, a client taking another slot, and rubbish are
    // refused and change nothing.
    const uint64_t before = HashState(TestState());
    struct Refused {
        CGameCommand cmd;
        int32_t sender;
    };
    const Refused refused[] = {{CGameCommand(kChooseSlotMerchant, 0, kComputer), kHostSlot},
                               {CGameCommand(kChooseSlotMerchant, 2, kFree), 1},
                               {CGameCommand(kChooseSlotMerchant, 8, kFree), kHostSlot},
                               {CGameCommand(kChooseSlotMerchant, 0, world.GetMerchantCount()), kHostSlot}};
    for (const Refused& r : refused) Run(r.cmd, r.sender);
    EXPECT_EQ(HashState(TestState()), before);
    EXPECT_EQ(TestSession().localMerchant, 0xFFFFu);

    Run(CGameCommand(kChooseSlotMerchant, 0, kFree));
    EXPECT_TRUE(world.GetMerchant(kFree)->IsHuman());
    EXPECT_EQ(TestSession().localMerchant, kFree);
    EXPECT_EQ(TestState().slotMerchant[0], kFree);
    // Another slot's choice, in the lobby, is his, not this machine's; the
    // slot's previous merchant's seat becomes free again when it changes.
    TestState().lobby.open = true;
    Run(CGameCommand(kChooseSlotMerchant, 1, kFreeToo), 1);
    TestState().lobby.open = false;
    EXPECT_EQ(TestState().slotMerchant[1], kFreeToo);
    EXPECT_EQ(TestSession().localMerchant, kFree);
    Run(CGameCommand(kChooseSlotMerchant, 0, kFreeToo));
    EXPECT_EQ(TestSession().localMerchant, kFreeToo);
    EXPECT_EQ(TestState().slotMerchant[0], kFree) << "slot 1 plays him already";
    TestSession().ownSlot = -1;
    TestSession().localMerchant = 0xFFFF;
}
