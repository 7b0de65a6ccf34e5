#pragma once
// The computer captains' decisions for ships and convoys of computer
// merchants: their trading round trips between home and a partner town.

#include <cstdint>

namespace velmora {

class CGameState;
class CShip;

// A computer ship in port trades and decides whether and where to sail
// (state 2 to leave).
void PortDecision(CGameState& state, uint16_t ship);
// A computer ship about to sail joins a waiting public convoy, or founds
// one (true: it left the port list).
bool JoinPublicConvoy(CGameState& state, uint16_t ship);
// The next leg of a computer ship travelling in a convoy.
void ConvoyLegDecision(CGameState& state, uint16_t ship);
// The towns the ship may trade with, bit i for town i: open markets not
// closed by blockade, ice or plague, none the ship's own town.
uint64_t GetOpenTownMask(const CGameState& state, const CShip& ship);
// The captain's parts: at the partner town the office at home is filled
// and the rest sold; goods bought for the voyage to `town`; sailors hired
// from the beggars; a ship that may not sail is manned, laid up or sent to
// the yard; the partner town chosen from the open ones.
void DeliverAndSell(CGameState& state, uint16_t ship);
void BuyForVoyage(CGameState& state, uint16_t ship, uint8_t town);
void HireCrew(CGameState& state, uint16_t ship);
void ManCrewOrRepair(CGameState& state, uint16_t ship);
void ChooseTradeTown(CGameState& state, uint16_t ship, uint64_t open);
// A human owner learns that his ship sank.
void PostLossLetter(CGameState& state, uint16_t ship);
void QueueExpeditionOrders(CGameState& state, uint16_t convoy);

} // namespace velmora
