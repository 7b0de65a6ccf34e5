#pragma once
// A merchant's day and career, and what his ships' voyages add to his
// records.

#include <cstdint>

namespace velmora {

class CGameState;

// The merchant's day: the weekly bills on every seventh day, his fleet,
// company value and standing in every town recounted, and his career rank
// checked in his home town on the first of a month and in two other towns
// every day.
void MerchantDaily(CGameState& state, uint16_t merchant);
// The career rule for one town: a step up when his standing, his guild
// membership and his company value reach the rank's thresholds; the mayor's
// and the alderman's ranks follow their offices.
void UpdateCareerRank(CGameState& state, uint16_t merchant, uint32_t town);
// A human merchant whose standing would earn the next rank in his home town
// but whose company is worth too little hears so, once for each level while
// such a letter is kept.
void SendNoPromotionLetters(CGameState& state, uint16_t merchant, uint32_t town, uint16_t level);

// Command 55: he pays the fee and joins the town's guild, shares what he
// has discovered with the other members and gains the town's favour.
// Nothing while the game is set up, for a member, or when he cannot pay.
void JoinGuild(CGameState& state, uint16_t merchant, uint32_t town, int32_t fee);
// The family check of the control event: a married merchant whose family
// may grow proposes a child's name and gifts (command 135, from the host);
// false when no child is proposed.
bool ProposeChild(CGameState& state, uint16_t merchant);

// Command 135: a child is born to a married merchant whose family may
// grow (checked again here), with the name and the four gifts proposed.
// False when no child was born.
bool BirthOfChild(CGameState& state, uint16_t merchant, uint8_t firstName, const uint8_t (&gifts)[4]);

// Career thresholds of ranks 0..4: standing, company value, guild needed.
struct CareerStep {
    float standing;
    int32_t companyValue;
    bool needsGuild;
};
inline constexpr CareerStep kCareerSteps[5] = {
    {7.0f, 100000, false}, {12.0f, 200000, false}, {20.0f, 300000, true},
    {40.0f, 500000, true}, {60.0f, 900000, true},
};
inline constexpr uint8_t kRankMayor = 6;
inline constexpr uint8_t kRankAlderman = 7;
// A mayor whose total reputation reaches this stands for alderman.
inline constexpr int32_t kAldermanCandidacy = 120;

// What the loan events add to his books: money he has lent, money he owes.
int32_t MoneyLentBy(const CGameState& state, uint16_t merchant);
int32_t MoneyOwedBy(const CGameState& state, uint16_t merchant);
// The league asks the towns to elect an alderman.
void ScheduleAldermanElection(CGameState& state);

void MarkTownVisited(CGameState& state, uint32_t town, uint16_t merchant);
void AddVoyageLoad(CGameState& state, uint16_t merchant, float loadFactor);
void RecordEscort(CGameState& state, uint16_t merchant, int ships, bool success);
// The rhythm of the new-business event, which heads the queue while it
// runs, and the computer merchants' business building on the host, by
// command (rules/MerchantGrowth.cpp).
void NewBusinessStep(CGameState& state);
void BuildBusinessesAI(CGameState& state);

} // namespace velmora
