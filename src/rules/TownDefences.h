#pragma once
// A town's guns: harbour bombards on their fixed sites by the water, and the
// upgrades of a wall piece to a gate bombard and of a bombard to a cannon.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// A gun at the cell: a new harbour bombard on a free harbour-gun site; else
// the wall piece, harbour bombard or gate bombard standing there is raised
// to the next gun. A merchant with an office in the town supplies what
// materials he can and is paid for them; the town takes the rest from its
// stock (down to nothing) and pays for what it lacked. Nothing happens
// where no such gun can be had, nor to a wall while the town is besieged.
void BuildCannon(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant);

} // namespace velmora
