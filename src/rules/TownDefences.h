#pragma once
// A town's defences: the wall rings ordered piece by piece (the last piece
// of a ring pulls down the rings inside it and levies the offices), harbour
// bombards on their fixed sites by the water, the upgrades of a wall piece
// to a gate bombard and of a bombard to a cannon, pitch loopholes over the
// gates, the build menu's quote for a whole ring, and the orders the town's
// own planner gives for its defences.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;
struct CBuildQuote;

// A gun at the cell: a new harbour bombard on a free harbour-gun site; else
// the wall piece, harbour bombard or gate bombard standing there is raised
// to the next gun. A merchant with an office in the town supplies what
// materials he can and is paid for them; the town takes the rest from its
// stock (down to nothing) and pays for what it lacked. Nothing happens
// where no such gun can be had, nor to a wall while the town is besieged.
void BuildCannon(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant);

// Command 36: the next planned gate (`gate`) or wall piece goes to the
// builders, paid by the town; a merchant (who needs an office in the town)
// supplies materials and is paid for them. The ring's last piece completes
// it. False, with nothing changed, under siege, without such a piece, or
// when the town cannot have it built.
bool OrderWallPiece(CGameState& state, CTown& town, uint8_t merchant, bool gate);

// A pitch loophole over the finished gate at the cell, paid as a gun is.
void AddPitchLoophole(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant);

// The build menu's quote for the whole ring `quote.kind` - 54, with its
// preview in the town view; the ground is not changed.
void QuoteWallRing(const CGameState& state, const CTown& town, CBuildQuote& quote);

// The planner's defence orders, as commands from the host.
// A harbour bombard becomes a harbour cannon.
void OrderHarbourCannon(CGameState& state, const CTown& town);
// A gate bombard on the wall piece at the cell; false when none stands there.
bool OrderGateBombard(CGameState& state, const CTown& town, uint8_t row, uint8_t col);
// Bombards beside the gates of the outermost ring standing, else a gate
// bombard of that ring becomes a cannon.
void OrderGateGuns(CGameState& state, const CTown& town);
// A loophole over the first gate, paid by a human merchant or a stranger.
void OrderPitchLoophole(CGameState& state, const CTown& town);

} // namespace velmora
