#include "world/EventOrder.h"

namespace velmora {

// m_stack holds the right spine of the tree (the root first, the last
// record at its end) once a walk down the spine found it; it is emptied by
// every change that may move the spine, and by the first record sorted into
// an empty tree. A record sorted in behind all others (each of Build's, or
// one put off past every other) takes its place from the spine's end in a
// few steps.

uint16_t EventOrder::Insert(uint16_t index, uint32_t due) {
    if (m_root != kNone) {
        if (m_stack.empty())
            for (uint16_t t = m_root; t != kNone; t = m_nodes[t].right) m_stack.push_back(t);
        const uint16_t last = m_stack.back();
        if (m_nodes[last].due <= due) {
            // The spine's nodes it outranks go below it, to its left.
            Node& x = m_nodes[index];
            x.due = due;
            x.right = kNone;
            x.left = kNone;
            const uint32_t priority = Priority(index);
            while (!m_stack.empty() && Priority(m_stack.back()) < priority) {
                x.left = m_stack.back();
                m_stack.pop_back();
            }
            if (m_stack.empty()) m_root = index;
            else m_nodes[m_stack.back()].right = index;
            m_stack.push_back(index);
            return last;
        }
    }
    const uint32_t priority = Priority(index);
    uint16_t before = kNone;
    bool spine = true;
    // Down to the first node the new one outranks. The way left or right is
    // chosen without a jump: it follows the ticks, which no branch predictor
    // can guess.
    uint16_t* link = &m_root;
    while (*link != kNone && Priority(*link) > priority) {
        const uint16_t t = *link;
        Node& n = m_nodes[t];
        const bool left = due < n.due;
        before = left ? before : t;
        spine = spine && !left;
        link = left ? &n.left : &n.right;
    }
    // The new node takes a place on the right spine only when the way down
    // never turned left.
    if (spine) m_stack.clear();
    // The subtree found splits around the new node: the records due at or
    // before it to its left, the later ones to its right.
    Node& x = m_nodes[index];
    x.due = due;
    uint16_t* left = &x.left;
    uint16_t* right = &x.right;
    for (uint16_t t = *link; t != kNone;) {
        Node& n = m_nodes[t];
        const bool toLeft = n.due <= due;
        before = toLeft ? t : before;
        uint16_t** side = toLeft ? &left : &right;
        **side = t;
        *side = toLeft ? &n.right : &n.left;
        t = toLeft ? n.right : n.left;
    }
    *left = kNone;
    *right = kNone;
    *link = index;
    if (before == kNone) m_first = index;
    return before;
}

void EventOrder::InsertFirst(uint16_t index, uint32_t due) {
    const uint32_t priority = Priority(index);
    uint16_t* link = &m_root;
    while (*link != kNone && Priority(*link) > priority) link = &m_nodes[*link].left;
    if (link == &m_root) m_stack.clear();
    Node& x = m_nodes[index];
    x.due = due;
    x.left = kNone;
    x.right = *link;
    *link = index;
    m_first = index;
}

uint16_t EventOrder::PopFirst() {
    uint16_t parent = kNone;
    uint16_t* link = &m_root;
    while (m_nodes[*link].left != kNone) {
        parent = *link;
        link = &m_nodes[*link].left;
    }
    const uint16_t first = *link;
    // The root leaves the right spine when it goes.
    if (first == m_root && !m_stack.empty()) m_stack.erase(m_stack.begin());
    *link = m_nodes[first].right;
    // The next record is the leftmost of what took its place, or else the
    // node above it.
    uint16_t next = *link;
    if (next == kNone) {
        next = parent;
    } else {
        while (m_nodes[next].left != kNone) next = m_nodes[next].left;
    }
    m_first = next;
    return first;
}

void EventOrder::Build(std::span<const Entry> entries) {
    // Each record in turn goes to the end of the right spine.
    Clear();
    for (const Entry& e : entries) Insert(e.index, e.due);
}

} // namespace velmora
