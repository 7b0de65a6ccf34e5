/*
 * Builds the matchmaking texts and sends them as local datagrams, dropping them unless the started
 * flag is set or the caller forces the send.
 */
#include "ui/Matcher.h"

#include "platform/base/LocalDatagram.h"

#include <string>

namespace velmora {

namespace {
bool s_startedByMatcher = false;
} // namespace

void SetStartedByMatcher(bool started) { s_startedByMatcher = started; }
bool StartedByMatcher() { return s_startedByMatcher; }

std::vector<uint8_t> MatcherMessage(std::string_view text, uint32_t number) {
    std::string message(text);
    // "ACT" with 3 becomes "ACT3" and a zero byte; larger numbers keep their low 16 bits.
    if (number != kNoMatcherNumber) message += std::to_string(number & 0xFFFF);
    std::vector<uint8_t> bytes(message.begin(), message.end());
    bytes.push_back(0);
    return bytes;
}

void SendToMatcher(std::string_view text, uint32_t number, bool force) {
    if (!s_startedByMatcher && !force) return;
    SendLocalDatagram(kMatcherSocket, MatcherMessage(text, number));
}

} // namespace velmora
