#pragma once
// The world's tick: what runs in one tick of the game and in which order.

#include <cstdint>

namespace velmora {

class CGameState;

// One tick: the clock moves on by one, the day's start on its first tick,
// then the slot's phase work (merchants, towns, foreign places), then the
// steps of every tick (ships, events, harbour traffic, battles, guards).
void AdvanceTick(CGameState& state);
// Runs the ticks up to `targetTick`, then caps every merchant's cash. The
// session runs its own loop (it drops a stale step); tests and the headless
// runner use this one.
void AdvanceTime(CGameState& state, uint32_t targetTick);
// The host's festival draw: arms a town, and when its day has come queues a
// festival of one of the town's computer merchants (command 97 in the outbox).
void FestivalDraw(CGameState& state);

} // namespace velmora
