/*
 * Runs the trade in company shares, with the state kept in event records that each tie one company
 * to one holder, the market counting as a holder. TradeShares moves share counts between the
 * market's record and a merchant's and settles the money. The records also run as events:
 * OnAnteile pays the dividend when a run falls on a quarter day, and otherwise sets how many
 * shares are on offer and when the record runs next. The listings turn the same records into
 * offers for the local merchant, using the price functions the trade charges by.
 */
#include "rules/CompanyShares.h"

#include "common/Saturating.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace velmora {

namespace {

// The running accounts the share trade and the dividend book to.
constexpr int kShareSalesAccount = 14;
// The dividend a company pays is booked here too, as a positive sum.
constexpr int kSharePurchasesAccount = 15;
constexpr int kDividendIncomeAccount = 18;

// A company that cannot pay its dividend borrows the rest for 20 days.
constexpr uint32_t kDividendLoanTerm = 20 * kTicksPerDay;
// The owner may issue shares again a week after the last trade on the market.
constexpr uint32_t kShareIssueSpacing = 7 * kTicksPerDay;


// Cash and account move by the same signed amount, which suits income. A purchase lowers cash but
// raises its account, so BuyFromMarket books the two by hand.
void BookShareMoney(CMerchant& m, int64_t amount, int account) {
    AddSaturated(m.cash, amount);
    AddSaturated(m.accounts[static_cast<size_t>(account)], amount);
}

// Accepts null, so a result of GetEvent can be passed in unchecked.
bool IsShareEventRecord(const CEvent* e) { return e && e->type == EREIGNIS_ANTEILE; }

// The first share record of the company held by `holder`, in run order.
CEvent* FindShareBlock(CGameState& state, uint8_t company, uint8_t holder) {
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent* e = state.events.GetEvent(i);
        if (IsShareEventRecord(e) && e->U8At(kShareCompany) == company && e->U8At(kShareHolder) == holder) return e;
    }
    return nullptr;
}

const CEvent* FindShareBlock(const CGameState& state, uint8_t company, uint8_t holder) {
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (IsShareEventRecord(e) && e->U8At(kShareCompany) == company && e->U8At(kShareHolder) == holder) return e;
    }
    return nullptr;
}

// The shares of the company in the hands of others or on the market.
int SharesOut(const CGameState& state, uint8_t company) {
    // The market's block counts as well as the merchants'. What a company still owns of itself has
    // no record; callers take it as 100 less this sum, so 20 on the market and 15 with a merchant
    // leave a stake of 65.
    int sum = 0;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (IsShareEventRecord(e) && e->U8At(kShareCompany) == company) sum += e->U8At(kShareCount);
    }
    return sum;
}

// The available count stays at zero after the params are cleared, so a new block offers nothing
// until one of its own runs sets a quote.
void NewShareBlock(CGameState& state, uint32_t lastTrade, uint32_t refValue, uint8_t company, uint8_t holder,
                   uint8_t count) {
    CEvent* e = state.events.Schedule(state.world.tick + 1);
    if (!e) return;
    e->type = EREIGNIS_ANTEILE;
    e->params = {};
    e->SetU32At(kShareLastTrade, lastTrade);
    e->SetU32At(kShareRefValue, refValue);
    e->SetU8At(kShareCompany, company);
    e->SetU8At(kShareHolder, holder);
    e->SetU8At(kShareCount, count);
}

// The prices of the listings, which the trade charges as well.
int64_t ShareMarketPrice(int32_t value, int n) { return value > 500 ? (int64_t{value} / 500 + 1) * n * 6 : int64_t{n} * 6; }
// The division comes first, so the price per share is rounded down: at a value of 2550, five
// shares bring 25 * 5 = 125.
int64_t ShareIssuePrice(int32_t value, int n) { return value > 100 ? int64_t{value} / 100 * n : n; }
// One more per share than the issue price: at a value of 2550, five shares bring 26 * 5 = 130,
// while buying five from the market costs 6 * 5 * 6 = 180.
int64_t ShareSaleBackPrice(int32_t value, int n) { return value > 100 ? (int64_t{value} / 100 + 1) * n : int64_t{2} * n; }

// Nothing changes until the order is cut to the offer and the buyer's cash covers the price. The
// money leaves the buyer and is credited to nobody here.
void BuyFromMarket(CGameState& state, const ShareTrade& t, CMerchant& company, CMerchant& buyer) {
    CEvent* market = FindShareBlock(state, t.company, kShareMarket);
    if (!market || market->U8At(kShareCount) == 0) return;
    // Only the shares offered now can be bought: a larger order would make
    // shares that never were.
    const int n = std::min<int>(t.count, market->U8At(kShareAvailable));
    if (n <= 0) return;
    const int64_t price = ShareMarketPrice(company.companyValue, n);
    if (int64_t{buyer.cash} < price) return;
    market->SetU8At(kShareCount, static_cast<uint8_t>(std::max(0, market->U8At(kShareCount) - n)));
    market->SetU8At(kShareAvailable, static_cast<uint8_t>(std::max(0, market->U8At(kShareAvailable) - n)));
    // Restarts the quiet time that UpdateShareQuote waits for before it sets a new market offer,
    // and the week in which the listing shows no new issue.
    market->SetU32At(kShareLastTrade, state.world.tick);
    // A new block inherits the market's reference value, so its dividend counts growth from the
    // same point. Shares added to a block already held take on that block's own reference instead.
    const uint32_t refValue = market->U32At(kShareRefValue);
    buyer.cash = Saturate32(int64_t{buyer.cash} - price);
    AddSaturated(buyer.accounts[kSharePurchasesAccount], price);
    // No record is written for these: with the market's count already lowered, SharesOut falls and
    // the company's stake rises by itself.
    if (t.buyer == t.company) return; // shares bought back
    if (CEvent* held = FindShareBlock(state, t.company, t.buyer)) {
        held->SetU8At(kShareCount, static_cast<uint8_t>(held->U8At(kShareCount) + n));
        held->SetU8At(kShareAvailable, 0);
    } else {
        NewShareBlock(state, 0, refValue, t.company, t.buyer, static_cast<uint8_t>(n));
    }
}

// Either the company issues shares of its own or a holder sells from his block. Both ways the
// seller is paid and the market's count grows, but not its available count, so the shares wait for
// a later quote.
void SellToMarket(CGameState& state, const ShareTrade& t, CMerchant& company, CMerchant& seller) {
    int n = t.count;
    int64_t price = 0;
    uint32_t value = 0;
    if (t.seller == t.company) {
        const int out = SharesOut(state, t.company);
        if (out >= kSharesOutMax) return;
        // The order is cut to the room left under the limit before it is priced, so only shares
        // really issued are paid for.
        n = std::min(n, kSharesOutMax - out);
        value = static_cast<uint32_t>(std::max(0, company.companyValue));
        price = ShareIssuePrice(company.companyValue, n);
    } else {
        CEvent* held = FindShareBlock(state, t.company, t.seller);
        if (!held || held->U8At(kShareCount) == 0) return;
        n = std::min<int>(n, held->U8At(kShareCount));
        // A block sold down to zero stays in the list for now; OnAnteile gives it up at its next
        // run.
        held->SetU8At(kShareCount, static_cast<uint8_t>(held->U8At(kShareCount) - n));
        held->SetU8At(kShareAvailable, static_cast<uint8_t>(std::max(0, held->U8At(kShareAvailable) - n)));
        held->SetU32At(kShareLastTrade, state.world.tick);
        value = held->U32At(kShareRefValue);
        price = ShareSaleBackPrice(company.companyValue, n);
    }
    BookShareMoney(seller, price, kShareSalesAccount);
    if (CEvent* market = FindShareBlock(state, t.company, kShareMarket)) {
        market->SetU8At(kShareCount, static_cast<uint8_t>(std::min(255, market->U8At(kShareCount) + n)));
    } else {
        // Only a new market block takes the trade tick and the reference value from this sale; an
        // existing one keeps its own.
        NewShareBlock(state, state.world.tick, value, t.company, kShareMarket, static_cast<uint8_t>(n));
    }
}

// The quarter day (a tick) on or after the record's due tick.
bool ShareQuarterDayFrom(uint32_t due, uint16_t year, uint32_t& quarter) {
    // Day offsets within a year, in rising order, so the first match is the nearest: a due tick on
    // day 100 gives day 181, and one exactly at the start of day 90 gives that same tick.
    static constexpr uint32_t kQuarterStarts[] = {0, 90, 181, 273, 365};
    for (uint32_t y = year; y <= uint32_t{year} + 1; ++y)
        for (uint32_t d : kQuarterStarts) {
            // Worked out in 64 bits, so a date beyond the tick range is rejected instead of
            // wrapping round to an early one.
            const uint64_t q = (uint64_t{y} * kDaysPerYear + d) * kTicksPerDay;
            if (q >= due && q <= UINT32_MAX) {
                quarter = static_cast<uint32_t>(q);
                return true;
            }
        }
    return false;
}

// Pays on the growth of the company's value since the last dividend, 1/400 of it per share: a
// growth of 40000 on 10 shares gives 1000. The caller has already checked the company index.
void PayShareDividend(CGameState& state, uint16_t index, CEvent& ev) {
    const uint32_t now = state.world.tick;
    const uint8_t companyIndex = ev.U8At(kShareCompany);
    const uint8_t holderIndex = ev.U8At(kShareHolder);
    const int count = ev.U8At(kShareCount);
    CMerchant& company = *state.world.GetMerchant(companyIndex);
    const int64_t g = int64_t{company.companyValue} - ev.I32At(kShareRefValue);
    // The reference moves even when the value fell, so a later recovery counts as growth: 50000,
    // then 40000, then 45000 pays on 5000.
    ev.SetI32At(kShareRefValue, company.companyValue);
    // For the market's block there is no holder: the company still pays, but nobody receives the
    // money.
    CMerchant* holder = holderIndex == kShareMarket ? nullptr : state.world.GetMerchant(holderIndex);
    int32_t h = 0;
    if (g > 0) {
        // A large growth on many shares passes 32 bits.
        h = Saturate32(count * g / 400);
        AddSaturated(company.accounts[kSharePurchasesAccount], h);
        if (company.cash >= h) {
            company.cash -= h;
            CLetter l;
            l.type = BRIEFSINN_ZAHLEDIVIDENDE;
            l.key = company.homeTown;
            l.SetU16At(8, holder ? static_cast<uint16_t>(holder->firstNameIndex * 256 + holder->familyNameIndex)
                                 : uint16_t{0xFFFF});
            l.SetU16At(10, static_cast<uint16_t>(static_cast<uint64_t>(g) >> 16));
            l.SetU16At(12, static_cast<uint16_t>(g));
            l.SetU16At(14, static_cast<uint16_t>(count));
            state.letters.PostLetter(companyIndex, l);
        } else {
            int32_t amount = h;
            if (company.cash > 0) {
                // Cash on hand goes first and the loan covers the rest: 1000 owed with 300 in cash
                // leaves a loan of 700. With no cash or a debt, the whole sum is borrowed.
                amount = h - company.cash;
                company.cash = 0;
            }
            const uint32_t due = now + kDividendLoanTerm;
            if (CEvent* loan = state.events.Schedule(due)) {
                loan->type = EREIGNIS_KREDITE;
                loan->params = {};
                loan->SetI32At(8, amount);
                loan->SetU32At(12, now & ~0xFFu);
                loan->SetU8At(16, 255);
                loan->SetU8At(17, companyIndex);
                loan->SetU8At(20, company.homeTown);
            }
            if (company.IsHuman()) {
                CLetter l;
                l.type = BRIEFSINN_DIVIDENDENIX;
                l.key = company.homeTown;
                l.SetU16At(8, static_cast<uint16_t>(h));
                l.SetU16At(10, static_cast<uint16_t>(amount));
                l.SetU32At(12, due);
                state.letters.PostLetter(companyIndex, l);
            }
            // The test keeps the result at 255 or below: 253 becomes 255, and 254 stays.
            if (company.penaltyWeeks < 254) company.penaltyWeeks += 2;
        }
    }
    if (holder) {
        // The holder gets the full sum even if the company had to borrow. Without growth the sum
        // is zero, yet a human holder still gets his letter.
        BookShareMoney(*holder, h, kDividendIncomeAccount);
        if (holder->IsHuman()) {
            CLetter l;
            l.type = BRIEFSINN_DIVIDENDE;
            l.key = company.homeTown;
            l.SetU16At(8, companyIndex);
            l.SetU16At(10, static_cast<uint16_t>(count));
            l.SetU32At(12, static_cast<uint32_t>(Saturate32(g)));
            state.letters.PostLetter(holderIndex, l);
        }
    }
    // Moves the record past this quarter day, so that the next search finds the following one; the
    // index spreads the blocks over different ticks.
    ev.dueTick += kTicksPerDay + (index & 255u);
}

// How many shares of the block can be traded until its next run.
void UpdateShareQuote(CGameState& state, uint16_t index, CEvent& ev) {
    const uint32_t now = state.world.tick;
    const uint8_t companyIndex = ev.U8At(kShareCompany);
    const int count = ev.U8At(kShareCount);
    const uint32_t lastTrade = ev.U32At(kShareLastTrade);
    const int32_t v = state.world.GetMerchant(companyIndex)->companyValue;
    if (ev.U8At(kShareHolder) == kShareMarket) {
        // Between 21 and 42 days, varied by the record's own numbers. Until they have passed since
        // the last trade, the old offer stands.
        const uint64_t quiet = uint64_t{kTicksPerDay} * (21 + (ev.next & 3u) + (index & 15u) + (lastTrade & 3u));
        if (uint64_t{lastTrade} + quiet < ev.dueTick) {
            if (v <= 100) {
                ev.SetU8At(kShareAvailable, static_cast<uint8_t>(count));
            } else {
                const CTown* first = state.world.GetTown(0);
                const int64_t k = first ? (first->stock[0] & 15) : 0;
                // Counts in lots of five, and a dearer company offers fewer: 40 shares at a value
                // of 800000 with k = 3 give 8 - 50000 * 4 / 100000 = 6 lots, so 30 shares.
                const int64_t y = 5 * (count / 5 - (int64_t{v} >> 4) * (k + 1) / 100000);
                ev.SetU8At(kShareAvailable, static_cast<uint8_t>(y < 5 ? 5 : y > count ? count : y));
            }
        }
        ev.dueTick += 7 * kTicksPerDay + (lastTrade & 31u);
        return;
    }
    if (v <= 100) {
        ev.SetU8At(kShareAvailable, 0);
    } else {
        // The offer grows when the value has dropped below the reference, and is nothing in ticks
        // where the last factor is 0. With 20 shares, reference 8000, value 2000 and factor 1, h
        // is 4 * 1000 / 2000 = 2, so 10 shares. The branch above keeps v from being zero here.
        const int64_t h = int64_t{count / 5} * (ev.I32At(kShareRefValue) >> 3) / v * ((companyIndex + now) & 3u);
        ev.SetU8At(kShareAvailable, static_cast<uint8_t>(h > 0 ? std::min<int64_t>({5 * h, count, 25}) : 0));
    }
    ev.dueTick += kTicksPerDay * (3 + (lastTrade & 7u));
}

} // namespace

// The price in the order is not read; it is worked out again from the company's present value. A
// merchant can buy only from the market, so an order between two merchants is dropped.
void TradeShares(CGameState& state, const ShareTrade& t) {
    CMerchant* company = state.world.GetMerchant(t.company);
    if (!company || t.count == 0) return;
    if (t.buyer != kShareMarket) {
        CMerchant* buyer = state.world.GetMerchant(t.buyer);
        if (!buyer || t.seller != kShareMarket) return;
        BuyFromMarket(state, t, *company, *buyer);
    } else {
        CMerchant* seller = state.world.GetMerchant(t.seller);
        if (!seller) return;
        SellToMarket(state, t, *company, *seller);
    }
}

namespace {
std::vector<ShareTrade> ListMarketShares(const CGameState& state, CGameState* tidied) {
    std::vector<ShareTrade> out;
    const uint32_t local = state.seat.localMerchant;
    const uint16_t merchants = state.world.GetMerchantCount();
    if (local >= merchants) return out;
    const uint8_t me = static_cast<uint8_t>(local);
    bool ownMarketSeen = false;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!IsShareEventRecord(e) || e->U8At(kShareHolder) != kShareMarket) continue;
        const uint8_t company = e->U8At(kShareCompany);
        const int n = e->U8At(kShareAvailable);
        // Comes before the check for a second own block, so a block with nothing on offer does not
        // count as the first.
        if (n == 0 || company >= merchants) continue;
        if (company == me) {
            if (ownMarketSeen) {
                // A second market block of his own company is a stray: it
                // is emptied, and its run frees it. A window only reads:
                // it passes the stray over.
                if (tidied) {
                    CEvent* m = tidied->events.GetEvent(i);
                    // With company 255 the stray no longer matches in FindShareBlock or SharesOut,
                    // and the zero count makes OnAnteile return false.
                    m->SetU8At(kShareCompany, 255);
                    m->SetU8At(kShareCount, 0);
                }
                continue;
            }
            ownMarketSeen = true;
        }
        int stake = 0;
        if (company == me) {
            stake = 100 - SharesOut(state, me);
        } else if (const CEvent* held = FindShareBlock(state, company, me)) {
            stake = held->U8At(kShareCount);
        }
        ShareTrade t;
        t.company = company;
        t.count = static_cast<uint8_t>(n);
        t.seller = kShareMarket;
        t.buyer = me;
        t.price = static_cast<uint32_t>(Saturate32(ShareMarketPrice(state.world.GetMerchant(company)->companyValue, n)));
        t.stake = stake < 0 || stake > 100 ? 0u : static_cast<uint32_t>(stake);
        out.push_back(t);
    }
    return out;
}

} // namespace

// This overload may empty stray records and so changes the game; the const one gives a list
// without touching the state.
std::vector<ShareTrade> ListSharesForSale(CGameState& state) { return ListMarketShares(state, &state); }

std::vector<ShareTrade> ListSharesForSale(const CGameState& state) { return ListMarketShares(state, nullptr); }

// The first entry is the local merchant's own company with what it may issue now, present even
// when that is zero; the blocks he holds follow in run order.
std::vector<ShareTrade> ListLocalShareHoldings(const CGameState& state) {
    std::vector<ShareTrade> out;
    const uint32_t local = state.seat.localMerchant;
    const uint16_t merchants = state.world.GetMerchantCount();
    if (local >= merchants) return out;
    const uint8_t me = static_cast<uint8_t>(local);
    const uint32_t now = state.world.tick;
    const int32_t ownValue = state.world.GetMerchant(me)->companyValue;

    const int stake = 100 - SharesOut(state, me);
    const CEvent* market = nullptr;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (IsShareEventRecord(e) && e->U8At(kShareCompany) == me && e->U8At(kShareHolder) == kShareMarket) {
            market = e;
            break;
        }
    }
    int issue = 0;
    if (stake > 100 - kSharesOutMax &&
        (!market || uint64_t{market->U32At(kShareLastTrade)} + kShareIssueSpacing < now)) {
        // The offer changes every 1,024 ticks, by the low bits of a float.
        const float v = static_cast<float>(now >> 10) / 1987.0f;
        // The four low bits give 0 to 15, divided by 3 gives 0 to 5 lots of five: bits of 11 make
        // 3 lots, 15 shares. The next line cuts this to the room left under the limit.
        issue = static_cast<int>((std::bit_cast<uint32_t>(v) & 15u) / 3) * 5;
        issue = std::min({issue, 25, stake - (100 - kSharesOutMax)});
    }
    ShareTrade own;
    own.company = me;
    own.count = static_cast<uint8_t>(issue);
    own.seller = me;
    own.buyer = kShareMarket;
    own.price = static_cast<uint32_t>(Saturate32(ShareIssuePrice(ownValue, issue)));
    own.stake = static_cast<uint32_t>(std::max(0, stake));
    out.push_back(own);

    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!IsShareEventRecord(e) || e->U8At(kShareHolder) != me) continue;
        const uint8_t company = e->U8At(kShareCompany);
        const int n = e->U8At(kShareAvailable);
        ShareTrade t;
        t.company = company;
        t.count = static_cast<uint8_t>(n);
        t.seller = me;
        t.buyer = kShareMarket;
        const CMerchant* c = state.world.GetMerchant(company);
        // A block whose company cannot be found is listed at a flat 1000 a share.
        t.price = static_cast<uint32_t>(Saturate32(c ? ShareSaleBackPrice(c->companyValue, n) : int64_t{1000} * n));
        t.stake = e->U8At(kShareCount);
        out.push_back(t);
    }
    return out;
}

bool OnAnteile(CGameState& state, uint16_t index, CEvent& ev) {
    // Returning false gives the record up. The index check also protects both functions below,
    // which use the company's merchant without a null test.
    if (ev.U8At(kShareCompany) >= state.world.GetMerchantCount() || ev.U8At(kShareCount) == 0) return false;
    uint32_t quarter = 0;
    // The quarter is found from the due tick before the quote moves it on. A quote run on day 86
    // that asks for day 93 is pulled back to day 90, where the equality test then pays the
    // dividend.
    const bool hasQuarter = ShareQuarterDayFrom(ev.dueTick, state.world.year, quarter);
    if (hasQuarter && ev.dueTick == quarter) {
        PayShareDividend(state, index, ev);
        return true;
    }
    UpdateShareQuote(state, index, ev);
    if (hasQuarter && ev.dueTick > quarter) ev.dueTick = quarter; // the dividend day is never skipped
    return true;
}

void RegisterShareEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_ANTEILE, OnAnteile); }

} // namespace velmora
