#pragma once
// A pool of records addressed by 16-bit indices, threaded through the
// records' own saved links. The record keeps its link in a member of its own
// (the save format stores it there); the pool is told which member, and its
// free slots are chained through that same member. Other lists through other
// members of the record (an office's next of its owner and next in its town)
// are walked with `ForEachInChain` over the member they use.
//
// Records never move: growth appends slots in fixed steps at the end of an
// address range reserved for the most the pool can hold (SlotArray.h), so an
// index held by a save file, a command or another record stays valid, and so
// does a reference held while a record is taken.
//
// Any index at or above the pool's size ends a chain. The last slot of a
// growth step links to the size it leaves, which ends the free chain until
// the next step makes it the first new slot.

#include "common/SlotArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr uint16_t kNoIndex = 0xFFFF;

// The pool's size after its first growth, and what every later one adds.
struct PoolGrowth {
    uint16_t first = 64;
    uint16_t step = 64;
};

// What a chain walk's callback returns to go on or to stop; a callback that
// returns nothing walks the whole chain.
enum class Walk { Next, Stop };

template <typename T, uint16_t T::*Link>
class Pool {
public:
    // A pool holds at most 0xFFFF records; 0xFFFF itself means "none".
    static constexpr size_t kMaxSlots = 0xFFFF;
    // How a slot looks when growth adds it (before its link is set).
    using BlankFn = void (*)(T&);

    explicit Pool(PoolGrowth growth, BlankFn blank = nullptr) : m_growth(growth), m_blank(blank) {}
    Pool(const Pool& o) : m_growth(o.m_growth), m_blank(o.m_blank) { CopyFrom(o); }
    Pool& operator=(const Pool& o) {
        if (this != &o) {
            m_growth = o.m_growth;
            m_blank = o.m_blank;
            CopyFrom(o);
        }
        return *this;
    }
    Pool(Pool&& o) noexcept
        : m_growth(o.m_growth), m_blank(o.m_blank), m_slots(std::move(o.m_slots)),
          m_free(std::exchange(o.m_free, 0)) {}
    Pool& operator=(Pool&& o) noexcept {
        if (this != &o) {
            m_growth = o.m_growth;
            m_blank = o.m_blank;
            m_slots = std::move(o.m_slots);
            m_free = std::exchange(o.m_free, 0);
        }
        return *this;
    }

    // --- Slots ---
    // Every built record is a slot: the storage keeps the count.
    uint16_t Size() const { return static_cast<uint16_t>(m_slots.Built()); }
    bool Contains(size_t i) const { return i < Size(); }
    T& operator[](uint16_t i) { return m_slots.Data()[i]; }
    const T& operator[](uint16_t i) const { return m_slots.Data()[i]; }
    // Null at or above the size.
    T* Get(size_t i) { return i < Size() ? &(*this)[static_cast<uint16_t>(i)] : nullptr; }
    const T* Get(size_t i) const { return i < Size() ? &(*this)[static_cast<uint16_t>(i)] : nullptr; }
    // kNoIndex for a pointer to no slot of this pool.
    uint16_t IndexOf(const T* rec) const {
        const T* first = m_slots.Data();
        if (!rec || !first || rec < first || rec >= first + Size()) return kNoIndex;
        return static_cast<uint16_t>(rec - first);
    }

    // --- Growth and the free chain ---
    uint16_t FreeHead() const { return m_free; }
    // For loaders, which read the saved free head and then check it.
    void SetFreeHead(uint16_t head) { m_free = head; }

    // Adds one growth step of blank slots, chained in ascending order; they
    // head the free chain when it was empty. False when the pool is full.
    bool Grow() {
        const size_t old = Size();
        size_t grown = old == 0 ? m_growth.first : old + m_growth.step;
        if (grown > kMaxSlots) grown = kMaxSlots;
        if (grown <= old) return false;
        AddSlots(grown);
        if (m_free >= old) m_free = static_cast<uint16_t>(old);
        return true;
    }

    // Takes the head of the free chain, growing the pool when it is empty;
    // the record keeps what it last held, its link says none. kNoIndex when
    // the pool is full.
    uint16_t Alloc() {
        if (m_free >= Size() && !Grow()) return kNoIndex;
        const uint16_t i = m_free;
        T& rec = (*this)[i];
        m_free = rec.*Link;
        rec.*Link = kNoIndex;
        return i;
    }

    // Puts a slot at the head of the free chain. The caller has taken it out
    // of every list and knows it is not free already (see IsFree).
    void Free(uint16_t i) {
        if (i >= Size()) return;
        (*this)[i].*Link = m_free;
        m_free = i;
    }

    // Whether record `i` is on the chain from `head` through `next` (a
    // bounded walk).
    bool InChain(uint16_t head, uint16_t T::*next, uint16_t i) const {
        return i < Size() && ForEachInChain(head, next, [&](uint16_t f, const T&) {
                                 return f == i ? Walk::Stop : Walk::Next;
                             }) == i;
    }

    // Whether the slot is on the free chain.
    bool IsFree(uint16_t i) const { return InChain(m_free, Link, i); }

    // One flag per slot: on the free chain or not.
    std::vector<bool> FreeSlots() const {
        std::vector<bool> free(Size(), false);
        ForEachInChain(m_free, Link, [&](uint16_t f, const T&) { free[f] = true; });
        return free;
    }

    // Empties the pool; the next allocation grows it from nothing.
    void Clear() {
        m_slots.Release();
        m_free = 0;
    }

    // Makes the pool exactly `n` default records (for loaders, which then
    // read every record in place, its saved link included); the free head
    // stays as set. False above the limit.
    bool Resize(size_t n) {
        if (n > kMaxSlots) return false;
        m_slots.Release();
        m_slots.BuildTo(n);
        return true;
    }

    // Adds one slot holding `rec` (for loaders that read record by record,
    // so that a damaged count runs out of data before it takes memory).
    // False when the pool is full.
    bool Append(T rec) {
        const size_t i = Size();
        if (i >= kMaxSlots) return false;
        m_slots.BuildTo(i + 1);
        m_slots.Data()[i] = std::move(rec);
        return true;
    }

    // --- Chains ---
    // Calls fn(index, record) for each record of the chain from `head`
    // through the `next` member, reading each link before the call so that
    // fn may take the record out or free it. Stops at an index outside the
    // pool, when fn returns Walk::Stop, or after as many steps as the pool
    // has slots, so a damaged chain cannot loop. Returns the index fn
    // stopped at, else kNoIndex.
    template <typename Fn>
    uint16_t ForEachInChain(uint16_t head, uint16_t T::*next, Fn&& fn) {
        return Walker<Pool&, T&>(*this, head, next, fn);
    }
    template <typename Fn>
    uint16_t ForEachInChain(uint16_t head, uint16_t T::*next, Fn&& fn) const {
        return Walker<const Pool&, const T&>(*this, head, next, fn);
    }

    // The first link of the chain (the head itself or a record's `next`)
    // that holds a record for which pred(index, record) is true; else the
    // link that ends the chain. Unlinking and appending both start here.
    template <typename Pred>
    uint16_t& LinkWhere(uint16_t& head, uint16_t T::*next, Pred&& pred) {
        uint16_t* link = &head;
        for (size_t steps = 0; *link < Size() && steps < Size(); ++steps) {
            T& rec = (*this)[*link];
            if (pred(*link, static_cast<const T&>(rec))) break;
            link = &(rec.*next);
        }
        return *link;
    }

    // Takes `index` out of the chain from `head` through `next`; its own
    // link says none afterwards. False when the chain does not hold it.
    bool Unlink(uint16_t& head, uint16_t T::*next, uint16_t index) {
        if (index >= Size()) return false;
        uint16_t& link = LinkWhere(head, next, [&](uint16_t i, const T&) { return i == index; });
        if (link != index) return false;
        link = (*this)[index].*next;
        (*this)[index].*next = kNoIndex;
        return true;
    }

    // Whether the chain from `head` ends (reaches an index outside the pool)
    // without meeting a record twice. Loaders check every saved chain.
    bool ChainIsSound(uint16_t head, uint16_t T::*next = Link) const {
        size_t steps = 0;
        for (uint16_t i = head; i < Size(); i = (*this)[i].*next)
            if (++steps > Size()) return false;
        return true;
    }

    // --- Every slot in index order, used or free ---
    template <typename P, typename R>
    class Iter {
    public:
        Iter(P pool, uint16_t i) : m_pool(pool), m_i(i) {}
        R operator*() const { return (*m_pool)[m_i]; }
        Iter& operator++() {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iter& o) const { return m_i != o.m_i; }

    private:
        P m_pool;
        uint16_t m_i;
    };
    Iter<Pool*, T&> begin() { return {this, 0}; }
    Iter<Pool*, T&> end() { return {this, Size()}; }
    Iter<const Pool*, const T&> begin() const { return {this, 0}; }
    Iter<const Pool*, const T&> end() const { return {this, Size()}; }

private:
    template <typename P, typename R, typename Fn>
    static uint16_t Walker(P pool, uint16_t head, uint16_t T::*next, Fn& fn) {
        const size_t size = pool.Size();
        size_t steps = 0;
        for (uint16_t i = head; i < size && steps < size; ++steps) {
            R rec = pool[i];
            const uint16_t after = rec.*next;
            if constexpr (std::is_same_v<std::invoke_result_t<Fn&, uint16_t, R>, Walk>) {
                if (fn(i, rec) == Walk::Stop) return i;
            } else {
                fn(i, rec);
            }
            i = after;
        }
        return kNoIndex;
    }

    void AddSlots(size_t grown) {
        const size_t old = Size();
        m_slots.BuildTo(grown);
        for (size_t i = old; i < grown; ++i) {
            T& rec = m_slots.Data()[i];
            rec = T{};
            if (m_blank) m_blank(rec);
            rec.*Link = static_cast<uint16_t>(i + 1 < kMaxSlots ? i + 1 : kNoIndex);
        }
    }

    void CopyFrom(const Pool& o) {
        m_slots.Release();
        m_slots.BuildTo(o.Size());
        std::copy(o.m_slots.Data(), o.m_slots.Data() + o.Size(), m_slots.Data());
        m_free = o.m_free;
    }

    PoolGrowth m_growth;
    BlankFn m_blank;
    SlotArray<T> m_slots{kMaxSlots};
    uint16_t m_free = 0;
};

} // namespace velmora
