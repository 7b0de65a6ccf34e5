#pragma once
// The chain of pending offers between merchants (`CMerchantOfferList`) in its
// short form. The world saves a flag byte (1 when offers are pending) and
// then the chain.
// What the world uses:
//   calls   Empty, Clear, GetSaveSize, Save, Load(reader, version)
// Placeholder: never holds an offer.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CMerchantOfferList {
public:
    bool Empty() const { return true; }
    void Clear() {}
    // The record's fields, none yet.
    template <class Archive> void ReadWrite(Archive&) {}
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    bool Load(ByteReader& r, uint32_t version) { return LoadFields(*this, r, version); }
};

} // namespace velmora
