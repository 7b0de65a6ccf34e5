#pragma once
// A small one-player game for the session's tests: five towns, four
// merchants (the first human and played here), two offices, two ships in
// port, a pending event, two letters, three days run so the statistics hold
// something. The save, load and runner tests all start from it.

namespace velmora {
class CGameSession;
}

namespace velmora::test {

void MakeSmallGame(CGameSession& session);

} // namespace velmora::test
