#pragma once
// What a town produces on its own account. The production units are the
// town's own workforce, one per business type (type 0 keeps the guard, 1
// repairs ships, 2 builds streets, 3 is the weapon smith); the workshops are a
// simpler demand-driven supply that adds a share of the whole world's daily
// consumption of one good.

#include "common/Archive.h"
#include "common/ByteStream.h"

#include <array>
#include <cstdint>

namespace velmora {

class CTown;
class CWorld;
class CJobRequestList;

inline constexpr int kTownUnitCount = 21;
// The unit of type 1 works on the quay: building and repairing ships.
inline constexpr uint8_t kShipyardUnit = 1;
inline constexpr uint8_t kBuildersUnit = 2;
// The weapon smith's items beyond the hand weapons 20..23: ship weapons of
// kinds 0..5 are items 24..29, cutlasses item 30; nothing wanted is 255.
inline constexpr uint8_t kFirstShipWeaponItem = 24;
inline constexpr uint8_t kCutlassItem = 30;
inline constexpr uint8_t kNoWeaponItem = 255;
// The good each business type makes (types 0..2 make none: guard, quay,
// streets; the weapon smith's item is chosen each day).
inline constexpr std::array<int8_t, kTownUnitCount> kTypeGood = {-1, -1, -1, 20, 9, 2,  3,  12, 5,  0, 1,
                                                                  11, 8,  4,  16, 14, 7, 18, 19, 15, 17};

class CTownUnit {
public:
    static constexpr size_t kSaveSize = 16;

    int32_t efficiency = 0;
    uint16_t workers = 0;
    uint8_t type = 0;
    uint8_t town = 0;
    uint16_t typeEfficiency = 0; // the town's efficiency for this type, 1024 = 100 %
    uint16_t waiting = 0;        // released workers still attached to the unit
    float releaseFraction = 0.0f;

    void Init(uint8_t townIndex, uint8_t unitType) {
        *this = CTownUnit{};
        town = townIndex;
        type = unitType;
    }
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I32(efficiency);
        ar.U16(workers);
        ar.U8(type);
        ar.U8(town);
        ar.U16(typeEfficiency);
        ar.U16(waiting);
        ar.F32(releaseFraction);
        if constexpr (Archive::kReading) KeepInRange();
    }
    // The fraction carried from day to day lies in [0, 1); a save's that
    // does not (NaN among them) starts again from 0.
    void KeepInRange() {
        if (!(releaseFraction >= 0.0f && releaseFraction < 1.0f)) releaseFraction = 0.0f;
    }

    // ---- The day (TownUnit.cpp) ----
    // Runs the unit's rule on the town's own market and moves its workforce
    // toward what the rule wants; `day` is the world's day number. Returns
    // the day's work that leaves the unit: the quay's goes to the ships of
    // the town's shipyard, the builders' to the construction queue (0 for
    // every other unit).
    int32_t RunDay(CTown& town, CWorld& world, CJobRequestList& jobRequests, uint32_t day);
    // For types 4..20: a few workers while the town is saturated with the
    // unit's good, more the emptier its market is.
    uint16_t GetWantedWorkers(const CTown& town) const;
    // Takes up to `missing` workers from the town (beggars while the poor are
    // content, then the other units' waiting pools); returns how many came.
    int32_t TakeWorkers(CTown& town, int32_t missing);
    // Lets n workers go: the town's own services dismiss them at once, the
    // producing units keep them waiting and let them go a few a day.
    void Release(CTown& town, int32_t n);
    // The weapon smith's item for today (20..30), or 255 when the town lacks
    // nothing it could make.
    uint8_t ChooseWeapon(const CTown& town) const;
    // Moves the workforce toward `wanted`: the waiting pool first, then the
    // town (up to 30 workers, 60 for the grain farms), then the hiring list.
    void MoveWorkforce(CTown& town, CJobRequestList& jobRequests, int32_t wanted);
    // Most workers of a type in this town.
    static uint16_t MostWorkers(int type, const CTown& town);

private:
    void GuardUpkeep(CTown& town, CWorld& world, uint32_t day);
    void RunWeaponSmith(CTown& town, uint32_t day);
};

class CTownWorkshop {
public:
    static constexpr size_t kSaveSize = 16;
    static constexpr uint16_t kMaxRate = 1024;

    int32_t lastOutput = 0; // units added yesterday
    int32_t demand = 0;     // the world's daily consumption of the good at the last update
    uint16_t capacity = 0;  // highest rate
    uint16_t rate = 0;      // current rate, 1024 = the whole demand
    uint8_t type = 255;     // business type 4..20
    uint8_t town = 255;
    uint16_t workshopSpare = 0;

    void Setup(uint16_t cap, uint8_t townIndex, uint8_t workshopType);
    // Adds to the town's stock a share of the whole world's daily use of the
    // good, at a rate that follows the town's stock (TownUnit.cpp).
    void RunDay(CTown& town, const CWorld& world);
    // The output expected today: demand scaled by the rate.
    int32_t GetExpectedOutput() const;

    static constexpr uint32_t kVersionDemand = 128;

    // The rates and the spare word are stored high byte first; saves before
    // version 128 have no `demand`.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I32(lastOutput);
        if (ar.version >= kVersionDemand) ar.I32(demand);
        ar.U16BE(capacity);
        ar.U16BE(rate);
        ar.U8(type);
        ar.U8(town);
        ar.U16BE(workshopSpare);
    }
};

} // namespace velmora
