#pragma once
// Accusations and trials: a merchant accused of an offence hears of it, and
// 8 to 15 days later the court of the town sits. Bribed councillors may
// acquit him; a conviction costs him standing and a fine in money (a debt to
// the town), in goods from his office, or a ban from a town for some weeks.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Accusation event fields.
namespace trial {
inline constexpr size_t kAccused = 8;
inline constexpr size_t kSecondTown = 9; // the place of the offence; the town a ban closes
inline constexpr size_t kPlaintiff = 10;
inline constexpr size_t kCourtTown = 11;
inline constexpr size_t kOffenceTick = 12; // u32
inline constexpr size_t kKind = 16;        // offence kind 0..15
inline constexpr size_t kStage = 17;
inline constexpr size_t kDrawA = 18; // u16
inline constexpr size_t kDrawB = 20; // u16
inline constexpr size_t kValue = 22; // u16, named in the announcement

inline constexpr uint8_t kKindCount = 16;
inline constexpr uint8_t kKindBurglary = 3;
inline constexpr uint8_t kKindBan = 15;

enum Stage : uint8_t {
    kAnnounced = 0,
    kAwaitingTrial = 1,
    kFinedInGoods = 2,
    kBanned = 3,
};

// The draws of a network game before the host's command brings them.
inline constexpr uint16_t kDrawPending = 0xFFFF;
// One bribed councillor acquits unless the first draw is above this.
inline constexpr uint16_t kOneBribeLimit = 20000;
inline constexpr int kCouncillors = 4;
inline constexpr uint8_t kNoMark = 0xFF;

// Fines: max(company value, kLeastValue) × p / kValuePerStep steps of
// kFineStep, one step more, at most kMostFine.
inline constexpr int64_t kLeastValue = 5000;
inline constexpr int64_t kValuePerStep = 500000;
inline constexpr int64_t kFineStep = 500;
inline constexpr int64_t kMostFine = 32750000;
// A money fine is a debt to the town, first due after this.
inline constexpr uint32_t kFineDebtDelay = 20 * 256;

inline constexpr int kAnnouncedNews = 27;
inline constexpr int kVerdictNews = 28;
} // namespace trial

inline constexpr uint8_t kLetterAccusationText = 10;
inline constexpr uint8_t kLetterAccusation = 25;
inline constexpr uint8_t kLetterAcquitted = 74;
inline constexpr uint8_t kLetterVerdict = 75;

// The fine for a company value and penalty figure p.
int64_t TrialFine(int32_t companyValue, int64_t p);

// An accusation's run: the announcement, or the trial; true keeps the
// record (as an accusation awaiting trial, a debt or a ban).
bool OnAnklage(CGameState& state, uint16_t index, CEvent& ev);

void RegisterTrialEvents(CEventHandlerTable& table);

} // namespace velmora
