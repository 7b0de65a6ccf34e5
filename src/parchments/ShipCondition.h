#pragma once
// A ship's condition as every window shows it: the ship menu, the fleet
// list and the building windows that repair, rename or man ships.

namespace velmora {

class CShip;

// The hull in percent of the maximum; 0 for a ship without a hull.
int ConditionPercent(const CShip& ship);

} // namespace velmora
