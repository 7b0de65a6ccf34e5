#pragma once
// The 12 bytes of a lot of company shares as the bank's share pages list it
// and as command 43 carries it between machines: the company's owner, the
// percent in the lot, the seller and the buyer (255 the market), the price
// (s32) and the percent of that company the local player holds (s32).
// Packed byte by byte, little-endian; the command is
// cmd::TradeShares::Of(lot), and the trade itself prices the lot anew.

#include "rules/CompanyShares.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CShareOffer : public ShareTrade {
public:
    static constexpr size_t kSize = 12;
    using Bytes = std::array<uint8_t, kSize>;

    CShareOffer() = default;
    explicit CShareOffer(const ShareTrade& trade) : ShareTrade(trade) {}

    Bytes Pack() const;
    static CShareOffer Unpack(const Bytes& bytes);
    bool operator==(const CShareOffer& o) const { return Pack() == o.Pack(); }
};

} // namespace velmora
