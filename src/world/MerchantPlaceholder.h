#pragma once
// Placeholder of the merchant record (`CMerchant`) until world/Merchant.h
// lands.
// What the world uses:
//   fields  cash, computerFlags (the kind word: 0 human; & 7 the level; bit 3
//           reputation factor recomputed; bit 15 set-up mark), homeTown,
//           firstKontor, repFactor
//   calls   Init (record defaults, person), AddTownBit(town),
//           SetupNew(kind, traitA, traitB) (step 3 of adding a merchant:
//           counters and pending target cleared, kind stored, cash 1,000,000,
//           traits stored), IsComputer, IsOutOfGame, DailyUpdate(index),
//           GetSaveSize, Save, Load(reader, version)

#include "common/ByteStream.h"
#include "common/Pool.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CMerchant {
public:
    int32_t cash = 0;
    uint16_t computerFlags = 0;
    uint8_t homeTown = 255;
    uint16_t firstKontor = kNoIndex;
    float repFactor = 1.0f;
    uint32_t townBits = 0;
    uint8_t traitA = 0;
    uint8_t traitB = 0;

    void Init() {}
    void AddTownBit(uint8_t town) { townBits |= 1u << (town & 31); }
    void SetupNew(uint16_t kind, uint8_t a, uint8_t b) {
        computerFlags = kind;
        cash = 1000000;
        traitA = a;
        traitB = b;
    }
    bool IsComputer() const { return computerFlags != 0; }
    bool IsOutOfGame() const { return (computerFlags & 0x4) != 0; }
    void DailyUpdate(uint16_t /*index*/) {}

    size_t GetSaveSize() const { return 4 + 2 + 1 + 2 + 4 + 4 + 2; }
    void Save(ByteWriter& w) const {
        w.I32(cash);
        w.U16(computerFlags);
        w.U8(homeTown);
        w.U16(firstKontor);
        w.F32(repFactor);
        w.U32(townBits);
        w.U8(traitA);
        w.U8(traitB);
    }
    bool Load(ByteReader& r, uint32_t /*version*/) {
        cash = r.I32();
        computerFlags = r.U16();
        homeTown = r.U8();
        firstKontor = r.U16();
        repFactor = r.F32();
        townBits = r.U32();
        traitA = r.U8();
        traitB = r.U8();
        return r.Ok();
    }
};

} // namespace velmora
