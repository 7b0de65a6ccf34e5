#pragma once
// The bodies of the letter types composed from their parameters: each
// appends its text to the composition and makes its changes to the shown
// request (header font, shape, town seal, buttons, refresh tick). A type
// without a body gives false. Parameters out of their tables give empty
// pieces, never a read outside a table.

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CLetter;
class CLetterWords;
struct LetterComposition;

// The portraits of the marriage broker's candidates: 35000 + the trait.
inline constexpr uint32_t kPortraitBase = 35000;

// Types 0 to 59.
bool AppendEarlyLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c);
// Types 60 to 133.
bool AppendLateLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c);

// The letter's parameters as the bodies read them: bytes B0..B7, unsigned
// words W0..W6 (low byte first), signed words and the two signed longs.
struct LetterParams {
    explicit LetterParams(const CLetter& letter);
    uint8_t b[8] = {};
    uint32_t B(int i) const { return b[i & 7]; }
    uint32_t W(int i) const { return static_cast<uint32_t>(b[i & 7] | (b[(i + 1) & 7] << 8)); }
    int32_t Ws(int i) const { return static_cast<int16_t>(W(i)); }
    int32_t D(int i) const {
        return static_cast<int32_t>(W(i) | (W(i + 2) << 16));
    }
};

// The monument raised to a mayor of `town` (letter 123 and its entry).
std::string MonumentText(const CLetterWords& w, const LetterParams& p, uint8_t town);
// The news of a pirate's attack (letter 42 and its chronicle entry).
std::string PirateNewsText(const CLetterWords& w, const LetterParams& p);

} // namespace velmora
