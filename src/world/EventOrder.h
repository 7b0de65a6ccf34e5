#pragma once
// The waiting records of the event list behind its head, as a search tree
// keyed by due tick, so that a record finds its place in the list in
// logarithmic time however many wait. The list itself (the saved links)
// stays the truth: the tree only answers which record a new one follows.
//
// In the tree's order a record stands behind every record due at or before
// it, as it does in the list, so equal ticks keep the order they were sorted
// in. The tree's shape is a treap whose priorities come from the record
// indices alone: it never reaches the game's state, which is the list's
// order and nothing else.
//
// Nodes live in an array indexed like the event pool, so nothing is
// allocated while the world runs once the array has its size. A record
// sorted in behind all others takes its place from the end of the right
// spine in a few steps.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

class EventOrder {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    struct Entry {
        uint16_t index;
        uint32_t due;
    };

    // Empties the tree (the node array keeps its size).
    void Clear() { m_root = m_first = kNone; }
    // Makes room for records 0 .. slots - 1.
    void Fit(size_t slots) {
        if (m_nodes.size() < slots) m_nodes.resize(slots);
    }
    bool Empty() const { return m_root == kNone; }
    // The record that comes first (kNone when empty).
    uint16_t First() const { return m_first; }

    // Sorts record `index` in behind every record due at or before `due`;
    // gives the record it now follows, kNone when it comes first.
    uint16_t Insert(uint16_t index, uint32_t due);
    // Puts record `index` before all others; its tick must not be later
    // than that of the first.
    void InsertFirst(uint16_t index, uint32_t due);
    // Takes out the first record and gives it (the tree must not be empty).
    uint16_t PopFirst();
    // Holds exactly `entries`, in that order (ticks must not fall).
    void Build(std::span<const Entry> entries);

private:
    struct Node {
        uint32_t due = 0;
        uint16_t left = kNone;
        uint16_t right = kNone;
    };
    // A fixed scramble of the index: distinct for distinct records, and
    // unrelated to the order in which pools hand out their slots.
    static uint32_t Priority(uint16_t index) { return index * 2654435761u; }

    std::vector<Node> m_nodes;
    // The right spine, the root first, while known (EventOrder.cpp).
    std::vector<uint16_t> m_stack;
    uint16_t m_root = kNone;
    uint16_t m_first = kNone;
};

} // namespace velmora
