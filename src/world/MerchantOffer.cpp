// The chain of pending offers and its save form.

#include "world/MerchantOffer.h"

#include "common/Cp1252.h"
#include "common/Goods.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {
// No game holds this many offers at once: a chain that says so is damaged.
constexpr size_t kMerchantOfferLoadLimit = 65535;
constexpr uint16_t kMerchantOfferGoodCount = 24;
} // namespace

// Searches from the head, so the newest match wins. The pointer leads into the vector: adding,
// removing, clearing or loading offers can leave it dangling.
CMerchantOffer* CMerchantOfferList::Find(int32_t key, uint8_t seller, uint8_t buyer) {
    for (CMerchantOffer& o : m_nodes)
        if (o.Matches(key, seller, buyer)) return &o;
    return nullptr;
}

const CMerchantOffer* CMerchantOfferList::Find(int32_t key, uint8_t seller, uint8_t buyer) const {
    for (const CMerchantOffer& o : m_nodes)
        if (o.Matches(key, seller, buyer)) return &o;
    return nullptr;
}

// When nothing matches, `out` keeps its old content. The remaining offers stay in order.
bool CMerchantOfferList::Remove(int32_t key, uint8_t seller, uint8_t buyer, CMerchantOffer& out) {
    auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                           [&](const CMerchantOffer& o) { return o.Matches(key, seller, buyer); });
    if (it == m_nodes.end()) return false;
    // Copied before the erase, which moves later offers into this place and invalidates the
    // iterator.
    out = *it;
    m_nodes.erase(it);
    return true;
}

std::string CMerchantOfferList::DescribeOffer(int32_t key, uint8_t seller, uint8_t buyer,
                                              const OfferedShip* ship) const {
    const CMerchantOffer* o = Find(key, seller, buyer);
    if (!o) return {};
    char line[160];
    std::string text;
    if (o->kind == CMerchantOffer::kGoods) {
        const std::string unit(IsLoadGood(o->Good()) ? "fardo"_cp : "barril"_cp);
        const std::string good(GoodName(o->Good()));
        // A value of 0x000A0003 prints as 10 units of good 3.
        std::snprintf(line, sizeof line, "%u %s %s\n", static_cast<unsigned>(o->Amount()), unit.c_str(), good.c_str());
        text += line;
    } else if (o->kind == CMerchantOffer::kShip && ship) {
        constexpr std::string_view kOfferedShipClassNames[] = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};
        // A class of 4 or more gives an empty class name instead of reading past the table.
        const std::string shipClass(ship->shipClass < 4 ? kOfferedShipClassNames[ship->shipClass] : std::string_view{});
        std::snprintf(line, sizeof line, "el %s %s con %i\\L de capacidad de carga.\n", shipClass.c_str(),
                      ship->name.c_str(), ship->capacityLoads);
        text += line;
    } else if (o->kind == CMerchantOffer::kMoney) {
        std::snprintf(line, sizeof line, "%i\\C.\n", o->value);
        text += line;
    }
    // Written for every kind, so a ship offer without `ship` yields this line alone.
    std::snprintf(line, sizeof line, "Para lo cual pido %u\\C.\n", static_cast<unsigned>(o->price));
    return text + line;
}

// An empty chain writes nothing, yet Load always expects at least one node. The caller must
// therefore record whether offers are pending and call Load only if so.
void CMerchantOfferList::Save(ByteWriter& w) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const CMerchantOffer& o = m_nodes[i];
        w.I32(o.key);
        w.I32(o.price);
        w.U8(o.seller);
        w.U8(o.buyer);
        w.U8(o.town);
        w.U8(o.kind);
        w.I32(o.value);
        // Length of the extra data after the node, which Load skips; none is written here.
        w.U16(0);
        // Tells Load whether another node follows: three offers write 1, 1, 0.
        w.U8(i + 1 < m_nodes.size() ? 1 : 0);
    }
}

// Collects the nodes in a local vector, in stored order, so the head stays first. On failure the
// list is untouched but the reader may already have moved on.
bool CMerchantOfferList::Load(ByteReader& r, uint32_t) {
    std::vector<CMerchantOffer> nodes;
    for (;;) {
        // Each node needs its whole fixed part: a chain promising more nodes
        // than the bytes left is refused before anything is kept.
        if (r.Remaining() < CMerchantOffer::kSaveSize || nodes.size() >= kMerchantOfferLoadLimit) return false;
        CMerchantOffer o;
        o.key = r.I32();
        o.price = r.I32();
        o.seller = r.U8();
        o.buyer = r.U8();
        o.town = r.U8();
        o.kind = r.U8();
        o.value = r.I32();
        const uint16_t extra = r.U16();
        const uint8_t more = r.U8();
        if (!r.Ok() || o.kind > CMerchantOffer::kMoney || more > 1) return false;
        // Checked for goods only, since the low 16 bits mean something else in the other kinds.
        // Good 23 passes, 24 fails.
        if (o.kind == CMerchantOffer::kGoods && o.Good() >= kMerchantOfferGoodCount) return false;
        if (extra > r.Remaining() || !r.Skip(extra)) return false;
        nodes.push_back(o);
        if (more == 0) break;
    }
    // Reached only once a node with `more` 0 has ended the chain; bytes after it stay in the
    // reader for the caller.
    m_nodes = std::move(nodes);
    return true;
}

} // namespace velmora
