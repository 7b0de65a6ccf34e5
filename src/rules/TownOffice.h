#pragma once
// A merchant's public life in a town: moving his home, buying a
// councillor's favour, and the town's mayor appointed from the council's
// ranks. The commands of the bath house, the town hall and the league that
// call these live in TownOfficeCommands.cpp.

#include <cstdint>

namespace velmora {

class CGameState;

// The merchant moves his home to `town` and pays `cost`: a mayor's office he
// leaves falls vacant, the town guards of both towns hear of it, and an
// alderman who leaves the league's seat takes the seat with him.
void MoveHome(CGameState& state, uint16_t merchant, uint8_t town, int32_t cost);
// The merchant becomes the town's mayor.
void AppointMayor(CGameState& state, uint16_t merchant, uint8_t town);
// He pays `money` to the councillor of `seat`, gains the town's favour for
// it (a gift of 30,000 or more counts as 30,000) and has the seat's vote.
void BribeCouncillor(CGameState& state, uint8_t seat, uint16_t merchant, int32_t money, uint8_t town);

} // namespace velmora
