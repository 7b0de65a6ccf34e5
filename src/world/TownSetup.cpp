// A town brought into a new game: its shipyard by the start year, its ground,
// its record moved when the town array grows, and its own workshops.
#include "world/Town.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr int kShipClasses = 4;
// A yard gains experience with the years the towns have traded before the
// game starts; thresholds in 1/2800 of experience.
constexpr uint32_t kYardFirstYear = 1350;
constexpr uint32_t kYardLastYear = 1400;
constexpr uint32_t kYardExperiencePerYear = 28000;
constexpr uint32_t kYardThresholdUnit = 2800;
constexpr uint32_t kYardThresholds[kShipClasses][4] = {
    {0, 100, 300, 1050},
    {0, 100, 600, 900},
    {0, 200, 400, 800},
    {300, 500, 600, 1200},
};
constexpr uint8_t kNoClassLevel = 0xFF;
constexpr uint8_t kHighestClassLevel = 3;

} // namespace

void CTown::SetupShipyard(uint16_t year) {
    uint32_t experience = 0;
    if (year > kYardLastYear) experience = (kYardLastYear - kYardFirstYear) * kYardExperiencePerYear;
    else if (year >= kYardFirstYear) experience = (year - kYardFirstYear) * kYardExperiencePerYear;
    shipyardQuality = experience;
    shipyardQualityTarget = 0;
    shipyardRate = 0.0f;
    shipyardOrderHead = shipyardRepairHead = 0xFFFF;
    for (int c = kShipClasses - 1; c >= 0; --c) {
        // The level rises with each threshold reached, in order; a class
        // whose first threshold is not reached cannot be built at all.
        uint8_t level = kNoClassLevel;
        for (uint32_t t : kYardThresholds[c]) {
            if (t * kYardThresholdUnit > experience || level == kHighestClassLevel) break;
            level = static_cast<uint8_t>(level + 1);
        }
        shipyardBytes[static_cast<size_t>(c)] = level;
        shipyardBytes[static_cast<size_t>(c) + kShipClasses] = 0;
    }
}

// TODO: the councillors' names and standing, the officials' names and the slot
// that holds the mayoralty, drawn from the two figures.
void CTown::SetupCouncil(bool, uint32_t, uint32_t) {}

void CTown::PrepareNewGame(uint16_t year) {
    SetupShipyard(year);
    ClearBuildings();
}

void CTown::MoveTo(CTown& destination) {
    destination = std::move(*this);
    *this = CTown();
}

void CTown::AddTownWorkshop(uint8_t trade, uint32_t townCount) {
    if (trade <= 3 || trade >= kTownUnitCount) return;
    // The world's demand is shared out over the towns; with fewer than six
    // towns the share is the whole.
    const uint32_t shares = std::max<uint32_t>(3 * townCount / 16, 1);
    const uint32_t r = 1024 / shares;
    uint32_t output;
    switch (trade) {
    case 16: output = r * 500 >> 10; break;
    case 13: output = r * 700 >> 10; break;
    case 4: output = r * 200 >> 10; break;
    default: output = r * 100 >> 10; break;
    }
    CTownWorkshop workshop;
    workshop.Setup(static_cast<uint16_t>(output), index, trade);
    workshops.insert(workshops.begin(), workshop);
}

} // namespace velmora
