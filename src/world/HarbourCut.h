#pragma once
// Where a town's building grid lies in the battle-harbour cut of its map:
// the simulation places the guns and the land of an attack by it, so every
// machine reads the same offsets from the same files. They come with the
// program's data, not with a save: the table reads a layout's cut the first
// time an attack needs it and keeps the answer.

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CWorld;

// The file number of the place's map in the town view: a town's layout
// (with the battle-harbour bit of `place` kept), one of the four pirate
// settlement maps, or the open sea's number when nothing is shown.
uint32_t TownMapNumber(const CWorld* world, int32_t place);

// The town view's settings, which name the folder and the extension of the
// map files.
inline constexpr const char* kTownViewScript = "./scripts/iso.ini";
inline constexpr const char* kTownViewSection = "LIGHTNINGVIEW0";

class CHarbourCuts {
public:
    // The town layouts have map numbers below the battle-harbour bit.
    static constexpr int kLayouts = 0x80;

    // The column and row offsets of the town's building grid in its harbour
    // cut; (0, 0) for a place that is no town, a cut whose number stores no
    // offsets, and a missing or damaged cut (which is said once).
    void Offsets(const CWorld& world, uint8_t town, int32_t& column, int32_t& row);
    // Forgets what was read, as when the data may have changed.
    void Clear() { m_cuts = {}; }

private:
    struct Cut {
        bool read = false;
        int32_t column = 0, row = 0;
    };
    std::array<Cut, kLayouts> m_cuts{};
};

// The offsets stored in the header of harbour cut `number` (its file under
// the town view's map folder); an empty answer when it gives them, else why
// not, with (0, 0).
std::string ReadHarbourCutOffsets(uint32_t number, int32_t& column, int32_t& row);

} // namespace velmora
