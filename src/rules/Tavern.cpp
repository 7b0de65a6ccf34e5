#include "rules/Tavern.h"

namespace velmora {

// Guests come and go.
void UpdateTavern(CGameState&, CTown&) {}

} // namespace velmora
