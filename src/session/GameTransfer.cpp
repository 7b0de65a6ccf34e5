/*
 * Builds the packets that carry a game to a joining player and puts the images together again on
 * the other side. The host sends map setup as command blocks, and settings and images as raw
 * packets that share one header layout. CTransferReceiver is a small state machine: 3 between
 * games, 4 during the save image, 5 from its end until the statistics are complete, then 3 again.
 * Within an image m_offset counts the bytes received, and 0 means that the next packet opens a
 * transfer.
 */
#include "session/GameTransfer.h"

#include "common/Refusal.h"
#include "session/MapSetup.h"
#include "world/GameSettings.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

constexpr size_t kTransferKindOffset = 14;
constexpr size_t kTransferTotalOffset = 16;
constexpr size_t kMapNamePieceChars = 14;
constexpr size_t kMapNameTextOffset = 6;
// The second byte of a 204: the first piece of a name, or one more.
constexpr uint8_t kMapFirstNamePiece = 0;
constexpr uint8_t kMapMoreNamePiece = 0x7F;
// The smallest save file: its block header and a word of image.
constexpr uint32_t kMinSaveTransferSize = 8;

// Low byte first: 00 04 00 00 reads as 1024. The top byte is widened before its shift because 0x80
// or more, shifted by 24, does not fit an int.
uint32_t TransferGet32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void TransferPut32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> EmptyTransferPacket(uint16_t kind) {
    std::vector<uint8_t> packet(CCommandBlock::kPacketSize, 0);
    packet[kTransferKindOffset] = static_cast<uint8_t>(kind);
    packet[kTransferKindOffset + 1] = static_cast<uint8_t>(kind >> 8);
    return packet;
}

} // namespace

std::vector<CCommandBlock> MapSetupPackets(const CMapSetup& map) {
    std::vector<CCommandBlock> packets;
    packets.emplace_back();
    const int32_t count = std::clamp(map.count, 0, CMapSetup::kMaxEntries);
    for (int32_t i = 0; i < count; ++i) {
        const auto e = static_cast<size_t>(i);
        // Each entry repeats the clamped count, so any one of them tells how many there are. There
        // is no test for a full packet here: the 40 entries at most stay below the 52 commands a
        // packet takes.
        packets.back().Append(CGameCommand(
            kMapSetupEntry, count,
            CGameCommand::Pack8(static_cast<uint8_t>(i), map.townIndex[e], map.secondIndex[e], map.flags[e]),
            static_cast<int32_t>(map.fullTrades[e]), static_cast<int32_t>(map.reducedTrades[e])));
    }
    packets.emplace_back();
    auto add = [&](const CGameCommand& cmd) {
        if (packets.back().Full()) packets.emplace_back();
        packets.back().Append(cmd);
    };
    for (size_t t = 0; t < CMapSetup::kMaxEntries; ++t) {
        const std::string& name = map.names[t];
        // A name of 30 characters goes out as pieces of 14, 14 and 2, the first marked 0 and the
        // others 0x7F. An empty name sends no piece.
        for (size_t from = 0; from < name.size(); from += kMapNamePieceChars) {
            CGameCommand piece(kMapTownName, CGameCommand::Pack8(static_cast<uint8_t>(t),
                                                                 from == 0 ? kMapFirstNamePiece : kMapMoreNamePiece, 0, 0));
            piece.SetTextPiece(kMapNameTextOffset, std::string_view(name).substr(from), kMapNamePieceChars);
            add(piece);
        }
    }
    add(CGameCommand(kMapTownName, CGameCommand::Pack8(CMapSetup::kMaxEntries, 0, 0, 0)));
    // Stamping waits until the last command is appended, so that none is left without its sender.
    for (CCommandBlock& p : packets) p.StampSender(kHostSlot);
    return packets;
}

// An image of 2500 bytes goes out as 1024, 1024 and 452 bytes, with `next` 1024, 2048 and then 0.
// An empty image still gives one packet, with total 0. As 0 is also the first offset, the caller
// must take it as the end and not send from it again.
std::vector<uint8_t> ImageChunkPacket(uint16_t kind, std::span<const uint8_t> image, uint32_t offset,
                                      uint32_t& next) {
    std::vector<uint8_t> packet = EmptyTransferPacket(kind);
    const auto size = static_cast<uint32_t>(image.size());
    offset = std::min(offset, size);
    TransferPut32(packet.data() + kTransferTotalOffset, size);
    const bool last = size - offset <= kTransferChunk;
    const uint32_t n = last ? size - offset : static_cast<uint32_t>(kTransferChunk);
    if (n > 0) std::memcpy(packet.data() + kTransferDataOffset, image.data() + offset, n);
    next = last ? 0 : offset + n;
    return packet;
}

// The record starts at offset 16, where an image packet has its total, so the total read from such
// a packet is really settings bytes. A short record leaves zeros behind it.
std::vector<uint8_t> SettingsPacket(std::span<const uint8_t> settings) {
    std::vector<uint8_t> packet = EmptyTransferPacket(kTransferSettings);
    std::memcpy(packet.data() + kTransferTotalOffset, settings.data(), std::min(settings.size(), CGameSettings::kSize));
    return packet;
}

// Every refusal comes before a member is changed, so a refused packet leaves the open transfer as
// it was; `out` is cleared in any case.
bool CTransferReceiver::Receive(std::span<const uint8_t> packet, bool follows, Outcome& out, std::string* why) {
    out = Outcome{};
    if (packet.size() != CCommandBlock::kPacketSize) return Refuse(why, "a transfer packet of another size");
    const uint16_t kind = static_cast<uint16_t>(packet[kTransferKindOffset] | packet[kTransferKindOffset + 1] << 8);
    const uint32_t total = TransferGet32(packet.data() + kTransferTotalOffset);
    if (m_offset == 0) {
        // A packet opens the next transfer: the settings of a new game, a
        // saved game's image, then its statistics.
        switch (kind) {
        case kTransferSettings:
            if (m_state != 3) return Refuse(why, "game settings inside the transfer of a saved game");
            m_settings.assign(packet.begin() + kTransferTotalOffset, packet.begin() + kTransferTotalOffset + CGameSettings::kSize);
            out.settings = true;
            return true;
        case kTransferSave:
            if (m_state != 3) return Refuse(why, "a second saved game");
            if (total < kMinSaveTransferSize || total > kMaxSaveTransfer)
                return Refuse(why, "a saved game of " + std::to_string(total) + " bytes");
            m_state = 4;
            m_chunks = 0;
            out.savedGame = true;
            break;
        case kTransferStatistics:
            if (m_state != 5) return Refuse(why, "statistics without a saved game");
            if (total > kMaxStatisticsTransfer)
                return Refuse(why, "statistics of " + std::to_string(total) + " bytes");
            break;
        default:
            return Refuse(why, "a transfer of an unknown kind");
        }
        m_total = total;
        // Sized once the total has passed its cap, so later chunks copy into memory that is
        // already there. Statistics of 0 bytes are allowed and complete with this same packet.
        m_image.assign(total, 0);
    } else {
        if (!follows) return Refuse(why, "a chunk out of its order");
        if (kind != (m_state == 4 ? kTransferSave : kTransferStatistics))
            return Refuse(why, "a chunk of another image");
        if (total != m_total) return Refuse(why, "a chunk of an image of another size");
    }
    const uint32_t remaining = m_total - m_offset;
    // More than a chunk is missing, so this one is full and not the last. For a save of 5000 bytes
    // the fourth chunk is acknowledged here, and the fifth, with 904 bytes, below.
    if (remaining > kTransferChunk) {
        std::memcpy(m_image.data() + m_offset, packet.data() + kTransferDataOffset, kTransferChunk);
        m_offset += kTransferChunk;
        if (++m_chunks == kTransferWindow) {
            m_chunks = 0;
            out.acknowledge = true;
        }
        return true;
    }
    if (remaining > 0) std::memcpy(m_image.data() + m_offset, packet.data() + kTransferDataOffset, remaining);
    m_offset = 0;
    m_chunks = 0;
    if (m_state == 4) {
        m_saveDone = std::move(m_image);
        m_state = 5;
        out.saveComplete = true;
        out.acknowledge = true;
    } else {
        m_statisticsDone = std::move(m_image);
        m_state = 3;
        out.statisticsComplete = true;
    }
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_image.clear();
    return true;
}

} // namespace velmora
