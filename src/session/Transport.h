#pragma once
// What the session asks of the network and the lobby: hosting, joining and
// searching for games, player records for the lobby, the slots of players who
// come and go, the end of a network game, and what the lobby shows (refused
// joins, chat, the map of the game being set up). The default does nothing
// and refuses to open a network game, so a game at one machine needs no
// network; every session holds its own network transport, and tests install
// recorders in its place.

#include "sim/GameCommand.h"

#include <cstdint>
#include <string_view>

namespace velmora {

class ITransport {
public:
    virtual ~ITransport() = default;

    // Opens this machine as the host of a network game for `playerCount`
    // players: 1, 500 when memory or the thread were not to be had, or the
    // network library's failing result.
    virtual int OpenHost(int /*playerCount*/) { return kOpenFailed; }
    // Opens a client that searches the local network for games: 1, 500, or
    // the library's failing result.
    virtual int StartClient() { return kOpenFailed; }
    // Joins the host at `address` (first number in the most significant byte)
    // and `port` with a password (CP1252; not kept): 0 joined, 3 while
    // another join or a connection is under way, or why the connection
    // failed (2 no memory, 3 no connection record, 4 nobody answered).
    virtual int JoinGame(uint32_t /*address*/, uint32_t /*port*/, std::string_view /*password*/) { return 3; }
    // One search for games by the searching client's five-second rule: 1 when
    // it failed and the session left network mode, else 0.
    virtual int SearchLanGames() { return 0; }
    // Once per pass of the session loop, on the game thread: the game clock
    // and tick for the network thread, and what that thread left for the
    // game (this machine's slot, the end of the network session).
    virtual void ServeGameThread(uint32_t /*clock*/) {}
    static constexpr int kOpenFailed = 500;

    // The lobby asked for this machine's player record.
    virtual void SendLobbyPlayerInfo() {}
    // The host confirms that a joining connection received the game.
    virtual void TransferAck(uint32_t /*connection*/) {}
    // The game starts: no more players join, and the lobby closes.
    virtual void StopAcceptingPlayers() {}
    virtual void LobbyStartGame() {}
    // A player left: the host frees the slot, or keeps it reserved for the
    // player's return.
    virtual void DropSlot(uint32_t /*slot*/) {}
    virtual void ReserveSlot(uint32_t /*slot*/) {}
    // This machine leaves the network game.
    virtual void EndNetworkSession() {}
    // The connections of a network game whose players are in, the host's
    // own included.
    virtual uint32_t CountActiveConnections() { return 0; }
    // This machine's address, four bytes with the first in the low byte.
    virtual uint32_t GetIPAddress() { return 0; }
    // The lobby: the host refused this machine (CP1252 caption and text), a
    // piece of a chat line, the whole map setup of the game has arrived.
    virtual void ShowJoinRefused(std::string_view /*caption*/, std::string_view /*text*/) {}
    virtual void ShowChatPiece(const CGameCommand& /*cmd*/) {}
    virtual void MapSetupReceived() {}
};

} // namespace velmora
