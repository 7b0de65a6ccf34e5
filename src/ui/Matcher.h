#pragma once
// The link to a matchmaking program that started this program with a
// network option: short texts on how the game goes ("STRT", "JOIN", "ACT"
// with the machines in the game, "EXIT", "QUIT" ...), each one datagram to
// the local socket the program listens on. Nothing is sent unless such a
// program started this one, and a missing program is no error.

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::string_view kMatcherSocket = "Dornwerk Matcher";
// The number that means none.
inline constexpr uint32_t kNoMatcherNumber = 0xFFFF;

// Set when a network option of the command line started the program.
void SetStartedByMatcher(bool started);
bool StartedByMatcher();
// The text, the number (a 16-bit value) unless none, and the closing zero.
std::vector<uint8_t> MatcherMessage(std::string_view text, uint32_t number = kNoMatcherNumber);
// Sends the message when a matchmaking program started the program or
// `force` asks.
void SendToMatcher(std::string_view text, uint32_t number = kNoMatcherNumber, bool force = false);

} // namespace velmora
