#pragma once
// How a mission speaks to the players: letters composed from the script's
// texts, questions whose answers come back into the mission's variables,
// mission-map and candidate letters, the text parchment and event pictures.

#include "world/Letter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CMissionRun;

namespace mission {
// The letter's text buffer: title, body and answers, each ending with a zero
// byte, must fit; what does not is cut.
inline constexpr size_t kLetterTextSize = 4096;
// Fields of a mission letter's header, by header offset.
inline constexpr size_t kHeadOffer = 4;      // u32: V[b4], a tavern offer's last tick
inline constexpr size_t kHeadEvent = 8;      // u16: the mission's event record
inline constexpr size_t kHeadAnswerVar = 10; // the variable that receives the answer
inline constexpr size_t kHeadAnswers = 11;   // answers offered
inline constexpr size_t kHeadRecipient = 12; // the recipient variable
inline constexpr size_t kHeadMerchant = 13;  // 0xFF, or a merchant a placeholder named
inline constexpr size_t kHeadByteA = 14;
inline constexpr size_t kHeadByteB = 15;
} // namespace mission

// Composes a mission letter's text from `texts` (the title, the body with
// its placeholders, then `answers` answer texts, laid end to end; the view
// ends where the script's image does): the title as it is, the body with
// every placeholder written out from the run's variables and the world, the
// answers as they are, each ending with a zero byte, at most
// kLetterTextSize bytes. Placeholders that set header bytes write `header`.
std::string ComposeMissionLetter(CMissionRun& run, std::string_view texts, uint8_t answers,
                                 std::array<uint8_t, CLetter::kMissionHeaderSize>& header);

} // namespace velmora
