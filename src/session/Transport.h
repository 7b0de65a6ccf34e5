#pragma once
// What the session asks of the network and the lobby: player records for the
// lobby, the slots of players who come and go, the end of a network game, and
// what the lobby shows (refused joins, chat, the map of the game being set
// up). The default does nothing, so a game at one machine needs no network;
// the network layer installs the real one and tests install recorders.

#include "sim/GameCommand.h"

#include <cstdint>
#include <string_view>

namespace velmora {

class ITransport {
public:
    virtual ~ITransport() = default;

    // The lobby asked for this machine's player record.
    virtual void SendLobbyPlayerInfo() {}
    // The host confirms that a joining connection received the game.
    virtual void TransferAck(uint32_t /*connection*/) {}
    // The game starts: no more players join, and the lobby closes.
    virtual void StopAcceptingPlayers() {}
    virtual void LobbyStartGame() {}
    // A player left: the others are told; the host frees the slot, or keeps
    // it reserved for the player's return.
    virtual void AnnouncePlayerLeft(uint32_t /*slot*/, uint32_t /*merchant*/) {}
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

// The installed transport; never null (a do-nothing one until one is
// installed).
ITransport& Transport();
// Installs a transport (null restores the do-nothing one); returns the
// previous.
ITransport* SetTransport(ITransport* transport);

} // namespace velmora
