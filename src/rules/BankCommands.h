#pragma once
// The bank's, the guild's and the stables' commands (BankCommands.cpp):
// loans granted and settled, shares traded, the guild's auctions and a land
// convoy sent.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora {
struct LoanRecord;
struct ShareTrade;
} // namespace velmora

namespace velmora::cmd {

// A loan's terms as the bank shows them: the sum to repay, the weekly
// interest per mille, the counterpart's rank (a citizen's risk), his first
// and family name, the sum lent, the term in weeks, the default mark, the
// lender and the debtor (255 nobody: the town's lender or a citizen), the
// town, and its offer slot (high nibble) with the interest level (low).
// The loan's event keeps every byte.
struct GrantLoan {
    static constexpr GameCommandId kId = kGrantLoan;
    int32_t repayment = 0;
    uint8_t rate = 0;
    uint8_t rankOrRisk = 0;
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint16_t amount = 0;
    uint8_t weeks = 0;
    uint8_t defaultMark = 0;
    uint8_t lender = 0;
    uint8_t debtor = 0;
    uint8_t town = 0;
    uint8_t slotCode = 0;
    void Fields(CCommandBytes& f) {
        f(repayment, rate, rankOrRisk, firstName, familyName, amount, weeks, defaultMark, lender, debtor, town,
          slotCode);
    }
    bool operator==(const GrantLoan&) const = default;

    int Slot() const { return slotCode >> 4; }
    int Level() const { return slotCode & 0x0F; }
    // The command of a loan's terms, every byte as the terms hold it.
    static GrantLoan Of(const LoanRecord& terms);
};

// The debtor pays his loan event off before its day.
struct SettleLoan {
    static constexpr GameCommandId kId = kSettleLoan;
    int32_t debtor = 0;
    int32_t loan = 0;
    void Fields(CCommandBytes& f) { f(debtor, loan); }
    bool operator==(const SettleLoan&) const = default;
};

// A lot of a company's shares bought from the market or sold to it: the
// company's owner, the percent, the seller and the buyer (255 the market),
// the price the sender saw (the trade pays the game's own) and the local
// player's stake his list showed.
struct TradeShares {
    static constexpr GameCommandId kId = kTradeShares;
    uint8_t company = 0;
    uint8_t count = 0;
    uint8_t seller = 0;
    uint8_t buyer = 0;
    int32_t price = 0;
    uint32_t stake = 0;
    void Fields(CCommandBytes& f) { f(company, count, seller, buyer, price, stake); }
    bool operator==(const TradeShares&) const = default;

    static TradeShares Of(const ShareTrade& lot);
};

// A bid at the guild's auction.
struct BidAtAuction {
    static constexpr GameCommandId kId = kBidAtAuction;
    int32_t bidder = 0;
    int32_t auction = 0;
    int32_t bid = 0;
    void Fields(CCommandBytes& f) { f(bidder, auction, bid); }
    bool operator==(const BidAtAuction&) const = default;
};

// A human merchant takes part in an auction, or no longer.
struct JoinAuction {
    static constexpr GameCommandId kId = kJoinAuction;
    int32_t merchant = 0;
    int32_t auction = 0;
    int32_t joins = 0;
    void Fields(CCommandBytes& f) { f(merchant, auction, joins); }
    bool operator==(const JoinAuction&) const = default;
};

// A standing bid up to a limit for an article of an auction.
struct PlaceHotseatBid {
    static constexpr GameCommandId kId = kPlaceHotseatBid;
    int32_t limit = 0;
    uint16_t auction = 0;
    uint16_t article = 0;
    uint8_t bidder = 0;
    void Fields(CCommandBytes& f) { f(limit, auction).At(8)(article).At(12)(bidder); }
    bool operator==(const PlaceHotseatBid&) const = default;
};

// A ship offered at the guild's auction.
struct AuctionShip {
    static constexpr GameCommandId kId = kAuctionShip;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(ship); }
    bool operator==(const AuctionShip&) const = default;
};

// The host plans an auction in the town at a tick.
struct ScheduleAuction {
    static constexpr GameCommandId kId = kScheduleAuction;
    int32_t tick = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(tick, town); }
    bool operator==(const ScheduleAuction&) const = default;
};

// A land convoy's wagon for one good: the towns from and to, the merchant,
// whether it is the first of its series, the amount and the cost (only the
// first of a series pays), the good and the escort. `unread` keeps the
// record's layout where the sender once put what robbers take: the game
// draws that itself, and the window sends 0.
struct SendLandConvoy {
    static constexpr GameCommandId kId = kSendLandConvoy;
    uint8_t from = 0;
    uint8_t to = 0;
    uint8_t merchant = 0;
    uint8_t first = 0;
    uint16_t amount = 0;
    uint16_t cost = 0;
    uint16_t unread = 0;
    uint8_t good = 0;
    uint8_t escort = 0;
    void Fields(CCommandBytes& f) { f(from, to, merchant, first, amount, cost, unread, good, escort); }
    bool operator==(const SendLandConvoy&) const = default;
};

// A building of the town offered at the guild's auction.
struct AuctionBuilding {
    static constexpr GameCommandId kId = kAuctionBuilding;
    uint8_t town = 0;
    uint16_t building = 0;
    void Fields(CCommandBytes& f) { f(town).At(4)(building); }
    bool operator==(const AuctionBuilding&) const = default;
};

} // namespace velmora::cmd
