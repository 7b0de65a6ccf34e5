#pragma once
// The one game session: single game, several players at one machine, or a
// network game. It carries every player's commands and the clock's time steps
// to the model, in the same order on every machine.

#include <cstdint>

namespace velmora {

// Mode flags (first byte of the session's state).
inline constexpr uint8_t kSessionSingle = 0x01;
inline constexpr uint8_t kSessionHotseat = 0x02;
inline constexpr uint8_t kSessionNetwork = 0x04;
inline constexpr uint8_t kSessionRunning = 0x10;

class CGameSession {
public:
    uint8_t modeFlags = 0;
    // 0 on the host and on a single machine, the client's slot otherwise.
    // Decisions that draw from the session's rand and queue commands run only
    // where it is 0.
    uint8_t ownSlot = 0;
    // The local player's merchant, 0xFFFF none.
    uint16_t localMerchant = 0xFFFF;
    // The time mode the speed messages set; a time step scheduled under
    // another mode is stale and is not run.
    uint32_t timeMode = 0;

    bool IsHost() const { return ownSlot == 0; }
};

extern CGameSession g_Session;

} // namespace velmora
