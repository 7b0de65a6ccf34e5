#include "rules/Tavern.h"

namespace velmora {

// TODO: guests come and go.
void UpdateTavern(CGameState&, CTown&) {}

// TODO: a ship lying in the town takes a captain from the tavern's guests, who stay on its list.
void HireTavernCaptain(CGameState&, uint16_t) {}

} // namespace velmora
