#pragma once
// The world's ten-day pulse: old letters dropped, goods under way counted,
// captains aged and trained on every machine; and on the host alone the
// world's happenings drawn from the session's rand and sent to every machine
// as commands: informants in the taverns, travellers, accusations,
// festivals, plagues, fires, ship auctions, grievances for the league's
// diet, thefts from trading offices and children of married merchants.

#include "world/Event.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;
class CWorld;

// The control event's fields (event parameter offsets).
namespace control {
inline constexpr size_t kPhase = 8;          // u32, 0, 1, 2, 0, ...
inline constexpr size_t kAccusedCursor = 12; // u32, a merchant
inline constexpr size_t kCaptainRun = 16;    // u32, runs since the year's first
inline constexpr uint32_t kPhases = 3;
// The captain step runs on the year's first 32 runs; each run trains the
// captains whose person index falls in one of eight groups.
inline constexpr uint32_t kCaptainRuns = 31;
// Commands the session sends in one block.
inline constexpr size_t kOutgoingBlock = 52;
// A captain older than 50 years takes his leave.
inline constexpr uint32_t kCaptainOldAge = 50 * 365 * 256;
inline constexpr uint32_t kFarewellDelay = 32;
inline constexpr uint8_t kTrainingRise = 8;
// Skill limits of a captain, by two bits of his person index.
inline constexpr std::array<uint8_t, 4> kSkillLimits = {250, 200, 250, 150};
inline constexpr uint8_t kNobody = 255;
} // namespace control

// One informant: where he is placed, the region he tells about, and the
// two figures his tavern offer reads.
struct InformantRow {
    uint8_t homeRegion;
    uint8_t reportedRegion;
    uint8_t number1;
    uint8_t number2;
};
inline constexpr size_t kInformants = 20;
extern const std::array<InformantRow, kInformants> kInformantTable;
// At most this many informants change their tavern in one run.
inline constexpr size_t kInformantChanges = 8;

// The handler of type 3; the queue keeps the record and brings it back ten
// days later.
bool OnControl(CGameState& state, uint16_t index, CEvent& ev);

// The steps of the pulse. The captain step runs on every machine and reads
// the control record's counters; the others draw the session's rand and
// queue commands, on the host alone (they do nothing elsewhere).
void RunCaptainStep(CGameState& state, CEvent& control);
void PlaceInformants(CGameState& state);
void OfferTraveller(CGameState& state);
// The accusation's cursor moves on every machine; the draw reads it.
void AdvanceAccusationCursor(const CWorld& world, CEvent& control);
void DrawAccusation(CGameState& state, const CEvent& control);
void DrawPlague(CGameState& state);
void DrawFire(CGameState& state);
void PlanShipAuctions(CGameState& state);
void DrawLeagueGrievance(CGameState& state);
void DrawOfficeTheft(CGameState& state);

// How many units of a good a theft takes from an office whose goods come to
// `officeStock` internal units: the draw's factor (4..26) times the stock
// squared, in the good's loads or barrels, at most 255.
uint8_t TheftUnits(int64_t officeStock, uint32_t draw, int good);

void RegisterControlEvent(CEventHandlerTable& table);

} // namespace velmora
