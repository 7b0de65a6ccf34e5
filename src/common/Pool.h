#pragma once
// A pool of fixed-size records addressed by 16-bit indices. Records are never
// moved to other indices: growth appends slots in fixed steps, so an index
// held by a save file, a command or another record stays valid. Each slot has
// a `next` link for threading lists through the pool; free slots are chained
// through the same link, lowest index first after a growth step.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr uint16_t kNoIndex = 0xFFFF;

template <typename T>
class Pool {
public:
    // A pool may hold at most 0xFFFF records; 0xFFFF itself means "none".
    static constexpr size_t kMaxSlots = 0xFFFF;

    Pool(std::size_t initial, size_t step) : m_initial(initial), m_step(step ? step : 1) { Reset(); }

    // Drops every record and returns to the initial capacity.
    void Reset() {
        m_items.clear();
        m_next.clear();
        m_used.clear();
        m_free = kNoIndex;
        m_count = 0;
        Grow(m_initial);
    }

    // Takes a free slot (growing the pool when none is left) and returns its
    // index with a default-constructed record, or kNoIndex when full.
    uint16_t Alloc() {
        if (m_free == kNoIndex && !Grow(m_step)) return kNoIndex;
        uint16_t i = m_free;
        m_free = m_next[i];
        m_next[i] = kNoIndex;
        m_used[i] = true;
        m_items[i] = T{};
        ++m_count;
        return i;
    }

    // Returns a slot to the free chain; a bad or already free index is ignored.
    void Free(uint16_t i) {
        if (!IsUsed(i)) return;
        m_used[i] = false;
        m_items[i] = T{};
        m_next[i] = m_free;
        m_free = i;
        --m_count;
    }

    // Grows the pool to hold at least n slots (used by loaders, which then
    // mark slots used one by one with `Claim`).
    bool Reserve(size_t n) {
        while (m_items.size() < n)
            if (!Grow(m_step)) return false;
        return true;
    }

    // Marks a specific free slot used (for loading records at saved indices).
    bool Claim(uint16_t i) {
        if (i >= m_items.size() || m_used[i]) return false;
        // Unlink i from the free chain.
        uint16_t* link = &m_free;
        while (*link != kNoIndex && *link != i) link = &m_next[*link];
        if (*link != i) return false;
        *link = m_next[i];
        m_next[i] = kNoIndex;
        m_used[i] = true;
        m_items[i] = T{};
        ++m_count;
        return true;
    }

    bool IsUsed(uint16_t i) const { return i < m_items.size() && m_used[i]; }
    bool InRange(uint16_t i) const { return i < m_items.size(); }

    T& operator[](uint16_t i) { return m_items[i]; }
    const T& operator[](uint16_t i) const { return m_items[i]; }
    // Null for an index out of range or not in use.
    T* Get(uint16_t i) { return IsUsed(i) ? &m_items[i] : nullptr; }
    const T* Get(uint16_t i) const { return IsUsed(i) ? &m_items[i] : nullptr; }

    uint16_t Next(uint16_t i) const { return i < m_next.size() ? m_next[i] : kNoIndex; }
    void SetNext(uint16_t i, uint16_t next) {
        if (i < m_next.size()) m_next[i] = next;
    }

    size_t Capacity() const { return m_items.size(); }
    size_t Count() const { return m_count; }
    size_t Step() const { return m_step; }
    uint16_t FreeHead() const { return m_free; }

private:
    bool Grow(size_t by) {
        size_t old = m_items.size();
        size_t grown = old + by;
        if (grown > kMaxSlots) grown = kMaxSlots;
        if (grown == old) return false;
        m_items.resize(grown);
        m_next.resize(grown, kNoIndex);
        m_used.resize(grown, false);
        // Chain the new slots in ascending order in front of the free list.
        for (size_t i = grown; i-- > old;) {
            m_next[i] = m_free;
            m_free = static_cast<uint16_t>(i);
        }
        return true;
    }

    size_t m_initial;
    size_t m_step;
    std::vector<T> m_items;
    std::vector<uint16_t> m_next;
    std::vector<bool> m_used;
    uint16_t m_free = kNoIndex;
    size_t m_count = 0;
};

} // namespace velmora
