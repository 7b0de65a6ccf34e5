#pragma once
// The list of running sea battles: each battle runs in a slot of its own,
// and a sea battle can only begin when a slot is free.

#include <cstdint>
#include <vector>

namespace velmora {

class CShipManager;

void BattleListTick();

class CSeaBattleList {
public:
    static constexpr uint8_t kNoBattle = 255;
    static constexpr int kMaxBattles = 255;

    // Whether each slot of the list holds a running battle; the list has as
    // many slots as the battle code keeps open.
    std::vector<uint8_t> slotInUse;

    // Whether no sea battle is shown and none waits for the player's answer
    // to its question: letters may open the messages menu then.
    bool IsIdle() const {
        // TODO: answers from the shown battle and the pending battle question.
        return true;
    }

    // Takes a free slot for a new battle (kNoBattle when none is free).
    uint8_t NewSeaBattle();
    // The attacker's side meets the victim's side (each named by its lead)
    // in the slot's battle.
    void Start(uint8_t slot, uint16_t attackerLead, uint16_t victimLead);
    // Takes a free slot for an attack on a harbour (kNoBattle when none is
    // free).
    uint8_t NewHarbourAttack();
    // The convoy of the lead ship attacks the harbour of a town or a pirate
    // settlement (254 - slot) in the slot's battle.
    void StartHarbourAttack(uint8_t slot, uint16_t lead, uint8_t target);

    // The battle speed of a ship: a loaded or damaged ship is slower, a
    // captain makes it faster; 1 for a ship without capacity or hull.
    static uint32_t GetShipSpeed(const CShipManager& ships, uint16_t ship);
};

} // namespace velmora
