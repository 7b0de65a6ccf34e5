#pragma once
// Ships coming into the game and changing hands: a new ship handed to a
// merchant in a town, the yard's daily building and repair work, a ship
// passing to another merchant or to the pirates, and the war fleets the
// league's computer merchants fit out.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// A new ship of `shipClass` for the merchant in the town, fitted to at
// least `strength` where the yard's weapons allow. A town whose harbour
// takes no large ships gives a class 1 instead of 2 or 3, written back.
// Returns the ship's index (0xFFFF when no record was free).
uint16_t CreateShipInTown(CGameState& state, int& shipClass, int strength, uint8_t town, uint16_t merchant);

// The day's work of the town's yard on the first ship it is building: the
// ship is launched the day its hull is whole.
void AdvanceBuilding(CGameState& state, CTown& town, int32_t work);
// The day's work of the yard on every ship and convoy under repair.
void AdvanceRepairs(CGameState& state, CTown& town, int32_t work);

// The ship passes to `newOwner` (a merchant, or 255 the pirates, who take it
// near `town`): the old owner receives `received`, a new merchant owner pays
// `paid`. A lost or free ship stays where it is.
void TransferShip(CGameState& state, uint16_t ship, uint8_t newOwner, int32_t received, int32_t paid, uint8_t town);

// A league war fleet in the town for the event: one ship of the computer
// merchant of the league's towns with the most ships, or with `twoShips` one
// of the runner-up first. `standingBy` keeps it nine days in port. Returns
// the fleet's convoy (0xFFFF none), which the event keeps.
uint16_t CreateWarFleet(CGameState& state, uint8_t town, uint16_t event, bool twoShips, bool standingBy);

} // namespace velmora
