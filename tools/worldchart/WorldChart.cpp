// velmora_worldchart DATA_FOLDER YEARS [SEED] [TOWN...]
//
// Starts a one-player game on the standard map, as the new-game screen does,
// runs it a day per time step as the headless runner does, and prints when
// play begins and after every year: the towns' people and stocks of a few
// staple goods, the day's flows of every good in the whole world, the
// merchants' offices and trades, the computer merchants' ships (at sea and
// in port), cash and companies' value. Towns named (by the start of their
// name, by their number, or "*" for all) are charted one by one too, with
// the grain and beer that reached them from outside over the year.
//
// CHART_UNIT=n charts the making of the good of town unit n in every town.
// CHART_TYPES=ddd... draws the standard map's trades again, as the data
// generator does, with these town types (a digit 0..4 per town) in place of
// the sites' regions, to see how the world fares with another draw.

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr int kGrain = 0, kFish = 2, kBeer = 3, kWood = 11;

bool Start(CGameSession& session, uint32_t seed) {
    session.Reset();
    if (session.HostGame(1, false, "Estandar", false) != 1) return false;
    session.LoadNameLists();
    session.LoadChartTables();
    if (!session.LoadMapSetup("Standard24")) return false;
    // The data generator's draw: its seed, and masks that start empty.
    if (const char* types = std::getenv("CHART_TYPES")) {
        CMapSetup& map = *session.mapSetup;
        map.fullTrades.fill(0);
        map.reducedTrades.fill(0);
        CGameState draw;
        draw.rand.Seed(1345);
        map.GenerateRandom(draw, 24, [types](uint8_t entry) {
            return static_cast<uint8_t>(entry < std::strlen(types) ? types[entry] - '0' : 0);
        });
    }
    session.EditSettings().gameType = CGameSettings::kSinglePlayer;
    session.StartNewGame(seed);
    session.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, 4, 0, 3), 1, 0));
    for (int i = 0; i < 100 && (i == 0 || session.OutgoingCount() > 0); ++i) session.ProcessCommands(0);
    return session.IsRunning();
}

// What reached each town's market of grain and beer from outside over the
// year charted: the day's rise of the stock beyond what the town made that
// day, and the days it came on. The town eats on the same day, so this is
// the least that came, not all of it; but a town that makes none of a good
// and never sees it rise is one no ship and no wagon serves with it.
struct Arrivals {
    int64_t grain = 0, beer = 0;
    int grainDays = 0, famineDays = 0;
};

void RunDays(CGameSession& session, uint32_t days, std::vector<Arrivals>& arrivals) {
    const CWorld& w = session.State().world;
    arrivals.assign(w.GetTownCount(), Arrivals{});
    for (uint32_t d = 0; d < days; ++d) {
        std::vector<int32_t> grain(w.GetTownCount()), beer(w.GetTownCount());
        for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
            grain[t] = w.GetTown(t)->stock[kGrain];
            beer[t] = w.GetTown(t)->stock[kBeer];
        }
        const int32_t now = static_cast<int32_t>(session.State().world.tick);
        session.QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + int32_t(kTicksPerDay), 0, 0));
        session.ProcessCommands(0);
        for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
            const CTown& town = *w.GetTown(t);
            const int64_t g = int64_t(town.stock[kGrain]) - grain[t] - town.producedToday[kGrain];
            const int64_t b = int64_t(town.stock[kBeer]) - beer[t] - town.producedToday[kBeer];
            if (g > 0) {
                arrivals[t].grain += g;
                ++arrivals[t].grainDays;
            }
            if (b > 0) arrivals[t].beer += b;
            if (town.situation & TownSituation::kFamine) ++arrivals[t].famineDays;
        }
    }
}

bool AtSea(const CGameState& s, const CShip& ship) {
    uint16_t state = ship.state;
    if (ship.convoy != 0xFFFF)
        if (const CConvoy* c = s.ships.GetConvoy(ship.convoy); c && c->IsUsed()) state = c->state;
    switch (state) {
    case kShipAtSea: case kShipAtSeaHeld: case kShipPirate: case kShipInBattle: case kShipHazard: return true;
    default: return false;
    }
}

// Goods as the player counts them: loads or barrels.
double Shown(int good, int64_t units) { return double(units) / GoodDisplayUnit(good); }

void Chart(const CGameState& s, int year, const std::vector<std::string>& towns, const std::vector<Arrivals>& arrivals) {
    const CWorld& w = s.world;
    int64_t people = 0, stock[kGoodsCount] = {};
    int emptyGrain = 0;
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        const CTown* town = w.GetTown(t);
        people += town->population;
        for (int g = 0; g < kGoodsCount; ++g) stock[g] += town->stock[g];
        if (town->stock[kGrain] < kLoadUnits) ++emptyGrain;
    }
    int ships = 0, atSea = 0, humanShips = 0, computers = 0;
    int64_t value = 0, cash = 0;
    for (uint16_t m = 0; m < w.GetMerchantCount(); ++m) {
        const CMerchant* merchant = w.GetMerchant(m);
        if (merchant->IsComputer() && !merchant->IsOutOfGame()) {
            ++computers;
            value += merchant->companyValue;
            cash += merchant->cash;
        }
    }
    for (uint16_t i = 0; i < s.ships.ShipCount(); ++i) {
        const CShip* ship = s.ships.GetShip(i);
        if (!ship || !ship->IsUsed() || ship->owner >= w.GetMerchantCount()) continue;
        const CMerchant* owner = w.GetMerchant(ship->owner);
        if (!owner->IsComputer()) {
            ++humanShips;
            continue;
        }
        ++ships;
        if (AtSea(s, *ship)) ++atSea;
    }
    std::printf("year %d  people %lld  grain %.0f (towns without: %d)  beer %.0f  fish %.0f  wood %.0f  | "
                "computer merchants %d  ships %d (at sea %d)  value %lld  cash %lld  | player ships %d\n",
                year, (long long)people, Shown(kGrain, stock[kGrain]), emptyGrain, Shown(kBeer, stock[kBeer]),
                Shown(kFish, stock[kFish]), Shown(kWood, stock[kWood]), computers, ships, atSea, (long long)value,
                (long long)cash, humanShips);
    // The day's flows of the whole world and the merchants' offices and trades.
    int32_t made[kGoodsCount], used[kGoodsCount], expected[kGoodsCount];
    w.SumDailyFlows(made, used, expected);
    int offices = 0, computerOffices = 0, businesses[kTownUnitCount] = {}, businessWorkers[kTownUnitCount] = {};
    for (uint32_t t = 0; t < w.GetTownCount(); ++t)
        w.Kontors().ForEachInChain(w.GetTown(t)->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            ++offices;
            if (k.owner < w.GetMerchantCount() && w.GetMerchant(k.owner)->IsComputer()) ++computerOffices;
            w.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
                if (b.type < kTownUnitCount) {
                    ++businesses[b.type];
                    businessWorkers[b.type] += b.workers;
                }
            });
        });
    std::printf("    today: grain made %d used %d | beer made %d used %d | offices %d (computers' %d) businesses",
                made[kGrain], used[kGrain], made[kBeer], used[kBeer], offices, computerOffices);
    for (int b = 0; b < kTownUnitCount; ++b)
        if (businesses[b]) std::printf(" t%d:%d/%dw", b, businesses[b], businessWorkers[b]);
    std::printf("\n    every good, made/used today (and held by the towns):");
    for (int g = 0; g < kTradeGoodsCount; ++g)
        std::printf(" %d:%d/%d(%lld)", g, made[g], used[g], (long long)stock[g]);
    std::printf("\n");
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        const std::string name(s.names.GetTownName(t));
        bool wanted = false;
        for (const std::string& n : towns)
            wanted = wanted || n == "*" || name.rfind(n, 0) == 0 || n == std::to_string(t);
        if (!wanted) continue;
        const CTown* town = w.GetTown(t);
        std::printf("    %-12s people %6d  grain %7.1f  beer %6.1f  fish %6.1f  wood %6.1f  famine %d  "
                    "made/used today grain %d/%d beer %d/%d\n",
                    name.c_str(), town->population, Shown(kGrain, town->stock[kGrain]),
                    Shown(kBeer, town->stock[kBeer]), Shown(kFish, town->stock[kFish]),
                    Shown(kWood, town->stock[kWood]), town->famineDays, town->producedToday[kGrain],
                    town->consumedToday[kGrain], town->producedToday[kBeer], town->consumedToday[kBeer]);
        if (t < arrivals.size())
            std::printf("        over the year: grain came %.0f (on %d days)  beer came %.0f  days of famine %d\n",
                        Shown(kGrain, arrivals[t].grain), arrivals[t].grainDays, Shown(kBeer, arrivals[t].beer),
                        arrivals[t].famineDays);
    }
    std::fflush(stdout);
}

// One good's making in every town: the town unit that makes it (workers,
// waiting, efficiency and the town's level for it), stock and thresholds.
void ChartGood(const CGameState& s, int type) {
    const CWorld& w = s.world;
    const int g = kTypeGood[type];
    std::printf("  tick %u, good %d by unit %d\n", w.tick, g, type);
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        const CTown* town = w.GetTown(t);
        const CTownUnit& u = town->production[type];
        std::printf("    %-12s unit w%3u wait%3u eff%5d lvl%5u | stock %7d thr %d/%d/%d/%d made %d used %d want %d | "
                    "people %d %d %d %d\n",
                    std::string(s.names.GetTownName(t)).c_str(), u.workers, u.waiting, u.efficiency,
                    u.typeEfficiency, town->stock[g], town->thresholds[g][0], town->thresholds[g][1],
                    town->thresholds[g][2], town->thresholds[g][3], town->producedToday[g], town->consumedToday[g],
                    town->demandToday[g], town->citizens[0], town->citizens[1], town->citizens[2], town->citizens[3]);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora_worldchart DATA_FOLDER YEARS [SEED] [TOWN...]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "no data folder %s\n", argv[1]);
        return 2;
    }
    const int years = std::atoi(argv[2]);
    const uint32_t seed = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 1;
    std::vector<std::string> towns;
    for (int i = 4; i < argc; ++i) towns.emplace_back(argv[i]);

    CGameSession session;
    if (!Start(session, seed)) {
        std::fprintf(stderr, "the standard game did not start\n");
        return 1;
    }
    const char* unit = std::getenv("CHART_UNIT");
    std::vector<Arrivals> arrivals;
    Chart(session.State(), 0, towns, arrivals);
    if (unit) ChartGood(session.State(), std::atoi(unit));
    for (int y = 1; y <= years; ++y) {
        RunDays(session, 365, arrivals);
        Chart(session.State(), y, towns, arrivals);
        if (unit) ChartGood(session.State(), std::atoi(unit));
    }
    return 0;
}
