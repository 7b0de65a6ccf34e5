#pragma once
// The titles of a merchant's rank in a town, 0 to 7: the same words for men
// and women, lower case as they stand inside a sentence.
//
// The game spells rank 5 two ways: "prohombre" in the news, reports, the
// later building windows, the saves' list and the game's end; "tamberio" in
// the letters, the ship menu and the house, bank, office and building-info
// windows. Both spellings live here, each in one table.

#include "common/Cp1252.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmora {

inline constexpr std::array<std::string_view, 8> kRankTitles = {
    "mercader"_cp,  "maestro mercader"_cp, "patrono"_cp, "notable"_cp,
    "consejero"_cp, "prohombre"_cp,        "alcalde"_cp, "gobernador"_cp};

inline constexpr std::array<std::string_view, 8> kLetterRankTitles = {
    "mercader"_cp,  "maestro mercader"_cp, "patrono"_cp, "notable"_cp,
    "consejero"_cp, "tamberio"_cp,         "alcalde"_cp, "gobernador"_cp};

// The title of a rank; a value past the scale reads as its end.
constexpr std::string_view RankTitle(int rank) { return kRankTitles[static_cast<size_t>(std::clamp(rank, 0, 7))]; }
constexpr std::string_view LetterRankTitle(int rank) {
    return kLetterRankTitles[static_cast<size_t>(std::clamp(rank, 0, 7))];
}

} // namespace velmora
