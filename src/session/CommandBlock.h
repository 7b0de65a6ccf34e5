#pragma once
// A command block: up to 52 game commands behind a 16-byte header, with a
// chain of overflow blocks for more. Its header and commands are exactly the
// network packet, so the session keeps its outgoing queue and its incoming
// batch in blocks, and the transport sends and receives them as they are.
// Nothing inside a block ever reorders or drops a command.

#include "rules/GameCommand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velmora {

class ByteWriter;

class CCommandBlock {
public:
    static constexpr uint16_t kCapacity = 52;
    static constexpr size_t kHeaderSize = 16;
    // The largest packet and the size of every receive buffer.
    static constexpr size_t kPacketSize = kHeaderSize + kCapacity * CGameCommand::kWireSize;
    // Header slot values.
    static constexpr uint16_t kNoSlot = 0xFFFF;
    // Counts at and above this mark file-transfer packets, which carry no
    // commands and never pass through the block operations.
    static constexpr uint16_t kFirstTransferKind = 0xFFFD;

    // All 52 commands empty, header words 0, header slot 0xFFFF, no overflow.
    CCommandBlock();
    ~CCommandBlock();
    CCommandBlock(const CCommandBlock&) = delete;
    CCommandBlock& operator=(const CCommandBlock&) = delete;
    CCommandBlock(CCommandBlock&&) noexcept;
    CCommandBlock& operator=(CCommandBlock&&) noexcept;

    // Count 0, header slot 0xFFFF and every command's id -1 (arguments stay).
    void Reset();

    // Adds a command after the newest one: into the last block of the chain
    // while it has room, else into a new overflow block (the chain has no
    // length limit). Appending costs the same however long the chain is.
    void Append(const CGameCommand& cmd);

    // Moves commands from the front of `source`, in order, to the end of this
    // block until it holds 52 or the source is empty; the source keeps the
    // rest at its front in order. Returns whether the source still holds
    // commands. The source's overflow chain is not touched.
    bool TakeFrom(CCommandBlock& source);

    // Count 0, then the first overflow block's commands come up into this
    // block and that block is freed. Callers call it only after this block's
    // own commands were taken or pushed away.
    void PullFromOverflow();

    // Frees the overflow chain.
    void FreeChain();

    uint16_t Count() const { return m_count; }
    // Sets the count (for the transport after a send, or a ring push); a
    // value above 52 is taken as 52.
    void SetCount(uint16_t count);
    bool Full() const { return m_count >= kCapacity; }
    bool Empty() const { return m_count == 0; }

    CGameCommand& operator[](size_t i) { return m_commands[i]; }
    const CGameCommand& operator[](size_t i) const { return m_commands[i]; }
    std::span<CGameCommand> Commands() { return {m_commands.data(), m_count}; }
    std::span<const CGameCommand> Commands() const { return {m_commands.data(), m_count}; }

    CCommandBlock* Overflow() { return m_next.get(); }
    const CCommandBlock* Overflow() const { return m_next.get(); }
    // Commands held by this block and its whole overflow chain.
    size_t TotalCount() const;

    // Header fields as the transport uses them.
    uint32_t m_word0 = 0;
    uint32_t m_word1 = 0;
    // A sequence number (host to client) or the sender's world tick.
    uint32_t m_word2 = 0;
    // Host to client: the receiving client's slot; client to host: 0xFFFF.
    uint16_t m_slot = kNoSlot;

    // --- The packet: the header and the commands held, 16 + 20 x count
    // bytes, little-endian. The sender of the commands travels as a tag in
    // the first header word, which the packet leaves to the sender; so that
    // one tag is true for every command, a packet holds the commands of one
    // sender only (`SingleSender`; the host merges runs per sender).

    size_t PacketSize() const { return kHeaderSize + m_count * CGameCommand::kWireSize; }
    bool SingleSender() const;
    // Writes the packet; the tag names the sender of the first command.
    void WritePacket(ByteWriter& w) const;

    // Reads a command packet that came from the host: the commands take the
    // sender named by the tag (the host slot when there is none). A count
    // above 52, a transfer kind, or a size other than 16 + 20 x count is
    // refused with a message, and the block is left as it was.
    bool ReadHostPacket(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Reads a command packet that a client sent on connection `slot`: every
    // command is stamped with that slot, whatever the packet claims.
    bool ReadClientPacket(std::span<const uint8_t> bytes, int32_t slot, std::string* error = nullptr);

    // Stamps every command held with a sender slot.
    void StampSender(int32_t slot);

private:
    bool ReadPacket(std::span<const uint8_t> bytes, bool trustTag, int32_t slot, std::string* error);

    uint16_t m_count = 0;
    std::array<CGameCommand, kCapacity> m_commands{};
    std::unique_ptr<CCommandBlock> m_next;
    // The last block of the chain (this block when there is no overflow).
    CCommandBlock* m_tail = this;
};

} // namespace velmora
