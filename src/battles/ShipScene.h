#pragma once
// A scene of ship actors: the pool of actors with their list links, shared by
// the sea battles, the town attacks and the harbour traffic, and the contact
// boxes of its ships, shots, reefs and rocks. Once a step the boxes' edges
// are sorted along both axes and every pair of overlapping boxes is reported
// to the scene's `OnContact`.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace velmora {

class CSeaBattle;
class CShipActor;

// Kinds of contact boxes.
inline constexpr uint8_t kBoxHull = 0;
inline constexpr uint8_t kBoxShot = 1;
inline constexpr uint8_t kBoxReef = 2;
inline constexpr uint8_t kBoxRock = 3;
inline constexpr uint8_t kBoxReefHalo = 4;
inline constexpr uint8_t kBoxRockHalo = 5;
inline constexpr uint8_t kBoxVicinity = 6;
// A town attack's whole harbour area, and one gun emplacement of the place.
inline constexpr uint8_t kBoxHarbourArea = 7;
inline constexpr uint8_t kBoxGun = 8;

class CShipScene {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    // Above this many slots the scene takes no more actors.
    static constexpr uint16_t kMaxActorCapacity = 65530;
    static constexpr uint16_t kActorGrowth = 4;
    // The box edges stop growing here: each box has four 16-bit edge links.
    static constexpr uint16_t kMaxEdges = 65471;
    static constexpr uint16_t kBoxGrowth = 32;

    CShipScene();
    virtual ~CShipScene();
    CShipScene(const CShipScene&) = delete;
    CShipScene& operator=(const CShipScene&) = delete;

    // Two boxes overlap (reported once in each order). The scene's first
    // operation; the harbour traffic leaves it empty.
    virtual void OnContact(uint16_t a, uint16_t b);
    // The scene as a sea battle (a town attack is one too); null for a scene
    // that is none. The battle rules ask it for every ship they look at,
    // where a cast through the type information would cost a search.
    CSeaBattle* AsSeaBattle() const { return m_battle; }

    // --- Actors ---
    // The first free slot, growing the slots by four when none is free;
    // kNone when none is free and the scene already holds more than 65,530.
    uint16_t AllocActorSlot();
    // Puts the actor into a free slot (taking it off the free list) and
    // links it at the head of the scene's list.
    void PlaceActor(uint16_t slot, std::unique_ptr<CShipActor> actor);
    // Destroys the slot's actor and frees the slot; false when it is empty.
    bool RemoveActor(uint16_t slot);
    CShipActor* Actor(uint16_t slot) const;
    // The first actor of the ship, null when none.
    CShipActor* FindActorByShip(uint16_t ship) const;
    uint16_t ActorCapacity() const { return actorCapacity; }

    std::vector<std::unique_ptr<CShipActor>> actors;
    std::vector<uint16_t> previousLinks;
    std::vector<uint16_t> nextLinks;
    uint16_t listHead = kNone;
    uint16_t freeHead = kNone;
    uint16_t actorCount = 0;
    uint16_t actorCapacity = 0;
    // The flag a sinking ship sets to hold the battle messages back, null
    // when the scene shows no messages.
    uint8_t* messageBusy = nullptr;

    // --- Contact boxes ---
    // The first free box, growing the boxes by 32 while the edges stay below
    // 65,471; kNone when it cannot grow.
    uint16_t AllocBox();
    // A box of the kind for the owner (an actor, shot, reef or rock); kNone
    // when no box is left.
    uint16_t AddBox(uint8_t kind, uint16_t owner, int16_t left, int16_t top, int16_t right, int16_t bottom);
    // New bounds; the edges are sorted again at the next update.
    void SetBox(uint16_t box, int16_t left, int16_t top, int16_t right, int16_t bottom);
    void RemoveBox(uint16_t box);
    // Sorts the edges and reports every overlapping pair to `OnContact`.
    void UpdateContacts();
    // Sorts the edges and hands every overlapping pair (a, b), each once in
    // either order and in box order, to `report(a, b)`. The pairs of a box
    // are taken before they are reported: a report may remove boxes.
    template <class Report> void UpdateContacts(Report&& report) {
        UpdateContacts(report, [](uint16_t) { return true; });
    }
    // The same for only the boxes a for which `reportsFrom(a)` holds: a
    // caller that ignores most boxes' pairs is spared their intersections.
    template <class Report, class ReportsFrom> void UpdateContacts(Report&& report, ReportsFrom&& reportsFrom) {
        Sort(m_x);
        Sort(m_y);
        std::vector<uint16_t> both;
        for (uint16_t i = 0; i < m_usedBoxes; ++i) {
            if (!reportsFrom(i)) continue;
            const std::vector<uint16_t>& xs = m_x.overlaps[i];
            const std::vector<uint16_t>& ys = m_y.overlaps[i];
            both.clear();
            std::set_intersection(xs.begin(), xs.end(), ys.begin(), ys.end(), std::back_inserter(both));
            for (uint16_t other : both) report(i, other);
        }
    }

    // A box's bounds as last set.
    struct BoxBounds {
        int16_t left, top, right, bottom;
    };
    BoxBounds Bounds(uint16_t box) const {
        if (box >= m_boxCapacity) return {0, 0, 0, 0};
        return {m_x.bounds[2u * box], m_y.bounds[2u * box], m_x.bounds[2u * box + 1], m_y.bounds[2u * box + 1]};
    }
    uint8_t BoxKind(uint16_t box) const { return box < m_kinds.size() ? m_kinds[box] : 0xFF; }
    uint16_t BoxOwner(uint16_t box) const { return box < m_owners.size() ? m_owners[box] : kNone; }
    bool IsBoxUsed(uint16_t box) const { return box < m_boxUsed.size() && m_boxUsed[box]; }
    uint16_t UsedBoxCount() const { return m_usedBoxes; }
    uint16_t BoxCapacity() const { return m_boxCapacity; }
    uint16_t EdgeCapacity() const { return m_edgeCapacity; }

protected:
    // Set by a sea battle to itself; the scene is never copied or moved.
    CSeaBattle* m_battle = nullptr;

private:
    // One axis: the two edges of box i are 2i (left or top) and 2i + 1
    // (right or bottom), kept in one list in ascending order of their bound.
    struct Axis {
        std::vector<int16_t> bounds;
        std::vector<uint16_t> next, previous;
        uint16_t head = kNone;
        // Per box, the boxes it overlaps on this axis, ascending.
        std::vector<std::vector<uint16_t>> overlaps;
    };
    void LinkAtHead(Axis& axis, uint16_t box);
    void Unlink(Axis& axis, uint16_t edge);
    void Sort(Axis& axis);
    static void SetOverlap(Axis& axis, uint16_t a, uint16_t b, bool on);

    std::vector<uint8_t> m_kinds;
    std::vector<uint16_t> m_owners;
    std::vector<uint8_t> m_boxUsed;
    uint16_t m_boxFreeHead = kNone;
    std::vector<uint16_t> m_boxFreeLinks;
    Axis m_x, m_y;
    uint16_t m_usedBoxes = 0;
    uint16_t m_boxCapacity = 0;
    uint16_t m_edgeCapacity = 0;
};

} // namespace velmora
