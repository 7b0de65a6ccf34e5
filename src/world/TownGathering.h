#pragma once
// Where a town's people gather: the points its walkers make for when a
// festival is near, taken from the town's ground.

namespace velmora {

class CTown;

// Fills the town's eight gathering points from its ground: the cells two
// steps around the market's centre, in a ring (the square's corners and
// sides, so that a festival's crowd fills it). Only the centre is read, not
// what has been built since, so a loaded game finds the points the new one
// had. A ground without a centre has none (255).
void FindGatheringPoints(CTown& town);

} // namespace velmora
