#pragma once
// The static description of the 40 town sites a game can contain: where each
// town stands on the sea chart, where ships approach it, its river, region,
// sea side and music. Read once per run from "./scripts/StadtDaten.ini"; a
// town in play refers to its entry by its table number.
//
// The table also holds the seven fixed land routes between pairs of sites.

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr int kTownTableSize = 40;
inline constexpr int kLandRouteCount = 7;
inline constexpr const char* kTownTableFile = "./scripts/StadtDaten.ini";

struct TownTableEntry {
    int32_t symbolX = 0; // top-left of the 22 x 22 town symbol on the chart
    int32_t symbolY = 0;
    int32_t nameX = 0;
    int32_t nameY = 0;
    int32_t eventX = 0;
    int32_t eventY = 0;
    int32_t landShipX = 0;
    int32_t landShipY = 0;
    int32_t approachX = 0; // the sea point ships arrive at and leave from
    int32_t approachY = 0;
    std::string music;
    uint16_t riverPosition = 0;
    uint8_t landRoute = 255;
    uint8_t onRiver = 0;
    uint8_t region = 0;
    uint8_t seaSide = 0;
    uint8_t musicVolume = 45;
    char nameAlign = 0; // 'l', 'r' or 'c'; 0 when the key was empty
};

struct LandRoute {
    uint8_t townA;
    uint8_t townB;
    uint16_t taskDays; // sets the time limit of an alderman task on the route
    uint16_t wagonTime; // times 16: a land wagon's travel time in ticks
};

// The land routes are fixed by the game's rules, not by the data file.
inline constexpr std::array<LandRoute, kLandRouteCount> kLandRoutes = {{
    {3, 4, 80, 32},
    {9, 10, 130, 52},
    {11, 13, 30, 12},
    {12, 14, 40, 16},
    {28, 31, 120, 48},
    {36, 37, 60, 24},
    {38, 39, 90, 36},
}};

// The other end of a land route from table entry `entry`: the first route
// naming it (as either end) decides; 255 when no route starts there.
uint8_t LandRoutePartner(uint8_t entry);

class CTownTable {
public:
    // Reads entry n from section "Stadt<n>" of `file`. Every numeric key falls
    // back to its default when absent; true only when both text keys
    // ("NameLinksOderRechtsBuendig", "NameDerStadtMusik") were present. The
    // entry is filled either way.
    bool Load(uint8_t n, const std::string& file = kTownTableFile);
    // Loads all 40 entries in order; true when every one reported true.
    bool LoadAll(const std::string& file = kTownTableFile);
    bool IsLoaded() const { return m_loaded; }
    void Clear();

    // Entry n; an out-of-range n gives a default entry (never a read past
    // the table).
    const TownTableEntry& Get(uint32_t n) const;
    TownTableEntry& Edit(uint8_t n) { return m_entries[n % kTownTableSize]; }

private:
    bool LoadFrom(uint8_t n, const std::string& content);

    std::array<TownTableEntry, kTownTableSize> m_entries{};
    bool m_loaded = false;
};


} // namespace velmora
