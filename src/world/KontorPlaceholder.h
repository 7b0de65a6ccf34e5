#pragma once
// Placeholder of the trading office (`CKontor`) until world/Kontor.h lands.
// What the world uses:
//   fields  owner (0xFFFF free), town (255 free), nextOfOwner (also the free
//           chain), nextInTown, firstBusiness, workerCount, workplaceCount,
//           stock, producedToday, consumedToday, foundingTick
//   calls   Init(ownedBefore), DailyUpdate(index), WeeklyRollover,
//           GetSaveSize, Save, Load(reader, version)
// Placeholder save form: a free slot is 6 bytes (owner, town, a spare byte,
// nextOfOwner), a used one adds its links, staff counters and stock.

#include "common/ByteStream.h"
#include "common/Goods.h"
#include "common/Pool.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CKontor {
public:
    uint16_t owner = kNoIndex;
    uint8_t town = 255;
    uint16_t nextOfOwner = kNoIndex;
    uint16_t nextInTown = kNoIndex;
    uint16_t firstBusiness = kNoIndex;
    uint16_t workerCount = 0;
    uint16_t workplaceCount = 0;
    uint32_t foundingTick = 0;
    int32_t stock[kGoodsCount] = {};
    int32_t consumedToday[kGoodsCount] = {};
    int32_t producedToday[kGoodsCount] = {};

    void Init(bool /*ownedBefore*/) {
        nextInTown = kNoIndex;
        firstBusiness = kNoIndex;
        workerCount = 0;
        workplaceCount = 0;
        for (int32_t& s : stock) s = 0;
    }
    void DailyUpdate(uint16_t /*index*/) {}
    void WeeklyRollover() {}

    bool IsFree() const { return owner == kNoIndex; }
    size_t GetSaveSize() const { return IsFree() ? 6 : 6 + 2 + 2 + 2 + 2 + 4 + 4 * kGoodsCount; }
    void Save(ByteWriter& w) const {
        w.U16(owner);
        w.U8(town);
        w.U8(0);
        w.U16(nextOfOwner);
        if (IsFree()) return;
        w.U16(nextInTown);
        w.U16(firstBusiness);
        w.U16(workerCount);
        w.U16(workplaceCount);
        w.U32(foundingTick);
        for (int32_t s : stock) w.I32(s);
    }
    bool Load(ByteReader& r, uint32_t /*version*/) {
        *this = CKontor{};
        owner = r.U16();
        town = r.U8();
        r.U8();
        nextOfOwner = r.U16();
        if (IsFree()) return r.Ok();
        nextInTown = r.U16();
        firstBusiness = r.U16();
        workerCount = r.U16();
        workplaceCount = r.U16();
        foundingTick = r.U32();
        for (int32_t& s : stock) s = r.I32();
        return r.Ok();
    }
};

} // namespace velmora
