#pragma once
// The 57 kinds of building a town can hold: what each costs in materials and
// money, how much work it takes, how the town view draws it and whether it
// can catch fire. Kind 0 stands for the trading office itself.

#include <cstdint>
#include <string_view>

namespace velmora {

inline constexpr int kBuildingKindCount = 57;

// Houses: three kinds for each of the three citizen classes, 21 to 29.
inline constexpr uint8_t kFirstHouseKind = 21;
inline constexpr uint8_t kLastHouseKind = 29;
inline constexpr uint8_t kHouseKindsPerClass = 3;
// The citizen class a house kind lodges; -1 for any other kind.
inline constexpr int HouseClassOfKind(int kind) {
    return kind < kFirstHouseKind || kind > kLastHouseKind ? -1 : (kind - kFirstHouseKind) / kHouseKindsPerClass;
}

// The two facings of a building on the town grid: its picture as drawn and
// its mirror image.
inline constexpr uint8_t kFacingPlain = 32;
inline constexpr uint8_t kFacingMirrored = 224;

struct BuildingKindInfo {
    std::string_view name; // CP1252, as the build menus and letters show it
    uint8_t bricks;        // loads
    uint8_t timber;        // loads
    uint8_t tools;         // barrels
    uint8_t hemp;          // loads
    int32_t money;
    uint16_t work;     // construction units; the menus show (work + 4) / 5 days
    uint8_t viewType;  // the town view's object type
    bool burns;
};

// The kind's entry; a kind outside the table gets an empty entry (no name,
// no cost, no work).
const BuildingKindInfo& BuildingKind(int kind);

} // namespace velmora
