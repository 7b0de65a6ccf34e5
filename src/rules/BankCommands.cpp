// The bank's, the guild's and the stables' commands: loans granted (41) and
// settled early (42), shares traded (43), bids, places and standing bids at
// the guild's auctions (51, 52, 53), a ship (54) or a building (60) offered
// there, an auction planned by the host (56), and a land convoy sent (58).
//
// Each check only reads the game: the sender acts for the merchant the
// command spends for, every index lies in range and no amount, fee or bid
// is negative. A refused command changes nothing, alike on every machine.
#include "common/Goods.h"
#include "rules/Auctions.h"
#include "rules/BankCommands.h"
#include "rules/BankDeals.h"
#include "rules/CompanyShares.h"
#include "rules/GameCommand.h"
#include "rules/LandWagons.h"
#include "rules/MerchantEstate.h"
#include "rules/TownFinance.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/LeagueVoters.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

using F = AuctionField;

// A party of a loan: a merchant of the game, or nobody.
bool IsLoanParty(const CGameState& state, uint8_t byte) { return byte == loan::kNobody || IsMerchant(state, byte); }

// The terms a 41 of the bank's two forms stands for, worked out here from
// the town the same way the bank's window works them out: the town lender's
// offer in slot 0..2 for the debtor, or a citizen's request in slot 3..5 at
// the interest level of the low nibble with the lender paying. Only the
// parties, the town and that byte come from the packet; every other byte of
// it changes nothing. False when the town has no such offer or request.
bool BankFormTerms(const CGameState& state, const cmd::GrantLoan& c, LoanRecord& out, CRand& rand) {
    const uint8_t lender = c.lender, debtor = c.debtor;
    const uint8_t code = c.slotCode;
    const CTown* town = IsTown(state, c.town) ? state.world.GetTown(c.town) : nullptr;
    if (!town) return false;
    const int slot = code >> 4;
    if (lender == loan::kNobody) {
        if (slot >= kFirstRequestSlot || !IsMerchant(state, debtor)) return false;
        std::array<LoanRecord, 3> offers{};
        bool changed = false;
        const int32_t n = GetCreditOffersFor(state, *town, debtor, offers, &changed);
        for (int32_t i = 0; i < n; ++i)
            if (offers[static_cast<size_t>(i)].slotCode >> 4 == slot) {
                out = offers[static_cast<size_t>(i)];
                return true;
            }
        return false;
    }
    return debtor == loan::kNobody && PriceRequestAt(*town, slot, code & 0x0F, lender, out, rand);
}

// Whether a 41 is one of the bank's forms, recomputed by the game: a
// merchant lending to a citizen, or a player taking the town lender's
// offer. The computer merchants' own borrowing keeps its path.
bool IsBankForm(const CGameState& state, const cmd::GrantLoan& c) {
    const uint8_t lender = c.lender, debtor = c.debtor;
    if (lender != loan::kNobody) return debtor == loan::kNobody;
    return IsMerchant(state, debtor) && state.world.GetMerchant(debtor)->IsHuman();
}

bool CheckGrantLoan(const CGameState& state, const cmd::GrantLoan& c, int32_t slot) {
    const uint8_t lender = c.lender, debtor = c.debtor;
    if (!IsTown(state, c.town) || c.repayment < 0 || c.repayment > kMaxCommandAmount || !IsLoanParty(state, lender) ||
        !IsLoanParty(state, debtor) || lender == debtor)
        return false;
    if (IsBankForm(state, c)) {
        const uint8_t acting = lender == loan::kNobody ? debtor : lender;
        LoanRecord terms;
        CRand priceOnly;
        if (!SenderActsFor(state, slot, acting) || !BankFormTerms(state, c, terms, priceOnly)) return false;
        // A player who owes as many debts as the lender allows is told to
        // repay one first; a packet does not get him another.
        if (lender == loan::kNobody)
            return state.events.ListDebtsOf(debtor).size() < static_cast<size_t>(loan::kMostDebts);
        return state.world.GetMerchant(lender)->cash >= terms.amount;
    }
    // The computer merchants' own loans from the town's lender, and loans
    // between merchants, come only from the host's actors.
    if (slot != kHostSlot) return false;
    return lender == loan::kNobody || state.world.GetMerchant(lender)->cash >= c.amount;
}

void RunGrantLoan(CGameState& state, const cmd::GrantLoan& c) {
    if (!IsBankForm(state, c)) {
        GrantLoan(state, c);
        return;
    }
    // The game's own terms. The chance that a citizen defaults is drawn
    // here on every machine, so it comes from a generator seeded with the
    // tick: the session's generator is the host's, which draws from it
    // alone and would let the machines' loans part.
    LoanRecord terms;
    CRand draw;
    draw.Seed(state.world.tick);
    if (BankFormTerms(state, c, terms, draw)) GrantLoan(state, cmd::GrantLoan::Of(terms));
}


// 42.
bool CheckSettleLoan(const CGameState& state, const cmd::SettleLoan& c, int32_t slot) {
    if (!IsMerchant(state, c.debtor) || c.loan < 0 || c.loan >= state.events.Capacity()) return false;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(c.loan));
    // He pays what he has, as the lender's window lets him: a debt paid off
    // with money he lacks would leave him the loan and nothing to collect.
    return ev && ev->type == EREIGNIS_KREDITE && ev->U8At(loan::kDebtor) == c.debtor &&
           ev->I32At(loan::kRepayment) >= 0 &&
           state.world.GetMerchant(static_cast<uint16_t>(c.debtor))->cash >= ev->I32At(loan::kRepayment) &&
           SenderActsFor(state, slot, static_cast<uint32_t>(c.debtor));
}

void RunSettleLoan(CGameState& state, const cmd::SettleLoan& c) {
    SettleLoanEarly(state, static_cast<uint16_t>(c.loan), static_cast<uint16_t>(c.debtor));
}

// 43: the trade pays the game's own price, not the one the sender saw.
bool CheckTradeShares(const CGameState& state, const cmd::TradeShares& c, int32_t slot) {
    const uint8_t company = c.company, count = c.count;
    const uint8_t seller = c.seller, buyer = c.buyer;
    if (!IsMerchant(state, company) || count == 0 || c.price < 0) return false;
    // One side is a merchant, the other the market.
    if (buyer != kShareMarket)
        return seller == kShareMarket && IsMerchant(state, buyer) && SenderActsFor(state, slot, buyer);
    return IsMerchant(state, seller) && SenderActsFor(state, slot, seller);
}

void RunTradeShares(CGameState& state, const cmd::TradeShares& c) {
    ShareTrade t;
    t.company = c.company;
    t.count = c.count;
    t.seller = c.seller;
    t.buyer = c.buyer;
    TradeShares(state, t);
}

const CEvent* AuctionEvent(const CGameState& state, int64_t index) {
    if (index < 0 || index >= state.events.Capacity()) return nullptr;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    return ev && (ev->type == EREIGNIS_VERSTEIGERUNG || ev->type == EREIGNIS_HAUS_VERSTEIGERUNG) ? ev : nullptr;
}

// 51.
bool CheckBid(const CGameState& state, const cmd::BidAtAuction& c, int32_t slot) {
    const CEvent* ev = AuctionEvent(state, c.auction);
    if (!ev || !IsMerchant(state, c.bidder) || !SenderActsFor(state, slot, static_cast<uint32_t>(c.bidder)))
        return false;
    const uint8_t stage = ev->U8At(F::kStage);
    return stage >= 4 && stage <= 6 && ev->U8At(F::kBidder) != c.bidder && c.bid > ev->U16At(F::kPrice) &&
           c.bid <= F::kPriceCap && state.world.GetMerchant(static_cast<uint16_t>(c.bidder))->cash >= c.bid;
}

void RunBid(CGameState& state, const cmd::BidAtAuction& c) {
    state.events.BidAtAuction(static_cast<uint16_t>(c.auction), static_cast<uint8_t>(c.bidder), c.bid);
}

// 52.
bool CheckJoinAuction(const CGameState& state, const cmd::JoinAuction& c, int32_t slot) {
    return AuctionEvent(state, c.auction) && IsMerchant(state, c.merchant) &&
           HumanVoterBit(state.world, static_cast<uint32_t>(c.merchant)) != 0 &&
           SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant));
}

void RunJoinAuction(CGameState& state, const cmd::JoinAuction& c) {
    CEvent& ev = *state.events.GetEvent(static_cast<uint32_t>(c.auction));
    const uint8_t bit = HumanVoterBit(state.world, static_cast<uint32_t>(c.merchant));
    const uint8_t was = ev.U8At(F::kInterested);
    ev.SetU8At(F::kInterested, static_cast<uint8_t>(c.joins != 0 ? was | bit : was & ~bit));
}

// 53.
bool CheckHotseatBid(const CGameState& state, const cmd::PlaceHotseatBid& c, int32_t slot) {
    return c.limit >= 0 && AuctionEvent(state, c.auction) && IsMerchant(state, c.bidder) &&
           SenderActsFor(state, slot, c.bidder);
}

void RunHotseatBid(CGameState& state, const cmd::PlaceHotseatBid& c) {
    const uint16_t auction = c.auction;
    const uint8_t bidder = c.bidder;
    const uint16_t article = c.article;
    const uint8_t town = state.events.GetEvent(auction)->U8At(F::kTown);
    uint32_t limit = 0;
    const uint16_t standing = FindHotseatBid(state, town, bidder, article, limit);
    CEvent* bid = standing != kNoEvent ? state.events.GetEvent(standing) : state.events.Schedule(state.world.tick + 1);
    if (!bid) return;
    bid->SetU32At(8, static_cast<uint32_t>(c.limit) & 0x7FFFFFFFu);
    if (standing != kNoEvent) return;
    bid->type = EREIGNIS_HOTSEATGEBOT;
    bid->SetU16At(12, auction);
    bid->SetU16At(14, article);
    bid->SetU8At(16, bidder);
    bid->SetU8At(17, town);
}

// 54.
bool CheckAuctionShip(const CGameState& state, const cmd::AuctionShip& c, int32_t slot) {
    const CShip* ship = UsedShip(state, c.ship);
    if (!ship || ship->convoy != kNoIndex || ship->state > kShipEntering || !IsTown(state, ship->town) ||
        !IsMerchant(state, ship->owner) || !SenderActsFor(state, slot, ship->owner))
        return false;
    return (state.world.GetMerchant(ship->owner)->guildMask >> (ship->town & 31)) & 1u;
}

void RunAuctionShip(CGameState& state, const cmd::AuctionShip& c) {
    OfferShipForAuction(state, static_cast<uint16_t>(c.ship));
}

// 56, from the host: the auction's tick, at least 40 days ahead and not
// beyond the plan's two years.
constexpr uint32_t kAuctionNotice = 40 * kTicksPerDay;
constexpr uint32_t kAuctionPlanHorizon = 2 * kTicksPerYear;

bool CheckScheduleAuction(const CGameState& state, const cmd::ScheduleAuction& c, int32_t) {
    const int64_t now = state.world.tick;
    return IsTown(state, c.town) && c.tick >= now + kAuctionNotice && c.tick <= now + kAuctionPlanHorizon;
}

void RunScheduleAuction(CGameState& state, const cmd::ScheduleAuction& c) {
    CEvent* ev = state.events.Schedule(static_cast<uint32_t>(c.tick));
    if (!ev) return;
    ev->type = EREIGNIS_VERSTEIGERUNG;
    ev->params.fill(0);
    ev->SetU8At(F::kStage, 0);
    ev->SetU8At(F::kTown, static_cast<uint8_t>(c.town % state.world.GetTownCount()));
    ev->SetU8At(F::kBidder, F::kNoBidder);
}

// 58: a convoy is one command per good, all in one block; only the first
// carries the cost. The cost must be a whole number of carts (one to ten,
// enough for that command's own goods) at the escort's rate, within the
// merchant's cash. The others carry no cost: they ride on the carts the
// series paid for this tick, so their goods with the wagons already loaded
// this tick on the same road must fit those carts.
bool WagonLoadedThisTick(const CEvent& e, uint32_t now) {
    const uint8_t stage = e.U8At(wagon::kStage);
    return (stage == wagon::kLoading && e.dueTick == now) ||
           (stage == wagon::kAtGate && e.U8At(wagon::kCountdown) == 0 && e.dueTick == now + 1);
}

bool SeriesHasRoom(const CGameState& state, uint8_t from, uint8_t to, uint8_t merchant, int32_t barrels) {
    int64_t paid = 0, loaded = barrels;
    const uint32_t now = state.world.tick;
    state.events.WalkPending([&](uint16_t, const CEvent& e) {
        if (e.type != EREIGNIS_GEBURTSTAG || e.U8At(wagon::kOwner) != merchant || e.U8At(wagon::kOrigin) != from ||
            e.U8At(wagon::kDestination) != to || !WagonLoadedThisTick(e, now))
            return false;
        const uint8_t escort = e.U8At(wagon::kEscort);
        if (escort < landconvoy::kEscortLevels)
            paid += e.U16At(wagon::kCost) / landconvoy::kCartRates[escort] * landconvoy::kBarrelsPerCart;
        loaded += landconvoy::Barrels(e.U8At(wagon::kGood), e.U16At(wagon::kAmount));
        return false;
    });
    return loaded <= paid;
}

bool CheckSendLandConvoy(const CGameState& state, const cmd::SendLandConvoy& c, int32_t slot) {
    const uint8_t from = c.from, to = c.to, merchant = c.merchant;
    const uint16_t amount = c.amount, cost = c.cost;
    const uint8_t good = c.good, escort = c.escort;
    if (!IsTown(state, from) || !IsTown(state, to) || !IsMerchant(state, merchant) ||
        !SenderActsFor(state, slot, merchant) || amount == 0 ||
        state.world.FindKontor(merchant, from) == nullptr || !IsValidGood(good) || escort >= landconvoy::kEscortLevels)
        return false;
    const int32_t barrels = landconvoy::Barrels(good, amount);
    if (barrels > landconvoy::kMostBarrels) return false;
    if (cost == 0) return SeriesHasRoom(state, from, to, merchant, barrels);
    const int32_t rate = landconvoy::kCartRates[escort];
    const int32_t carts = cost / rate;
    return cost % rate == 0 && carts >= std::max<int32_t>(1, landconvoy::CartsFor(barrels)) &&
           carts <= landconvoy::kMostCarts && cost <= state.world.GetMerchant(merchant)->cash;
}

void RunSendLandConvoy(CGameState& state, const cmd::SendLandConvoy& c) { SendLandConvoy(state, c); }

// 60.
bool CheckAuctionBuilding(const CGameState& state, const cmd::AuctionBuilding& c, int32_t slot) {
    const uint8_t town = c.town;
    const uint16_t item = c.building;
    if (!IsTown(state, town)) return false;
    const CTownBuilding* b = state.world.GetTown(town)->GetBuilding(item);
    if (!b || b->kind == kKindFree || !IsMerchant(state, b->owner) || !SenderActsFor(state, slot, b->owner))
        return false;
    return ((state.world.GetMerchant(b->owner)->guildMask >> (town & 31)) & 1u) &&
           !BuildingInHouseAuction(state, town, item);
}

void RunAuctionBuilding(CGameState& state, const cmd::AuctionBuilding& c) {
    OfferHouseForAuction(state, c.town, c.building);
}

constexpr CommandEntry kBankCommands[] = {
    Handles<cmd::GrantLoan, CheckGrantLoan, RunGrantLoan>(),
    Handles<cmd::SettleLoan, CheckSettleLoan, RunSettleLoan>(),
    Handles<cmd::TradeShares, CheckTradeShares, RunTradeShares>(),
    Handles<cmd::BidAtAuction, CheckBid, RunBid>(),
    Handles<cmd::JoinAuction, CheckJoinAuction, RunJoinAuction>(),
    Handles<cmd::PlaceHotseatBid, CheckHotseatBid, RunHotseatBid>(),
    Handles<cmd::AuctionShip, CheckAuctionShip, RunAuctionShip>(),
    Handles<cmd::ScheduleAuction, CheckScheduleAuction, RunScheduleAuction>(CommandOrigin::Host),
    Handles<cmd::SendLandConvoy, CheckSendLandConvoy, RunSendLandConvoy>(),
    Handles<cmd::AuctionBuilding, CheckAuctionBuilding, RunAuctionBuilding>(),
};

} // namespace

void RegisterBankCommands(CCommandTable& table) { table.Register(kBankCommands); }

cmd::GrantLoan cmd::GrantLoan::Of(const LoanRecord& r) {
    return {static_cast<int32_t>(r.total), r.rate, r.rankOrRisk, r.firstName, r.familyName, r.amount, r.weeks,
            r.defaultMark, r.lender, r.borrower, r.town, r.slotCode};
}

cmd::TradeShares cmd::TradeShares::Of(const ShareTrade& lot) {
    return {lot.company, lot.count, lot.seller, lot.buyer, static_cast<int32_t>(lot.price), lot.stake};
}

} // namespace velmora
