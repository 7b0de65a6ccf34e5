// Feeds arbitrary transfer packets to a joining client's receiver: the input
// is cut into 1056-byte packets (the first byte of each piece says whether
// its sequence follows the last), and every image the receiver completes is
// loaded as a received game or its statistics. Nothing may read or write
// past a packet or an image, and a refused packet must leave nothing
// completed behind it.
#include "session/GameSession.h"
#include "session/GameTransfer.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    static CGameSession session;
    CTransferReceiver receiver;
    const size_t step = 1 + CCommandBlock::kPacketSize;
    for (size_t at = 0; at < size; at += step) {
        const bool follows = (data[at] & 1) != 0;
        const size_t length = std::min(step, size - at) - 1;
        std::vector<uint8_t> packet(data + at + 1, data + at + 1 + length);
        // Short pieces are padded, so that mutations reach the chunk rules.
        if ((data[at] & 2) != 0) packet.resize(CCommandBlock::kPacketSize, 0);
        CTransferReceiver::Outcome out;
        if (!receiver.Receive(packet, follows, out)) {
            if (out.saveComplete || out.statisticsComplete || out.settings) std::abort();
            break;
        }
        if (out.saveComplete) session.LoadReceivedGame(receiver.TakeSaveImage());
        if (out.statisticsComplete) session.LoadReceivedStatistics(receiver.TakeStatisticsImage());
    }
    return 0;
}
