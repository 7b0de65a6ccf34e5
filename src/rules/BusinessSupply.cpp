#include "rules/BusinessSupply.h"

#include "common/Goods.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// A store that lacks nothing: the rule then asks for a full day's inputs.
constexpr int32_t kPlenty = 1 << 28;
// The answer's scale: supply and need are parts of this.
constexpr uint8_t kFull = 255;

} // namespace

BusinessSupply CheckBusinessSupply(const CGameState& state, const CKontor& office, const CBusiness& business) {
    const CTown* town = state.world.GetTown(business.town);
    if (!town || business.type >= kBusinessTypes || business.workers == 0) return {};
    // The day's rule runs on copies: the season and the harvest of the town
    // set the need, and asking takes nothing from the office.
    CMarketGroup store = office;
    store.consumedToday.fill(0);
    store.producedToday.fill(0);
    store.stock.fill(kPlenty);
    CTown scratch = *town;
    ProductionInput in;
    in.type = business.type;
    in.workers = business.workers;
    // The weapon smith works at full efficiency until the town sets one.
    in.efficiency = business.type == 3 && business.efficiency == 0 ? 1024 : business.efficiency;
    in.tally = business.allPlaces;
    in.day = uint32_t(state.world.tick / kTicksPerDay);
    RunProductionRule(in, store, scratch);

    // The scarcest input sets the supply: the work slows to what it allows.
    bool needsInput = false;
    int64_t worst = kFull;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t need = store.consumedToday[size_t(g)];
        if (need <= 0) continue;
        needsInput = true;
        const int64_t have = std::max<int32_t>(office.stock[size_t(g)], 0);
        worst = std::min<int64_t>(worst, std::min<int64_t>(have, need) * kFull / need);
    }
    if (!needsInput) return {};
    return BusinessSupply{uint8_t(worst), kFull};
}

} // namespace velmora
