// The besieging army's distance field on an open map of the largest town
// size: a field built toward a target and searched out to where the army
// came from, then the figures' questions within ten tiles of the target
// (they should cost nothing: the values are known), and a first question
// three tiles from a freshly seeded target. The counters give node
// operations (queue pushes and pops) per question; the goal for questions
// on a built field is at most 100.
#include "townview/SiegeField.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace velmora;

namespace {

class OpenMap : public ISiegeTiles {
public:
    int32_t Width() const override { return 128; }
    int32_t Height() const override { return 226; }
    bool IsPassable(int32_t x, int32_t y, bool) const override { return x >= 0 && y >= 0 && x < 128 && y < 226; }
    bool IsStrict() const override { return false; }
};

constexpr int32_t kTargetX = 64, kTargetY = 113;

void QuestionsNearTheTarget(benchmark::State& state) {
    OpenMap map;
    CSiegeField field(map);
    field.BuildDistanceField(kTargetX, kTargetY, false);
    // The army marched in from forty tiles away: the search ran that far.
    field.GetDistance(kTargetX + 40, kTargetY);
    uint64_t questions = 0;
    const uint64_t before = field.NodeOperations();
    for (auto _ : state) {
        for (int32_t dy = -20; dy <= 20; dy += 4)
            for (int32_t dx = -10; dx <= 10; dx += 2) {
                benchmark::DoNotOptimize(field.GetDistance(kTargetX + dx, kTargetY + dy));
                ++questions;
            }
    }
    state.counters["node_ops_per_question"] = double(field.NodeOperations() - before) / double(questions ? questions : 1);
    if (field.NodeOperations() - before > 100 * questions) state.SkipWithError("more than 100 node operations a question");
}
BENCHMARK(QuestionsNearTheTarget);

void FirstQuestionThreeTilesOut(benchmark::State& state) {
    OpenMap map;
    CSiegeField field(map);
    uint64_t ops = 0, rounds = 0;
    for (auto _ : state) {
        field.BuildDistanceField(kTargetX, kTargetY, false);
        const uint64_t before = field.NodeOperations();
        benchmark::DoNotOptimize(field.GetDistance(kTargetX + 3, kTargetY));
        ops += field.NodeOperations() - before;
        ++rounds;
    }
    state.counters["node_ops_per_question"] = double(ops) / double(rounds ? rounds : 1);
}
BENCHMARK(FirstQuestionThreeTilesOut);

} // namespace
