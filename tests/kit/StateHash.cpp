#include "kit/StateHash.h"

#include "common/Hash.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"

#include <string_view>

namespace velmora::test {

// The program's own hash, so that a hash a test records is the one the
// headless runner prints.
uint64_t HashState(const CGameState& state) { return HashGameState(state); }

uint64_t HashStateAndLobby(const CGameState& state) {
    std::vector<uint8_t> bytes;
    auto word = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Each text with its length, so that moving a character from one text
    // to the next changes the hash.
    auto text = [&](std::string_view s) {
        word(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    };
    const uint64_t game = HashState(state);
    word(static_cast<uint32_t>(game));
    word(static_cast<uint32_t>(game >> 32));
    for (uint16_t m : state.slotMerchant) word(m);
    const CLobbyTable& lobby = state.lobby;
    for (const CLobbySlot& s : lobby.slots) {
        bytes.insert(bytes.end(), {s.state, s.infoReceived, s.ready, s.homeTown, s.male});
        text(s.name);
        text(s.pendingChat);
    }
    bytes.insert(bytes.end(), {lobby.open, lobby.loadedGame, lobby.sessionEnded, lobby.hostEndsGame,
                               lobby.startEnabled, lobby.mapReceived, lobby.setupReceived});
    word(static_cast<uint32_t>(lobby.statusPair));
    word(lobby.chatLinesAdded);
    for (const CLobbyChatLine& line : lobby.chat) {
        bytes.push_back(line.slot);
        text(line.text);
    }
    return HashBytes(bytes);
}

} // namespace velmora::test
