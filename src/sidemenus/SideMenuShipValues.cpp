// What the ship menu shows of a ship: the rough figures of a rival's ship,
// the status line, the cannon balls of a weapons strength, the coins of a
// cargo value, the load gauge and the goods of several ships together.
#include "sidemenus/SideMenuShip.h"

#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/Shipyard.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

// Turns raw ship data into the figures, texts and icon counts that a ship menu displays. Figures
// of a ship that the local merchant doesn't own are skewed by a percentage derived from the ship
// index, so the same real value gives the same shown value on every call; the merchant's own ships
// show exact figures. The status text picks an icon and up to two lines from the ship's state,
// following the lead ship for convoys at sea. GoodsTotals is the one part that accumulates, taking
// in one ship per Add call.
constexpr int32_t kBarrel = 200;

// Falls back to the ship itself when no convoy or no lead is found, so the result is never null
// and GetStatusText can dereference it unchecked.
const CShip* LeadOf(const CShipManager& sm, const CShip& ship) {
    const CConvoy* c = sm.GetConvoy(ship.convoy);
    const CShip* lead = c ? sm.GetShip(c->lead) : nullptr;
    return lead ? lead : &ship;
}

} // namespace

// Takes off m percent, where a range of 20 lets m run from -10 to 9; a negative m raises the
// value. With v = 50, index 13 gives m = 3 and 50 - 1 = 49, while index 7 gives m = -3 and 50 + 2
// = 52, because -1.5 is rounded down to -2. range must be at least 1, since it is a divisor.
int32_t ShiftedValue(int32_t v, uint32_t index, int range) {
    const int64_t m = static_cast<int64_t>(index % static_cast<uint32_t>(range)) - range / 2;
    // The division truncates toward zero, the shift rounds down.
    const int64_t d = (static_cast<int64_t>(v) * 65536 * m / 100) >> 16;
    return static_cast<int32_t>(v - d);
}

int ShipShownCondition(const CShip& ship, uint16_t index, uint32_t localMerchant) {
    const int v = ConditionPercent(ship);
    if (ship.owner == localMerchant) return v;
    return std::clamp(ShiftedValue(v, index, kShownConditionRange), 0, 100);
}

int ShipShownCrew(const CShip& ship, uint16_t index, uint32_t localMerchant) {
    const int v = ship.crew;
    if (ship.owner == localMerchant) return v;
    const int shown = ShiftedValue(v, index, kShownCrewRange);
    // A shift that would take all hands still shows one.
    if (shown <= 0) return 1;
    // The outer max comes last, so one hand is shown even if GetMaxCrew returns 0.
    return std::max(std::min(shown, ship.GetMaxCrew()), 1);
}

int ShipShownWeapons(const CShip& ship, uint16_t index, uint32_t localMerchant) {
    if (ship.owner == localMerchant) return ship.strength;
    return std::max(ShiftedValue(ship.strength, index, kShownWeaponsRange), 0);
}

// A rival's load is shifted in whole barrels of 200 and capped at the barrels that fit. A load of
// 4100 is 20 barrels; a shift of 10 percent leaves 18, shown as 3600, but a capacity of 3500 holds
// only 17 and shows 3400.
int ShipShownLoad(const CShip& ship, uint16_t index, uint32_t localMerchant) {
    if (ship.owner == localMerchant) return ship.load;
    const int barrels = ShiftedValue(ship.load / kBarrel, index, kShownLoadRange);
    return std::clamp(barrels, 0, std::max(ship.capacity, 0) / kBarrel) * kBarrel;
}

// A day is 256 ticks, counted from the start of the current day. At tick 1000 the day began at
// 768, so an arrival at 1300 is 532 ticks off and gives 2 days; an arrival later the same day
// gives 0.
int TravelDays(int32_t arrivalTick, uint32_t tick) {
    const int64_t dayStart = tick & ~0xFFu;
    if (arrivalTick <= dayStart) return 0;
    return static_cast<int>((arrivalTick - dayStart) >> 8);
}

std::string DaysText(int days) {
    char text[32];
    std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(days),
                  days == 1 ? std::string("día"_cp).c_str() : std::string("días"_cp).c_str());
    return text;
}

// line2 is emptied first and filled only by states that have a day count. When the result is None,
// line1 keeps whatever the caller had in it.
StatusIcon GetStatusText(const CGameState& state, uint16_t index, std::string& line1, std::string& line2) {
    line2.clear();
    const CShip* ship = state.ships.GetShip(index);
    if (!ship || ship->state > kShipWarFleet) return StatusIcon::None;
    auto townName = [&](uint32_t town) {
        return town < state.world.GetTownCount() ? std::string(state.names.GetTownName(town)) : std::string();
    };
    const std::string atSea = "En el mar";
    const std::string warFleet = "Flota de la Liga Hanseática"_cp.data();
    auto sailing = [&](const CShip& s) {
        line1 = s.destTown < state.world.GetTownCount() ? townName(s.destTown) : atSea;
        // A ship with speed 0 gets no day count, so line2 stays empty.
        if (s.speed != 0) line2 = DaysText(TravelDays(s.arrivalTick, state.world.tick));
        return StatusIcon::Sailing;
    };
    auto repairDays = [&]() {
        const CTown* town = state.world.GetTown(ship->town);
        line2 = DaysText(town ? GetRepairDays(state, *town, *ship, false) : 0);
    };
    switch (ship->state) {
    case kShipIdle:
    case kShipWaiting:
    case kShipToYard:
    case kShipLeavingYard:
    case kShipBuilding:
        line1 = townName(ship->town);
        return StatusIcon::Anchor;
    case kShipInRepair:
        line1 = townName(ship->town);
        repairDays();
        return StatusIcon::Repair;
    case kShipUpgrading:
        line1 = townName(ship->town);
        repairDays();
        return StatusIcon::Upgrade;
    case kShipHoldingOff:
    case kShipHoldingOff2:
        line1 = townName(ship->town);
        return StatusIcon::Blocked;
    case kShipConvoyStandby:
    case kShipUnused11:
    case kShipWarFleet:
        line1 = warFleet;
        return StatusIcon::Blocked;
    case kShipLaidUp:
        line1 = "Subasta";
        return StatusIcon::Guild;
    case kShipOffered:
        line1 = "Ofertas";
        return StatusIcon::Offered;
    case kShipAtSea:
    case kShipAtSeaHeld: {
        // A convoy's members sail on their lead ship's course.
        const CShip& course = *LeadOf(state.ships, *ship);
        // Without a path on the lead ship there is no destination to name, so the text stays
        // general and the icon is the anchor.
        if (!course.path) {
            line1 = atSea;
            return StatusIcon::Anchor;
        }
        return sailing(course);
    }
    case kShipLeaving:
    case kShipEntering:
    case kShipPirate:
    case kShipHazard:
        return sailing(*ship);
    case kShipLost:
        line1 = "hundido";
        return StatusIcon::Sunken;
    case kShipExpedition:
        line1 = "Expedición"_cp.data();
        return StatusIcon::Sailing;
    case kShipInBattle:
        line1 = "Batalla naval";
        return StatusIcon::Sailing;
    default:
        return StatusIcon::None;
    }
}

// A full ball stands for 5 points, a small one for 1, and points are cut to halves. Value 50 gives
// sqrt(57.4) + 1 = 8.57, cut to 8.5: one full ball, three small ones and a half. From 421 upwards
// the result is five full balls and nothing else.
RatingIcons RatingIconsOf(int32_t value) {
    RatingIcons r;
    if (value <= 0) return r;
    // Strengths below the first ball still earn one small ball.
    const double root = std::sqrt(std::max((static_cast<double>(value) - 9.0) * 1.4, 0.0)) + 1.0;
    const double v = std::trunc(root * 2.0) / 2.0;
    r.full = static_cast<int>(std::trunc(v / 5.0));
    if (r.full >= 5) {
        r.full = 5;
        r.counted = 5;
        return r;
    }
    const double rest = v - 5.0 * r.full;
    r.small = static_cast<int>(std::trunc(rest));
    r.half = rest - r.small >= 0.5;
    // This is the larger of the two ball counts, with a half ball counted as a whole small one:
    // 8.5 points give max(1, 4) = 4.
    r.counted = r.full > r.small ? r.full : r.small + (r.half ? 1 : 0);
    return r;
}

// Each step reached adds a coin, so 3249 shows one, 3250 two and 10000 three, up to eight. The
// steps must stay in rising order, because the loop stops at the first one above the amount.
int MoneyPileCoins(int32_t amount) {
    if (amount <= 0) return 0;
    static constexpr int32_t kSteps[] = {3250, 9250, 21250, 39250, 63250, 93259, 129250};
    int coins = 1;
    for (int32_t step : kSteps) {
        if (amount < step) return coins;
        ++coins;
    }
    return coins;
}

// The overload flag is set before the early returns, so it holds even for a gauge without height.
GaugeParts LoadGauge(int32_t load, int32_t space, int32_t capacity, int height) {
    GaugeParts g;
    g.overloaded = static_cast<int64_t>(load) + space > capacity;
    if (height <= 0) return g;
    if (capacity <= 0) {
        // A hold of nothing is full of whatever it carries.
        g.crew = space > 0 ? height : 0;
        g.goods = load > 0 ? height - g.crew : 0;
        return g;
    }
    auto part = [&](int32_t v) {
        const double p = std::trunc(static_cast<double>(std::max(v, 0)) / capacity * height);
        return static_cast<int>(std::min(p, static_cast<double>(height)));
    };
    g.crew = part(space);
    // Crew space is drawn first and goods get only what is left, so both never exceed the height.
    // Capacity 1000, space 250, load 900 and height 40 give 10 for crew, and goods are cut from 36
    // to 30.
    g.goods = std::min(part(load), height - g.crew);
    return g;
}

// Keeps a running average price weighted by amount. For barrel goods with factor 1, 400 units at
// price 100 joined by 200 units at an average of 1.0 give (100 * 2 + 200) / 3 = 133.
void GoodsTotals::Add(const CShip& ship) {
    for (int g = 0; g < kGoodsCount; ++g) {
        const int64_t amount = std::max(ship.cargo[g], 0);
        if (amount == 0) continue;
        const int64_t total = amount + this->amount[g];
        int64_t p = price[g];
        const double avg = ship.avgPrice[g];
        if (g < kFirstWeaponGood) {
            const int64_t f = IsLoadGood(g) ? 10 : 1;
            // Less than a barrel aboard counts as one, so the average never
            // divides by nothing.
            const int64_t barrels = std::max<int64_t>(total / kBarrel, 1);
            p = (p * (this->amount[g] / kBarrel) + static_cast<int64_t>(static_cast<double>(amount) * avg * f)) /
                barrels;
        } else {
            // Weapons are priced by the piece, as a single ship shows them.
            p = (p * this->amount[g] + static_cast<int64_t>(static_cast<double>(amount) * avg * kPieceUnits)) / total;
        }
        // This has to run before the amount is stored, as a zero total is what marks a good seen
        // for the first time.
        if (this->amount[g] == 0) ++rows;
        this->amount[g] = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
        price[g] = static_cast<int32_t>(std::clamp<int64_t>(p, 0, INT32_MAX));
        load = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(load) + amount, INT32_MAX));
    }
    if (ship.missionLoads) {
        if (bales == 0) ++rows;
        bales += ship.missionLoads;
        // Mission loads add to the load as well as to their own row, while travellers add a row
        // but no load.
        load += ship.missionLoads * kLoadUnits;
    }
    if (ship.travellers) {
        if (travellers == 0) ++rows;
        travellers += ship.travellers;
    }
}

} // namespace velmora
