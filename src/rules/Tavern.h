#pragma once
// The town tavern: its day (who comes and goes), what the tavern shows a
// merchant (the thief, the traveller, the arms dealer, the travelling
// trader's offer, the supply contracts) and the captains it supplies.

#include <array>
#include <cstdint>
#include <optional>

namespace velmora {

class CGameState;
class CShip;
class CTown;

// The travelling trader's offer of one good to a merchant.
struct CTraderOffer {
    uint32_t tick = 0;
    uint32_t price = 0;  // the whole amount
    uint16_t units = 1;  // trade units (loads or barrels) of the good
    // The buyer's ship that takes the goods; any index that names none of
    // his ships, his trading office in the town.
    uint16_t destination = 0xFFFF;
    uint8_t seller = 0;  // a merchant, or the town's index when the town sells
    uint8_t buyer = 0;
    uint8_t good = 0;    // 0..19
    uint8_t town = 0;
};

// A supply contract's 16 parameter bytes, as its event keeps them.
using SupplyContract = std::array<uint8_t, 16>;

// The tavern's daily step.
void UpdateTavern(CGameState& state, CTown& town);
// A ship lying in the town takes a captain from the tavern's guests.
void HireTavernCaptain(CGameState& state, uint16_t ship);

// What the tavern shows `merchant`.
bool IsThiefAvailable(const CGameState& state, const CTown& town, uint16_t merchant);
bool IsTravellerAvailable(const CTown& town, uint16_t merchant);
bool HasArmsDealer(const CTown& town, uint16_t merchant);
bool HasTraderOffer(const CTown& town, uint16_t merchant);
bool HasSupplyContractFor(const CGameState& state, const CTown& town, uint16_t merchant);
// The trader's offer to `buyer`: the good the town holds most above need,
// sold by a foreign computer merchant's ship in port or by the town itself;
// none when no good is in surplus.
std::optional<CTraderOffer> BuildTraderOffer(const CGameState& state, const CTown& town, uint16_t buyer);
// The ship of the merchant who sells through the trader in the town: the
// first in port of a computer merchant from another town who deals so; null
// when the town sells itself.
const CShip* TraderShipInPort(const CGameState& state, const CTown& town);
// The trader's offer of one good as he would make it now; none when the good
// is not one he deals in or the town has no surplus of it.
std::optional<CTraderOffer> BuildTraderOfferOf(const CGameState& state, const CTown& town, uint16_t buyer, int good);
// The merchant's supply contract in the town (its event's index), or a
// blank request for him (index 0xFFFF).
uint16_t GetSupplyContract(const CGameState& state, const CTown& town, uint16_t merchant, SupplyContract& out);

} // namespace velmora
