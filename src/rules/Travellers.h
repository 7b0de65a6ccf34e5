#pragma once
// Two tavern dealings that end in timed events: a traveller who boarded a
// merchant's ship pays his fare when the ship brings him to his town (less
// for every day late), and a town's supply contract is settled at its
// deadline, after which the contracted goods reach the market a unit a day.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Traveller event fields.
namespace traveller {
inline constexpr size_t kShip = 8; // u16
inline constexpr size_t kFrom = 10;
inline constexpr size_t kTo = 11;
inline constexpr size_t kFare = 12;     // u16
inline constexpr size_t kDeadline = 16; // u32 tick

// The traveller's mood on leaving the ship, as his letter tells it.
inline constexpr uint16_t kOnTime = 0;
inline constexpr uint16_t kLate = 1;
inline constexpr uint16_t kTooLate = 2;
// Days late after which he pays nothing; each day short of it he pays a
// fifth less.
inline constexpr uint32_t kDaysUnpaid = 5;
// Checks while the ship is at sea, and while it lies in another town.
inline constexpr uint32_t kAtSeaCheck = 32;
inline constexpr uint32_t kElsewhereCheck = 256;
// A ship entering a harbour is in by this value of its timer.
inline constexpr int32_t kEnteringTicks = 64;
} // namespace traveller

// Supply contract event fields.
namespace contract {
inline constexpr size_t kTown = 8;
inline constexpr size_t kGood = 9;
inline constexpr size_t kShownHigh = 10; // with kShownLow, one u16 in the letters
inline constexpr size_t kShownLow = 11;
inline constexpr size_t kMissing = 16; // u16: still to deliver (0 delivered)
inline constexpr size_t kUnits = 18;   // u16: units reaching the market, one a day
inline constexpr size_t kPrice = 20;   // u16 per unit
inline constexpr size_t kContractor = 22; // 0xFF none, or settled
inline constexpr size_t kPaid = 23;       // 1: the contractor is paid and told

inline constexpr int16_t kEsteemGain = 61;
inline constexpr int16_t kEsteemLoss = 66;
inline constexpr int16_t kEsteemMost = 30000;
inline constexpr int16_t kEsteemLeast = -30000;
} // namespace contract

inline constexpr uint8_t kLetterTravellerLeft = 24;
inline constexpr uint8_t kLetterContractKept = 90;
inline constexpr uint8_t kLetterContractBroken = 91;

bool OnReisender(CGameState& state, uint16_t index, CEvent& ev);
bool OnLieferung(CGameState& state, uint16_t index, CEvent& ev);

void RegisterTravellerEvents(CEventHandlerTable& table);

} // namespace velmora
