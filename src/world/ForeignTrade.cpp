// A visit of an expedition convoy at a foreign place: its cargo sold, the
// owner's contract served or a new one offered, the ordered goods bought,
// and the report lines for the expedition's letter.

#include "world/ForeignPlace.h"

#include "common/Goods.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmora {

namespace {

// Goods change hands in whole barrels.
constexpr int32_t kForeignUnit = kBarrelUnits;

char UnitSignOf(int good) { return IsLoadGood(good) ? 'L' : 'B'; }
std::string_view UnitWordOf(int good) { return IsLoadGood(good) ? "fardo"_cp : "barril"_cp; }

// What one good came to over all ships and passes of a visit. The amount is in cargo units, not in
// barrels or loads; AppendTradeLine converts it.
struct TradeTotal {
    int32_t amount = 0;
    int32_t money = 0;
};

// "%u\B de <good> vendidos por %u\C (total: %u\C)".
void AppendTradeLine(std::string& out, int good, const TradeTotal& t, std::string_view verb) {
    // A rest below one trade unit is dropped. The return for zero units also keeps the average
    // below from dividing by zero.
    const int64_t units = t.amount / GoodTradeUnit(good);
    if (units <= 0) return;
    // Adding half the divisor rounds to the nearest coin: 500 for 3 units gives (500 + 1) / 3 =
    // 167.
    const int64_t average = (t.money + units / 2) / units;
    char line[200];
    std::snprintf(line, sizeof line, "%lld\\%c de %.*s %.*s por %lld\\C (total: %d\\C)\n",
                  static_cast<long long>(units), UnitSignOf(good), static_cast<int>(GoodName(good).size()),
                  GoodName(good).data(), static_cast<int>(verb.size()), verb.data(), static_cast<long long>(average),
                  t.money);
    out += line;
}

// Every loop over ships here goes through this filter, so a ship whose hull is 0 or less neither
// lends room nor trades.
template <typename Fn> void ForAfloat(ForeignVisit& v, Fn fn) {
    ForMembers(v.ships, v.convoy, [&](uint16_t, CShip& s) {
        if (s.hull > 0) fn(s);
    });
}

// The free room of the afloat ships in whole barrels.
int32_t FreeRoomOf(ForeignVisit& v) {
    int64_t room = 0;
    // Each ship is rounded down before the sum, because a barrel cannot be split between ships:
    // two ships with one and a half barrels free give two barrels, not three. A negative result of
    // RecountLoad counts as no room.
    ForAfloat(v, [&](CShip& s) { room += std::max(s.RecountLoad(), 0) / kForeignUnit * kForeignUnit; });
    return static_cast<int32_t>(std::min<int64_t>(room, INT32_MAX));
}

// Spreads bought goods over the ships by their free room; each ship pays its
// share of the cost, rounded up.
void SpreadOverShips(ForeignVisit& v, int good, int32_t amount, int32_t cost) {
    // Whatever finds no room is lost without a word, so callers must first limit the amount by
    // FreeRoomOf. The purse is not touched here; they charge it themselves.
    int32_t left = amount;
    ForAfloat(v, [&](CShip& s) {
        if (left <= 0) return;
        const int32_t room = std::max(s.RecountLoad(), 0) / kForeignUnit * kForeignUnit;
        const int32_t take = std::min(room, left);
        if (take <= 0) return;
        // A cost of 100 over three equal takes books 34 on each ship, 102 together, so the shares
        // may add up to more than the purse paid.
        const int32_t share = static_cast<int32_t>((int64_t{cost} * take + amount - 1) / amount);
        s.AddCargo(v.ships, good, take, share);
        s.RecountLoad();
        left -= take;
    });
}

// The whole units of `units` the purse pays for at `cost` (scaled down by
// purse / cost until it does).
template <typename CostFn> int32_t AffordableUnits(int32_t units, int32_t purse, CostFn costOf) {
    // The count falls on each pass, so the loop ends. With a purse of 100 and 10 units costing
    // 250, it tries 10 * 100 / 250 = 4 next. The first count that fits is taken without trying a
    // larger one, so the answer can be below the most the purse could buy.
    while (units > 0) {
        const int64_t cost = costOf(units);
        if (cost <= purse) break;
        const int32_t scaled = static_cast<int32_t>(int64_t{units} * std::max(purse, 0) / std::max<int64_t>(cost, 1));
        units = scaled < units ? scaled : units - 1;
    }
    return std::max(units, 0);
}

std::string DueDateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    char text[40];
    std::snprintf(text, sizeof text, "%d de %d de %d", day, month, year);
    return text;
}

} // namespace

// Trade calls this twice per visit: with buyingPhase false to serve a delivery, then with it true
// to serve a purchase or offer a new contract. An empty answer means that nothing changed. The
// offered flag may be null and is set only for a new contract.
std::string CForeignPlace::ServeContract(ForeignVisit& v, bool buyingPhase, int mode, bool mayOffer, bool* offered) {
    if (offered) *offered = false;
    std::string lines;
    if (!v.owner || !InUse()) return lines;
    auto it = std::find_if(contracts.begin(), contracts.end(),
                           [&](const CForeignContract& c) { return c.merchant == v.ownerIndex; });
    const std::string_view placeName = NameOf(place);

    if (it != contracts.end()) {
        CForeignContract& c = *it;
        if (c.slot > 1 || c.remaining <= 0) return lines;
        const bool delivers = c.direction == 1;
        // A delivery waits for the selling call and a purchase for the buying call. An open
        // delivery contract also ends the buying call here, so no second one is offered; one
        // completed in the selling call is already erased, and a new offer may follow in the same
        // visit.
        if (delivers == buyingPhase) return lines;
        const int good = delivers ? buys[c.slot] : sells[c.slot];
        if (!IsValidGood(good)) return lines;
        int32_t units = 0;
        if (delivers) {
            ForAfloat(v, [&](CShip& s) {
                // The units count whole barrels across the ships, so each gives at most what the
                // earlier ones left open. A part barrel stays aboard.
                const int32_t n = std::min(c.remaining - units, s.cargo[good] / kForeignUnit);
                if (n <= 0) return;
                s.cargo[good] -= n * kForeignUnit;
                s.SetChangedFlags(v.ships, kShipChangedCargo);
                s.RecountLoad();
                units += n;
            });
            const int64_t money = int64_t{units} * c.price;
            v.convoy.purse = static_cast<int32_t>(std::min<int64_t>(int64_t{v.convoy.purse} + money, INT32_MAX));
        } else {
            units = std::min(c.remaining, FreeRoomOf(v) / kForeignUnit);
            // The purchase is the least of what the contract still wants, what the ships can hold
            // and what the purse pays for. The cost therefore never exceeds the purse when it is
            // taken off below.
            units = AffordableUnits(units, v.convoy.purse, [&](int32_t n) { return int64_t{n} * c.price; });
            const int32_t cost = static_cast<int32_t>(int64_t{units} * c.price);
            if (units > 0) {
                v.convoy.purse -= cost;
                SpreadOverShips(v, good, units * kForeignUnit, cost);
            }
        }
        if (units <= 0) return lines;
        c.remaining -= units;
        char text[300];
        std::snprintf(text, sizeof text, "%d\\%c de %.*s fueron %s a un precio de %d\\C en %.*s.", units,
                      UnitSignOf(good), static_cast<int>(GoodName(good).size()), GoodName(good).data(),
                      delivers ? "vendidos" : "comprados", c.price, static_cast<int>(placeName.size()),
                      placeName.data());
        lines += text;
        if (c.remaining > 0) {
            std::snprintf(text, sizeof text, " %d\\%c debe ser entregado antes del %s.\n", c.remaining,
                          UnitSignOf(good), DueDateText(static_cast<uint32_t>(c.dueTick)).c_str());
            lines += text;
        } else {
            lines += " La cantidad exigida en el contrato se ha satisfecho.\n";
            // This ends the life of the contract that c refers to, so c must not be read after it.
            contracts.erase(it);
        }
        return lines;
    }

    if (!buyingPhase || size == kVillage || mode != 2 || !mayOffer) return lines;
    // The generator starts from the visit's tick alone, so the same tick yields the same draws.
    // Their order (slot, quantity, direction, price) is part of the result.
    CRandom rng(v.now);
    CForeignContract c;
    c.merchant = v.ownerIndex;
    c.slot = static_cast<uint8_t>(rng.NextBelow(2));
    const int64_t r = rng.NextBelow(32768);
    const int64_t population = std::max<int64_t>(v.population, 0);
    // Between a hundredth and a fiftieth of the population, plus 500 barrels: 5000 people give 550
    // to 599. The cap keeps the quantity within 32 bits once it is multiplied into cargo units.
    c.remaining = static_cast<int32_t>(std::min<int64_t>((r + 32768) * population / 50 / 65536 + 500, INT32_MAX / kForeignUnit));
    c.dueTick = static_cast<int32_t>(v.now + kContractTicks);
    c.direction = static_cast<uint8_t>(rng.NextBelow(2));
    const int good = c.direction == 1 ? buys[c.slot] : sells[c.slot];
    if (!IsValidGood(good)) return lines;
    // The price is the base price times x / 500. A delivery thus pays 320 to just under 360 times
    // the base price, and a purchase costs 160 to just under 220 times.
    const uint32_t x = c.direction == 1 ? 160000 + rng.NextBelow(20000) : 80000 + rng.NextBelow(30000);
    const double base = static_cast<double>(GoodBasePrice(good));
    c.price = static_cast<int32_t>(static_cast<int64_t>(x * base * 200.0) / 100000);
    contracts.push_back(c);
    if (offered) *offered = true;
    char text[300];
    std::snprintf(text, sizeof text, "Un mercader en %.*s ha garantizado hasta el %s %d\\%c de %.*s a un precio de %d\\C por %.*s.\n",
                  static_cast<int>(placeName.size()), placeName.data(), DueDateText(static_cast<uint32_t>(c.dueTick)).c_str(),
                  c.remaining, UnitSignOf(good), static_cast<int>(GoodName(good).size()), GoodName(good).data(), c.price,
                  static_cast<int>(UnitWordOf(good).size()), UnitWordOf(good).data());
    lines += text;
    return lines;
}

// Contract deliveries come before open sales, so the market cannot take the cargo they need;
// contract purchases likewise get purse and room before the ordered goods. The result tells
// whether a new contract was offered, not whether anything was traded.
bool CForeignPlace::Trade(ForeignVisit& v, int stop, std::string& report, std::string& contractLines, int mode,
                          bool mayOffer) {
    if (!InUse()) return false;
    const bool bonus = mode == 1;
    TradeTotal sold[2], bought[2];

    contractLines += ServeContract(v, false, mode, mayOffer, nullptr);

    // Selling: the place takes what room it has; a sale raises what it has
    // taken, so its prices fall until its daily step lowers it again.
    for (int slot = 0; slot < 2; ++slot) {
        const int good = buys[slot];
        if (!IsValidGood(good)) continue;
        ForAfloat(v, [&](CShip& s) {
            // Worked out anew for each ship, since the sales of the ships before it have raised
            // the amount taken.
            const int32_t room = std::max(SaleRoom() - taken[slot], 0);
            int32_t n = std::min(s.cargo[good], room);
            n -= n % GoodTradeUnit(good);
            if (n <= 0) return;
            // The money is fixed before the amount taken rises, so this sale is priced on the
            // state it found.
            const int32_t money = GetSaleMoney(slot, n, bonus);
            s.cargo[good] -= n;
            // The rest below one trade unit leaves the ship too, unpaid. With a unit of 10, a ship
            // holding 47 that sells 20 keeps 20 of the remaining 27.
            s.cargo[good] -= s.cargo[good] % GoodTradeUnit(good);
            s.SetChangedFlags(v.ships, kShipChangedCargo);
            s.RecountLoad();
            taken[slot] += n;
            v.convoy.purse = static_cast<int32_t>(std::min<int64_t>(int64_t{v.convoy.purse} + money, INT32_MAX));
            if (v.owner) v.owner->BookSale(money, false);
            sold[slot].amount += n;
            sold[slot].money += money;
        });
    }

    bool offered = false;
    contractLines += ServeContract(v, true, mode, mayOffer, &offered);

    // Buying in three passes over the slots 0, 1, 0: with both ordered the
    // first takes half the room, so the second good finds room too.
    const uint8_t order = stop >= 0 && stop < 4 ? v.convoy.orders[16 + stop] : 0;
    const bool both = (order & 3) == 3;
    const int passes[3] = {0, 1, 0};
    for (int pass = 0; pass < 3; ++pass) {
        const int slot = passes[pass];
        const int good = sells[slot];
        if (!(order & (1 << slot)) || !IsValidGood(good)) continue;
        int32_t units = FreeRoomOf(v) / kForeignUnit;
        // With room for 100 barrels and both goods ordered, slot 0 takes up to 50. If slot 1 then
        // finds only 30 in stock, the third pass offers the 20 left to slot 0 again.
        if (pass == 0 && both) units /= 2;
        units = std::min(units, std::max(stock[slot], 0) / kForeignUnit);
        units = AffordableUnits(units, v.convoy.purse,
                                [&](int32_t n) { return int64_t{GetPurchaseCost(slot, n * kForeignUnit, bonus)}; });
        if (units <= 0) continue;
        const int32_t amount = units * kForeignUnit;
        // Asked before the stock is lowered, so it is the figure AffordableUnits has just held
        // against the purse.
        const int32_t cost = GetPurchaseCost(slot, amount, bonus);
        v.convoy.purse -= cost;
        if (v.owner) v.owner->BookPurchase(cost, false);
        stock[slot] -= amount;
        SpreadOverShips(v, good, amount, cost);
        bought[slot].amount += amount;
        bought[slot].money += cost;
    }

    // Contract business alone writes no heading here; its text is already in contractLines.
    if (sold[0].amount + sold[1].amount + bought[0].amount + bought[1].amount == 0) return offered;
    if (size == kVillage)
        report += "\nCon el poblado indígena"_cp;
    else
        report += "\nEn " + std::string(NameOf(place));
    report += size != kVillage && (stop & 1) ? " las siguientes transacciones han tenido lugar:\n"
                                             : " se realizaron las siguientes transacciones:\n";
    for (int slot = 0; slot < 2; ++slot) AppendTradeLine(report, buys[slot], sold[slot], "vendidos");
    for (int slot = 0; slot < 2; ++slot) AppendTradeLine(report, sells[slot], bought[slot], "comprados");
    return offered;
}

} // namespace velmora
