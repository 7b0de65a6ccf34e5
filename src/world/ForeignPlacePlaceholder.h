#pragma once
// A foreign trading place (`CForeignPlace`) in its short form: the calls the
// world makes and an empty save form. The world holds sixteen; places 0..14
// are stepped and saved.
// What the world uses:
//   calls   Clear, DailyStep, GetSaveSize, Save, Load(reader, version)
// Placeholder save form: empty.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CForeignPlace {
public:
    void Clear() {}
    // The foreign place's market day.
    void DailyStep() {}
    // The record's fields, none yet.
    template <class Archive> void ReadWrite(Archive&) {}
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    bool Load(ByteReader& r, uint32_t version) { return LoadFields(*this, r, version); }
};

} // namespace velmora
