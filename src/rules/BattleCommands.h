#pragma once
// The battles' commands and the game's speed while a person steers a battle:
// the game runs at one tick per 3375 ms then, so that his battle runs in
// real time, and at its normal speed again once no person steers one.

namespace velmora {

class CGameState;
class CSeaBattle;

// On the host (or whatever `force` says): asks for the slow time mode while
// some battle is attended.
void SlowForWatchedBattle(CGameState& state, bool force);
// On the host (or with `force`): asks for the normal time mode when every
// battle is unattended, or none runs.
void ResumeSpeed(CGameState& state, bool force);

// The local person's move order goes out again for his selected ships, as
// long as it is pending at this machine (BattleOrderCommands.cpp).
void RepeatMoveOrder(CGameState& state, CSeaBattle& battle);

} // namespace velmora
