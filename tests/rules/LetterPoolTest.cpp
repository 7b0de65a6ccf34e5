/*
 * Tests how letters are posted, listed, expired, saved and repaired, and how answers to them
 * become game commands. A posted letter goes to the head of a merchant's list or of the global
 * one, and the tests then reach it by its index from ListOf. World, pool and seat belong to the
 * shared TestState, so the fixture sets them up anew before a test and puts the view and the seat
 * back afterwards. A recording view takes the place of the screen to catch bells, icons and ticker
 * lines, and scripted draws replace chance.
 */
#include "world/LetterPool.h"
#include "world/NameLists.h"

#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "rules/LetterCommands.h"
#include "rules/PrinceCommands.h"
#include "session/GameSession.h"
#include "session/LetterAnswer.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Counts what a new letter sets off on the screen. The flag shown is the answer to whether the
// game screen is up; with false, letters still arrive but ring no bell.
struct RecordingView : IGameView {
    bool shown = true;
    int bells = 0;
    int icons = 0;
    std::vector<std::string> ticker;
    bool GameScreenShown() const override { return shown; }
    void PlayLetterBell() override { ++bells; }
    void ShowNewsIcon() override { ++icons; }
    void AddTickerLine(std::string_view text) override { ticker.emplace_back(text); }
};

// Humans 0, 1 and 3, a computer merchant 2; merchants 0 and 2 have an office
// in town 1.
struct LetterPoolTest : ::testing::Test {
    CWorld& world = TestState().world;
    CLetterPool& pool = TestState().letters;
    RecordingView view;
    // This machine's seat: one player, at merchant 0, between time steps.
    CSeat& seat = TestState().seat;
    // Taken when the fixture is constructed, before SetUp overwrites the seat. Members are
    // initialised in the order they are declared, so this line must stay below seat.
    const uint32_t oldSeat[3] = {seat.severalPlayers, seat.inTimeStep, seat.localMerchant};
    IGameView* oldView = nullptr;

    void SetUp() override {
        world.Clear(0);
        world.AppendTown(0, 0, TestState().names);
        world.AppendTown(1, 1, TestState().names);
        // The merchants get their indices in the order of these calls. The third, index 2, is the
        // computer merchant and the only one with a 1 as second argument.
        world.AddMerchant(0, 0, 0, 0);
        world.AddMerchant(0, 0, 0, 0);
        world.AddMerchant(1, 1, 0, 0);
        world.AddMerchant(1, 0, 0, 0);
        // Called for its effect, the result being dropped: with true the office is set up.
        // Merchant 3 gets none, which the letter to the office holders relies on.
        world.FindKontor(0, 1, true);
        world.FindKontor(2, 1, true);
        world.SetDate(100, 1360);
        seat.severalPlayers = 0;
        seat.inTimeStep = 0;
        seat.localMerchant = 0;
        pool.Clear();
        oldView = SetGameView(&view);
    }
    void TearDown() override {
        SetGameView(oldView);
        pool.Clear();
        seat.severalPlayers = oldSeat[0];
        seat.inTimeStep = oldSeat[1];
        seat.localMerchant = oldSeat[2];
    }
    CMerchant& M(uint16_t i) { return *world.GetMerchant(i); }
    // The key is the town for letters that concern one, and it defaults to 1, the town with the
    // offices. The remaining fields keep the defaults of CLetter, so a test sets only the bytes it
    // checks.
    static CLetter Letter(uint8_t type, uint8_t key = 1) {
        CLetter l;
        l.type = type;
        l.key = key;
        return l;
    }
    size_t Count(int owner) const { return pool.ListOf(owner).size(); }
};

int DrawZero() { return 0; }
int g_draws[8];
int g_drawAt = 0;
// A plain function cannot carry state of its own, so the script lies in globals. It starts again
// after eight draws, and a test must set g_drawAt back to 0 because an earlier one may have left
// it anywhere.
int DrawScripted() { return g_draws[g_drawAt++ % 8]; }

} // namespace

// The pool stops growing at its last whole step; a letter beyond it is
// dropped and the lists stay as they were.
TEST_F(LetterPoolTest, AFullPoolDropsFurtherLetters) {
    // The largest multiple of the growth step that fits a 16-bit index. With steps of 200 that is
    // 327 * 200 = 65400; one step more would give 65600, beyond 0xFFFF.
    constexpr uint32_t kWholeSteps = (0xFFFFu / CLetterPool::kGrowStep) * CLetterPool::kGrowStep;
    for (uint32_t i = 0; i < kWholeSteps; ++i) pool.PostLetter(kToGlobalList, Letter(85));
    EXPECT_EQ(pool.Capacity(), kWholeSteps);
    // A free head at or beyond the capacity means that no freed letter is waiting to be used
    // again.
    EXPECT_GE(pool.FreeHead(), pool.Capacity());
    pool.PostLetter(kToGlobalList, Letter(85));
    pool.PostLetter(0, Letter(6));
    EXPECT_EQ(pool.Capacity(), kWholeSteps);
    EXPECT_EQ(Count(kToGlobalList), kWholeSteps);
    EXPECT_EQ(Count(0), 0u);
    // A freed letter is taken again.
    ASSERT_TRUE(pool.DeleteLetter(kToGlobalList, pool.GlobalHead()));
    // The deletion gave one place back, so this letter fits although the pool cannot grow any
    // more.
    pool.PostLetter(0, Letter(6));
    EXPECT_EQ(Count(0), 1u);
}

TEST_F(LetterPoolTest, TargetsAndSettings) {
    // The settings are held per category, index 0 for official letters and 1 for personal ones.
    // Merchants 1 and 3 each close a different one, so each gets two of the three letters below.
    M(1).letterKeep[1] = CLetterPool::kDoNotReceive;  // no personal letters
    M(3).letterKeep[0] = CLetterPool::kDoNotReceive;  // no official ones

    pool.PostLetter(kToEveryMerchant, Letter(0));   // personal
    pool.PostLetter(kToEveryMerchant, Letter(10));  // official
    pool.PostLetter(kToEveryMerchant, Letter(6));   // always delivered
    EXPECT_EQ(Count(0), 3u);
    EXPECT_EQ(Count(1), 2u);
    EXPECT_EQ(Count(2), 0u) << "computer merchants receive nothing";
    EXPECT_EQ(Count(3), 2u);

    // The letter's key names town 1. Merchants 0 and 2 have offices there, but 2 is a computer
    // merchant, so only merchant 0 gains a letter.
    pool.PostLetter(kToOfficeHolders, Letter(13, 1));
    EXPECT_EQ(Count(0), 4u);
    EXPECT_EQ(Count(3), 2u) << "no office in the town";
    pool.PostLetter(kToGlobalList, Letter(85));
    EXPECT_EQ(Count(kToGlobalList), 1u);
    pool.PostLetter(3, Letter(0));
    EXPECT_EQ(Count(3), 3u);

    // Refused: unknown types and targets.
    pool.PostLetter(0, Letter(134));
    // The four merchants have the indices 0 to 3, so 4 is the first one past the end. The number
    // -4 is no merchant and none of the group targets either.
    pool.PostLetter(4, Letter(0));
    pool.PostLetter(-4, Letter(0));
    EXPECT_EQ(Count(0), 4u);

    const CLetter& got = *pool.GetLetter(pool.ListOf(0).front());
    EXPECT_EQ(got.year, 1360);
    EXPECT_EQ(got.day, world.day);
    // The month shares its byte with flags, and 0x80 marks the letter as unread, so it has to be
    // masked before it is used as a number.
    EXPECT_EQ(got.month, 0x80 | world.month) << "dated today, unread";
}

TEST_F(LetterPoolTest, MapsAndTaxBillsPassAClosedCategoryAndBillsExpireInAWeek) {
    // With 5 a category is closed. The map and the tax bill still come through, while the third
    // letter, trade information, is refused, which leaves two.
    M(0).letterKeep = {5, 5, 5, 0, 0, 0, 0, 0};
    pool.PostLetter(0, Letter(BRIEFSINN_MISSIONSKARTE));
    pool.PostLetter(0, Letter(BRIEFSINN_MONATSTEUERN));
    pool.PostLetter(0, Letter(1));
    ASSERT_EQ(Count(0), 2u);

    uint32_t dated = world.tick;
    // 1792 ticks are seven days of 256. At exactly that age the bill is still kept, and one tick
    // later it goes.
    world.tick = dated + 1792;
    pool.ExpireMerchantLetters(0);
    EXPECT_EQ(Count(0), 2u);
    world.tick = dated + 1793;
    pool.ExpireMerchantLetters(0);
    ASSERT_EQ(Count(0), 1u);
    EXPECT_EQ(pool.GetLetter(pool.ListOf(0).front())->type, BRIEFSINN_MISSIONSKARTE) << "maps are kept for ever";
}

TEST_F(LetterPoolTest, ExpiryFollowsTheKeepingChoice) {
    M(0).letterKeep[1] = 4; // five days
    pool.PostLetter(0, Letter(0));
    uint32_t dayStart = world.tick;
    // Choice 4 keeps letters for five days, 5 * 256 = 1280 ticks, and again the letter goes only
    // once it is older than that.
    world.tick = dayStart + 1280;
    pool.ExpireMerchantLetters(0);
    EXPECT_EQ(Count(0), 1u);
    world.tick = dayStart + 1281;
    pool.ExpireMerchantLetters(0);
    EXPECT_EQ(Count(0), 0u);

    // Closing a category drops what it holds at the next expiry.
    pool.PostLetter(0, Letter(10));
    M(0).letterKeep[0] = 5;
    // The letter was accepted while the category was still open. One tick passes so that it has
    // some age, since the limits above are only passed by going beyond them.
    world.tick += 1;
    pool.ExpireMerchantLetters(0);
    EXPECT_EQ(Count(0), 0u);
}

TEST_F(LetterPoolTest, GrowthKeepsIndices) {
    for (int i = 0; i < 200; ++i) {
        CLetter l = Letter(6);
        // Each letter carries its number, so that the check at the end can tell whether its
        // contents stayed under the same index when the pool grew.
        l.SetU32At(8, static_cast<uint32_t>(i));
        pool.PostLetter(0, l);
    }
    EXPECT_EQ(pool.Capacity(), 200);
    std::vector<uint16_t> before = pool.ListOf(0);
    pool.PostLetter(0, Letter(6));
    EXPECT_EQ(pool.Capacity(), 400);
    std::vector<uint16_t> after = pool.ListOf(0);
    ASSERT_EQ(after.size(), 201u);
    // The letter that made the pool grow stands at the head, so the old list starts at the second
    // place. The indices must not change, because lists and commands name letters by them.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin() + 1));
    EXPECT_EQ(pool.GetLetter(before.back())->U32At(8), 0u);
}

TEST_F(LetterPoolTest, TheLocalPlayerHearsTheBellAndReadsTheTicker) {
    // This clears one bit of the six and leaves 0x37. The official letter still rings, but it adds
    // no line to the ticker.
    M(0).letterNotify = 0x3F & ~0x08; // no ticker for official notices
    pool.PostLetter(0, Letter(0));      // personal: "Botadura"
    pool.PostLetter(0, Letter(10));     // official: bell only
    pool.PostLetter(1, Letter(0));      // another merchant: nothing here
    EXPECT_EQ(view.bells, 2);
    EXPECT_EQ(view.ticker, (std::vector<std::string>{"Carta personal: Botadura"}));
    EXPECT_EQ(view.icons, 1);

    view.shown = false;
    pool.PostLetter(0, Letter(0));
    EXPECT_EQ(view.bells, 2) << "no game screen, no bell";
}

TEST_F(LetterPoolTest, SeveralPlayersHearTheirLettersWhenTheirTurnComes) {
    seat.severalPlayers = 1;
    seat.localMerchant = 0;
    CLetter a = Letter(0);
    CLetter b = Letter(1); // trade information: "Astillero"
    pool.PostLetter(1, a);
    pool.PostLetter(1, b);
    EXPECT_EQ(view.bells, 0);
    for (uint16_t i : pool.ListOf(1)) EXPECT_TRUE(pool.GetLetter(i)->month & CLetter::kAnnounce);

    pool.ListForTurnScreen(1);
    // Letters for a player whose turn has not come are only marked with kAnnounce. Opening his
    // turn screen rings for each of them and takes the mark off, so they are not announced again.
    EXPECT_EQ(view.bells, 2);
    // The ticker follows the order of posting, although the list itself has the newest letter
    // first.
    EXPECT_EQ(view.ticker, (std::vector<std::string>{"Carta personal: Botadura",
                                                     std::string("Información comercial: Astillero"_cp)}));
    for (uint16_t i : pool.ListOf(1)) EXPECT_FALSE(pool.GetLetter(i)->month & CLetter::kAnnounce);

    // While the world advances time even the local player's letters wait.
    seat.inTimeStep = 1;
    pool.PostLetter(0, Letter(0));
    EXPECT_TRUE(pool.GetLetter(pool.ListOf(0).front())->month & CLetter::kAnnounce);
}

TEST_F(LetterPoolTest, SaveLoadAndOldFormats) {
    pool.PostLetter(kToEveryMerchant, Letter(6));
    CLetter text = Letter(BRIEFSINN_SEESCHLACHTTEXT);
    text.SetTextBlock("Batalla junto a la isla");
    pool.PostLetter(0, text);
    pool.PostLetter(kToGlobalList, Letter(85));
    // A letter is deleted so that the image also has to carry a free place in the pool, not only
    // full lists.
    pool.DeleteLetter(1, pool.ListOf(1).front());

    ByteWriter w;
    pool.Save(w);
    // The announced size must match the bytes written exactly.
    ASSERT_EQ(w.Size(), pool.GetSaveSize());
    std::vector<uint8_t> image = w.Take();
    std::vector<uint16_t> list0 = pool.ListOf(0);

    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(pool.Load(r, &error)) << error;
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(pool.ListOf(0), list0);
    ByteWriter again;
    pool.Save(again);
    EXPECT_EQ(again.Data(), image) << "save, load, save gives the same bytes";

    // Format 1 has no reserved word.
    std::vector<uint8_t> old = image;
    old[0] = 1;
    // Bytes 10 and 11 are the reserved word at the end of the header. Without them the letters
    // start at byte 10 instead of 12, and the loader must take this from the format number in byte
    // 0.
    old.erase(old.begin() + 10, old.begin() + 12);
    ByteReader r1(old);
    ASSERT_TRUE(pool.Load(r1, &error)) << error;
    EXPECT_EQ(pool.ListOf(0), list0);
}

TEST_F(LetterPoolTest, DamagedBlocksAreRefused) {
    pool.PostLetter(kToEveryMerchant, Letter(6));
    pool.PostLetter(kToEveryMerchant, Letter(0));
    ByteWriter w;
    pool.Save(w);
    const std::vector<uint8_t> good = w.Take();
    std::vector<uint16_t> list0 = pool.ListOf(0);

    // Copies the good image and overwrites a few bytes from a given offset on, so each case has a
    // single fault and the others stay untouched.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> p = good;
        for (size_t k = 0; k < bytes.size(); ++k) p[at + k] = bytes[k];
        return p;
    };
    uint16_t first = list0.front();
    // The header takes 12 bytes and each letter 16, so letter 3 starts at byte 60. The header has
    // the capacity at 4 and the head of the global list at 8; a letter has its type at 4 and the
    // index of the next one at 6, low byte first.
    size_t firstAt = 12 + 16 * first;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"newer format", patched(0, {6})},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"capacity beyond the block", patched(4, {0xFF, 0xFF})},
        {"unknown type", patched(firstAt + 4, {200})},
        {"list in a circle", patched(firstAt + 6, {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8)})},
        {"global list into a merchant's", patched(8, {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8)})},
    };
    for (const Case& c : cases) {
        ByteReader r(c.bytes);
        std::string error;
        EXPECT_FALSE(pool.Load(r, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A refused load must leave the pool as it was, so the list from before the damage is
        // still there after each case.
        EXPECT_EQ(pool.ListOf(0), list0) << c.what;
    }
}

TEST_F(LetterPoolTest, RepairCutsListsThatMeetALetterTwice) {
    pool.PostLetter(0, Letter(6));
    pool.PostLetter(0, Letter(6));
    pool.PostLetter(1, Letter(6));
    std::vector<uint16_t> l0 = pool.ListOf(0);
    // Merchant 1's only letter now runs on into merchant 0's list.
    pool.GetLetter(pool.ListOf(1).front())->next = l0.front();
    // After the repair the two shared letters belong to merchant 0 alone, and merchant 1's list
    // ends after his own letter. Left as it was, deleting through one list would break the other.
    pool.RepairLists();
    EXPECT_EQ(pool.ListOf(0), l0);
    EXPECT_EQ(pool.ListOf(1).size(), 1u);
}

TEST_F(LetterPoolTest, LetterCommandsActOnlyForTheSendersOwnMerchant) {
    pool.PostLetter(0, Letter(6));
    pool.PostLetter(1, Letter(6));
    pool.PostLetter(kToGlobalList, Letter(85));
    uint16_t mine = pool.ListOf(0).front();
    uint16_t his = pool.ListOf(1).front();

    // The letter exists, but it hangs in merchant 1's list while the command names merchant 0, so
    // nothing may change.
    const CGameCommand read = ToCommand(cmd::MarkLetterRead{0, his});
    ExecuteCommand(TestState(), read);
    EXPECT_TRUE(pool.GetLetter(his)->IsUnread()) << "not in merchant 0's list";
    const CGameCommand readMine = ToCommand(cmd::MarkLetterRead{0, mine});
    ExecuteCommand(TestState(), readMine);
    EXPECT_FALSE(pool.GetLetter(mine)->IsUnread());

    // A client slot that plays nobody may not delete merchant 1's letter.
    CGameCommand del = ToCommand(cmd::DeleteLetter{1, his});
    del.sender = 3;
    ExecuteCommand(TestState(), del);
    EXPECT_EQ(Count(1), 1u);
    // The same command is sent again and only the sender differs, so it is the sender's slot that
    // decides between refusal and deletion.
    del.sender = kHostSlot;
    ExecuteCommand(TestState(), del);
    EXPECT_EQ(Count(1), 0u);
    const CGameCommand delGlobal = ToCommand(cmd::DeleteLetter{-1, pool.ListOf(kToGlobalList).front()});
    ExecuteCommand(TestState(), delGlobal);
    EXPECT_EQ(Count(kToGlobalList), 0u);

    // Settings: the merchant, eight keeping choices and the notices.
    cmd::SetLetterSettings settings{1, {2, 3, 4, 9, 9, 9, 9, 9}, 0x15};
    ExecuteCommand(TestState(), ToCommand(settings));
    EXPECT_EQ(M(1).letterKeep, (std::array<uint8_t, 8>{2, 3, 4, 9, 9, 9, 9, 9}));
    EXPECT_EQ(M(1).letterNotify, 0x15);
    // The 9s in the last five places were accepted above, yet a 6 in the first place is refused.
    // The whole command is dropped and the old 2 stays.
    settings.keep[0] = 6; // beyond the keeping table
    ExecuteCommand(TestState(), ToCommand(settings));
    EXPECT_EQ(M(1).letterKeep[0], 2) << "a choice beyond the table is refused";

    pool.PostLetter(1, Letter(0));
    M(1).letterKeep[1] = 5;
    world.tick += 1;
    const CGameCommand apply = ToCommand(cmd::ApplyLetterSettings{1, 1});
    ExecuteCommand(TestState(), apply);
    EXPECT_EQ(Count(1), 0u);
}

TEST_F(LetterPoolTest, AnswersBecomeCommands) {
    // The newest letter is at the head of the list, so its index can be read there straight after
    // posting.
    auto post = [&](CLetter l) {
        pool.PostLetter(0, l);
        return pool.ListOf(0).front();
    };
    CLetter offer = Letter(BRIEFSINN_SPIELERANGEBOTVON);
    offer.SetU32At(8, 500);
    offer.SetU16At(12, 7);
    offer.SetU16At(14, 9);
    uint16_t o = post(offer);
    // This letter sends a command for button 0 alone. Button 1 and -1, closing without a button,
    // both give none, so the caller has to test the result before using it.
    EXPECT_FALSE(BuildAnswer(pool, o, 1, 0, DrawZero).has_value());
    EXPECT_FALSE(BuildAnswer(pool, o, -1, 0, DrawZero).has_value());
    EXPECT_EQ(*BuildAnswer(pool, o, 0, 0, DrawZero), CGameCommand(kCloseOffer, 500, 7, 9, -1));

    CLetter to = Letter(BRIEFSINN_SPIELERANGEBOTAN);
    to.SetU32At(8, 1);
    // Here the chosen button travels along as the last argument, while the offer received from
    // another player sends -1 there.
    EXPECT_EQ(*BuildAnswer(pool, post(to), 2, 0, DrawZero), CGameCommand(kCloseOffer, 1, 0, 0, 2));

    CLetter mission = Letter(BRIEFSINN_MISSION_PERSOENLICH);
    std::array<uint8_t, 16> header{};
    // The variable's number is stored low byte first, so 0x21 and 0x01 make 0x121. Byte 10 holds
    // the 3 that follows it in the command.
    header[8] = 0x21;
    header[9] = 0x01;
    header[10] = 3;
    mission.SetMission(header, "Texto");
    uint16_t m = post(mission);
    EXPECT_EQ(*BuildAnswer(pool, m, 1, 0, DrawZero), CGameCommand(kSetMissionVariable, 0x121, 3, 1, m));

    CLetter prince = Letter(BRIEFSINN_FUERST_KREDIT_FRAGE, 1);
    prince.SetU8At(15, 4);
    uint16_t p = post(prince);
    EXPECT_EQ(*BuildAnswer(pool, p, 0, 3, DrawZero), ToCommand(cmd::AcceptContract{1, 3, 4, p}))
        << "the answering player's merchant goes with the command";

    CLetter loan = Letter(BRIEFSINN_KREDIT_PFAENDEN);
    loan.SetU16At(10, 77);
    uint16_t l = post(loan);
    EXPECT_EQ(*BuildAnswer(pool, l, 1, 0, DrawZero), CGameCommand(kSettleTownsmanLoan, 77, l, 1));

    // The matchmaker's second letter: draws travel inside the command.
    CLetter second = Letter(BRIEFSINN_WERBER_2NDBRIEF);
    // Each byte holds its own position, so the values expected in the command show which byte of
    // the letter they came from.
    for (int k = 10; k < 16; ++k) second.SetU8At(k, static_cast<uint8_t>(k));
    uint16_t s = post(second);
    g_drawAt = 0;
    int draws[8] = {3, 100, 0x1AB, 6, 0, 0, 0, 0};
    std::copy(draws, draws + 8, g_draws);
    CGameCommand wedding = *BuildAnswer(pool, s, 0, 0, DrawScripted);
    EXPECT_EQ(wedding.id, kFixWeddingDate);
    // The first draw is 3, which makes 17 days, or 4352 ticks from now. The draws are made while
    // the command is built, so all machines that run it get the same wedding.
    EXPECT_EQ(static_cast<uint32_t>(wedding.a1), world.tick + (14 + 3) * 256);
    EXPECT_EQ(CGameCommand::Lo(wedding.a2), 5110 + 100);
    // The third draw is 0x1AB, and only its low byte goes into the command.
    EXPECT_EQ(CGameCommand::Byte(wedding.a2, 2), 0xAB);
    EXPECT_EQ(CGameCommand::Byte(wedding.a2, 3), 14);
    // Bytes 12, 13 and 10 go in unchanged, while byte 11 is reduced to odd or even, here 1. On the
    // next line the fourth draw, 6, is reduced the same way to 2.
    EXPECT_EQ(wedding.a3, CGameCommand::Pack8(12, 13, 11 % 2, 10));
    EXPECT_EQ(wedding.a4, CGameCommand::Pack8(6 % 4, 0, 0, 0));

    EXPECT_FALSE(BuildAnswer(pool, post(Letter(0)), 0, 0, DrawZero).has_value());
}

TEST_F(LetterPoolTest, MapPiecesAreChargedOnlyWhenTheyReachAMap) {
    CLetter map = Letter(BRIEFSINN_MISSIONSKARTENEU);
    // A map has nine pieces, one bit each. 0x1FE lacks only bit 0, and FindMissionMap names the
    // missing piece by its bit value, here 1.
    map.SetU16At(10, 0x1FE);
    pool.PostLetter(0, map);
    uint16_t mapIndex = pool.ListOf(0).front();
    // Another letter is posted in front of the map, or the move to the head after buying could not
    // be seen.
    pool.PostLetter(0, Letter(6));
    EXPECT_EQ(pool.FindMissionMap(0, DrawZero), std::make_pair(mapIndex, uint16_t{1}));

    int32_t cash = M(0).cash;
    // A letter that is not his: nothing bought, nothing paid.
    pool.PostLetter(1, Letter(BRIEFSINN_MISSIONSKARTENEU));
    EXPECT_FALSE(pool.BuyMapPiece(0, pool.ListOf(1).front(), 500, 1));
    EXPECT_EQ(M(0).cash, cash);

    // Buying sets the missing bit, 0x1FE | 1 = 0x1FF, takes the price and turns the new-map letter
    // into a plain map. With no piece missing, the search afterwards finds nothing.
    EXPECT_TRUE(pool.BuyMapPiece(0, mapIndex, 500, 1));
    EXPECT_EQ(M(0).cash, cash - 500);
    const CLetter& bought = *pool.GetLetter(mapIndex);
    EXPECT_EQ(bought.type, BRIEFSINN_MISSIONSKARTE);
    EXPECT_EQ(bought.U16At(10), 0x1FF);
    EXPECT_EQ(pool.ListOf(0).front(), mapIndex) << "moved to the head of his list";
    EXPECT_EQ(pool.FindMissionMap(0, DrawZero), std::make_pair(kNoLetter, uint16_t{0}));

    // Several pieces missing: the draw picks one of them.
    CLetter fresh = Letter(BRIEFSINN_MISSIONSKARTENEU);
    // Bits 4 to 8 are there and bits 0 to 3 are missing. The highest draw, 255, picks the last of
    // these four, bit 3, whose value is 8.
    fresh.SetU16At(10, 0x1F0);
    pool.PostLetter(3, fresh);
    g_drawAt = 0;
    g_draws[0] = 255;
    EXPECT_EQ(pool.FindMissionMap(3, DrawScripted).second, 8) << "the last of bits 0..3";

    // Finding the target completes map letters and removes new-map letters.
    auto [x, y] = CLetterPool::MapTarget(3);
    EXPECT_EQ(x, 159);
    CLetter target = Letter(BRIEFSINN_MISSIONSKARTENEU);
    target.SetU16At(12, static_cast<uint16_t>(x));
    target.SetU16At(14, static_cast<uint16_t>(y));
    pool.PostLetter(3, target);
    CLetter full = Letter(BRIEFSINN_MISSIONSKARTE);
    full.SetU16At(12, static_cast<uint16_t>(x));
    full.SetU16At(14, static_cast<uint16_t>(y));
    pool.PostLetter(3, full);
    size_t before = Count(3);
    // Of merchant 3's three letters, the new map with this target is removed and the plain one is
    // completed. The first has another target and stays, so two remain.
    pool.MarkMapFound(3, 3);
    EXPECT_EQ(Count(3), before - 1);
    EXPECT_GT(pool.GetLetter(pool.ListOf(3).front())->U16At(10), 510);
    EXPECT_TRUE(pool.HasMapLetter(pool.ListOf(3).front()));
}

TEST_F(LetterPoolTest, TavernTravellerAndRecruiterLetters) {
    CLetter mission = Letter(BRIEFSINN_MISSION_KNEIPENTYP, 1);
    std::array<uint8_t, 16> header{};
    uint32_t due = world.tick + 100;
    // The due tick goes into bytes 4 to 7 of the header, low byte first, so 0x01020304 is stored
    // as 04 03 02 01.
    for (int k = 0; k < 4; ++k) header[4 + k] = static_cast<uint8_t>(due >> (8 * k));
    header[8] = 5;
    header[10] = 2;
    mission.SetMission(header, "x");
    pool.PostLetter(0, mission);
    uint16_t m = pool.ListOf(0).front();
    EXPECT_EQ(pool.FindTavernMission(m, 1), m);
    EXPECT_EQ(pool.FindTavernMission(m, 0), kNoLetter);
    // The offer is over on the due tick itself, not one tick later. The letter stays in the list
    // until it is removed by its number 5 and value 2, both of which must match.
    world.tick = due;
    EXPECT_EQ(pool.FindTavernMission(m, 1), kNoLetter) << "the offer has run out";
    EXPECT_FALSE(pool.RemoveTavernMissionLetter(0, 5, 3));
    EXPECT_TRUE(pool.RemoveTavernMissionLetter(0, 5, 2));
    EXPECT_EQ(Count(0), 0u);

    CLetter traveller = Letter(BRIEFSINN_MISSIONSREISENDER, 1);
    traveller.SetU16At(8, 44);
    traveller.SetU16At(12, 1234);
    pool.PostLetter(0, traveller);
    // 0xFFFF means that no letter matched and none was removed. On a match the word at 12 is
    // returned and the letter deleted in the same call, so the value can be had only once.
    EXPECT_EQ(pool.RemoveTravellerLetter(0, 1, 45), 0xFFFF);
    EXPECT_EQ(pool.RemoveTravellerLetter(0, 1, 44), 1234);
    EXPECT_EQ(Count(0), 0u);

    CLetter first = Letter(BRIEFSINN_WERBER_1STBRIEF);
    first.SetU16At(14, 200);
    CLetter second = Letter(BRIEFSINN_WERBER_2NDBRIEF);
    second.SetU8At(15, 9);
    pool.PostLetter(0, first);
    pool.PostLetter(0, second);
    // Starts from the head of the list and goes on down it, so both letters are reset in one call.
    // Each type keeps its answer elsewhere, the second letter in byte 15 and the first in the word
    // at 14.
    pool.ResetRecruiterAnswers(pool.ListOf(0).front());
    EXPECT_EQ(pool.GetLetter(pool.ListOf(0)[0])->U8At(15), 0);
    EXPECT_EQ(pool.GetLetter(pool.ListOf(0)[1])->U16At(14), 0);

    CLetter noRise = Letter(BRIEFSINN_KEINAUFSTIEG_B);
    noRise.SetU16At(10, 3);
    pool.PostLetter(0, noRise);
    EXPECT_TRUE(pool.HasNoPromotionLetter(pool.ListOf(0).front(), 3));
    EXPECT_FALSE(pool.HasNoPromotionLetter(pool.ListOf(0).front(), 4));
}

TEST_F(LetterPoolTest, PirateKills) {
    TestState().ships.Clear();
    uint16_t person = TestState().ships.AllocCaptain(TestState().world, true);
    ASSERT_NE(person, 0xFFFF);
    CCaptain* p = TestState().ships.GetPerson(person);
    p->firstName = 0x12;
    p->familyName = 0x34;
    // The pirate's identity packs the first name into the top byte, the family name into the next
    // and the person's index into the low 16 bits. For person 0 this gives 0x12340000.
    int32_t identity = static_cast<int32_t>((0x12u << 24) | (0x34u << 16) | person);
    EXPECT_EQ(pool.CheckPirateKill(TestState().ships, 0, -1), 0);
    // Flipping bit 16 turns the family name 0x34 into 0x35. The names guard against an index that
    // has since gone to another person.
    EXPECT_EQ(pool.CheckPirateKill(TestState().ships, 0, identity ^ 0x00010000), 1) << "name bytes do not match";
    EXPECT_EQ(pool.CheckPirateKill(TestState().ships, 0, identity), 1) << "no pirate ship under him";
    CLetter kill = Letter(BRIEFSINN_PIRATENKILL);
    // The kill letter holds the same identity in two halves, the names at 8 and the index at 10.
    // Once it is in merchant 0's list, the check answers 2 instead of 1.
    kill.SetU16At(8, static_cast<uint16_t>(static_cast<uint32_t>(identity) >> 16));
    kill.SetU16At(10, person);
    pool.PostLetter(0, kill);
    EXPECT_EQ(pool.CheckPirateKill(TestState().ships, 0, identity), 2);
    TestState().ships.Clear();
}

TEST_F(LetterPoolTest, AnAnswerIsQueuedStampedWithThisMachinesSlot) {
    CLetter offer = Letter(BRIEFSINN_SPIELERANGEBOTAN);
    offer.SetU32At(8, 321);
    pool.PostLetter(0, offer);
    // The session is shared between tests, so the queue is emptied first; otherwise the count of
    // one below could include older commands.
    TestSession().outgoing.FreeChain();
    TestSession().outgoing.SetCount(0);
    int32_t oldSlot = TestSession().ownSlot;
    TestSession().ownSlot = 0;
    AnswerLetter(TestSession(), pool.ListOf(0).front(), 1);
    AnswerLetter(TestSession(), pool.ListOf(0).front(), -1); // closed without a button
    // Two answers were given but one command is queued, because closing the letter without a
    // button sends nothing.
    ASSERT_EQ(TestSession().outgoing.Count(), 1);
    EXPECT_EQ(TestSession().outgoing[0], CGameCommand(kCloseOffer, 321, 0, 0, 1));
    TestSession().outgoing.SetCount(0);
    TestSession().ownSlot = oldSlot;
}
