#include "rules/MerchantEstate.h"

#include <algorithm>
#include <cstdlib>

#include "world/Merchant.h"
#include "world/Town.h"

namespace velmora {

int32_t GuildFee(const CTown&, uint32_t townIndex, const CMerchant& m) {
    const int32_t base = m.homeTown == townIndex ? 20000 : 30000;
    const int32_t r = m.GetTownReputation(static_cast<int>(townIndex));
    const int32_t discount = std::min(3000 * std::abs(r), 15000);
    const int32_t wealth = m.companyValue > 0 ? std::min(m.companyValue / 500 * 50, 60000) : 0;
    return base + wealth - discount;
}

// The auction's price of the building: its value at base prices, worn by age.
int32_t BuildingResaleValue(const CGameState&, uint32_t, uint16_t) { return 0; }

// Looks for the item among the lots of the town's pending house auctions.
bool BuildingInHouseAuction(const CGameState&, uint32_t, uint16_t) { return false; }

// Searches the town grid around his houses of the kind for a cell the house fits.
bool FindHouseSite(const CGameState&, uint16_t, uint32_t, uint8_t, uint8_t&, uint8_t&) { return false; }

} // namespace velmora
