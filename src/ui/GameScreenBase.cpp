/*
 * Holds the owning pointer to the game screen, null until one is assigned.
 */
#include "ui/GameScreenBase.h"

namespace velmora {

std::unique_ptr<CGameScreenBase> g_GameScreen;

} // namespace velmora
