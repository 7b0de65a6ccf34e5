#pragma once
// Placeholder of the town record (`CTown`) until world/Town.h lands.
// What the world uses:
//   fields  index, tableId, layoutId, situation (0x40 league town), population,
//           citizens[4], taxRate (low byte), treasury, firstKontor, stock,
//           goodsReserve, consumedToday, producedToday, demandToday,
//           expectedOutput
//   calls   GetSaveSize, Save, Load(reader, version), AddWorkshopFlows,
//           DailyUpdate(dayOfYear), MonthlyStep, AddWeeklyTax(amount)
// Placeholder save form: index, tableId, layoutId, population, the four
// classes, treasury, firstKontor.

#include "common/ByteStream.h"
#include "common/Goods.h"
#include "common/Pool.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CTown {
public:
    uint8_t index = 0;
    uint8_t tableId = 0;
    uint8_t layoutId = 0;
    uint32_t situation = 0;
    int32_t population = 0;
    int32_t citizens[4] = {};
    uint32_t taxRate = 10;
    int32_t treasury = 0;
    uint16_t firstKontor = kNoIndex;
    int32_t stock[kGoodsCount] = {};
    int32_t goodsReserve[kGoodsCount] = {};
    int32_t consumedToday[kGoodsCount] = {};
    int32_t producedToday[kGoodsCount] = {};
    int32_t demandToday[kGoodsCount] = {};
    int32_t expectedOutput[kGoodsCount] = {};

    void DailyUpdate(uint16_t /*dayOfYear*/) {}
    void MonthlyStep() {}
    void AddWeeklyTax(int32_t amount) { treasury += amount; }
    // Adds the day's output and expected output of the town's workshops.
    void AddWorkshopFlows(int32_t* /*produced*/, int32_t* /*expected*/) const {}

    size_t GetSaveSize() const { return 3 + 4 + 16 + 4 + 2; }
    void Save(ByteWriter& w) const {
        w.U8(index);
        w.U8(tableId);
        w.U8(layoutId);
        w.I32(population);
        for (int32_t c : citizens) w.I32(c);
        w.I32(treasury);
        w.U16(firstKontor);
    }
    bool Load(ByteReader& r, uint32_t /*version*/) {
        index = r.U8();
        tableId = r.U8();
        layoutId = r.U8();
        population = r.I32();
        for (int32_t& c : citizens) c = r.I32();
        treasury = r.I32();
        firstKontor = r.U16();
        return r.Ok();
    }
};

} // namespace velmora
