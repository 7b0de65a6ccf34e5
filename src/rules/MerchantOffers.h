#pragma once
// Offers between merchants: goods, a ship or money one merchant offers
// another for a price. What is offered is held back from the offering
// merchant until the offer is accepted, declined or lapses; both merchants
// hold a letter about it, and a watcher event withdraws the offer as soon as
// either letter is gone.

#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;
struct CMerchantOffer;

// What a merchant may offer in a town: the units of a good in his office
// there and aboard his ships lying in its port (the goods an offer holds
// back), and whether a ship of his lies there free to be offered (in port,
// outside any convoy, without a trade route).
// The ship list's criterion for ships that may be offered.
inline constexpr int kOfferableShips = 7;
int32_t OfferableGoodsUnits(const CGameState& state, uint8_t merchant, uint8_t town, int good);
bool IsOfferableShip(const CGameState& state, uint8_t merchant, uint8_t town, uint16_t ship);

// Puts a new offer at the head of the world's chain and holds back what it
// offers; false when it is dropped (a merchant, good or key out of range).
bool CreateOffer(CGameState& state, const CMerchantOffer& offer);
// The buyer pays and receives what is offered; the node stays, settled.
// False, with nothing changed, when the buyer cannot pay or has no office
// for offered goods.
bool AcceptOffer(CGameState& state, int32_t key, uint8_t seller, uint8_t buyer);
// Takes the offer out and gives back what it still holds; false, keeping
// the offer, when goods find neither an office nor a ship with room.
bool WithdrawOffer(CGameState& state, int32_t key, uint8_t seller, uint8_t buyer);

// The offer watcher (type 19): true keeps the record.
bool OnSpielerangebot(CGameState& state, uint16_t index, CEvent& ev);

// A player's turn reminder at one shared machine (type 20): about once a
// day it stops the game for his turn; true keeps the record.
bool OnHotseatspieler(CGameState& state, uint16_t index, CEvent& ev);

void RegisterOfferEvents(CEventHandlerTable& table);

} // namespace velmora
