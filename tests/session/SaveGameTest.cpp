/*
 * Saves a small running game, loads it back and compares the two states byte for byte, then does
 * the same with damaged, old and oddly named files. The tests share one session and its state,
 * which the fixture fills before each test and ends after it, while the files go to a temporary
 * folder. Image gives the state as bytes in memory, SaveCommand builds the message that asks for a
 * save, and WriteRaw packs hand-made contents into a file the loader can open. SaveGame returns
 * false both when it has written the game and when it refuses the name, and true when this machine
 * skips the save; LoadGame returns true on success.
 */
#include "world/TownTable.h"
#include "session/GameSession.h"
#include "rules/Tick.h"
#include "sim/GameState.h"

#include "common/Hash.h"
#include "kit/BlockBuilder.h"
#include "kit/StateHash.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "session/Compressor.h"
#include "world/GameSettings.h"
#include "world/Statistics.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// A small game: towns, merchants with offices, ships, a pending event, some
// statistics, saved as a one-player game.
class SaveGame : public ::testing::Test {
protected:
    void SetUp() override { test::MakeSmallGame(TestSession()); }
    void TearDown() override { test::EndSmallGame(TestSession()); }
    // The bytes SaveGameState writes for the current state, without going through a file. Equal
    // images before and after a load mean that everything in the save came back.
    static std::vector<uint8_t> Image() {
        ByteWriter w;
        TestSession().SaveGameState(TestState(), w);
        return w.Take();
    }
    // The text piece has room for 12 characters, so the names used in these tests keep within
    // that: "Partida uno" has 11.
    static CGameCommand SaveCommand(const char* name, int32_t requester = 0) {
        CGameCommand cmd(kSaveGameMsg, requester);
        cmd.SetTextPiece(8, name, 12);
        return cmd;
    }
    // Takes the unpacked contents and compresses them as a real save would be. It makes the folder
    // itself, since a test may call it before any game was saved. The ASSERT leaves only this
    // helper, not the test that called it.
    static void WriteRaw(const std::string& path, const std::vector<uint8_t>& raw) {
        CCompressor c;
        auto block = c.Compress(raw);
        MakeDirectories("Save/Ein");
        ASSERT_TRUE(WriteFileAtomic(path, block.data(), block.size()));
    }

    // As a member it is built before SetUp and removed after TearDown, so the relative paths of
    // the tests lead into the temporary folder for as long as the game exists.
    test::TempDir dir{true};
};

} // namespace

TEST_F(SaveGame, SaveLoadSaveGivesTheSameImage) {
    const std::vector<uint8_t> before = Image();
    // The size computed in advance has to agree with the bytes really written.
    EXPECT_EQ(before.size(), TestSession().GetGameSaveSize(TestState()));
    EXPECT_FALSE(TestSession().SaveGame(SaveCommand("Partida uno")));
    EXPECT_TRUE(FileExists("Save/Ein/Partida uno.vlm"));
    EXPECT_TRUE(FileExists("Save/Ein/Partida uno.pst"));
    // Noted before the load, which replaces the statistics along with the rest of the state.
    const size_t statisticsDays = TestState().statistics.GetDaily().size();

    std::string error;
    ASSERT_TRUE(TestSession().LoadGame("Partida uno", 0, true, CGameSession::kLoadSingle, 1000, &error)) << error;
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(TestSession().IsRunning());
    EXPECT_EQ(TestSession().timeRuns, 0u);
    // The cash of 4242 and the letter of type 14 come from the small game made in SetUp, so they
    // check the load against known values and not only against another image.
    EXPECT_EQ(TestState().world.GetMerchant(1)->cash, 4242);
    EXPECT_EQ(TestState().letters.GetLetter(TestState().letters.GlobalHead())->type, 14);
    EXPECT_EQ(TestState().statistics.GetDaily().size(), statisticsDays);
    EXPECT_FALSE(TestSession().saveImage.empty()) << "the host keeps the file for joining players";
    // 1000 is the time handed to LoadGame above; the next autosave is counted from it.
    EXPECT_EQ(TestSession().nextAutosave, 1000 + TestSession().GetAutosaveInterval());
    // The header tells when the game was saved.
    CGameSettings header;
    ASSERT_TRUE(TestSession().ReadSaveHeader("Partida uno", header, CGameSession::kLoadSingle));
    EXPECT_EQ(header.saveYear, TestState().world.year);
    // The world counts its months from 0 and the header from 1, so a game saved in month 0 shows
    // month 1. Year and day are taken over unchanged.
    EXPECT_EQ(header.saveMonth, TestState().world.month + 1);
    EXPECT_EQ(header.saveDay, TestState().world.day);
    EXPECT_EQ(header.gameType, CGameSettings::kSinglePlayer);
}

// A game made beside the developer's window keeps its flag through a save;
// any other loads without it.
TEST_F(SaveGame, TheDebugGameFlagLivesInTheSave) {
    for (uint8_t flag : {1, 0}) {
        TestState().settings.debugGame = flag;
        ASSERT_FALSE(TestSession().SaveGame(SaveCommand("depurar")));
        // The running game gets the opposite flag, so the check passes only if the load brings the
        // saved one back.
        TestState().settings.debugGame = uint8_t(1 - flag);
        std::string error;
        ASSERT_TRUE(TestSession().LoadGame("depurar", 0, true, CGameSession::kLoadSingle, 1000, &error)) << error;
        EXPECT_EQ(TestState().settings.debugGame, flag);
    }
}

TEST_F(SaveGame, ALoadedGameContinuesLikeTheUninterruptedOne) {
    ASSERT_FALSE(TestSession().SaveGame(SaveCommand("cont")));
    // The odd 77 ticks make the run end at a different time of day than it began. The load returns
    // to the tick of the save, so the same sum further down leads to the same end.
    AdvanceTime(TestState(), TestState().world.tick + 5 * kTicksPerDay + 77);
    const uint64_t straight = HashBytes(Image());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGame("cont", 0, false, CGameSession::kLoadSingle, 0, &error)) << error;
    TestSession().localMerchant = 0;
    AdvanceTime(TestState(), TestState().world.tick + 5 * kTicksPerDay + 77);
    EXPECT_EQ(HashBytes(Image()), straight);
}

TEST_F(SaveGame, DamagedFilesAreRefusedAndTheRunningGameIsKept) {
    ASSERT_FALSE(TestSession().SaveGame(SaveCommand("good")));
    // Measured while the state still matches the file just written. The game moves on below, and
    // the letter block in the file has to be found and cut by the sizes it was saved with.
    const size_t letterBlockSize = TestState().letters.GetSaveSize();
    const uint16_t letterCapacity = TestState().letters.Capacity();
    std::vector<uint8_t> raw;
    {
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadWholeFile("Save/Ein/good.vlm", file));
        CCompressor c;
        ASSERT_TRUE(c.Decompress(file, raw));
    }
    // The running game differs from the file, so a partial load would show.
    AdvanceTime(TestState(), TestState().world.tick + 2 * kTicksPerDay);
    TestState().world.GetMerchant(2)->cash = 777;
    TestState().rand.Seed(0x5EED);
    const std::vector<uint8_t> running = Image();
    // The whole state, the statistics and the session's rand included.
    const uint64_t runningHash = test::HashState(TestState());
    // The image, the hash and these mode flags are compared again after each refused file.
    // Together they show that a refusal changes neither the state nor the session's mode.
    const uint32_t runningFlags = TestSession().modeFlags;

    struct Damage {
        const char* what;
        // The unpacked contents when `compressed` is true, otherwise the exact bytes of the file.
        std::vector<uint8_t> raw;
        bool compressed = true;
        const char* message = nullptr; // a part of the refusal, where it tells which check refused
    };
    std::vector<Damage> cases;
    // The world's block starts at byte 96, after a separator at 92, so 50 bytes end well inside
    // what comes before it.
    cases.push_back({"cut in the header", {raw.begin(), raw.begin() + 50}});
    cases.push_back({"cut in the blocks", {raw.begin(), raw.begin() + long(raw.size() / 2)}});
    cases.push_back({"cut before the last separator", {raw.begin(), raw.end() - 2}});
    {
        auto d = raw;
        d[0] = 0x12; // not the marker
        cases.push_back({"foreign file", d});
    }
    {
        auto d = raw;
        // The version fills bytes 2 and 3, low byte first. With 0x85 (133) left in byte 2, a 1 in
        // byte 3 makes it 389.
        d[3] = 0x01; // version 0x0185
        cases.push_back({"newer version", d});
    }
    {
        auto d = raw;
        d[96 + 6] = 41; // the world's town count
        cases.push_back({"41 towns", d});
    }
    {
        auto d = raw;
        d[92] = 0; // the separator after the speeds
        cases.push_back({"separator", d});
    }
    {
        auto d = raw;
        d.insert(d.begin() + 200, 7); // a block one byte longer than it says
        cases.push_back({"shifted block", d});
    }
    {
        // A letter pool of 65,401 records: in the block, free and unlinked,
        // but more than the pool can ever grow to.
        const uint32_t marker = CLetterPool::kBlockMarker | CLetterPool::kSaveFormat;
        // Numbers are stored low byte first, so the marker is split the same way before it is
        // searched for in the file.
        const uint8_t markerBytes[4] = {uint8_t(marker), uint8_t(marker >> 8), uint8_t(marker >> 16),
                                        uint8_t(marker >> 24)};
        const auto at = std::search(raw.begin(), raw.end(), std::begin(markerBytes), std::end(markerBytes));
        ASSERT_NE(at, raw.end());
        const size_t block = size_t(at - raw.begin());
        ASSERT_LE(block + letterBlockSize + 4, raw.size());
        // Confirms that the search hit the real letter block and not the same four bytes by
        // chance: a separator has to follow exactly one block length later. The line before keeps
        // this read inside the contents.
        ASSERT_EQ(ByteReader(raw.data() + block + letterBlockSize, 4).U32(), CGameSession::kSeparator);
        const uint16_t capacity = 65401;
        ByteWriter freeLetters;
        // Each record takes 16 bytes (4 + 1 + 1 + 2 + 8) and holds no letter and no link. Only the
        // records beyond the present capacity are made, as the block already holds the others.
        for (uint32_t i = letterCapacity; i < capacity; ++i) {
            freeLetters.Zeros(4);
            freeLetters.U8(kNoLetterType);
            freeLetters.U8(0);
            freeLetters.U16(kNoLetter);
            freeLetters.Zeros(8);
        }
        auto d = raw;
        // The records go in at the end of the block, right before its separator, so the layout
        // stays whole and the count alone is wrong. The count is then written low byte first:
        // 65401 is 0xFF79, so 0x79 and 0xFF.
        d.insert(d.begin() + long(block + letterBlockSize), freeLetters.Data().begin(), freeLetters.Data().end());
        d[block + 4] = uint8_t(capacity);
        d[block + 5] = uint8_t(capacity >> 8);
        // The message matters here, as any other check that refused the file would hide whether
        // the limit of the pool works.
        cases.push_back({"65,401 letters", d, true, "more letters than"});
    }
    cases.push_back({"not compressed at all", {1, 2, 3}, false});
    {
        // 60 bytes that unpack to 256 MB of zeros: refused by the length the
        // block announces, before anything is allocated or unpacked.
        const uint32_t length = 256u << 20;
        // One zero byte, then a match at distance 1 that repeats it for the remaining 268,435,455
        // bytes. The block is already in packed form, so it is written as it stands.
        auto block = test::BlockBuilder(length).Literal({0}).Match(1, length - 1).Finish();
        EXPECT_EQ(block.size(), 60u);
        cases.push_back({"60 bytes announcing 256 MB", block, false, "announces too many bytes"});
    }
    for (const Damage& c : cases) {
        if (c.compressed) {
            WriteRaw("Save/Ein/bad.vlm", c.raw);
        } else {
            ASSERT_TRUE(WriteFileAtomic("Save/Ein/bad.vlm", c.raw.data(), c.raw.size()));
        }
        std::string error;
        // The good file of another tick, further down, is refused because of its second argument.
        // The 0 given here accepts a file of any tick.
        EXPECT_FALSE(TestSession().LoadGame("bad", 0, false, CGameSession::kLoadSingle, 0, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        if (c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        }
        EXPECT_EQ(Image(), running) << c.what;
        EXPECT_EQ(test::HashState(TestState()), runningHash) << c.what;
        EXPECT_EQ(TestSession().modeFlags, runningFlags) << c.what;
    }
    std::string error;
    EXPECT_FALSE(TestSession().LoadGame("missing", 0, false, CGameSession::kLoadSingle, 0, &error));
    // The right file of another tick (a network game's expected state).
    EXPECT_FALSE(TestSession().LoadGame("good", 12345, false, CGameSession::kLoadSingle, 0, &error));
    EXPECT_EQ(Image(), running);
    EXPECT_EQ(test::HashState(TestState()), runningHash);
    EXPECT_EQ(TestState().world.GetMerchant(2)->cash, 777);
}

namespace {

// A statistics file of `years` yearly snapshots of no towns, five bytes a
// year, packed into a few dozen bytes.
std::vector<uint8_t> YearsStatisticsFile(uint32_t years) {
    // The file has a magic number, 12 zero bytes, three empty lists and then the list of years. A
    // year is a 1 followed by four zeros, and a 0 in place of the 1 ends the list.
    ByteWriter head;
    head.U32(CStatistics::kMagic);
    head.Zeros(12);
    for (int list = 0; list < 3; ++list) {
        head.U8(0);
        head.U32(CStatistics::kSeparator);
    }
    // The first year in full and the leading 1 of the second. The match then copies from five
    // bytes back, giving 0 0 0 0 1 again and again, so it always stops right after the 1 of the
    // last year.
    head.U8(1);
    head.Zeros(4);
    head.U8(1);
    ByteWriter tail;
    // Four zeros complete the last year and the fifth ends the list.
    tail.Zeros(5);
    tail.U32(CStatistics::kSeparator);
    tail.U32(CStatistics::kSeparator);
    // Two of the leading ones are already in the head, hence the 2; `years` must be at least 2, or
    // the unsigned subtraction wraps. Head and tail add 37 and 13 bytes, so 53,687,083 years
    // unpack to 268,435,455 bytes, one short of 256 MB.
    const uint32_t repeated = 5 * (years - 2);
    return test::BlockBuilder(static_cast<uint32_t>(head.Size() + repeated + tail.Size()))
        .Literal(head.Data())
        .Match(5, repeated)
        .Literal(tail.Data())
        .Finish();
}

} // namespace

TEST_F(SaveGame, ADamagedStatisticsFileOnlyEmptiesTheStatistics) {
    ASSERT_FALSE(TestSession().SaveGame(SaveCommand("stats")));
    const std::vector<uint8_t> saved = Image();
    // The saved game must have statistics, or finding none after the load would prove nothing.
    ASSERT_FALSE(TestState().statistics.GetDaily().empty());
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } const cases[] = {
        // Once unpacked to 256 MB and 53.7 million snapshots, and accepted.
        {"a block announcing 256 MB", YearsStatisticsFile(53'687'083)},
        // Small enough to unpack; one more year than the calendar holds.
        {"one year too many", YearsStatisticsFile(CMerchantHistory::kMaxYears + 1)},
    };
    {
        // The second unpacks, and the statistics' own check refuses it.
        std::vector<uint8_t> raw;
        // Done apart from LoadGame, which empties the statistics whichever check refuses the file.
        // Only here can be seen that this one unpacks and is then turned down for its number of
        // years.
        ASSERT_TRUE(CCompressor().Decompress(cases[1].file, raw));
        ByteReader r(raw);
        CStatistics statistics;
        std::string why;
        EXPECT_FALSE(statistics.Load(r, &why));
        EXPECT_NE(why.find("longer than the game keeps"), std::string::npos) << why;
    }
    for (const Case& c : cases) {
        // Replaces only the statistics file. The game file beside it stays intact, so the load has
        // to succeed.
        ASSERT_TRUE(WriteFileAtomic("Save/Ein/stats.pst", c.file.data(), c.file.size()));
        std::string error;
        ASSERT_TRUE(TestSession().LoadGame("stats", 0, false, CGameSession::kLoadSingle, 0, &error))
            << c.what << ": " << error;
        // The image does not cover the statistics: it equals the one taken while they were still
        // filled, although they are now empty.
        EXPECT_EQ(Image(), saved) << c.what;
        EXPECT_TRUE(TestState().statistics.GetDaily().empty()) << c.what;
        EXPECT_TRUE(TestState().statistics.GetYearly().empty()) << c.what;
    }
}

TEST_F(SaveGame, SaveNamesStayInsideTheSaveFolder) {
    // Dots, slashes, backslashes and colons become underscores and the result is cut to 12
    // characters: "../../etc/passwd" gives six underscores and then "etc_pa". A name left with
    // nothing but blanks and underscores becomes empty.
    struct Case {
        const char* name;
        const char* safe;
    } cases[] = {
        {"../../etc/passwd", "______etc_pa"},
        {"Sechzehn Zeiche", "Sechzehn Zei"},
        {"a/b\\c:d", "a_b_c_d"},
        {"Hansa+1", "Hansa+1"},
        {"..", ""},
        {"", ""},
        {"  __", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CGameSession::SafeSaveName(c.name), c.safe) << c.name;
    // A save message naming no save name is refused, not bent into one.
    for (const char* name : {"../../x", ".."}) {
        std::string error;
        EXPECT_FALSE(TestSession().SaveGame(SaveCommand(name), &error));
        // The return value is false after a successful save too, so the error text is what proves
        // the refusal.
        EXPECT_NE(error.find("refused"), std::string::npos) << name;
    }
    EXPECT_FALSE(FileExists("Save/Ein/______x.vlm"));
    EXPECT_FALSE(FileExists("../../x.vlm"));
    // Game kinds without a folder of their own save with the one-player games.
    EXPECT_EQ(CGameSession::SaveFolder(4), "Save/Ein");
    EXPECT_EQ(CGameSession::SaveFolder(9), "Save/Ein");
    EXPECT_EQ(CGameSession::SaveFolder(1), "Save/Mehr");
    EXPECT_EQ(CGameSession::SaveFolder(5), "Save/Kam");
}

TEST_F(SaveGame, WhoSavesWhere) {
    // This machine plays slot 1 and does not save for others, so the request of slot 2 is skipped
    // and that of slot 1 is carried out.
    TestSession().ownSlot = 1;
    TestSession().saveOnEveryMachine = 0;
    EXPECT_TRUE(TestSession().SaveGame(SaveCommand("theirs", 2))) << "another player's save is skipped here";
    EXPECT_FALSE(FileExists("Save/Ein/theirs.vlm"));
    EXPECT_FALSE(TestSession().SaveGame(SaveCommand("mine", 1)));
    EXPECT_TRUE(FileExists("Save/Ein/mine.vlm"));
    TestSession().automaticSaves = 0;
    // The requester -1 stands for no player. With automatic saves switched off the message is
    // skipped, which again returns true.
    EXPECT_TRUE(TestSession().SaveGame(SaveCommand("AUTO", -1)));
}

TEST_F(SaveGame, OldHeadersAndSpeedsLoadByTheirVersion) {
    // Hand-made images carrying only a header.
    auto header = [](uint32_t version, size_t length) {
        // Every header gets the same settings, and only the version and the number of bytes kept
        // differ. What the tests read back therefore shows which fields each version is taken to
        // have.
        CGameSettings s;
        s.startYear = 1320;
        s.goal = 2;
        s.goalTarget = 17;
        s.homeTownName = {'L', 'u', 'b', 'e', 'c', 'k'};
        s.playerFlags = 0x83;
        ByteWriter w;
        // The version goes in the upper 16 bits and the marker 0xAFFE in the lower 16, as at the
        // start of a full save.
        w.U32((version << 16) | 0xAFFE);
        auto bytes = s.Bytes();
        w.Bytes(bytes.data(), length);
        return w.Take();
    };
    WriteRaw("Save/Ein/v117.vlm", header(117, 40));
    WriteRaw("Save/Ein/v120.vlm", header(120, 60));
    WriteRaw("Save/Ein/v133.vlm", header(133, 76));
    CGameSettings out;
    ASSERT_TRUE(TestSession().ReadSaveHeader("v117", out, CGameSession::kLoadSingle));
    EXPECT_EQ(out.startYear, 1320);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.homeTownName.data())), "???");
    EXPECT_EQ(out.playerFlags, 0);
    EXPECT_EQ(out.goalTarget, 14) << "a target beyond 14 only counts for the population goal";
    ASSERT_TRUE(TestSession().ReadSaveHeader("v120", out, CGameSession::kLoadSingle));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.homeTownName.data())), "Lubeck");
    EXPECT_EQ(out.playerFlags, 0);
    ASSERT_TRUE(TestSession().ReadSaveHeader("v133", out, CGameSession::kLoadSingle));
    EXPECT_EQ(out.playerFlags, 0x83);
    // The file exists, as the read above shows; it is the kind of load that makes this one fail.
    EXPECT_FALSE(TestSession().ReadSaveHeader("v133", out, CGameSession::kLoadNothing));
    EXPECT_FALSE(TestSession().ReadSaveHeader("none", out, CGameSession::kLoadSingle));

    // The speeds come back as saved.
    TestSession().fastMsPerTick = 25;
    TestSession().msPerTick = 117;
    TestSession().previousMsPerTick = 117;
    ASSERT_FALSE(TestSession().SaveGame(SaveCommand("speeds")));
    // Changed after the save, so that the 25 checked below can only come from the file.
    TestSession().fastMsPerTick = 40;
    ASSERT_TRUE(TestSession().LoadGame("speeds", 0, false, CGameSession::kLoadSingle, 0));
    EXPECT_EQ(TestSession().fastMsPerTick, 25u);
    EXPECT_EQ(TestSession().msPerTick, 117u);
}

TEST_F(SaveGame, HumansBeyondTheSetUpAreComputerRunAfterALoad) {
    while (TestState().world.GetMerchantCount() < 22) TestState().world.AddMerchant(1, 1, 0, 0);
    // Merchant 21 is the last of the 22 and gets the same flags as merchant 0, who is human. After
    // the load merchant 0 keeps his 0, while merchant 21 has become 0x8001.
    TestState().world.GetMerchant(21)->computerFlags = 0;
    ASSERT_FALSE(TestSession().SaveGame(SaveCommand("many")));
    ASSERT_TRUE(TestSession().LoadGame("many", 0, false, CGameSession::kLoadSingle, 0));
    EXPECT_EQ(TestState().world.GetMerchant(21)->computerFlags, 0x8001);
    EXPECT_EQ(TestState().world.GetMerchant(0)->computerFlags, 0);
}

TEST_F(SaveGame, TheLastWonGameIsRecorded) {
    TestSession().WriteLastWon();
    std::vector<uint8_t> file, raw;
    ASSERT_TRUE(ReadWholeFile("LastWon.eld", file));
    CCompressor c;
    ASSERT_TRUE(c.Decompress(file, raw));
    ByteReader r(raw);
    // The file is compressed like a save and begins with the ticks played since the start of the
    // game, not with the absolute tick.
    EXPECT_EQ(r.U32(), TestState().world.tick - TestState().world.startTick);
    // Only a lower bound: after the four bytes of the ticks there must be room for at least the
    // whole record of merchant 0.
    EXPECT_GE(raw.size(), 4u + static_cast<size_t>(TestState().world.GetMerchant(0)->GetSaveSize()));
}
