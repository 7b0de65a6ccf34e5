#pragma once
// The chronicle: the newspaper of the game world. Every letter of the global
// list (the news posted to no merchant in particular) becomes a paragraph,
// grouped under its date, newest first, under a heading with today's date.

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CLetter;

// The picture between two entries (in the parchments' texture list).
inline constexpr uint32_t kChronicleSeparator = 16063;

// The paragraph of one letter; empty for a type the chronicle does not tell
// and for a merchant beyond the merchant count.
std::string ChronicleEntryText(const CGameState& state, const CLetter& letter);
// The whole text of the chronicle (markup, CP1252).
std::string ComposeChronicle(const CGameState& state);

} // namespace velmora
