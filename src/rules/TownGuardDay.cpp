// The town guard's day and the prince's goodwill: what he wants, what he
// takes, what the merchants deliver, and when his patience runs out.

#include "rules/TownGuardDay.h"

#include "battles/TownGuard.h"
#include "rules/PrinceCommands.h"
#include "rules/SiegeArmy.h"
#include "sim/GameView.h"
#include "common/Saturating.h"
#include "sim/GameCommand.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <climits>

namespace velmora {

namespace {

// Town ledger kinds of the prince's dealings.
constexpr uint32_t kPlunderExpense = 8;
// The year from which the prince sends larger armies.
constexpr uint16_t kMixedArmiesYear = 1350;
// Before 1350 the army is of kind 0, from 1350 of kind 0 or 1, from 1400 of kind 0, 1 or 2.
constexpr uint16_t kAllArmiesYear = 1400;
// Letters of the contracts.
constexpr uint8_t kContractPaidLetter = 133;
constexpr uint8_t kPlunderShareLetter = 106;
// Defence buildings by kind: pitch loopholes, wall pieces and gates.
constexpr uint8_t kFirstDefenceKind = 52;
constexpr uint8_t kGuardWallPieceKind = 54;
constexpr uint8_t kGuardLoopholeKind = 52;
// The wanted goods' values: stocks this large are scaled down first.
constexpr int64_t kLargeWorldStock = 0x800000;
// Divides by 512. ChooseWantedGoods shifts stock and use alike, so their ratio stays nearly the
// same.
constexpr int kLargeStockShift = 9;
constexpr int64_t kWantDivisor = 14;
// A tribute is taken only while the goodwill is below two levels.
constexpr uint16_t kTributeGoodwill = 8192;
constexpr uint32_t kPlunderWithoutConvoy = 0xFFFF;
constexpr int32_t kLootRoomWithoutShips = 20000;
constexpr int16_t kNotorietyPerPlunder = 65;
// The letter of a siege's end.
constexpr uint8_t kSiegeEndLetter = 56;

// A spread value that needs no draw: it comes from the world's state alone, so machines with the
// same state get the same number. The product may wrap at 32 bits; callers use just its remainder.
uint32_t PopulationTimesTick(const CTown& town, uint32_t tick) {
    return static_cast<uint32_t>(town.population) * tick;
}

bool HasHumanResident(const CWorld& world, uint32_t town) {
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        if (merchant.IsHuman() && merchant.homeTown == town) return true;
    }
    return false;
}

int HumanResidents(const CWorld& world, uint32_t town) {
    int n = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        if (merchant.IsHuman() && merchant.homeTown == town) ++n;
    }
    return n;
}

uint8_t RegionOf(const CGameState& state, uint32_t town) {
    return state.townTable.Get(state.world.GetTown(town)->tableId).region;
}

// Troubled means an army at the town now, or a plunder no longer than kTroubledTicks ago.
bool IsTroubled(const CGameState& state, uint32_t town) {
    const CTownGuard& guard = *state.world.GetTownGuard(town);
    return guard.HasArmy() || state.world.tick - guard.lastPlunder <= kTroubledTicks;
}

// A siege is put off while a town of the region is troubled, or while more
// towns of other regions are than the difficulty tolerates.
bool SiegePutOff(const CGameState& state, uint32_t town) {
    // The town itself belongs to its region, so its own recent plunder puts the siege off as well.
    // With princeActivity 1, one troubled town elsewhere is tolerated and the second puts the
    // siege off.
    const uint8_t region = RegionOf(state, town);
    const int tolerated = state.settings.princeActivity;
    int elsewhere = 0;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        if (!IsTroubled(state, t)) continue;
        if (RegionOf(state, t) == region) return true;
        if (++elsewhere > tolerated) return true;
    }
    return false;
}

// The host alone decides the army; every machine starts it from the command.
void QueuePrinceSiege(CGameState& state, uint32_t town) {
    const uint16_t year = state.world.year;
    uint8_t kind = 0;
    if (year >= kAllArmiesYear)
        kind = static_cast<uint8_t>(state.rand.Next() % 3);
    else if (year >= kMixedArmiesYear)
        kind = static_cast<uint8_t>(state.rand.Next() % 2);
    // Drawn after the kind. Before 1350 the kind takes no draw, so this is then the only one.
    const uint8_t strength = static_cast<uint8_t>(state.rand.Next() % 256);
    state.outbox.push_back(ToCommand(cmd::StartSiege{static_cast<int32_t>(town), kind, strength, 1}));
}

// This machine's merchant may supply the prince's siege from his home town.
void OfferSupplyContract(CGameState& state, uint32_t besieged) {
    // Nothing is offered unless the merchant has the rank, his home is another town of the
    // besieged town's region, and he has no active contract there. The contract is kept with the
    // guard of his home town, not with that of the besieged one.
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* m = local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    if (!m || m->GetHomeTownLevel() < kContractRank) return;
    const uint32_t home = m->homeTown;
    if (home >= state.world.GetTownCount() || home == besieged || RegionOf(state, home) != RegionOf(state, besieged)) return;
    if (state.world.GetTownGuard(home)->FindActiveContract(static_cast<uint8_t>(local))) return;
    // Gives 40 to 80 in steps of five: a draw of 13 leaves 4, and (4 + 8) * 5 = 60. The loads
    // below give 20 to 40 in the same way.
    auto barrels = [&] { return static_cast<uint8_t>((state.rand.Next() % 9 + 8) * 5); };
    auto loads = [&] { return static_cast<uint8_t>((state.rand.Next() % 5 + 4) * 5); };
    // The order of these lines is the order of the draws, and it differs from the order in which
    // the command takes the amounts. Changing it would give other contracts for the same random
    // numbers.
    const uint8_t beer = barrels();
    const uint8_t tools = barrels();
    const uint8_t timber = loads();
    const uint8_t pitch = barrels();
    const uint8_t grain = loads();
    // Rounded down to the start of a day.
    const uint32_t due = (state.world.tick + kContractDueTicks) / kTicksPerDay * kTicksPerDay;
    state.outbox.push_back(ToCommand(cmd::AddContract{timber, grain, tools, pitch, beer, static_cast<uint8_t>(home),
                                                      static_cast<uint8_t>(local), static_cast<uint8_t>(besieged),
                                                      due}));
}

// SettleContracts derives its divisors from the contract's value, and these become 0 for a tiny
// one: v / 5 is 0 for v below 5. The result is then 0 instead of a division by zero.
int64_t ModOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : a % b; }

void PayMerchant(CMerchant& m, int64_t amount, int account) {
    AddSaturated(m.cash, amount);
    AddSaturated(m.accounts[static_cast<size_t>(account)], amount);
}

} // namespace

// ---- The army's side ----

void StartSiegeArmy(CGameState& state, uint32_t town, uint8_t armyKind, uint8_t strength, bool prince) {
    // An army record that is still there is started afresh rather than replaced. The town number
    // is set when the record is made, as StartArmy is not given it separately.
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (!guard.army) {
        guard.army.emplace();
        guard.army->town = static_cast<uint8_t>(town);
    }
    StartArmy(state, *guard.army, armyKind, strength, prince);
}

void TickSiegeArmy(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (!guard.army) return;
    TickArmyRecord(state, *guard.army);
    // The record goes once the army is inactive and its way home is over. Dropping it earlier
    // would cut off the withdrawal, since the countdown lives in the record.
    if (!guard.army->IsActive() && guard.army->withdrawalCountdown == 0) guard.army.reset();
}

void WithdrawSiegeArmy(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (!guard.army) return;
    CFuerst& a = *guard.army;
    // The army does not vanish here: it gets twice the usual time to withdraw, and TickSiegeArmy
    // removes the record afterwards. The letter's length of the siege counts both end days, so a
    // siege begun on day 100 and ended on day 109 lasted 10.
    a.withdrawalCountdown = static_cast<uint16_t>(2 * a.withdrawalLength);
    a.approachCountdown = 0;
    a.breachOpen = 1;
    a.townTaken = 1;
    state.world.GetTown(town)->situation &= ~TownSituation::kSiege;
    GameView().SiegeTargetChanged(a.town, SiegeTarget::kEntry, 0, true);
    // Bought off: the letter names no money and the buildings burnt so far.
    state.letters.PostLetter(kToGlobalList,
                             CLetter::OfWords(kSiegeEndLetter, a.town,
                                              static_cast<uint16_t>(state.world.tick / kTicksPerDay - a.startDay + 1),
                                              0xFFFF, 0xFFFF, a.BurnedSoFar()));
}

void TakeSurrenderedTown(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (!guard.army) return;
    CFuerst& a = *guard.army;
    // An army already on its way home or already holding the town is left as it is, so a second
    // call cannot start the holding time again.
    if (a.withdrawalCountdown != 0 || a.holdingCountdown != 0) return;
    a.approachCountdown = 0;
    // Nothing more burns: the count keeps what burnt already.
    if (a.burnCursor != army::kNoBurnLeft) a.burnCount = a.burnCursor;
    a.burnCursor = army::kNoBurnLeft;
    a.holdingCountdown = a.holdingLength;
    a.townTaken = 1;
    a.breachOpen = 1;
    GameView().SiegeTargetChanged(a.town, SiegeTarget::kGathering, 0, true);
}

void EnterOpenedGate(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (!guard.army) return;
    CFuerst& a = *guard.army;
    // The gate matters just to an army that has arrived and still stands outside: not one
    // approaching, holding, withdrawing or already through a breach.
    if (a.approachCountdown != 0 || a.withdrawalCountdown != 0 || a.holdingCountdown != 0 || a.breachOpen) return;
    a.breachOpen = 1;
    GameView().SiegeTargetChanged(a.town, SiegeTarget::kAssembly, 0, true);
}

// ---- The day ----

void TickArmy(CGameState& state, uint32_t town) {
    if (state.world.GetTownGuard(town)->HasArmy()) TickSiegeArmy(state, town);
}

// Requests, contracts and tribute are settled before the daily fall, so what they change in the
// goodwill counts the same day. The fall comes last because running out of goodwill starts a
// siege.
void TownGuardDailyStep(CGameState& state, uint32_t town) {
    CWorld& world = state.world;
    CTownGuard& guard = *world.GetTownGuard(town);
    if (world.day == 1) ChooseWantedGoods(state, town);
    if (world.day == 8 || world.day == 22) ServeRequests(state, town);
    SettleContracts(state, town);
    if (world.dayOfYear % 7 == 0 && !guard.HasArmy()) CollectTribute(state, town);

    const int32_t fall = CTownGuard::DailyFall(world.GetTown(town)->population, guard.tributeCountdown,
                                               state.settings.princeActivity);
    // Strictly less, so this branch leaves at least 1. With goodwill 50 and a fall of 30, 20
    // remain; the next day the same fall reaches the siege branch.
    if (fall < guard.goodwill) {
        guard.goodwill = static_cast<uint16_t>(guard.goodwill - fall);
        return;
    }
    // Goodwill 0 means that the siege has already been decided. Without this return the host would
    // order another one every day.
    if (guard.goodwill == 0) return;
    if (SiegePutOff(state, town)) {
        // Leaves 1 instead of 0, so that the check above does not stop it and the siege is tried
        // again on a later day.
        guard.goodwill = 1;
        return;
    }
    // Every machine sets the goodwill to 0, while the host alone draws the army and sends the
    // command.
    guard.goodwill = 0;
    if (state.seat.IsHost()) QueuePrinceSiege(state, town);
}

void ChooseWantedGoods(CGameState& state, uint32_t town) {
    const CWorld& world = state.world;
    // The stock is the towns' markets; the use is the world's daily figure
    // of what towns and offices consumed (the towns' unmet demand included).
    // Summed in 64 bits: a loaded game's figures may lie anywhere in 32.
    std::array<int64_t, kGoodsCount> stock{}, consumed{};
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        for (int g = 0; g < kGoodsCount; ++g) {
            stock[g] += town.stock[g];
            consumed[g] += int64_t{town.consumedToday[g]} + town.demandToday[g];
        }
        world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            for (int g = 0; g < kGoodsCount; ++g) consumed[g] += k.consumedToday[g];
        });
    }
    // Held at 0 or above, like stock and use below, so that the remainder cannot turn negative and
    // the factor stays within 204 to 305.
    const int64_t population = std::max<int64_t>(world.GetTown(town)->population, 0);

    std::array<int64_t, kGoodsCount> values{};
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        int64_t s = std::max<int64_t>(stock[g], 0);
        int64_t c = std::max<int64_t>(consumed[g], 0);
        // Stock 10000 and population 2000 give 12000 % 102 = 66, so the factor is 270. With a use
        // of 500 the value is 10000 * 270 / 500 = 5400, and after the divisor 385. A good nobody
        // uses is valued by its stock without the factor.
        const int64_t factor = (s + population) % 102 + 204;
        if (s > kLargeWorldStock) {
            // The use may become 0 through the shift, which is why it is tested for 0 after it and
            // not before.
            c >>= kLargeStockShift;
            values[g] = c == 0 ? s : (s >> kLargeStockShift) * factor / c;
        } else {
            values[g] = c == 0 ? s : s * factor / c;
        }
        values[g] /= kWantDivisor;
    }
    state.world.GetTownGuard(town)->ChooseWantedGoods(values);
}

void CollectTribute(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    // The countdown runs in weeks, as the daily step calls this every seventh day. The value for a
    // town without human residents is never counted down, so such a town pays no tribute.
    if (guard.tributeCountdown != 0) {
        if (guard.tributeCountdown != kNoResidentCountdown) --guard.tributeCountdown;
        return;
    }
    // The countdown stays at 0 here, so the tribute falls due in the first week in which the
    // goodwill is low enough.
    if (guard.goodwill >= kTributeGoodwill) return;
    CTown& t = *state.world.GetTown(town);
    for (uint8_t good : guard.wantedGoods) {
        if (!IsValidGood(good) || IsWeaponGood(good)) continue;
        // The upper threshold decides whether anything is taken, the lower one how much. With
        // thresholds 3000 and 4000, a unit of 200 and a stock of 5100, 2100 / 200 = 10 units go
        // and 3100 stay.
        if (t.stock[good] <= t.thresholds[good][1]) continue;
        const int32_t unit = GoodTradeUnit(good);
        const int64_t units = (int64_t{t.stock[good]} - t.thresholds[good][0]) / unit;
        if (units <= 0) continue;
        t.stock[good] = static_cast<int32_t>(t.stock[good] - units * unit);
        guard.AddGoodsCredit(good, units);
    }
    // The wait begins again even if no wanted good was in stock.
    guard.tributeCountdown = kTributeWeeks;
}

void ServeRequests(CGameState& state, uint32_t town) {
    CWorld& world = state.world;
    CTownGuard& guard = *world.GetTownGuard(town);
    for (auto it = guard.requests.begin(); it != guard.requests.end();) {
        CPrinceRequest& q = *it;
        // A new request carries this mark in its delivery count. Its first serving just clears the
        // mark, without taking goods or using up a serving.
        if (q.deliveries == kSkipFirstServing) {
            q.deliveries = 0;
            ++it;
            continue;
        }
        CMerchant* m = world.GetMerchant(q.merchant);
        CKontor* office = m ? world.FindKontor(q.merchant, static_cast<uint16_t>(town), false) : nullptr;
        if (office && IsValidGood(q.good)) {
            const int64_t needed = int64_t{q.amount} * GoodTradeUnit(q.good);
            // All or nothing: an office that is short gives no part of the amount, and the
            // prince's goodwill falls. A merchant without an office in the town loses the serving
            // but no goodwill.
            if (office->stock[q.good] >= needed) {
                office->stock[q.good] = static_cast<int32_t>(office->stock[q.good] - needed);
                PayMerchant(*m, int64_t{q.amount} * q.price, kAccOtherReceipts);
                guard.AddGoodsCredit(q.good, q.amount);
                // Stops one below the mark, or a long series of deliveries would one day read as a
                // new request.
                if (q.deliveries < kSkipFirstServing - 1) ++q.deliveries;
            } else {
                guard.LowerGoodwill();
            }
        }
        if (q.servingsLeft > 0) --q.servingsLeft;
        if (q.servingsLeft == 0)
            it = guard.requests.erase(it);
        else
            ++it;
    }
}

void SettleContracts(CGameState& state, uint32_t town) {
    CWorld& world = state.world;
    CTownGuard& guard = *world.GetTownGuard(town);
    const int64_t population = world.GetTown(town)->population;
    // The loop stops at the first contract not yet due, and so relies on the list being in order
    // of due ticks.
    while (!guard.contracts.empty() && guard.contracts.front().dueTick < world.tick) {
        // Copied, because the entry is erased before it is settled; each way out of the loop body
        // has then already removed it.
        const CSupplyContract c = guard.contracts.front();
        guard.contracts.erase(guard.contracts.begin());
        if (!c.accepted) continue;
        if (!c.delivered) {
            guard.LowerGoodwill();
            continue;
        }
        CMerchant* m = world.GetMerchant(c.merchant);
        if (!m) continue;
        // With a value of 1000 and a population of 2345 the bonus gives 1000 + 500 + 2345 % 200 =
        // 1645, and without it 1000 - 2345 % 300 = 755 is paid. A contract without a besieged town
        // pays its plain value.
        const int64_t v = c.Value();
        int64_t paid = v;
        if (c.besiegedTown != kNoBesiegedTown) {
            if (c.siegeBonus)
                paid = v + v / 2 + ModOrZero(population, v / 5);
            else
                paid = v - ModOrZero(population, 3 * v / 10);
        }
        PayMerchant(*m, paid, kAccOtherIncome);
        state.letters.PostLetter(c.merchant, CLetter::OfWords(kContractPaidLetter, m->homeTown, c.siegeBonus ? 0 : 1,
                                                              static_cast<uint16_t>(paid)));
    }
}

// ---- Goodwill set directly ----

void InitGoodwill(CGameState& state, uint32_t town) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (HasHumanResident(state.world, town)) {
        guard.tributeCountdown = 0;
        guard.goodwill = kGoodwillStart;
    } else {
        // This countdown value doubles as the mark of a town without human residents;
        // CollectTribute and RaiseGoodwillAfterSiege both test for it.
        guard.tributeCountdown = kNoResidentCountdown;
        guard.goodwill = static_cast<uint16_t>(
            PopulationTimesTick(*state.world.GetTown(town), state.world.tick) % kNoResidentBand + kNoResidentBase);
    }
    ChooseWantedGoods(state, town);
}

void OnResidentChange(CGameState& state, uint32_t town, int movedIn) {
    if (town >= state.world.GetTownCount()) return;
    CTownGuard& guard = *state.world.GetTownGuard(town);
    const uint32_t seed = PopulationTimesTick(*state.world.GetTown(town), state.world.tick);
    // Counted from the merchants' home towns as they are now, so the move must already be entered
    // there. Only the first human to arrive and the last to leave change anything.
    const int residents = HumanResidents(state.world, town);
    if (movedIn && residents == 1) {
        guard.tributeCountdown = 0;
        guard.goodwill = static_cast<uint16_t>(seed % kFirstResidentBand + kFirstResidentBase);
    } else if (!movedIn && residents == 0) {
        guard.tributeCountdown = kNoResidentCountdown;
        guard.goodwill = static_cast<uint16_t>(seed % kNoResidentBand + kAfterSiegeBase);
    }
}

void RaiseGoodwillAfterSiege(CGameState& state, uint32_t town, bool plundered) {
    // Contracts lie with the guards of the suppliers' home towns, so after a plunder the bonus is
    // marked at every guard, not just at the besieged town's.
    CWorld& world = state.world;
    if (plundered)
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTownGuard(t)->MarkSiegeBonus(static_cast<uint8_t>(town));
    CTownGuard& guard = *world.GetTownGuard(town);
    if (guard.tributeCountdown == kNoResidentCountdown)
        guard.goodwill = static_cast<uint16_t>(PopulationTimesTick(*world.GetTown(town), world.tick) % kNoResidentBand +
                                               kAfterSiegeBase);
    else
        guard.RaiseGoodwill(plundered ? 0x2FFF : 8191);
}

// ---- The siege ----

int CountDefenceBuildings(const CTown& town) {
    // Walls' pieces and freed entries are left out. The callbacks return false so that the search
    // never stops early and the whole list is counted.
    int count = 0;
    town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind >= kFirstDefenceKind && b.kind != kGuardWallPieceKind && b.kind != kKindFree) ++count;
        return false;
    });
    // Loopholes still being built are counted just when the finished buildings fall short.
    if (count < kLeastDefenceBuildings)
        town.FindInList(town.constructionHead, [&](uint16_t, const CTownBuilding& b) {
            if (b.kind == kGuardLoopholeKind) ++count;
            return false;
        });
    return count;
}

void StartSiege(CGameState& state, uint32_t town, uint8_t armyKind, uint8_t strength, bool prince) {
    CTownGuard& guard = *state.world.GetTownGuard(town);
    const CTown& t = *state.world.GetTown(town);
    // A refused siege changes nothing: one army at a time, and none against a town without walls
    // or with too few defences.
    if (guard.HasArmy() || !(t.buildingFlags & kSiegeWallsFlag)) return;
    if (CountDefenceBuildings(t) < kLeastDefenceBuildings) return;
    guard.stance = 2;
    StartSiegeArmy(state, town, armyKind, strength, prince);
    if (prince) OfferSupplyContract(state, town);
}

// ---- Plunder ----

namespace {

// The loot's goods: barrel goods of the towns' trade, dearest first.
std::array<int, kTradeGoodsCount> PlunderOrder(int* count) {
    std::array<int, kTradeGoodsCount> order{};
    int n = 0;
    for (int g = 0; g < kTradeGoodsCount; ++g)
        if (!IsLoadGood(g)) order[n++] = g;
    // The sort is stable, so goods of equal price stay in the order of their numbers.
    std::stable_sort(order.begin(), order.begin() + n,
                     [](int a, int b) { return GoodBasePrice(a) > GoodBasePrice(b); });
    *count = n;
    return order;
}

// The loot's running state, shared by the stores visited one after another: the ship being filled,
// its free room and the value still aimed at. LootStore lowers `room` and calls NextShip when it
// is used up; `exhausted` ends the looting as a whole.
struct LootHold {
    CGameState& state;
    uint16_t ship = 0xFFFF; // the ship being filled; 0xFFFF without a convoy
    bool withConvoy = false;
    bool shipTook = false;
    bool exhausted = false;
    int64_t room = 0;
    int64_t target = 0;
    // A damaged convoy chain that runs in a circle ends after every ship.
    size_t boarded = 0;

    CShip* Ship() { return state.ships.GetShip(ship); }
    void Board(uint16_t s) {
        ship = s;
        shipTook = false;
        CShip* sh = Ship();
        // The count allows as many boardings as there are ships; one more means that the chain has
        // come round again.
        if (!sh || ++boarded > state.ships.Ships().Size()) {
            exhausted = true;
            return;
        }
        room = std::max<int64_t>(int64_t{sh->capacity} - sh->load - sh->usedSpace, 0);
        // On a merchant's ship the value aimed at has no limit, and just the hold's room ends the
        // looting.
        if (sh->owner < state.world.GetMerchantCount()) target = INT64_MAX;
    }
    void Recount() {
        // AddCargo is followed by a recount once per ship and store, not after each good.
        if (withConvoy && shipTook)
            if (CShip* sh = Ship()) sh->RecountCargo();
        shipTook = false;
    }
    // A full ship hands over to the next of the convoy.
    void NextShip() {
        Recount();
        if (!withConvoy) {
            exhausted = true;
            return;
        }
        const CShip* sh = Ship();
        const uint16_t next = sh ? sh->next : 0xFFFF;
        if (next == 0xFFFF || !state.ships.GetShip(next))
            exhausted = true;
        else
            Board(next);
    }
};

// Takes from one store (an office's or the town's) what the target allows
// and the ships can carry; `taken` grows by the value.
void LootStore(LootHold& hold, std::array<int32_t, kGoodsCount>& stock, int64_t money, int64_t& taken) {
    int n = 0;
    const std::array<int, kTradeGoodsCount> order = PlunderOrder(&n);
    for (int i = 0; i < n && !hold.exhausted; ++i) {
        const int g = order[i];
        const double price = GoodBasePrice(g);
        for (;;) {
            const int64_t s = std::max<int32_t>(stock[g], 0);
            if (s == 0 || hold.exhausted) break;
            int64_t amount = 0;
            // Takes the whole stock if its value still fits the target, otherwise the part that
            // fills it. With 3000 left to the target and a price of 2.5 that is 1200 units. The
            // town's money counts towards the target from the start.
            if (hold.target == INT64_MAX || money + taken + static_cast<int64_t>(s * price) <= hold.target)
                amount = s;
            else if (hold.target - money - taken > 0)
                amount = static_cast<int64_t>((hold.target - money - taken) / price);
            bool full = false;
            if (amount > hold.room) {
                amount = hold.room;
                full = true;
            }
            // Cut to whole barrels after the room is applied, so neither limit is exceeded. Less
            // than one barrel is left where it is.
            amount -= amount % kBarrelUnits;
            if (amount >= kBarrelUnits) {
                stock[g] = static_cast<int32_t>(stock[g] - amount);
                if (hold.withConvoy)
                    if (CShip* sh = hold.Ship()) {
                        sh->AddCargo(hold.state.ships, g, static_cast<int32_t>(amount), 0);
                        hold.shipTook = true;
                    }
                hold.room -= amount;
                taken += static_cast<int64_t>(amount * price);
            }
            // If the room did not limit the amount, this good is done. Otherwise the same good is
            // tried again with the next ship.
            if (!full) break;
            // The next ship goes on with what the full one left.
            hold.NextShip();
        }
    }
}

} // namespace

bool Plunder(CGameState& state, uint32_t town, int32_t* money, int32_t* offices, uint16_t convoy) {
    CWorld& world = state.world;
    CTownGuard& guard = *world.GetTownGuard(town);
    CTown& t = *world.GetTown(town);
    // Cleared first, so the caller finds zeros on each early return.
    if (money) *money = 0;
    if (offices) *offices = 0;
    const uint32_t today = world.tick / kTicksPerDay;
    if (today <= guard.lastPlunder / kTicksPerDay + kPlunderRestDays) return false;

    LootHold hold{state};
    // Citizens of 100, 200 and 300 give 16 * (400 + 400 + 300) = 17600. Boarding a merchant's ship
    // below replaces this with no limit.
    hold.target = 16 * (4 * int64_t{t.citizens[0]} + 2 * int64_t{t.citizens[1]} + t.citizens[2]);
    const int64_t m = std::max<int32_t>(t.treasury, 0);
    int64_t w = 0;
    const CConvoy* c = convoy != kPlunderWithoutConvoy ? state.ships.GetConvoy(convoy) : nullptr;
    // An unused convoy is treated like none at all: the loot then gets the fixed room and no ship.
    if (c && !c->IsUsed()) c = nullptr;
    const uint8_t convoyOwner = c ? c->owner : 255;
    if (c) {
        hold.withConvoy = true;
        hold.Board(c->firstShip);
    } else {
        hold.room = kLootRoomWithoutShips;
    }

    size_t steps = 0;
    auto& kontors = world.Kontors();
    // The step count ends the walk if the chain of offices runs in a circle.
    for (uint16_t k = t.firstKontor; k < kontors.Size() && steps++ <= kontors.Size() && !hold.exhausted;
         k = kontors[k].nextInTown) {
        CKontor& office = kontors[k];
        const CMerchant* owner = world.GetMerchant(office.owner);
        // The convoy owner's own office is spared, as are those of computer merchants.
        if (office.owner == convoyOwner || !owner || owner->IsComputer()) continue;
        LootStore(hold, office.stock, m, w);
        hold.Recount();
        if (offices) ++*offices;
    }
    // The town's market is touched last, and just if its money and the offices' goods have not
    // reached the target.
    if (m + w < hold.target && !hold.exhausted) {
        LootStore(hold, t.stock, m, w);
        hold.Recount();
    }

    const int64_t total = m + w;
    if (c) {
        const CShip* lead = state.ships.GetShip(c->lead);
        CMerchant* captor = lead ? world.GetMerchant(lead->owner) : nullptr;
        const CCaptain* captain = lead ? state.ships.GetPerson(lead->captain) : nullptr;
        if (captor && captain) {
            PayMerchant(*captor, w, kAccOtherIncome);
            // Added in 32 bits and capped before the cast, so a high notoriety cannot wrap to a
            // negative one.
            captor->notoriety = static_cast<int16_t>(std::min<int32_t>(captor->notoriety + kNotorietyPerPlunder, INT16_MAX));
            const int64_t share = total * 65 / 100;
            if (share > 0) {
                CLetter letter;
                letter.type = kPlunderShareLetter;
                letter.key = captor->homeTown;
                letter.SetU8At(8, captain->firstName);
                letter.SetU8At(9, captain->familyName);
                letter.SetU8At(10, static_cast<uint8_t>(town));
                letter.SetU8At(11, static_cast<uint8_t>(4 * (lead->nameIndex & 0xFF)));
                letter.SetU32At(12, static_cast<uint32_t>(std::min<int64_t>(share, INT32_MAX)));
                state.letters.PostLetter(lead->owner, letter);
            }
        }
    }
    // An empty-handed plunder leaves lastPlunder as it was, so the days of rest do not begin.
    if (total == 0) return false;
    t.AddIncome(static_cast<int32_t>(m), kPlunderExpense, world.tick);
    // Kept as the first tick of the day, matching the rest check above, which compares whole days.
    guard.lastPlunder = today * kTicksPerDay;
    // Reports the town's money alone; the goods' value is not part of it.
    if (money) *money = static_cast<int32_t>(m);
    return true;
}

} // namespace velmora
