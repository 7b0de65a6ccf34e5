// Feeds arbitrary bytes to the host as a packet from a client, and to a
// client as a packet from the host: a packet is refused whole or read within
// its 52 commands, and what the host merges from a client carries that
// client's slot and no command only the host may send.
#include "rules/GameCommand.h"
#include "session/CommandBlock.h"
#include "session/NetTransport.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    if (size < 1) return 0;
    const int32_t slot = 1 + data[0] % 7;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    CCommandBlock packet;
    std::string why;
    if (CNetTransport::ReadClientPacket(bytes, slot, packet, &why)) {
        if (packet.Count() > CCommandBlock::kCapacity || packet.PacketSize() != bytes.size()) std::abort();
        std::vector<std::string> dropped;
        CNetTransport::FilterClientCommands(packet, slot, &dropped);
        for (const CGameCommand& c : packet.Commands()) {
            if (c.sender != slot || c.id == kLoginPiece || c.id == kAdvanceTimeMsg || c.id == kJoinRefused) std::abort();
            if (c.id >= 0 && c.id < kGameCommandCount && GameCommandTable().Origin(c.id) == CommandOrigin::Host)
                std::abort();
        }
    } else if (packet.Count() != 0) {
        std::abort();
    }
    CCommandBlock fromHost;
    if (fromHost.ReadHostPacket(bytes) && fromHost.Count() > CCommandBlock::kCapacity) std::abort();
    return 0;
}
