#pragma once
// The list of running sea battles.

namespace velmora {

void BattleListTick();

} // namespace velmora
