#include "rules/MerchantGrowth.h"

#include "rules/BuildingCommands.h"
#include "rules/EventDispatch.h"
#include "rules/Founding.h"
#include "rules/MerchantDay.h"
#include "rules/Shipyard.h"
#include "rules/ShipyardCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// A computer merchant that takes part in the world's growth (0x4 marks the
// special ones kept out of it).
bool IsGrowingComputer(const CMerchant& m) { return m.IsComputer() && !m.IsOutOfGame(); }

int CountOfficesOf(const CWorld& world, const CMerchant& m) {
    int n = 0;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor&) { ++n; });
    return n;
}

// Workers and workplaces of the businesses of the computer merchants'
// offices in the town.
struct Staffing {
    int64_t workers = 0;
    int64_t places = 0;
};
Staffing ComputerStaffing(const CWorld& world, const CTown& town) {
    Staffing s;
    world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
        const CMerchant* owner = world.GetMerchant(k.owner);
        if (!owner || !owner->IsComputer()) return;
        world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
            s.workers += b.workers;
            s.places += b.workplaces;
        });
    });
    return s;
}

// The richest computer merchant by cash per office, from the last to the
// first so that the later one wins a tie; 0xFFFF none. A merchant in debt
// has nothing to spend on a new office.
uint16_t ChooseOfficeFounder(const CWorld& world) {
    uint16_t best = 0xFFFF;
    uint32_t bestValue = static_cast<uint32_t>(growth::kGrowthCash);
    for (uint16_t i = world.GetMerchantCount(); i-- > 0;) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!IsGrowingComputer(m) || m.cash <= 0) continue;
        const int offices = CountOfficesOf(world, m);
        if (offices >= growth::kMostOffices) continue;
        const uint32_t value = static_cast<uint32_t>(m.cash) / static_cast<uint32_t>(offices > 0 ? offices : 1);
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    return best;
}

// The open market whose town works the most trades well, shared among the
// offices already there; 0xFF none. Towns where the computer merchants'
// businesses lack hands are passed over.
uint8_t ChooseOfficeTown(const CWorld& world) {
    constexpr uint16_t kGoodEfficiency = 1000;
    constexpr int kFirstTrade = 3;
    uint8_t best = 0xFF;
    int64_t bestScore = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        if (!(town.buildingFlags & TownBuildings::kMarketOpen)) continue;
        const Staffing s = ComputerStaffing(world, town);
        if (s.places > 0 && s.workers / 7 < s.places / 10) continue;
        int64_t trades = 0;
        for (int type = kFirstTrade; type < kTownUnitCount; ++type)
            if (town.production[static_cast<size_t>(type)].typeEfficiency > kGoodEfficiency) ++trades;
        int64_t offices = 0;
        world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown,
                                       [&](uint16_t, const CKontor&) { ++offices; });
        const int64_t score = 1000 * trades / (offices > 0 ? offices : 1);
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<uint8_t>(t);
        }
    }
    return best;
}

int64_t WorldPopulation(const CWorld& world) {
    int64_t q = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) q += std::max(world.GetTown(t)->population, 0);
    return q;
}

// The class of the new ship and the first town, from his home town on,
// whose yard can build it for him.
void OrderComputerShip(CGameState& state, uint16_t merchant) {
    CWorld& world = state.world;
    const CMerchant& m = *world.GetMerchant(merchant);
    const uint32_t towns = world.GetTownCount();
    const CTown* home = world.GetTown(m.homeTown);
    if (!home) return;
    int shipClass = m.cash < growth::kGrowthCash || (home->situation & TownSituation::kNoLargeShips) ? 1 : 3;
    if (!CanBuildShipType(*home, shipClass)) --shipClass;
    for (uint32_t k = 0; k < towns; ++k) {
        const uint32_t t = (m.homeTown + k) % towns;
        CShipyardQuote quote;
        if (!GetShipBuildCost(state, *world.GetTown(t), quote, shipClass, merchant)) continue;
        state.outbox.push_back(ToCommand(
            cmd::OrderShip{static_cast<uint8_t>(shipClass), static_cast<uint8_t>(merchant), static_cast<int32_t>(t), 1}));
        return;
    }
}

} // namespace

bool OnNeuesKontor(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint16_t merchant = ChooseOfficeFounder(world);
    if (merchant == 0xFFFF) {
        ev.dueTick += growth::kRetryShort;
        return true;
    }
    const uint8_t town = ChooseOfficeTown(world);
    if (town == 0xFF) {
        ev.dueTick += growth::kRetryLong;
        return true;
    }
    FoundKontor(state, merchant, town);
    ev.dueTick += (uint32_t{town} + merchant + 120) * 72;
    return true;
}

bool OnNeuesSchiff(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const CWorld& world = state.world;
    const int64_t people = WorldPopulation(world);
    int64_t ships = 0;
    uint16_t candidate = 0xFFFF;
    int64_t fewest = 1000;
    for (uint16_t i = world.GetMerchantCount(); i-- > 0;) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!IsGrowingComputer(m)) {
            ships += m.activeShips;
            continue;
        }
        const int64_t fleet = state.ships.CountFleet(m.firstShip);
        ships += fleet;
        if (fleet < fewest) {
            fewest = fleet;
            candidate = i;
        }
    }
    if (ships * growth::kPeoplePerShip >= people || candidate == 0xFFFF) {
        ev.dueTick += growth::kRetryShort;
        return true;
    }
    ev.dueTick += growth::kRetryLong;
    // Only the host orders; the order reaches every machine as a command.
    if (state.seat.IsHost()) OrderComputerShip(state, candidate);
    return true;
}

void NewBusinessRhythm(CGameState& state, CEvent& ev) {
    constexpr uint64_t kIntervalScale = 110592000;
    constexpr uint64_t kOne = 1024;
    constexpr uint64_t kFastest = 1536;
    constexpr uint64_t kLevelStep = 102;
    const CWorld& world = state.world;
    int64_t most = 0;
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!m.IsHuman()) continue;
        int64_t w = std::max(m.fleetCrew, 0);
        world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
            world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next,
                                              [&](uint16_t, const CBusiness& b) { w += b.workers; });
        });
        most = std::max(most, w);
    }
    const uint32_t workforce = static_cast<uint32_t>(std::min<int64_t>(most, UINT32_MAX));
    uint64_t interval = kIntervalScale / (1 + static_cast<uint64_t>(WorldPopulation(world)));
    // In 64 bits: a saved figure of 0xFFFFFFFF must not make the divisor 0.
    uint64_t growthRate = uint64_t{workforce} * kOne / (uint64_t{ev.U32At(8)} + 1);
    ev.SetU32At(8, workforce);
    growthRate += kLevelStep * world.startLevel;
    if (growthRate > kOne) interval = interval * kOne / std::min(growthRate, kFastest);
    ev.SetU32At(12, static_cast<uint32_t>(std::max<uint64_t>(interval, 1)));
}

// The dispatcher runs the rhythm on the new-business record, which heads the
// queue while it runs.
void NewBusinessStep(CGameState& state) {
    CEvent* ev = state.events.GetEvent(state.events.Head());
    if (ev && ev->type == EREIGNIS_NEUES_GEWERBE) NewBusinessRhythm(state, *ev);
}

// ---------------------------------------------------------------------------
// The computer merchants' business building (host only).

namespace {

constexpr int kBusinessShortList = 5;
constexpr int kFirstBuiltTrade = 4;
constexpr int64_t kBusinessLargeTown = 100000;
constexpr uint16_t kWorkingTrade = 1000;

struct BusinessTownChoice {
    uint8_t town;
    int64_t priority;
};

// What the world's markets lack: for each business type the ratio of the
// demand for its good to the supply (0: not wanted), and the same for oil.
struct MarketNeeds {
    std::array<int64_t, kBusinessTypes> type{};
    int64_t oil = 0;
};

MarketNeeds MeasureNeeds(const CWorld& world) {
    std::array<int64_t, kTradeGoodsCount> demand{}, supply{}, stock{};
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            demand[g] += int64_t{town.demandToday[g]} + town.consumedToday[g];
            supply[g] += town.expectedOutput[g];
            stock[g] += town.stock[g];
        }
        world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            for (int g = 0; g < kTradeGoodsCount; ++g) demand[g] += k.consumedToday[g];
        });
        for (const CTownWorkshop& ws : town.workshops) {
            if (ws.type >= growth::kWorkshopGood.size()) continue;
            const uint8_t g = growth::kWorkshopGood[ws.type];
            if (g < kTradeGoodsCount) supply[g] += ws.GetExpectedOutput();
        }
    }
    // Grain, honey, wine and hemp are wanted a little more; outside March
    // to November nobody sows grain, keeps bees or grows hemp.
    for (int g : {0, 5, 7, 17}) demand[g] += demand[g] >> 3;
    if (world.month < 2 || world.month > 10)
        for (int g : {0, 5, 17}) demand[g] = 0;

    MarketNeeds needs;
    for (int g = kTradeGoodsCount - 1; g >= 0; --g) {
        const int64_t d = demand[g], u = supply[g];
        const int64_t margin = u + (u >> 5) + (u >> 4);
        int64_t value = 0;
        if (d >= (stock[g] >> 5) && d >= margin) value = u > 100 ? d / (u / 100) : 100;
        const uint8_t maker = growth::kMakerOfGood[static_cast<size_t>(g)];
        if (maker == growth::kNoGood) needs.oil = value;
        else needs.type[maker] = value;
    }
    return needs;
}

// Whether the office may take a business that works `input`: it must hold
// at least half the minimum stock it keeps of that good.
bool HoldsInput(const CKontor& k, uint8_t input) {
    if (input >= kTradeGoodsCount || k.minStock[input] <= 0) return true;
    return k.stock[input] >= k.minStock[input] / 2;
}

// The row and column of a new business of the type near the office (or the
// town's entry); false when the ground has no site for it.
bool FindBusinessSiteFor(CGameState& state, const CTown& town, const CKontor* office, uint8_t type, uint8_t& row,
              uint8_t& col) {
    const int r = town.grid.entry.row + (state.rand.Next() & 3);
    const int c = town.grid.entry.col + (state.rand.Next() & 3);
    row = static_cast<uint8_t>(std::min(r, 255));
    col = static_cast<uint8_t>(std::min(c, 255));
    if (office) office->FindBusinessSite(state.world, row, col, state.world.day & 3, type);
    return town.grid.FindNearestSite(row, col, type, 0, (town.situation & TownSituation::kSiege) != 0);
}

void QueueBusinessOrder(CGameState& state, uint8_t owner, uint8_t town, uint8_t row, uint8_t col, uint8_t type) {
    state.outbox.push_back(ToCommand(cmd::OrderBuildingByKind{owner, town, row, col, type, 0}));
}

// The town's offices whose computer owner builds a business of the type,
// in the order they are tried: first the merchants of the first kind with
// the money, then the others; the first for which a site is found gets the
// order. True when an order was queued.
bool OrderThroughOffices(CGameState& state, const CTown& town, uint8_t type) {
    const CWorld& world = state.world;
    const uint8_t input = growth::kMainInput[type];
    const bool inputScarce = input < kTradeGoodsCount && town.stock[input] < town.thresholds[input][0];
    for (int pass = inputScarce ? 1 : 0; pass < 2; ++pass) {
        bool ordered = false;
        world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            const CMerchant* owner = world.GetMerchant(k.owner);
            if (!owner) return Walk::Next;
            const uint16_t kind = owner->computerFlags & 7;
            const bool qualifies = pass == 0 ? owner->cash >= growth::kGrowthCash && kind == 1
                                             : owner->cash > growth::kGrowthCash && kind > 1;
            if (!qualifies || !HoldsInput(k, input)) return Walk::Next;
            uint8_t row = 0, col = 0;
            if (!FindBusinessSiteFor(state, town, &k, type, row, col)) return Walk::Next;
            QueueBusinessOrder(state, static_cast<uint8_t>(k.owner), town.index, row, col, type);
            ordered = true;
            return Walk::Stop;
        });
        if (ordered) return true;
    }
    return false;
}

// The computer office owner who builds the fishermen's house, as for any
// other business; with none the town builds it for itself.
bool OrderFishermensHouse(CGameState& state, const CTown& town) {
    if (OrderThroughOffices(state, town, growth::kFishermensHouse)) return true;
    uint8_t row = 0, col = 0;
    if (!FindBusinessSiteFor(state, town, nullptr, growth::kFishermensHouse, row, col)) return false;
    QueueBusinessOrder(state, kTownOwner, town.index, row, col, growth::kFishermensHouse);
    return true;
}

} // namespace

void BuildBusinessesAI(CGameState& state) {
    CWorld& world = state.world;
    bool someoneRich = false;
    for (uint16_t i = growth::kFirstPlayerMerchant; i < world.GetMerchantCount(); ++i)
        if (world.GetMerchant(i)->cash > growth::kGrowthCash) someoneRich = true;
    if (!someoneRich) return;

    MarketNeeds needs = MeasureNeeds(world);

    std::vector<BusinessTownChoice> order;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        int64_t priority = town.population > kBusinessLargeTown ? 2 * kBusinessLargeTown - town.population : kBusinessLargeTown;
        priority -= state.rand.Next() & 0xFFFF;
        if (town.situation & TownSituation::kKindMask) {
            // What such a town builds already is not built elsewhere now.
            town.FindInList(town.constructionHead, [&](uint16_t, const CTownBuilding& b) {
                if (b.kind < kBusinessTypes) needs.type[b.kind] = 0;
                return false;
            });
            const Staffing s = ComputerStaffing(world, town);
            if (s.places > 0 && s.workers * 20 < s.places * 17) priority = 0;
        }
        order.push_back({static_cast<uint8_t>(t), priority});
    }
    needs.type[0] = 0;

    // The five most wanted trades, most wanted first; an equal need keeps
    // the earlier type ahead.
    std::array<uint8_t, kBusinessShortList> shortList{};
    int listed = 0;
    for (int type = kFirstBuiltTrade; type < kBusinessTypes; ++type) {
        int pos = listed;
        while (pos > 0 && needs.type[type] > needs.type[shortList[pos - 1]]) --pos;
        if (pos >= kBusinessShortList) continue;
        for (int k = std::min(listed, kBusinessShortList - 1); k > pos; --k) shortList[k] = shortList[k - 1];
        shortList[pos] = static_cast<uint8_t>(type);
        listed = std::min(listed + 1, kBusinessShortList);
    }

    // A later town moves ahead of an earlier one only when strictly higher.
    std::stable_sort(order.begin(), order.end(),
                     [](const BusinessTownChoice& a, const BusinessTownChoice& b) { return a.priority > b.priority; });

    if (needs.oil > needs.type[shortList[0]]) {
        for (const BusinessTownChoice& c : order) {
            if (c.priority <= 0) break;
            const CTown& town = *world.GetTown(c.town);
            if (town.fishingYield < growth::kOilFishingYield) continue;
            if (OrderFishermensHouse(state, town)) return;
        }
    }

    for (int e = 0; e < listed; ++e) {
        const uint8_t type = shortList[e];
        if (needs.type[type] <= 0) return;
        for (const BusinessTownChoice& c : order) {
            if (c.priority < 1) break;
            const CTown& town = *world.GetTown(c.town);
            if (town.production[type].typeEfficiency < kWorkingTrade) continue;
            if (OrderThroughOffices(state, town, type)) return;
        }
    }
}

void RegisterMerchantGrowthEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_NEUES_KONTOR, OnNeuesKontor);
    table.SetHandler(EREIGNIS_NEUES_SCHIFF, OnNeuesSchiff);
}

} // namespace velmora
