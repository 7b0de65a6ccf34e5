#pragma once
// The program's command line as the screens read it: the network start,
// the player's name and the switches for the resolution check and the
// films.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Network start modes of the command line.
inline constexpr int kNetworkNone = 0;
inline constexpr int kNetworkHost = 1;
inline constexpr int kNetworkJoin = 2;

struct CommandLine {
    int networkMode = kNetworkNone;
    uint32_t serverAddress = 0;  // the first number of the dotted form in the lowest byte
    std::string playerName;      // at most 12 characters
    int maxPlayers = 8;
    bool noResCheck = false;
    bool noIntro = false;
    bool lowIntro = false;
    bool debugWindow = false; // "--debug-window": the developer's window beside the game
};
// Reads the switches from the argument part of the command line.
CommandLine ParseCommandLine(std::string_view text);

// The switches the program started with; the main window sets them at its
// start and clears the network start once a network game has run.
CommandLine& ProgramCommandLine();

} // namespace velmora
