#include "rules/Tavern.h"

namespace velmora {

// Guests come and go.
void UpdateTavern(CGameState&, CTown&) {}

// A ship lying in the town takes a captain from the tavern's guests, who stay on its list.
void HireTavernCaptain(CGameState&, uint16_t) {}

} // namespace velmora
