/*
 * Turns a share lot into its fixed bytes and back; Pack and Unpack must agree on each offset, and
 * lots compare equal by these bytes.
 */
#include "rules/ShareOffer.h"

namespace velmora {

namespace {
// Lowest byte first on any host: 258 becomes 2, 1, 0, 0.
void PutShareWord(CShareOffer::Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t ShareWordAt(const CShareOffer::Bytes& b, size_t at) {
    // Widened before shifting, as a byte promotes to signed int, too small for 128 << 24.
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
} // namespace

CShareOffer::Bytes CShareOffer::Pack() const {
    Bytes b{};
    b[0] = company;
    b[1] = count;
    b[2] = seller;
    b[3] = buyer;
    PutShareWord(b, 4, price);
    PutShareWord(b, 8, stake);
    return b;
}

CShareOffer CShareOffer::Unpack(const Bytes& b) {
    CShareOffer o;
    o.company = b[0];
    o.count = b[1];
    o.seller = b[2];
    o.buyer = b[3];
    o.price = ShareWordAt(b, 4);
    o.stake = ShareWordAt(b, 8);
    return o;
}

} // namespace velmora
