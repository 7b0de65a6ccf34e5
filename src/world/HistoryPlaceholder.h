#pragma once
// The town information history (`CTownInfoHistory`) in its short form: the
// calls the world makes and an empty save form.
// What the world uses:
//   calls   Reset, DailyStep(tick), GetSaveSize, Save, Load(reader, version)
// Placeholder save form: empty.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CTownInfoHistory {
public:
    void Reset() {}
    // Records the towns' information of the day.
    void DailyStep(uint32_t /*tick*/) {}
    size_t GetSaveSize() const { return 0; }
    void Save(ByteWriter&) const {}
    bool Load(ByteReader& r, uint32_t /*version*/) { return r.Ok(); }
};

} // namespace velmora
