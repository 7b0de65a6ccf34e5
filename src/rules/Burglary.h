#pragma once
// Crime against trading offices: a burglar a merchant hired in a tavern
// breaks into a rival's office, and common thieves empty part of an office's
// stock onto the town's market. Both events run once and are freed.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Burglary event fields.
namespace burglary {
inline constexpr size_t kDraw = 8; // u16; its low 10 bits decide the outcome
inline constexpr size_t kClient = 10;
inline constexpr size_t kTown = 11;
inline constexpr size_t kVictim = 12;

inline constexpr uint32_t kDrawMask = 1023;
// The outcome value of an office where the victim has none: neither caught
// nor successful.
inline constexpr int64_t kNoOfficeOutcome = 410;
// At or below this the burglar is caught; above kNoOfficeOutcome he succeeds.
inline constexpr int64_t kCaughtOutcome = 102;
// Every step of storage past the smallest office makes it harder to rob.
inline constexpr int32_t kBaseCapacity = 50;
inline constexpr int32_t kCapacityStep = 200;
// A computer merchant's office is never as easy as the smallest one.
inline constexpr int64_t kComputerLeastSteps = 2;
inline constexpr int32_t kLootLeastCash = 100;
inline constexpr int64_t kLootMost = 50000;
// Goods 0..15 may be carried off, in 200-unit pieces, at most this many
// pieces of one good.
inline constexpr int kLootGoods = 16;
inline constexpr int64_t kLootPiecesMost = 1000;
} // namespace burglary

// Office theft event fields.
namespace theft {
inline constexpr size_t kGoods = 8;    // six goods; 24 or more unused
inline constexpr size_t kOwner = 14;
inline constexpr size_t kTown = 15;
inline constexpr size_t kAmounts = 16; // six amounts, in trade units
inline constexpr int kEntries = 6;
inline constexpr int kReported = 3;
} // namespace theft

inline constexpr uint8_t kLetterBurglaryDone = 21;
inline constexpr uint8_t kLetterBurglaryFailed = 22;
inline constexpr uint8_t kLetterBurgled = 32;
inline constexpr uint8_t kLetterOfficeRobbed = 115;
inline constexpr uint8_t kLetterBurglarCaught = 116;

// A merchant's name as letters carry it: first name index × 256 + family
// name index.
uint16_t MerchantNameWord(const CGameState& state, uint32_t merchant);

bool OnEinbrecher(CGameState& state, uint16_t index, CEvent& ev);
bool OnNormaleinbruch(CGameState& state, uint16_t index, CEvent& ev);

void RegisterBurglaryEvents(CEventHandlerTable& table);

} // namespace velmora
