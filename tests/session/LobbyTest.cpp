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
#include <vector>

using namespace velmora;

namespace {

// The commands a session queued, in order.
std::vector<CGameCommand> QueuedLobbyCommands(CGameSession& session) {
    std::vector<CGameCommand> out;
    for (const CCommandBlock* b = &session.outgoing; b; b = b->Overflow())
        for (const CGameCommand& c : b->Commands()) out.push_back(c);
    return out;
}

// A machine of a network game in its lobby, seated at `own`, with the small
// game's merchants for a saved game's seats.
std::unique_ptr<CGameSession> LobbyMachine(int32_t own, int players = 8) {
    auto session = std::make_unique<CGameSession>();
    test::MakeSmallGame(*session);
    session->State().outbox.clear();
    // A fifth merchant, a computer's, for the seats a host hands out.
    session->State().world.AddMerchant(4, 1, 2, 3);
    session->ownSlot = own;
    session->modeFlags = kSessionNetwork;
    session->OpenLobby(players);
    return session;
}

// Runs commands on a machine as the stream brings them.
void RunLobbyCommands(CGameState& state, const std::vector<CGameCommand>& cmds) {
    for (const CGameCommand& c : cmds) ExecuteCommand(state, c);
}

class SlotDropRecorder : public ITransport {
public:
    void DropSlot(uint32_t slot) override { dropped.push_back(slot); }
    void EndNetworkSession() override { ended = true; }
    std::vector<uint32_t> dropped;
    bool ended = false;
};

class ChatNewsView : public IGameView {
public:
    void AddNews(std::string_view text) override { news.emplace_back(text); }
    std::vector<std::string> news;
};

} // namespace

TEST(LobbyCommands, NamesAndChatTravelInPiecesAndArriveWhole) {
    auto sender = LobbyMachine(1);
    auto other = LobbyMachine(2);
    const std::string thirty = "Hinrich Castorp von Luebeck 30";
    ASSERT_EQ(thirty.size(), 30u);
    struct Case {
        std::string name;
        std::vector<int> offsets;
    } names[] = {{thirty, {0, 12, 24}}, {"Jacob Fugger", {0, 12}}, {"", {0}}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        CLobbySlot& mine = sender->State().lobby.slots[1];
        mine.name = c.name;
        mine.homeTown = 3;
        mine.ready = true;
        mine.male = false;
        const auto pieces = CGameSession::LobbyPlayerInfo(sender->State(), sender->modeFlags);
        ASSERT_EQ(pieces.size(), c.offsets.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].id, kSetLobbySlotInfo);
            EXPECT_EQ(CGameCommand::Byte(pieces[i].a1, 3), c.offsets[i]);
        }
        std::vector<CGameCommand> sent = pieces;
        for (CGameCommand& p : sent) p.sender = 1;
        RunLobbyCommands(other->State(), sent);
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
        sender->outgoing.Reset();
        sender->SendChat(c.text);
        std::vector<CGameCommand> sent = QueuedLobbyCommands(*sender);
        ASSERT_EQ(sent.size(), c.pieces);
        const uint32_t before = other->State().lobby.chatLinesAdded;
        for (size_t i = 0; i < sent.size(); ++i) {
            ExecuteCommand(other->State(), sent[i]);
            EXPECT_EQ(other->State().lobby.chatLinesAdded, before + (i + 1 == sent.size() ? 1 : 0));
        }
        EXPECT_EQ(other->State().lobby.chat.back().text, c.text);
        EXPECT_EQ(other->State().lobby.chat.back().slot, 1);
    }
}

TEST(LobbyCommands, TextsFromAnotherMachineAreBounded) {
    auto machine = LobbyMachine(0);
    CGameState& state = machine->State();
    // A peer's pieces far beyond any name or line: the name keeps 47
    // characters, the chat line 255, and backslashes stay characters.
    for (int offset = 0; offset < 250; offset += 12) {
        CGameCommand piece(kSetLobbySlotInfo, CGameCommand::Pack8(3, 1, 1, static_cast<uint8_t>(offset)));
        piece.SetTextPiece(8, "\\f9_\\h1_abcd", 12);
        ASSERT_TRUE(test::RunCommandFrom(state, piece, 3));
    }
    EXPECT_EQ(state.lobby.slots[3].name.size(), CLobbyTable::kMaxName);
    EXPECT_EQ(state.lobby.slots[3].name.substr(0, 4), "\\f9_");
    for (int p = 0; p < 40; ++p) {
        CGameCommand piece(kAddChatLine, CGameCommand::Pack8(3, static_cast<uint8_t>(p), 0, 0));
        piece.SetTextPiece(6, std::string(14, 'y'), 14);
        ASSERT_TRUE(test::RunCommandFrom(state, piece, 3));
    }
    EXPECT_EQ(state.lobby.slots[3].pendingChat.size(), CLobbyTable::kMaxChatLine);
    EXPECT_TRUE(state.lobby.chat.empty()) << "no short piece ended the line";
    // 101 lines keep the last 100.
    for (int line = 0; line < 101; ++line) {
        CGameCommand piece(kAddChatLine, CGameCommand::Pack8(3, 0, 0, 0));
        piece.SetTextPiece(6, std::to_string(line), 14);
        test::RunCommandFrom(state, piece, 3);
    }
    ASSERT_EQ(state.lobby.chat.size(), CLobbyTable::kMaxChatLines);
    EXPECT_EQ(state.lobby.chat.front().text, "1");
}

TEST(LobbyCommands, SlotChangesOneTable) {
    // Each case on a fresh machine in the lobby of a saved game: slots 1..3
    // play merchants 1..3 (all human players' merchants).
    struct Case {
        const char* name;
        int32_t own;
        CGameCommand cmd;
        int32_t sender;
        bool accepted;
        std::function<void(const CGameState&)> expect;
    };
    const Case cases[] = {
        {"164 without the own bit", 2, CGameCommand(kSetLobbySlots, 0x0B, 0), kHostSlot, true,
         [](const CGameState& s) {
             EXPECT_TRUE(s.lobby.sessionEnded);
             EXPECT_EQ(s.lobby.statusPair, CLobbyTable::kHostCutConnection);
         }},
        {"164 kind 1 ends the game", 2, CGameCommand(kSetLobbySlots, 0, 1), kHostSlot, true,
         [](const CGameState& s) {
             EXPECT_TRUE(s.lobby.sessionEnded);
             EXPECT_EQ(s.lobby.statusPair, CLobbyTable::kHostEndedGame);
         }},
        {"a player leaves slot 3", 1, CGameCommand(kSetLobbySlots, 0x07, 0), kHostSlot, true,
         [](const CGameState& s) {
             EXPECT_EQ(s.lobby.slots[3].state, CLobbySlot::kFree);
             EXPECT_EQ(s.slotMerchant[3], kNoSlotMerchant);
             EXPECT_EQ(s.world.GetMerchant(3)->computerFlags, kFreeSeat) << "his merchant is vacant";
             EXPECT_EQ(s.world.GetMerchant(2)->computerFlags, 0);
             EXPECT_FALSE(s.lobby.sessionEnded);
         }},
        {"165: a player gives up slot 3", 1, CGameCommand(kResetLobbySlot, 3), 3, true,
         [](const CGameState& s) {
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
             EXPECT_EQ(s.slotMerchant[0], kNoSlotMerchant);
             EXPECT_EQ(s.slotMerchant[1], 4);
             EXPECT_EQ(s.slotMerchant[2], kNoSlotMerchant);
             EXPECT_EQ(s.world.GetMerchant(4)->computerFlags, 0) << "a player's merchant now";
         }},
        {"166: slot 1 plays merchant 3", 1, CGameCommand(kSetSlotMerchants, static_cast<int32_t>(0xFFFF03FFu), -1),
         kHostSlot, true,
         [](const CGameState& s) {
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
        auto machine = LobbyMachine(c.own, 4);
        CGameState& state = machine->State();
        state.lobby.loadedGame = true;
        for (uint16_t s = 1; s <= 3; ++s) {
            state.slotMerchant[s] = s;
            state.world.GetMerchant(s)->computerFlags = 0;
        }
        const auto table = state.lobby.slots;
        EXPECT_EQ(test::RunCommandFrom(state, c.cmd, c.sender), c.accepted);
        if (c.expect) c.expect(state);
        if (!c.accepted) {
            EXPECT_EQ(state.slotMerchant[1], 1);
            EXPECT_EQ(state.lobby.slots[3].state, table[3].state);
        }
    }
    // Outside the lobby the slot commands change nothing.
    auto closed = LobbyMachine(1);
    closed->State().lobby.Close();
    EXPECT_FALSE(test::RunCommandFrom(closed->State(), CGameCommand(kSetLobbySlots, 1, 0), kHostSlot));
    EXPECT_FALSE(test::RunCommandFrom(closed->State(), CGameCommand(kResetLobbySlot, 1), 1));
}

TEST(LobbyCommands, TheHostEndingTheGameDropsEverySlotAndLeavesTheNetwork) {
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        auto host = LobbyMachine(0, 4);
        SlotDropRecorder transport;
        host->SetTransport(&transport);
        {
            std::lock_guard<std::mutex> lock(host->batchMutex);
            host->incoming.Append(CGameCommand(kSetLobbySlots, kind == 1 ? 0 : 0x0F, kind));
        }
        host->ProcessCommands(0);
        if (kind == 1) {
            EXPECT_EQ(transport.dropped, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
            EXPECT_TRUE(transport.ended);
            EXPECT_FALSE(host->State().lobby.open);
        } else {
            EXPECT_TRUE(transport.dropped.empty());
            EXPECT_FALSE(transport.ended);
        }
        host->SetTransport(nullptr);
    }
}

TEST(LobbyCommands, ASlotsMerchantEndsWithItsGame) {
    // Slot 2 played merchant 4 and slot 3 merchant 1 of a game with five;
    // the next game, started at the same machine, has four.
    auto machine = LobbyMachine(0);
    RunLobbyCommands(machine->State(), {CGameCommand(kSetSlotMerchants, CGameCommand::Pack8(0xFF, 0xFF, 4, 1), -1)});
    ASSERT_EQ(machine->State().slotMerchant[2], 4);
    ASSERT_EQ(machine->State().slotMerchant[3], 1);
    test::MakeSmallGame(*machine);
    machine->ownSlot = 0;
    machine->modeFlags = kSessionNetwork;
    machine->OpenLobby(8);
    const CGameState& state = machine->State();
    ASSERT_EQ(state.world.GetMerchantCount(), 4u);
    for (size_t s = 0; s < kSlotCount; ++s) EXPECT_EQ(state.slotMerchant[s], kNoSlotMerchant) << s;
    // Slot 3's peer no longer acts for merchant 1, who is someone else now.
    EXPECT_FALSE(SenderActsFor(state, 3, 1));
}

TEST(LobbyCommands, AJoinedPlayersMerchantTakesTheLobbyChoicesAndNames) {
    auto client = LobbyMachine(2);
    CGameState& state = client->State();
    CLobbySlot& own = state.lobby.slots[2];
    own.homeTown = 3;
    own.male = false;
    state.lobby.ownFirstName = "Margarethe";
    state.lobby.ownFamilyName = "Veckinchusen von Dortmund"; // 25 characters
    ExecuteCommand(state, CGameCommand(kStartPlayerMerchant, 1, 2, 0, 1));
    ASSERT_EQ(state.outbox.size(), 1u);
    CGameCommand create = state.outbox[0];
    state.outbox.clear();
    EXPECT_EQ(CGameCommand::Byte(create.a2, 1), 3) << "the lobby's home town";
    EXPECT_EQ(CGameCommand::Byte(create.a3, 0), 0) << "a woman";
    create.sender = 2;
    const uint16_t before = state.world.GetMerchantCount();
    ExecuteCommand(state, create);
    ASSERT_EQ(state.world.GetMerchantCount(), before + 1);
    // The names follow as pieces of 12 bytes with the closing zero.
    std::vector<int> firsts, families;
    for (const CGameCommand& c : state.outbox) {
        ASSERT_EQ(CGameCommand::Lo(c.a1), before);
        (c.id == kAppendFirstName ? firsts : families).push_back(CGameCommand::Hi(c.a1));
    }
    EXPECT_EQ(firsts, (std::vector<int>{0}));
    EXPECT_EQ(families, (std::vector<int>{0, 12, 24}));
    std::string first, family;
    for (const CGameCommand& c : state.outbox) (c.id == kAppendFirstName ? first : family) += c.TextPiece(8, 12);
    EXPECT_EQ(first, "Margarethe");
    EXPECT_EQ(family, "Veckinchusen von Dortmund");
}

TEST(InGameChat, ALineOfTwoPiecesShowsOnceWithTheSendersNames) {
    auto machine = LobbyMachine(1);
    ChatNewsView view;
    IGameView* previous = SetGameView(&view);
    const CGameState& state = machine->State();
    const CMerchant* m = state.world.GetMerchant(2);
    const std::string expected = "<" + std::string(state.names.GetFirstName(m->firstNameIndex)) + " " +
                                 std::string(state.names.GetFamilyName(m->familyNameIndex)) + ">: " +
                                 "Veinte caracteres!!!";
    CGameCommand first(kChatLine, CGameCommand::Pack8(3, 2, 0, 0));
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
    CGameCommand piece(kChatLine, CGameCommand::Pack8(4, 0xFF, 0, 0));
    piece.SetTextPiece(6, std::string(14, 'z'), 14);
    for (int i = 0; i < 30; ++i) machine->HandleMessage(piece, 0);
    CGameCommand end(kChatLine, CGameCommand::Pack8(4, 0xFF, 0, 0));
    machine->HandleMessage(end, 0);
    ASSERT_EQ(view.news.size(), 2u);
    EXPECT_EQ(view.news[1], std::string(255, 'z'));
    SetGameView(previous);
}
