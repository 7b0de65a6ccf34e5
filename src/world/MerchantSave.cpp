// Loading a merchant's record; its field list closes Merchant.h.
#include "world/Merchant.h"

namespace velmora {

bool CMerchant::Load(ByteReader& r, uint32_t version) {
    CMerchant m;
    if (!LoadFields(m, r, version)) return false;
    m.shipCount = shipCount;
    *this = std::move(m);
    return true;
}

} // namespace velmora
