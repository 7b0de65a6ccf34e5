/*
 * Checks the map set-up of a new game from its file to the commands that start the world. The
 * first tests use the set-up alone: saved and loaded again, refused when damaged, asked for names
 * and home towns, and filled at random from a seed. The MapStart tests share one global session,
 * reset around each of them; they issue a set-up and read the resulting commands from the
 * session's outgoing blocks, or feed the pieces a client receives through HandleMessage.
 */
#include "session/MapSetup.h"

#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/Random.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace velmora;

namespace {

// Names are stored by town-table index, not by position: entry 0 is town 7, "Siete", and entry 2
// is town 30, "Treinta". Entry 1, town 2, has no name. The flag 0x40 marks entries 0 and 2 as
// possible home towns.
CMapSetup ThreeTowns() {
    CMapSetup m;
    m.count = 3;
    m.fullTrades = {0x11, 0x22, 0x33};
    m.reducedTrades = {0x100, 0x200, 0x300};
    m.flags = {0x40, 0x00, 0x40};
    m.townIndex = {7, 2, 30};
    m.secondIndex = {7, 2, 10};
    m.names[7] = "Siete";
    m.names[30] = "Treinta";
    return m;
}

// Regions by town-table entry for the tests: entry % 5.
uint8_t RegionOf(uint8_t entry) { return entry % 5; }

// The session is reset before and after each test, so the network mode and the queued commands do
// not reach the next one. The fixed seed makes the random choices of the start repeat.
class MapStart : public ::testing::Test {
protected:
    void SetUp() override {
        TestSession().Reset();
        // A network host: every command of the start travels in the stream,
        // so the test sees the whole series.
        TestSession().modeFlags = kSessionNetwork;
        TestSession().ownSlot = 0;
        settings = CGameSettings{};
        settings.startYear = 1345;
        settings.pirateActivity = 1;
        settings.goal = 2;
        settings.goalTarget = 5;
        TestState().rand.Seed(4711);
    }
    void TearDown() override { TestSession().Reset(); }
    // Long series spill into overflow blocks, so the whole chain is read in order. The commands
    // are copied and stay queued; a test that issues twice has to clear the block itself.
    std::vector<CGameCommand> Issued() {
        std::vector<CGameCommand> out;
        const CCommandBlock* block = &TestSession().outgoing;
        while (block) {
            for (const CGameCommand& c : block->Commands()) out.push_back(c);
            block = block->Overflow();
        }
        return out;
    }
    CGameSettings settings;
};

} // namespace

// Saves and loads the same set-up, reads files that carry a description block, and then feeds
// damaged data, which must be refused with a message and without touching the object.
TEST(MapSetup, FileRoundTripAndDamagedFiles) {
    test::TempDir dir(true);
    const CMapSetup m = ThreeTowns();
    ASSERT_TRUE(m.Save("Prueba"));
    EXPECT_TRUE(FileExists("maps/Prueba.gmf"));
    CMapSetup loaded;
    ASSERT_TRUE(loaded.Load("Prueba"));
    EXPECT_EQ(loaded.SaveRaw(), m.SaveRaw());
    EXPECT_EQ(loaded.names[30], "Treinta");
    EXPECT_EQ(loaded.townIndex[2], 30);

    // The description block of other writers is kept (up to its first zero
    // byte) and written back.
    std::vector<uint8_t> raw = m.SaveRaw();
    // The block goes between the 4 bytes of the count and the arrays: the mark FE AF, the length 3
    // in two bytes, low byte first, then "Ok" and a zero.
    std::vector<uint8_t> withHeader(raw.begin(), raw.begin() + 4);
    for (int b : {0xFE, 0xAF, 3, 0, int('O'), int('k'), 0}) withHeader.push_back(uint8_t(b));
    withHeader.insert(withHeader.end(), raw.begin() + 4, raw.end());
    CMapSetup other;
    ASSERT_TRUE(other.LoadRaw(withHeader));
    EXPECT_EQ(other.description, "Ok");
    EXPECT_EQ(other.names[30], "Treinta");
    // With an empty description no block is written, so the bytes match the plain file again.
    other.description.clear();
    EXPECT_EQ(other.SaveRaw(), raw);

    // A body that starts like the description block is written with an
    // empty block before it, so that it reads back as it was.
    {
        CMapSetup marked = ThreeTowns();
        // In memory order the value is FE AF 34 12, and the first trade mask directly follows the
        // count, so the body begins with the block's mark.
        marked.fullTrades[0] = 0x1234AFFE;
        CMapSetup nameless;
        // With no towns the arrays are empty and the names follow the count, so here a name brings
        // the mark.
        nameless.count = 0;
        nameless.names[0] = "\xFE\xAF\x86";
        for (const CMapSetup* written : {&marked, &nameless}) {
            CMapSetup back;
            ASSERT_TRUE(back.LoadRaw(written->SaveRaw()));
            EXPECT_EQ(back.description, "");
            EXPECT_EQ(back.fullTrades[0], written->fullTrades[0]);
            EXPECT_EQ(back.names[0], written->names[0]);
            EXPECT_EQ(back.SaveRaw(), written->SaveRaw());
        }
    }

    struct Damage {
        const char* what;
        std::vector<uint8_t> raw;
    };
    // The count may be 0..40, and each case breaks one part of the layout. The last one claims
    // 0x7FFF bytes of description but holds one.
    std::vector<Damage> cases = {
        {"41 towns", {41, 0, 0, 0}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"empty", {}},
        {"cut in the arrays", std::vector<uint8_t>(raw.begin(), raw.begin() + 20)},
        {"names without their end", std::vector<uint8_t>(raw.begin(), raw.end() - 1)},
        {"description past the end", {1, 0, 0, 0, 0xFE, 0xAF, 0xFF, 0x7F, 'x'}},
    };
    {
        auto d = raw;
        // Offset 31: 4 bytes of count, two 4-byte masks for each of 3 towns, then 3 flag bytes.
        // The town table ends at 39, so 40 is the first index refused.
        d[4 + 3 * 8 + 3] = 40; // the first town index: beyond the town table
        cases.push_back({"town beyond the table", d});
    }
    for (const Damage& c : cases) {
        // The object starts with valid contents, so the check after the failed load shows that
        // nothing was half overwritten.
        CMapSetup kept = ThreeTowns();
        std::string error;
        EXPECT_FALSE(kept.LoadRaw(c.raw, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(kept.SaveRaw(), raw) << c.what;
    }
    EXPECT_FALSE(loaded.Load("missing"));
    EXPECT_FALSE(loaded.Load("../Prueba")) << "names are kept inside the maps folder";
}

TEST(MapSetup, TownNamesAndHomeTowns) {
    const CMapSetup m = ThreeTowns();
    EXPECT_EQ(m.GetTownName(5), "Siete") << "an entry beyond the count names entry 0's town";
    EXPECT_EQ(m.GetTownName(2), "Treinta");
    // The search goes round the entries: from 2 it wraps to 0, and from 0 it passes entry 1, which
    // lacks the flag, to reach 2. Without any flagged entry it ends with -1.
    EXPECT_EQ(m.NextHomeTown(2), 0);
    EXPECT_EQ(m.NextHomeTown(0), 2);
    EXPECT_EQ(m.PrevHomeTown(0), 2);
    CMapSetup none;
    none.count = 2;
    EXPECT_EQ(none.NextHomeTown(0), -1);
}

TEST(MapSetup, RandomTradesKeepTheQuotasAndRepeatFromOneSeed) {
    CMapSetup a, b;
    TestState().rand.Seed(99);
    a.GenerateRandom(TestState(), 24, RegionOf);
    // Seeding again right before the second call gives it the same random numbers; without this
    // the two maps would differ.
    TestState().rand.Seed(99);
    b.GenerateRandom(TestState(), 24, RegionOf);
    EXPECT_EQ(a.SaveRaw(), b.SaveRaw());
    EXPECT_EQ(a.count, 24);
    EXPECT_EQ(a.flags[0], 0xE0);
    EXPECT_EQ(a.flags[12], 0xA0);
    EXPECT_EQ(a.flags[20], 0x20);
    EXPECT_TRUE(a.fullTrades[16] & (1u << 16));
    // Kind 3 (bit 0) has full quotas 4, 6, 5, 3, 3 and no reduced ones.
    const int quota3[5] = {4, 6, 5, 3, 3};
    std::map<int, int> given;
    int trades = 0;
    for (int i = 0; i < 24; ++i) {
        // Each region has five of the 24 entries except region 4 with four. The quotas therefore
        // limit regions 0, 3 and 4, while 6 and 5 cannot be exceeded in regions 1 and 2.
        if (a.fullTrades[i] & 1) ++given[RegionOf(static_cast<uint8_t>(i))];
        EXPECT_FALSE(a.reducedTrades[i] & 1);
        EXPECT_EQ(a.fullTrades[i] & a.reducedTrades[i], 0u) << "a kind is given at one level only";
        trades += __builtin_popcount(a.fullTrades[i] | a.reducedTrades[i]);
    }
    for (auto [type, n] : given) EXPECT_LE(n, quota3[type]);
    EXPECT_GT(trades, 24);
}

// Checks the order of the whole start series first and then the arguments of single commands. The
// indices into cmds below rely on that order.
TEST_F(MapStart, IssueEmitsTheStartSeriesInOrder) {
    CMapSetup m = ThreeTowns();
    m.names[30] = std::string(30, 'x'); // three pieces
    m.Issue(TestSession(), settings);
    std::vector<int32_t> ids;
    for (const CGameCommand& c : Issued()) ids.push_back(c.id);
    std::vector<int32_t> expected = {kNewGameStart, kFoundTown, kFoundTown, kFoundTown};
    // "Siete" fits in one piece and the 30 characters need 13 + 13 + 4; town 2 has no name and
    // sends nothing.
    expected.insert(expected.end(), 1 + 3, kSetTownNames);
    expected.insert(expected.end(), {kCreateComputerMerchants, kSetGameRules, kScheduleTownLogic});
    expected.insert(expected.end(), 15, kSetupExpeditionTarget);
    expected.insert(expected.end(), 3, kCreatePirateNests);
    expected.insert(expected.end(), {kCreateExtraMerchants, kAdvanceTimeMsg, kRequestSyncCheck});
    EXPECT_EQ(ids, expected);

    auto cmds = Issued();
    // Days are counted with 365 to a year and 256 ticks to a day: 1345 * 365 + 59 = 490984 days,
    // or 125691904 ticks.
    const uint32_t start = (1345u * 365 + 59) * 256;
    EXPECT_EQ(cmds[0].a1, int32_t(start));
    // Towns, the last entry first, with their set-up bytes.
    EXPECT_EQ(CGameCommand::Byte(cmds[1].a4, 0), 30);
    EXPECT_EQ(CGameCommand::Byte(cmds[1].a4, 2), 2);
    // Entry 2 has the flag 0x40 and goes out with 0x20 and 0x80 added; entry 1, without a flag,
    // gets 0x20 alone.
    EXPECT_EQ(cmds[1].a1, 0x40 | 0x20 | 0x80);
    EXPECT_EQ(cmds[2].a1, 0x20);
    EXPECT_EQ(static_cast<uint32_t>(cmds[3].a3) & 0x3FFFFF, 0x100u);
    // Names in pieces of 13: slot, length and offset in the last bytes.
    std::vector<int> offsets;
    for (const CGameCommand& c : cmds)
        if (c.id == kSetTownNames && c.ArgBytes()[13] == 30) {
            offsets.push_back(c.ArgBytes()[15]);
            EXPECT_EQ(c.ArgBytes()[14], 30);
        }
    EXPECT_EQ(offsets, (std::vector<int>{0, 13, 26}));
    // The expedition targets of a pair differ; the three far ones too.
    std::vector<int> far;
    for (size_t i = 0; i < cmds.size(); ++i) {
        if (cmds[i].id != kSetupExpeditionTarget) continue;
        const int a4 = cmds[i].a4;
        const int entry = CGameCommand::Byte(cmds[i].a1, 0);
        // Targets 0..11 form six pairs, and pair n draws from entries 5n to 5n + 4. The odd one of
        // a pair is compared with the command just before it, which works because the pair is
        // issued back to back.
        if (a4 < 12) {
            EXPECT_EQ(entry / 5, a4 / 2);
            EXPECT_NE(CGameCommand::Byte(cmds[i].a1, 2), CGameCommand::Byte(cmds[i].a1, 3));
            if (a4 % 2 == 1) {
                EXPECT_NE(entry, CGameCommand::Byte(cmds[i - 1].a1, 0));
            }
        } else {
            EXPECT_GE(entry, 30);
            EXPECT_LT(entry, 50);
            far.push_back(entry);
        }
    }
    ASSERT_EQ(far.size(), 3u);
    EXPECT_TRUE(far[0] != far[1] && far[1] != far[2] && far[0] != far[2]);
    // The first time step covers 70 days and a week for every five years after 1300.
    const CGameCommand& step = cmds[cmds.size() - 2];
    EXPECT_EQ(step.a1, int32_t(start));
    // 17920 is 70 days of 256 ticks and 1792 is 7 days; from 1300 to 1345 there are 9 spans of
    // five years.
    EXPECT_EQ(step.a2, int32_t(start + 17920 + 1792 * 9));
}

TEST_F(MapStart, PirateSettlementsFollowThePirateActivity) {
    const struct {
        uint8_t activity;
        size_t nests;
    } cases[] = {{0, 1}, {1, 3}, {2, 5}, {3, 5}};
    for (auto c : cases) {
        // The overflow blocks are released and the first block emptied, so Issued() sees this
        // round's nests alone.
        TestSession().outgoing.FreeChain();
        TestSession().outgoing.Reset();
        settings.pirateActivity = c.activity;
        ThreeTowns().Issue(TestSession(), settings);
        std::vector<int32_t> slots;
        for (const CGameCommand& cmd : Issued())
            if (cmd.id == kCreatePirateNests) slots.push_back(cmd.a1);
        ASSERT_EQ(slots.size(), c.nests) << int(c.activity);
        EXPECT_EQ(slots.front(), int32_t(c.nests - 1)) << "the last slot first";
        EXPECT_EQ(slots.back(), 0);
    }
}

// In a single-player game the start commands run at once and just the time step is left in the
// queue. StartNewGame also uses up the set-up, which is why the second part needs a new one.
TEST_F(MapStart, WithoutANetworkOnlyTheTimeStepWaitsForTheLoop) {
    TestSession().modeFlags = kSessionSingle;
    TestSession().mapSetup = std::make_unique<CMapSetup>(ThreeTowns());
    TestSession().StartNewGame(123);
    EXPECT_EQ(TestSession().mapSetup, nullptr);
    auto cmds = Issued();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].id, kAdvanceTimeMsg);
    // A client never starts a game.
    TestSession().outgoing.Reset();
    TestSession().ownSlot = 1;
    TestSession().mapSetup = std::make_unique<CMapSetup>(ThreeTowns());
    TestSession().StartNewGame(123);
    // The set-up is still there and nothing was queued, so the call did nothing for slot 1.
    EXPECT_NE(TestSession().mapSetup, nullptr);
    EXPECT_TRUE(Issued().empty());
}

TEST_F(MapStart, AClientReceivesTheSetupPieceByPiece) {
    auto run = [](CGameCommand cmd) { TestSession().HandleMessage(cmd, 0); };
    // The first argument is the number of towns; the bytes of the second begin with the entry and
    // its town index. This first piece also creates the session's set-up.
    run(CGameCommand(kMapSetupEntry, 2, CGameCommand::Pack8(0, 9, 4, 0x40), 0x5, 0x6));
    ASSERT_NE(TestSession().mapSetup, nullptr);
    EXPECT_EQ(TestSession().mapSetup->count, 2);
    EXPECT_EQ(TestSession().mapSetup->townIndex[0], 9);
    EXPECT_EQ(TestSession().mapSetup->fullTrades[0], 5u);
    // Entries outside the setup are ignored.
    run(CGameCommand(kMapSetupEntry, 2, CGameCommand::Pack8(7, 1, 1, 1), 1, 1));
    run(CGameCommand(kMapSetupEntry, 41, CGameCommand::Pack8(0, 1, 1, 1), 1, 1));
    EXPECT_EQ(TestSession().mapSetup->count, 2);
    EXPECT_EQ(TestSession().mapSetup->fullTrades[7], 0u);

    CGameCommand name(kMapTownName);
    name.SetTextPiece(4, "\x03", 1);
    name.SetTextPiece(6, "Novgorod", 14);
    run(name);
    EXPECT_EQ(TestSession().mapSetup->names[3], "Novgorod");
    // Byte 5 is 0 in a name's first piece and 1 in this one, which is added to the text already
    // there instead of replacing it.
    name.SetTextPiece(5, "\x01", 1);
    name.SetTextPiece(6, " Grande", 14);
    run(name);
    EXPECT_EQ(TestSession().mapSetup->names[3], "Novgorod Grande");
    // 0xF0 read as a signed byte is -16. Used as an index without a check it would write in front
    // of the names, so the loop below looks at all the others.
    name = CGameCommand(kMapTownName, CGameCommand::Pack8(0xF0, 0, 'x', 0));
    run(name); // a negative entry is ignored
    for (const std::string& n : TestSession().mapSetup->names)
        if (&n != &TestSession().mapSetup->names[3]) {
            EXPECT_TRUE(n.empty());
        }
}
