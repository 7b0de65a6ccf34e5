#pragma once
// Placeholder of the chain of pending offers between merchants until its own
// header lands. The world saves a flag byte (1 when offers are pending) and
// then the chain.
// What the world uses:
//   calls   Empty, Clear, GetSaveSize, Save, Load(reader, version)
// Placeholder: never holds an offer.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CMerchantOfferList {
public:
    bool Empty() const { return true; }
    void Clear() {}
    size_t GetSaveSize() const { return 0; }
    void Save(ByteWriter&) const {}
    bool Load(ByteReader& r, uint32_t /*version*/) { return r.Ok(); }
};

} // namespace velmora
