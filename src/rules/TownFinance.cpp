/*
 * Prices the loans a town can deal in, turning its raw lender slots into LoanRecord entries.
 * Offers to a merchant depend on his company value, debts and reputation in the town; requests
 * from citizens depend on term, size, interest level and risk class. Both sides share the weekly
 * compounding and the slot code, which ties a record back to its town slot. The town itself is
 * only read; results go to the caller's array, and citizen pricing also advances the random
 * generator.
 */
#include "rules/TownFinance.h"

#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr uint8_t kNobody = 255;
constexpr int32_t kLeastCredit = 2000;
// Caps the sum to be repaid, not the sum lent, so a total still fits in 16 bits.
constexpr int32_t kLargestLoan = 65000;
constexpr uint8_t kOfferCode = kDefaultLoanLevel;

// Low byte first: bytes 4 and 5 holding 0xB8 and 0x0B give 3000.
uint16_t SlotAmount(const LenderSlot& s) { return static_cast<uint16_t>(s.bytes[4] | (s.bytes[5] << 8)); }

// The sum repaid: interest compounded week by week, in single precision.
float Compounded(int32_t amount, uint32_t rate, uint32_t weeks) {
    // The rate is per mille, so 20 multiplies the debt by 1.02 each week.
    const float factor = 1.0f + static_cast<float>(rate) * 0.001f;
    float total = static_cast<float>(amount);
    for (uint32_t w = 0; w < weeks; ++w) total *= factor;
    return total;
}

// Clamping comes first because converting an out-of-range float to a byte is undefined; the
// fraction is dropped, so 20.8 becomes 20.
uint8_t RateByte(float rate) { return static_cast<uint8_t>(std::clamp(rate, 0.0f, 255.0f)); }

const CMerchant* LocalMerchant(const CGameState& state) {
    const uint32_t local = state.seat.localMerchant;
    return local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

// Stores the record, noting whether it changed.
void Fill(LoanRecord& slot, const LoanRecord& fresh, bool* changed) {
    // Only ever raises the flag, so callers clear it before the first record.
    if (!(slot == fresh)) *changed = true;
    slot = fresh;
}

} // namespace

int32_t GetCreditOffers(const CGameState& state, const CTown& town, std::array<LoanRecord, 3>& out, bool* changed) {
    *changed = false;
    if (!LocalMerchant(state)) return 0;
    return GetCreditOffersFor(state, town, static_cast<uint16_t>(state.seat.localMerchant), out, changed);
}

int32_t GetCreditOffersFor(const CGameState& state, const CTown& town, uint16_t merchant,
                           std::array<LoanRecord, 3>& out, bool* changed) {
    *changed = false;
    const CMerchant* l = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(merchant) : nullptr;
    if (!l) return 0;
    if (l->penaltyWeeks != 0) return -1;
    const int64_t credit = int64_t{l->companyValue} / 2 - l->accounts[kAccLoansOwed];
    if (credit < kLeastCredit) return -2;
    // A company value of 20000 adds 40 to each offer; from 1000000 upwards the bonus stays at
    // 2000.
    const int32_t bonus = std::min(l->companyValue / 500, 2000);
    const int32_t rep = std::clamp<int32_t>(l->GetTownReputation(town.index), 0, 30);

    int32_t count = 0;
    for (size_t s = 0; s < town.creditOffers.size(); ++s) {
        const LenderSlot& slot = town.creditOffers[s];
        const int32_t offered = SlotAmount(slot);
        const uint32_t weeks = slot.bytes[3];
        if (offered <= 0 || weeks == 0) continue;
        const int32_t amount = (offered + bonus) / 50 * 50;
        // A slot too small to lend anything is passed over.
        if (amount <= 0) continue;
        // Ends the listing rather than skipping the slot: later slots go unread, and the offers
        // already filled still count.
        if (amount > credit) break;
        const float root = std::sqrt(static_cast<float>(weeks) * static_cast<float>(amount));
        // Larger and longer loans cost less. For 3000 over 12 weeks the root is about 189.7,
        // giving 30.8; a reputation of 30 takes off 10, so the rate is 20 and the total 3804.
        const uint8_t rate = RateByte(3000.0f / root + 15.0f - static_cast<float>(rep / 3));
        const float total = Compounded(amount, rate, weeks);
        if (total > static_cast<float>(kLargestLoan)) break;

        LoanRecord r;
        r.total = static_cast<uint32_t>(static_cast<int32_t>(total)) & 0xFFFF;
        r.rate = rate;
        r.rankOrRisk = l->homeTown < l->townRank.size() ? l->townRank[l->homeTown] : 0;
        r.firstName = l->firstNameIndex;
        r.familyName = l->familyNameIndex;
        r.amount = static_cast<uint16_t>(amount);
        r.weeks = static_cast<uint8_t>(weeks);
        r.defaultMark = 0;
        r.lender = kNobody;
        r.borrower = static_cast<uint8_t>(merchant);
        r.town = town.index;
        // Uses the town's slot, not the position in the output, since skipped slots make the two
        // differ; slot 1 gives 18.
        r.slotCode = static_cast<uint8_t>(s * 16 + kOfferCode);
        Fill(out[static_cast<size_t>(count)], r, changed);
        ++count;
    }
    return count;
}

int32_t GetBorrowerRequests(const CGameState& state, const CTown& town, std::array<LoanRecord, 3>& out, bool* changed,
                            CRand& rand) {
    *changed = false;
    if (!LocalMerchant(state)) return 0;
    int32_t count = 0;
    for (size_t s = 0; s < town.borrowerRequests.size(); ++s) {
        LoanRecord r;
        // The default mark is drawn afresh on each call, so an unchanged request can still report
        // a change.
        if (!PriceRequestAt(town, static_cast<int>(s) + kFirstRequestSlot, kDefaultLoanLevel,
                            static_cast<uint8_t>(state.seat.localMerchant), r, rand))
            continue;
        Fill(out[static_cast<size_t>(count)], r, changed);
        ++count;
    }
    return count;
}

bool PriceRequestAt(const CTown& town, int slot, int level, uint8_t lender, LoanRecord& r, CRand& rand) {
    const int s = slot - kFirstRequestSlot;
    if (s < 0 || s >= static_cast<int>(town.borrowerRequests.size()) || level < 0 || level > kTopLoanLevel)
        return false;
    const LenderSlot& ask = town.borrowerRequests[static_cast<size_t>(s)];
    const uint16_t amount = SlotAmount(ask);
    if (amount == 0 || ask.bytes[3] == 0) return false;
    r = LoanRecord{};
    r.rankOrRisk = ask.bytes[0];
    r.firstName = ask.bytes[1];
    r.familyName = ask.bytes[2];
    r.weeks = ask.bytes[3];
    r.amount = amount;
    r.lender = lender;
    r.borrower = kNobody;
    // Must be set before pricing, which reads the interest level back from the low nibble.
    r.town = town.index;
    // The slot in the high nibble is the one a grant empties.
    r.slotCode = static_cast<uint8_t>(slot * 16 + level);
    PriceCitizenLoan(r, rand);
    return true;
}

void PriceCitizenLoan(LoanRecord& loan, CRand& rand) {
    const int32_t amount = loan.amount;
    const uint32_t weeks = loan.weeks;
    loan.defaultMark = 0;
    if (amount <= 0 || weeks == 0) {
        loan.rate = 0;
        loan.total = static_cast<uint32_t>(std::max(amount, 0));
        return;
    }
    const float scale = static_cast<float>((loan.slotCode & 15) + 8);
    // At level 2 the scale is 10, so 3000 over 12 weeks gives 27.8, stored as 27, and a total of
    // 4130.
    const float size = std::sqrt(1.0f / (static_cast<float>(weeks) * static_cast<float>(amount)));
    loan.rate = RateByte(scale * (size * 300.0f + 1.2f));
    const float total = Compounded(amount, loan.rate, weeks);
    loan.total = total > static_cast<float>(kLargestLoan) || total < static_cast<float>(amount)
                     ? static_cast<uint32_t>(kLargestLoan)
                     : static_cast<uint32_t>(static_cast<int32_t>(total)) & 0xFFFF;
    const int64_t risk = loan.rankOrRisk;
    const int64_t beyond = int64_t{loan.total} - 5000 * risk - 5000;
    if (loan.borrower != kNobody || beyond <= 0) return;
    // Whole steps of 1250 add 75 chances in 1024 each. A total of 12000 at risk class 1 leaves
    // 3250, two steps, so 150; from fourteen steps on, default is certain.
    const int64_t odds = (int64_t{loan.total} - 5000 * risk - 3750) / 1250 * 75;
    // The second number is drawn only when the first decides on default, so the count of draws
    // varies by loan.
    if ((rand.Next() & 1023) < odds) loan.defaultMark = static_cast<uint8_t>((rand.Next() & 255) % 78 + 51);
}

} // namespace velmora
