#pragma once
// What the computer merchants ask of the towns' buildings and guilds: the
// guild's fee, a building's resale value and a site for a new house.

#include <cstdint>

namespace velmora {

class CGameState;
class CMerchant;
class CTown;
class CWorld;

// The fee for the merchant to join the town's guild: less in his home town
// and where he is esteemed (or notorious), more the richer he is.
int32_t GuildFee(const CTown& town, uint32_t townIndex, const CMerchant& m);
// A building's price at the town's house auction: four tenths of its value
// (six for a site whose cell has its top bit), halved during a siege, in
// whole hundreds; -1 for a town or item that does not exist.
int32_t BuildingAuctionPrice(const CWorld& world, uint32_t town, uint16_t item, bool topCell);
// What the building item of the town fetches when resold at auction.
int32_t BuildingResaleValue(const CGameState& state, uint32_t town, uint16_t item);
// Whether the building item is an article of a pending house auction.
bool BuildingInHouseAuction(const CGameState& state, uint32_t town, uint16_t item);
// A free cell for a house of `kind` of the merchant in the town, beside his
// houses of the kind or one under construction, else the town's default
// site; false when the town grid has no room there.
bool FindHouseSite(const CGameState& state, uint16_t merchant, uint32_t town, uint8_t kind, uint8_t& row, uint8_t& col);

} // namespace velmora
