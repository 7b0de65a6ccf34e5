// The host's draws of the control event that strike a town or an office:
// plague, fire, the shipyards' auctions, a grievance for the league's diet
// and thefts from trading offices.

#include "rules/ControlEvent.h"
#include "rules/HappeningCommands.h"

#include "common/Goods.h"
#include "rules/BankCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {

// The ship auctions of a year lie 123 to 251 days apart.
constexpr uint32_t kAuctionSpacing = 31488;
// The towns whose shipyards hold auctions: those of kinds 0x40 and 0x80.
constexpr uint32_t kAuctionTownKinds = 0xC0;
// A grievance needs a league of this many towns.
constexpr uint32_t kGrievanceTowns = 17;
constexpr uint8_t kNoMotion = 6;
// An office stores this many units per guard it needs.
constexpr int32_t kStorePerGuard = 200;

uint16_t ClampToU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The host draws a town for a happening; a town already struck by it (its
// situation bit set), a client or a world without towns draws none.
const CTown* DrawStruckTown(CGameState& state, uint32_t happening, uint32_t& index) {
    if (!state.seat.IsHost()) return nullptr;
    const uint32_t towns = state.world.GetTownCount();
    if (towns == 0) return nullptr;
    index = static_cast<uint32_t>(state.rand.Next()) % towns;
    const CTown* town = state.world.GetTown(index);
    return (town->situation & happening) ? nullptr : town;
}

} // namespace

void DrawPlague(CGameState& state) {
    uint32_t t = 0;
    const CTown* struck = DrawStruckTown(state, TownSituation::kEpidemic, t);
    if (!struck) return;
    const CTown& town = *struck;
    const CWorld& world = state.world;
    // Crowded streets and too few churches and hospitals.
    const int64_t population = town.population;
    int e = 0;
    if (int64_t{town.streets} * 100 < int64_t{town.streetLimit} * 75) ++e;
    if ((int64_t{town.churchesDone} + town.hospitalsDone) * 50000 < population * 8) ++e;
    if (state.rand.Next() % 100 >= 2 * e + 1) return;
    const int f = (state.rand.Next() & 3) + 1;
    std::array<uint8_t, 4> delays{};
    for (uint8_t& d : delays) d = static_cast<uint8_t>((state.rand.Next() & 31) + 49);
    const uint32_t end = world.tick + static_cast<uint32_t>(state.rand.Next() % 10 + f + 10 * e) * kTicksPerDay;
    const uint16_t limit = ClampToU16(population / 40);
    const uint16_t day = static_cast<uint16_t>(world.dayOfYear + f);
    state.outbox.push_back(ToCommand(cmd::StartPlague{.delays = delays,
                                                      .endTick = end,
                                                      .limitToday = limit,
                                                      .startDay = day,
                                                      .town = static_cast<uint16_t>(t)}));
}

void DrawFire(CGameState& state) {
    uint32_t t = 0;
    const CTown* struck = DrawStruckTown(state, TownSituation::kFire, t);
    if (!struck) return;
    const CTown& town = *struck;
    const CWorld& world = state.world;
    const int64_t population = town.population;
    const bool fewWells = int64_t{town.wells} * 5000 < population * 8;
    if (state.rand.Next() % 100 >= (fewWells ? 5 : 1)) return;
    const uint16_t limit = ClampToU16(fewWells ? population / 800 : population / 300);
    const uint32_t start = world.tick + 512 + static_cast<uint32_t>(state.rand.Next() & 4095);
    // It breaks out in the last finished house or workshop among the first
    // items of the town.
    const uint32_t k = static_cast<uint32_t>(state.rand.Next() & 63) + 1;
    const uint32_t items = std::min<uint32_t>(k, town.Capacity());
    const CTownBuilding* place = nullptr;
    for (uint16_t i = 0; i < items; ++i) {
        const CTownBuilding& b = town.buildings[i];
        if (b.kind < 30 && b.workLeft == 0 && b.row < town.grid.rows && b.col < town.grid.cols) place = &b;
    }
    if (!place) return;
    state.outbox.push_back(ToCommand(cmd::StartFire{
        .startTick = start, .limit = limit, .row = place->row, .col = place->col, .town = static_cast<uint8_t>(t)}));
}

void PlanShipAuctions(CGameState& state) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    // Only some towns' shipyards hold auctions; without one, nothing is
    // planned (the town walk below would never end).
    bool anyYard = false;
    for (uint32_t t = 0; t < towns && !anyYard; ++t) anyYard = (world.GetTown(t)->situation & kAuctionTownKinds) != 0;
    if (!anyYard) return;

    const uint64_t end = (uint64_t{world.year} + 1) * kTicksPerYear;
    // The plan goes on from the last auction already pending, so a second
    // plan in a year does not crowd them.
    uint64_t at = world.tick;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent& e = *state.events.GetEvent(i);
        if (e.type == EREIGNIS_VERSTEIGERUNG) at = e.dueTick;
    }
    for (;;) {
        at += kAuctionSpacing + static_cast<uint32_t>(state.rand.Next() & 32767);
        if (at >= end) break;
        uint32_t t = static_cast<uint32_t>(state.rand.Next()) % towns;
        while ((world.GetTown(t)->situation & kAuctionTownKinds) == 0) t = t == 0 ? towns - 1 : t - 1;
        state.outbox.push_back(ToCommand(cmd::ScheduleAuction{static_cast<int32_t>(at), static_cast<int32_t>(t)}));
    }
}

void DrawLeagueGrievance(CGameState& state) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    const uint16_t merchants = world.GetMerchantCount();
    const CMerchant* alderman = world.GetMerchant(world.aldermanMerchant);
    if (!alderman || !alderman->IsHuman() || towns < kGrievanceTowns) return;
    if ((state.rand.Next() & 3) != 0) return;

    // The accused: a town outside the league whose market is open.
    int k = ((static_cast<int>(static_cast<uint32_t>(state.rand.Next()) % towns)) - 16) & 255;
    uint32_t accused = towns;
    for (uint32_t t = 0; t < towns && k >= 0; ++t) {
        const CTown& town = *world.GetTown(t);
        if ((town.situation & TownSituation::kLeagueTown) || !(town.buildingFlags & TownBuildings::kMarketOpen))
            continue;
        accused = t;
        --k;
    }
    if (accused == towns) return;
    const uint8_t kind = static_cast<uint8_t>((state.rand.Next() & 1) + 5);
    uint32_t named = static_cast<uint32_t>(state.rand.Next()) % towns;
    if (named == accused) ++named;
    const CMerchant* who = named < merchants ? world.GetMerchant(static_cast<uint16_t>(named)) : nullptr;
    const uint8_t nameFirst = who ? who->firstNameIndex : 0;
    const uint8_t nameFamily = who ? who->familyNameIndex : 0;

    // The accuser: a league town's mayor, a councillor or a computer
    // merchant (a human mayor does not accuse).
    int g = state.rand.Next() % 12;
    uint32_t accuserTown = towns;
    uint8_t first = 0, family = 0, standing = 0, rank = 0;
    for (uint32_t t = 0; t < towns && g >= 0; ++t) {
        const CTown& town = *world.GetTown(t);
        if (!(town.situation & TownSituation::kLeagueTown)) continue;
        const CMerchant* mayor = town.mayor < merchants ? world.GetMerchant(town.mayor) : nullptr;
        if (mayor && mayor->IsHuman()) continue;
        accuserTown = t;
        if (!mayor) {
            const size_t slot = static_cast<uint8_t>(~town.mayor) & 3;
            first = town.councilFirstName[slot];
            family = town.councilFamilyName[slot];
            standing = town.councilRankValue[slot];
            rank = town.councilRank[slot];
        } else {
            first = mayor->firstNameIndex;
            family = mayor->familyNameIndex;
            standing = mayor->GetRankValue();
            rank = mayor->homeTown < mayor->townRank.size() ? mayor->townRank[mayor->homeTown] : 0;
        }
        --g;
    }
    if (accuserTown == towns) return;
    if ((state.rand.Next() & 7) != 0) return;
    const uint32_t due = world.tick + static_cast<uint32_t>((state.rand.Next() & 7) + 5) * kTicksPerDay;
    const uint8_t accuser = static_cast<uint8_t>(accuserTown);
    state.outbox.push_back(ToCommand(cmd::ScheduleLeagueReason{.dueTick = due,
                                                               .accusedTown = static_cast<uint8_t>(accused),
                                                               .kind = kind,
                                                               .detailA = nameFirst,
                                                               .detailB = nameFamily,
                                                               .motion = kNoMotion,
                                                               .speakerFirst = first,
                                                               .speakerFamily = family,
                                                               .speakerTown = accuser,
                                                               .standing = standing,
                                                               .rank = rank}));
}

uint8_t TheftUnits(int64_t officeStock, uint32_t draw, int good) {
    if (officeStock <= 0) return 0;
    const int64_t factor = ((draw >> 4) & 7) + (draw & 15) + 4;
    // factor x S x S / 256 / 10 / unit, without the overflow: a product past
    // the bound is more than 255 units anyway.
    const int64_t divisor = int64_t{256} * 10 * GoodTradeUnit(good);
    const int64_t a = factor * officeStock;
    if (a > 256 * divisor / officeStock) return 255;
    return static_cast<uint8_t>(std::min<int64_t>(a * officeStock / divisor, 255));
}

void DrawOfficeTheft(CGameState& state) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    for (uint16_t mi = world.GetMerchantCount(); mi-- > 0;) {
        if (!world.GetMerchant(mi)->IsHuman()) continue;
        std::vector<uint16_t> offices;
        world.Kontors().ForEachInChain(world.GetMerchant(mi)->firstKontor, &CKontor::nextOfOwner,
                                       [&](uint16_t i, const CKontor&) { offices.push_back(i); });
        for (uint16_t k : offices) {
            const CKontor& office = *world.GetKontor(k);
            const int64_t needed = (int32_t{office.capacity} - 50) / kStorePerGuard + 1;
            if (office.guards >= needed) continue;
            int64_t stock = 0;
            for (int g = 0; g < kTradeGoodsCount; ++g) stock += office.stock[g];
            const int64_t loads = stock / kLoadUnits - 50;
            if (loads <= 0) continue;
            // Only offices short of two guards or more run a risk.
            const int64_t risk = ((needed - 1) * loads / (office.guards + 1) - loads) * 128 / 25;
            if ((state.rand.Next() & 4095) >= risk) continue;

            cmd::ScheduleBurglary theft;
            theft.goods.fill(255);
            theft.owner = static_cast<uint8_t>(mi);
            theft.town = office.town;
            theft.delay = static_cast<uint16_t>((state.rand.Next() & 2047) + 100);
            size_t slot = 0;
            for (int g = 0; g < kTradeGoodsCount - 1; ++g) {
                if (office.stock[g] <= 0) continue;
                const uint8_t units = TheftUnits(stock, static_cast<uint32_t>(state.rand.Next()), g);
                if (units <= theft.amounts[slot]) continue;
                theft.goods[slot] = static_cast<uint8_t>(g);
                theft.amounts[slot] = units;
                slot = (slot + 1) % 6;
            }
            state.outbox.push_back(ToCommand(theft));
        }
    }
}

} // namespace velmora
