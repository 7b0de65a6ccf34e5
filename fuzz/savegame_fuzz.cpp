// Feeds arbitrary bytes to the save-game loader, as the raw image of a file
// and as a map setup. Save games and maps come from the player's disk or from
// another player: a damaged one must be refused, never read out of bounds,
// and a refused save must leave the running game as it was.
#include "common/ByteStream.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    if (size > 0 && (data[0] & 1)) {
        CMapSetup map;
        std::string error;
        if (map.LoadRaw(std::span<const uint8_t>(data + 1, size - 1), &error)) {
            // What loads saves back to what it read, less a skipped header.
            CMapSetup again;
            if (!again.LoadRaw(map.SaveRaw())) std::abort();
        }
        return 0;
    }
    static CGameSession session;
    session.ResetGameState();
    CGameState& state = session.MutableState();
    ByteReader r(data, size);
    std::string error;
    if (session.LoadGameState(state, r, false, &error)) {
        // An image that loads saves and loads again.
        ByteWriter w;
        session.SaveGameState(state, w);
        session.ResetGameState();
        ByteReader again(w.Data());
        if (!session.LoadGameState(state, again, false, &error)) std::abort();
    }
    return 0;
}
