// What the building windows ask of a town about one of its buildings: its
// value and how far it is from being finished.
#include <algorithm>

#include "common/Goods.h"
#include "world/BuildingKinds.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr uint8_t kFisheryKind = 5;
// A fishermen's house where there are no fishing grounds costs 3,000 and
// half its hemp, which its value counts together.
constexpr int32_t kFisheryWithoutGroundsValue = 7400;
constexpr int32_t kNotAnItem = 0x10000000;
constexpr int32_t kNotQueued = -1000;

int32_t AtBasePrice(int good, int32_t units) {
    return static_cast<int32_t>(static_cast<float>(units) * GoodBasePrice(good));
}

} // namespace

int32_t CTown::GetBuildingValue(uint16_t item) const {
    const CTownBuilding* b = GetBuilding(item);
    if (!b || b->kind >= kBuildingKindCount) return 0;
    const BuildingKindInfo& k = BuildingKind(b->kind);
    int32_t money = k.money;
    int32_t hemp = k.hemp;
    if (b->kind == kFisheryKind && fishingYield <= 0) {
        money = kFisheryWithoutGroundsValue;
        hemp = 0;
    }
    return money + AtBasePrice(17, hemp * kLoadUnits) + AtBasePrice(19, k.bricks * kLoadUnits) +
           AtBasePrice(11, k.timber * kLoadUnits) + AtBasePrice(12, k.tools * kBarrelUnits);
}

int32_t CTown::GetConstructionQueuePos(uint16_t item, uint32_t tick) const {
    const CTownBuilding* target = GetBuilding(item);
    if (!target) return kNotAnItem;
    if (target->workLeft == 0) return 0;
    const bool siege = (situation & TownSituation::kSiege) != 0;
    // Under siege the builders leave cannon sites and everything outside
    // the walls alone.
    auto idle = [&](const CTownBuilding& b) { return siege && (b.kind > 48 || !(grid.Cell(b.row, b.col) & 0x80)); };
    int32_t builders = production[kBuildersUnit].workers;
    int32_t waiting = 0;
    size_t steps = 0;
    for (uint16_t i = constructionHead; i < Capacity() && steps++ <= Capacity();) {
        const CTownBuilding& b = buildings[i];
        if (i == item) {
            // Without builders it waits its turn: -1 starts soon, -k is the
            // k-th to be built (never 0, which would read as finished).
            if (builders == 0) return -(waiting + 1);
            if (idle(b)) return -1;
            const int32_t updates = builders < 5 ? (b.workLeft + builders - 1) / builders : (b.workLeft + 4) / 5;
            // The town's update runs at a fixed tick of the day; once it has
            // run today, every update left takes a day of its own.
            const uint32_t townTick = index < 32 ? 8u * index + 7u : 8u * index - 253u;
            return townTick < tick % kTicksPerDay ? updates : updates - 1;
        }
        if (!idle(b)) {
            if (builders == 0)
                ++waiting;
            else
                builders = builders < 6 ? 0 : builders - 5;
        }
        i = b.next;
    }
    return kNotQueued;
}

} // namespace velmora
