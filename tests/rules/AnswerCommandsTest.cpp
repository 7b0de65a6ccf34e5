// The answers a player gives through his letters, played as the game plays
// them: the letter's answer becomes a command (BuildAnswer) and the command
// runs through the game's table. Offers change hands, the broker takes his
// fee once, missions hear their answers, and a townsman's unpaid loan is
// seized or forgiven; another merchant's offer, letter or loan is never
// touched.

#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "rules/AnswerCommands.h"
#include "rules/GameCommand.h"
#include "rules/LetterCommands.h"
#include "rules/TavernCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/Town.h"

#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr int kGrain = 0;
constexpr uint16_t kPlayer = 0;
constexpr uint16_t kRival = 1;
// The slot a command comes from decides for whom it may act. The rival sits at slot 1 and the
// player at slot 2, besides the host's own seat.
constexpr int32_t kClientSlot = 1;
constexpr int32_t kPlayersClient = 2;

// Stands in for the random draw that BuildAnswer asks for, so a test gets the same command each
// time.
int FixedDraw() { return 1234; }

class AnswerCommandsTest : public ::testing::Test {
protected:
    // Both merchants are made human, because a computer trader receives no offers. Both start with
    // 50000, the sum the cash checks below count from.
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        state.ships.UseNameLists(state.names);
        for (uint16_t m : {kPlayer, kRival}) {
            M(m).computerFlags = 0;
            M(m).cash = 50000;
        }
        // The rival plays on a client; the host's player is merchant 0, who
        // also sits at a second client (slot 2) to show what a client may
        // not do for another.
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[kClientSlot] = kRival;
        state.slotMerchant[kPlayersClient] = kPlayer;
    }

    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }
    CWorld& World() { return state.world; }

    // The table is asked before the command runs, since running it changes the state the verdict
    // depends on. The command is executed even after a refusal, so a test can also check that a
    // refused command alters nothing.
    bool Run(CGameCommand cmd, int32_t slot = kHostSlot) {
        cmd.sender = slot;
        const bool accepted = GameCommandTable().Accepts(state, cmd);
        ExecuteCommand(state, cmd);
        return accepted;
    }
    template <CommandStruct X> bool Run(const X& order, int32_t slot = kHostSlot) { return Run(ToCommand(order), slot); }
    // The player answers his letter as the letters menu does.
    bool Answer(uint16_t owner, uint16_t letter, int answer, int32_t slot = kHostSlot) {
        const auto cmd = BuildAnswer(state.letters, letter, answer, owner, FixedDraw);
        return cmd && Run(*cmd, slot);
    }
    // A new letter becomes the head of its owner's list, so the head read right after posting is
    // its index.
    uint16_t Post(uint16_t owner, const CLetter& l) {
        state.letters.PostLetter(owner, l);
        return M(owner).letterHead;
    }
    std::vector<uint16_t> LettersOfType(int owner, uint8_t type) const {
        std::vector<uint16_t> out;
        for (uint16_t i : state.letters.ListOf(owner))
            if (state.letters.GetLetter(i)->type == type) out.push_back(i);
        return out;
    }
    // When several events of the type are pending, due gets the tick of the last one met; when
    // there is none it is left untouched. It is only meaningful where a single match is expected.
    size_t PendingOfType(uint16_t type, uint32_t* due = nullptr) const {
        size_t n = 0;
        for (uint16_t i : state.events.PendingIndices())
            if (const CEvent* e = state.events.GetEvent(i); e->type == type) {
                ++n;
                if (due) *due = e->dueTick;
            }
        return n;
    }

    // Declared before the state, so the directory is destroyed after it and outlives the game that
    // was built on it.
    test::TempDir dir{true};
    CGameState state;
};

// ---------------------------------------------------------------------------
// Offers

TEST_F(AnswerCommandsTest, GoodsOfferedAndAcceptedChangeHandsWithThePrice) {
    World().FindKontor(kPlayer, 0, true)->stock[kGrain] = 5 * 2000;
    // The receiver needs an office in the offer's town before he accepts, as this is where the
    // goods are put.
    CKontor& buyerOffice = *World().FindKontor(kRival, 0, true);
    const cmd::MakeOffer offer{7, 3000, kPlayer, kRival, 0, CMerchantOffer::kGoods, CGameCommand::Pack16(kGrain, 4)};
    ASSERT_TRUE(Run(offer));
    EXPECT_EQ(World().FindKontor(kPlayer, 0, false)->stock[kGrain], 2000) << "four loads held back";
    const std::vector<uint16_t> offered = LettersOfType(kRival, BRIEFSINN_SPIELERANGEBOTAN);
    ASSERT_EQ(offered.size(), 1u);
    ASSERT_EQ(LettersOfType(kPlayer, BRIEFSINN_SPIELERANGEBOTVON).size(), 1u);

    // The offerer cannot accept for the receiver, nor can a client.
    EXPECT_FALSE(Run(cmd::CloseOffer{7, kPlayer, kRival, 0}, kPlayersClient));
    EXPECT_FALSE(Answer(kRival, offered[0], 0, kPlayersClient));
    ASSERT_TRUE(Answer(kRival, offered[0], 0, kClientSlot));

    EXPECT_EQ(buyerOffice.stock[kGrain], 4 * 2000);
    EXPECT_EQ(M(kRival).cash, 47000);
    EXPECT_EQ(M(kPlayer).cash, 53000);
    EXPECT_TRUE(World().offers.Empty());
    EXPECT_TRUE(LettersOfType(kRival, BRIEFSINN_SPIELERANGEBOTAN).empty());
    EXPECT_TRUE(LettersOfType(kPlayer, BRIEFSINN_SPIELERANGEBOTVON).empty());
}

// The offerer sells 20000 in money for 3000, and the 20000 leave his cash when he makes the offer.
// A refusal brings them back. So does an acceptance by someone with only 100: the command itself
// is accepted, but the offer ends as if refused.
TEST_F(AnswerCommandsTest, ARefusedOrUnpaidOfferGoesBackToTheOfferer) {
    World().FindKontor(kRival, 0, true);
    struct Case {
        const char* name;
        int32_t rivalCash;
        int answer;
    };
    for (const Case& c : {Case{"refused", 50000, 1}, Case{"accepted without the money", 100, 0}}) {
        SCOPED_TRACE(c.name);
        // Both sums are set anew in each round, so the second does not depend on how the first
        // ended.
        M(kRival).cash = c.rivalCash;
        M(kPlayer).cash = 50000;
        ASSERT_TRUE(Run(cmd::MakeOffer{9, 3000, kPlayer, kRival, 0, CMerchantOffer::kMoney, 20000}));
        EXPECT_EQ(M(kPlayer).cash, 30000);
        const std::vector<uint16_t> offered = LettersOfType(kRival, BRIEFSINN_SPIELERANGEBOTAN);
        ASSERT_EQ(offered.size(), 1u);
        ASSERT_TRUE(Answer(kRival, offered[0], c.answer, kClientSlot));
        EXPECT_EQ(M(kPlayer).cash, 50000);
        EXPECT_EQ(M(kRival).cash, c.rivalCash);
        EXPECT_TRUE(World().offers.Empty());
    }
}

TEST_F(AnswerCommandsTest, OffersThatCannotBeMadeAreRefused) {
    using C = CGameCommand;
    // Kind 2 is money and kind 0 goods. The order sent from the rival's slot is otherwise sound,
    // so it is refused for its sender alone.
    const struct {
        const char* name;
        C cmd;
        int32_t slot;
    } cases[] = {
        {"a negative price", ToCommand(cmd::MakeOffer{1, -500, kPlayer, kRival, 0, 2, 100}), kHostSlot},
        {"negative money", ToCommand(cmd::MakeOffer{1, 500, kPlayer, kRival, 0, 2, -100}), kHostSlot},
        {"no goods", ToCommand(cmd::MakeOffer{1, 500, kPlayer, kRival, 0, 0, C::Pack16(kGrain, 0)}), kHostSlot},
        {"to himself", ToCommand(cmd::MakeOffer{1, 500, kPlayer, kPlayer, 0, 2, 100}), kHostSlot},
        {"another merchant's money", ToCommand(cmd::MakeOffer{1, 500, kPlayer, kRival, 0, 2, 100}), kClientSlot},
        {"a town out of range", ToCommand(cmd::MakeOffer{1, 500, kPlayer, kRival, 9, 2, 100}), kHostSlot},
        {"an offer that does not exist", ToCommand(cmd::CloseOffer{5, kPlayer, kRival, 0}), kHostSlot},
    };
    // Run executes each command even when it was refused, so the equal hash shows that none of
    // them changed the shared game.
    const uint64_t before = test::SharedGameHash(state);
    for (const auto& c : cases) EXPECT_FALSE(Run(c.cmd, c.slot)) << c.name;
    EXPECT_EQ(test::SharedGameHash(state), before);
}

// An offer names only what its sender has in the offer's town, and goes to
// another player: goods of his office and ships in port there, his own cash,
// a ship of his lying free in that port.
TEST_F(AnswerCommandsTest, AnOfferHoldsOnlyWhatTheSenderHasInTheTown) {
    using C = CGameCommand;
    // Two loads in the office and one on the ship in port make three in town. Three loads can
    // therefore be offered and four cannot, and 50000 in cash is likewise the last sum allowed.
    World().FindKontor(kPlayer, 0, true)->stock[kGrain] = 2 * 2000;
    const uint16_t here = test::AddFleetShip(state, kPlayer, 0, "Ana", kShipIdle);
    state.ships.GetShip(here)->cargo[kGrain] = 2000;
    const uint16_t away = test::AddFleetShip(state, kPlayer, 1, "Bea", kShipIdle);
    const uint16_t rivals = test::AddFleetShip(state, kRival, 0, "Cid", kShipIdle);
    auto offer = [](uint8_t kind, int32_t value, uint16_t to = kRival) {
        return ToCommand(cmd::MakeOffer{5, 100, kPlayer, static_cast<uint8_t>(to), 0, kind, value});
    };
    const struct {
        const char* name;
        C cmd;
        bool accepted;
    } cases[] = {
        {"three loads from office and ship", offer(CMerchantOffer::kGoods, C::Pack16(kGrain, 3)), true},
        {"more loads than the town holds of his", offer(CMerchantOffer::kGoods, C::Pack16(kGrain, 4)), false},
        {"all his cash", offer(CMerchantOffer::kMoney, 50000), true},
        {"more than his cash", offer(CMerchantOffer::kMoney, 50001), false},
        {"his ship in port", offer(CMerchantOffer::kShip, here), true},
        {"his ship in another town", offer(CMerchantOffer::kShip, away), false},
        {"the receiver's own ship", offer(CMerchantOffer::kShip, rivals), false},
        {"a ship index above 16 bits", offer(CMerchantOffer::kShip, 0x10000 | here), false},
    };
    // Only the table is asked here and nothing is executed, so each case is judged against the
    // same stock, cash and ships. The index above 16 bits would name his own ship if it were cut
    // to its low half, so it has to be checked at full width.
    for (const auto& c : cases) {
        C cmd = c.cmd;
        cmd.sender = kHostSlot;
        EXPECT_EQ(GameCommandTable().Accepts(state, cmd), c.accepted) << c.name;
    }
    // A computer trader receives no offers; refused, the game stays as it was.
    M(kRival).computerFlags = 1;
    // The same offer of 100 would be covered by his cash, so the receiver is the only ground for
    // refusing it.
    EXPECT_FALSE(test::RunCommandFrom(state, offer(CMerchantOffer::kMoney, 100), kHostSlot));
    M(kRival).computerFlags = 0;
    // Held back, the three loads leave office and ship.
    ASSERT_TRUE(test::RunCommandFrom(state, cases[0].cmd, kHostSlot));
    EXPECT_EQ(World().FindKontor(kPlayer, 0, false)->stock[kGrain], 0);
    EXPECT_EQ(state.ships.GetShip(here)->cargo[kGrain], 0);
}

// ---------------------------------------------------------------------------
// The marriage broker

uint16_t PostBrokerLetter(CGameState& state, uint16_t lastDay) {
    CLetter l;
    l.type = BRIEFSINN_WERBER_1STBRIEF;
    l.key = 1;
    l.SetU16At(8, 3);
    l.SetU16At(10, 4);
    l.SetU16At(12, 2000);
    l.SetU16At(14, lastDay);
    state.letters.PostLetter(kPlayer, l);
    return state.world.GetMerchant(kPlayer)->letterHead;
}

TEST_F(AnswerCommandsTest, TheBrokerTakesHisFeeOnceInTimeOrTooLate) {
    const uint16_t today = World().dayOfYear;
    struct Case {
        const char* name;
        uint16_t lastDay;
        bool inTime;
    };
    for (const Case& c : {Case{"in time", static_cast<uint16_t>(today + 14), true},
                          Case{"too late", static_cast<uint16_t>(today - 1), false}}) {
        SCOPED_TRACE(c.name);
        // Both rounds run in one world, so the sums and counts are taken afresh and each check
        // looks only at the change. The fee goes in either case; in time it brings the event of
        // the bride, too late a letter of type 43.
        const int32_t cash = M(kPlayer).cash;
        const int32_t paid = M(kPlayer).accounts[kAccOtherPayments];
        const size_t brides = PendingOfType(EREIGNIS_NEUEBRAUT);
        const size_t sorry = LettersOfType(kPlayer, 43).size();
        const uint16_t letter = PostBrokerLetter(state, c.lastDay);
        ASSERT_TRUE(Answer(kPlayer, letter, 0));
        EXPECT_EQ(M(kPlayer).cash, cash - 2000);
        EXPECT_EQ(M(kPlayer).accounts[kAccOtherPayments], paid + 2000);
        EXPECT_EQ(state.letters.GetLetter(letter)->U16At(14), 0) << "the letter cannot be answered again";
        uint32_t due = 0;
        EXPECT_EQ(PendingOfType(EREIGNIS_NEUEBRAUT, &due), brides + (c.inTime ? 1 : 0));
        EXPECT_EQ(LettersOfType(kPlayer, 43).size(), sorry + (c.inTime ? 0 : 1));
        if (c.inTime) {
            // The wait grows with the distance from his home town to town 1, the letter's key,
            // from 2 days up to 8. A distance of 24 gives 24 / 8 + 2 = 5 days, and from 48 on it
            // stays at 8.
            const uint32_t d = World().GetTownDistance(M(kPlayer).homeTown, 1);
            EXPECT_EQ(due, World().tick + std::min<uint32_t>(d / 8 + 2, 8) * kTicksPerDay);
        } else {
            const CLetter& tooLate = *state.letters.GetLetter(LettersOfType(kPlayer, 43).front());
            EXPECT_EQ(tooLate.key, 1);
            EXPECT_EQ(tooLate.U16At(8), 3);
            EXPECT_EQ(tooLate.U16At(10), 4);
            EXPECT_EQ(tooLate.U16At(12), 2000);
        }
        // A second answer (or a lower fee) is refused.
        EXPECT_FALSE(Answer(kPlayer, letter, 0));
        EXPECT_EQ(M(kPlayer).cash, cash - 2000);
    }
}

TEST_F(AnswerCommandsTest, TheBrokersFeeComesFromHisLetter) {
    const uint16_t letter = PostBrokerLetter(state, static_cast<uint16_t>(World().dayOfYear + 14));
    auto cmd = *BuildAnswer(state.letters, letter, 0, kPlayer, FixedDraw);
    // The command carries the fee packed together with the letter's index. Here the fee is
    // replaced by 1 while the index stays right, and the order is refused because the sum differs
    // from the letter's.
    cmd.a1 = CGameCommand::Pack16(1, letter);
    EXPECT_FALSE(Run(cmd)) << "a fee of 1 for a letter asking 2000";
    // The rival cannot pay the player's broker.
    auto theirs = *BuildAnswer(state.letters, letter, 0, kRival, FixedDraw);
    EXPECT_FALSE(Run(theirs, kClientSlot));
    EXPECT_EQ(M(kPlayer).cash, 50000);
}

// ---------------------------------------------------------------------------
// Missions

class MissionAnswers : public AnswerCommandsTest {
protected:
    // The base set-up has to come first, as it builds the world whose tick the mission is
    // scheduled from. The mission has three variables, and -1 means that one is not set yet.
    void SetUp() override {
        AnswerCommandsTest::SetUp();
        mission = state.events.ScheduleIndex(World().tick + 100);
        CEvent& ev = *state.events.GetEvent(mission);
        ev.type = EREIGNIS_MISSION;
        ev.params.fill(0);
        state.events.SetMissionVariables(mission, {-1, -1, -1});
    }
    // Byte 4 of the header is nonzero while the letter is open. Bytes 8 and 9 hold the mission's
    // event index, low byte first, and byte 10 the number of the variable that takes the answer.
    uint16_t PostMission(uint16_t owner, uint8_t type, uint8_t answerVariable) {
        std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
        header[4] = 9; // still open
        header[8] = static_cast<uint8_t>(mission);
        header[9] = static_cast<uint8_t>(mission >> 8);
        header[10] = answerVariable;
        CLetter l;
        l.type = type;
        l.key = 0;
        l.SetMission(header, "Una tarea");
        return Post(owner, l);
    }
    // Gives the mission's own list and not a copy, so each call shows the present values. The
    // mission must still exist, as the pointer is not checked.
    std::vector<int32_t>& Vars() { return *state.events.MissionVariables(mission); }

    uint16_t mission = 0xFFFF;
};

TEST_F(MissionAnswers, AnAnswerSetsItsVariableWhileTheMissionHasIt) {
    const uint16_t letter = PostMission(kPlayer, BRIEFSINN_MISSION_AMTLICH, 1);
    ASSERT_TRUE(Answer(kPlayer, letter, 5));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{-1, 5, -1}));
    EXPECT_EQ(state.letters.GetLetter(letter)->HeaderU32(4), 0u);

    // A variable at the count changes nothing, though the letter is closed.
    const uint16_t beyond = PostMission(kPlayer, BRIEFSINN_MISSION_AMTLICH, 3);
    ASSERT_TRUE(Answer(kPlayer, beyond, 6));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{-1, 5, -1}));
    EXPECT_EQ(state.letters.GetLetter(beyond)->HeaderU32(4), 0u);

    // Another merchant's mission letter is not his to answer.
    const uint16_t rivals = PostMission(kRival, BRIEFSINN_MISSION_AMTLICH, 2);
    EXPECT_FALSE(Run(cmd::SetMissionVariable{mission, 2, 7, rivals}, kPlayersClient));
    EXPECT_EQ(Vars()[2], -1);
}

TEST_F(MissionAnswers, ATavernMissionIsTakenOnceAndOnlyWithItsLetter) {
    // Variable 0 takes the merchant, variable 1 his answer.
    const cmd::AcceptMission take{mission, 1, 0, 4, kRival};
    EXPECT_FALSE(Run(take, kClientSlot)) << "no tavern letter yet";
    EXPECT_EQ(Vars(), (std::vector<int32_t>{-1, -1, -1}));

    PostMission(kRival, BRIEFSINN_MISSION_KNEIPENTYP, 1);
    ASSERT_TRUE(Run(take, kClientSlot));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{kRival, 4, -1}));
    EXPECT_TRUE(LettersOfType(kRival, BRIEFSINN_MISSION_KNEIPENTYP).empty());

    // The player comes too late: his letter goes, the mission stays the rival's.
    PostMission(kPlayer, BRIEFSINN_MISSION_KNEIPENTYP, 1);
    // The late order is accepted as well, because it has work to do: it clears his letter away.
    // The variables stay as the rival's order left them.
    ASSERT_TRUE(Run(cmd::AcceptMission{mission, 1, 0, 8, kPlayer}));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{kRival, 4, -1}));
    EXPECT_TRUE(LettersOfType(kPlayer, BRIEFSINN_MISSION_KNEIPENTYP).empty());
}

TEST_F(MissionAnswers, TheBackRoomSeatsOneMerchantAtTheContactUntilHeLeavesOrTakesTheMission) {
    // The tavern's talks: the back room, and leaving the tavern.
    constexpr int32_t kBackRoomPage = 9, kLeaveTavernPage = 10;
    // Both are offered the contact; its slot is variable 0, the answer 1.
    PostMission(kRival, BRIEFSINN_MISSION_KNEIPENTYP, 1);
    PostMission(kPlayer, BRIEFSINN_MISSION_KNEIPENTYP, 1);
    // The low 16 bits name the mission and the high 16 bits the variable that serves as the seat.
    // With the seat in variable 0 the value is simply the mission's index.
    const int32_t contact = mission; // slot 0 in the high half
    // The first number past the merchants belongs to no one. A talk in its name lets the contact
    // go and frees the seat.
    const int32_t nobody = static_cast<int32_t>(World().GetMerchantCount());
    auto talk = [&](int32_t merchant, int32_t page) { return cmd::TavernPersonDone{contact, merchant, 0, page}; };

    ASSERT_TRUE(Run(talk(kPlayer, kBackRoomPage), kPlayersClient));
    EXPECT_EQ(Vars()[0], kPlayer) << "he sits with the contact";
    // The order is accepted but does not move the player. A taken seat is a normal outcome,
    // whereas a seat that no letter of his names is refused outright.
    ASSERT_TRUE(Run(talk(kRival, kBackRoomPage), kClientSlot));
    EXPECT_EQ(Vars()[0], kPlayer) << "the seat is taken";
    EXPECT_FALSE(Run(cmd::TavernPersonDone{contact | (2 << 16), kRival, 0, kBackRoomPage}, kClientSlot))
        << "a slot no letter of his names";

    // Leaving the tavern, or the contact let go, frees the seat.
    ASSERT_TRUE(Run(talk(kPlayer, kLeaveTavernPage), kPlayersClient));
    EXPECT_EQ(Vars()[0], -1);
    ASSERT_TRUE(Run(talk(kRival, kBackRoomPage), kClientSlot));
    EXPECT_EQ(Vars()[0], kRival);
    ASSERT_TRUE(Run(talk(nobody, kBackRoomPage)));
    EXPECT_EQ(Vars()[0], -1);

    // Seated, he takes the mission up; a late letting-go keeps it his.
    ASSERT_TRUE(Run(talk(kPlayer, kBackRoomPage), kPlayersClient));
    // Once the answer is in variable 1, the merchant in variable 0 is settled. Letting the contact
    // go or leaving the tavern, which freed the seat before, must now change nothing.
    ASSERT_TRUE(Run(cmd::AcceptMission{mission, 1, 0, 4, kPlayer}, kPlayersClient));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{kPlayer, 4, -1}));
    ASSERT_TRUE(Run(talk(nobody, kBackRoomPage)));
    ASSERT_TRUE(Run(talk(kPlayer, kLeaveTavernPage), kPlayersClient));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{kPlayer, 4, -1}));
}

TEST_F(MissionAnswers, AShipAnsweringAContactJoinsTheMissionInTheSlotItsLetterNamed) {
    const uint16_t ship = test::AddFleetShip(state, kPlayer, 0, "Ana", kShipIdle);
    // The letter carries the mission at 8 and the slot at 12. The reply below has no slot of its
    // own, so it can only be taken from this letter.
    auto contact = [&](uint16_t slot) {
        CLetter l;
        l.type = BRIEFSINN_MISSIONSREISENDER;
        l.key = 0;
        l.SetU16At(8, mission);
        l.SetU16At(12, slot);
        Post(kPlayer, l);
    };
    // Slot 3 is one past the three variables. The reply is accepted without writing anything and
    // still uses the letter up, which is why a second one is posted for slot 2. The empty list at
    // the end covers both.
    contact(3);
    ASSERT_TRUE(Run(cmd::ReplyTavernMission{ship, 0, 1, mission}, kPlayersClient));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{-1, -1, -1})) << "a slot past the mission's";
    contact(2);
    ASSERT_TRUE(Run(cmd::ReplyTavernMission{ship, 0, 1, mission}, kPlayersClient));
    EXPECT_EQ(Vars(), (std::vector<int32_t>{-1, -1, ship}));
    EXPECT_TRUE(LettersOfType(kPlayer, BRIEFSINN_MISSIONSREISENDER).empty());
}

// ---------------------------------------------------------------------------
// A townsman's unpaid loan

class LoanAnswers : public AnswerCommandsTest {
protected:
    // A loan of the player's to a townsman of town 0, overdue and told of.
    uint16_t Loan(int32_t amount, uint8_t interest, uint8_t rank) {
        const uint16_t i = state.events.ScheduleIndex(World().tick + 2560);
        CEvent& ev = *state.events.GetEvent(i);
        ev.type = EREIGNIS_KREDITE;
        ev.params.fill(0);
        ev.SetU32At(8, static_cast<uint32_t>(amount));
        // The low byte holds the interest and the upper 24 bits the tick, whose own low byte is
        // cleared to make room.
        ev.SetU32At(12, (World().tick & ~0xFFu) | interest);
        // Byte 16 is the creditor. Once the loan is settled or forgiven it becomes 255, which
        // stands for nobody.
        ev.SetU8At(16, kPlayer);
        ev.SetU8At(17, 255);
        ev.SetU8At(20, 0);
        ev.SetU8At(21, rank);
        ev.SetU8At(22, 2);
        ev.SetU8At(23, 1);
        CLetter l;
        l.type = BRIEFSINN_KREDIT_PFAENDEN;
        l.key = 0;
        // The letter has 16 bits for the sum, so amounts in these tests must stay below 65536. The
        // loan itself is found through the event index at 10.
        l.SetU16At(8, static_cast<uint16_t>(amount));
        l.SetU16At(10, i);
        letter = Post(kPlayer, l);
        return i;
    }
    // Empty unless there is exactly one note of a seizure, so a missing or doubled note makes the
    // text checks that follow fail.
    std::string SeizureText() const {
        const std::vector<uint16_t> notes = LettersOfType(kPlayer, BRIEFSINN_KIPFAENDUNG);
        if (notes.size() != 1) return {};
        const auto block = state.letters.GetLetter(notes[0])->TextBlock();
        return std::string(block.begin(), block.end());
    }
    // Set by Loan; until then it names no letter.
    uint16_t letter = 0xFFFF;
};

TEST_F(LoanAnswers, ALargeLoanIsSeizedAsACaravelWithGoodsAndTheRestInCash) {
    const uint16_t loan = Loan(30000, 0, 0);
    // A seized ship becomes the head of the owner's chain, so a changed head shows that he has
    // been given one.
    const uint16_t shipsBefore = M(kPlayer).firstShip;
    ASSERT_TRUE(Answer(kPlayer, letter, 0));

    const CShip* ship = state.ships.GetShip(M(kPlayer).firstShip);
    ASSERT_NE(M(kPlayer).firstShip, shipsBefore);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->shipClass, 1);
    EXPECT_EQ(ship->owner, kPlayer);
    EXPECT_EQ(ship->town, 0);
    EXPECT_EQ(ship->state, kShipEntering);
    EXPECT_GT(ship->hull, 0);
    EXPECT_LE(ship->timer, 1792);
    // Goods of the townsman's trade for what the ship leaves of the loan,
    // in whole units; what they leave over is paid.
    int64_t worth = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        EXPECT_EQ(ship->cargo[g] % GoodTradeUnit(g), 0) << "good " << g;
        // Counted good by good and cut to whole money each time. This rounding is why the sum is
        // compared below with a tolerance of 2.
        worth += static_cast<int64_t>(static_cast<double>(ship->cargo[g]) * kGoodBasePrice[static_cast<size_t>(g)]);
    }
    EXPECT_GT(worth, 0);
    const int64_t paid = int64_t{M(kPlayer).cash} - 50000;
    EXPECT_GE(paid, 0);
    // The ship settles 20000 of the 30000. Goods and cash together have to make up the other
    // 10000, whichever way the goods were chosen.
    EXPECT_NEAR(static_cast<double>(worth + paid), 10000.0, 2.0);
    EXPECT_EQ(state.events.GetEvent(loan)->U8At(16), 255) << "the loan is his no longer";
    EXPECT_EQ(state.letters.GetLetter(letter)->U16At(10), 0xFFFF);
    const std::string text = SeizureText();
    EXPECT_NE(text.find(ship->name), std::string::npos);
    EXPECT_NE(text.find("\\lEl prestamista de"), std::string::npos);

    // Sent again, nothing more is seized.
    const int32_t cash = M(kPlayer).cash;
    const uint16_t head = M(kPlayer).firstShip;
    // Sent as a bare command, past the letter, which no longer names a loan. Its verdict is not
    // looked at; what counts is that cash, ships and notes stay the same.
    Run(cmd::SettleTownsmanLoan{loan, letter, 0});
    EXPECT_EQ(M(kPlayer).cash, cash);
    EXPECT_EQ(M(kPlayer).firstShip, head);
    EXPECT_EQ(LettersOfType(kPlayer, BRIEFSINN_KIPFAENDUNG).size(), 1u);
}

// The loan is too small for a ship, and without an office there is nowhere to put goods, so the
// whole 10000 comes in cash and is booked as other income.
TEST_F(LoanAnswers, ASmallLoanWithoutAnOfficeIsPaidInCashAndTheLetterListsNoGoods) {
    Loan(10000, 0, 0);
    ASSERT_TRUE(Answer(kPlayer, letter, 0));
    EXPECT_EQ(M(kPlayer).cash, 60000);
    EXPECT_EQ(M(kPlayer).accounts[kAccOtherIncome], 10000);
    const std::string text = SeizureText();
    ASSERT_FALSE(text.empty());
    // These three codes belong to the list of goods. The next test, where goods are seized,
    // expects them in the same kind of note.
    EXPECT_EQ(text.find("\\c"), std::string::npos);
    EXPECT_EQ(text.find("\\B"), std::string::npos);
    EXPECT_EQ(text.find("\\L"), std::string::npos);
}

TEST_F(LoanAnswers, WithAnOfficeTheGoodsGoThereAndAreListed) {
    CKontor& office = *World().FindKontor(kPlayer, 0, true);
    // The interest takes a quarter of the loan.
    Loan(12000, 64, 0);
    ASSERT_TRUE(Answer(kPlayer, letter, 0));
    int64_t worth = 0;
    for (int g = 0; g < kGoodsCount; ++g)
        worth += static_cast<int64_t>(static_cast<double>(office.stock[g]) * kGoodBasePrice[static_cast<size_t>(g)]);
    EXPECT_GT(worth, 0);
    EXPECT_NEAR(static_cast<double>(worth + M(kPlayer).cash - 50000), 9000.0, 2.0);
    const std::string text = SeizureText();
    EXPECT_NE(text.find("\\c"), std::string::npos);
    EXPECT_TRUE(text.find("\\B") != std::string::npos || text.find("\\L") != std::string::npos);
}

TEST_F(LoanAnswers, AForgivenLoanIsForgottenAndOnlyItsCreditorAnswers) {
    const uint16_t loan = Loan(10000, 0, 0);
    // The rival may not answer the player's loan.
    EXPECT_FALSE(Run(cmd::SettleTownsmanLoan{loan, letter, 1}, kClientSlot));
    EXPECT_EQ(state.events.GetEvent(loan)->U8At(16), kPlayer);
    const float support = M(kPlayer).reputation[0][1];
    // Answer 1 forgives the loan. No money moves, but the creditor's standing in the town changes;
    // the test checks only that it differs, not by how much.
    ASSERT_TRUE(Answer(kPlayer, letter, 1));
    EXPECT_EQ(state.events.GetEvent(loan)->U8At(16), 255);
    EXPECT_EQ(M(kPlayer).cash, 50000);
    EXPECT_NE(M(kPlayer).reputation[0][1], support);
}

// ---------------------------------------------------------------------------
// Lockstep

TEST_F(AnswerCommandsTest, HostAndClientFedTheSameAnswersKeepOneGame) {
    test::TempDir otherDir{true};
    CGameState client;
    test::MakeYardWorld(client, otherDir);
    client.ships.UseNameLists(client.names);
    // The two games sit at different slots and still have to give the same hash, so the hash
    // covers the shared game and not the seat.
    client.seat.ownSlot = kClientSlot;
    for (CGameState* s : {&state, &client}) {
        for (uint16_t m : {kPlayer, kRival}) {
            s->world.GetMerchant(m)->computerFlags = 0;
            s->world.GetMerchant(m)->cash = 50000;
        }
        s->world.FindKontor(kPlayer, 0, true)->stock[kGrain] = 8000;
        s->world.FindKontor(kRival, 0, true);
        // Who plays at which slot decides whether a command is accepted, so both games need the
        // same table or they would judge the same sender differently.
        s->slotMerchant = state.slotMerchant;
    }
    // Without an equal start, the comparison at the end would say nothing about the commands.
    ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
    using C = CGameCommand;
    std::vector<C> stream = {
        ToCommand(cmd::MakeOffer{3, 900, kPlayer, kRival, 0, 0, C::Pack16(kGrain, 2)}),
        ToCommand(cmd::MakeOffer{3, 400, kPlayer, kRival, 0, 2, 700}),
    };
    for (C cmd : stream) {
        ExecuteCommand(state, cmd);
        ExecuteCommand(client, cmd);
    }
    // The rival answers both from his client: he takes the goods and turns
    // down the money.
    const std::vector<uint16_t> offered = LettersOfType(kRival, BRIEFSINN_SPIELERANGEBOTAN);
    ASSERT_EQ(offered.size(), 2u);
    // The newest letter comes first, so the first is the money offer, which is refused with 1, and
    // the second the goods, accepted with 0.
    for (size_t k = 0; k < offered.size(); ++k) {
        // Built once, from the host's letters, and then given to both games. The client gets the
        // very same command and builds none of its own.
        auto cmd = *BuildAnswer(state.letters, offered[k], static_cast<int>(k == 0 ? 1 : 0), kRival, FixedDraw);
        cmd.sender = kClientSlot;
        ExecuteCommand(state, cmd);
        ExecuteCommand(client, cmd);
    }
    EXPECT_TRUE(state.world.offers.Empty());
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
}

} // namespace
