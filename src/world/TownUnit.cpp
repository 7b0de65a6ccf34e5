#include "world/TownUnit.h"

#include <algorithm>

namespace velmora {

void CTownUnit::Save(ByteWriter& w) const {
    w.I32(efficiency);
    w.U16(workers);
    w.U8(type);
    w.U8(town);
    w.U16(typeEfficiency);
    w.U16(waiting);
    w.F32(releaseFraction);
}

void CTownUnit::Load(ByteReader& r) {
    efficiency = r.I32();
    workers = r.U16();
    type = r.U8();
    town = r.U8();
    typeEfficiency = r.U16();
    waiting = r.U16();
    releaseFraction = r.F32();
}

void CTownWorkshop::Setup(uint16_t cap, uint8_t townIndex, uint8_t workshopType) {
    capacity = std::min(cap, kMaxRate);
    rate = capacity;
    lastOutput = 0;
    demand = 0;
    workshopSpare = 0;
    town = townIndex;
    type = workshopType;
}

int32_t CTownWorkshop::GetExpectedOutput() const {
    if (rate == 0) return 0;
    if (rate >= kMaxRate) return demand;
    return static_cast<int32_t>(static_cast<int64_t>(demand) * rate / 1024);
}

void CTownWorkshop::Save(ByteWriter& w) const {
    w.I32(lastOutput);
    w.I32(demand);
    w.U16BE(capacity);
    w.U16BE(rate);
    w.U8(type);
    w.U8(town);
    w.U16BE(workshopSpare);
}

void CTownWorkshop::Load(ByteReader& r, uint32_t version) {
    lastOutput = r.I32();
    demand = version >= 128 ? r.I32() : 0;
    capacity = r.U16BE();
    rate = r.U16BE();
    type = r.U8();
    town = r.U8();
    workshopSpare = r.U16BE();
}

} // namespace velmora
