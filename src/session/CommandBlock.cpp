/*
 * Commands queue in arrival order through a head block and a chain of overflow blocks, and a head
 * block converts to and from a network packet. Append writes at m_tail, TakeFrom drains a block's
 * front, and PullFromOverflow then brings up the next block. m_tail must point at the last block
 * of the chain, so each operation that moves, shortens or frees the chain also repairs it.
 * Packets, sender stamps and Reset concern the head block alone.
 */
#include "session/CommandBlock.h"

#include "common/ByteStream.h"

#include <algorithm>

namespace velmora {

namespace {
// The sender tag in the first header word: a fixed upper part, so that a
// stray value is never read as a tag, and the slot in the low byte.
constexpr uint32_t kSenderTagBase = 0x53445200u;
// Splits the word into the fixed part and the slot: slot 3 travels as 0x53445203.
constexpr uint32_t kSenderTagMask = 0xFFFFFF00u;

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}
} // namespace

CCommandBlock::CCommandBlock() { Reset(); }

CCommandBlock::~CCommandBlock() { FreeChain(); }

// A tail pointing at `other` itself must become this block, while one pointing at an overflow
// block stays valid, since those blocks do not change address. `other` ends up empty and its own
// tail, ready for use, but keeps its header words.
CCommandBlock::CCommandBlock(CCommandBlock&& other) noexcept
    : m_word0(other.m_word0), m_word1(other.m_word1), m_word2(other.m_word2), m_slot(other.m_slot),
      m_count(other.m_count), m_commands(other.m_commands), m_next(std::move(other.m_next)),
      m_tail(other.m_tail == &other ? this : other.m_tail) {
    other.m_tail = &other;
    other.Reset();
}

CCommandBlock& CCommandBlock::operator=(CCommandBlock&& other) noexcept {
    if (this != &other) {
        // Frees the old chain block by block; leaving that to the assignment of m_next would
        // destroy it recursively.
        FreeChain();
        m_word0 = other.m_word0;
        m_word1 = other.m_word1;
        m_word2 = other.m_word2;
        m_slot = other.m_slot;
        m_count = other.m_count;
        m_commands = other.m_commands;
        m_next = std::move(other.m_next);
        m_tail = other.m_tail == &other ? this : other.m_tail;
        other.m_tail = &other;
        other.Reset();
    }
    return *this;
}

void CCommandBlock::Reset() {
    m_count = 0;
    m_slot = kNoSlot;
    for (CGameCommand& c : m_commands) c.id = kCmdNone;
}

void CCommandBlock::Append(const CGameCommand& cmd) {
    CCommandBlock* b = m_tail;
    // Only the tail is checked for room. Space in an earlier block stays unused, because filling
    // it would put this command ahead of older ones.
    if (b->m_count >= kCapacity) {
        b->m_next = std::make_unique<CCommandBlock>();
        b = m_tail = b->m_next.get();
    }
    b->m_commands[b->m_count++] = cmd;
}

bool CCommandBlock::TakeFrom(CCommandBlock& source) {
    if (&source == this) return m_count > 0;
    // The inner minimum keeps the subtraction from going below 0. With 50 commands here and 10 in
    // the source, 2 move and 8 stay.
    uint16_t n = std::min<uint16_t>(static_cast<uint16_t>(kCapacity - std::min(m_count, kCapacity)),
                                    source.m_count);
    for (uint16_t i = 0; i < n; ++i) m_commands[m_count + i] = source.m_commands[i];
    m_count = static_cast<uint16_t>(m_count + n);
    uint16_t left = static_cast<uint16_t>(source.m_count - n);
    // Copying upwards from the front is correct for this overlap, as each cell is read before it
    // is overwritten.
    for (uint16_t i = 0; i < left; ++i) source.m_commands[i] = source.m_commands[n + i];
    source.m_count = left;
    return left > 0;
}

void CCommandBlock::PullFromOverflow() {
    m_count = 0;
    if (!m_next) return;
    std::unique_ptr<CCommandBlock> first = std::move(m_next);
    m_count = first->m_count;
    std::copy(first->m_commands.begin(), first->m_commands.begin() + first->m_count, m_commands.begin());
    m_next = std::move(first->m_next);
    // The tail pointed at `first`, which is about to be freed. If blocks remain, the tail is one
    // of them and stays valid.
    if (!m_next) m_tail = this;
    // `first` is freed here alone: its chain now hangs off this block.
}

void CCommandBlock::FreeChain() {
    // Unlink one block at a time, so that a long chain never recurses deeply.
    std::unique_ptr<CCommandBlock> b = std::move(m_next);
    m_tail = this;
    while (b) b = std::move(b->m_next);
}

// Raising the count exposes whatever the cells already hold; nothing is cleared here.
void CCommandBlock::SetCount(uint16_t count) { m_count = std::min(count, kCapacity); }

size_t CCommandBlock::TotalCount() const {
    size_t n = 0;
    for (const CCommandBlock* b = this; b; b = b->m_next.get()) n += b->m_count;
    return n;
}

bool CCommandBlock::SingleSender() const {
    for (uint16_t i = 1; i < m_count; ++i)
        if (m_commands[i].sender != m_commands[0].sender) return false;
    return true;
}

void CCommandBlock::WritePacket(ByteWriter& w) const {
    // An empty block has no sender to name, so its first word goes out as stored.
    uint32_t tag = m_count > 0 ? kSenderTagBase | (static_cast<uint32_t>(m_commands[0].sender) & 0xFF)
                               : m_word0;
    w.U32(tag);
    w.U32(m_word1);
    w.U32(m_word2);
    w.U16(m_slot);
    w.U16(m_count);
    for (uint16_t i = 0; i < m_count; ++i) m_commands[i].Write(w);
}

bool CCommandBlock::ReadHostPacket(std::span<const uint8_t> bytes, std::string* error) {
    return ReadPacket(bytes, true, kHostSlot, error);
}

bool CCommandBlock::ReadClientPacket(std::span<const uint8_t> bytes, int32_t slot, std::string* error) {
    return ReadPacket(bytes, false, slot, error);
}

bool CCommandBlock::ReadPacket(std::span<const uint8_t> bytes, bool trustTag, int32_t slot,
                               std::string* error) {
    ByteReader r(bytes);
    uint32_t word0 = r.U32();
    uint32_t word1 = r.U32();
    uint32_t word2 = r.U32();
    uint16_t headerSlot = r.U16();
    uint16_t count = r.U16();
    if (!r.Ok()) {
        SetError(error, "command packet shorter than its header");
        return false;
    }
    // Tested before the capacity, since transfer kinds also exceed 52 and would otherwise get the
    // wrong message.
    if (count >= kFirstTransferKind) {
        SetError(error, "file-transfer packet where commands were expected");
        return false;
    }
    if (count > kCapacity) {
        SetError(error, "command packet with more than 52 commands");
        return false;
    }
    // The size must match exactly: 3 commands need 16 + 3 * 20 = 76 bytes.
    if (bytes.size() != kHeaderSize + count * CGameCommand::kWireSize) {
        SetError(error, "command packet size does not match its count");
        return false;
    }
    // Decoded into a local array first, so that a damaged packet cannot leave this block half
    // overwritten.
    std::array<CGameCommand, kCapacity> commands{};
    for (uint16_t i = 0; i < count; ++i) commands[i].Read(r);
    if (!r.Ok()) {
        SetError(error, "command packet damaged");
        return false;
    }
    if (trustTag) {
        slot = kHostSlot;
        if ((word0 & kSenderTagMask) == kSenderTagBase && (word0 & 0xFF) < static_cast<uint32_t>(kSlotCount))
            slot = static_cast<int32_t>(word0 & 0xFF);
    }
    // Has to come before the header is stored, because it clears the slot and count. It also
    // empties the ids of cells beyond the new count.
    Reset();
    m_word0 = word0;
    m_word1 = word1;
    m_word2 = word2;
    m_slot = headerSlot;
    m_count = count;
    for (uint16_t i = 0; i < count; ++i) {
        m_commands[i] = commands[i];
        m_commands[i].sender = slot;
    }
    return true;
}

void CCommandBlock::StampSender(int32_t slot) {
    for (uint16_t i = 0; i < m_count; ++i) m_commands[i].sender = slot;
}

} // namespace velmora
