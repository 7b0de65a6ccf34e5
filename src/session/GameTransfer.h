#pragma once
// The game a joining player receives from the host, outside the command
// stream: the map setup of a new game as command packets (203 entries, 204
// name pieces), then the game settings record; or a saved game's save and
// statistics images in chunks of 1024 bytes, of which the client confirms
// every fourth and the last of the save image (197), so that at most four
// chunks are under way at a time.
//
// A transfer packet is always 1056 bytes: the 16-byte header (its kind in
// the count field), then the image's total size and up to 1024 of its bytes,
// or the 76-byte settings record.

#include "session/CommandBlock.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CMapSetup;

// Transfer kinds, in the header's count field.
inline constexpr uint16_t kTransferSettings = 0xFFFD;
inline constexpr uint16_t kTransferSave = 0xFFFE;
inline constexpr uint16_t kTransferStatistics = 0xFFFF;
inline constexpr size_t kTransferChunk = 1024;
inline constexpr size_t kTransferDataOffset = 20;
// The largest images a client takes: a save file holds a compressed image
// of at most 8 MB, a statistics file one of at most 16 MB.
inline constexpr uint32_t kMaxSaveTransfer = (8u << 20) + 64;
inline constexpr uint32_t kMaxStatisticsTransfer = (16u << 20) + 64;
// Chunks a host may send before the client's next confirmation.
inline constexpr uint32_t kTransferWindow = 4;

// The map setup for a joining player: one packet of 203 entries (empty
// when the map has no towns), then the 204 name pieces of the 40 name
// slots and the end mark (index 40), up to 52 commands a packet. Every
// command is the host's.
std::vector<CCommandBlock> MapSetupPackets(const CMapSetup& map);

// The next chunk of `image` from `offset` as a 1056-byte packet of `kind`
// (header words left 0); `next` becomes the offset after it, 0 after the
// last chunk.
std::vector<uint8_t> ImageChunkPacket(uint16_t kind, std::span<const uint8_t> image, uint32_t offset,
                                      uint32_t& next);
// The settings record as a 1056-byte packet.
std::vector<uint8_t> SettingsPacket(std::span<const uint8_t> settings);

// The client's side: gathers the chunks of one transfer after another.
class CTransferReceiver {
public:
    // What one packet brought.
    struct Outcome {
        // Confirm to the host with 197.
        bool acknowledge = false;
        bool saveComplete = false;
        bool statisticsComplete = false;
        bool settings = false;
        // A saved game's transfer began (the lobby shows a saved game).
        bool savedGame = false;
    };

    // Reads one transfer packet. `follows` tells whether its sequence comes
    // right after the last packet of the connection. False, and why, for a
    // packet that must end the transfer: a size other than 1056, an unknown
    // kind, a chunk of another kind than the open transfer or out of its
    // order, a total size above the cap or unlike the open one. Nothing is
    // kept of a refused packet.
    bool Receive(std::span<const uint8_t> packet, bool follows, Outcome& out, std::string* why = nullptr);

    // The connection state the transfer puts the client in: 3, or 4 while
    // the save image arrives, 5 while the statistics image does.
    uint32_t State() const { return m_state; }
    // The completed images and the settings record, taken once.
    std::vector<uint8_t> TakeSaveImage() { return std::move(m_saveDone); }
    std::vector<uint8_t> TakeStatisticsImage() { return std::move(m_statisticsDone); }
    const std::vector<uint8_t>& Settings() const { return m_settings; }
    void Reset() { *this = CTransferReceiver{}; }

private:
    uint32_t m_state = 3;
    uint32_t m_total = 0;
    uint32_t m_offset = 0;
    uint32_t m_chunks = 0;
    std::vector<uint8_t> m_image;
    std::vector<uint8_t> m_saveDone;
    std::vector<uint8_t> m_statisticsDone;
    std::vector<uint8_t> m_settings;
};

} // namespace velmora
