#pragma once
// The guild's chart of the foreign trading places and its page of the local
// merchant's contracts with them: which places get a mark, what the marks
// say, which one the pointer rests on, and the contract sentences. Only
// reads the records.

#include "world/World.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameState;

// One mark of the chart: where it lies on the 400 x 150 picture and the
// place's details shown while the pointer rests on it.
struct TradingPostEntry {
    bool shown = false;
    int16_t x = 0, y = 0;
    std::string date;       // "Descubierta el 3 de mayo de 1302 por"
    std::string discoverer; // first and family name
    std::string place;      // "Lisboa  ( Puerto militar )", "Poblado indígena"
    std::string wanted;     // "cerveza & brea"
    std::string offered;    // "vino & paños", "-/-" for nothing
};
using TradingPostEntries = std::array<TradingPostEntry, kForeignPlacesInPlay>;
inline constexpr uint16_t kNoTradingPost = 0xFFFF;
// The pointer takes a mark within this distance.
inline constexpr int kTradingPostReach = 15;

// The marks: a place is marked when its bit is set in the found-places mask
// the chart's picture gave, it was found by today, by a merchant of the
// game, and it lies on the picture (the enlarged southern seas when
// `zoomed`). A place outside the place table is never marked.
TradingPostEntries BuildTradingPostEntries(const CGameState& state, uint32_t foundMask, bool zoomed);
// The shown mark nearest to (x, y) (from the picture's corner) within the
// reach, the earlier one on a tie; kNoTradingPost for none.
uint16_t HoveredTradingPost(std::span<const TradingPostEntry> entries, int x, int y);

// One sentence per contract of the merchant, place by place in table order
// and in each place's contract order, each ending in a line feed.
std::vector<std::string> BuildContractStrings(const CGameState& state, uint16_t merchant);
inline constexpr std::string_view kNoContractsText = "Por el momento, no hay contratos comerciales.";

} // namespace velmora
