#pragma once
// The town information history (`CTownInfoHistory`) in its short form: the
// calls the world makes and an empty save form.
// What the world uses:
//   calls   Reset, DailyStep(tick), GetSaveSize, Save, Load(reader, version)
// Placeholder save form: empty.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CTownInfoHistory {
public:
    void Reset() {}
    // Records the towns' information of the day.
    void DailyStep(uint32_t /*tick*/) {}
    // The record's fields, none yet.
    template <class Archive> void ReadWrite(Archive&) {}
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    bool Load(ByteReader& r, uint32_t version) { return LoadFields(*this, r, version); }
};

} // namespace velmora
