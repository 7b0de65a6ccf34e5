#pragma once
// A town's money lender and its citizens, as the bank's screens show them to
// the merchant played at this machine: the loans the lender's clients offer
// him and the loans citizens ask of him, each priced as a 16-byte record
// whose bytes the grant and take commands carry.

#include <array>
#include <cstdint>

namespace velmora {

class CGameState;
class CRand;
class CTown;

struct LoanRecord {
    uint32_t total = 0;      // to be repaid
    uint8_t rate = 0;        // interest per mille per week
    uint8_t rankOrRisk = 0;  // the lent-to merchant's home rank; a citizen's risk class
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint16_t amount = 0;     // lent
    uint8_t weeks = 0;
    uint8_t defaultMark = 0; // 51..128: the citizen will not repay in time
    uint8_t lender = 0;      // 255 the lender's client
    uint8_t borrower = 0;    // 255 a citizen
    uint8_t town = 0;
    uint8_t slotCode = 0;    // the town's slot (0..2 offers, 3..5 requests) x 16 + the interest level

    bool operator==(const LoanRecord&) const = default;
};

// What the merchant played here may borrow in the town: the count of
// offers filled in `out`; -1 while he serves penalty weeks, -2 when what he
// owes leaves him less than 2,000 of credit; 0 with no merchant here.
// `changed` tells whether any record differs from what it held.
int32_t GetCreditOffers(const CGameState& state, const CTown& town, std::array<LoanRecord, 3>& out, bool* changed);
// The same for any merchant: what the town's lender offers him. The grant
// command recomputes a player's terms with it, so that the bytes a packet
// carries never set them.
int32_t GetCreditOffersFor(const CGameState& state, const CTown& town, uint16_t merchant,
                           std::array<LoanRecord, 3>& out, bool* changed);
// The citizens who ask the merchant played here for a loan, priced; the
// count filled. The chance that one will default is drawn from `rand`.
int32_t GetBorrowerRequests(const CGameState& state, const CTown& town, std::array<LoanRecord, 3>& out, bool* changed,
                            CRand& rand);
// The citizen's request in the town's slot 3..5 as `lender` would grant it
// at interest level 0..4, priced; false for an empty slot or a level or
// slot out of range. The default mark is drawn from `rand`.
bool PriceRequestAt(const CTown& town, int slot, int level, uint8_t lender, LoanRecord& out, CRand& rand);
// The highest interest level a lender may choose; the middle one is offered
// first.
inline constexpr int kTopLoanLevel = 4;
inline constexpr int kDefaultLoanLevel = 2;
inline constexpr int kFirstRequestSlot = 3;

// Prices a citizen's request: the rate by its term and size, the total,
// and (for a loan to a merchant) the mark of a citizen who will default.
void PriceCitizenLoan(LoanRecord& loan, CRand& rand);

} // namespace velmora
