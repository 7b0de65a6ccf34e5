// Boarding in a sea battle: whether a ship lays itself alongside an enemy,
// whether it takes or plunders a beaten one, and the bouts of the fight.

#include "battles/ShipActor.h"

namespace velmora {

// TODO: a person's ship boards on his order; a computer's when its boarders outnumber the other's crew and the chase pays.
bool CShipActor::WantsToBoard(CGameState&, const CShipActor&, bool) const { return false; }

// TODO: whether the ship takes a beaten enemy rather than plunders it, by side, owner, order and the volleys fired.
bool CShipActor::CanCapture(CGameState&, const CShipActor&, bool) const { return false; }

// TODO: one bout of the boarding fight: losses of both crews, weapons lost, a crew that strikes, the fight's end.
void CShipActor::BoardingBout(CGameState&) {}

} // namespace velmora
