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

using Cmd = CGameCommand;
using F = AuctionField;

// A party of a loan: a merchant of the game, or nobody.
bool IsLoanParty(const CGameState& state, uint8_t byte) { return byte == loan::kNobody || IsMerchant(state, byte); }

// The terms a 41 of the bank's two forms stands for, worked out here from
// the town the same way the bank's window works them out: the town lender's
// offer in slot 0..2 for the debtor, or a citizen's request in slot 3..5 at
// the interest level of the low nibble with the lender paying. Only the
// parties, the town and that byte come from the packet; every other byte of
// it changes nothing. False when the town has no such offer or request.
bool BankFormTerms(const CGameState& state, const Cmd& cmd, LoanRecord& out, CRand& rand) {
    const uint8_t lender = Cmd::Byte(cmd.a4, 0), debtor = Cmd::Byte(cmd.a4, 1);
    const uint8_t code = Cmd::Byte(cmd.a4, 3);
    const CTown* town = IsTown(state, Cmd::Byte(cmd.a4, 2)) ? state.world.GetTown(Cmd::Byte(cmd.a4, 2)) : nullptr;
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
bool IsBankForm(const CGameState& state, const Cmd& cmd) {
    const uint8_t lender = Cmd::Byte(cmd.a4, 0), debtor = Cmd::Byte(cmd.a4, 1);
    if (lender != loan::kNobody) return debtor == loan::kNobody;
    return IsMerchant(state, debtor) && state.world.GetMerchant(debtor)->IsHuman();
}

// The command 41 the game executes for recomputed terms.
Cmd GrantCommandOf(const LoanRecord& r) {
    return Cmd(kGrantLoan, static_cast<int32_t>(r.total), Cmd::Pack8(r.rate, r.rankOrRisk, r.firstName, r.familyName),
               Cmd::Pack8(static_cast<uint8_t>(r.amount), static_cast<uint8_t>(r.amount >> 8), r.weeks, r.defaultMark),
               Cmd::Pack8(r.lender, r.borrower, r.town, r.slotCode));
}

// 41: a1 repayment; a2 kept terms; a3 sum, weeks, default mark; a4 lender,
// debtor, town, offer slot and interest class.
bool CheckGrantLoan(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t lender = Cmd::Byte(cmd.a4, 0), debtor = Cmd::Byte(cmd.a4, 1);
    if (!IsTown(state, Cmd::Byte(cmd.a4, 2)) || cmd.a1 < 0 || cmd.a1 > kMaxCommandAmount ||
        !IsLoanParty(state, lender) || !IsLoanParty(state, debtor) || lender == debtor)
        return false;
    if (IsBankForm(state, cmd)) {
        const uint8_t acting = lender == loan::kNobody ? debtor : lender;
        LoanRecord terms;
        CRand priceOnly;
        if (!SenderActsFor(state, slot, acting) || !BankFormTerms(state, cmd, terms, priceOnly)) return false;
        return lender == loan::kNobody || state.world.GetMerchant(lender)->cash >= terms.amount;
    }
    // The computer merchants' own loans from the town's lender, and loans
    // between merchants, come only from the host's actors.
    if (slot != kHostSlot) return false;
    return lender == loan::kNobody || state.world.GetMerchant(lender)->cash >= Cmd::Lo(cmd.a3);
}

void RunGrantLoan(CGameState& state, const Cmd& cmd) {
    if (!IsBankForm(state, cmd)) {
        GrantLoan(state, cmd);
        return;
    }
    // The game's own terms; the chance that a citizen defaults is drawn
    // here, from the game's generator, alike on every machine.
    LoanRecord terms;
    if (BankFormTerms(state, cmd, terms, state.rand)) GrantLoan(state, GrantCommandOf(terms));
}


// 42: a1 the debtor, a2 the loan event.
bool CheckSettleLoan(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (!IsMerchant(state, cmd.a1) || cmd.a2 < 0 || cmd.a2 >= state.events.Capacity()) return false;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(cmd.a2));
    return ev && ev->type == EREIGNIS_KREDITE && ev->U8At(loan::kDebtor) == cmd.a1 &&
           ev->I32At(loan::kRepayment) >= 0 && SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1));
}

void RunSettleLoan(CGameState& state, const Cmd& cmd) {
    SettleLoanEarly(state, static_cast<uint16_t>(cmd.a2), static_cast<uint16_t>(cmd.a1));
}

// 43: a1 company, count, seller, buyer; a2 the price the sender saw (the
// trade pays the game's own).
bool CheckTradeShares(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t company = Cmd::Byte(cmd.a1, 0), count = Cmd::Byte(cmd.a1, 1);
    const uint8_t seller = Cmd::Byte(cmd.a1, 2), buyer = Cmd::Byte(cmd.a1, 3);
    if (!IsMerchant(state, company) || count == 0 || cmd.a2 < 0) return false;
    // One side is a merchant, the other the market.
    if (buyer != kShareMarket)
        return seller == kShareMarket && IsMerchant(state, buyer) && SenderActsFor(state, slot, buyer);
    return IsMerchant(state, seller) && SenderActsFor(state, slot, seller);
}

void RunTradeShares(CGameState& state, const Cmd& cmd) {
    ShareTrade t;
    t.company = Cmd::Byte(cmd.a1, 0);
    t.count = Cmd::Byte(cmd.a1, 1);
    t.seller = Cmd::Byte(cmd.a1, 2);
    t.buyer = Cmd::Byte(cmd.a1, 3);
    TradeShares(state, t);
}

const CEvent* AuctionEvent(const CGameState& state, int64_t index) {
    if (index < 0 || index >= state.events.Capacity()) return nullptr;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    return ev && (ev->type == EREIGNIS_VERSTEIGERUNG || ev->type == EREIGNIS_HAUS_VERSTEIGERUNG) ? ev : nullptr;
}

// 51: a1 the bidder, a2 the auction, a3 the bid.
bool CheckBid(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CEvent* ev = AuctionEvent(state, cmd.a2);
    if (!ev || !IsMerchant(state, cmd.a1) || !SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1))) return false;
    const uint8_t stage = ev->U8At(F::kStage);
    return stage >= 4 && stage <= 6 && ev->U8At(F::kBidder) != cmd.a1 && cmd.a3 > ev->U16At(F::kPrice) &&
           cmd.a3 <= F::kPriceCap && state.world.GetMerchant(static_cast<uint16_t>(cmd.a1))->cash >= cmd.a3;
}

void RunBid(CGameState& state, const Cmd& cmd) {
    state.events.BidAtAuction(static_cast<uint16_t>(cmd.a2), static_cast<uint8_t>(cmd.a1), cmd.a3);
}

// 52: a1 a human merchant, a2 the auction, a3 whether he takes part.
bool CheckJoinAuction(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return AuctionEvent(state, cmd.a2) && IsMerchant(state, cmd.a1) &&
           HumanVoterBit(state.world, static_cast<uint32_t>(cmd.a1)) != 0 &&
           SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1));
}

void RunJoinAuction(CGameState& state, const Cmd& cmd) {
    CEvent& ev = *state.events.GetEvent(static_cast<uint32_t>(cmd.a2));
    const uint8_t bit = HumanVoterBit(state.world, static_cast<uint32_t>(cmd.a1));
    const uint8_t was = ev.U8At(F::kInterested);
    ev.SetU8At(F::kInterested, static_cast<uint8_t>(cmd.a3 != 0 ? was | bit : was & ~bit));
}

// 53: a1 the bidder's limit, a2 (low half) the auction, a3 (low half) the
// article, a4 (byte 0) the bidder.
bool CheckHotseatBid(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t bidder = Cmd::Byte(cmd.a4, 0);
    return cmd.a1 >= 0 && AuctionEvent(state, Cmd::Lo(cmd.a2)) && IsMerchant(state, bidder) &&
           SenderActsFor(state, slot, bidder);
}

void RunHotseatBid(CGameState& state, const Cmd& cmd) {
    const uint16_t auction = Cmd::Lo(cmd.a2);
    const uint8_t bidder = Cmd::Byte(cmd.a4, 0);
    const uint16_t article = Cmd::Lo(cmd.a3);
    const uint8_t town = state.events.GetEvent(auction)->U8At(F::kTown);
    uint32_t limit = 0;
    const uint16_t standing = FindHotseatBid(state, town, bidder, article, limit);
    CEvent* bid = standing != kNoEvent ? state.events.GetEvent(standing) : state.events.Schedule(state.world.tick + 1);
    if (!bid) return;
    bid->SetU32At(8, static_cast<uint32_t>(cmd.a1) & 0x7FFFFFFFu);
    if (standing != kNoEvent) return;
    bid->type = EREIGNIS_HOTSEATGEBOT;
    bid->SetU16At(12, auction);
    bid->SetU16At(14, article);
    bid->SetU8At(16, bidder);
    bid->SetU8At(17, town);
}

// 54: a1 the ship.
bool CheckAuctionShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* ship = UsedShip(state, cmd.a1);
    if (!ship || ship->convoy != kNoIndex || ship->state > kShipEntering || !IsTown(state, ship->town) ||
        !IsMerchant(state, ship->owner) || !SenderActsFor(state, slot, ship->owner))
        return false;
    return (state.world.GetMerchant(ship->owner)->guildMask >> (ship->town & 31)) & 1u;
}

void RunAuctionShip(CGameState& state, const Cmd& cmd) { OfferShipForAuction(state, static_cast<uint16_t>(cmd.a1)); }

// 56, from the host: a1 the auction's tick, at least 40 days ahead and not
// beyond the plan's two years; a2 the town.
constexpr uint32_t kAuctionNotice = 40 * kTicksPerDay;
constexpr uint32_t kAuctionPlanHorizon = 2 * kTicksPerYear;

bool CheckScheduleAuction(const CGameState& state, const Cmd& cmd, int32_t) {
    const int64_t now = state.world.tick;
    return IsTown(state, cmd.a2) && cmd.a1 >= now + kAuctionNotice && cmd.a1 <= now + kAuctionPlanHorizon;
}

void RunScheduleAuction(CGameState& state, const Cmd& cmd) {
    CEvent* ev = state.events.Schedule(static_cast<uint32_t>(cmd.a1));
    if (!ev) return;
    ev->type = EREIGNIS_VERSTEIGERUNG;
    ev->params.fill(0);
    ev->SetU8At(F::kStage, 0);
    ev->SetU8At(F::kTown, static_cast<uint8_t>(cmd.a2 % state.world.GetTownCount()));
    ev->SetU8At(F::kBidder, F::kNoBidder);
}

// 58: a1 from, to, merchant, first of a series; a2 amount and cost; a3
// robbers' take, good, escort.
//
// A convoy is one command per good, all in one block; only the first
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

bool CheckSendLandConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t from = Cmd::Byte(cmd.a1, 0), to = Cmd::Byte(cmd.a1, 1), merchant = Cmd::Byte(cmd.a1, 2);
    const uint16_t amount = Cmd::Lo(cmd.a2), cost = Cmd::Hi(cmd.a2);
    const uint8_t good = Cmd::Byte(cmd.a3, 2), escort = Cmd::Byte(cmd.a3, 3);
    if (!IsTown(state, from) || !IsTown(state, to) || !IsMerchant(state, merchant) ||
        !SenderActsFor(state, slot, merchant) || amount == 0 || Cmd::Lo(cmd.a3) > amount ||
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

void RunSendLandConvoy(CGameState& state, const Cmd& cmd) { SendLandConvoy(state, cmd); }

// 60: a1 (byte 0) the town, a2 (low half) the building.
bool CheckAuctionBuilding(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t town = Cmd::Byte(cmd.a1, 0);
    const uint16_t item = Cmd::Lo(cmd.a2);
    if (!IsTown(state, town)) return false;
    const CTownBuilding* b = state.world.GetTown(town)->GetBuilding(item);
    if (!b || b->kind == kKindFree || !IsMerchant(state, b->owner) || !SenderActsFor(state, slot, b->owner))
        return false;
    return ((state.world.GetMerchant(b->owner)->guildMask >> (town & 31)) & 1u) &&
           !BuildingInHouseAuction(state, town, item);
}

void RunAuctionBuilding(CGameState& state, const Cmd& cmd) {
    OfferHouseForAuction(state, Cmd::Byte(cmd.a1, 0), Cmd::Lo(cmd.a2));
}

constexpr CommandEntry kBankCommands[] = {
    {kGrantLoan, CommandOrigin::Player, CheckGrantLoan, RunGrantLoan},
    {kSettleLoan, CommandOrigin::Player, CheckSettleLoan, RunSettleLoan},
    {kTradeShares, CommandOrigin::Player, CheckTradeShares, RunTradeShares},
    {kBidAtAuction, CommandOrigin::Player, CheckBid, RunBid},
    {kJoinAuction, CommandOrigin::Player, CheckJoinAuction, RunJoinAuction},
    {kPlaceHotseatBid, CommandOrigin::Player, CheckHotseatBid, RunHotseatBid},
    {kAuctionShip, CommandOrigin::Player, CheckAuctionShip, RunAuctionShip},
    {kScheduleAuction, CommandOrigin::Host, CheckScheduleAuction, RunScheduleAuction},
    {kSendLandConvoy, CommandOrigin::Player, CheckSendLandConvoy, RunSendLandConvoy},
    {kAuctionBuilding, CommandOrigin::Player, CheckAuctionBuilding, RunAuctionBuilding},
};

} // namespace

void RegisterBankCommands(CCommandTable& table) { table.Register(kBankCommands); }

} // namespace velmora
