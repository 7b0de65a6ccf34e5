// The commands by which goods change hands between a town's market, a
// merchant's ships and his trading office in that town: selling and buying
// with one ship (1, 2) or with a merchant's ships in a convoy (25, 26), and
// moving goods between ships and the office (8, 27).
//
// Each command's check asks for the sender, every index and the amount; a
// refused command changes nothing, alike on every machine. Amounts within
// reason are clamped to cargo, stock, room and cash, never refused.
#include <algorithm>

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/MarketCommands.h"
#include "sim/GameState.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// Cuts an amount down to whole trade units of the good and turns a negative one into 0: with a
// unit of 10, 27 becomes 20 and 9 becomes 0. The 64-bit parameter lets a caller pass a product
// that would not fit in 32 bits.
int32_t RoundToUnit(int64_t amount, int good) {
    const int32_t unit = GoodTradeUnit(good);
    return static_cast<int32_t>(std::max<int64_t>(amount, 0) / unit * unit);
}

// One bit per town; the mask by 31 keeps the shift below 32. A null merchant counts as not
// boycotted, so callers that need an owner must test for one themselves.
bool Boycotted(const CMerchant* m, uint32_t town) { return m && ((m->banMask >> (town & 31)) & 1u); }

// Null covers a bad index, an unused record and a ship off the quay alike. The comparison relies
// on the ship states being ordered, with those at the quay below kFirstShipStateOffQuay.
const CShip* ShipInPort(const CGameState& state, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    return s && s->IsUsed() && s->state < kFirstShipStateOffQuay ? s : nullptr;
}

// The ships of a merchant in a convoy, in convoy order.
template <typename State, typename F>
void ForEachOwnShip(State& state, const CConvoy& c, uint32_t merchant, F fn) {
    // The callback returns true to go on and false to end the walk. Ships of other owners are
    // passed over without calling it, so they never end the walk early.
    state.ships.Ships().ForEachInChain(c.firstShip, &CShip::next, [&](uint16_t, auto& s) {
        return s.IsUsed() && s.owner == merchant && !fn(s) ? Walk::Stop : Walk::Next;
    });
}

// A merchant trades with a convoy only where he has a ship in it.
bool HasShipIn(const CGameState& state, const CConvoy& convoy, uint32_t merchant) {
    // The callback stops at the first own ship, as one is enough.
    bool found = false;
    ForEachOwnShip(state, convoy, merchant, [&](const CShip&) {
        found = true;
        return false;
    });
    return found;
}

// The ship of a trade with the town: in port in the given town.
template <class C> const CShip* TradingShip(const CGameState& state, const C& c) {
    // The ship's own town must equal the town in the command. The run functions look the town up
    // by the command's index without testing it again, so this comparison and the bound on the
    // town count must stay.
    const CShip* ship = ShipInPort(state, c.ship);
    const uint32_t town = c.town;
    return ship && town < state.world.GetTownCount() && ship->town == town ? ship : nullptr;
}

// 1: sell from a ship.
bool CheckSellFromShip(const CGameState& state, const cmd::SellFromShip& c, int32_t slot) {
    const CShip* ship = TradingShip(state, c);
    // A negative amount would turn a sale into a free purchase.
    if (!ship || !IsValidGood(c.good) || !SaneAmount(c.amount)) return false;
    // An owner that is no merchant gives a null here and is not held back by a boycott;
    // SellFromShip allows for that by testing the owner before it pays.
    return SenderActsFor(state, slot, ship->owner) && !Boycotted(state.world.GetMerchant(ship->owner), ship->town);
}

// The goods leave the ship first, then the revenue is worked out for what was really taken, and
// the town's stock grows last, so the price is asked before the sold goods are in the market.
void SellFromShip(CGameState& state, const cmd::SellFromShip& c) {
    const int good = c.good;
    const uint32_t town = c.town;
    int32_t amount = c.amount;
    CShip* ship = state.ships.GetShip(c.ship);
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    // A ship with 30 aboard asked for 50 sells 30 and is left with 0. A negative cargo sells
    // nothing and is set to 0.
    if (ship->cargo[good] < amount) {
        amount = std::max(ship->cargo[good], 0);
        ship->cargo[good] = 0;
    } else {
        ship->cargo[good] -= amount;
    }
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedCargo);
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, good, static_cast<int>(town), amount);
    if (owner) {
        owner->cash += revenue;
        owner->RecordSaleToTown(state.world, town, good, revenue, amount, false);
    }
    state.world.GetTown(town)->stock[good] += amount;
}

// 2: buy onto a ship; only a merchant buys.
bool CheckBuyToShip(const CGameState& state, const cmd::BuyToShip& c, int32_t slot) {
    const CShip* ship = TradingShip(state, c);
    if (!ship || !IsValidGood(c.good) || !SaneAmount(c.amount)) return false;
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    // The owner must exist, because BuyToShip reads his cash without a null test.
    return owner && SenderActsFor(state, slot, ship->owner) && !Boycotted(owner, ship->town);
}

// The amount is cut twice, first to room and stock, then to the owner's cash, and nothing is
// booked until both cuts are done. Cash, cargo, stock and the merchant's records then change by
// the same final amount and cost.
void BuyToShip(CGameState& state, const cmd::BuyToShip& c) {
    const int good = c.good;
    const uint32_t town = c.town;
    int32_t amount = c.amount;
    CShip* ship = state.ships.GetShip(c.ship);
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    CTown& t = *state.world.GetTown(town);
    // RecountCargo returns the room left in the ship, which can be negative.
    const int32_t available = std::min(ship->RecountCargo(), t.stock[good]);
    // Only a cut amount is rounded: with a unit of 10 and 47 available, a wish for 60 becomes 40,
    // while a wish for 25 stays 25.
    if (available < amount) {
        if (available < 0) return;
        amount = RoundToUnit(available, good);
    }
    int32_t cost = state.prices.GetPurchaseCost(state.world, good, static_cast<int>(town), amount);
    // Cost and amount are passed by pointer and change together, so the cost still belongs to the
    // amount bought.
    if (owner->cash < cost) state.prices.FitPurchaseToMoney(state.world, good, static_cast<int>(town), owner->cash, &cost, &amount);
    // Also ends the purchase when room or stock was less than one unit and the rounding left 0.
    if (amount <= 0) return;
    owner->cash -= cost;
    ship->AddCargo(state.ships, good, amount, cost);
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedCargo);
    t.stock[good] -= amount;
    owner->RecordPurchaseFromTown(state.world, town, good, cost, amount, false);
}

// 8: goods between a ship and the owner's office in its town; the amount's
// sign is not read.
bool CheckTransferOfficeGoods(const CGameState& state, const cmd::TransferOfficeGoods& c, int32_t slot) {
    const CShip* ship = ShipInPort(state, c.ship);
    // The owner is checked against the merchant count before he is used to look for an office. The
    // command's own merchant field plays no part.
    if (!ship || !IsValidGood(c.good) || ship->owner >= state.world.GetMerchantCount()) return false;
    if (!SaneMagnitude(c.amount)) return false;
    // Without an office in the town nothing moves.
    return SenderActsFor(state, slot, ship->owner) && state.world.FindKontor(ship->owner, ship->town);
}

// No money moves here; the goods take their average price along to the other side. The office is
// used without a null test because the check has already found one for this owner and town.
void TransferOfficeGoods(CGameState& state, const cmd::TransferOfficeGoods& c) {
    const int good = c.good;
    const bool toShip = c.toShip != 0;
    CShip* ship = state.ships.GetShip(c.ship);
    CKontor* office = state.world.FindKontor(ship->owner, ship->town, false);
    // Widened before the negation, since the lowest 32-bit value has no positive counterpart.
    int64_t amount = c.amount < 0 ? -int64_t(c.amount) : c.amount;
    if (toShip) {
        // The smallest of wish, room and stock moves, not rounded to trade units: 100 asked with
        // room for 60 and 45 in stock moves 45.
        amount = std::min<int64_t>({amount, std::max(ship->RecountCargo(), 0), std::max(office->stock[good], 0)});
        ship->AddCargoAtPrice(state.ships, good, static_cast<int32_t>(amount), office->avgPrice[good]);
        office->stock[good] -= static_cast<int32_t>(amount);
    } else {
        // Towards the office only the ship's cargo limits the amount.
        amount = std::min<int64_t>(amount, std::max(ship->cargo[good], 0));
        ship->cargo[good] -= static_cast<int32_t>(amount);
        office->AddGoods(good, static_cast<int32_t>(amount), ship->avgPrice[good]);
    }
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedCargo);
}

// The indices of a convoy command resolved once for the run functions. The pointers are borrowed
// from the game state and serve only while the command runs.
struct ConvoyTrade {
    CConvoy* convoy;
    CMerchant* merchant;
    uint32_t merchantIndex;
    uint32_t town;
    int good;
};

// The checks shared by 25 and 26.
template <class C> bool CheckConvoyTrade(const CGameState& state, const C& c, int32_t slot) {
    // Proves all that ConvoyTradeOf later takes for granted: a used convoy, an existing merchant,
    // a valid good and a town that is the convoy's own.
    const CConvoy* convoy = state.ships.GetConvoy(c.convoy);
    const uint32_t merchant = c.merchant;
    const uint32_t town = c.town;
    if (!convoy || !convoy->IsUsed() || !state.world.GetMerchant(static_cast<uint16_t>(merchant))) return false;
    if (!IsValidGood(c.good) || town >= state.world.GetTownCount() || convoy->town != town) return false;
    return SenderActsFor(state, slot, merchant) && SaneAmount(c.amount) && HasShipIn(state, *convoy, merchant);
}

// Resolves without testing anything, so it may be called only after CheckConvoyTrade has accepted
// the command.
template <class C> ConvoyTrade ConvoyTradeOf(CGameState& state, const C& c) {
    ConvoyTrade x;
    x.good = c.good;
    x.convoy = state.ships.GetConvoy(c.convoy);
    x.merchantIndex = c.merchant;
    x.town = c.town;
    x.merchant = state.world.GetMerchant(static_cast<uint16_t>(x.merchantIndex));
    return x;
}

// 25: sell from a convoy.
void ConvoySell(CGameState& state, const cmd::ConvoyTradeSell& c) {
    const ConvoyTrade x = ConvoyTradeOf(state, c);
    int32_t remainder = c.amount;
    int32_t sum = 0;
    // Empties the ships in convoy order until the amount is met: 50 asked of ships holding 20, 0
    // and 40 takes 20, 0 and 30.
    ForEachOwnShip(state, *x.convoy, x.merchantIndex, [&](CShip& s) {
        if (remainder <= 0) return false;
        const int32_t part = std::min(remainder, std::max(s.cargo[x.good], 0));
        s.cargo[x.good] -= part;
        sum += part;
        remainder -= part;
        s.RecountCargo();
        s.SetChangedFlags(state.ships, kShipChangedCargo);
        return true;
    });
    // The whole sum is priced in one call after the walk, not ship by ship.
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, x.good, static_cast<int>(x.town), sum);
    x.merchant->RecordSaleToTown(state.world, x.town, x.good, revenue, sum, false);
    x.merchant->cash += revenue;
    state.world.GetTown(x.town)->stock[x.good] += sum;
    x.convoy->changeFlags |= kShipChangedCargo;
}

// 26: buy onto a convoy; the buying stops at the ship where the money ran out.
bool CheckConvoyBuy(const CGameState& state, const cmd::ConvoyTradeBuy& c, int32_t slot) {
    // The shared check comes first, as it proves that the merchant read here exists.
    return CheckConvoyTrade(state, c, slot) && state.world.GetMerchant(c.merchant)->cash >= 1;
}

// Walks the convoy twice: once to add up the room, then to buy ship by ship. Each ship's purchase
// is booked before the next is priced, so later ships are quoted against the reduced stock and
// cash.
void ConvoyBuy(CGameState& state, const cmd::ConvoyTradeBuy& c) {
    const ConvoyTrade x = ConvoyTradeOf(state, c);
    CTown& t = *state.world.GetTown(x.town);
    int64_t room = 0;
    ForEachOwnShip(state, *x.convoy, x.merchantIndex, [&](CShip& s) {
        room += std::max(s.RecountCargo(), 0);
        return true;
    });
    // The room was summed in 64 bits; after this minimum the result fits in 32 bits again.
    int32_t remainder = static_cast<int32_t>(std::min<int64_t>({c.amount, room, std::max(t.stock[x.good], 0)}));
    bool walking = true;
    ForEachOwnShip(state, *x.convoy, x.merchantIndex, [&](CShip& s) {
        if (!walking || remainder <= 0) return false;
        int32_t part = std::max(s.RecountCargo(), 0);
        // The rest fits in this ship, so it is the last. With a unit of 10, 40 wanted and rooms of
        // 25 and 30, the first ship buys 20 and the second the other 20.
        if (remainder < part) {
            part = remainder;
            walking = false;
        }
        if (part > 0) {
            int32_t cost = state.prices.GetPurchaseCost(state.world, x.good, static_cast<int>(x.town), part);
            // Scales the part by cash over cost: 500 cash against a cost of 800 for 100 gives 62,
            // rounded to 60 at a unit of 10, and is priced again. As the cost exceeds the cash,
            // each pass makes the part smaller, so the loop ends at the latest at 0.
            while (cost > x.merchant->cash && part > 0) {
                part = RoundToUnit(int64_t(x.merchant->cash) * part / cost, x.good);
                cost = state.prices.GetPurchaseCost(state.world, x.good, static_cast<int>(x.town), part);
                walking = false;
            }
        }
        // A part limited by room or remainder has not been rounded yet, so the cost is asked once
        // more for the final part.
        part = RoundToUnit(part, x.good);
        const int32_t cost = state.prices.GetPurchaseCost(state.world, x.good, static_cast<int>(x.town), part);
        if (part > 0) {
            x.merchant->RecordPurchaseFromTown(state.world, x.town, x.good, cost, part, false);
            x.merchant->cash -= cost;
            t.stock[x.good] -= part;
            s.AddCargo(state.ships, x.good, part, cost);
            s.RecountCargo();
            x.convoy->changeFlags |= kShipChangedCargo;
            remainder -= part;
        }
        return walking;
    });
}

// 27: goods between a convoy and the merchant's office in its town; the
// amount's sign is not read.
bool CheckTransferConvoyGoods(const CGameState& state, const cmd::TransferConvoyGoods& c, int32_t slot) {
    // The command names no town; the office is looked for in the convoy's town.
    const CConvoy* convoy = state.ships.GetConvoy(c.convoy);
    const uint32_t merchant = c.merchant;
    if (!convoy || !convoy->IsUsed() || !IsValidGood(c.good) || merchant >= state.world.GetMerchantCount())
        return false;
    return SenderActsFor(state, slot, merchant) && SaneMagnitude(c.amount) && HasShipIn(state, *convoy, merchant) &&
           state.world.FindKontor(static_cast<uint16_t>(merchant), convoy->town);
}

void TransferConvoyGoods(CGameState& state, const cmd::TransferConvoyGoods& c) {
    CConvoy* convoy = state.ships.GetConvoy(c.convoy);
    const int good = c.good;
    const uint32_t merchant = c.merchant;
    const bool toShips = c.toShips != 0;
    CKontor* office = state.world.FindKontor(static_cast<uint16_t>(merchant), convoy->town, false);
    int64_t amount = c.amount < 0 ? -int64_t(c.amount) : c.amount;
    if (!toShips) {
        int64_t remainder = amount;
        // Each ship's goods enter the office at that ship's own average price, and the walk ends
        // once the amount is met.
        ForEachOwnShip(state, *convoy, merchant, [&](CShip& s) {
            if (remainder <= 0) return false;
            const int32_t part = static_cast<int32_t>(std::min<int64_t>(remainder, std::max(s.cargo[good], 0)));
            s.cargo[good] -= part;
            office->AddGoods(good, part, s.avgPrice[good]);
            remainder -= part;
            s.RecountCargo();
            s.SetChangedFlags(state.ships, kShipChangedCargo);
            return remainder > 0;
        });
        return;
    }
    if (office->stock[good] <= 0) return;
    int64_t remainder = std::min<int64_t>(amount, office->stock[good]);
    const int32_t unit = GoodTradeUnit(good);
    ForEachOwnShip(state, *convoy, merchant, [&](CShip& s) {
        if (remainder <= 0) return false;
        const int32_t room = std::max(s.RecountCargo(), 0);
        // A ship without room for one whole unit is skipped, and the walk goes on to the next.
        if (room < unit) return true;
        int32_t part;
        bool last = false;
        // The last ship takes the rest unrounded, the others whole units: with a unit of 10, 25 to
        // load and rooms of 17 and 30, the first takes 10 and the second 15.
        if (room >= remainder) {
            part = static_cast<int32_t>(remainder);
            last = true;
        } else {
            part = RoundToUnit(room, good);
        }
        s.AddCargoAtPrice(state.ships, good, part, office->avgPrice[good]);
        office->stock[good] -= part;
        remainder -= part;
        s.RecountCargo();
        s.SetChangedFlags(state.ships, kShipChangedCargo);
        return !last;
    });
}

// Ties each command to its check and its run function, which relies on what that check proved.
// Selling from a convoy uses the shared check directly; buying adds the test for cash.
constexpr CommandEntry kMarketCommands[] = {
    Handles<cmd::SellFromShip, CheckSellFromShip, SellFromShip>(),
    Handles<cmd::BuyToShip, CheckBuyToShip, BuyToShip>(),
    Handles<cmd::TransferOfficeGoods, CheckTransferOfficeGoods, TransferOfficeGoods>(),
    Handles<cmd::ConvoyTradeSell, CheckConvoyTrade<cmd::ConvoyTradeSell>, ConvoySell>(),
    Handles<cmd::ConvoyTradeBuy, CheckConvoyBuy, ConvoyBuy>(),
    Handles<cmd::TransferConvoyGoods, CheckTransferConvoyGoods, TransferConvoyGoods>(),
};

} // namespace

void RegisterMarketCommands(CCommandTable& table) { table.Register(kMarketCommands); }

} // namespace velmora
