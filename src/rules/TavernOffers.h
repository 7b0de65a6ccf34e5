#pragma once
// What the tavern's trader, supply contact and arms dealer put before a
// merchant, read from the game as it stands: the trader's offer as the
// command that accepts it, the ships that can take his goods, the goods at
// hand for a supply contract and the arms dealer's prices. The window shows
// them; the commands' checks compute the same figures again, so that a deal
// names no price the game did not offer.

#include "rules/Tavern.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CGameState;
class CShip;
class CTown;

// ---- The trader ----

// The trader's deal travels as cmd::TraderDeal::Of(offer), every field of
// the offer in it.
// The internal units of the good the offer brings.
int32_t TraderOfferAmount(const CTraderOffer& offer);

// The merchant's ships in the town that can take `amount` internal units, in
// the order of his fleet: a ship outside a convoy with the room itself, or a
// convoy's lead ship when every ship of the convoy is his and their rooms
// add up. Other members of a convoy never stand for it.
std::vector<uint16_t> ListTraderDestinations(const CGameState& state, uint16_t merchant, uint8_t town, int32_t amount);
// Whether a ship lying in the town can take the trader's amount (through its
// convoy, when it leads one).
bool IsTraderDestination(const CGameState& state, uint16_t ship, uint16_t merchant, uint8_t town, int32_t amount);

// ---- The supply contact ----

// Whether a ship hands its cargo over for a supply contract in the town: it
// lies at the quay and its owner has not kept it out of trade.
bool IsSupplyShip(const CShip& ship, uint8_t town);
// The good at hand for a supply contract, in whole loads or barrels: the
// merchant's office stock in the town and the cargo of his supply ships
// there.
int32_t SupplyAtHand(const CGameState& state, uint16_t merchant, uint8_t town, int good);

// The supply contract's fields.
struct SupplyTerms {
    uint8_t town = 0, good = 0, firstName = 0, familyName = 0;
    uint32_t due = 0;
    uint16_t remaining = 0, total = 0, price = 0;
    uint8_t merchant = 0;
    bool bonus = false;
};
SupplyTerms ReadSupplyContract(const SupplyContract& contract);

// ---- The arms dealer ----

inline constexpr int kDealerWeapons = 4;
// The step buttons: one, five or fifty pieces, or all there is.
inline constexpr int kArmsSteps = 4;
inline constexpr int kArmsAllStep = 3;
inline constexpr int32_t kArmsPieceUnits = 10;

// The dealer's table for a step, as the merchant reads it: the dealer's
// pieces, what a piece costs the merchant and what the dealer pays him.
// For "all" the purchase is priced on the dealer's whole stock and the sale
// on `held`, the partner's pieces.
struct ArmsQuote {
    std::array<int32_t, kDealerWeapons> stock{}, purchase{}, sale{};
};
ArmsQuote QuoteArms(const CTown& town, int step, const std::array<int32_t, kDealerWeapons>& held);

} // namespace velmora
