// The commands by which goods change hands between a town's market, a
// merchant's ships and his trading office in that town: selling and buying
// with one ship (1, 2) or with a merchant's ships in a convoy (25, 26), and
// moving goods between ships and the office (8, 27).
//
// Each handler checks the sender, every index and the amount first; a failed
// check changes nothing, alike on every machine. Amounts are clamped to
// cargo, stock, room and cash, never refused.
#include <algorithm>

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// Ships in these states lie in a harbour.
constexpr uint16_t kFirstStateAway = 4;

using Cmd = CGameCommand;

int32_t RoundToUnit(int64_t amount, int good) {
    const int32_t unit = GoodTradeUnit(good);
    return static_cast<int32_t>(std::max<int64_t>(amount, 0) / unit * unit);
}

bool Boycotted(const CMerchant* m, uint32_t town) { return m && ((m->banMask >> (town & 31)) & 1u); }

CShip* ShipInPort(CGameState& state, uint16_t ship) {
    CShip* s = state.ships.GetShip(ship);
    return s && s->IsUsed() && s->state < kFirstStateAway ? s : nullptr;
}

// The ships of a merchant in a convoy, in convoy order.
template <typename F>
void ForEachOwnShip(CGameState& state, const CConvoy& c, uint32_t merchant, F fn) {
    size_t steps = 0;
    for (uint16_t i = c.firstShip; i < state.ships.ShipCount() && steps++ <= state.ships.ShipCount();) {
        CShip& s = *state.ships.GetShip(i);
        const uint16_t next = s.next;
        if (s.IsUsed() && s.owner == merchant && !fn(s)) return;
        i = next;
    }
}

// 1: sell from a ship.
void OnSellFromShip(CGameState& state, Cmd& cmd) {
    const int good = Cmd::Lo(cmd.a2);
    const uint16_t shipIndex = Cmd::Hi(cmd.a2);
    const uint32_t town = Cmd::Hi(cmd.a3);
    int32_t amount = cmd.a1;
    CShip* ship = ShipInPort(state, shipIndex);
    // The ship must lie in the town it sells to, and a negative amount would
    // turn a sale into a free purchase.
    if (!ship || !IsValidGood(good) || town >= state.world.GetTownCount() || ship->town != town || amount <= 0) return;
    if (!SenderActsFor(state, cmd, ship->owner)) return;
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (Boycotted(owner, town)) return;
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

// 2: buy onto a ship.
void OnBuyToShip(CGameState& state, Cmd& cmd) {
    const int good = Cmd::Lo(cmd.a2);
    const uint16_t shipIndex = Cmd::Hi(cmd.a2);
    const uint32_t town = Cmd::Hi(cmd.a3);
    int32_t amount = cmd.a1;
    CShip* ship = ShipInPort(state, shipIndex);
    if (!ship || !IsValidGood(good) || town >= state.world.GetTownCount() || ship->town != town || amount <= 0) return;
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (!owner || !SenderActsFor(state, cmd, ship->owner)) return;
    if (Boycotted(owner, town)) return;
    CTown& t = *state.world.GetTown(town);
    const int32_t available = std::min(ship->RecountCargo(), t.stock[good]);
    if (available < amount) {
        if (available < 0) return;
        amount = RoundToUnit(available, good);
    }
    int32_t cost = state.prices.GetPurchaseCost(state.world, good, static_cast<int>(town), amount);
    if (owner->cash < cost) state.prices.FitPurchaseToMoney(state.world, good, static_cast<int>(town), owner->cash, &cost, &amount);
    if (amount <= 0) return;
    owner->cash -= cost;
    ship->AddCargo(state.ships, good, amount, cost);
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedCargo);
    t.stock[good] -= amount;
    owner->RecordPurchaseFromTown(state.world, town, good, cost, amount, false);
}

// 8: goods between a ship and the owner's office in its town.
void OnTransferOfficeGoods(CGameState& state, Cmd& cmd) {
    const uint16_t shipIndex = Cmd::Lo(cmd.a2);
    const int good = Cmd::Hi(cmd.a2);
    const bool toShip = Cmd::Byte(cmd.a3, 2) != 0;
    CShip* ship = ShipInPort(state, shipIndex);
    if (!ship || !IsValidGood(good) || ship->owner >= state.world.GetMerchantCount()) return;
    if (!SenderActsFor(state, cmd, ship->owner)) return;
    CKontor* office = state.world.FindKontor(ship->owner, ship->town, false);
    if (!office) return;
    int64_t amount = cmd.a1 < 0 ? -int64_t(cmd.a1) : cmd.a1;
    if (toShip) {
        amount = std::min<int64_t>({amount, std::max(ship->RecountCargo(), 0), std::max(office->stock[good], 0)});
        ship->AddCargoAtPrice(state.ships, good, static_cast<int32_t>(amount), office->avgPrice[good]);
        office->stock[good] -= static_cast<int32_t>(amount);
    } else {
        amount = std::min<int64_t>(amount, std::max(ship->cargo[good], 0));
        ship->cargo[good] -= static_cast<int32_t>(amount);
        office->AddGoods(good, static_cast<int32_t>(amount), ship->avgPrice[good]);
    }
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedCargo);
}

struct ConvoyTrade {
    CConvoy* convoy;
    CMerchant* merchant;
    uint32_t merchantIndex;
    uint32_t town;
    int good;
};

// The checks shared by 25 and 26.
bool CheckConvoyTrade(CGameState& state, const Cmd& cmd, ConvoyTrade& out) {
    out.good = Cmd::Lo(cmd.a2);
    out.convoy = state.ships.GetConvoy(Cmd::Hi(cmd.a2));
    out.merchantIndex = Cmd::Lo(cmd.a3);
    out.town = Cmd::Hi(cmd.a3);
    out.merchant = state.world.GetMerchant(static_cast<uint16_t>(out.merchantIndex));
    if (!out.convoy || !out.convoy->IsUsed() || !out.merchant || !IsValidGood(out.good)) return false;
    if (out.town >= state.world.GetTownCount() || out.convoy->town != out.town) return false;
    return SenderActsFor(state, cmd, out.merchantIndex) && cmd.a1 > 0;
}

// 25: sell from a convoy.
void OnConvoySell(CGameState& state, Cmd& cmd) {
    ConvoyTrade x;
    if (!CheckConvoyTrade(state, cmd, x)) return;
    int32_t remainder = cmd.a1;
    int32_t sum = 0;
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
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, x.good, static_cast<int>(x.town), sum);
    x.merchant->RecordSaleToTown(state.world, x.town, x.good, revenue, sum, false);
    x.merchant->cash += revenue;
    state.world.GetTown(x.town)->stock[x.good] += sum;
    x.convoy->changeFlags |= kShipChangedCargo;
}

// 26: buy onto a convoy; the buying stops at the ship where the money ran out.
void OnConvoyBuy(CGameState& state, Cmd& cmd) {
    ConvoyTrade x;
    if (!CheckConvoyTrade(state, cmd, x) || x.merchant->cash < 1) return;
    CTown& t = *state.world.GetTown(x.town);
    int64_t room = 0;
    ForEachOwnShip(state, *x.convoy, x.merchantIndex, [&](CShip& s) {
        room += std::max(s.RecountCargo(), 0);
        return true;
    });
    int32_t remainder = static_cast<int32_t>(std::min<int64_t>({cmd.a1, room, std::max(t.stock[x.good], 0)}));
    bool walking = true;
    ForEachOwnShip(state, *x.convoy, x.merchantIndex, [&](CShip& s) {
        if (!walking || remainder <= 0) return false;
        int32_t part = std::max(s.RecountCargo(), 0);
        if (remainder < part) {
            part = remainder;
            walking = false;
        }
        if (part > 0) {
            int32_t cost = state.prices.GetPurchaseCost(state.world, x.good, static_cast<int>(x.town), part);
            while (cost > x.merchant->cash && part > 0) {
                part = RoundToUnit(int64_t(x.merchant->cash) * part / cost, x.good);
                cost = state.prices.GetPurchaseCost(state.world, x.good, static_cast<int>(x.town), part);
                walking = false;
            }
        }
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

// 27: goods between a convoy and the merchant's office in its town.
void OnTransferConvoyGoods(CGameState& state, Cmd& cmd) {
    CConvoy* convoy = state.ships.GetConvoy(Cmd::Lo(cmd.a2));
    const int good = Cmd::Hi(cmd.a2);
    const uint32_t merchant = Cmd::Lo(cmd.a3);
    const bool toShips = Cmd::Byte(cmd.a3, 2) != 0;
    if (!convoy || !convoy->IsUsed() || !IsValidGood(good) || merchant >= state.world.GetMerchantCount()) return;
    if (!SenderActsFor(state, cmd, merchant)) return;
    CKontor* office = state.world.FindKontor(static_cast<uint16_t>(merchant), convoy->town, false);
    if (!office) return;
    int64_t amount = cmd.a1 < 0 ? -int64_t(cmd.a1) : cmd.a1;
    if (!toShips) {
        int64_t remainder = amount;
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
        if (room < unit) return true;
        int32_t part;
        bool last = false;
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

} // namespace

void RegisterMarketCommands(CCommandTable& table) {
    table.Register(kSellFromShip, OnSellFromShip);
    table.Register(kBuyToShip, OnBuyToShip);
    table.Register(kTransferOfficeGoods, OnTransferOfficeGoods);
    table.Register(kConvoyTradeSell, OnConvoySell);
    table.Register(kConvoyTradeBuy, OnConvoyBuy);
    table.Register(kTransferConvoyGoods, OnTransferConvoyGoods);
}

} // namespace velmora
