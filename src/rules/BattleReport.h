#pragma once
// The end of a sea battle in words and letters: one line per ship for each
// side's report, the report as a letter to every merchant whose ships the
// computer steered, the short message for the person who steered his own,
// the chronicle letter of a pirate's success and the loss counts the
// missions read. Letters and the event-picture tick change alike on every
// machine; only the message and the picture are shown where they concern
// the local player.

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CSeaBattle;

// A pirate's success is shown in the event window at most once in this many
// ticks (30 days), unless the loser is a person.
inline constexpr uint32_t kEventPictureGap = 7680;
// The event window's picture of a pirate's success.
inline constexpr int kPirateSuccessEvent = 20;

// What a side's report holds: its ships' lines, the lines of its ships the
// enemy took, and its tallies.
struct BattleSideReport {
    std::string ships;
    std::string captured;
    uint32_t lines = 0;
    uint32_t kept = 0;
    uint32_t broken = 0;
    uint16_t sunk = 0;
    uint16_t taken = 0;
    uint16_t plundered = 0;
};

// The lines and tallies of both sides (index: the side a ship started on).
void CollectBattleLines(const CGameState& state, const CSeaBattle& battle, BattleSideReport (&sides)[2]);
// The report one side reads, with the winner's result texts.
std::string BattleReportText(const BattleSideReport (&sides)[2], uint8_t winner, uint8_t side);
// The local person's message after a battle he steered himself; empty when
// his way of leaving it has none.
std::string BattleMessageText(const CGameState& state, const CSeaBattle& battle, uint8_t winner, uint8_t side);

// Everything above for a battle that has just been decided.
void ReportBattle(CGameState& state, CSeaBattle& battle, uint8_t winner);

} // namespace velmora
