#pragma once
// The yearly and weekly happenings of a town: the shipyard's weekly account,
// a merchant's festival, good and bad harvests, and standing orders for new
// ships met in loaded games.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// The yard's experience (in units of kYardExperienceUnit of
// `shipyardQuality`) a class needs to reach level byte 0, 1, 2 and 3.
inline constexpr uint32_t kYardExperienceUnit = 2800;
inline constexpr std::array<std::array<uint32_t, 4>, 4> kYardLevelThresholds = {{
    {0, 100, 300, 1050},
    {0, 100, 600, 900},
    {0, 200, 400, 800},
    {300, 500, 600, 1200},
}};

// Harvest event fields.
namespace harvest {
inline constexpr size_t kStage = 8;
inline constexpr size_t kDelay = 12;
inline constexpr size_t kTown = 16;
inline constexpr size_t kRepeat = 18;
inline constexpr size_t kKind = 20;
inline constexpr uint8_t kGood = 1;
inline constexpr uint8_t kBad = 0;
} // namespace harvest

// Every town's shipyard week; the queue keeps the record and adds the week.
void RunShipyardWeek(CGameState& state);
bool OnWerftqualitaet(CGameState& state, uint16_t index, CEvent& ev);
// A merchant's festival in a town; the record is freed after its run.
bool OnStadtfest(CGameState& state, uint16_t index, CEvent& ev);
// One stage of a harvest; true keeps it.
bool OnMissernte(CGameState& state, uint16_t index, CEvent& ev);
// One try of a standing ship order; true keeps it.
bool OnSchiffneubau(CGameState& state, uint16_t index, CEvent& ev);

void RegisterTownSeasonEvents(CEventHandlerTable& table);

} // namespace velmora
