/*
 * Keeps the scene's actors in numbered slots that are threaded on one of two lists, used or free.
 * AllocActorSlot only names a free slot; PlaceActor fills it and moves it to the used list, and
 * RemoveActor destroys the actor and gives the slot back. The scene owns its actors, so pointers
 * handed out end with the removal.
 */
#include "battles/ShipScene.h"

#include "battles/ShipActor.h"

namespace velmora {

CShipScene::CShipScene() = default;
// Defined here, where CShipActor is complete, so that the vector can delete its actors.
CShipScene::~CShipScene() = default;

void CShipScene::OnContact(uint16_t, uint16_t) {}

// The slot stays on the free list, so a second call before PlaceActor names the same one.
uint16_t CShipScene::AllocActorSlot() {
    if (freeHead != kNone) return freeHead;
    if (actorCapacity > kMaxActorCapacity) return kNone;
    const uint16_t first = actorCapacity;
    actorCapacity = static_cast<uint16_t>(actorCapacity + kActorGrowth);
    actors.resize(actorCapacity);
    previousLinks.resize(actorCapacity, kNone);
    nextLinks.resize(actorCapacity, kNone);
    for (uint16_t i = first; i < actorCapacity; ++i)
        nextLinks[i] = i + 1 < actorCapacity ? static_cast<uint16_t>(i + 1) : kNone;
    freeHead = first;
    return freeHead;
}

// A taken or unknown slot changes nothing, and the actor passed in is destroyed.
void CShipScene::PlaceActor(uint16_t slot, std::unique_ptr<CShipActor> actor) {
    if (slot >= actors.size() || actors[slot] || !actor) return;
    // Off the free list, which only the harbour traffic keeps.
    if (freeHead == slot) {
        // nextLinks serves both lists, so the slot must leave the free list before its link is
        // overwritten below.
        freeHead = nextLinks[slot];
    } else {
        for (uint16_t i = freeHead, walked = 0; i != kNone && walked < actors.size(); i = nextLinks[i], ++walked)
            if (nextLinks[i] == slot) {
                nextLinks[i] = nextLinks[slot];
                break;
            }
    }
    actors[slot] = std::move(actor);
    previousLinks[slot] = kNone;
    nextLinks[slot] = listHead;
    if (listHead != kNone) previousLinks[listHead] = slot;
    listHead = slot;
    ++actorCount;
}

bool CShipScene::RemoveActor(uint16_t slot) {
    if (slot >= actors.size() || !actors[slot]) return false;
    actors[slot].reset();
    const uint16_t before = previousLinks[slot], after = nextLinks[slot];
    if (before != kNone) nextLinks[before] = after;
    if (after != kNone) previousLinks[after] = before;
    if (listHead == slot) listHead = after;
    previousLinks[slot] = kNone;
    nextLinks[slot] = freeHead;
    // The slot freed last is handed out first.
    freeHead = slot;
    if (actorCount > 0) --actorCount;
    return true;
}

CShipActor* CShipScene::Actor(uint16_t slot) const { return slot < actors.size() ? actors[slot].get() : nullptr; }

CShipActor* CShipScene::FindActorByShip(uint16_t ship) const {
    // Every slot is looked at: the harbour traffic's freed slots leave gaps
    // below its last actor.
    for (const auto& actor : actors)
        if (actor && actor->motion.ship == ship) return actor.get();
    return nullptr;
}

} // namespace velmora
