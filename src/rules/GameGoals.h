#pragma once
// The goal of a free game and its time limit: one event checks the goal at
// the intervals that suit it and, when a player has reached it or the time
// is up, presents the end of the game. The ranking of the players that the
// game-over screen shows decides the winner of the goals that rank them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Fields of the game-end event.
namespace goal {
inline constexpr size_t kKind = 8;
inline constexpr size_t kLimit = 10;
inline constexpr uint16_t kRankInHomeTown = 1;
inline constexpr uint16_t kMayor = 2;
inline constexpr uint16_t kAlderman = 3;
inline constexpr uint16_t kRanking = 4;
inline constexpr uint16_t kCompanyValue = 5;
inline constexpr uint16_t kPopulation = 6;
// The limit of each limit index: ticks, or citizens for the population
// goal; 0 stands for no limit.
inline constexpr std::array<uint32_t, 19> kLimits = {
    93440,  186880, 280320,  373760,  467200,  560640, 654080, 747520, 840960, 934400,
    1401600, 1868800, 2803200, 4672000, 0,       0,      70000,  100000, 200000};
// Pictures of the event window: the local player won; someone else won,
// or nobody.
inline constexpr int kPictureWon = 15;
inline constexpr int kPictureEnded = 16;
inline constexpr int kEndNews = 12;
} // namespace goal

// One player merchant in the game-over ranking.
struct PlayerRankEntry {
    uint16_t merchant = 0;
    int32_t score = 0;
    int32_t reputation = 0;
    int32_t wealth = 0;
    uint16_t ships = 0;
    uint8_t offices = 0;
    int32_t buildings = 0;
    int32_t employees = 0;
    bool computerTrader = false;
    bool shown = false;
};

// The player merchants (index 20 on) ranked by score: every human merchant
// is shown, the best computer traders fill the table up to eight, and the
// first eight places are ordered best first. Integer arithmetic only, so
// every machine ranks alike. `goalReached` counts the reputation once more.
std::vector<PlayerRankEntry> RankPlayerMerchants(const CGameState& state, bool goalReached);
// The first of the ranking; the merchant count when nobody is ranked.
uint16_t RankingWinner(const CGameState& state);

// The game-end event: true keeps it (with its next due tick), false when the
// game has ended or its goal is unknown.
bool OnEndbedingung(CGameState& state, uint16_t index, CEvent& ev);

void RegisterGameGoalEvents(CEventHandlerTable& table);

} // namespace velmora
