#include "session/CommandRing.h"

#include "session/CommandBlock.h"

#include <algorithm>

namespace velmora {

std::unique_ptr<CCommandRing::Page> CCommandRing::NewPage() {
    // Every command of a new page is empty (id -1).
    return std::make_unique<Page>();
}

bool CCommandRing::Create() {
    Free();
    m_pages.resize(kInitialSlots);
    m_links.assign(kInitialSlots, 0);
    for (uint32_t i = 0; i < kBasePages; ++i) m_pages[i] = NewPage();
    m_links[0] = 1;
    m_links[1] = 2;
    m_links[2] = 0;
    return true;
}

void CCommandRing::Free() {
    m_pages.clear();
    m_links.clear();
    m_readPage = m_readIndex = m_writePage = m_writeIndex = 0;
    m_unread = 0;
}

bool CCommandRing::GrowSlots() {
    size_t old = m_pages.size();
    if (old >= kMaxSlots) return false;
    size_t grown = std::min<size_t>(old + kSlotStep, kMaxSlots);
    m_pages.resize(grown);
    m_links.resize(grown, 0);
    return true;
}

uint32_t CCommandRing::PageCount() const {
    return static_cast<uint32_t>(std::count_if(m_pages.begin(), m_pages.end(),
                                               [](const auto& p) { return p != nullptr; }));
}

size_t CCommandRing::Room() const {
    if (!Created()) return 0;
    uint32_t pages = PageCount();
    size_t between = 0;
    if (m_writePage == m_readPage) {
        between = pages - 1;
    } else {
        for (uint32_t p = m_links[m_writePage]; p != m_readPage && between < kMaxSlots; p = m_links[p]) ++between;
    }
    // The writer fills its own page, the pages up to the reader's, and one
    // inserted page per free slot. Filling the last cell moves it on at once,
    // which needs one more page: hence one cell less.
    size_t cells = (kPageSize - m_writeIndex) + kPageSize * (between + (kMaxSlots - pages));
    return cells - 1;
}

bool CCommandRing::AdvanceWritePage() {
    uint32_t next = m_links[m_writePage];
    if (next == m_readPage) {
        // The writer has caught up with the reader: insert a page after the
        // write page, in the lowest free slot above the base pages.
        uint32_t slot = kBasePages;
        for (;; ++slot) {
            if (slot >= m_pages.size() && !GrowSlots()) return false;
            if (!m_pages[slot]) break;
        }
        m_pages[slot] = NewPage();
        m_links[slot] = m_links[m_writePage];
        m_links[m_writePage] = static_cast<uint8_t>(slot);
        m_writePage = slot;
    } else if (next >= kBasePages && m_links[next] != m_readPage) {
        // An extra page that the reader is not waiting behind: give it back.
        m_links[m_writePage] = m_links[next];
        m_pages[next].reset();
        m_writePage = m_links[m_writePage];
    } else {
        m_writePage = next;
    }
    m_writeIndex = 0;
    return true;
}

bool CCommandRing::Push(CCommandBlock& block) {
    size_t left = block.Count();
    if (left == 0) return Created();
    if (!Created() || left > Room()) return false;
    size_t from = 0;
    while (left > 0) {
        size_t n = std::min<size_t>(kPageSize - m_writeIndex, left);
        Page& page = *m_pages[m_writePage];
        for (size_t i = 0; i < n; ++i) page[m_writeIndex + i] = block[from + i];
        m_writeIndex += static_cast<uint32_t>(n);
        from += n;
        left -= n;
        m_unread += n;
        if (m_writeIndex >= kPageSize && !AdvanceWritePage()) {
            // Room() accounts for every page this push needs; an insertion
            // that fails here would mean the room sum is wrong.
            return false;
        }
    }
    block.SetCount(0);
    return true;
}

void CCommandRing::Pop(CCommandBlock& block, bool oneSender, uint16_t limit) {
    if (!Created()) return;
    limit = std::min<uint16_t>(limit, CCommandBlock::kCapacity);
    bool haveSender = block.Count() > 0;
    int32_t sender = haveSender ? block[0].sender : kHostSlot;
    while (block.Count() < limit) {
        uint32_t end = m_readPage == m_writePage ? m_writeIndex : kPageSize;
        if (m_readIndex >= end) {
            if (m_readPage == m_writePage || m_readIndex < kPageSize) return;
        } else {
            const Page& page = *m_pages[m_readPage];
            uint16_t count = block.Count();
            uint32_t n = std::min<uint32_t>(limit - count, end - m_readIndex);
            uint32_t taken = 0;
            for (; taken < n; ++taken) {
                const CGameCommand& c = page[m_readIndex + taken];
                if (oneSender) {
                    if (!haveSender) {
                        sender = c.sender;
                        haveSender = true;
                    } else if (c.sender != sender) {
                        break;
                    }
                }
                block[count + taken] = c;
            }
            block.SetCount(static_cast<uint16_t>(count + taken));
            m_readIndex += taken;
            m_unread -= taken;
            if (taken < n) return;
        }
        if (m_readIndex < kPageSize) return;
        m_readIndex = 0;
        m_readPage = m_links[m_readPage];
    }
}

} // namespace velmora
