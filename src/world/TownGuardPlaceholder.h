#pragma once
// The town guard and siege record (`CTownGuard`) in its short form: the
// calls the world and the towns make and an empty save form. One record per
// town, in a parallel array that the world creates, grows, saves and loads
// with the towns.
// What the world uses:
//   fields  town
//   calls   DailyStep, TickStep, InitGoodwill, GetSaveSize, Save, Load(reader, version)
// What the towns use:
//   calls   GetArmyStrength (the besieging army's strength, 0 without one),
//           IsSiegeActive
// Placeholder save form: empty.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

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
    // Whether an army lies before the town's walls.
    bool IsSiegeActive() const { return false; }
    // The prince's goodwill starts a game at its set level.
    void InitGoodwill() {}
    // The record's fields, none yet.
    template <class Archive> void ReadWrite(Archive&) {}
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    bool Load(ByteReader& r, uint32_t version) { return LoadFields(*this, r, version); }
};

} // namespace velmora
