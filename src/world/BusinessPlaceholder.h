#pragma once
// Placeholder of the business record (`CBusiness`) until world/Business.h
// lands. The fields and the 20-byte save form are already the record's own;
// the production rules are what the owner adds.
// What the world uses:
//   fields  workers, town, next (the office's chain, and the free chain)
//   calls   FillFree (the 0xFF bytes of a new pool record), Save, Load

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora {

class CBusiness {
public:
    static constexpr size_t kSaveSize = 20;

    int32_t efficiency = 0;
    uint16_t workers = 0;
    uint8_t type = 0;
    uint8_t town = 0;
    uint16_t next = 0xFFFF;
    uint16_t usablePlaces = 0;
    uint16_t workplaces = 0;
    uint16_t allPlaces = 0;
    float staffingRatio = 1.0f;

    // A record of a freshly grown pool: every byte 0xFF.
    void FillFree() {
        efficiency = -1;
        workers = 0xFFFF;
        type = 0xFF;
        town = 0xFF;
        next = 0xFFFF;
        usablePlaces = workplaces = allPlaces = 0xFFFF;
        uint32_t bits = 0xFFFFFFFFu;
        std::memcpy(&staffingRatio, &bits, 4);
    }

    void Save(ByteWriter& w) const {
        w.I32(efficiency);
        w.U16(workers);
        w.U8(type);
        w.U8(town);
        w.U16(next);
        w.U16(usablePlaces);
        w.U16(workplaces);
        w.U16(allPlaces);
        w.F32(staffingRatio);
    }
    bool Load(ByteReader& r) {
        efficiency = r.I32();
        workers = r.U16();
        type = r.U8();
        town = r.U8();
        next = r.U16();
        usablePlaces = r.U16();
        workplaces = r.U16();
        allPlaces = r.U16();
        staffingRatio = r.F32();
        return r.Ok();
    }
};

} // namespace velmora
