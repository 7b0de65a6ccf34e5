#include "battles/BattleList.h"

namespace velmora {

// Ages the battle list by one tick.
void BattleListTick() {}

} // namespace velmora
