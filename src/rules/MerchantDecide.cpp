/*
 * Runs the recurring decision step of the computer merchants and works out what they bid in
 * auctions. RunMerchantEvent reads the merchant from the event, lets Decide act for him and moves
 * the same event on to its next due tick; counters kept in the event pace the rarer steps. Office
 * stocks, ship bases and arming are changed directly in the state, so they must come out alike on
 * every machine. Loans, sales, guild entries and new houses go into the outbox as commands, which
 * only the host posts. The bid functions stand apart from this cycle and change nothing.
 */
#include "rules/MerchantDecide.h"

#include <algorithm>

#include <array>
#include <vector>

#include "common/Goods.h"
#include "common/NaturalLog.h"
#include "rules/BankCommands.h"
#include "rules/BuildingCommands.h"
#include "rules/MerchantCommands.h"
#include "rules/MerchantEstate.h"
#include "rules/Shipyard.h"
#include "ships/Ship.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/BuildingKinds.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TownUnit.h"
#include "world/World.h"

namespace velmora {

namespace {

// Flags 0x2 and 0x4 mark the special computer merchants.
bool IsSpecial(const CMerchant& m) { return (m.computerFlags & 0x6) != 0; }

bool HasOfficeIn(const CWorld& world, const CMerchant& m, uint32_t town) {
    bool found = false;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (k.town == town) found = true;
    });
    return found;
}

constexpr int32_t kDeepDebt = -50000;
constexpr uint8_t kLoanWeeks = 12;
constexpr uint8_t kTownLender = 255;

constexpr int32_t kDecisionSpacing = 256;
constexpr uint32_t kSuspendedCash = 15000;

// Office towns whose use of goods calls for a larger stock.
constexpr uint32_t kLongStockTowns = 0xE00;
// Both masks are tested against the situation bits of a town, not against town numbers. A town
// with bits in both counts as a long-stock town, because SetOfficeTargets tests that mask first.
constexpr uint32_t kMiddleStockTowns = 0x4000018;

// The armed mark of a ship of a special merchant.
constexpr uint8_t kArmedMark = 0x10;
constexpr uint8_t kTopUpgradeLevel = 2;

// Base places for his ships in an office town and in his home town.
constexpr int kOfficeTownRoom = 2;
constexpr int kHomeTownRoom = 4;
constexpr uint8_t kNoBase = 255;

// House kinds by citizen class, and the room one house gives them.
constexpr std::array<int32_t, 3> kRoomPerHouse = {80, 140, 280};
constexpr int64_t kHouseScoreNeeded = 98;
constexpr uint8_t kFisheryType = 5;

// Callers use the town number as an array index and as a bit position in guildMask, so it must lie
// below kMaxTowns as well as below the number of towns in this world.
bool InPlay(const CWorld& world, uint32_t town) { return town < world.GetTownCount() && town < kMaxTowns; }

uint32_t Situation(const CWorld& world, uint32_t town) {
    const CTown* t = world.GetTown(town);
    return t ? t->situation : 0;
}

// His ships in fleet-list order, bounded by the pool.
std::vector<uint16_t> FleetOf(const CShipManager& ships, const CMerchant& m) {
    std::vector<uint16_t> out;
    uint16_t i = m.firstShip;
    for (int guard = 0; guard < ships.ShipCount() && i != 0xFFFF; ++guard) {
        const CShip* s = ships.GetShip(i);
        if (!s) break;
        out.push_back(i);
        i = s->nextOfOwner;
    }
    return out;
}

// Houses of the class in the town's construction queue.
int HousesUnderConstruction(const CTown& t, int houseClass) {
    int n = 0;
    uint16_t i = t.constructionHead;
    for (int guard = 0; guard < t.Capacity() && i != kNoBuilding; ++guard) {
        const CTownBuilding* b = t.GetBuilding(i);
        if (!b) break;
        if (HouseClassOfKind(b->kind) == houseClass) ++n;
        i = b->next;
    }
    return n;
}

CGameCommand LoanCommand(const CMerchant& m, uint16_t merchant, uint16_t sum, int32_t repayment) {
    return ToCommand(cmd::GrantLoan{.repayment = repayment,
                                    .amount = sum,
                                    .weeks = kLoanWeeks,
                                    .lender = kTownLender,
                                    .debtor = static_cast<uint8_t>(merchant),
                                    .town = m.homeTown,
                                    .slotCode = 0xF0});
}

} // namespace

// The bid is the factor in 1024ths of the ship's value in that town: factor 1000 and value 20480
// give 20000. The product is formed in 64 bits before the shift so that it cannot overflow. He
// bids only in his home town or where he has an office, and a target capacity of zero or less
// keeps him out altogether.
int32_t BidForShip(const CGameState& state, uint16_t merchant, const CShip& ship, uint32_t town) {
    const CWorld& world = state.world;
    const CMerchant* mp = world.GetMerchant(merchant);
    if (!mp || mp->IsHuman()) return 0;
    const CMerchant& m = *mp;
    const CTown* home = world.GetTown(m.homeTown);
    if ((ship.shipClass & 2) && (IsSpecial(m) || (home && (home->situation & TownSituation::kNoLargeShips)))) return 0;
    if (town != m.homeTown && !HasOfficeIn(world, m, town)) return 0;
    if (m.targetCapacity <= 0) return 0;
    return static_cast<int32_t>(int64_t(ShipBidFactor(m)) * GetShipValue(state, town, ship) >> 10);
}

// With no fleet the factor is fixed at 1200. Below the target it rises with the shortfall up to
// 1250: boldness 50, target 400 and fleet 200 give 50 * 2 * 400 / 200 + 800 = 1000. At or above
// the target it falls as the fleet grows: decisionDelay 100, target 300, fleet 400 and boldness 50
// give 300 + 50 + 400 = 750.
int32_t ShipBidFactor(const CMerchant& m) {
    int64_t f;
    if (m.fleetCapacity <= 0) f = 1200;
    else if (m.fleetCapacity < m.targetCapacity)
        f = std::min<int64_t>(int64_t(m.boldness) * 2 * m.targetCapacity / m.fleetCapacity + 800, 1250);
    else
        f = (500 - int64_t(m.decisionDelay)) * m.targetCapacity / m.fleetCapacity + m.boldness + 400;
    return static_cast<int32_t>(f);
}

int32_t BuildingBidBase(int32_t cash, int32_t resaleValue) {
    int64_t v = 2 * int64_t(resaleValue);
    if (v <= 0) return 0;
    if (cash >= 10 * v) return static_cast<int32_t>(std::min<int64_t>(4 * v / 3, INT32_MAX));
    if (cash > 0) {
        // The logarithm is zero when cash equals v, so the bid then stays at v; less cash makes
        // the share negative. With v 10000 and cash 400 the share is about -10729, and the clamp
        // below turns the negative sum into 0.
        const double share = static_cast<double>(v) * NaturalLog(static_cast<double>(cash) / static_cast<double>(v)) * 0.33333333 + 0.5;
        v += static_cast<int64_t>(share);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

namespace {

// His production buildings and houses in the towns whose guild he joined,
// with how little each is used: a production building by its business's
// workers per workplace, a house by its class's residents per house.
template <class Fn> void ForEachBuildingForSale(const CWorld& world, const CMerchant& m, Fn&& fn) {
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (!InPlay(world, k.town) || !((m.guildMask >> (k.town & 31)) & 1)) return;
        const CTown& t = *world.GetTown(k.town);
        auto walk = [&](uint16_t head, auto&& score) {
            uint16_t i = head;
            for (int guard = 0; guard < t.Capacity() && i != kNoBuilding; ++guard) {
                const CTownBuilding* b = t.GetBuilding(i);
                if (!b) break;
                fn(k.town, i, *b, score(*b));
                i = b->next;
            }
        };
        walk(k.firstBuilding, [&](const CTownBuilding& b) {
            double used = 0.0;
            // A building takes the figure of the office's business of the same type, so all its
            // buildings of one kind score alike: 30 workers in 40 workplaces give 0.75. Without
            // such a business, or with no workplaces, it stays at 0 and counts as wholly unused.
            world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& bu) {
                if (bu.type == b.kind && bu.workplaces > 0) used = double(bu.workers) / double(bu.workplaces);
            });
            return used;
        });
        walk(k.firstHouse, [&](const CTownBuilding& b) {
            const int c = HouseClassOfKind(b.kind);
            // The office's residents of the class are divided by the room of a single house, so
            // its houses of one class also share a score: 210 residents of the middle class give
            // 210 / 140 = 1.5.
            return c < 0 ? 0.0 : double(k.residents[static_cast<size_t>(c)]) / double(kRoomPerHouse[static_cast<size_t>(c)]);
        });
    });
}

bool HasBuildingInAuction(const CGameState& state, const CMerchant& m) {
    bool found = false;
    ForEachBuildingForSale(state.world, m, [&](uint32_t town, uint16_t item, const CTownBuilding&, double) {
        found = found || BuildingInHouseAuction(state, town, item);
    });
    return found;
}

} // namespace

// Picks the least used building that is not already in an auction and posts its sale. True means
// that a command was posted, so a machine that is not the host gets false even when a building was
// found.
bool SellBuilding(CGameState& state, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return false;
    bool found = false;
    uint32_t bestTown = 0;
    const CTownBuilding* best = nullptr;
    double bestScore = 0.0;
    int32_t bestValue = 0;
    ForEachBuildingForSale(state.world, *m, [&](uint32_t town, uint16_t item, const CTownBuilding& b, double score) {
        if (BuildingInHouseAuction(state, town, item)) return;
        const int32_t value = BuildingResaleValue(state, town, item);
        // A lower score wins, and between equal scores the lower resale value. On a full tie the
        // building met first stays, which keeps the choice dependent on chain order alone.
        if (found && (score > bestScore || (score == bestScore && value >= bestValue))) return;
        found = true;
        bestTown = town;
        best = &b;
        bestScore = score;
        bestValue = value;
    });
    if (!found || bestValue <= 0 || !state.seat.IsHost()) return false;
    state.outbox.push_back(
        ToCommand(cmd::SellBuilding{static_cast<int32_t>(bestTown), merchant, best->row, best->col}));
    return true;
}

void HandleMoneyTrouble(CGameState& state, uint16_t merchant) {
    CMerchant* mp = state.world.GetMerchant(merchant);
    if (!mp) return;
    CMerchant& m = *mp;
    if (state.world.setupPhase != 0) {
        // The same on every machine: this is no decision, it keeps him afloat.
        m.cash += kSuspendedCash;
        return;
    }
    if (!state.seat.IsHost()) return;
    // Deep in debt, he gets the large loan only if a building is being sold now or already stands
    // in an auction; otherwise he is reset. SellBuilding has to come first, since the auction test
    // matters only when nothing new could be offered.
    if (m.cash < kDeepDebt) {
        if (SellBuilding(state, merchant) || HasBuildingInAuction(state, m))
            state.outbox.push_back(LoanCommand(m, merchant, 50000, 50000));
        else
            state.outbox.push_back(ToCommand(cmd::ResetComputerMerchant{merchant}));
        return;
    }
    // The chance of a sale grows with the debt: a debt of 15000 sells in about half the cases, one
    // of 30000 or more in every case where a building can be sold. With cash of zero or more the
    // right side is not positive, so no sale follows.
    if (state.rand.Next() % 30000 < -int64_t(m.cash)) SellBuilding(state, merchant);
    // The loan lifts his cash to 10000. Debts below kDeepDebt have already left above and Decide
    // calls this only with cash under 5000, so the sum lies between 5001 and 60000 and fits 16
    // bits. A lower kDeepDebt could make it wrap.
    const uint16_t sum = static_cast<uint16_t>(10000 - m.cash);
    state.outbox.push_back(LoanCommand(m, merchant, sum, (sum / 8) * 7));
}

} // namespace velmora

namespace velmora {

bool ArmMerchantEvent(CEventQueue& events, uint16_t merchant, uint32_t due) {
    CEvent* ev = events.Schedule(due);
    if (!ev) return false;
    ev->type = EREIGNIS_HANDLER;
    // Clearing the parameters starts the step counters at zero, so it must come before the
    // merchant is written.
    ev->params = {};
    ev->SetU16At(MerchantEventLayout::kMerchant, merchant);
    return true;
}

bool RunMerchantEvent(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    const uint16_t merchant = ev.U16At(MerchantEventLayout::kMerchant);
    CMerchant* m = world.GetMerchant(merchant);
    if (!m) return false;
    const uint32_t now = world.tick;
    if (m->IsComputer()) {
        if (m->computerFlags & 0x8) {
            // The humans' best: in a game of one player, his own.
            int32_t best = INT16_MIN;
            // INT16_MIN serves as the mark for no human found; the factor is then left as it was.
            for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
                const CMerchant& h = *world.GetMerchant(i);
                if (h.IsHuman()) best = std::max<int32_t>(best, h.GetTotalReputation(world));
            }
            if (best != INT16_MIN) m->UpdateReputationFactor(world, best);
        }
        // The delay is added to the old due tick and not to the present one, so an event handled
        // late does not push all later decisions back.
        ev.dueTick += static_cast<uint32_t>(Decide(state, merchant, ev));
    } else {
        ev.dueTick += kHumanMerchantEventDelay;
    }
    // The next due tick must lie in the future, or the event would be due again at once. This
    // catches an event that ran very late and a delay that is not positive.
    if (ev.dueTick <= now) ev.dueTick = now + 1;
    return true;
}

int32_t Decide(CGameState& state, uint16_t merchant, CEvent& ev) {
    CMerchant* mp = state.world.GetMerchant(merchant);
    if (!mp) return kDecisionSpacing;
    CMerchant& m = *mp;
    using L = MerchantEventLayout;

    // The counter is raised before it is tested, so from zero the values run 1, 2, 3 and then 4,
    // which resets it: the office targets are set on every fourth decision. The fleet step works
    // the same way and comes round on every thirty-first.
    uint8_t officeStep = static_cast<uint8_t>(ev.U8At(L::kOfficeStep) + 1);
    if (officeStep > 3) {
        officeStep = 0;
        SetOfficeTargets(state.world, m);
    }
    ev.SetU8At(L::kOfficeStep, officeStep);

    uint8_t fleetStep = static_cast<uint8_t>(ev.U8At(L::kFleetStep) + 1);
    if (fleetStep > 30) {
        fleetStep = 0;
        if (IsSpecial(m)) ArmShips(state, m);
        else AssignShipBases(state, m);
    }
    ev.SetU8At(L::kFleetStep, fleetStep);

    // This comes before the house and guild steps, but the loans and sales it posts are only
    // queued commands. Outside the setup phase those steps therefore still see the old cash.
    if (m.cash < 5000) HandleMoneyTrouble(state, merchant);

    // The gate is part of the saved event, so it moves on every machine;
    // only the commands the two steps post are the host's.
    if (!IsSpecial(m)) {
        uint8_t gate = static_cast<uint8_t>(ev.U8At(L::kHouseGate) + 1);
        if (gate != 0) {
            ConsiderHouse(state, merchant);
            gate = 0;
        }
        ev.SetU8At(L::kHouseGate, gate);
        ConsiderGuild(state, merchant);
    }
    return kDecisionSpacing + m.decisionDelay;
}

void SetOfficeTargets(CWorld& world, CMerchant& m) {
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, CKontor& k) {
        const uint32_t sit = Situation(world, k.town);
        const int64_t days = (sit & kLongStockTowns) ? 35 : (sit & kMiddleStockTowns) ? 28 : 14;
        for (int g = 0; g < kGoodsCount; ++g) {
            // A town's long use asks for 35 days, a middle one for 28 and the others for 14. Any
            // use is carried to the next whole unit above it, even from an exact multiple: with a
            // unit of 200, a need of 140 gives 200 and a need of 400 gives 600. No use gives 0.
            int64_t target = int64_t(k.consumedToday[g]) * days;
            const int64_t unit = GoodTradeUnit(g);
            target = target > 0 ? (target / unit + 1) * unit : 0;
            k.minStock[g] = static_cast<int32_t>(std::min<int64_t>(target, INT32_MAX));
        }
        k.flags |= CKontor::kComputerTrading;
    });
}

void ArmShips(CGameState& state, CMerchant& m) {
    const std::vector<uint16_t> fleet = FleetOf(state.ships, m);
    size_t armed = 0;
    for (uint16_t i : fleet)
        if (state.ships.GetShip(i)->autoFlags & kArmedMark) ++armed;
    // The quarter is rounded down, so nine ships call for two armed ones and a fleet of up to
    // three calls for none. The loop below arms the first fitting ship in fleet order and returns,
    // leaving the rest to later fleet steps.
    if (armed >= fleet.size() / 4) return;
    for (uint16_t i : fleet) {
        CShip& s = *state.ships.GetShip(i);
        if ((s.autoFlags & kArmedMark) || (s.shipClass & 3) == 0) continue;
        s.autoFlags |= kArmedMark;
        if (s.level < kTopUpgradeLevel) ++s.level;
        return;
    }
}

void AssignShipBases(CGameState& state, CMerchant& m) {
    const CWorld& world = state.world;
    const uint32_t towns = std::min<uint32_t>(world.GetTownCount(), kMaxTowns);
    if (towns == 0) return;
    std::array<int, kMaxTowns> room{};
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (k.town < towns) room[k.town] = kOfficeTownRoom;
    });
    const uint32_t home = m.homeTown < towns ? m.homeTown : 0;
    // Set after the offices, so that an office in the home town does not lower its room to that of
    // an ordinary office town.
    room[home] = kHomeTownRoom;
    auto noLarge = [&](uint32_t t) { return (Situation(world, t) & TownSituation::kNoLargeShips) != 0; };

    const std::vector<uint16_t> fleet = FleetOf(state.ships, m);
    auto ship = [&](uint16_t i) -> CShip& { return *state.ships.GetShip(i); };
    auto isLarge = [](const CShip& s) { return (s.shipClass & 7) >= 2; };

    // Those that keep their base take their places first; the others go
    // where most room is left, the home town on a tie.
    auto place = [&](bool large) {
        // The first pass marks every ship of this size that loses its place with kNoBase, and the
        // second pass finds its ships by that mark. Merging the passes would let a moved ship take
        // a place that a later ship in the list could have kept.
        for (uint16_t i : fleet) {
            CShip& s = ship(i);
            if (isLarge(s) != large) continue;
            if (s.homeTown < towns && room[s.homeTown] > 0 && !(large && noLarge(s.homeTown))) --room[s.homeTown];
            else s.homeTown = kNoBase;
        }
        for (uint16_t i : fleet) {
            CShip& s = ship(i);
            if (isLarge(s) != large || s.homeTown != kNoBase) continue;
            uint32_t choice = large && noLarge(home) ? 0 : home;
            // The strict comparison lets the home town win a tie, and counting down favours the
            // higher town number among the others. With home room 4, one office with room 2 and
            // five small ships without a base, the order is home, home, home, office, home. Room
            // may fall below zero, which spreads surplus ships evenly.
            for (uint32_t t = towns; t-- > 0;)
                if (!(large && noLarge(t)) && room[t] > room[choice]) choice = t;
            s.homeTown = static_cast<uint8_t>(choice);
            --room[choice];
        }
    };
    // A small ship without a valid base is first put in town 0. It keeps that place if room is
    // left there, and is otherwise marked and placed like the rest.
    for (uint16_t i : fleet)
        if (!isLarge(ship(i)) && ship(i).homeTown >= towns) ship(i).homeTown = 0;
    // Large ships go first because they have fewer towns to choose from; the small ones share the
    // room that remains.
    place(true);
    place(false);
}

void ConsiderGuild(CGameState& state, uint16_t merchant) {
    const CWorld& world = state.world;
    const CMerchant* mp = world.GetMerchant(merchant);
    if (!mp || world.setupPhase != 0 || (mp->computerFlags & 0x4)) return;
    const CMerchant& m = *mp;
    uint32_t best = kMaxTowns;
    // Starting at 1 means that a reputation of at least 2 is needed. Of equally good towns the
    // first in the office chain is kept.
    int16_t bestReputation = 1;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (!InPlay(world, k.town) || ((m.guildMask >> (k.town & 31)) & 1)) return;
        const int16_t r = m.GetTownReputation(k.town);
        if (r > bestReputation) {
            bestReputation = r;
            best = k.town;
        }
    });
    if (best == kMaxTowns) return;
    const int32_t fee = GuildFee(*world.GetTown(best), best, m);
    // The fee may take at most a quarter of his cash: a fee of 21000 needs 84000. Since the fee is
    // never below 5000, a merchant in debt always stops here.
    if (fee > m.cash / 4 || !state.seat.IsHost()) return;
    state.outbox.push_back(ToCommand(cmd::GuildMembership{merchant, static_cast<int32_t>(best), fee / 2}));
}

// Writes town and houseClass only when it returns true, so callers must not use them otherwise.
// Equal scores keep the first town and class found.
bool ChooseHouseTown(const CGameState& state, const CMerchant& m, uint8_t& town, int& houseClass) {
    const CWorld& world = state.world;
    int64_t bestScore = kHouseScoreNeeded;
    bool found = false;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (!InPlay(world, k.town)) return;
        const CTown& t = *world.GetTown(k.town);
        for (int c = 0; c < 3; ++c) {
            // A house of the class already in the queue brings the score to zero, so the town gets
            // no second one until the first is done. Otherwise 990 citizens and room for 1000 give
            // 99 and pass, while 980 give 98 and do not. With room of 10 or less the score is not
            // divided, and a single citizen is enough.
            const int64_t weight = HousesUnderConstruction(t, c) > 0 ? 0 : 100;
            int64_t score = weight * t.citizens[static_cast<size_t>(c)];
            if (t.housingSpace[static_cast<size_t>(c)] > 10) score /= t.housingSpace[static_cast<size_t>(c)];
            if (score > bestScore) {
                bestScore = score;
                town = k.town;
                houseClass = c;
                found = true;
            }
        }
    });
    return found;
}

void ConsiderHouse(CGameState& state, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || state.world.setupPhase != 0) return;
    uint8_t town = 0;
    int houseClass = 0;
    if (!ChooseHouseTown(state, *m, town, houseClass)) return;
    const uint8_t kind = static_cast<uint8_t>(kFirstHouseKind + kHouseKindsPerClass * houseClass);
    uint8_t row = 0, col = 0;
    if (!FindHouseSite(state, merchant, town, kind, row, col)) return;
    // FindHouseSite works out the facing by the same rule. The two must agree, or the site found
    // would not be the one for the building ordered.
    const uint8_t facing = state.world.GetTown(town)->facingBalance > 0 ? kFacingMirrored : kFacingPlain;
    if (!state.seat.IsHost()) return;
    state.outbox.push_back(
        ToCommand(cmd::OrderBuildingByKind{static_cast<uint8_t>(merchant), town, row, col, kind, facing}));
}

int32_t BidForBuilding(const CGameState& state, uint16_t merchant, uint32_t town, uint16_t item, uint16_t) {
    const CWorld& world = state.world;
    const CMerchant* mp = world.GetMerchant(merchant);
    const CTown* tp = world.GetTown(town);
    if (!mp || !tp || mp->IsHuman() || IsSpecial(*mp)) return 0;
    const CTownBuilding* b = tp->GetBuilding(item);
    if (!b || b->workLeft != 0 || b->owner == merchant) return 0;
    if (town != mp->homeTown && !HasOfficeIn(world, *mp, town)) return 0;
    int64_t bid = BuildingBidBase(mp->cash, BuildingResaleValue(state, town, item));
    const int houseClass = HouseClassOfKind(b->kind);
    if (houseClass >= 0) {
        const size_t c = static_cast<size_t>(houseClass);
        const int64_t space = tp->housingSpace[c] + int64_t(kRoomPerHouse[c]) * HousesUnderConstruction(*tp, houseClass);
        // The bid follows how crowded the class is, counting houses still being built as room. A
        // base of 6000 with 450 citizens, room for 360 and one queued house of 140 gives 6000 *
        // 450 / 500 = 5400.
        if (space > 0) bid = bid * tp->citizens[c] / space;
    } else if (b->kind < kTownUnitCount) {
        // A production building is worth having only where the town's work
        // of its type pays, and as far as the computer offices keep their
        // places filled.
        const bool pays = tp->production[b->kind].typeEfficiency >= 1000 ||
                          (b->kind == kFisheryType && tp->fishingYield >= 1000);
        if (!pays) return 0;
        int64_t workers = 0, places = 0;
        world.Kontors().ForEachInChain(tp->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            const CMerchant* owner = world.GetMerchant(k.owner);
            if (!owner || owner->IsHuman()) return;
            world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& bu) {
                workers += bu.workers;
                places += bu.workplaces;
            });
        });
        // All businesses of the computer offices in the town count, whatever their type: 90
        // workers in 120 places bring the bid to three quarters. With no places at all the base
        // bid stands.
        if (places > 0) bid = bid * workers / places;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(bid, 0, INT32_MAX));
}

} // namespace velmora
