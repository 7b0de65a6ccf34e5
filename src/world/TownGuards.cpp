// A town's guards as the town hires and dismisses them and as a siege takes
// and gives them, the smithy's prices and the tax rate.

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

uint8_t CTown::HireGuard(uint32_t kind, uint8_t wallStage, std::array<int32_t, kGoodsCount>& armoury) {
    if (kind >= kGuardKinds) return 0;
    // Each ring of the wall doubles the guards of a kind the town may keep; a
    // town without walls (stage 255, 31 after the modulo) keeps none.
    const uint32_t stage = wallStage % 32u;
    const uint32_t cap = stage >= 28 ? 0 : 10u << stage;
    if (uint32_t(guards[kind]) + guardsOrdered[kind] >= cap) return 0;
    if ((situation & 0xFF) >= 32) {
        uint32_t all = 0;
        for (int k = 0; k < kGuardKinds; ++k) all += uint32_t(guards[k]) + guardsOrdered[k];
        if (all >= guardLimit) return 0;
    }
    if (citizens[kBeggars] < 20) return 0;
    int32_t* weapons = &armoury[kFirstWeaponGood + kind];
    if (*weapons < 50) return 0;
    *weapons -= 50;
    production[0].workers = static_cast<uint16_t>(production[0].workers + 5);
    citizens[kBeggars] -= 20;
    citizens[kPoor] += 20;
    ++guardsOrdered[kind];
    return 1;
}

void CTown::DismissGuard(uint32_t kind) {
    if (kind >= kGuardKinds || production[0].workers <= 4) return;
    if (guardsOrdered[kind] > 0) --guardsOrdered[kind];
    else if (guards[kind] > 0) --guards[kind];
    else return;
    citizens[kBeggars] += 20;
    // Twenty people leave the working classes, the poor first; each class
    // keeps one.
    TakeFromClasses(citizens, 20);
    production[0].workers = static_cast<uint16_t>(production[0].workers - 5);
}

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
