// The lobby of a network game: the entries, chat lines and slot changes that
// every machine applies alike, from the commands the session sends.

#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "session/NetTransport.h"
#include "session/Transport.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using namespace velmora;

namespace {

// The commands a session queued, in order.
std::vector<CGameCommand> QueuedLobbyCommands(CGameSession& session) {
    std::vector<CGameCommand> out;
    // A full block continues in its Overflow() block, so the walk follows that chain to its end;
    // stopping at session.outgoing would lose the later commands of a long series. The result
    // holds copies, so a later Reset of the block leaves it intact.
    for (const CCommandBlock* b = &session.outgoing; b; b = b->Overflow())
        for (const CGameCommand& c : b->Commands()) out.push_back(c);
    return out;
}

// A machine of a network game in its lobby, seated at `own`, with the small
// game's merchants for a saved game's seats.
std::unique_ptr<CGameSession> LobbyMachine(int32_t own, int players = 8) {
    // MakeSmallGame gives merchants 0..3 and may leave commands in the outbox. The outbox is
    // emptied so that tests can count what their own commands put there, and the merchant added
    // next gets index 4.
    auto session = std::make_unique<CGameSession>();
    test::MakeSmallGame(*session);
    session->MutableState().outbox.clear();
    // A fifth merchant, a computer's, for the seats a host hands out.
    session->MutableState().world.AddMerchant(4, 1, 2, 3);
    session->ownSlot = own;
    session->modeFlags = kSessionNetwork;
    session->OpenLobby(players);
    return session;
}

// The lobby of a saved game: slots 1..3 play merchants 1..3 (all human
// players' merchants); merchant 4 is the computer's.
void SeatSavedGamePlayers(CGameState& state) {
    // Slot 0 is left without a seat here, so a test that needs the host to play a merchant seats
    // him itself. Flags of 0 mark a merchant as a human player's; merchant 4 keeps the flags he
    // was made with.
    state.lobby.loadedGame = true;
    for (uint16_t s = 1; s <= 3; ++s) {
        state.slotMerchant[s] = s;
        state.world.GetMerchant(s)->computerFlags = 0;
    }
}

// The lobby of a new game once the host's world commands have run: the
// small game's towns and merchants stand for the world they built, and the
// players' merchants are still to be made (the start, 192, ends the set-up).
void BeginNewGameSetup(CGameState& state) {
    // With every seat empty, a slot's 167 finds the slot free. The world still holds merchants
    // 0..4, so the first player's merchant made after this gets index 5.
    state.world.setupPhase = 1;
    state.slotMerchant.fill(kNoSlotMerchant);
}

// Runs commands on a machine as the stream brings them.
void RunLobbyCommands(CGameState& state, const std::vector<CGameCommand>& cmds) {
    // Each command runs with the sender it already carries. A test that plays a peer has to set
    // that field first, because a command for a slot is refused from another slot.
    for (const CGameCommand& c : cmds) ExecuteCommand(state, c);
}

// Keeps the dropped slots in call order, so a test can check the sequence as well as the set.
class SlotDropRecorder : public ITransport {
public:
    void DropSlot(uint32_t slot) override { dropped.push_back(slot); }
    void EndNetworkSession() override { ended = true; }
    std::vector<uint32_t> dropped;
    bool ended = false;
};

// The text arrives as a view, so it is copied into a string that outlives the call.
class ChatNewsView : public IGameView {
public:
    void AddNews(std::string_view text) override { news.emplace_back(text); }
    std::vector<std::string> news;
};

} // namespace

// Plays one machine's entry and chat lines into a second machine. The entry texts run from long to
// empty on the same slot, so a shorter name has to replace the longer one before it without
// leaving its tail.
TEST(LobbyCommands, NamesAndChatTravelInPiecesAndArriveWhole) {
    auto sender = LobbyMachine(1);
    auto other = LobbyMachine(2);
    const std::string thirty = "Hinrich Castorp von Luebeck 30";
    ASSERT_EQ(thirty.size(), 30u);
    struct Case {
        // A name piece holds 12 characters and a piece that is not full ends the name. 30
        // characters split as 12 + 12 + 6, offsets 0, 12, 24; a name of exactly 12 needs an empty
        // piece at offset 12 to end it, and an empty name still sends one piece.
        std::string name;
        std::vector<int> offsets;
    } names[] = {{thirty, {0, 12, 24}}, {"Jacob Fugger", {0, 12}}, {"", {0}}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        CLobbySlot& mine = sender->MutableState().lobby.slots[1];
        mine.name = c.name;
        mine.homeTown = 3;
        mine.ready = true;
        mine.male = false;
        // The pieces are built from the machine's own state, so the entry has to be filled in
        // before this call. Each piece has its text offset in the highest byte of a1.
        const auto pieces = CGameSession::LobbyPlayerInfo(sender->State(), sender->modeFlags);
        ASSERT_EQ(pieces.size(), c.offsets.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].id, kSetLobbySlotInfo);
            EXPECT_EQ(CGameCommand::Byte(pieces[i].a1, 3), c.offsets[i]);
        }
        std::vector<CGameCommand> sent = pieces;
        // The sender has to equal the slot named in the piece, here 1; an entry for another slot
        // is refused.
        for (CGameCommand& p : sent) p.sender = 1;
        RunLobbyCommands(other->MutableState(), sent);
        const CLobbySlot& seen = other->State().lobby.slots[1];
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.homeTown, 3);
        EXPECT_TRUE(seen.ready);
        EXPECT_FALSE(seen.male);
        EXPECT_TRUE(seen.infoReceived);
    }

    // Chat lines: 20 characters in two pieces, 28 in three (the last
    // empty); each is logged once, when its short piece arrives.
    struct Chat {
        std::string text;
        size_t pieces;
    } chats[] = {{"Buenos dias a todos!", 2}, {std::string(28, 'x'), 3}, {"", 1}};
    for (const Chat& c : chats) {
        SCOPED_TRACE(c.text);
        // Without the reset the commands of the previous line would still be in the block and be
        // counted with this one.
        sender->outgoing.Reset();
        sender->SendChat(c.text);
        std::vector<CGameCommand> sent = QueuedLobbyCommands(*sender);
        ASSERT_EQ(sent.size(), c.pieces);
        // chatLinesAdded is compared before and after each piece: it stays put for the full pieces
        // and rises by one on the last. A line of 28 characters is 14 + 14 + 0, so it is logged
        // with its third, empty piece.
        const uint32_t before = other->State().lobby.chatLinesAdded;
        for (size_t i = 0; i < sent.size(); ++i) {
            ExecuteCommand(other->MutableState(), sent[i]);
            EXPECT_EQ(other->State().lobby.chatLinesAdded, before + (i + 1 == sent.size() ? 1 : 0));
        }
        EXPECT_EQ(other->State().lobby.chat.back().text, c.text);
        EXPECT_EQ(other->State().lobby.chat.back().slot, 1);
    }
}

// Sends oversized names and chat lines from slot 3 and checks that each piece is accepted but the
// stored text is cut at its limit.
TEST(LobbyCommands, TextsFromAnotherMachineAreBounded) {
    auto machine = LobbyMachine(0);
    CGameState& state = machine->MutableState();
    // A peer's pieces far beyond any name or line: the name keeps 47
    // characters, the chat line 255, and backslashes stay characters.
    for (int offset = 0; offset < 250; offset += 12) {
        // Offsets run from 0 to 240 and fit the single byte they travel in. The piece at 36 brings
        // the name from 36 to 47 characters and loses its twelfth; the later ones add nothing.
        CGameCommand piece(kSetLobbySlotInfo, CGameCommand::Pack8(3, 1, 1, static_cast<uint8_t>(offset)));
        piece.SetTextPiece(8, "\\f9_\\h1_abcd", 12);
        ASSERT_TRUE(test::RunCommandFrom(state, piece, 3));
    }
    EXPECT_EQ(state.lobby.slots[3].name.size(), CLobbyTable::kMaxName);
    EXPECT_EQ(state.lobby.slots[3].name.substr(0, 4), "\\f9_");
    for (int p = 0; p < 40; ++p) {
        // 40 pieces of 14 make 560 characters. After 18 of them 252 are pending, and the
        // nineteenth has room for 3 more, which gives 255.
        CGameCommand piece(kAddChatLine, CGameCommand::Pack8(3, static_cast<uint8_t>(p), 0, 0));
        piece.SetTextPiece(6, std::string(14, 'y'), 14);
        ASSERT_TRUE(test::RunCommandFrom(state, piece, 3));
    }
    EXPECT_EQ(state.lobby.slots[3].pendingChat.size(), CLobbyTable::kMaxChatLine);
    EXPECT_TRUE(state.lobby.chat.empty()) << "no short piece ended the line";
    // 101 lines keep the last 100.
    for (int line = 0; line < 101; ++line) {
        // Each number has at most 3 characters, so its piece is short and closes a line at once.
        // The line closed in round 0 comes while the long text is still pending; it is also the
        // oldest of the 101 and drops out, so the front is "1" whatever round 0 logged.
        CGameCommand piece(kAddChatLine, CGameCommand::Pack8(3, 0, 0, 0));
        piece.SetTextPiece(6, std::to_string(line), 14);
        test::RunCommandFrom(state, piece, 3);
    }
    ASSERT_EQ(state.lobby.chat.size(), CLobbyTable::kMaxChatLines);
    EXPECT_EQ(state.lobby.chat.front().text, "1");
}

// Runs the slot commands through one table of accepted and refused cases. An accepted case brings
// its own check of the state; a refused one has to leave the seats as they were.
TEST(LobbyCommands, SlotChangesOneTable) {
    // Each case on a fresh machine in the lobby of a saved game: slots 1..3
    // play merchants 1..3 (all human players' merchants).
    struct Case {
        const char* name;
        // `own` is the slot of the machine that runs the command and `sender` the slot it comes
        // from. The two differ on purpose: 165 for slot 3 clears a seat on machine 1 but ends the
        // lobby on machine 3.
        int32_t own;
        CGameCommand cmd;
        int32_t sender;
        bool accepted;
        std::function<void(const CGameState&)> expect;
    };
    const Case cases[] = {
        {"164 without the own bit", 2, CGameCommand(kSetLobbySlots, 0x0B, 0), kHostSlot, true,
         [](const CGameState& s) {
             // The mask 0x0B is binary 1011 and names slots 0, 1 and 3. This machine sits at slot
             // 2, so it reads its missing bit as its own removal.
             EXPECT_TRUE(s.lobby.sessionEnded);
             EXPECT_EQ(s.lobby.statusPair, CLobbyTable::kHostCutConnection);
         }},
        {"164 kind 1 ends the game", 2, CGameCommand(kSetLobbySlots, 0, 1), kHostSlot, true,
         [](const CGameState& s) {
             // Here the kind decides: the mask is 0 as well, yet the status tells the player that
             // the host ended the game, not that he was cut off.
             EXPECT_TRUE(s.lobby.sessionEnded);
             EXPECT_EQ(s.lobby.statusPair, CLobbyTable::kHostEndedGame);
         }},
        {"a player leaves slot 3", 1, CGameCommand(kSetLobbySlots, 0x07, 0), kHostSlot, true,
         [](const CGameState& s) {
             // The mask 0x07 keeps slots 0..2 and drops slot 3. The slot is freed, its seat
             // emptied and merchant 3 marked as a free seat, while merchant 2 and this machine's
             // own slot 1 stay as they were.
             EXPECT_EQ(s.lobby.slots[3].state, CLobbySlot::kFree);
             EXPECT_EQ(s.slotMerchant[3], kNoSlotMerchant);
             EXPECT_EQ(s.world.GetMerchant(3)->computerFlags, kFreeSeat) << "his merchant is vacant";
             EXPECT_EQ(s.world.GetMerchant(2)->computerFlags, 0);
             EXPECT_FALSE(s.lobby.sessionEnded);
         }},
        {"165: a player gives up slot 3", 1, CGameCommand(kResetLobbySlot, 3), 3, true,
         [](const CGameState& s) {
             // Unlike the mask of 164, 165 leaves the slot taken: the player gives up his merchant
             // but not his place. His home town becomes the town count, one past the last valid
             // index, so no town is chosen.
             EXPECT_EQ(s.lobby.slots[3].state, CLobbySlot::kTaken);
             EXPECT_EQ(s.lobby.slots[3].homeTown, s.world.GetTownCount());
             EXPECT_EQ(s.world.GetMerchant(3)->computerFlags, kFreeSeat);
             EXPECT_FALSE(s.lobby.sessionEnded);
         }},
        {"165 for the own slot ends the lobby", 3, CGameCommand(kResetLobbySlot, 3), 3, true,
         [](const CGameState& s) { EXPECT_TRUE(s.lobby.sessionEnded); }},
        {"166 with 0xFF, 4", 1, CGameCommand(kSetSlotMerchants, static_cast<int32_t>(0xFFFF04FFu), -1), kHostSlot,
         true,
         [](const CGameState& s) {
             // The lowest byte belongs to slot 0: 0xFFFF04FF reads FF, 04, FF, FF for slots 0..3,
             // and the second argument, -1, gives FF for the other four. 0xFF leaves a slot
             // without a merchant.
             EXPECT_EQ(s.slotMerchant[0], kNoSlotMerchant);
             EXPECT_EQ(s.slotMerchant[1], 4);
             EXPECT_EQ(s.slotMerchant[2], kNoSlotMerchant);
             EXPECT_EQ(s.world.GetMerchant(4)->computerFlags, 0) << "a player's merchant now";
         }},
        {"166: slot 1 plays merchant 3", 1, CGameCommand(kSetSlotMerchants, static_cast<int32_t>(0xFFFF03FFu), -1),
         kHostSlot, true,
         [](const CGameState& s) {
             // Merchant 3 passes from slot 3 to slot 1 in one command. Slot 3 loses him at the
             // same time, so marking old seats as free has to come before the new seating;
             // otherwise his flags would end as kFreeSeat instead of 0.
             EXPECT_EQ(s.slotMerchant[0], kNoSlotMerchant);
             EXPECT_EQ(s.slotMerchant[1], 3);
             EXPECT_EQ(s.world.GetMerchant(3)->computerFlags, 0);
         }},
        {"166 with a merchant beyond the count", 1, CGameCommand(kSetSlotMerchants, 0x0000FF09, -1), kHostSlot,
         false, nullptr},
        {"164 from a client", 1, CGameCommand(kSetLobbySlots, 0x01, 0), 1, false, nullptr},
        {"166 from a client", 1, CGameCommand(kSetSlotMerchants, -1, -1), 1, false, nullptr},
        {"164 naming a slot beyond 7", 1, CGameCommand(kSetLobbySlots, 0x1FF, 0), kHostSlot, false, nullptr},
        {"162 for another slot", 1, CGameCommand(kSetLobbySlotInfo, CGameCommand::Pack8(2, 0, 0, 0)), 1, false,
         nullptr},
        {"163 for another slot", 1, CGameCommand(kAddChatLine, CGameCommand::Pack8(4, 0, 0, 0)), 2, false, nullptr},
        {"165 for another slot", 1, CGameCommand(kResetLobbySlot, 3), 2, false, nullptr},
        {"162 from slot 9", 1, CGameCommand(kSetLobbySlotInfo, CGameCommand::Pack8(9, 0, 0, 0)), 9, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own machine, since an accepted command changes seats, flags or the
        // lobby itself.
        auto machine = LobbyMachine(c.own, 4);
        CGameState& state = machine->MutableState();
        SeatSavedGamePlayers(state);
        // This is a copy of the slots, not a reference, so it still holds the old states after the
        // command has run.
        const auto table = state.lobby.slots;
        EXPECT_EQ(test::RunCommandFrom(state, c.cmd, c.sender), c.accepted);
        if (c.expect) c.expect(state);
        if (!c.accepted) {
            // Slot 1 must still play merchant 1 and slot 3 keep its state; these are seats that
            // the refused 164, 165 and 166 cases aim at.
            EXPECT_EQ(state.slotMerchant[1], 1);
            EXPECT_EQ(state.lobby.slots[3].state, table[3].state);
        }
    }
    // Outside the lobby the slot commands change nothing.
    auto closed = LobbyMachine(1);
    // Both commands below come from a sender who may send them, the host for 164 and slot 1 for
    // its own 165, so the closed lobby is what refuses them.
    closed->MutableState().lobby.Close();
    EXPECT_FALSE(test::RunCommandFrom(closed->MutableState(), CGameCommand(kSetLobbySlots, 1, 0), kHostSlot));
    EXPECT_FALSE(test::RunCommandFrom(closed->MutableState(), CGameCommand(kResetLobbySlot, 1), 1));
}

namespace {

// Where a lobby command is sent: the lobby of a saved game, the lobby of a
// new game whose world is being set up, or the game in play (the lobby
// closed, the saved game's seats taken).
enum class Phase { SavedGameLobby, NewGameSetup, InPlay };

// Takes the command by value and returns the changed copy, so a table entry can be built in one
// expression. Offsets count from the start of the command, with a1 at 4: text at 8 leaves a1
// whole, text at 6 takes its upper two bytes. Both 8 + 12 and 6 + 14 end at byte 20.
CGameCommand WithText(CGameCommand cmd, size_t offset, std::string_view text, size_t chars) {
    cmd.SetTextPiece(offset, text, chars);
    return cmd;
}

// The merchant of `slot` made as his machine's 167 makes him; with `names`
// also his own user-name slots, so that his typed names have a place.
void MakePlayer(CGameState& state, int32_t slot, bool names) {
    // Needs the set-up phase and an empty seat, since 167 is refused otherwise. An ASSERT that
    // fails in here leaves this helper but not the test that called it.
    CGameCommand create(kCreatePlayerMerchant, slot, CGameCommand::Pack8(1, 2, 0, 1), 1, 0);
    create.sender = slot;
    // Read before the command runs: new merchants are appended, so the count before is the index
    // the new one gets.
    const uint16_t merchant = state.world.GetMerchantCount();
    ASSERT_TRUE(GameCommandTable().Accepts(state, create));
    ExecuteCommand(state, create);
    ASSERT_EQ(state.slotMerchant[static_cast<size_t>(slot)], merchant);
    if (!names) return;
    // Without this step the merchant has no user-name slots. The cases that test 182 itself pass
    // names = false, so that the command still has something to do.
    CGameCommand reserve(kRegisterCustomNames, merchant);
    reserve.sender = slot;
    ASSERT_TRUE(GameCommandTable().Accepts(state, reserve));
    ExecuteCommand(state, reserve);
}

} // namespace

// Sends each player command once in its honest form and then with a field or its surroundings
// wrong, such as another slot, an index past the end or a closed lobby. Whether the command is
// accepted has to agree with whether the state and lobby hash changes.
TEST(LobbyCommands, EveryPlayerCommandIsTakenHonestAndRefusedForged) {
    using Cmd = CGameCommand;
    using P = Phase;
    // The player of slot 2 sends; slots 0..3 are taken. The small game has
    // merchants 0..4; the players' merchants a new game makes come after.
    constexpr int32_t kClient = 2;
    // Merchants 0..4 exist before any player's merchant is made, so 5 is the first index out of
    // range in a saved game's lobby.
    constexpr int32_t kPastEnd = 5;
    constexpr int32_t kNone = 0xFFFF;
    // 168 takes a seat only if its merchant is marked free. Merchant 4 is a computer's by default,
    // and the case without this step expects a refusal.
    auto freeSeat = [](CGameState& s) { s.world.GetMerchant(4)->computerFlags = kFreeSeat | 1; };
    // In the set-up the world has five merchants, so the client's becomes number 5 and 6 lies past
    // the end.
    auto client = [](CGameState& s) { MakePlayer(s, kClient, true); };
    // Slot 2 gets merchant 5 and slot 3 merchant 6. As 6 exists here, a command from slot 2 that
    // names it is refused for its owner, not for its range.
    auto twoPlayers = [](CGameState& s) {
        MakePlayer(s, kClient, true);
        MakePlayer(s, 3, true);
    };
    auto clientUnnamed = [](CGameState& s) { MakePlayer(s, kClient, false); };
    // Several players at one computer: no network lobby; 193 begins their
    // turns.
    auto oneComputer = [](CGameState& s) {
        // The mode is set in the state, which the command checks read; the machine was opened as a
        // network session.
        s.seat.modeFlags = kSessionHotseat;
        s.lobby.Close();
    };
    auto oneComputerTurns = [oneComputer](CGameState& s) {
        oneComputer(s);
        s.seat.severalPlayers = 1;
    };
    // The slot is the lowest byte of a1 and the home town is in the byte above. The highest byte
    // is the text offset, and "Hanna" fits in one piece at offset 0.
    const Cmd entry = WithText(Cmd(kSetLobbySlotInfo, Cmd::Pack8(kClient, 0x80 | 3, 0, 0)), 8, "Hanna", 12);
    auto entryOf = [](int slot) {
        return WithText(Cmd(kSetLobbySlotInfo, Cmd::Pack8(static_cast<uint8_t>(slot), 3, 0, 0)), 8, "Hanna", 12);
    };
    auto chatOf = [](int slot) {
        return WithText(Cmd(kAddChatLine, Cmd::Pack8(static_cast<uint8_t>(slot), 0, 0, 0)), 6, "Hola", 14);
    };
    // The money index is the third byte of the second argument. Valid values are 0..2, so the case
    // with 3 is the first one refused.
    auto create = [](int32_t slot, uint8_t money = 0) {
        return Cmd(kCreatePlayerMerchant, slot, Cmd::Pack8(1, 2, money, 1), 1, 0);
    };
    // The merchant takes the low 16 bits of a1 and the text offset, here 0, the high 16 bits.
    auto piece = [](int32_t id, int32_t merchant) {
        return WithText(Cmd(id, Cmd::Pack16(static_cast<uint16_t>(merchant), 0)), 8, "Hanna", 12);
    };
    struct Case {
        const char* name;
        Phase phase;
        // An extra change to the state, or nullptr where the phase alone is enough.
        std::function<void(CGameState&)> prepare;
        Cmd cmd;
        int32_t sender;
        bool accepted;
    };
    // Refused cases mostly differ from an accepted neighbour in a single point, which shows what
    // the refusal depends on. A new player command needs its honest case here too, or a check that
    // refuses everything would still pass.
    const Case cases[] = {
        // 162: a slot's entry.
        {"162 own entry", P::NewGameSetup, nullptr, entry, kClient, true},
        {"162 another slot's entry", P::NewGameSetup, nullptr, entryOf(3), kClient, false},
        {"162 slot one past the end", P::NewGameSetup, nullptr, entryOf(kSlotCount), kClient, false},
        {"162 slot 0xFF", P::NewGameSetup, nullptr, entryOf(0xFF), kClient, false},
        {"162 in play", P::InPlay, nullptr, entry, kClient, false},
        // 163: a chat piece. In play the chat is message 205, not this.
        {"163 own line", P::SavedGameLobby, nullptr, chatOf(kClient), kClient, true},
        {"163 another slot's line", P::SavedGameLobby, nullptr, chatOf(0), kClient, false},
        {"163 slot one past the end", P::SavedGameLobby, nullptr, chatOf(kSlotCount), kClient, false},
        {"163 slot 0xFF", P::SavedGameLobby, nullptr, chatOf(0xFF), kClient, false},
        {"163 in play", P::InPlay, nullptr, chatOf(kClient), kClient, false},
        // 165: a player leaves his slot.
        {"165 own slot", P::SavedGameLobby, nullptr, Cmd(kResetLobbySlot, kClient), kClient, true},
        {"165 another slot", P::SavedGameLobby, nullptr, Cmd(kResetLobbySlot, 3), kClient, false},
        {"165 slot -1", P::SavedGameLobby, nullptr, Cmd(kResetLobbySlot, -1), kClient, false},
        {"165 slot one past the end", P::SavedGameLobby, nullptr, Cmd(kResetLobbySlot, kSlotCount), kClient, false},
        {"165 slot 0xFFFF", P::SavedGameLobby, nullptr, Cmd(kResetLobbySlot, kNone), kClient, false},
        {"165 in play", P::InPlay, nullptr, Cmd(kResetLobbySlot, kClient), kClient, false},
        {"165 the host of a network game in play", P::InPlay, nullptr, Cmd(kResetLobbySlot, 3), kHostSlot, false},
        // 165 at one computer: the host deletes a saved game's player.
        {"165 a seat at one computer", P::SavedGameLobby, oneComputer, Cmd(kResetLobbySlot, 3), kHostSlot, true},
        {"165 a seat at one computer from its slot", P::SavedGameLobby, oneComputer, Cmd(kResetLobbySlot, 3), 3,
         false},
        {"165 an empty seat at one computer", P::SavedGameLobby, oneComputer, Cmd(kResetLobbySlot, 5), kHostSlot,
         false},
        {"165 seat one past the end at one computer", P::SavedGameLobby, oneComputer,
         Cmd(kResetLobbySlot, kSlotCount), kHostSlot, false},
        {"165 a seat at one computer once the turns began", P::SavedGameLobby, oneComputerTurns,
         Cmd(kResetLobbySlot, 3), kHostSlot, false},
        // 167: a player's merchant, made once per slot while the new game is
        // set up.
        {"167 own merchant", P::NewGameSetup, nullptr, create(kClient), kClient, true},
        {"167 the host's merchant", P::NewGameSetup, nullptr, create(kHostSlot), kHostSlot, true},
        {"167 another slot's merchant", P::NewGameSetup, nullptr, create(3), kClient, false},
        {"167 slot -1", P::NewGameSetup, nullptr, create(-1), kHostSlot, false},
        {"167 slot one past the end", P::NewGameSetup, nullptr, create(kSlotCount), kHostSlot, false},
        {"167 slot 0xFFFF", P::NewGameSetup, nullptr, create(kNone), kHostSlot, false},
        {"167 money index one past the end", P::NewGameSetup, nullptr, create(kClient, 3), kClient, false},
        {"167 a second merchant for the slot", P::NewGameSetup, clientUnnamed, create(kClient), kClient, false},
        {"167 the host's second merchant for a slot", P::NewGameSetup, clientUnnamed, create(kClient), kHostSlot,
         false},
        {"167 in a saved game's lobby", P::SavedGameLobby, nullptr, create(4), 4, false},
        {"167 in play from a slot that plays nobody", P::InPlay, nullptr, create(4), 4, false},
        {"167 in play from a player", P::InPlay, nullptr, create(kClient), kClient, false},
        {"167 in play from the host", P::InPlay, nullptr, create(kHostSlot), kHostSlot, false},
        // 168: a saved game's free seat taken.
        {"168 own seat", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, kClient, 4), kClient, true},
        {"168 the host's load screen in play", P::InPlay, freeSeat, Cmd(kChooseSlotMerchant, kHostSlot, 4), kHostSlot,
         true},
        {"168 another slot's seat", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, 3, 4), kClient, false},
        {"168 slot -1", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, -1, 4), kHostSlot, false},
        {"168 slot one past the end", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, kSlotCount, 4), kHostSlot,
         false},
        {"168 merchant -1", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, kClient, -1), kClient, false},
        {"168 merchant 0xFFFF", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, kClient, kNone), kClient, false},
        {"168 merchant one past the end", P::SavedGameLobby, freeSeat, Cmd(kChooseSlotMerchant, kClient, kPastEnd),
         kClient, false},
        {"168 a computer's merchant", P::SavedGameLobby, nullptr, Cmd(kChooseSlotMerchant, kClient, 4), kClient, false},
        {"168 a player who left, in play", P::InPlay, freeSeat, Cmd(kChooseSlotMerchant, kClient, 4), kClient, false},
        // 170, 171: the typed names of the slot's own merchant (5).
        {"170 own first name", P::NewGameSetup, client, piece(kAppendFirstName, 5), kClient, true},
        {"171 own family name", P::NewGameSetup, client, piece(kAppendFamilyName, 5), kClient, true},
        {"170 another slot's merchant", P::NewGameSetup, twoPlayers, piece(kAppendFirstName, 6), kClient, false},
        {"171 another slot's merchant", P::NewGameSetup, twoPlayers, piece(kAppendFamilyName, 6), kClient, false},
        {"170 merchant 0xFFFF", P::NewGameSetup, client, piece(kAppendFirstName, kNone), kClient, false},
        {"171 merchant one past the end", P::NewGameSetup, client, piece(kAppendFamilyName, 6), kClient, false},
        // 182: the merchant's own user-name slots.
        {"182 own merchant", P::NewGameSetup, clientUnnamed, Cmd(kRegisterCustomNames, 5), kClient, true},
        {"182 another slot's merchant", P::NewGameSetup, twoPlayers, Cmd(kRegisterCustomNames, 6), kClient, false},
        {"182 merchant -1", P::NewGameSetup, clientUnnamed, Cmd(kRegisterCustomNames, -1), kClient, false},
        {"182 merchant 0xFFFF", P::NewGameSetup, clientUnnamed, Cmd(kRegisterCustomNames, kNone), kClient, false},
        {"182 merchant one past the end", P::NewGameSetup, clientUnnamed, Cmd(kRegisterCustomNames, 6), kClient,
         false},
        {"182 a merchant kept out of the game", P::NewGameSetup,
         [](CGameState& s) { s.world.GetMerchant(4)->computerFlags |= 0x4; }, Cmd(kRegisterCustomNames, 4), kHostSlot,
         false},
        // 169: the host starts the players' merchants once.
        {"169 at the new game's start", P::NewGameSetup, nullptr, Cmd(kStartPlayerMerchant, 1, 2, 0, 1), kHostSlot,
         true},
        {"169 in play", P::InPlay, nullptr, Cmd(kStartPlayerMerchant, 1, 2, 0, 1), kHostSlot, false},
    };
    // Builds a fresh host machine, brings it to the phase, then runs the case's own changes. The
    // order matters: BeginNewGameSetup empties the seats, so a player made before it would lose
    // his, and a merchant can be made only once the set-up has begun.
    auto run = [](const char* name, Phase phase, const std::function<void(CGameState&)>& prepare, Cmd cmd,
                  int32_t sender, bool accepted) {
        SCOPED_TRACE(name);
        auto machine = LobbyMachine(kHostSlot, 4);
        CGameState& state = machine->MutableState();
        if (phase == P::NewGameSetup) BeginNewGameSetup(state);
        else SeatSavedGamePlayers(state);
        if (phase == P::InPlay) state.lobby.Close();
        if (prepare) prepare(state);
        // Making a merchant in `prepare` may queue commands of its own; they are removed before
        // the hash is taken, so the case starts from an empty outbox.
        state.outbox.clear();
        cmd.sender = sender;
        const uint64_t before = test::HashStateAndLobby(state);
        // Accepts has to leave the state alone, as it runs between the two hashes. ExecuteCommand
        // is then called for refused commands too, which shows that execution itself stops them
        // and does not rely on the caller having asked first.
        EXPECT_EQ(GameCommandTable().Accepts(state, cmd), accepted);
        ExecuteCommand(state, cmd);
        if (accepted)
            EXPECT_NE(test::HashStateAndLobby(state), before) << "an honest command changes the game or the lobby";
        else
            EXPECT_EQ(test::HashStateAndLobby(state), before) << "a refused command changed something";
    };
    for (const Case& c : cases) run(c.name, c.phase, c.prepare, c.cmd, c.sender, c.accepted);

    // The host's commands of the lobby and of the new game's start, from a
    // client, as they would come in its honest form and with its own slot.
    const Cmd hostOnes[] = {Cmd(kSetLobbySlots, 0x0F, 0), Cmd(kSetSlotMerchants, static_cast<int32_t>(0xFFFF04FFu), -1),
                            Cmd(kStartPlayerMerchant, 1, 2, 0, 1)};
    for (const Cmd& cmd : hostOnes) {
        // Makes sure the command belongs to the host, so that the refusal below is about who sent
        // it.
        ASSERT_EQ(GameCommandTable().Origin(cmd.id), CommandOrigin::Host);
        run(GameCommandName(cmd.id).data(), P::NewGameSetup, nullptr, cmd, kClient, false);
    }
    // Covers every host command in this range of ids that has a handler, so one added later is
    // tested without a new table entry. The arguments are just the client's slot and zeros, as in
    // a command a client would send about himself.
    for (int32_t id = kSetLobbySlotInfo; id <= kNewGameStart; ++id) {
        if (!GameCommandTable().HasHandler(id) || GameCommandTable().Origin(id) != CommandOrigin::Host) continue;
        run(GameCommandName(id).data(), P::NewGameSetup, nullptr, Cmd(id, kClient, 0, 0, 0), kClient, false);
    }
}

// Fills the seats and then takes each way out of the old game: the new game's start command, the
// reset of the game state, and a new game built on the same session.
TEST(LobbyCommands, ANewGameAndTheMenuFreeTheSeatsOfTheLastGame) {
    // The seats of a game played before, on a machine that stays in the
    // session: a new world's merchant of that index is nobody's, and the
    // slot's own 167 must find the slot free.
    auto machine = LobbyMachine(kHostSlot, 4);
    CGameState& state = machine->MutableState();
    SeatSavedGamePlayers(state);
    // SeatSavedGamePlayers leaves slot 0 out, so the host's seat is filled by hand; otherwise the
    // loop below would check an entry that was empty already.
    state.slotMerchant[kHostSlot] = 0;
    ASSERT_TRUE(test::RunCommandFrom(state, CGameCommand(kNewGameStart, 1300 * kTicksPerYear, 0, 0, 0), kHostSlot));
    for (uint16_t m : state.slotMerchant) EXPECT_EQ(m, kNoSlotMerchant);

    auto left = LobbyMachine(kHostSlot, 4);
    SeatSavedGamePlayers(left->MutableState());
    left->ResetGameState();
    for (uint16_t m : left->State().slotMerchant) EXPECT_EQ(m, kNoSlotMerchant);

    // Slot 2 played merchant 4 and slot 3 merchant 1 of a game with five;
    // the next game, started at the same machine, has four, and slot 3's
    // peer no longer acts for merchant 1, who is someone else now.
    auto next = LobbyMachine(kHostSlot);
    // Pack8 puts its first value in the lowest byte, so slots 0 and 1 get none, slot 2 merchant 4
    // and slot 3 merchant 1; -1 empties slots 4..7.
    RunLobbyCommands(next->MutableState(), {CGameCommand(kSetSlotMerchants, CGameCommand::Pack8(0xFF, 0xFF, 4, 1), -1)});
    ASSERT_EQ(next->State().slotMerchant[3], 1);
    // Building the small game again replaces the world, including the fifth merchant LobbyMachine
    // added. Merchant index 1 is valid again in the new world, so an old seat left in place would
    // go unnoticed by a range check.
    test::MakeSmallGame(*next);
    ASSERT_EQ(next->State().world.GetMerchantCount(), 4u);
    for (uint16_t m : next->State().slotMerchant) EXPECT_EQ(m, kNoSlotMerchant);
    EXPECT_FALSE(SenderActsFor(next->State(), 3, 1));
}

// Feeds the host its own 164 through the incoming stream. Kind 1 has to drop the peers and leave
// the network, while kind 0 with a mask that still names the host drops nobody.
TEST(LobbyCommands, TheHostEndingTheGameDropsEverySlotAndLeavesTheNetwork) {
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        auto host = LobbyMachine(0, 4);
        SlotDropRecorder transport;
        host->SetTransport(&transport);
        {
            // The incoming block is guarded by batchMutex. The inner scope releases it before
            // ProcessCommands, because a std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> lock(host->batchMutex);
            host->incoming.Append(CGameCommand(kSetLobbySlots, kind == 1 ? 0 : 0x0F, kind));
        }
        host->ProcessCommands(0);
        if (kind == 1) {
            // Slots 1..7 are dropped in rising order although the lobby was opened for four
            // players; the host's own slot 0 is not among them.
            EXPECT_EQ(transport.dropped, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
            EXPECT_TRUE(transport.ended);
            EXPECT_FALSE(host->State().lobby.open);
        } else {
            EXPECT_TRUE(transport.dropped.empty());
            EXPECT_FALSE(transport.ended);
        }
        // The recorder is declared after the host and so destroyed first; detaching it keeps the
        // session from holding a pointer to a dead object.
        host->SetTransport(nullptr);
    }
}

// Follows a client's start through its steps: the host's 169 makes the client queue one 167, and
// running that 167 makes the merchant and queues his names in pieces.
TEST(LobbyCommands, AJoinedPlayersMerchantTakesTheLobbyChoicesAndNames) {
    auto client = LobbyMachine(2);
    CGameState& state = client->MutableState();
    BeginNewGameSetup(state);
    // A reference into the state, so the choices set here are the ones 169 reads when it builds
    // the 167. They have to be in place before that command runs.
    CLobbySlot& own = state.lobby.slots[2];
    own.homeTown = 3;
    own.male = false;
    state.lobby.ownFirstName = "Margarethe";
    state.lobby.ownFamilyName = "Veckinchusen von Dortmund"; // 25 characters
    ExecuteCommand(state, CGameCommand(kStartPlayerMerchant, 1, 2, 0, 1));
    ASSERT_EQ(state.outbox.size(), 1u);
    // Copied out first, because clearing the outbox destroys the original. After the clear the
    // outbox holds just what the 167 itself queues.
    CGameCommand create = state.outbox[0];
    state.outbox.clear();
    EXPECT_EQ(CGameCommand::Byte(create.a2, 1), 3) << "the lobby's home town";
    EXPECT_EQ(CGameCommand::Byte(create.a3, 0), 0) << "a woman";
    // The stream would bring the command back with the client's slot as sender; the test sets it
    // by hand so that slot 2 gets the merchant.
    create.sender = 2;
    const uint16_t before = state.world.GetMerchantCount();
    ExecuteCommand(state, create);
    ASSERT_EQ(state.world.GetMerchantCount(), before + 1);
    // The names follow as pieces of 12 bytes with the closing zero.
    std::vector<int> firsts, families;
    // What is not a first-name piece is counted as a family-name piece, so a stray command in the
    // outbox would show up as an extra offset.
    for (const CGameCommand& c : state.outbox) {
        ASSERT_EQ(CGameCommand::Lo(c.a1), before);
        (c.id == kAppendFirstName ? firsts : families).push_back(CGameCommand::Hi(c.a1));
    }
    // "Margarethe" is 10 characters and a zero, 11 bytes in one piece. The family name is 25 and a
    // zero, 26 bytes, split as 12 + 12 + 2.
    EXPECT_EQ(firsts, (std::vector<int>{0}));
    EXPECT_EQ(families, (std::vector<int>{0, 12, 24}));
    std::string first, family;
    // The pieces are joined in outbox order, so this also checks that they were queued in the
    // order of their offsets.
    for (const CGameCommand& c : state.outbox) (c.id == kAppendFirstName ? first : family) += c.TextPiece(8, 12);
    EXPECT_EQ(first, "Margarethe");
    EXPECT_EQ(family, "Veckinchusen von Dortmund");
}

// Sends 205 pieces straight to HandleMessage and watches the news of the view. The news must stay
// empty until a short piece ends the line.
TEST(InGameChat, ALineOfTwoPiecesShowsOnceWithTheSendersNames) {
    auto machine = LobbyMachine(1);
    ChatNewsView view;
    // The game view is shared by the whole program, so the previous one is kept and put back at
    // the end, before the local view goes away.
    IGameView* previous = SetGameView(&view);
    const CGameState& state = machine->State();
    // The command below carries slot 3 and merchant 2 in its two lowest bytes. The names shown are
    // those of merchant 2, found through his indices in the name lists.
    const CMerchant* m = state.world.GetMerchant(2);
    const std::string expected = "<" + std::string(state.names.GetFirstName(m->firstNameIndex)) + " " +
                                 std::string(state.names.GetFamilyName(m->familyNameIndex)) + ">: " +
                                 "Veinte caracteres!!!";
    CGameCommand first(kChatLine, CGameCommand::Pack8(3, 2, 0, 0));
    // Exactly 14 characters, a full piece, so the line stays open. The next piece has 6, which
    // makes 20 and ends it.
    first.SetTextPiece(6, "Veinte caracte", 14);
    CGameCommand second(kChatLine, CGameCommand::Pack8(3, 2, 0, 0));
    second.SetTextPiece(6, "res!!!", 14);
    machine->HandleMessage(first, 0);
    EXPECT_TRUE(view.news.empty());
    machine->HandleMessage(second, 0);
    ASSERT_EQ(view.news.size(), 1u);
    EXPECT_EQ(view.news[0], expected);
    // A slot beyond 7 is ignored; a line without end is cut at 255.
    CGameCommand beyond(kChatLine, CGameCommand::Pack8(8, 2, 0, 0));
    machine->HandleMessage(beyond, 0);
    // With 0xFF in place of a merchant, the line is shown without a name before it.
    CGameCommand piece(kChatLine, CGameCommand::Pack8(4, 0xFF, 0, 0));
    piece.SetTextPiece(6, std::string(14, 'z'), 14);
    // 30 full pieces bring 420 characters, of which 255 are kept. None of them is short, so the
    // empty piece after the loop is what shows the line.
    for (int i = 0; i < 30; ++i) machine->HandleMessage(piece, 0);
    CGameCommand end(kChatLine, CGameCommand::Pack8(4, 0xFF, 0, 0));
    machine->HandleMessage(end, 0);
    ASSERT_EQ(view.news.size(), 2u);
    EXPECT_EQ(view.news[1], std::string(255, 'z'));
    SetGameView(previous);
}
