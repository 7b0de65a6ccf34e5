#pragma once
// The guild's public convoys as its page lists them: the order of the rows
// and what each row says. Only reads the ship records.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CConvoy;
class CGameState;
class CShipManager;

// The convoys in the order the page shows them: those at sea keep their
// place at the end; one in port goes before the first placed convoy that is
// in port too, or at sea with a longer departure delay than its own.
// Indices without a convoy are left out.
std::vector<uint16_t> SortConvoys(const CShipManager& ships, std::span<const uint16_t> fetched);

// A convoy's row figures. The condition, crew and strength count only the
// ships of the lead ship's owner (the escort he leads); without one of his
// ships aboard the condition is unknown (-1, shown "-/-").
struct PublicConvoyFigures {
    int ships = 0;
    int condition = -1;
    int crew = 0;
    int32_t strength = 0;
};
PublicConvoyFigures CountConvoyFigures(const CShipManager& ships, const CConvoy& convoy);

// The row's lines: "\f1_Convoy <lead ship>", the route (or the
// expedition), and the departure date in port, "\f1_En el mar" at sea on a
// route; empty where the row says nothing.
std::string ConvoyNameLine(const CShipManager& ships, const CConvoy& convoy);
std::string ConvoyRouteLine(const CGameState& state, const CConvoy& convoy);
std::string ConvoyDepartureLine(const CConvoy& convoy, uint32_t now);
// "-/-" for an unknown condition, else the number.
std::string ConvoyConditionText(int condition);

} // namespace velmora
