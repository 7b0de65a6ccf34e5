#include "rules/TownDefences.h"

#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

using i64 = int64_t;

constexpr uint8_t kHarbourGunSite = 28;
constexpr uint8_t kKindHarbourCannon = 49;
constexpr uint8_t kKindGateBombard = 50;
constexpr uint8_t kKindGateCannon = 51;
constexpr uint8_t kGunObject = 41;
constexpr uint32_t kExpenseDefences = 6;

// Takes the defence item of one of the gun's former kinds standing at the
// cell out of the defence list; kNoBuilding when there is none.
uint16_t TakeUpgradable(CTown& town, uint8_t row, uint8_t col) {
    uint16_t* link = &town.defenceHead;
    size_t steps = 0;
    while (*link < town.Capacity() && steps++ <= town.Capacity()) {
        const uint16_t i = *link;
        CTownBuilding& b = town.buildings[i];
        const bool upgradable = b.kind == kKindWallPiece || b.kind == kKindHarbourBombard || b.kind == kKindGateBombard;
        if (upgradable && b.row == row && b.col == col) {
            *link = b.next;
            b.next = kNoBuilding;
            return i;
        }
        link = &b.next;
    }
    return kNoBuilding;
}

void ReturnToDefences(CTown& town, uint16_t item) {
    town.buildings[item].next = town.defenceHead;
    town.defenceHead = item;
}

} // namespace

void BuildCannon(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant) {
    const bool besieged = (town.situation & TownSituation::kSiege) != 0;
    uint16_t item;
    uint8_t kind;
    if ((town.grid.Cell(row, col) & 0x3F) == kHarbourGunSite) {
        item = town.AllocBuildingItem();
        if (item == kNoBuilding) return;
        kind = kKindHarbourBombard;
        CTownBuilding& b = town.buildings[item];
        b.owner = kTownOwner;
        b.kind = kind;
        b.variant = 0;
        b.row = row;
        b.col = col;
        b.workLeft = static_cast<uint8_t>(BuildingKind(kind).work);
        town.InsertIntoQueue(item);
        town.grid.MarkSquare(row, col);
    } else {
        item = TakeUpgradable(town, row, col);
        if (item == kNoBuilding) return;
        CTownBuilding& b = town.buildings[item];
        if (b.kind == kKindWallPiece) {
            if (besieged) return ReturnToDefences(town, item);
            b.kind = kKindGateBombard;
            town.InsertIntoQueue(item);
        } else if (b.kind == kKindHarbourBombard) {
            b.kind = kKindHarbourCannon;
            ReturnToDefences(town, item);
        } else {
            ReturnToDefences(town, item);
            if (besieged) return;
            b.kind = kKindGateCannon;
        }
        kind = b.kind;
        town.grid.changed = 1;
    }

    // Materials: what the merchant's office can give, paid at base prices;
    // the rest from the town's stock, bought where the stock falls short.
    const BuildingKindInfo& info = BuildingKind(kind);
    const std::array<int32_t, kBuildMaterials> loads = {info.bricks, info.timber, info.tools, info.hemp};
    std::array<int32_t, kBuildMaterials> amount{};
    for (int i = 0; i < kBuildMaterials; ++i)
        amount[i] = loads[i] * GoodTradeUnit(kBuildMaterialGoods[static_cast<size_t>(i)]);
    i64 payment = 0;
    CMerchant* m = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(merchant) : nullptr;
    if (CKontor* office = m ? state.world.FindKontor(merchant, town.index, false) : nullptr) {
        for (int i = 0; i < kBuildMaterials; ++i) {
            if (amount[i] <= 0) continue;
            const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
            const int32_t wanted = amount[i];
            office->TakeGoods(state, good, &amount[i]);
            const int32_t taken = wanted - std::max(amount[i], 0);
            payment += static_cast<int32_t>(kGoodBasePrice[static_cast<size_t>(good)] * static_cast<float>(taken));
        }
        const auto paid = static_cast<int32_t>(std::min<i64>(payment, INT32_MAX));
        m->cash += paid;
        m->accounts[kAccOwnSales] += paid;
    }
    i64 expense = payment + info.money;
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        int32_t& stock = town.stock[good];
        stock = std::max(stock - std::max(amount[i], 0), 0);
    }
    for (int i = 0; i < kBuildMaterials; ++i) {
        if (amount[i] <= 0) continue;
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        expense += state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(town, good), amount[i]);
    }
    town.AddIncome(static_cast<int32_t>(std::min<i64>(expense, INT32_MAX)), kExpenseDefences, state.world.tick);

    CTownBuilding& b = town.buildings[item];
    b.workLeft = static_cast<uint8_t>(info.work);
    town.guns = static_cast<uint8_t>(std::min(town.guns + 1, 255));

    if (!GameView().ShowsTown(town.index)) return;
    const bool building = kind == kKindHarbourBombard || kind == kKindGateBombard;
    GameView().PlaceTownObject(town.index, row, col, kGunObject, building ? 0 : 1, kTownOwner);
    if (building) GameView().ShowConstruction(town.index, row, col, info.work - b.workLeft, info.work);
}

} // namespace velmora
