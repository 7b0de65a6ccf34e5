#pragma once
// The local player's ship groups in a network game: sent as command 191,
// which changes the group on every machine alike, this one included.

#include <cstdint>
#include <span>

namespace velmora {

class CGameSession;

// Sends a group of the merchant's own ships.
void SendShipGroup(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships, bool flag);
// Sends his own ships among `ships` to be appended to a group.
void SendShipGroupAppend(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships);

// Queues a group (replace) or a list of ships to append, as command 191
// packets.
void QueueShipGroup(CGameSession& session, uint16_t merchant, int group, bool flag, bool replace,
                    std::span<const uint16_t> ships);

} // namespace velmora
