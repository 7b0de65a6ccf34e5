#pragma once
// A foreign trading place (`CForeignPlace`) in its short form: the calls the
// world makes and an empty save form. The world holds sixteen; places 0..14
// are stepped and saved.
// What the world uses:
//   calls   Clear, DailyStep, GetSaveSize, Save, Load(reader, version)
// Placeholder save form: empty.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CForeignPlace {
public:
    void Clear() {}
    // The foreign place's market day.
    void DailyStep() {}
    size_t GetSaveSize() const { return 0; }
    void Save(ByteWriter&) const {}
    bool Load(ByteReader& r, uint32_t /*version*/) { return r.Ok(); }
};

} // namespace velmora
