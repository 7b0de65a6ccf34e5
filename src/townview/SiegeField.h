#pragma once
// The besieging army's distance field over the town map: for every tile the
// length of the shortest walk to the army's target, found by a bucketed
// breadth-first search that runs only as far as a figure asks. A figure
// steps to the neighbour with the smallest value. The field is the view's
// alone: the siege's outcome never depends on it.
//
// Values are half steps: an edge neighbour (224, 32, 96, 160) costs 2, a
// corner neighbour (0, 64, 128, 192) 3. A cell holds 0 while unreached,
// 0xFFFF when blocked, 2 on a seed, else 2 + the costs of the walk to the
// nearest seed. While the army still burns its way in (strict), a tile that
// only the strict test refuses can be crossed at a penalty of 256 half steps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// What the field asks of the map.
class ISiegeTiles {
public:
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual bool IsPassable(int32_t x, int32_t y, bool strict) const = 0;
    // Whether the strict test is in force (the army is still burning).
    virtual bool IsStrict() const = 0;

protected:
    ~ISiegeTiles() = default;
};

class CSiegeField {
public:
    static constexpr uint16_t kUnreached = 0;
    static constexpr uint16_t kBlocked = 0xFFFF;
    static constexpr uint16_t kSeed = 2;
    static constexpr uint16_t kPenalty = 0x100;
    static constexpr uint16_t kNoTarget = 0xFFFF;
    // The queue's storage grows by this many nodes; its count is a u16.
    static constexpr uint16_t kQueueStep = 50;

    explicit CSiegeField(const ISiegeTiles& tiles) : m_Tiles(tiles) {}

    // A new target: the field cleared and seeded there (around it when the
    // tile is not passable; `wide` searches past two rings). Nothing for a
    // tile off the map.
    void BuildDistanceField(int32_t x, int32_t y, bool wide);
    // A further seed of the current field; the target stays.
    void ComputeDistanceFieldFrom(int32_t x, int32_t y, bool wide);
    // The walk to the nearest seed in steps + 1 (1 on a seed), 0x7FFF on a
    // blocked tile, 0xFFFF off the map, without a field or when the search
    // ran out before reaching the tile.
    uint16_t GetDistance(int32_t x, int32_t y);
    // One node of the search taken and its neighbours relaxed.
    void ExpandNext();
    // A tile blocked (a tent went up); the tiles whose value came through it
    // are worked out again.
    void BlockTile(int32_t x, int32_t y);
    // One tile worked out again from its neighbours; the tiles that took
    // their value from it follow.
    void RepairDistance(int32_t x, int32_t y);
    void SeedDistanceField(bool wide);
    // The whole field and its queue gone; every question answers 0xFFFF.
    void Free();

    // The search queue (buckets of values base, base + 1, base + 2, more).
    void PushTile(int32_t x, int32_t y);
    bool PopTile(int32_t& x, int32_t& y);

    bool IsValid() const { return m_Valid; }
    bool OnMap(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < m_Tiles.Width() && y < m_Tiles.Height();
    }
    // The raw cell (0 off the map or without a field).
    uint16_t Cell(int32_t x, int32_t y) const;
    uint16_t TargetX() const { return m_TargetX; }
    uint16_t TargetY() const { return m_TargetY; }
    uint16_t QueueCapacity() const { return uint16_t(m_Nodes.size()); }
    uint32_t QueueLength() const { return m_Taken; }
    uint16_t QueueBase() const { return m_Base; }
    // Node operations since the field was built (pushes and pops): what a
    // question cost.
    uint64_t NodeOperations() const { return m_Operations; }

private:
    struct Node {
        uint16_t x = 0, y = 0, next = 0;
    };
    static constexpr uint16_t kNil = 0xFFFF;
    struct Bucket {
        uint16_t first = kNil, last = kNil;
        bool Empty() const { return first == kNil; }
    };

    uint16_t& At(int32_t x, int32_t y) { return m_Cells[size_t(y) * size_t(m_Tiles.Width()) + size_t(x)]; }
    void Seed(int32_t x, int32_t y, bool wide);
    void Relax(int32_t x, int32_t y);
    bool Grow();
    void ClearQueue();
    // The first bucket takes the next one's nodes while it is empty.
    void ShiftEmptyBuckets();

    const ISiegeTiles& m_Tiles;
    std::vector<uint16_t> m_Cells;
    bool m_Valid = false;
    uint16_t m_TargetX = kNoTarget, m_TargetY = kNoTarget;
    std::vector<Node> m_Nodes;
    std::array<Bucket, 4> m_Buckets{};
    uint16_t m_Free = kNil;
    uint32_t m_Taken = 0;
    uint16_t m_Base = kSeed;
    uint64_t m_Operations = 0;
};

} // namespace velmora
