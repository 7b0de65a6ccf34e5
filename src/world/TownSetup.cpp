// A town brought into a new game: its shipyard by the start year, its ground,
// its record moved when the town array grows, and its own workshops.
#include "world/Town.h"

#include "world/NameLists.h"
#include "world/World.h"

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

namespace {

constexpr int kCouncillors = 4;
// The first-name number of a councillor wraps here when he makes way for a
// namesake of another town (the men's list is at least this long).
constexpr uint32_t kCouncilFirstNameWrap = 80;
// Towns compared before the search for names nobody else bears gives up.
constexpr uint32_t kNameScanLimit = 100000;
constexpr uint32_t kRequestSpread = 0x3FFF;
constexpr int32_t kRichTreasury = 250000;
constexpr uint32_t kCouncilTaxRate = 10;

// Name number `a` of a list of `count` names, raised past the numbers
// already `taken`. A list shorter than the names wanted lets a number
// repeat, where a search for a free one would never end; an empty list
// gives 0.
uint8_t DistinctName(uint32_t a, uint32_t count, const uint8_t* taken, size_t takenCount) {
    if (count == 0) return 0;
    a %= count;
    if (takenCount < count) {
        auto used = [&](uint32_t v) { return std::find(taken, taken + takenCount, v) != taken + takenCount; };
        while (used(a)) a = a + 1 < count ? a + 1 : 0;
    }
    return static_cast<uint8_t>(a);
}

} // namespace

void CTown::SetupCouncil(const CWorld& world, const CNameLists& names, bool richTreasury, uint32_t seed,
                         uint32_t step) {
    const uint32_t firstCount = std::min<uint32_t>(names.MaleCount(), 0x80); // bit 0x80 picks the women's list
    const uint32_t familyCount = std::min<uint32_t>(names.FamilyCount(), 0x100);
    uint32_t a = seed;
    const uint32_t b = step;
    nextRequestTick = world.tick + (a & kRequestSpread);
    mayorTerms = 0;
    for (int i = 0; i < kCouncillors; ++i) {
        councilFirstName[i] = DistinctName(a, firstCount, councilFirstName.data(), static_cast<size_t>(i));
        a = councilFirstName[i] + b + static_cast<uint32_t>(i);
    }
    for (int i = 0; i < kCouncillors; ++i) {
        councilFamilyName[i] = DistinctName(a, familyCount, councilFamilyName.data(), static_cast<size_t>(i));
        a = councilFamilyName[i] + b + static_cast<uint32_t>(i);
    }

    // No councillor bears both names of a councillor of another town: the
    // first and the family name take turns to move on, and the search
    // starts again from the last town.
    uint32_t scanned = 0;
    for (int c = 0; c < kCouncillors && scanned < kNameScanLimit; ++c) {
        bool raiseFirst = true;
        for (uint32_t t = world.GetTownCount(); t-- > 0 && scanned < kNameScanLimit;) {
            ++scanned;
            const CTown& other = *world.GetTown(t);
            if (&other == this) continue;
            bool clash = false;
            for (int o = 0; o < kCouncillors; ++o)
                clash = clash || (other.councilFirstName[o] == councilFirstName[c] &&
                                  other.councilFamilyName[o] == councilFamilyName[c]);
            if (!clash) continue;
            if (raiseFirst) {
                const uint32_t wrap = std::min(kCouncilFirstNameWrap, std::max<uint32_t>(firstCount, 1));
                councilFirstName[c] = static_cast<uint8_t>(councilFirstName[c] + 1u < wrap ? councilFirstName[c] + 1 : 0);
            } else {
                const uint32_t wrap = std::max<uint32_t>(familyCount, 1);
                councilFamilyName[c] = static_cast<uint8_t>(councilFamilyName[c] + 1u < wrap ? councilFamilyName[c] + 1 : 0);
            }
            raiseFirst = !raiseFirst;
            t = world.GetTownCount();
        }
    }
    councilMarks.fill(0xFF);
    councilRankValue = {3, 2, 2, 2};

    // The officials the town hall names; their family names differ from the
    // councillors' and from each other.
    std::array<uint8_t, 2 * kCouncillors> families{};
    std::copy(councilFamilyName.begin(), councilFamilyName.end(), families.begin());
    for (int i = 0; i < kCouncillors; ++i) {
        officialFirstName[i] = static_cast<uint8_t>(firstCount ? a % firstCount : 0);
        a += b + static_cast<uint32_t>(i);
        officialFamilyName[i] = DistinctName(a, familyCount, families.data(), static_cast<size_t>(kCouncillors + i));
        families[static_cast<size_t>(kCouncillors + i)] = officialFamilyName[i];
        a += b + static_cast<uint32_t>(i);
    }

    councilRank = {5, 5, 5, 5};
    levyWindow = 0;
    taxRate = kCouncilTaxRate;
    treasury = richTreasury ? kRichTreasury : 0;
    ledger.fill(0);
    ledgerLast.fill(0);
}

void CTown::RefreshCouncilRanks(const CWorld& world) {
    councilRank = {5, 5, 4, 4};
    const uint16_t merchants = world.GetMerchantCount();
    if (mayor < merchants) return;
    // A councillor holds the mayoralty; he ranks one higher when he is also
    // the league's alderman, a councillor of this, the meeting town.
    const uint8_t slot = static_cast<uint8_t>(~mayor & 3);
    const bool alderman = world.aldermanTown == index && world.aldermanMerchant >= merchants &&
                          (~world.aldermanMerchant & 3) == slot;
    councilRank[slot] = alderman ? 7 : 6;
}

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
