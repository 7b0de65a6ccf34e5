// Typed commands: every registered id has a struct whose fields fit the
// record, reading a record into the struct and writing it again changes
// nothing the second time, and the records the structs make are, byte for
// byte, the records the game sent before the structs (taken from the old
// packing of each group's command).
#include "rules/AldermanTaskCommands.h"
#include "rules/AnswerCommands.h"
#include "rules/AutoRouteCommands.h"
#include "rules/BankCommands.h"
#include "rules/BattleCommands.h"
#include "rules/BuildingCommands.h"
#include "rules/ChurchCommands.h"
#include "rules/ConvoyCommands.h"
#include "rules/CrewCommands.h"
#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
#include "rules/LeagueTasks.h"
#include "rules/LetterCommands.h"
#include "rules/LobbyCommands.h"
#include "rules/MarketCommands.h"
#include "rules/MerchantCommands.h"
#include "rules/NewGameCommands.h"
#include "rules/OfficeCommands.h"
#include "rules/PlayerCommands.h"
#include "rules/PrinceCommands.h"
#include "rules/SailCommands.h"
#include "rules/SeaHazards.h"
#include "rules/ShipyardCommands.h"
#include "rules/SyncCheck.h"
#include "rules/TavernCommands.h"
#include "rules/TownFounding.h"
#include "rules/TownOfficeCommands.h"
#include "rules/WeaponCommands.h"
#include "session/SaveSlots.h"

#include "common/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Gives the record as it is written out: four bytes of id, low byte first, then the 16 argument
// bytes, as two-digit hex with single spaces. The sender is not part of this text, so a test that
// cares about it has to compare it separately.
std::string Hex(const CGameCommand& record) {
    ByteWriter w;
    record.Write(w);
    std::string out;
    char two[4];
    for (uint8_t b : w.Data()) {
        std::snprintf(two, sizeof two, "%02x", b);
        if (!out.empty()) out += ' ';
        out += two;
    }
    return out;
}

// A record of random argument bytes (a fixed sequence, so that a failure
// repeats).
CGameCommand Rubbish(int32_t id, uint32_t& seed) {
    // The seed is the caller's and moves on with each byte, so successive calls give different
    // records.
    CGameCommand record(id);
    std::array<uint8_t, 16> bytes{};
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // period.
        b = static_cast<uint8_t>(seed >> 24);
    }
    // Now and then a run of zeros, as texts and small numbers have.
    if ((seed >> 8) % 3 == 0) bytes[(seed >> 12) % 16] = 0;
    record.SetArgBytes(bytes);
    // The remainder keeps the sender within 0 to kSlotCount - 1.
    record.sender = static_cast<int32_t>(seed % kSlotCount);
    return record;
}

} // namespace

TEST(CommandStructs, EveryRegisteredIdReadsAndWritesItsRecordOnce) {
    const CCommandTable& table = GameCommandTable();
    std::string untyped;
    // One seed runs through the whole table, so the bytes an id is tested with depend on the ids
    // before it. Adding an id changes the records of those that follow.
    uint32_t seed = 12345;
    for (int32_t id : table.Ids()) {
        const CommandRewrite rewrite = table.Rewrite(id);
        // An id without a rewrite function is noted and passed over, so that one run names all
        // such ids in the final check instead of stopping at the first.
        if (!rewrite) {
            untyped += ' ' + std::string(GameCommandName(id));
            continue;
        }
        for (int i = 0; i < 64; ++i) {
            const CGameCommand record = Rubbish(id, seed);
            // The first rewrite may differ from the random record, since bytes that belong to no
            // field, or that follow the zero ending a text, need not survive the struct. That is
            // why the check below compares the second rewrite with the first and not with the
            // record.
            const CGameCommand once = rewrite(record);
            // A changed id is the sign that the fields did not fit. It is an ASSERT because
            // comparing the bytes of such a record would mean nothing.
            ASSERT_EQ(once.id, id) << GameCommandName(id) << ": its fields run past the 16 bytes";
            EXPECT_EQ(once.sender, record.sender);
            EXPECT_EQ(Hex(rewrite(once)), Hex(once)) << GameCommandName(id) << " from " << Hex(record);
        }
    }
    EXPECT_TRUE(untyped.empty()) << "ids without a struct:" << untyped;
}

// One command of each group, with the bytes the game queued for the same
// values before the structs.
TEST(CommandStructs, RecordsAreTheBytesTheGameSentBefore) {
    // The round trip above would still pass if two fields changed places, as reading and writing
    // would change together. Comparing with fixed bytes is what ties each struct's order, widths
    // and gaps to the record.
    struct Row {
        const char* what;
        CGameCommand record;
        const char* bytes;
    };
    // Each text is the id in four bytes and then the arguments, low byte first. In the storm row
    // 4000 is 0x0fa0 and so reads a0 0f 00 00; in the stop's order -120 fills four bytes as 88 ff
    // ff ff. A new row needs its 20 bytes written out in full, including the zeros after the last
    // field.
    const Row rows[] = {
        // group A rows
        {"a sync check with totals", ToCommand(cmd::RequestSyncCheck{4, 1}),
         "b8 00 00 00 04 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"},
        {"a land route's task drawn",
         ToCommand(cmd::AddAldermanTask{0x123456, 1, 0xFF, 0, 0, {11, 13, 30, 0, 0, 0, 0, 0}}),
         "85 00 00 00 56 34 12 00 01 ff 00 00 0b 0d 1e 00 00 00 00 00"},
        {"timber for a land route", ToCommand(cmd::DeliverTaskGoods{37, 7, 4, 2, 11}),
         "3b 00 00 00 25 00 07 00 04 02 0b 00 00 00 00 00 00 00 00 00"},
        {"a town of the new map", ToCommand(cmd::FoundTown{0x61, 0x00012345, 0x8000F00F, 9, 3, 2, 1}),
         "af 00 00 00 61 00 00 00 45 23 01 00 0f f0 00 80 09 03 02 01"},
        {"a plague", ToCommand(cmd::StartPlague{{50, 51, 52, 53}, 0x12345, 0, 99, 40, 2}),
         "7c 00 00 00 32 33 34 35 45 23 01 00 00 00 63 00 28 00 02 00"},
        {"the broker's fee", ToCommand(cmd::PayBroker{500, 7, 0x1111, 0x2222, 0x4433, 2, 1, 3, 5, 6, 1}),
         "72 00 00 00 f4 01 07 00 11 11 22 22 33 44 02 01 03 05 06 01"},
        {"letter settings", ToCommand(cmd::SetLetterSettings{1, {2, 3, 4, 1}, 0x3f}),
         "70 00 00 00 01 00 02 03 04 01 00 00 00 00 3f 00 00 00 00 00"},
        {"a storm", ToCommand(cmd::StartWeather{2, 4000, 1000, 500}),
         "78 00 00 00 02 00 00 00 a0 0f 00 00 e8 03 00 00 f4 01 00 00"},
        // group B rows
        {"a supply contract", ToCommand(cmd::AcceptDeliveryContract{1, 3, 0, 1, 5375, 4, 4, 30, 1, 0}),
         "3d 00 00 00 01 03 00 01 ff 14 00 00 04 00 04 00 1e 00 01 00"},
        {"a new game's start", ToCommand(cmd::NewGameStart{4672000, 7, 300, 99, 0xBEEF, 1}),
         "b7 00 00 00 00 4a 47 00 07 00 2c 01 63 00 ef be 01 00 00 00"},
        {"a lobby slot's entry", ToCommand(cmd::SetLobbySlotInfo{3, 0x85, 1, 12, "Hanna"}),
         "a2 00 00 00 03 85 01 0c 48 61 6e 6e 61 00 00 00 00 00 00 00"},
        {"a player's merchant", ToCommand(cmd::CreatePlayerMerchant{2, 0, 4, 1, 3, 1, 200, 0x1234, 2}),
         "a7 00 00 00 02 00 00 00 00 04 01 03 01 c8 34 12 02 00 00 00"},
        // group C rows
        {"food for the poor", ToCommand(cmd::DonateGoods{1, 2, 20, 3, 4, 5, 6, 7}),
         "30 00 00 00 01 02 14 00 03 00 04 00 05 00 06 00 07 00 00 00"},
        {"daggers to the office",
         ToCommand(cmd::TransferOfficeWeapons{~0u, 3, cmd::TransferOfficeWeapons::kToOffice, 42, 5}),
         "09 00 00 00 ff ff ff ff 03 00 00 80 2a 00 00 00 05 00 00 00"},
        {"a child born", ToCommand(cmd::BirthOfChild{2, 17, {5, 6, 7, 8}}),
         "87 00 00 00 02 11 05 06 07 08 00 00 00 00 00 00 00 00 00 00"},
        {"pieces bought from the arsenal", ToCommand(cmd::TradeArsenal{1234, 1, 3, 2, -3, 1}),
         "5c 00 00 00 d2 04 00 00 01 00 03 00 02 00 fd ff 01 00 00 00"},
        {"a warehouse placed in the town view", ToCommand(cmd::OrderBuildingByType{3, 5, 7, 9, 0x66, 0xE0}),
         "21 00 00 00 03 05 07 09 66 e0 00 00 00 00 00 00 00 00 00 00"},
        // group D rows
        {"a prince's supply contract", ToCommand(cmd::AddContract{20, 25, 40, 45, 50, 1, 2, 3, 5376}),
         "8b 00 00 00 14 19 28 2d 32 01 02 03 00 15 00 00 00 00 00 00"},
        {"a ship's name", ToCommand(cmd::NameShipFirst{{"Adler", 7}}),
         "2d 00 00 00 41 64 6c 65 72 00 00 00 00 00 00 00 07 00 00 00"},
        {"a loan", ToCommand(cmd::GrantLoan{1200, 15, 2, 7, 9, 1000, 12, 0, 255, 1, 2, 0x31}),
         "29 00 00 00 b0 04 00 00 0f 02 07 09 e8 03 0c 00 ff 01 02 31"},
        {"a thief hired", ToCommand(cmd::ThiefDeal{900, 2, 5, 1, 3, 1}),
         "4f 00 00 00 84 03 00 00 02 00 05 00 01 00 03 00 01 00 00 00"},
        // group E rows
        {"a captain hired", ToCommand(cmd::HireCaptain{7, 3, 2}),
         "06 00 00 00 07 00 00 00 03 00 00 00 02 00 00 00 00 00 00 00"},
        {"an expedition", ToCommand(cmd::StartExpedition{500, 2, 1, 30}),
         "1e 00 00 00 f4 01 00 00 02 00 01 00 1e 00 00 00 00 00 00 00"},
        {"goods to a ship from the office", ToCommand(cmd::TransferOfficeGoods{2000, 4, 5, 1, 1}),
         "08 00 00 00 d0 07 00 00 04 00 05 00 01 00 01 00 00 00 00 00"},
        {"a ship sent along its way-points", ToCommand(cmd::SailTo{3, -1}),
         "0b 00 00 00 03 00 00 00 ff ff ff ff 00 00 00 00 00 00 00 00"},
        {"a stop's order", ToCommand(cmd::SetStopOrder{12, 1, 5, 3, 40, -120}),
         "69 00 00 00 0c 00 01 00 05 00 03 00 28 00 00 00 88 ff ff ff"},
        // group F rows
        {"a battle order", ToCommand(cmd::OrderMove{2, 1, 300, -20, 0x80000001, 5}),
         "95 00 00 00 02 01 2c 01 ec ff 00 00 01 00 00 80 05 00 00 00"},
        {"a sea battle's question", ToCommand(cmd::BattleDecision{1, 3, 1}),
         "96 00 00 00 01 00 00 00 03 00 00 00 01 00 00 00 00 00 00 00"},
        {"a ship taken", ToCommand(cmd::CaptureShip{12, 300}),
         "91 00 00 00 0c 00 00 00 2c 01 00 00 00 00 00 00 00 00 00 00"},
        {"the battle clock", ToCommand(cmd::BattleTimeStep{28}),
         "94 00 00 00 1c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"a save", ToCommand(cmd::SaveGameMsg{0, "Partida uno"}),
         "c2 00 00 00 00 00 00 00 50 61 72 74 69 64 61 20 75 6e 6f 00"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's description tells which
    // one failed.
    for (const Row& row : rows) EXPECT_EQ(Hex(row.record), row.bytes) << row.what;
}

// The field list's rules: numbers little-endian at their offset, signed ones
// read back signed, text pieces ending early with a zero, and a list that
// runs past the record noticed.
namespace {
// Borrows the id of a real command, whose value is 0, so the expected text below starts with four
// zero bytes.
struct Sample {
    static constexpr GameCommandId kId = kSailShip;
    int16_t signedHalf = 0;
    uint8_t flag = 0;
    bool yes = false;
    std::string name;
    uint32_t last = 0;
    // One list serves both directions, so writing and reading cannot disagree about the places.
    // The half takes bytes 0 and 1, the flag 2, the bool 3, the text 4 to 11 and the last number
    // 12 to 15, which uses the 16 bytes exactly.
    void Fields(CCommandBytes& f) { f(signedHalf, flag, yes).Text(name, 8).At(12)(last); }
};
// The two 64-bit numbers already take all 16 bytes, so the single byte after them lies one past
// the end.
struct TooLong {
    static constexpr GameCommandId kId = kSailShip;
    int64_t a = 0, b = 0;
    uint8_t c = 0;
    void Fields(CCommandBytes& f) { f(a, b, c); }
};
} // namespace

TEST(CommandStructs, FieldsLieInOrderLittleEndian) {
    const CGameCommand record = ToCommand(Sample{-2, 7, true, "Lub", 0x01020304});
    // After the id, -2 is fe ff, the flag 07 and the bool 01. "Lub" is padded with five zeros to
    // its eight bytes, and 0x01020304 comes out lowest byte first.
    EXPECT_EQ(Hex(record), "00 00 00 00 fe ff 07 01 4c 75 62 00 00 00 00 00 04 03 02 01");
    const Sample back = CommandAs<Sample>(record);
    EXPECT_EQ(back.signedHalf, -2);
    EXPECT_EQ(back.flag, 7);
    EXPECT_TRUE(back.yes);
    EXPECT_EQ(back.name, "Lub");
    EXPECT_EQ(back.last, 0x01020304u);
    // A name of the whole piece has no zero after it.
    EXPECT_EQ(CommandAs<Sample>(ToCommand(Sample{0, 0, false, "Lubeckerx", 0})).name, "Lubecker");
    // Ending exactly at byte 16 still counts as fitting; 17 bytes do not.
    EXPECT_TRUE(FieldsFit<Sample>());
    EXPECT_FALSE(FieldsFit<TooLong>());
}
