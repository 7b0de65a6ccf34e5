// The contact finder of a scene: sweep and prune over both axes. The edge
// lists stay sorted from one step to the next, so a step's sort is a few
// adjacent swaps, and an overlap changes only where two edges pass.

#include "battles/ShipScene.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmora {

namespace {

bool IsLowEdge(uint16_t edge) { return (edge & 1) == 0; }
uint16_t BoxOfEdge(uint16_t edge) { return static_cast<uint16_t>(edge >> 1); }

} // namespace

uint16_t CShipScene::AllocBox() {
    if (m_boxFreeHead != kNone) return m_boxFreeHead;
    if (m_edgeCapacity >= kMaxEdges) return kNone;
    const uint16_t first = m_boxCapacity;
    m_boxCapacity = static_cast<uint16_t>(m_boxCapacity + kBoxGrowth);
    m_edgeCapacity = static_cast<uint16_t>(m_edgeCapacity + 2 * kBoxGrowth);
    m_kinds.resize(m_boxCapacity, 0);
    m_owners.resize(m_boxCapacity, kNone);
    m_boxUsed.resize(m_boxCapacity, 0);
    m_boxFreeLinks.resize(m_boxCapacity, kNone);
    for (Axis* axis : {&m_x, &m_y}) {
        axis->bounds.resize(m_edgeCapacity, 0);
        axis->next.resize(m_edgeCapacity, kNone);
        axis->previous.resize(m_edgeCapacity, kNone);
        axis->overlaps.resize(m_boxCapacity);
    }
    for (uint16_t i = first; i < m_boxCapacity; ++i)
        m_boxFreeLinks[i] = i + 1 < m_boxCapacity ? static_cast<uint16_t>(i + 1) : kNone;
    m_boxFreeHead = first;
    return m_boxFreeHead;
}

void CShipScene::LinkAtHead(Axis& axis, uint16_t box) {
    // The low edge first, the high edge after it: ahead of every other edge
    // the box overlaps nothing, which is what its empty overlap rows say.
    const uint16_t low = static_cast<uint16_t>(2 * box), high = static_cast<uint16_t>(2 * box + 1);
    axis.previous[low] = kNone;
    axis.next[low] = high;
    axis.previous[high] = low;
    axis.next[high] = axis.head;
    if (axis.head != kNone) axis.previous[axis.head] = high;
    axis.head = low;
}

void CShipScene::Unlink(Axis& axis, uint16_t edge) {
    const uint16_t before = axis.previous[edge], after = axis.next[edge];
    if (before != kNone) axis.next[before] = after;
    else axis.head = after;
    if (after != kNone) axis.previous[after] = before;
    axis.previous[edge] = axis.next[edge] = kNone;
}

uint16_t CShipScene::AddBox(uint8_t kind, uint16_t owner, int16_t left, int16_t top, int16_t right,
                            int16_t bottom) {
    const uint16_t box = AllocBox();
    if (box == kNone) return kNone;
    m_boxFreeHead = m_boxFreeLinks[box];
    m_boxFreeLinks[box] = kNone;
    m_kinds[box] = kind;
    m_owners[box] = owner;
    m_boxUsed[box] = 1;
    m_x.bounds[2 * box] = left;
    m_x.bounds[2 * box + 1] = right;
    m_y.bounds[2 * box] = top;
    m_y.bounds[2 * box + 1] = bottom;
    LinkAtHead(m_x, box);
    LinkAtHead(m_y, box);
    m_usedBoxes = std::max<uint16_t>(m_usedBoxes, static_cast<uint16_t>(box + 1));
    return box;
}

void CShipScene::SetBox(uint16_t box, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!IsBoxUsed(box)) return;
    m_x.bounds[2 * box] = left;
    m_x.bounds[2 * box + 1] = right;
    m_y.bounds[2 * box] = top;
    m_y.bounds[2 * box + 1] = bottom;
}

void CShipScene::RemoveBox(uint16_t box) {
    if (!IsBoxUsed(box)) return;
    m_boxUsed[box] = 0;
    m_boxFreeLinks[box] = m_boxFreeHead;
    m_boxFreeHead = box;
    for (Axis* axis : {&m_x, &m_y}) {
        Unlink(*axis, static_cast<uint16_t>(2 * box));
        Unlink(*axis, static_cast<uint16_t>(2 * box + 1));
        for (uint16_t other : axis->overlaps[box]) {
            std::vector<uint16_t>& row = axis->overlaps[other];
            row.erase(std::remove(row.begin(), row.end(), box), row.end());
        }
        axis->overlaps[box].clear();
    }
    // Only the top box lowers the count, by one: a free box below it stays
    // counted until the box above it goes.
    if (box + 1 == m_usedBoxes) --m_usedBoxes;
}

void CShipScene::SetOverlap(Axis& axis, uint16_t a, uint16_t b, bool on) {
    for (auto [row, other] : {std::pair{a, b}, std::pair{b, a}}) {
        std::vector<uint16_t>& list = axis.overlaps[row];
        const auto at = std::lower_bound(list.begin(), list.end(), other);
        const bool present = at != list.end() && *at == other;
        if (on && !present) list.insert(at, other);
        if (!on && present) list.erase(at);
    }
}

void CShipScene::Sort(Axis& axis) {
    // An edge that must pass the one before it: a lower bound, or at an
    // equal bound a high edge before a low one, so that boxes that only
    // touch do not overlap. A box's own two edges never pass each other.
    auto mustPass = [&axis](uint16_t before, uint16_t after) {
        if (BoxOfEdge(before) == BoxOfEdge(after)) return false;
        const int16_t a = axis.bounds[before], b = axis.bounds[after];
        return b < a || (b == a && !IsLowEdge(after) && IsLowEdge(before));
    };
    // An insertion sort: each edge in turn moves back past those it must
    // pass. The list is almost sorted, so most edges stay where they are;
    // the edges cross in pairs exactly as any sort by adjacent swaps would
    // cross them, and the overlaps follow from the final order alone.
    for (uint16_t edge = axis.head; edge != kNone;) {
        const uint16_t following = axis.next[edge];
        for (uint16_t a = axis.previous[edge]; a != kNone && mustPass(a, edge); a = axis.previous[edge]) {
            // edge moves in front of a.
            const uint16_t b = edge;
            const uint16_t before = axis.previous[a], after = axis.next[b];
            if (before != kNone) axis.next[before] = b;
            else axis.head = b;
            axis.previous[b] = before;
            axis.next[b] = a;
            axis.previous[a] = b;
            axis.next[a] = after;
            if (after != kNone) axis.previous[after] = a;
            if (!IsLowEdge(b) && IsLowEdge(a)) SetOverlap(axis, BoxOfEdge(a), BoxOfEdge(b), false);
            else if (IsLowEdge(b) && !IsLowEdge(a)) SetOverlap(axis, BoxOfEdge(a), BoxOfEdge(b), true);
        }
        edge = following;
    }
}

void CShipScene::UpdateContacts() {
    UpdateContacts([this](uint16_t a, uint16_t b) { OnContact(a, b); });
}

} // namespace velmora
