/*
 * Answers questions about a merchant's property for the decision code: what a guild costs him,
 * what a building would fetch, whether it is already being auctioned and where a new house could
 * stand. The functions read the state without changing it, so they can run on every machine. The
 * resale value is the plain auction price, and sales and bids for buildings both build on it.
 */
#include "rules/MerchantEstate.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// An auction event's articles (building items in bits 0..14, bit 15 for a
// site whose cell has its top bit) and its town.
constexpr std::array<size_t, 3> kAuctionArticles = {8, 10, 12};
constexpr size_t kAuctionTown = 21;
constexpr uint16_t kNoArticle = 0xFFFF;
constexpr uint16_t kArticleItemMask = 0x7FFF;

} // namespace

// Wealth adds 50 for each full 500 of company value, up to 60000, and reputation takes off 3000 a
// point, up to 15000. In the home town, value 100000 and reputation 3 give 20000 + 10000 - 9000 =
// 21000.
int32_t GuildFee(const CTown&, uint32_t townIndex, const CMerchant& m) {
    const int32_t base = m.homeTown == townIndex ? 20000 : 30000;
    const int32_t r = m.GetTownReputation(static_cast<int>(townIndex));
    const int32_t discount = std::min(3000 * std::abs(r), 15000);
    const int32_t wealth = m.companyValue > 0 ? std::min(m.companyValue / 500 * 50, 60000) : 0;
    return base + wealth - discount;
}

// Gives -1 when there is no such building. The result is cut to whole hundreds after any halving:
// a value of 12345 gives 4938 and so 4900, or under siege 2469 and so 2400. A value of 248 ends at
// 0, which SellBuilding takes as nothing to sell.
int32_t BuildingAuctionPrice(const CWorld& world, uint32_t town, uint16_t item, bool topCell) {
    const CTown* t = world.GetTown(town);
    if (!t || !t->GetBuilding(item)) return -1;
    const int64_t v = t->GetBuildingValue(item);
    int64_t price = 0;
    if (topCell) {
        price = (v * 6 + 5) / 10;
    } else {
        price = (v * 4 + 5) / 10;
        const CTownGuard* guard = world.GetTownGuard(town);
        if (guard && guard->IsSiegeActive()) price /= 2;
    }
    price -= price % 100;
    return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

int32_t BuildingResaleValue(const CGameState& state, uint32_t town, uint16_t item) {
    return BuildingAuctionPrice(state.world, town, item, false);
}

bool BuildingInHouseAuction(const CGameState& state, uint32_t town, uint16_t item) {
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != EREIGNIS_HAUS_VERSTEIGERUNG || e->U8At(kAuctionTown) != town) continue;
        for (size_t offset : kAuctionArticles) {
            const uint16_t article = e->U16At(offset);
            // The empty mark must be ruled out before masking, since 0xFFFF would become 0x7FFF
            // and could pass for an item.
            if (article != kNoArticle && (article & kArticleItemMask) == item) return true;
        }
    }
    return false;
}

// Row and col carry the start of the search in and the site out, so they mean something to the
// caller only when this returns true.
bool FindHouseSite(const CGameState& state, uint16_t merchant, uint32_t town, uint8_t kind, uint8_t& row, uint8_t& col) {
    const CTown* t = state.world.GetTown(town);
    const int houseClass = HouseClassOfKind(kind);
    if (!t || houseClass < 0) return false;
    // Search from beside a house of the class he has there, else one being
    // built, else from the town's entry (a start outside the grid).
    auto houseOfClass = [houseClass](uint16_t, const CTownBuilding& b) {
        return HouseClassOfKind(b.kind) == houseClass;
    };
    const CKontor* office = state.world.FindKontor(merchant, static_cast<uint16_t>(town));
    uint16_t beside = office ? t->FindInList(office->firstHouse, houseOfClass) : kNoBuilding;
    if (beside == kNoBuilding) beside = t->FindInList(t->constructionHead, houseOfClass);
    const CTownBuilding* start = t->GetBuilding(beside);
    row = start ? start->row : 0xFF;
    col = start ? start->col : 0xFF;
    const uint8_t facing = t->facingBalance > 0 ? kFacingMirrored : kFacingPlain;
    const bool besieged = (t->situation & TownSituation::kSiege) != 0;
    return t->grid.FindNearestSite(row, col, kind, facing, besieged) && t->grid.InGrid(row, col);
}

} // namespace velmora
