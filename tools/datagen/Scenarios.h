#pragma once
// The prepared games of the data set ("MISSAV/<name>.vlm"): what the new-game
// commands choose for each. The tutorial's steps name theirs in
// "scripts/tutorial_spa.ini"; campaign n starts from the save named n.

#include <cstddef>
#include <cstdint>

namespace datagen {

struct Scenario {
    const char* name;      // the save's name
    uint32_t seed;         // the world's draws
    uint8_t home;          // home town on the standard map
    uint8_t money;         // start money's index, 0..2
    uint8_t ships;         // ships in the home port
    uint32_t days;         // days played before the save
    uint8_t birthDay;
    uint16_t draw;         // the merchant's traits
    const char* firstName; // at most 11 letters each
    const char* familyName;
};

// The tutorial's steps, one save each; "Tutorial<n>" is step n's.
inline constexpr size_t kTutorialSteps = 5;

inline constexpr Scenario kScenarios[] = {
    {"Tutorial0", 1401, 4, 1, 2, 1, 40, 311, "Jacobo", "Lindner"},
    {"Tutorial1", 1401, 4, 1, 2, 3, 40, 311, "Jacobo", "Lindner"},
    {"Tutorial2", 1401, 4, 1, 2, 6, 40, 311, "Jacobo", "Lindner"},
    {"Tutorial3", 1401, 4, 1, 2, 9, 40, 311, "Jacobo", "Lindner"},
    {"Tutorial4", 1401, 4, 1, 2, 12, 40, 311, "Jacobo", "Lindner"},
    // The campaigns: a modest start at home, then a richer one far off.
    {"1", 2207, 9, 0, 1, 3, 120, 5021, "Tilman", "Berckow"},
    {"2", 3119, 14, 2, 3, 3, 200, 977, "Evert", "Vockerodt"},
};

} // namespace datagen
