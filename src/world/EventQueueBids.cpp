// A bid at a guild's auction, made by command.

#include "world/EventQueue.h"

namespace velmora {

namespace {

// The auction record's fields that a bid touches; its run reads the same.
constexpr size_t kBidPrice = 14;   // u16
constexpr size_t kBidSilence = 18; // u16, asked merchants since the last bid
constexpr size_t kBidStage = 20;
constexpr size_t kBidBidder = 23;
// Bids are taken from the article's opening to its last silent round.
constexpr uint8_t kFirstBiddingStage = 4;
constexpr uint8_t kLastBiddingStage = 6;
// The price lives in 16 bits; nothing rises beyond this.
constexpr int32_t kHighestBid = 65500;

} // namespace

bool CEventQueue::BidAtAuction(uint16_t index, uint8_t bidder, int32_t bid) {
    CEvent* ev = GetEvent(index);
    if (!ev || (ev->type != EREIGNIS_VERSTEIGERUNG && ev->type != EREIGNIS_HAUS_VERSTEIGERUNG)) return false;
    const uint8_t stage = ev->U8At(kBidStage);
    if (stage < kFirstBiddingStage || stage > kLastBiddingStage || ev->U8At(kBidBidder) == bidder ||
        bid <= ev->U16At(kBidPrice) || bid > kHighestBid)
        return false;
    ev->SetU16At(kBidPrice, static_cast<uint16_t>(bid));
    ev->SetU8At(kBidBidder, bidder);
    ev->SetU8At(kBidStage, kFirstBiddingStage);
    ev->SetU16At(kBidSilence, 0);
    return true;
}

} // namespace velmora
