/*
 * Tests the command record, the table that runs commands, and the rules on who may send them. The
 * first tests take a command to its 20 bytes and back and pack halves, bytes and text into its
 * arguments. The table tests then register handlers and see which commands reach them, judged by
 * id and sender. They share g_seen, which Record appends to and the fixture empties before each
 * test, so a test that reads it has to use TEST_F.
 */
#include "rules/GameCommand.h"
#include "sim/GameState.h"

#include "common/ByteStream.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

std::vector<CGameCommand> g_seen;
void Record(CGameState&, const CGameCommand& cmd) { g_seen.push_back(cmd); }
bool Pass(const CGameState&, const CGameCommand&, int32_t) { return true; }
CommandEntry Recorder(int32_t id, CommandOrigin origin = CommandOrigin::Player) { return {id, origin, Pass, Record}; }

struct Fixture : ::testing::Test {
    void SetUp() override { g_seen.clear(); }
};
using CommandTable = Fixture;

} // namespace

TEST(GameCommand, RecordIsTwentyLittleEndianBytes) {
    // The record holds the id and a1 to a4, four bytes each; the sender is not among them. Pack16
    // puts its first value in the low half, so 0xBEEF, 0x1234 goes out as EF BE 34 12.
    CGameCommand cmd(1, 0x01020304, -2, CGameCommand::Pack16(0xBEEF, 0x1234), CGameCommand::Pack8(1, 2, 3, 4));
    ByteWriter w;
    cmd.Write(w);
    ASSERT_EQ(w.Size(), CGameCommand::kWireSize);
    const std::vector<uint8_t> expect = {1, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF,
                                         0xEF, 0xBE, 0x34, 0x12, 1, 2, 3, 4};
    EXPECT_EQ(w.Data(), expect);

    CGameCommand back;
    ByteReader r(w.Data());
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back, cmd);
    EXPECT_EQ(CGameCommand::Lo(back.a3), 0xBEEF);
    EXPECT_EQ(CGameCommand::Hi(back.a3), 0x1234);
    EXPECT_EQ(CGameCommand::Byte(back.a4, 2), 3);
    // Lo gives the half unsigned, while LoSigned extends its sign: 0xFFFE becomes -2, not 65534.
    EXPECT_EQ(CGameCommand::LoSigned(CGameCommand::Pack16(0xFFFE, 0)), -2);

    // A short record is refused, not read past its end.
    ByteReader shortReader(w.Data().data(), 19);
    CGameCommand partial;
    EXPECT_FALSE(partial.Read(shortReader));
    // A failed read leaves the command as constructed, with no field half filled in.
    EXPECT_EQ(partial, CGameCommand{});
}

TEST(GameCommand, ConstructsEmpty) {
    CGameCommand cmd;
    EXPECT_EQ(cmd.id, -1);
    EXPECT_EQ(cmd.a1 | cmd.a2 | cmd.a3 | cmd.a4, 0);
    EXPECT_EQ(cmd.sender, kHostSlot);
}

TEST(GameCommand, TextPiecesTravelInTheArguments) {
    // A ship name piece: 12 characters from offset 8.
    CGameCommand cmd(kNameShipFirst, 77);
    // Offsets count from the start of the record, so 8 is the first byte of a2, and 12 characters
    // fill a2 to a4 with no room for a closing zero.
    cmd.SetTextPiece(8, "Santa Maria de Lubeca", 12);
    EXPECT_EQ(cmd.a1, 77) << "the piece leaves the bytes before it alone";
    EXPECT_EQ(cmd.TextPiece(8, 12), "Santa Maria ");

    // A shorter piece ends with a zero byte, so reading stops there.
    cmd.SetTextPiece(8, "Ana", 12);
    EXPECT_EQ(cmd.TextPiece(8, 12), "Ana");

    // A piece never runs past the record, whatever the caller asks.
    CGameCommand chat(kChatLine);
    chat.SetTextPiece(6, "abcdefghijklmnopqrstuvwxyz", 40);
    // 20 - 6 leaves room for 14 characters. Offset 20 is already the end, and offset 2 lies inside
    // the id, so both give empty text.
    EXPECT_EQ(chat.TextPiece(6, 40), "abcdefghijklmn");
    EXPECT_EQ(chat.TextPiece(20, 4), "");
    EXPECT_EQ(chat.TextPiece(2, 4), "");
}

TEST_F(CommandTable, IgnoresSessionIdsNoOpIdsAndIdsWithoutHandler) {
    CCommandTable table;
    for (int id = 0; id < kGameCommandCount; ++id) table.Replace(Recorder(id));
    for (int32_t id : {193, 196, 212, 100000, -1, -7, 20, 115, 156, 157, 158, 161, 185, 186, 187, 188, 190}) {
        CGameCommand cmd(id, 1, 2, 3, 4);
        table.Execute(TestState(), cmd);
        EXPECT_EQ(cmd, CGameCommand(id, 1, 2, 3, 4));
    }
    EXPECT_TRUE(g_seen.empty());

    CCommandTable empty;
    CGameCommand cmd(kSellFromShip, 5);
    empty.Execute(TestState(), cmd);
    EXPECT_TRUE(g_seen.empty());

    // The edges of what runs: 0 and 192 end the range, while 184 and 189 border on the no-op ids
    // 185 to 188 and 190.
    for (int32_t id : {0, 1, 184, 189, 192}) {
        CGameCommand c(id, id);
        table.Execute(TestState(), c);
    }
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen.back().id, 192);
}

TEST_F(CommandTable, RefusesSecondClaimsAndNoOpIds) {
    CCommandTable table;
    EXPECT_TRUE(table.Register(Recorder(kSellFromShip)));
    EXPECT_FALSE(table.Register(Recorder(kSellFromShip)));
    EXPECT_FALSE(table.Register(Recorder(20)));
    EXPECT_FALSE(table.Register(Recorder(193)));
    EXPECT_FALSE(table.Register(Recorder(-1)));
    EXPECT_FALSE(table.Register(CommandEntry{kBuyToShip, CommandOrigin::Player, nullptr, Record}))
        << "every id of the game is checked before it runs";
    // Refused ids are kept in the order they came, even one out of range such as -1. The second
    // claim on kSellFromShip leaves the first entry in place, hence one handler.
    EXPECT_EQ(table.Refused(), (std::vector<int32_t>{kSellFromShip, 20, 193, -1, kBuyToShip}));
    EXPECT_EQ(table.HandlerCount(), 1);
}

TEST_F(CommandTable, HostCommandsFromAClientSlotAreDropped) {
    CCommandTable table;
    table.Register(Recorder(kBattleTimeStep, CommandOrigin::Host));
    table.Register(Recorder(kSellFromShip));

    CGameCommand fromClient(kBattleTimeStep, 3);
    fromClient.sender = 2;
    table.Execute(TestState(), fromClient);
    EXPECT_TRUE(g_seen.empty());

    CGameCommand fromHost(kBattleTimeStep, 3);
    table.Execute(TestState(), fromHost);
    CGameCommand sale(kSellFromShip, 1);
    sale.sender = 2;
    table.Execute(TestState(), sale);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].sender, 2);
}

TEST(CommandTableOfTheGame, EveryGroupRegistersWithoutConflict) {
    const CCommandTable& table = GameCommandTable();
    EXPECT_TRUE(table.Refused().empty()) << "an id was claimed twice or is a no-op id";
    for (int32_t id = 0; id < kGameCommandCount; ++id) {
        if (IsNoOpCommand(id)) {
            EXPECT_FALSE(table.HasHandler(id)) << id;
        }
    }
}

TEST(SenderRights, ClientsActOnlyForTheirOwnMerchant) {
    CGameState& state = TestState();
    CGameCommand cmd(kSellFromShip);
    cmd.sender = 3;
    EXPECT_FALSE(SenderActsFor(state, cmd, 7)) << "a slot whose player plays nobody acts for nobody";
    // A free slot holds this same mark, so comparing the two values alone would wrongly say yes.
    EXPECT_FALSE(SenderActsFor(state, cmd, kNoSlotMerchant)) << "the empty mark is no merchant";
    state.slotMerchant[3] = 7;
    state.slotMerchant[4] = 8;
    EXPECT_TRUE(SenderActsFor(state, cmd, 7));
    EXPECT_FALSE(SenderActsFor(state, cmd, 8));
    cmd.sender = kHostSlot;
    EXPECT_TRUE(SenderActsFor(state, cmd, 8)) << "the host's commands carry the tick's actors";
    // The sender picks an entry of slotMerchant, so a number that is no slot must be answered with
    // no before any lookup.
    for (int32_t bad : {-1, 8, 200}) {
        cmd.sender = bad;
        EXPECT_FALSE(SenderActsFor(state, cmd, 7));
    }
    state.slotMerchant.fill(kNoSlotMerchant);
}

TEST(GameCommand, NamesForTheDebugWindow) {
    EXPECT_EQ(GameCommandName(kSellFromShip), "SellFromShip");
    EXPECT_EQ(GameCommandName(192), "LoadMissions");
    // The table does not run id 196, yet it has a name; the no-op id 20 has none.
    EXPECT_EQ(GameCommandName(196), "AdvanceTime");
    EXPECT_EQ(GameCommandName(20), "?");
    EXPECT_EQ(GameCommandName(213), "?");
}
