#pragma once
// Expeditions: the event that carries a convoy beyond the chart and back
// (type 18), the discovery of a foreign place, the honour of the first
// great expedition, and the computer merchants' expedition orders.

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

class CConvoy;
class CEvent;
class CEventHandlerTable;
class CGameState;
class CWorld;

// Event parameters of an expedition.
namespace expedition {
inline constexpr size_t kConvoy = 8;       // u16
inline constexpr size_t kPhase = 10;       // i16: -1 just left, 4 under way
inline constexpr size_t kDeparture = 12;   // u32
inline constexpr size_t kGoldSent = 16;    // i32: the purse as it left
inline constexpr uint16_t kPhaseLeaving = 0xFFFF;
inline constexpr uint16_t kPhaseUnderWay = 4;
} // namespace expedition

// The sum of every town's population.
int64_t TotalTownPopulation(const CWorld& world);

// The expedition map of the state, read from the data set the first time it
// is needed.
void EnsureExpeditionMap(CGameState& state);

// A convoy reached an undiscovered foreign place in use (`entry` of the
// world's fifteen): the owner becomes its discoverer; every merchant hears
// of it. Gives whether the place was new.
bool DiscoverForeignPlace(CGameState& state, int entry, uint16_t convoy);

// The first completed great expedition: the merchant's honour, once a game.
void HonourFirstExpedition(CGameState& state, uint16_t merchant);

// Pirates (one draw in 11) or a storm (one in 11) on the way back, drawn from
// the tick; gives the report's sentence, empty for a calm voyage.
std::string WeatherExpeditionVoyage(CGameState& state, CConvoy& convoy, uint32_t now);

// The expedition event: in its first run it settles the voyage's length and
// is kept; when it falls due the convoy trades, discovers, weathers the
// voyage and comes back with its report.
bool OnExpedition(CGameState& state, uint16_t index, CEvent& ev);

void RegisterExpeditionEvents(CEventHandlerTable& table);

} // namespace velmora
