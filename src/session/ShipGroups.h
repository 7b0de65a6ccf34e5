#pragma once
// The local player's ship groups: applied on this machine at once and sent to
// the other machines as command 191.

#include <cstdint>
#include <span>

namespace velmora {

class CGameSession;

// Sets a group of the merchant's own ships and sends it.
void SendShipGroup(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships, bool flag);
// Appends his own ships among `ships` to a group and sends them.
void SendShipGroupAppend(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships);

// Queues a group (replace) or a list of ships to append, as command 191
// packets.
void QueueShipGroup(CGameSession& session, uint16_t merchant, int group, bool flag, bool replace,
                    std::span<const uint16_t> ships);

} // namespace velmora
