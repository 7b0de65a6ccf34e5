#pragma once
// The computer merchants' own decisions: bids in the auctions and the way out
// of money trouble. Whatever draws the session's rand is decided on the host
// alone and reaches every machine as a queued command.

#include <cstdint>

namespace velmora {

class CGameState;
class CShip;
class CMerchant;

// The share of a ship's value a computer merchant offers, in 1024ths: more
// the further his fleet falls short of his target, and his boldness.
int32_t ShipBidFactor(const CMerchant& m);
// What a computer merchant offers for a ship auctioned in the town: 0 when
// he does not bid.
int32_t BidForShip(const CGameState& state, uint16_t merchant, const CShip& ship, uint32_t town);
// The base of a building bid: twice the resale value, a third more for a
// rich bidder, and for the others a share growing with the log of how far
// his cash covers it.
int32_t BuildingBidBase(int32_t cash, int32_t resaleValue);
// A computer merchant short of money sells a building or borrows from the
// town's moneylender; one deep in debt starts afresh.
void HandleMoneyTrouble(CGameState& state, uint16_t merchant);
// Offers one of his buildings for sale (command 40); true when one was.
bool SellBuilding(CGameState& state, uint16_t merchant);

} // namespace velmora
