#pragma once
// Sea hazards at work: placing one (command 120, CShipManager::AddHazard),
// their update every eight ticks (UpdateHazards, Encounters.h) and the
// detour a captained ship takes round one.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora {

class CGameState;

// Re-plans the ship's path round the hazard at chart (x, y): the points
// from its present one that lie within 36 of it are passed round; nothing
// when the rest of the way lies inside, or the path was already led round.
void RouteAroundHazard(CGameState& state, uint16_t ship, int x, int y);

namespace cmd {

// A hazard the host's weather places: its kind (0..255), lifetime in ticks
// (0..65535) and chart position (0..32767 each). Each is a whole argument,
// so that a value outside its range is seen and refused.
struct StartWeather {
    static constexpr GameCommandId kId = kStartWeather;
    int32_t kind = 0;
    int32_t lifetime = 0;
    int32_t x = 0;
    int32_t y = 0;
    void Fields(CCommandBytes& f) { f(kind, lifetime, x, y); }
    bool operator==(const StartWeather&) const = default;
};

} // namespace cmd

} // namespace velmora
