#pragma once
// A person record of the ship manager's pool: ship captains, pirate captains,
// tavern guests, trading-office administrators and merchants' children. It is
// 16 bytes in the save; its attributes are scrambled from a seed and the date
// so that every machine makes the same person.

#include "common/Archive.h"

#include <cstdint>
#include <utility>

namespace velmora {

class CWorld;

// From this ship-block format on a person takes 16 bytes; before it, 20.
inline constexpr uint32_t kVersionShortPersons = 120;

// The sizes of the first (men's) and family name lists a new person's names
// are drawn from; a list of 0 names gives index 0.
struct PersonNameCounts {
    uint32_t first = 0;
    uint32_t family = 0;
};

class CCaptain {
public:
    uint16_t next = 0xFFFF;   // next free record; 0xFFFF while in use
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint32_t birthTick = 0;
    uint8_t kind = 0;         // above 32: a pirate captain
    uint8_t skills[3] = {0, 0, 0};
    uint16_t wage = 0;        // daily wage
    uint8_t busy = 0;
    uint8_t reservedFor = 255; // merchant the person is reserved for, 255 anyone

    // Fills a new person from the seed (usually its index) and the date. With
    // `noWage` the person asks for no wage (a child, an administrator).
    void InitPerson(const CWorld& world, uint32_t seed, bool noWage, PersonNameCounts names);
    uint16_t ComputeWage();
    uint16_t SetPirateWage();
    bool IsPirate() const { return kind > 32; }

    // A record made of 0xFF bytes, as new pool records are.
    void FillFree();

    // The saved record; `busy` is kept as 0 or 1.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(next);
        ar.U8(firstName);
        ar.U8(familyName);
        ar.U32(birthTick);
        ar.U16(wage);
        if (ar.version < kVersionShortPersons) ar.Reserved(2);
        ar.U8(kind);
        ar.Bytes(skills, sizeof skills);
        if (ar.version < kVersionShortPersons) ar.Reserved(2);
        bool isBusy = busy != 0;
        ar.Bool8(isBusy);
        if constexpr (Archive::kReading) busy = isBusy ? 1 : 0;
        ar.U8(reservedFor);
    }
};

} // namespace velmora
