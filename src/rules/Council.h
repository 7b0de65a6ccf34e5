#pragma once
// The town council and its elections: the yearly mayor election with its
// vote count and report, the ranking of the league's alderman candidates and
// the report of his election, and what the town hall asks of the council.

#include <array>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventQueue;
class CGameState;
class CTown;
class CWorld;

// A councillor's weight in a mayor election, by slot.
inline constexpr std::array<int16_t, 4> kCouncillorWeight = {59, 65, 70, 80};
// What a bribe asks of a merchant or slot that cannot take one.
inline constexpr uint32_t kNoBribe = 0x80000000u;

// The four mayor candidates: bytes 0..3 the candidates (a merchant, or
// ~slot for a councillor: 255 slot 0 .. 252 slot 3), 4..7 their standing
// figures, 8..11 their ranks, 12..15 and 16..19 their first- and
// family-name numbers.
using MayorCandidates = std::array<uint8_t, 20>;
// The four alderman candidates: bytes 0..3 their towns, 4..7 standing
// figures, 8..11 ranks, 12..15 first and 16..19 family names, 20..23 the
// merchant (255 for a council).
using AldermanCandidates = std::array<uint8_t, 24>;

// A mayor election's pool of votes shared by weight (pool x w / W); weights
// that add up to nothing or less share it evenly.
std::array<int32_t, 4> ShareMayorVotes(int32_t pool, const std::array<int32_t, 4>& weights);
MayorCandidates ListMayorCandidates(CGameState& state, const CTown& town);
// The same list read only, for a window: a computer merchant's answer is
// worked out as the question above would settle it, and nothing is kept.
MayorCandidates ListMayorCandidates(const CGameState& state, const CTown& town);
// Whether the town has a council that votes on proposals: any of the
// town kinds 0x20, 0x40, 0x80 of its flag byte. A town without one is
// ruled by its mayor alone.
bool HasTownCouncil(const CTown& town);
// The town's yearly mayor election, with its letters.
void ElectMayor(CGameState& state, CTown& town);
AldermanCandidates RankAldermanCandidates(const CGameState& state);
// The letters after an alderman election: `candidates` with bit 7 a
// merchant, else a town; the new alderman is the world's already.
void ReportAldermanElection(CGameState& state, const std::array<uint8_t, 4>& candidates,
                            const std::array<uint8_t, 4>& tallies, uint8_t oldMeetingTown, uint8_t newMeetingTown);

// The standing figure of the mayor and of the alderman.
uint8_t GetMayorRank(const CWorld& world, const CTown& town);
uint8_t GetAldermanRankValue(const CWorld& world);
int16_t GetMayorReputation(const CWorld& world, const CTown& town);
// The pending mayor election of the town; null none.
const CEvent* FindMayorElection(const CEventQueue& events, uint8_t town);
// The date of the town's next mayor election (month 1..12); 31 December of
// this year when none is pending.
void GetNextMayorElection(const CGameState& state, const CTown& town, uint8_t* day, uint8_t* month, int16_t* year);
// The sum a councillor of `slot` asks of `merchant` for his vote; `draw` is
// a value of the asking screen's generator (it only varies the sum).
uint32_t GetCouncillorBribe(const CWorld& world, const CTown& town, uint16_t merchant, uint8_t slot, uint32_t draw);

} // namespace velmora
