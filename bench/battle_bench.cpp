// One minute of a sea battle between two convoys of ten armed ships each:
// the ships' conduct (steering, sailing, flight and the choice of targets),
// their gunnery and the balls' flight, the courses they keep clear of reefs,
// rocks and each other, and their contacts (collisions, hits and boarding). Attended, a minute is 1,500 steps of
// 40 ms with balls in the air; unattended, one step stands for 16 of them,
// so the same minute is 94 steps with the volleys' damage dealt at once.
// The target is under 0.1 s for the attended minute in a release build.
// Argument: 1 attended, 0 unattended.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/BattleContacts.h"
#include "rules/BattleShotsRun.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/WorldLimits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace velmora;

constexpr int kShipsASide = 10;
constexpr int kMinuteSteps = 1500;

// Two computer merchants' convoys facing each other across the middle of
// the area, in rows of five.
struct BenchBattle {
    CGameState state;
    std::unique_ptr<CSeaBattle> battle;

    BenchBattle(bool attended) {
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        state.world.AddMerchant(0, 1, 2, 3);
        state.world.AddMerchant(0, 1, 2, 3);
        state.ships.Clear(0, 3);
        battle = std::make_unique<CSeaBattle>(state.battles, 0);
        CSeaBattle& b = *battle;
        b.participantCount = 2;
        b.participantMerchant[0] = 0;
        b.participantMerchant[1] = 1;
        b.participantSide[1] = 1;
        b.automatic[0] = b.automatic[1] = 1;
        b.unattended = attended ? 0 : 1;
        b.windDirection = 40;
        b.windStrength = 6;
        b.randomState = 0x5EA5EA5Eu;
        b.shotBitmap.assign(8, 0);
        b.shotBitmapWords = 8;
        b.shotSlotCount = 256;
        b.shots.resize(256);
        const int n = 2 * kShipsASide;
        b.actors.resize(n);
        b.nextLinks.assign(n, CShipScene::kNone);
        b.previousLinks.assign(n, CShipScene::kNone);
        b.hullBoxes.resize(n);
        b.vicinityBoxes.resize(n);
        for (int i = 0; i < n; ++i) {
            const uint8_t side = i < kShipsASide ? 0 : 1;
            const int k = i % kShipsASide;
            uint16_t index = 0xFFFF;
            CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, 0, ShipKind::Pirate);
            s->owner = side;
            s->shipClass = static_cast<uint8_t>(k % 4);
            s->crew = static_cast<uint16_t>(30 + 5 * k);
            s->maxHull = s->hull = 15000 + 1000 * k;
            s->capacity = 40000;
            s->strength = 3000;
            s->supplies = 2 << 8;
            std::memset(s->weapons, kSlotEmpty, sizeof s->weapons);
            const uint8_t guns[] = {5, 5, 5, 5, 0, 1, 0, 1, 4, kSlotSecondHalf, 4, kSlotSecondHalf};
            std::copy(std::begin(guns), std::end(guns), s->weapons);
            const uint16_t slot = static_cast<uint16_t>(i);
            auto actor = std::make_unique<CShipActor>(state.ships, index, &b, slot, side);
            actor->motion.Init(side == 0 ? 3600 + 150 * (k / 5) : 5100 - 150 * (k / 5), 2800 + 300 * (k % 5),
                               side == 0 ? 64 : 192);
            const int32_t x = actor->motion.WorldX(), y = actor->motion.WorldY();
            b.actors[slot] = std::move(actor);
            b.hullBoxes[slot] = b.AddBox(kBoxHull, slot, 0, 0, 0, 0);
            b.vicinityBoxes[slot] = b.AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
            b.PlaceActorBoxes(slot, x, y, s->shipClass);
            if (k + 1 < kShipsASide) b.nextLinks[slot] = static_cast<uint16_t>(slot + 1);
            if (k > 0) b.previousLinks[slot] = static_cast<uint16_t>(slot - 1);
        }
        b.listHead = 0;
        b.side1Head = kShipsASide;
        b.sideCount[0] = b.sideCount[1] = kShipsASide;
        b.actorCount = static_cast<uint16_t>(n);
        b.GenerateObstacles();
    }

    // The sides' totals, the courses to avoid, each side's ships, the
    // balls, then the contacts.
    void Step() {
        CSeaBattle& b = *battle;
        for (uint8_t side = 0; side < 2; ++side) {
            BattleSideTotals t;
            int64_t sx = 0, sy = 0, count = 0;
            for (int i = side * kShipsASide; i < (side + 1) * kShipsASide; ++i) {
                const CShipActor& a = *b.actors[i];
                if (a.flags & kActorNotFighting) continue;
                const CShip& s = *state.ships.GetShip(static_cast<uint16_t>(a.motion.ship));
                t.firePower += a.GetFirePower(state.ships);
                t.largestCrew = std::max<uint16_t>(t.largestCrew, s.crew);
                t.largestBoarding = std::max<uint16_t>(t.largestBoarding, s.crew);
                t.largestStrength = std::max<uint32_t>(t.largestStrength, static_cast<uint32_t>(s.strength));
                t.largestSpeed = std::max(t.largestSpeed,
                                          CSeaBattleList::GetShipSpeed(state.ships, static_cast<uint16_t>(a.motion.ship)));
                sx += a.motion.WorldX();
                sy += a.motion.WorldY();
                ++count;
            }
            b.sideTotals[side] = t;
            b.sideCentreX[side] = count ? static_cast<int32_t>(sx / count) : 4352;
            b.sideCentreY[side] = count ? static_cast<int32_t>(sy / count) : 3842;
        }
        MarkCoursesToAvoid(state, b);
        for (auto& actor : b.actors) StepShipActor(state, b, *actor);
        FlyBattleShots(state, b);
        UpdateBattleContacts(state, b);
    }
};

void BM_BattleMinute(benchmark::State& state) {
    const bool attended = state.range(0) != 0;
    const int steps = attended ? kMinuteSteps : (kMinuteSteps + 15) / 16;
    int64_t balls = 0;
    uint64_t end = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchBattle fight(attended);
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i) {
            fight.Step();
            for (uint16_t s = 0; s < fight.battle->shotSlotCount; ++s) balls += fight.battle->ShotInFlight(s);
        }
        benchmark::DoNotOptimize(fight.battle->randomState);
        // Where the minute left the ships, their hulls and the draws: a
        // change made for speed must leave it alone.
        uint64_t h = 1469598103934665603ull ^ fight.battle->randomState;
        for (const auto& a : fight.battle->actors) {
            const CShip& s = *fight.state.ships.GetShip(static_cast<uint16_t>(a->motion.ship));
            for (const int64_t v : {int64_t{a->motion.WorldX()}, int64_t{a->motion.WorldY()}, int64_t{a->flags}, int64_t{s.hull}})
                h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
        }
        end = h;
    }
    state.counters["ball_steps"] = static_cast<double>(balls) / static_cast<double>(state.iterations());
    char label[32];
    std::snprintf(label, sizeof label, "end=%016llx", static_cast<unsigned long long>(end));
    state.SetLabel(label);
}

BENCHMARK(BM_BattleMinute)->Arg(1)->Arg(0)->ArgName("attended")->Unit(benchmark::kMillisecond);

} // namespace
