#pragma once
// The test program's game session, as the program has one, and its running
// state. A load replaces the state whole, so a test takes references into
// it again after loading.

namespace velmora {

class CGameSession;
class CGameState;

CGameSession& TestSession();
CGameState& TestState();

} // namespace velmora
