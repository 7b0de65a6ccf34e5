// The opcodes by which a mission changes the world and speaks to the
// players.

#include "rules/MissionScript.h"

namespace velmora {

// TODO: the action opcodes: ships, cargo, towns' and offices' stocks, cash, events and the host's commands.
void RunMissionAction(CMissionRun&, uint8_t) {}

// TODO: mission letters and questions, map letters, the text parchment and event pictures.
void RunMissionLetter(CMissionRun&, uint8_t) {}

} // namespace velmora
