#pragma once
// This machine's seat at a game: who plays here, and whether the session's
// time step is running. The session owns the values; the game state and the
// letter pool read them through these references.

#include <cstdint>

namespace velmora {

struct CSeat {
    // 0 on the host and in every game that is not a network game; 1..7 on a
    // client; negative while a client is not connected.
    int32_t& ownSlot;
    // The merchant played at this machine, 0xFFFF none.
    uint32_t& localMerchant;
    // Several players take turns at this machine.
    uint32_t& severalPlayers;
    // 1 while the session's time step runs the world's ticks.
    uint32_t& inTimeStep;
    // The session's mode flags; bits 0x4 and 0x8 mark a network game.
    uint32_t& modeFlags;

    static constexpr uint32_t kNetworkModes = 0x0C;
    // Bit 0x2: several players share this one computer (no network lobby
    // opens; the host speaks for every seat).
    static constexpr uint32_t kOneComputerMode = 0x02;
    // Commands waiting in the session's outgoing block, set before each
    // tick, so that a step queueing many commands leaves room in it.
    uint32_t& outgoingWaiting;
    // The session's time mode: 0 normal, 1 fast, 2 slow.
    uint32_t& timeMode;

    static constexpr uint32_t kTimeSlow = 2;

    bool IsHost() const { return ownSlot == 0; }
    bool IsNetwork() const { return (modeFlags & kNetworkModes) != 0; }
    bool IsOneComputer() const { return !IsNetwork() && (modeFlags & kOneComputerMode) != 0; }
};

} // namespace velmora
