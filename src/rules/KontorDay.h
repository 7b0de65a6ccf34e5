#pragma once
// What a trading office does beyond its own record: its day (rules/KontorDay.cpp
// holds `CKontor::DailyUpdate` and its trading) and the news of a fire.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;

// A fire in the office's warehouse: the three largest stocks burn in part
// and, when anything was lost, the owner gets letter 117. Returns whether
// anything was lost.
bool WarehouseFire(CGameState& state, CKontor& office, uint32_t tick);

} // namespace velmora
