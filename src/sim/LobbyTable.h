#pragma once
// The lobby of a network game as every machine keeps it: who sits in which of
// the eight player slots, each player's name, home town, gender and
// readiness, the chat, and how this machine's part in the session ended. The
// lobby commands write it alike on every machine; the lobby screen reads it
// and calls nothing back. The merchant column is the game state's
// `slotMerchant`.
//
// It belongs to this machine's session, not to the game: it is never saved
// or hashed, and a load keeps it, so that a game received in the lobby
// finds its players where they sat.

#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CLobbySlot {
    // Occupancy: 0 free, 1 taken (a place for a player, or a joined one), 2
    // the host's own slot of a loaded game.
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kTaken = 1;
    static constexpr uint8_t kHostOwn = 2;
    // The home town of a slot that chose none.
    static constexpr uint8_t kNoTown = 40;

    uint8_t state = kFree;
    // The slot's player data arrived (its row shows them).
    bool infoReceived = false;
    bool ready = false;
    uint8_t homeTown = kNoTown;
    bool male = true;
    // The name the rows and the chat show (CP1252, as typed; a backslash in
    // it is a character, never markup).
    std::string name;
    // The chat line being joined from the slot's pieces.
    std::string pendingChat;
};

struct CLobbyChatLine {
    uint8_t slot = 0;
    std::string text; // CP1252, as typed
};

class CLobbyTable {
public:
    // Texts from other machines are bounded: a name keeps at most 47
    // characters and a chat line 255; pieces beyond are ignored.
    static constexpr size_t kMaxName = 47;
    static constexpr size_t kMaxChatLine = 255;
    static constexpr size_t kNamePiece = 12;
    static constexpr size_t kChatPiece = 14;
    static constexpr size_t kMaxChatLines = 100;
    // The message pairs the lobby shows when the host ended the session
    // (30) or cut this machine off (34).
    static constexpr int kHostEndedGame = 30;
    static constexpr int kHostCutConnection = 34;

    std::array<CLobbySlot, kSlotCount> slots{};
    // The session is in its lobby: from opening a network game to message
    // 198, which every machine of the session executes at one point of the
    // stream. Outside it the slot commands change nothing.
    bool open = false;
    // The lobby shows a saved game (its players take its merchants).
    bool loadedGame = false;
    // This machine's part in the session has ended, and the message pair to
    // show for it (0 none).
    bool sessionEnded = false;
    int statusPair = 0;
    // On the host: a 164 of kind 1 ended the game; the session drops every
    // connection and leaves network mode after the command.
    bool hostEndsGame = false;
    // This machine's own player may start (its data complete, not ready).
    bool startEnabled = false;
    // The whole map setup of a new game, or a saved game with its
    // statistics, has arrived from the host.
    bool mapReceived = false;
    bool setupReceived = false;
    // The chat, oldest first; the count of lines ever added tells the lobby
    // that one came.
    std::deque<CLobbyChatLine> chat;
    uint32_t chatLinesAdded = 0;
    // Texts for the matchmaking program ("ACT" and the player count), which
    // the lobby sends on when that program started the game.
    std::vector<std::string> matcherTexts;
    // The names this machine's player typed (CP1252), which his merchant
    // takes once it exists. The lobby screen writes them: they are this
    // machine's own, and reach the others only as commands.
    std::string ownFirstName;
    std::string ownFamilyName;

    // Back to a new lobby: every slot free of data, named "???", no town;
    // the slots from `maxPlayers` on closed, the others open.
    void ClearSlots(int maxPlayers);
    // Bit s for every slot whose occupancy is not 0.
    uint8_t SlotMask() const;
    // Every taken slot is ready (the host's start control).
    bool AllPlayersReady() const;
    // Ends the lobby (the game starts, or the session is over).
    void Close();
    void AddChatLine(uint8_t slot);
};

} // namespace velmora
