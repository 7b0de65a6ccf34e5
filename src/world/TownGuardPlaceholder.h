#pragma once
// The town guard and siege record (`CTownGuard`) in its short form: the
// calls the world and the towns make and an empty save form. One record per
// town, in a parallel array that the world creates, grows, saves and loads
// with the towns.
// What the world uses:
//   fields  town
//   calls   DailyStep, TickStep, GetSaveSize, Save, Load(reader, version)
// What the towns use:
//   calls   GetArmyStrength (the besieging army's strength, 0 without one)
// Placeholder save form: empty.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CTownGuard {
public:
    uint8_t town = 0;

    // The guards' daily pay and training.
    void DailyStep() {}
    // The siege's and the guards' tick.
    void TickStep() {}
    int32_t GetArmyStrength() const { return 0; }
    size_t GetSaveSize() const { return 0; }
    void Save(ByteWriter&) const {}
    bool Load(ByteReader& r, uint32_t /*version*/) { return r.Ok(); }
};

} // namespace velmora
