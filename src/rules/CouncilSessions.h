#pragma once
// A town council's sessions on its mayor's proposals, the special levy a
// council grants, and the grievances that bring a town before the league:
// a human alderman must call the diet on them himself, or the league calls
// it when it has no human alderman.

#include "world/Event.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// A council session's fields (event parameter offsets).
namespace councilvote {
inline constexpr size_t kAmount = 8;
inline constexpr size_t kTown = 12;
inline constexpr size_t kSubject = 13;
inline constexpr size_t kYesToCome = 14;
inline constexpr size_t kNoToCome = 15;
inline constexpr size_t kYes = 16;
inline constexpr size_t kNo = 17;
inline constexpr size_t kAbstentions = 18;
inline constexpr size_t kVoterMask = 19;
inline constexpr size_t kProposedRate = 20;
inline constexpr size_t kWallPressing = 21;
inline constexpr size_t kProposer = 22;
inline constexpr uint8_t kLevy = 0, kWall = 1, kGuards = 2, kTaxRate = 3;
// The council's votes before the merchants' seats and the humans' votes.
inline constexpr int32_t kCouncilVotes = 22;
} // namespace councilvote

// A special levy's fields.
namespace speciallevy {
inline constexpr size_t kAmount = 8;
inline constexpr size_t kTown = 12;
// A debt record holds at most this much of what an owner cannot pay.
inline constexpr int32_t kLargestDebt = 250000;
} // namespace speciallevy

// A league grievance's fields.
namespace grievance {
inline constexpr size_t kStart = 8; // u32; 0 withdrawn
inline constexpr size_t kMotion = 12;
inline constexpr size_t kAccuserFirstName = 13;
inline constexpr size_t kAccuserFamilyName = 14;
inline constexpr size_t kAccuserTown = 15;
inline constexpr size_t kAccuserStanding = 16;
inline constexpr size_t kAccuserRank = 17;
inline constexpr size_t kAccused = 18;
inline constexpr size_t kKind = 19;
inline constexpr size_t kFirstParameter = 20;
inline constexpr size_t kSecondParameter = 21;
inline constexpr uint8_t kKindLevy = 1, kKindPirates = 2;
} // namespace grievance

// The handlers of types 46, 49 and 48: true keeps the record, false frees
// it (the special levy is always freed).
bool OnStadtratssitzung(CGameState& state, uint16_t index, CEvent& ev);
bool OnBesonderesteuer(CGameState& state, uint16_t index, CEvent& ev);
bool OnHansetaggrund(CGameState& state, uint16_t index, CEvent& ev);

void RegisterCouncilSessionEvents(CEventHandlerTable& table);

} // namespace velmora
