#pragma once
// The town guard's steps that read the towns, merchants, offices and ships:
// the prince's day (wanted goods, tribute, requests, contracts and the fall
// of his goodwill that ends in a siege), the start of a siege, the goodwill
// a game starts with or a change of residents brings, and the plunder of a
// town. Each takes the game state and a town index the caller has checked.

#include "world/Town.h"

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// Goodwill set at a game's start or by a move lies in these bands: the
// population times the tick, taken modulo the band's width.
inline constexpr uint32_t kNoResidentBand = 40961;
inline constexpr uint32_t kNoResidentBase = 0x4800;
inline constexpr uint32_t kFirstResidentBand = 12289;
inline constexpr uint32_t kFirstResidentBase = 6144;
inline constexpr uint32_t kAfterSiegeBase = 10240;
// A town plundered this recently, or besieged now, keeps the prince from
// besieging its neighbours.
inline constexpr uint32_t kTroubledTicks = 7167;
// No siege starts before a town without walls: the town's walls flag (its
// first ring stands).
inline constexpr uint32_t kSiegeWallsFlag = TownBuildings::kTownWall;
inline constexpr int kLeastDefenceBuildings = 3;
// A town plundered can be plundered again after this many days.
inline constexpr uint32_t kPlunderRestDays = 14;
// A supply contract falls due three weeks after the siege began.
inline constexpr uint32_t kContractDueTicks = 5376;
// A merchant needs this rank at home to be offered a contract.
inline constexpr uint8_t kContractRank = 5;

// The guard's day for the town, after the town's own day.
void TownGuardDailyStep(CGameState& state, uint32_t town);
// Every tick: the besieging army's step, and its removal once withdrawn.
void TickArmy(CGameState& state, uint32_t town);

// Day 1 of a month: the prince's wanted goods from the world's stock and
// daily use of each good.
void ChooseWantedGoods(CGameState& state, uint32_t town);
// Weekly: the prince takes surplus stock of the goods he wants.
void CollectTribute(CGameState& state, uint32_t town);
// Days 8 and 22: the standing requests are delivered or missed.
void ServeRequests(CGameState& state, uint32_t town);
// Daily: contracts that fell due are paid or counted against the town.
void SettleContracts(CGameState& state, uint32_t town);

// A game starts: goodwill by whether a human merchant lives in the town.
void InitGoodwill(CGameState& state, uint32_t town);
// A human merchant moved into (`movedIn` 1) or out of (0) the town.
void OnResidentChange(CGameState& state, uint32_t town, int movedIn);
// A siege of the town ended: plundered (`plundered`) or beaten off or
// bought off.
void RaiseGoodwillAfterSiege(CGameState& state, uint32_t town, bool plundered);

// The walls and gates a siege needs: loopholes and gates of the defence
// list, then loopholes still being built.
int CountDefenceBuildings(const CTown& town);
// The prince (or another army) besieges the town.
void StartSiege(CGameState& state, uint32_t town, uint8_t armyKind, uint8_t strength, bool prince);

// The town's money and goods taken, into the convoy's ships when a convoy
// is given (0xFFFF none). `money` gets the town's money taken, `offices`
// the offices plundered. False, with money 0, within 14 days of the last
// plunder or when there was nothing to take.
bool Plunder(CGameState& state, uint32_t town, int32_t* money, int32_t* offices, uint16_t convoy);

// The besieging army's side of a siege: its start (the army made when the
// town has none), its tick (the army deleted once it has marched off), and
// its answers to a ransom (with the letter of the siege's end), a surrender
// and an opened gate. Nothing for a town without an army.
void StartSiegeArmy(CGameState& state, uint32_t town, uint8_t armyKind, uint8_t strength, bool prince);
void TickSiegeArmy(CGameState& state, uint32_t town);
void WithdrawSiegeArmy(CGameState& state, uint32_t town);
void TakeSurrenderedTown(CGameState& state, uint32_t town);
void EnterOpenedGate(CGameState& state, uint32_t town);

} // namespace velmora
