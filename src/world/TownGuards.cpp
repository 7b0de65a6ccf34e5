// A town's guards as a siege takes and gives them, the smithy's prices and
// the tax rate.

#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kRich = 0, kPoor = 2, kBeggars = 3;
// A guard stands for this many people and this many workers of the guard unit.
constexpr int32_t kPeoplePerGuard = 20;
constexpr int32_t kBeggarsPerFallenGuard = 15;
constexpr uint16_t kWorkersPerGuard = 5;
constexpr uint8_t kHighestTaxRate = 20;
constexpr uint8_t kFallbackTaxRate = 10;

// People leave the working classes, the poor first; each class keeps one.
void TakeFromClasses(std::array<int32_t, kPopulationClasses>& citizens, int32_t count) {
    for (int k = kPoor; k >= kRich && count > 0; --k) {
        const int32_t give = std::min(count, std::max(citizens[k] - 1, 0));
        citizens[k] -= give;
        count -= give;
    }
}

int32_t SumOfClasses(const std::array<int32_t, kPopulationClasses>& citizens) {
    int64_t sum = 0;
    for (int32_t c : citizens) sum += c;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

void CTown::LoseGuard(uint32_t kind) {
    if (kind >= kGuardKinds || guards[kind] == 0) return;
    --guards[kind];
    production[0].workers = static_cast<uint16_t>(std::max(production[0].workers - kWorkersPerGuard, 0));
    TakeFromClasses(citizens, kPeoplePerGuard);
    citizens[kBeggars] += kBeggarsPerFallenGuard;
    population = SumOfClasses(citizens);
}

void CTown::AddGuard(uint32_t kind) {
    if (kind >= kGuardKinds) return;
    citizens[kPoor] += kPeoplePerGuard;
    citizens[kBeggars] = std::max(citizens[kBeggars] - kBeggarsPerFallenGuard, 0);
    population = SumOfClasses(citizens);
    guards[kind] = static_cast<uint8_t>(std::min(guards[kind] + 1, 255));
    production[0].workers = static_cast<uint16_t>(production[0].workers + kWorkersPerGuard);
}

void CTown::SetTaxRate(uint8_t rate) {
    taxRate = (taxRate & ~0xFFu) | (rate <= kHighestTaxRate ? rate : kFallbackTaxRate);
}

} // namespace velmora
