#pragma once
// The words the windows use for a town's people: the four classes of
// citizens and the six moods a class can be in, from the worst.


#include <array>
#include <cstdint>
#include <string_view>

namespace velmora {

// Rich, well-off, poor and beggars, in the order of the town's records.
inline constexpr std::array<std::string_view, 4> kCitizenClassNames = {"Ricos", "Acomodados", "Pobres", "Mendigos"};

inline constexpr std::array<std::string_view, 6> kMoodNames = {"Descontentos", "Insatisfechos", "Satisfechos",
                                                               "Muy satisfechos", "Felices", "Muy felices"};

// The mood word of a class's satisfaction: the steps lie halfway between
// whole values, at -10.5, -0.5, 9.5, 19.5 and 29.5.
constexpr int MoodCategory(int16_t mood) {
    if (mood <= -11) return 0;
    if (mood <= -1) return 1;
    if (mood <= 9) return 2;
    if (mood <= 19) return 3;
    if (mood <= 29) return 4;
    return 5;
}

} // namespace velmora
