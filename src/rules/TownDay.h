#pragma once
// A town's day, run by the tick on the town's own tick.

namespace velmora {

class CGameState;
class CTown;

// The market ages by a day, the population eats from the stock, the town's
// own units, offices and workshops produce, people move between the classes
// and into houses, beggars come and go, and the price thresholds and the
// shortage mark are recomputed.
void TownDay(CGameState& state, CTown& town);

} // namespace velmora
