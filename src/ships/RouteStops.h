#pragma once
// The stops of the automatic trade routes. A route is a ring of stops linked
// through `next`; a ship points at its current stop and sails the ring. All
// routes share one pool that grows by 150 stops and never shrinks during a
// game; its free stops are chained through the same `next`.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "common/Pool.h"
#include "ships/Ship.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

using ShipPool = Pool<CShip, &CShip::next>;

struct CRouteStop {
    // One stop in the save block and in a route file.
    static constexpr size_t kSaveSize = 220;
    static constexpr uint8_t kNoTown = 255;
    // Bits of `flags`.
    static constexpr uint8_t kRepair = 0x01;
    static constexpr uint8_t kLastStop = 0x02;
    static constexpr uint8_t kMarked = 0x04; // the report is sent here; a saved route begins here
    static constexpr uint8_t kSkip = 0x08;

    uint16_t next = kNoIndex;
    uint8_t town = kNoTown;
    uint8_t flags = 0;
    // The goods in the order the stop trades them; 24 or more is passed over.
    std::array<uint8_t, kGoodsCount> order{};
    // By good: above 0 sell at no less, below 0 buy at no more than its
    // magnitude, 0 move goods between ship and office.
    std::array<int32_t, kGoodsCount> limit{};
    // By good: the most to sell or buy; for an office move, above 0 taken
    // from the office, below 0 delivered to it.
    std::array<int32_t, kGoodsCount> amount{};

    // A stop fresh from the pool: a route of itself alone in town 0, the
    // goods in index order, each limit the base price of one trading unit,
    // no amounts. Its flags stay as they were.
    void InitNew(uint16_t self);

    bool operator==(const CRouteStop&) const = default;

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(next);
        ar.U8(town);
        ar.U8(flags);
        for (uint8_t& g : order) ar.U8(g);
        for (int32_t& v : limit) ar.I32(v);
        for (int32_t& v : amount) ar.I32(v);
    }
};

class CRouteStops {
public:
    static constexpr uint16_t kGrowth = 150;

    CRouteStops();

    uint16_t Capacity() const { return m_pool.Size(); }
    uint16_t FreeHead() const { return m_pool.FreeHead(); }
    bool IsStop(size_t i) const { return i < Capacity(); }
    CRouteStop* Get(size_t i) { return m_pool.Get(i); }
    const CRouteStop* Get(size_t i) const { return m_pool.Get(i); }
    bool IsFree(uint16_t i) const { return m_pool.IsFree(i); }

    // A new stop (see CRouteStop::InitNew), growing the pool when no stop is
    // free; kNoIndex when the pool is full.
    uint16_t Grow();
    // Frees the whole ring of `stop`; with `clearShips` every ship whose
    // current stop lies on it loses its route.
    void ReleaseRoute(ShipPool& ships, uint16_t stop, bool clearShips);
    // Takes one stop out of its ring and frees it; ships at it move on to
    // the stop after it, or lose their route when it was alone.
    void RemoveStop(ShipPool& ships, uint16_t stop);
    // The route editor's move: `a` goes behind `b` in the ring of `head`,
    // or is deleted when `b` is not in that ring; with `mark` it becomes the
    // ring's one marked stop. `head` (a ship's current stop) moves on when
    // its stop goes, and becomes kNoIndex when the ring is gone.
    void MoveStop(ShipPool& ships, uint16_t& head, uint16_t a, uint16_t b, bool mark);

    // The stops of the ring of `start`, from it along the links, each once;
    // the walk ends at a link out of the pool, a stop met twice or the way
    // back to `start`.
    std::vector<uint16_t> Ring(uint16_t start) const;
    // Whether the links from `start` lead back to it within the pool.
    bool IsRing(uint16_t start) const;
    // The stop whose link names `stop`, found along its ring; kNoIndex.
    uint16_t Before(uint16_t stop) const;
    // Whether `stop` lies on the ring of `start`.
    bool InRing(uint16_t start, uint16_t stop) const;

    // After a load: every stop that is neither free nor on the ring of some
    // ship's current stop goes to the head of the free list.
    void RebuildFreeList(const ShipPool& ships);
    // Empties the pool for a new game or a load.
    void Clear() { m_pool.Clear(); }

    // The save block: free head, capacity, then every stop.
    size_t GetSaveSize() const { return FieldsSize(*this, 0); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, 0); }
    // Reads a block into this pool; on a damaged block (cut short, a free
    // chain that loops, a used stop linking out of the pool) the pool stays
    // as it was and `error` says why.
    bool Load(ByteReader& r, std::string* error = nullptr);

    template <class Archive> void ReadWrite(Archive& ar);

private:
    Pool<CRouteStop, &CRouteStop::next> m_pool;
};

template <class Archive> void CRouteStops::ReadWrite(Archive& ar) {
    uint16_t head = m_pool.FreeHead();
    uint16_t capacity = m_pool.Size();
    ar.U16(head);
    ar.U16(capacity);
    if constexpr (Archive::kReading) {
        // Stop by stop, so that a capacity beyond the data runs out of data
        // before it takes memory.
        m_pool.Clear();
        m_pool.SetFreeHead(head);
        for (uint16_t i = 0; i < capacity && ar.Ok(); ++i) {
            CRouteStop stop;
            stop.ReadWrite(ar);
            if (ar.Ok()) m_pool.Append(stop);
        }
    } else {
        for (CRouteStop& stop : m_pool) stop.ReadWrite(ar);
    }
}

} // namespace velmora
