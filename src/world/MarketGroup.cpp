/*
 * Writes, reads and measures the market figures in one fixed field order, with the layout chosen
 * by save version.
 */
#include "world/MarketGroup.h"

namespace velmora {

void CMarketGroup::SaveMarket(ByteWriter& w) const {
    w.U32(marketHeader);
    for (int32_t v : stock) w.I32(v);
    for (int32_t v : consumedToday) w.I32(v);
    for (int32_t v : producedToday) w.I32(v);
    for (int32_t v : weaponStock) w.I32(v);
    w.Bytes(marketReserve.data(), marketReserve.size());
    w.I32(cutlassStock);
}

bool CMarketGroup::LoadMarket(ByteReader& r, uint32_t version) {
    // Reading fills a local group that replaces the record once the reader reports success, so a
    // short save leaves the old figures standing.
    CMarketGroup g;
    g.marketHeader = r.U32();
    for (int32_t& v : g.stock) v = r.I32();
    for (int32_t& v : g.consumedToday) v = r.I32();
    for (int32_t& v : g.producedToday) v = r.I32();
    if (version > 90) {
        for (int32_t& v : g.weaponStock) v = r.I32();
    } else {
        r.Skip(12);
    }
    r.Bytes(g.marketReserve.data(), g.marketReserve.size());
    if (version >= 100) g.cutlassStock = r.I32();
    if (!r.Ok()) return false;
    static_cast<CMarketGroup&>(*this) = g;
    return true;
}

size_t CMarketGroup::MarketSaveSize(uint32_t version) {
    size_t n = kSaveSize;
    // Version 90 gives 704 - 12 - 4 = 688 bytes; these steps must match what LoadMarket reads.
    if (version <= 90) n -= 12;
    if (version < 100) n -= 4;
    return n;
}

} // namespace velmora
