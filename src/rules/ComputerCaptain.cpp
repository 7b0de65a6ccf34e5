// The computer captains' trading voyages. A computer merchant's ship sails
// round trips between its home town, where its owner keeps an office, and a
// partner town chosen by the margins its goods promise; on the way it fills
// its owner's offices, sells to towns that are short and buys for the next
// leg. The captains trade on better terms than a player: 6/5 of what a sale
// brings, 5/6 of what a purchase costs.

#include "rules/ComputerCaptain.h"

#include "rules/ConvoyCommands.h"
#include "rules/Expeditions.h"
#include "rules/Tavern.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace velmora {

namespace {

using i64 = int64_t;

// How much each good counts when a captain weighs its margins (the weapons
// are never chosen).
constexpr int kGoodWeight[kGoodsCount] = {16, 9, 9, 9, 16, 9, 9, 9, 9, 9, 9, 11,
                                          11, 9, 11, 8, 8, 9, 9, 8, 0, 0, 0, 0};
constexpr uint8_t kArmsItself = 0x10;
constexpr uint8_t kLaidUp = 0x20;
constexpr uint16_t kLaidUpTicks = 128;
constexpr uint32_t kClosedToTrade = 0x4000E00;
constexpr uint32_t kMarketOpen = TownBuildings::kMarketOpen;
constexpr int kSwordGood = 20;
constexpr int32_t kPerSailor = 10;
constexpr int kBeggars = 3;
constexpr int kPublicConvoysEnough = 10;
constexpr int kConvoyWaitDays = 5;
constexpr int kLossLetter = 27;

// The unit a captain trades a good in, and the least amount worth carrying.
int32_t TradeUnit(int good) {
    const bool barrel = (good >= 3 && good <= 10) || good == 12 || good == 13 || good == 15 || good == 18 || good >= 20;
    return barrel ? 200 : 2000;
}
int32_t WorthCarrying(int good) { return TradeUnit(good) == 200 ? 1000 : 6000; }
// An office counts the weapons by ten pieces.
int32_t OfficeUnit(int good) { return good >= kFirstWeaponGood ? 10 : TradeUnit(good); }
int32_t RoundDown(int32_t amount, int32_t unit) { return amount / unit * unit; }

// What an office lacks below its administrator's minimum of the good.
int32_t Lack(const CKontor* office, int good) {
    return office ? std::max(office->minStock[good] - office->stock[good], 0) : 0;
}

struct Captain {
    CGameState& state;
    uint16_t index;
    CShip& s;
    CMerchant& owner;

    CWorld& World() { return state.world; }
    CTown* Town(uint32_t t) { return state.world.GetTown(t); }
    CKontor* Office(uint32_t t) { return Town(t) ? state.world.FindKontor(s.owner, static_cast<uint16_t>(t), false) : nullptr; }

    // Fills the office up to its minimum from the cargo, at most `most`;
    // gives how much went ashore.
    int32_t FillOffice(CKontor* office, int good, int32_t most) {
        if (!office) return 0;
        const int32_t amount = std::min(RoundDown(Lack(office, good), OfficeUnit(good)), most);
        if (amount <= 0) return 0;
        office->stock[good] += amount;
        s.cargo[good] -= amount;
        return amount;
    }

    void Sell(int good, int32_t amount) {
        CTown* here = Town(s.town);
        if (!here || amount <= 0) return;
        const int32_t revenue = state.prices.GetSaleRevenue(state.world, good, s.town, amount);
        s.routeRevenue += revenue;
        owner.cash += static_cast<int32_t>(i64(revenue) * 6 / 5);
        owner.RecordSaleToTown(state.world, s.town, good, revenue, amount, true);
        here->stock[good] += amount;
        s.cargo[good] -= amount;
    }
};

void DeliverAndSellOf(Captain& c) {
    CShip& s = c.s;
    CKontor* home = c.Office(s.homeTown);
    for (int g = 0; g < kGoodsCount; ++g) {
        if (s.cargo[g] <= 0) {
            s.cargo[g] = 0;
            continue;
        }
        c.FillOffice(home, g, s.cargo[g]);
    }
    for (int g = 0; g < kGoodsCount; ++g) {
        c.Sell(g, s.cargo[g]);
        s.cargo[g] = 0;
    }
    s.changeFlags |= kShipChangedCargo;
}

void SellOnWayHomeOf(Captain& c) {
    CShip& s = c.s;
    const CTown* home = c.Town(s.homeTown);
    const CTown* here = c.Town(s.town);
    CKontor* homeOffice = c.Office(s.homeTown);
    CKontor* hereOffice = c.Office(s.town);
    CKontor* destOffice = s.destTown != s.homeTown ? c.Office(s.destTown) : nullptr;
    for (int g = 0; g < kGoodsCount; ++g) {
        int32_t t = s.cargo[g];
        if (home && home->stock[g] < home->thresholds[g][1]) t -= home->thresholds[g][1] - home->stock[g];
        t -= Lack(homeOffice, g);
        if (t > 0) t -= c.FillOffice(hereOffice, g, t);
        t -= Lack(destOffice, g);
        if (here && here->stock[g] < here->thresholds[g][1])
            c.Sell(g, RoundDown(std::min(here->thresholds[g][1] - here->stock[g], t), 200));
    }
    s.changeFlags |= kShipChangedCargo;
}

void SellOnWayOutOf(Captain& c) {
    CShip& s = c.s;
    CKontor* tradeOffice = c.Office(s.tradeTown);
    CKontor* hereOffice = c.Office(s.town);
    CKontor* destOffice = s.destTown != s.tradeTown ? c.Office(s.destTown) : nullptr;
    for (int g = 0; g < kGoodsCount; ++g) {
        int32_t w = s.cargo[g] - Lack(tradeOffice, g);
        if (w > 0) w -= c.FillOffice(hereOffice, g, w);
        w -= Lack(destOffice, g);
        if (w > 0) c.Sell(g, RoundDown(w, TradeUnit(g)));
    }
    s.changeFlags |= kShipChangedCargo;
}

// The carry estimate's end tests, read straight from the towns.
bool HasSurplus(const CTown& t, int g, int64_t* mark) { return MayCarryFrom(t.stock[g], t.thresholds[g], mark); }

bool MayReceive(const CTown& to, int g, int32_t days, int64_t* expected) {
    return MayCarryTo(to.stock[g], to.deliveries[g], to.demandToday[g], to.consumedToday[g], to.producedToday[g],
                      days, to.thresholds[g], expected);
}

// A market as the carry estimate reads it: its stock and thresholds, no
// more. The estimate is made for every good of every partner town, and the
// whole market record would copy fields it never looks at.
MarketGood CarryEnd(const CTown& t, int g) {
    MarketGood m;
    m.stock = t.stock[g];
    m.thresholds = t.thresholds[g];
    return m;
}

// Gives the hold's free room as the closing recount counted it; nothing
// when there was no voyage to buy for (and no recount).
std::optional<int32_t> BuyForVoyageOf(Captain& c, uint8_t to) {
    CShip& s = c.s;
    CTown* here = c.Town(s.town);
    if (!here || !c.Town(to)) return std::nullopt;
    const CTown& there = *c.Town(to);
    const int32_t days = s.GetTravelDays(c.World(), to);
    int32_t amount[kGoodsCount] = {};
    float margin[kGoodsCount] = {};
    for (int g = 0; g < kGoodsCount; ++g) {
        // The ends' tests first, on the town records: most goods stop there,
        // and only the others need the estimate itself.
        int64_t mark = 0, expected = 0;
        if (!HasSurplus(*here, g, &mark) || !MayReceive(there, g, days, &expected)) continue;
        float m = 0.0f;
        const int32_t a = c.state.prices.GetCarryAmount(CarryEnd(*here, g), CarryEnd(there, g), mark, expected, &m);
        if (a <= 0 || a < WorthCarrying(g)) continue;
        amount[g] = a;
        margin[g] = m * static_cast<float>(kGoodWeight[g]);
    }
    // Each good is looked at once, the best margin first. After the first
    // recount the hold holds whole units and a purchase (whole units too)
    // takes its amount off the room; only a room recounted at the top of its
    // range is recounted again.
    int32_t room = 0;
    for (int round = 0; round < kGoodsCount; ++round) {
        if (round == 0 || room == INT32_MAX) room = s.RecountCargo();
        if (room <= 0) break;
        int g = 0;
        for (int k = 1; k < kGoodsCount; ++k)
            if (margin[k] > margin[g]) g = k;
        if (amount[g] <= 0) break;
        const int32_t take = RoundDown(std::min({amount[g], room, here->stock[g]}), TradeUnit(g));
        if (take > 0) {
            const int32_t cost = c.state.prices.GetPurchaseCost(c.World(), g, s.town, take);
            s.cargo[g] += take;
            here->stock[g] -= take;
            c.owner.cash += static_cast<int32_t>(i64(cost) * -5 / 6);
            s.routeRevenue -= cost;
            c.owner.RecordPurchaseFromTown(c.World(), s.town, g, cost, take, true);
            room -= take;
        }
        amount[g] = 0;
        margin[g] = 0.0f;
    }
    s.changeFlags |= kShipChangedCargo;
    return s.RecountCargo();
}

int MinCrew(const CShip& s) { return ShipClass(s.shipClass).minCrew; }

// At most the beggars but one go to sea.
int32_t SpareBeggars(const CTown& t) { return std::max(t.citizens[kBeggars] - 1, 0); }

void HireCrewOf(Captain& c) {
    CShip& s = c.s;
    CTown* dest = c.Town(s.destTown);
    if (!dest) return;
    s.changeFlags |= kShipChangedCrew;
    if (!(s.autoFlags & kArmsItself)) {
        s.crew = static_cast<uint16_t>(MinCrew(s));
        return;
    }
    int32_t a = s.GetHireableCrew();
    if (a > 0) a = std::min(a, SpareBeggars(*dest));
    dest->population -= a;
    dest->citizens[kBeggars] -= a;
    s.crew = static_cast<uint16_t>(std::max<int32_t>(s.crew + a, MinCrew(s)));
}

void ManCrewOrRepairOf(Captain& c) {
    CShip& s = c.s;
    const int minCrew = MinCrew(s);
    if (s.hull < s.maxHull / 4) {
        s.state = kShipToYard;
        s.timer = 0;
    } else if ((s.supplies >> 8) < 1) {
        s.state = kShipWaiting;
        s.timer = static_cast<uint16_t>(c.owner.decisionDelay * 3);
    } else if (s.crew < minCrew) {
        CTown* here = c.Town(s.town);
        if (!here) return;
        const int32_t take = std::min<int32_t>(minCrew - s.crew, SpareBeggars(*here));
        here->population -= take;
        here->citizens[kBeggars] -= take;
        s.crew = static_cast<uint16_t>(s.crew + take);
        s.SetChangedFlags(c.state.ships, kShipChangedCrew);
    } else if (s.crew > minCrew && !(s.autoFlags & kArmsItself)) {
        CTown* here = c.Town(s.town);
        if (!here) return;
        const int32_t extra = s.crew - minCrew;
        s.crew = static_cast<uint16_t>(minCrew);
        here->population += extra;
        here->citizens[kBeggars] += extra;
        s.changeFlags |= kShipChangedCrew;
    }
}

// A piece of a weapon kind in the town's stock: 1000 units of the light
// kinds, 2000 of the heavy ones.
int32_t WeaponPiece(int kind) { return kind == 0 || kind == 1 || kind == 5 ? 1000 : 2000; }

void ArmFromTownOf(Captain& c, CMarketGroup& town) {
    CShip& s = c.s;
    if (s.shipClass == 0) {
        s.autoFlags &= ~kArmsItself;
        return;
    }
    // Each search runs once through the slots over every kind.
    int pairAt = 0, halfPairAt = 0, singleAt = 0;
    for (int kind = 5; kind >= 0; --kind) {
        const int32_t piece = WeaponPiece(kind);
        while (town.weaponStock[static_cast<size_t>(kind)] >= piece) {
            int slot = -1;
            if (!IsSmallWeapon(kind)) {
                for (; pairAt + 1 < kWeaponSlots; pairAt += 2)
                    if (s.weapons[pairAt] == kSlotEmpty && s.weapons[pairAt + 1] == kSlotEmpty) break;
                if (pairAt + 1 < kWeaponSlots) {
                    slot = pairAt;
                    s.weapons[pairAt + 1] = kSlotSecondHalf;
                }
            } else {
                for (; halfPairAt + 1 < kWeaponSlots; halfPairAt += 2)
                    if (s.weapons[halfPairAt] == kSlotEmpty && s.weapons[halfPairAt + 1] == kSlotNone) break;
                if (halfPairAt + 1 < kWeaponSlots) {
                    slot = halfPairAt;
                } else {
                    for (; singleAt < kWeaponSlots; ++singleAt)
                        if (s.weapons[singleAt] == kSlotEmpty) break;
                    if (singleAt < kWeaponSlots) slot = singleAt;
                }
            }
            if (slot < 0) break;
            s.weapons[slot] = static_cast<uint8_t>(kind);
            town.weaponStock[static_cast<size_t>(kind)] -= piece;
            s.changeFlags |= kShipChangedWeapons;
        }
    }
    if (!s.HasCaptain(c.state.ships)) HireTavernCaptain(c.state, c.index);
    if (s.armedSailors < s.crew) {
        int32_t& swords = town.stock[kSwordGood];
        const int32_t need = (s.crew - s.armedSailors) * kPerSailor;
        if (swords >= need) {
            swords -= need;
            s.armedSailors = s.crew;
        } else if (swords > 0) {
            s.armedSailors = static_cast<uint16_t>(s.armedSailors + swords / kPerSailor);
            swords %= kPerSailor;
        }
    }
    s.RecountCargo();
}

void ChooseTradeTownOf(Captain& c, uint64_t open) {
    CShip& s = c.s;
    const uint32_t towns = c.World().GetTownCount();
    float best = 0.0f;
    uint8_t winner = s.town;
    // Every partner is weighed against the same home market: read it once.
    const CTown* home = c.Town(s.homeTown);
    MarketGood homeMarket[kFirstWeaponGood];
    int64_t homeMark[kFirstWeaponGood] = {};
    bool homeSpares[kFirstWeaponGood] = {};
    if (home)
        for (int g = 0; g < kFirstWeaponGood; ++g) {
            homeMarket[g] = CarryEnd(*home, g);
            homeSpares[g] = HasSurplus(*home, g, &homeMark[g]);
        }
    for (uint32_t i = 0; i < towns && home; ++i) {
        if (i == s.homeTown || !(open >> i & 1)) continue;
        const CTown& there = *c.Town(i);
        const int32_t days = s.GetTravelDays(c.World(), i);
        float sum = 0.0f;
        for (int g = 0; g < kFirstWeaponGood; ++g) {
            // A way whose ends allow no carry is not estimated: its estimate
            // is nothing. The ends' tests are made once, here, and the way
            // back only when the way out carries nothing.
            int64_t thereMark = 0, thereExpected = 0, homeExpected = 0;
            const bool out = homeSpares[g] && MayReceive(there, g, days, &thereExpected);
            float margin = 0.0f;
            int32_t x = 0;
            if (out)
                x = c.state.prices.GetCarryAmount(homeMarket[g], CarryEnd(there, g), homeMark[g],
                                                  thereExpected, &margin);
            if (x <= 0) {
                if (!HasSurplus(there, g, &thereMark) || !MayReceive(*home, g, days, &homeExpected)) continue;
                x = c.state.prices.GetCarryAmount(CarryEnd(there, g), homeMarket[g], thereMark,
                                                  homeExpected, &margin);
            }
            if (x < WorthCarrying(g)) continue;
            sum += margin * static_cast<float>(kGoodWeight[g]);
        }
        if (sum > best) {
            best = sum;
            winner = static_cast<uint8_t>(i);
        }
    }
    s.tradeTown = s.destTown = winner;
}

void ChooseStopoverOf(Captain& c, uint64_t open) {
    CShip& s = c.s;
    if (s.town == s.tradeTown) return;
    const CWorld& w = c.World();
    const int d = w.GetTownDistance(s.town, s.tradeTown);
    int best = 0;
    for (uint32_t i = 0; i < w.GetTownCount(); ++i) {
        if (!(open >> i & 1)) continue;
        if (w.GetTownDistance(s.town, i) + w.GetTownDistance(i, s.tradeTown) >= d + d / 5) continue;
        const int value = (s.hull + c.state.world.GetTown(i)->population) & 255;
        if (value >= best) {
            best = value;
            s.destTown = static_cast<uint8_t>(i);
        }
    }
}

} // namespace

uint64_t GetOpenTownMask(const CGameState& state, const CShip& ship) {
    const CWorld& w = state.world;
    const uint32_t towns = std::min<uint32_t>(w.GetTownCount(), kMaxTowns);
    uint32_t closed = kClosedToTrade;
    if (ship.shipClass >= 2) closed |= TownSituation::kNoLargeShips;
    uint64_t open = 0;
    for (uint32_t i = 0; i < towns; ++i) {
        const CTown& t = *w.GetTown(i);
        if (!(t.situation & closed) && (t.buildingFlags & kMarketOpen)) open |= uint64_t{1} << i;
    }
    if (ship.town < towns) open &= ~(uint64_t{1} << ship.town);
    return open;
}

namespace {
// Runs a captain's step for a computer merchant's ship lying in a town.
template <typename Fn> void ForCaptain(CGameState& state, uint16_t ship, Fn fn) {
    CShip* s = state.ships.GetShip(ship);
    CMerchant* owner = s ? state.world.GetMerchant(s->owner) : nullptr;
    if (!owner || !state.world.GetTown(s->town)) return;
    Captain c{state, ship, *s, *owner};
    fn(c);
}
} // namespace

void DeliverAndSell(CGameState& state, uint16_t ship) { ForCaptain(state, ship, [](Captain& c) { DeliverAndSellOf(c); }); }
void BuyForVoyage(CGameState& state, uint16_t ship, uint8_t town) {
    ForCaptain(state, ship, [&](Captain& c) { BuyForVoyageOf(c, town); });
}
void HireCrew(CGameState& state, uint16_t ship) { ForCaptain(state, ship, [](Captain& c) { HireCrewOf(c); }); }
void ManCrewOrRepair(CGameState& state, uint16_t ship) { ForCaptain(state, ship, [](Captain& c) { ManCrewOrRepairOf(c); }); }
void ChooseTradeTown(CGameState& state, uint16_t ship, uint64_t open) {
    ForCaptain(state, ship, [&](Captain& c) { ChooseTradeTownOf(c, open); });
}

void PortDecision(CGameState& state, uint16_t ship) {
    CShip* sp = state.ships.GetShip(ship);
    CMerchant* owner = sp ? state.world.GetMerchant(sp->owner) : nullptr;
    if (!owner || !state.world.GetTown(sp->town)) return;
    CShip& s = *sp;
    Captain c{state, ship, s, *owner};
    if (s.autoFlags & kLaidUp) {
        s.state = kShipWaiting;
        s.timer = kLaidUpTicks;
        s.crew = 0;
        return;
    }
    if (s.autoFlags & kArmsItself) {
        DeliverAndSellOf(c);
        ArmFromTownOf(c, *state.world.GetTown(s.town));
    }
    HireCrewOf(c);
    if (s.fromTown == s.town && s.destTown != s.town) {
        // Traded here already; only the departure is left.
        if (s.GetSailStatus(state.world, state.ships)) {
            const std::optional<int32_t> bought = BuyForVoyageOf(c, s.tradeTown);
            const int32_t room = bought ? *bought : s.RecountCargo();
            if (room <= (s.capacity >> 2)) {
                s.state = kShipLeaving;
                s.destTown = s.tradeTown;
            } else {
                BuyForVoyageOf(c, s.destTown);
                s.state = kShipLeaving;
            }
        } else {
            ManCrewOrRepairOf(c);
        }
        return;
    }
    const uint64_t open = GetOpenTownMask(state, s);
    if (s.town == s.tradeTown) {
        if (s.town == s.homeTown) ChooseTradeTownOf(c, open);
        else s.tradeTown = s.destTown = s.homeTown;
    } else {
        s.destTown = s.tradeTown;
    }
    if (s.town != s.homeTown) ChooseStopoverOf(c, open);
    if (s.town == s.tradeTown) DeliverAndSellOf(c);
    else if (s.tradeTown == s.homeTown) SellOnWayHomeOf(c);
    else SellOnWayOutOf(c);
    if (s.fromTown != s.town) {
        s.fromTown = s.town;
        if (i64(s.hull) < (i64(512 - owner->decisionDelay) * s.maxHull >> 9)) {
            s.state = kShipToYard;
            s.timer = 0;
            s.destTown = s.fromTown = s.town;
        }
    }
    if (s.state != kShipToYard) {
        s.state = kShipWaiting;
        s.timer = static_cast<uint16_t>(owner->decisionDelay + 64);
    }
}

bool JoinPublicConvoy(CGameState& state, uint16_t ship) {
    CShipManager& sm = state.ships;
    CShip* s = sm.GetShip(ship);
    if (!s) return false;
    int waiting = 0;
    uint16_t found = kNoIndex;
    sm.Convoys().ForEachInChain(sm.convoyList, &CConvoy::next, [&](uint16_t ci, const CConvoy& c) {
        if ((c.flags & kConvoyOwnersOnly) || c.state != kShipWaiting) return Walk::Next;
        if (c.town == s->town && c.destTown == s->destTown) {
            found = ci;
            return Walk::Stop;
        }
        ++waiting;
        return Walk::Next;
    });
    if (CConvoy* c = sm.GetConvoy(found)) {
        sm.RemoveFromPortList(ship);
        s->next = c->firstShip;
        c->firstShip = ship;
        s->changeFlags |= kShipChangedState | kShipChangedConvoy;
        s->convoy = found;
        s->state = kShipWaiting;
        c->changeFlags |= kConvoyChangedMembers | kShipChangedCrew;
        s->ClearPath(state.seat.localMerchant, ship);
        return true;
    }
    if (waiting > kPublicConvoysEnough) {
        s->state = kShipLeaving;
        return false;
    }
    s->state = kShipIdle;
    if (sm.FormConvoy(state.world, ship, false, kConvoyWaitDays, s->destTown) != kNoIndex) return true;
    s->state = kShipLeaving;
    return false;
}

void ConvoyLegDecision(CGameState& state, uint16_t ship) {
    CShip* sp = state.ships.GetShip(ship);
    CMerchant* owner = sp ? state.world.GetMerchant(sp->owner) : nullptr;
    if (!owner) return;
    Captain c{state, ship, *sp, *owner};
    sp->tradeTown = sp->destTown;
    if (sp->tradeTown == sp->homeTown) SellOnWayHomeOf(c);
    else SellOnWayOutOf(c);
    BuyForVoyageOf(c, sp->tradeTown);
}

void PostLossLetter(CGameState& state, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    const CMerchant* owner = s ? state.world.GetMerchant(s->owner) : nullptr;
    if (!owner || !owner->IsHuman()) return;
    const CCaptain* captain = s->HasCaptain(state.ships) ? state.ships.GetPerson(s->captain) : nullptr;
    const uint16_t first = captain ? captain->firstName : 0;
    CLetter letter;
    letter.type = kLossLetter;
    letter.key = owner->homeTown;
    // Where it sank, its class, name, captain and crew, packed in eight bytes.
    letter.SetU16At(8, static_cast<uint16_t>((static_cast<uint16_t>(s->ChartX()) << 2) + s->shipClass));
    letter.SetU16At(10, static_cast<uint16_t>((static_cast<uint16_t>(s->ChartY()) & 0x7FF) + (first << 11)));
    letter.SetU16At(12, static_cast<uint16_t>((s->nameIndex & 0x3FFF) + ((first & 0xE0) << 9)));
    letter.SetU8At(14, captain ? captain->familyName : 255);
    letter.SetU8At(15, static_cast<uint8_t>(s->crew));
    state.letters.PostLetter(s->owner, letter);
}

void QueueExpeditionOrders(CGameState& state, uint16_t convoy) {
    const CConvoy* c = state.ships.GetConvoy(convoy);
    const CMerchant* owner = c ? state.world.GetMerchant(c->owner) : nullptr;
    if (!owner) return;
    EnsureExpeditionMap(state);
    // The computers sail the plain way; the mark holds back the others'
    // expeditions for 20..51 days.
    constexpr uint16_t kComputerExpeditionMode = 1;
    constexpr uint8_t kBuyBothGoods = 3;
    const uint8_t calm = static_cast<uint8_t>(20 + (state.rand.Next() & 31));
    state.outbox.push_back(ToCommand(cmd::StartExpedition{0, convoy, kComputerExpeditionMode, calm}));
    // The first stop is a known port; the others, coasts not seen yet.
    uint16_t used = 0;
    for (uint16_t k = 0; k < CConvoy::kExpeditionOrders; ++k) {
        const uint8_t r = static_cast<uint8_t>(state.rand.Next());
        int32_t x = -1, y = -1;
        owner->discovery.PickTarget(state.expeditions, std::span<const CForeignPlace>(state.world.foreignPlaces.data(), kForeignPlacesInPlay), state.world.tick, &x, &y, k == 0, r);
        if (x < 0 || y < 0) continue;
        state.outbox.push_back(ToCommand(
            cmd::SetExpeditionOrder{convoy, used, static_cast<uint16_t>(x), static_cast<uint16_t>(y), kBuyBothGoods}));
        ++used;
    }
}

} // namespace velmora
