// A game year of the full world: the towns of the town table, one human and
// 25 computer merchants with 100 offices, ships sailing between the towns
// (the computer captains on their trading voyages), the 13 events of a new game
// (the ten-day pulse, the captains' supply, spice and the towns' requests
// among them) and events waiting in the queue (tests/world/FullWorldKit.h).
// Reports game ticks per second, and the ships at sea on the average tick.
//
// BM_WorldYear runs the year through the world's clock (AdvanceTime on the
// game state); BM_SessionYear through the session's fast-forward steps of
// 256 ticks, as a game at full speed runs; with 20 towns the merchants
// outnumber the towns and the host draws the world's happenings too.
// BM_LateGameYear measures a year of a real game on the standard map after
// it has run on for years (see there).
// Arguments: ships, towns, waiting events. Run from the build folder (the data set in ./data) or set
// VELMORA_DATA_DIR. Each line is labelled with the hash of the state after
// the year, so that a change made for speed shows it left the results alone.

#include "../tests/world/FullWorldKit.h"
#include "rules/Shipyard.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "session/SaveBlocks.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace velmora;

test::FullWorldSize SizeOf(const benchmark::State& state) {
    return test::FullWorldSize{static_cast<int>(state.range(1)), static_cast<int>(state.range(0)),
                               static_cast<int>(state.range(2))};
}

// Ships at sea now, for the cost of a ship-tick.
int ShipsAtSea(const CGameState& game) {
    int n = 0;
    for (uint16_t i = 0; i < game.ships.ShipCount(); ++i) n += game.ships.GetShip(i)->state == kShipAtSea;
    return n;
}

std::string HashText(const CGameState& game) {
    char text[24];
    std::snprintf(text, sizeof text, "hash=%016llx", static_cast<unsigned long long>(HashGameState(game)));
    return text;
}

// The cost of a ship-tick is the year's time less that of the same world
// without ships (ships=0), over the ship-ticks at sea.
void Report(benchmark::State& state, int64_t ticks, int64_t shipTicks) {
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["at_sea"] = ticks > 0 ? static_cast<double>(shipTicks) / static_cast<double>(ticks) : 0.0;
}

// Ship-ticks at sea in a year, sampled once a day.
struct SeaSample {
    int64_t shipTicks = 0;
    void Day(const CGameState& game) { shipTicks += int64_t{ShipsAtSea(game)} * kTicksPerDay; }
};

void BM_WorldYear(benchmark::State& state) {
    auto game = std::make_unique<CGameState>();
    if (!bench::LoadSeaData(*game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    int64_t ticks = 0, shipTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeFullWorld(*game, SizeOf(state));
        SeaSample sea;
        state.ResumeTiming();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(*game);
            AdvanceTime(*game, game->world.tick + kTicksPerDay);
            state.PauseTiming();
            sea.Day(*game);
            state.ResumeTiming();
        }
        ticks += kTicksPerYear;
        shipTicks += sea.shipTicks;
    }
    Report(state, ticks, shipTicks);
    // A change made for speed leaves the year's result alone: the label is
    // the state's hash after the (last) year.
    state.SetLabel(HashText(*game));
}

void BM_SessionYear(benchmark::State& state) {
    CGameSession session;
    session.Reset();
    session.OpenLocalGame(kSessionSingle);
    if (!bench::LoadSeaData(session.MutableState())) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    int64_t ticks = 0, shipTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CGameState& game = session.MutableState();
        test::MakeFullWorld(game, SizeOf(state));
        SeaSample sea;
        state.ResumeTiming();
        // A day per step of 256 ticks: the session runs what the step before
        // queued, then the step's ticks.
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(game);
            const uint32_t now = game.world.tick;
            session.QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now),
                                              static_cast<int32_t>(now + kMaxTicksFast), 0, 0));
            session.ProcessCommands(0);
            state.PauseTiming();
            sea.Day(game);
            state.ResumeTiming();
        }
        ticks += kTicksPerYear;
        shipTicks += sea.shipTicks;
    }
    Report(state, ticks, shipTicks);
    state.SetLabel(HashText(session.State()));
}

// The cost of events that wait: the full world's year with so many more
// events in the queue, all due a week after the year ends, so that none of
// them runs and every one of them waits the whole year. A quarter are loans,
// which every merchant's day looks at; they are owed by nobody to nobody, so
// that the world's year is the same whatever waits (the label's hash shows
// it). Argument: the waiting events; compare each line with waiting=0.
void BM_WaitingYear(benchmark::State& state) {
    auto game = std::make_unique<CGameState>();
    if (!bench::LoadSeaData(*game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    static constexpr uint16_t kTypes[] = {EREIGNIS_KREDITE, EREIGNIS_GEBURTSTAG, EREIGNIS_REISENDER,
                                          EREIGNIS_LIEFERUNG};
    const int waiting = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeFullWorld(*game, test::FullWorldSize{40, 300, 0});
        const uint32_t after = game->world.tick + kTicksPerYear + kTicksPerDay;
        for (int k = 0; k < waiting; ++k) {
            const uint32_t spread = (static_cast<uint32_t>(k) * 2654435761u >> 12) % (7 * kTicksPerDay);
            CEvent* e = game->events.Schedule(after + spread);
            if (!e) break;
            e->type = kTypes[k % 4];
            e->params = {};
            e->SetI32At(8, 1000 + k);
            e->SetU32At(12, static_cast<uint32_t>(k));
            e->SetU8At(16, 255);
            e->SetU8At(17, 255);
        }
        state.ResumeTiming();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(*game);
            AdvanceTime(*game, game->world.tick + kTicksPerDay);
        }
        ticks += kTicksPerYear;
    }
    Report(state, ticks, 0);
    state.SetLabel(HashText(*game));
}

// The thread's processor time: the machine may be shared, and a wait for
// the processor must not count as the game's time.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ships at sea, alone or in a convoy under way.
int ShipsUnderWay(const CGameState& game) {
    int n = ShipsAtSea(game);
    for (const CConvoy& c : game.ships.Convoys())
        if (c.IsUsed() && c.state == kShipAtSea) n += game.ships.CountConvoyShips(game.ships.IndexOf(&c));
    return n;
}

// A day per time step, as the headless runner and a fast game run them:
// the session executes what the day before queued (the host's requests
// among them), then the day.
void RunSessionDay(CGameSession& session) {
    const int32_t now = static_cast<int32_t>(session.State().world.tick);
    session.QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + static_cast<int32_t>(kTicksPerDay), 0, 0));
    session.ProcessCommands(0);
}

// The late game: a one-player game on the standard map started as the
// new-game screen starts it (24 towns, each with its own merchant, twelve
// merchants more and the player: more merchants than towns, so the control
// event draws credit offers, travellers, festivals and accusations; the
// pirate settlements of the map's setup, five at the highest pirate
// activity), the computer merchants' fleets grown as a game of some years
// has them, then run on for `years` before the measured year. Everything
// runs through the session, so the host's requests (settlements' launches,
// captains' routes) are carried out as in a game, and the events fall due
// where the game itself puts them, across the year. Reports game ticks per
// processor second, the merchants, the ships under way on the average
// day, the pirate convoys at sea and the events waiting at the year's end;
// the label is the state's hash after the year.
//
// A new game gives each computer merchant a few ships; in a late game
// their fleets are larger. `perMerchant` new ships of the classes a yard
// builds join each computer merchant's fleet in the home town, where his
// captains take them on their trading voyages.
void GrowComputerFleets(CGameState& game, int perMerchant) {
    CWorld& world = game.world;
    static constexpr uint16_t kMinCrew[4] = {5, 8, 10, 12};
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        CMerchant& merchant = *world.GetMerchant(m);
        if (merchant.IsHuman() || merchant.homeTown >= world.GetTownCount()) continue;
        for (int k = 0; k < perMerchant; ++k) {
            uint16_t index = kNoIndex;
            CShip* s = game.ships.AllocShip(world, game.townTable, &index, merchant.homeTown, ShipKind::InPort);
            if (!s) return;
            const int shipClass = (m + k) % 3;
            InitNewShip(*world.GetTown(merchant.homeTown), *s, shipClass);
            s->InitEquipment();
            s->RecountCargo();
            s->owner = static_cast<uint8_t>(m);
            s->nextOfOwner = merchant.firstShip;
            merchant.firstShip = index;
            s->hull = s->maxHull;
            s->town = s->homeTown = merchant.homeTown;
            game.ships.NameNewShip(*s);
            s->crew = kMinCrew[shipClass];
        }
    }
}

constexpr int kLateFleetGrowth = 8;

bool StartLateGame(CGameSession& session, const CGameState& tables) {
    session.Reset();
    if (session.HostGame(1, false, "Tarde", false) != 1) return false;
    CGameState& game = session.MutableState();
    game.townTable = tables.townTable;
    game.navigator = tables.navigator;
    session.LoadNameLists();
    if (!session.LoadMapSetup("Standard24")) return false;
    CGameSettings& settings = session.EditSettings();
    settings.gameType = CGameSettings::kSinglePlayer;
    settings.pirateActivity = 2;
    session.StartNewGame(1345);
    session.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, 4, 0, 3), 1, 0));
    for (int i = 0; i < 100 && (i == 0 || session.OutgoingCount() > 0); ++i) session.ProcessCommands(0);
    if (!session.IsRunning() || session.localMerchant >= session.State().world.GetMerchantCount()) return false;
    GrowComputerFleets(game, kLateFleetGrowth);
    return true;
}

void BM_LateGameYear(benchmark::State& state) {
    CGameState tables;
    if (!bench::LoadSeaData(tables)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    const int years = static_cast<int>(state.range(0));
    int64_t ticks = 0, shipDays = 0;
    double seconds = 0;
    auto session = std::make_unique<CGameSession>();
    for (auto _ : state) {
        if (!StartLateGame(*session, tables)) {
            state.SkipWithError("the standard game did not start");
            return;
        }
        for (int d = 0; d < years * static_cast<int>(kDaysPerYear); ++d) RunSessionDay(*session);
        double year = 0;
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            const double start = ThreadSeconds();
            RunSessionDay(*session);
            year += ThreadSeconds() - start;
            shipDays += ShipsUnderWay(session->State());
        }
        state.SetIterationTime(year);
        seconds += year;
        ticks += kTicksPerYear;
    }
    const CGameState& game = session->State();
    int pirates = 0;
    for (const CConvoy& c : game.ships.Convoys()) pirates += c.IsUsed() && c.state == kShipPirate;
    state.counters["ticks/cpu_s"] = seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0;
    state.counters["merchants"] = game.world.GetMerchantCount();
    state.counters["towns"] = game.world.GetTownCount();
    state.counters["ships"] = game.ships.ShipCount();
    state.counters["under_way"] =
        static_cast<double>(shipDays) / static_cast<double>(state.iterations() * int64_t{kDaysPerYear});
    state.counters["pirate_convoys"] = pirates;
    state.counters["events"] = static_cast<double>(game.events.PendingCount());
    state.counters["nest_ships"] = game.ships.CountPirateNestShips();
    state.SetLabel(HashText(game));
}

// ships, towns, waiting events
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ships", "towns", "waiting"});
    for (int ships : {0, 50, 100, 300, 800}) b->Args({ships, 40, 400});
    for (int towns : {10, 20}) b->Args({300, towns, 400});
    for (int waiting : {0, 1600, 6400}) b->Args({300, 40, waiting});
}

BENCHMARK(BM_WorldYear)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaitingYear)->ArgName("waiting")->Arg(0)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseRealTime();
// Argument: the years the game runs before the measured one.
BENCHMARK(BM_LateGameYear)->ArgName("years_before")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_SessionYear)->Args({300, 40, 400})->Args({300, 20, 400})->ArgNames({"ships", "towns", "waiting"})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
