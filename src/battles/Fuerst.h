#pragma once
// The army that besieges a town: its strength and timers, the soldiers of
// both sides, the town's gate guns near the breach and the outlying
// buildings it burns on its way. The town's guard record owns it from the
// siege's start until the army has marched off.
//
// Soldier counters are 16.16 fixed point: the high half is the number of
// soldiers, the low half what is left of the one being hit (0xFFFF a fresh
// soldier), so 65,536 points of damage kill one soldier.
//
// Every machine of a network game runs the same siege: nothing here draws a
// random number or reads a clock; the choices that look random come from
// the town's population figures. What the town view shows of the army reads
// this record and never writes it.
//
// Here are the record's fields, its save block and its own arithmetic; its
// steps, which read the town and post letters and events, are in
// rules/SiegeArmy.h.

#include "common/Archive.h"
#include "common/ByteStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

namespace army {
// Unit kinds of both sides, in counter order; the fifth kind is the army's
// siege engines and the town's gate guns near the breach.
inline constexpr int kKinds = 5;
inline constexpr int kSwordsmen = 0;
inline constexpr int kEngines = 4;
inline constexpr int kGuns = 4;
inline constexpr uint32_t kFreshSoldier = 0xFFFF;
// The wall piece under attack and the ram start with this much strength.
inline constexpr uint32_t kFullStrength = 0x10000;
// The burn schedule's room; the count is saved as a byte.
inline constexpr size_t kBurnRoom = 100;
inline constexpr uint8_t kNoBurnLeft = 255;
// Town building kinds the army deals with.
inline constexpr uint8_t kGateBombard = 50;
inline constexpr uint8_t kGateCannon = 51;
inline constexpr uint8_t kLoophole = 52;      // pitch loophole, facing one way
inline constexpr uint8_t kLoopholeTurned = 53; // and the other
inline constexpr uint8_t kGate = 55;
inline constexpr uint8_t kGateTurned = 56;
inline constexpr uint8_t kNoBreachKind = 0xFF;
} // namespace army

// A finished gate gun near the breach: its place in the town's building
// list and its building item.
struct CArmyGun {
    uint8_t listPosition = 0;
    uint32_t building = 0;
    bool operator==(const CArmyGun&) const = default;
};

// An outlying building the approaching army burns when its approach
// countdown reaches the fire value (only the low 16 bits count).
struct CBurnEntry {
    uint32_t fireValue = 0;
    uint32_t building = 0;
    bool operator==(const CBurnEntry&) const = default;
};

class CFuerst {
public:
    CFuerst() = default;

    // ---- Saved ----
    uint32_t breachStrength = 0; // the wall piece under attack; 0 opens the breach
    uint32_t ramStrength = 0;    // 0 for a town without walls
    uint32_t attackStrength = 0;
    uint32_t defenceStrength = 0;
    uint32_t startDay = 0;
    uint16_t approachCountdown = 0;
    uint16_t approachLength = 0;
    uint16_t holdingCountdown = 0;
    uint16_t holdingLength = 0;
    uint16_t withdrawalCountdown = 0;
    uint16_t withdrawalLength = 0;
    // The approach countdown at which the army leaves its camp by the road.
    uint16_t departureMark = 0;
    uint8_t breachOpen = 0; // saved, but a load decides it again
    uint8_t breachIndex = 0; // which wall candidate is the breach, 0..2
    uint8_t campSize = 0;    // tents, 1..6
    uint8_t princeArmy = 0;  // the prince's own army, not plunderers
    // The carried fraction of a unit of pitch the defence spends.
    uint8_t pitchFraction = 255;
    std::array<uint32_t, army::kKinds> attackers{};
    std::array<uint32_t, army::kKinds> defenders{};
    uint8_t burnCount = 0;
    uint8_t burnCursor = army::kNoBurnLeft;
    std::array<CBurnEntry, army::kBurnRoom> burns{};

    // ---- Worked out again after a load ----
    uint8_t town = 255; // given by the guard record
    uint8_t townTaken = 0;
    int16_t assemblyX = -1; // the tile before the breach; -1 none
    int16_t assemblyY = 0;
    uint16_t innerX = 0, innerY = 0; // just behind the breach
    std::array<uint16_t, 2> passageX{}, passageY{}; // always passable through the breach
    uint8_t passageDirection = 0;
    std::array<uint16_t, 2> wallPostX{}, wallPostY{}; // the town's shooters beside the breach
    // Building items of the three wall candidates; the town's building
    // capacity for a candidate that was not found.
    std::array<uint32_t, 3> wallCursors{};
    uint8_t breachKind = army::kNoBreachKind;
    std::vector<CArmyGun> guns;
    uint8_t targetedGun = 0; // index in `guns` of the gun under fire

    // The high half of a counter: its soldiers.
    static uint32_t Soldiers(uint32_t counter) { return counter >> 16; }
    static void SetSoldiers(uint32_t& counter, uint32_t n) { counter = (n << 16) | (counter & 0xFFFF); }
    uint32_t Attackers(int kind) const { return Soldiers(attackers[static_cast<size_t>(kind)]); }
    uint32_t Defenders(int kind) const { return Soldiers(defenders[static_cast<size_t>(kind)]); }

    // Still fighting, holding the town or in the first half of its march
    // off; an inactive army with no withdrawal left is deleted.
    bool IsActive() const;
    // What the town's shooters pour on the army's swordsmen at a closed
    // breach (1/256 units of pitch a tick).
    uint32_t GetAssaultValue() const;
    // What the pitch loophole under attack pours on the ram.
    uint32_t GetGateValue() const;
    // The burn entries already fired: the cursor, or the count once none is
    // left.
    uint8_t BurnedSoFar() const { return burnCursor != army::kNoBurnLeft ? burnCursor : burnCount; }

    // The block inside the guard's record: 81 bytes, and 8 for each burn
    // entry still to fire. Saves before the guard had its own record carry
    // the guard's last plunder (before 87), goodwill and stance (86) in the
    // army's block; `lastPlunder`, `goodwill` and `stance` receive them. A
    // block with more burn entries than the schedule holds, a cursor past
    // its count, a breach index past the three candidates or entries past
    // the end of the image fails the archive.
    template <class Archive> void ReadWrite(Archive& ar, uint32_t& lastPlunder, uint16_t& goodwill, uint8_t& stance);
    size_t GetSaveSize() const {
        return kBlockSize + (burnCursor == army::kNoBurnLeft ? 0 : 8 * (size_t{burnCount} - burnCursor));
    }
    static constexpr size_t kBlockSize = 81;

    bool operator==(const CFuerst&) const = default;

    // Save versions that changed the block.
    static constexpr uint32_t kVersionCampSize = 75;
    static constexpr uint32_t kVersionPrinceFlag = 86;
    static constexpr uint32_t kVersionGuardRecord = 87;
    static constexpr uint32_t kVersionPitchFraction = 96;
    static constexpr uint8_t kOldCampSize = 2;
    static constexpr uint16_t kOldGoodwill = 0x3FFF;
    static constexpr uint8_t kOldStance = 2;
};

template <class Archive>
void CFuerst::ReadWrite(Archive& ar, uint32_t& lastPlunder, uint16_t& goodwill, uint8_t& stance) {
    const uint32_t v = ar.version;
    ar.U32(ramStrength);
    ar.U32(breachStrength);
    ar.U32(attackStrength);
    ar.U32(defenceStrength);
    if (v < kVersionGuardRecord) ar.U32(lastPlunder);
    ar.U32(startDay);
    ar.U16(approachCountdown);
    ar.U16(approachLength);
    ar.U16(holdingCountdown);
    ar.U16(holdingLength);
    ar.U16(withdrawalCountdown);
    ar.U16(withdrawalLength);
    ar.U16(departureMark);
    ar.U8(breachOpen);
    ar.U8(breachIndex);
    if (v >= kVersionCampSize)
        ar.U8(campSize);
    else
        campSize = kOldCampSize;
    if (v == kVersionPrinceFlag) {
        ar.U16(goodwill);
        ar.U8(stance);
    }
    if (v >= kVersionPrinceFlag) {
        ar.U8(princeArmy);
    } else {
        princeArmy = 1;
        goodwill = kOldGoodwill;
        stance = kOldStance;
    }
    if (v >= kVersionPitchFraction)
        ar.U8(pitchFraction);
    else
        pitchFraction = 255;
    for (size_t i = 0; i < army::kKinds; ++i) {
        ar.U32(attackers[i]);
        ar.U32(defenders[i]);
    }
    ar.U8(burnCount);
    ar.U8(burnCursor);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || burnCount > army::kBurnRoom || breachIndex >= wallCursors.size()) return ar.Fail();
        if (burnCursor != army::kNoBurnLeft && burnCursor >= burnCount) return ar.Fail();
        const size_t left = burnCursor == army::kNoBurnLeft ? 0 : size_t{burnCount} - burnCursor;
        if (left * 8 > ar.Reader().Remaining()) return ar.Fail();
    }
    if (burnCursor == army::kNoBurnLeft) return;
    for (size_t i = burnCursor; i < burnCount; ++i) {
        ar.U32(burns[i].fireValue);
        ar.U32(burns[i].building);
    }
}

} // namespace velmora
