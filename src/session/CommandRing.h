#pragma once
// A first-in-first-out store of game commands in pages of 256, used by the
// network transport to buffer the received stream while the session's batch
// is busy, and on the host to merge the streams of all machines. Three base
// pages form a ring; when the writer catches up with the reader a page is
// inserted, and extra pages are given back once the reader has left them, so
// a ring whose reader keeps pace allocates nothing.
//
// Pages are linked by byte-wide slot indices, so at most 256 page slots
// exist: about 65,000 commands waiting. A peer that floods the ring beyond
// that is refused by `Push` (nothing is pushed) rather than overwriting
// commands not yet read; the transport then drops that peer.

#include "rules/GameCommand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CCommandBlock;

class CCommandRing {
public:
    static constexpr uint32_t kPageSize = 256;
    static constexpr uint32_t kInitialSlots = 8;
    static constexpr uint32_t kSlotStep = 16;
    static constexpr uint32_t kMaxSlots = 256;
    static constexpr uint32_t kBasePages = 3;

    CCommandRing() = default;
    ~CCommandRing() { Free(); }
    CCommandRing(const CCommandRing&) = delete;
    CCommandRing& operator=(const CCommandRing&) = delete;

    // Frees what the ring held, then makes 8 slots with the three base pages
    // 0 -> 1 -> 2 -> 0; reading and writing start at page 0.
    bool Create();
    // Frees every page; the ring is as constructed (no pages).
    void Free();
    bool Created() const { return !m_pages.empty(); }

    // Appends every command the block holds (not its overflow chain), in
    // order, and sets the block's count to 0. Returns false, pushing nothing
    // and leaving the block as it was, when the ring is not created or the
    // commands would not fit into 256 page slots.
    bool Push(CCommandBlock& block);
    // Moves the oldest commands into the block after its own until it holds
    // 52 or the ring is empty. With `oneSender`, it also stops before a
    // command whose sender differs from the block's first command (or from
    // the first one it takes), so a packet carries one sender's commands.
    // It never fills the block beyond `limit` commands.
    void Pop(CCommandBlock& block, bool oneSender = false, uint16_t limit = 52);

    // Enlarges the slot arrays by 16 (never beyond 256); false at the limit.
    bool GrowSlots();

    bool Empty() const { return m_readPage == m_writePage && m_readIndex >= m_writeIndex; }
    size_t Count() const { return m_unread; }
    // How many more commands a push may add.
    size_t Room() const;

    uint32_t SlotCount() const { return static_cast<uint32_t>(m_pages.size()); }
    uint32_t ReadPage() const { return m_readPage; }
    uint32_t ReadIndex() const { return m_readIndex; }
    uint32_t WritePage() const { return m_writePage; }
    uint32_t WriteIndex() const { return m_writeIndex; }
    bool HasPage(uint32_t slot) const { return slot < m_pages.size() && m_pages[slot] != nullptr; }
    uint8_t Link(uint32_t slot) const { return slot < m_links.size() ? m_links[slot] : 0; }
    uint32_t PageCount() const;

private:
    using Page = std::array<CGameCommand, kPageSize>;
    static std::unique_ptr<Page> NewPage();
    // Moves the writer on from a full page (inserting or giving back pages);
    // false when no slot is left for an insertion.
    bool AdvanceWritePage();

    uint32_t m_readPage = 0;
    uint32_t m_readIndex = 0;
    uint32_t m_writePage = 0;
    uint32_t m_writeIndex = 0;
    size_t m_unread = 0;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<uint8_t> m_links;
};

} // namespace velmora
