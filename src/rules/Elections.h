#pragma once
// The yearly mayor election of every town, the yearly election of the
// league's alderman and the league diet, which votes on one motion against a
// town. The two league votes run in stages: the low byte of the due tick
// counts them, and the record comes back one tick later for every stage
// while the computer side's votes trickle in and the humans vote by command.

#include "world/Event.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The mayor election's fields (event parameter offsets).
namespace mayorvote {
inline constexpr size_t kDayOfYear = 8; // u16; above 364: taken from the due tick
inline constexpr size_t kTown = 14;
inline constexpr size_t kDay = 15;
inline constexpr size_t kMonth = 16;
// The election runs at this tick of its day.
inline constexpr uint32_t kElectionTick = 250;
} // namespace mayorvote

// The alderman election's fields.
namespace aldermanvote {
inline constexpr size_t kCandidates = 8; // 4 bytes: bit 7 a merchant, else a town
inline constexpr size_t kTallies = 12;
inline constexpr size_t kPools = 16;
inline constexpr size_t kVoterMask = 20;
inline constexpr size_t kSeatShare = 21;  // a voter's seats count seats x this / kSeatsHeld
inline constexpr size_t kSeatsHeld = 22;
inline constexpr size_t kMeetingTown = 23;
inline constexpr uint8_t kMerchantCandidate = 0x80;
// The votes of the league in all: the computer towns share what the
// merchants' seats and the humans' own votes leave.
inline constexpr int32_t kLeagueVotes = 38;
} // namespace aldermanvote

// The league diet's fields.
namespace diet {
inline constexpr size_t kMeetingTown = 8;
inline constexpr size_t kTown = 9; // the town the motion is about
inline constexpr size_t kReason = 10; // 4 bytes; the second raises side 1's support
inline constexpr size_t kMotion = 14;
inline constexpr size_t kSeatsHeld = 15;
inline constexpr size_t kPools = 16; // sides 0 and 1
inline constexpr size_t kTallies = 18;
inline constexpr size_t kAbstentions = 20;
inline constexpr size_t kAbstentionPool = 21;
inline constexpr size_t kVoterMask = 22;
inline constexpr uint8_t kWarFleet = 0, kBlockade = 1, kBoycott = 2, kLevyLarge = 3, kLevyMiddle = 4, kLevySmall = 5;
inline constexpr uint8_t kNoMotion = 6;
inline constexpr uint32_t kResultStage = 233;
} // namespace diet

// The handlers of types 2, 32 and 33. The mayor election and the alderman
// election are always kept; the diet is kept while it runs (true), freed
// when it ends (false), and kept as the league's action when a boycott, a
// blockade or a war fleet is carried.
bool OnBmWahl(CGameState& state, uint16_t index, CEvent& ev);
bool OnAeldermannwahl(CGameState& state, uint16_t index, CEvent& ev);
bool OnHansetag(CGameState& state, uint16_t index, CEvent& ev);

void RegisterElectionEvents(CEventHandlerTable& table);

} // namespace velmora
