#pragma once
// A selection of ships as the windows hand it to the ship menu: the town
// view's clicks and dragged frame, the chart, the fleet list and the game
// screen's keys all select through the ship menu with one of these.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// A selection handed to the ship menu, which owns it from then on.
struct ShipSelection {
    // Flags: show the fleet list even for one ship; open an own ship on its
    // deck; one ship picked alone (the menu reads nothing into it); show the
    // convoy of the first ship.
    static constexpr uint8_t kList = 1;
    static constexpr uint8_t kDeck = 2;
    static constexpr uint8_t kOneShip = 4;
    static constexpr uint8_t kConvoy = 8;

    std::vector<uint16_t> ships;
    uint8_t flags = 0;

    int Count() const { return static_cast<int>(ships.size()); }
};

// `array` without the first `key` (unchanged when it holds none).
inline std::vector<uint16_t> RemoveFromIndexArray(std::span<const uint16_t> array, uint16_t key) {
    std::vector<uint16_t> out(array.begin(), array.end());
    auto it = std::find(out.begin(), out.end(), key);
    if (it != out.end()) out.erase(it);
    return out;
}

} // namespace velmora
