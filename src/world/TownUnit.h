#pragma once
// What a town produces on its own account. The production units are the
// town's own workforce, one per business type (type 0 keeps the guard, 1
// repairs ships, 2 builds streets, 3 is the weapon smith); the workshops are a
// simpler demand-driven supply that adds a share of the whole world's daily
// consumption of one good.

#include "common/ByteStream.h"

#include <array>
#include <cstdint>

namespace velmora {

inline constexpr int kTownUnitCount = 21;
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
    void Save(ByteWriter& w) const;
    void Load(ByteReader& r);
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
    // The output expected today: demand scaled by the rate.
    int32_t GetExpectedOutput() const;

    // The rates and the spare word are stored high byte first; saves before
    // version 128 have no `demand`.
    void Save(ByteWriter& w) const;
    void Load(ByteReader& r, uint32_t version);
    static size_t SaveSizeForVersion(uint32_t version) { return version >= 128 ? 16 : 12; }
};

} // namespace velmora
