// The church commands and the project's day, on the records of the world.
#include <algorithm>

#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/TownFood.h"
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
    if (counted > 0) m->AddTownDonation(town, counted, world.startLevel);
    return true;
}
} // namespace

bool DonateToTownFund(CWorld& world, uint16_t merchant, uint8_t town, int32_t money) {
    return Give(world, merchant, town, money, &CTownProject::Donate);
}

bool PayChurchStage(CWorld& world, uint16_t merchant, uint8_t town, int32_t money) {
    return Give(world, merchant, town, money, &CTownProject::PayStage);
}

bool ContributeGoods(CWorld& world, CShipManager& ships, const CPriceModel& prices, uint16_t merchant, uint8_t town,
                     uint8_t share, const std::array<uint16_t, CTownProject::kFoodGoods.size()>& amounts) {
    CTown* t = world.GetTown(town);
    CMerchant* m = world.GetMerchant(merchant);
    if (!t || !m) return false;
    CKontor* office = world.FindKontor(merchant, town, false);
    bool everything = true;
    int64_t value = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const int good = CTownProject::kFoodGoods[i];
        const int32_t unit = GoodTradeUnit(good);
        const int32_t wanted = amounts[i];
        int32_t taken = office ? TakeWholeUnits(office->stock[good], wanted, unit) : 0;
        // Then his ships in the town, whatever they are doing there.
        ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& ship) {
            if (taken >= wanted * unit) return Walk::Stop;
            if (!ship.IsUsed() || ship.owner != merchant || ship.town != town) return Walk::Next;
            const int32_t fromShip = TakeWholeUnits(ship.cargo[good], wanted - taken / unit, unit);
            if (fromShip <= 0) return Walk::Next;
            taken += fromShip;
            ship.RecountCargo();
            ship.SetChangedFlags(ships, kShipChangedCargo);
            return Walk::Next;
        });
        if (taken < wanted * unit) everything = false;
        if (taken > 0) value += prices.GetSaleRevenue(good, CPriceModel::MarketOf(*t, good), taken);
    }
    // The screen weighs a gift as its value over at least 8, so no honest
    // gift claims more; a command claiming more is held to what it gave.
    const int64_t weight = std::min<int64_t>(share, value / 8);
    const auto counted = static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    if (weight >= 10 && counted > 0) m->AddTownDonation(town, counted, world.startLevel);
    if (weight >= 50) t->situation |= TownSituation::kImmigrationWave;
    return everything;
}

int16_t FoodGiftFigure(const CTown&) {
    // TODO: read the town record's signed figure that weighs a gift of food
    return 0;
}

void RunTownProjectDay(CWorld& world, uint8_t town) {
    CTown* t = world.GetTown(town);
    if (!t) return;
    std::array<int32_t, kGoodsCount> firstThreshold{};
    for (int g = 0; g < kGoodsCount; ++g) firstThreshold[g] = t->thresholds[g][0];
    if (t->project.DailyUpdate(t->stock, firstThreshold, world.startLevel)) t->BuildCathedralStage();
}

} // namespace velmora
