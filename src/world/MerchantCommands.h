#pragma once
// The merchant's commands: the ship groups travel between the machines of a
// network game as command 191.

#include <cstdint>
#include <functional>
#include <span>

namespace velmora {

class CCommandTable;
class CGameCommand;

void RegisterMerchantCommands(CCommandTable& table);

// Where the ship-group packets go: the session's outgoing queue unless a
// recorder is put in (tests).
using CommandSink = std::function<void(const CGameCommand&)>;
CommandSink SetMerchantCommandSink(CommandSink sink);

// Sends a group (replace) or a list of ships to append, as command 191 packets.
void QueueShipGroup(uint16_t merchant, int group, bool flag, bool replace, std::span<const uint16_t> ships);

} // namespace velmora
