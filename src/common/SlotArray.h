#pragma once
// Storage for the records of a pool at one fixed address. Address space for
// every record the pool may ever hold is reserved at the first growth and
// made usable as the count grows, so records never move and a record is one
// multiply from the base: the tick's walks index ships on every step, and a
// table of chunks cost them a dependent load each time.
//
// The reservation takes no memory of its own; only the pages under built
// records are committed. A slot past the built ones faults rather than
// reading a neighbour.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LSAN_ROOTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LSAN_ROOTS 1
#endif
#endif
#ifdef VELMORA_LSAN_ROOTS
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora {

template <typename T> class SlotArray {
public:
    // `capacity` records at most, fixed for the array's life.
    explicit SlotArray(size_t capacity) : m_capacity(capacity) {}
    ~SlotArray() { Release(); }
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;
    SlotArray(SlotArray&& o) noexcept { Take(o); }
    SlotArray& operator=(SlotArray&& o) noexcept {
        if (this != &o) {
            Release();
            Take(o);
        }
        return *this;
    }

    T* Data() const { return m_base; }
    size_t Built() const { return m_built; }

    // Makes records [0, n) exist, those not built yet default-constructed.
    // Throws std::bad_alloc when n passes the capacity or the system gives
    // no memory; the records built before stay as they were.
    void BuildTo(size_t n) {
        if (n <= m_built) return;
        if (n > m_capacity) throw std::bad_alloc();
        Commit(n * sizeof(T));
        for (; m_built < n; ++m_built) new (m_base + m_built) T();
    }

    // Destroys every record and gives the address space back.
    void Release() noexcept {
        while (m_built > 0) m_base[--m_built].~T();
        if (!m_base) return;
#ifdef VELMORA_LSAN_ROOTS
        __lsan_unregister_root_region(m_base, m_reserved);
#endif
        munmap(m_base, m_reserved);
        m_base = nullptr;
        m_reserved = m_committed = 0;
    }

private:
    static size_t PageSize() {
        static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        return page;
    }
    static size_t RoundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

    void Commit(size_t bytes) {
        if (bytes <= m_committed) return;
        if (!m_base) {
            const size_t reserve = RoundUp(m_capacity * sizeof(T), PageSize());
            void* p = mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            m_base = static_cast<T*>(p);
            m_reserved = reserve;
            // Records may hold the only pointer to heap memory (a ship's
            // path); the leak checker must see them.
#ifdef VELMORA_LSAN_ROOTS
            __lsan_register_root_region(m_base, m_reserved);
#endif
        }
        // Commit in steps of at least 64 KB: loaders grow a record at a time.
        size_t want = RoundUp(bytes, PageSize());
        const size_t step = RoundUp(size_t{64} << 10, PageSize());
        if (want < m_committed + step) want = m_committed + step;
        if (want > m_reserved) want = m_reserved;
        if (mprotect(reinterpret_cast<char*>(m_base) + m_committed, want - m_committed, PROT_READ | PROT_WRITE) != 0)
            throw std::bad_alloc();
        m_committed = want;
    }

    void Take(SlotArray& o) noexcept {
        m_capacity = o.m_capacity;
        m_base = std::exchange(o.m_base, nullptr);
        m_built = std::exchange(o.m_built, 0);
        m_reserved = std::exchange(o.m_reserved, 0);
        m_committed = std::exchange(o.m_committed, 0);
    }

    size_t m_capacity = 0;
    T* m_base = nullptr;
    size_t m_built = 0;
    size_t m_reserved = 0;
    size_t m_committed = 0;
};

} // namespace velmora
