// The church commands and the project's day, on the records of the world.
#include "world/TownHooks.h"
#include "world/TownProject.h"
#include "world/World.h"

namespace velmora {

namespace {
using ProjectOp = int32_t (CTownProject::*)(ProjectPurse, int32_t, int);

bool Give(CWorld& world, uint16_t merchant, uint8_t town, int32_t money, ProjectOp op) {
    CTown* t = world.GetTown(town);
    CMerchant* m = world.GetMerchant(merchant);
    if (!t || !m) return false;
    const int32_t counted = (t->project.*op)({m->cash, m->accounts[kAccOtherPayments]}, money, world.startLevel);
    if (counted > 0) GetTownHooks().AddTownDonation(world, merchant, town, counted);
    return true;
}
} // namespace

bool DonateToTownFund(CWorld& world, uint16_t merchant, uint8_t town, int32_t money) {
    return Give(world, merchant, town, money, &CTownProject::Donate);
}

bool PayChurchStage(CWorld& world, uint16_t merchant, uint8_t town, int32_t money) {
    return Give(world, merchant, town, money, &CTownProject::PayStage);
}

void RunTownProjectDay(CWorld& world, uint8_t town) {
    CTown* t = world.GetTown(town);
    if (!t) return;
    std::array<int32_t, kGoodsCount> firstThreshold{};
    for (int g = 0; g < kGoodsCount; ++g) firstThreshold[g] = t->thresholds[g][0];
    if (t->project.DailyUpdate(t->stock, firstThreshold, world.startLevel)) GetTownHooks().BuildCathedralStage(world, *t);
}

} // namespace velmora
