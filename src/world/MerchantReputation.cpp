// How trade and gifts move a merchant's reputation in a town. The trade part
// grows when he supplies what the town lacks and shrinks when he buys up what
// it needs; each good weighs with the classes that want it. The civic part
// grows with his gifts to the town and falls with the fines he lets pass as
// mayor.
#include <algorithm>

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

enum RepPart : int { kBuildingPart = 0, kCivicPart = 1, kTradePart = 2 };

constexpr float k1_3 = 1.0f / 3.0f, k2_3 = 2.0f / 3.0f, k4_3 = 4.0f / 3.0f, k8_3 = 8.0f / 3.0f,
                k16_3 = 16.0f / 3.0f;

// How much the rich, the well-off and the poor want each good.
constexpr std::array<std::array<float, 3>, kTradeGoodsCount> kDemandWeight = {{
    {k4_3, k8_3, k16_3}, // grain
    {4.0f, k8_3, k8_3},  // meat
    {k4_3, 4.0f, 4.0f},  // fish
    {k4_3, 4.0f, 4.0f},  // beer
    {k4_3, k4_3, k4_3},  // salt
    {2.0f, k4_3, k2_3},  // honey
    {2.0f, k4_3, k2_3},  // spices
    {4.0f, k4_3, 0.0f},  // wine
    {4.0f, k8_3, k4_3},  // cloth
    {2.0f, k4_3, 0.0f},  // skins
    {2.0f, k8_3, k8_3},  // oil
    {k8_3, k8_3, 4.0f},  // timber
    {k4_3, k4_3, k4_3},  // tools
    {k4_3, k4_3, k8_3},  // leather
    {k4_3, 4.0f, k8_3},  // wool
    {k2_3, k1_3, k1_3},  // pitch
    {k4_3, k4_3, k4_3},  // iron
    {k4_3, k4_3, k4_3},  // hemp
    {2.0f, k4_3, k8_3},  // pottery
    {k4_3, k4_3, k4_3},  // bricks
}};

// Towns in crisis value supplies half as much again: epidemic, siege, the
// two other crisis situations of the thresholds (0x200, 0x800) and fire.
constexpr uint32_t kHardTimes = 0x8A18;

float WeightedClasses(const CTown& t, int good) {
    const auto& w = kDemandWeight[static_cast<size_t>(good)];
    return static_cast<float>(t.citizens[0]) * w[0] + static_cast<float>(t.citizens[1]) * w[1] +
           static_cast<float>(t.citizens[2]) * w[2];
}

// The share of the town's need that a trade covered, per inhabitant: the
// smaller of the amount and what is missing below `level`, over `level` and
// the population. Zero when nothing is missing; an empty town or a level at
// or below zero (a closed market) gives nothing instead of dividing by zero.
float NeedShare(const CTown& t, int good, int32_t amount, int32_t level, float factor) {
    const int32_t missing = level - t.stock[good];
    if (missing <= 0 || level <= 0 || t.population <= 0 || amount <= 0) return 0.0f;
    return factor * static_cast<float>(std::min(amount, missing)) / static_cast<float>(level) /
           static_cast<float>(t.population);
}

} // namespace

void CMerchant::RecordSaleToTown(const CWorld& world, uint32_t town, int good, int32_t revenue, int32_t amount, bool byOffice) {
    BookSale(revenue, byOffice);
    const CTown* t = world.GetTown(town);
    if (!t || town >= kMaxTowns || good < 0 || good >= kTradeGoodsCount) return;
    float x = NeedShare(*t, good, amount, t->thresholds[good][1], repFactor);
    if (x == 0.0f) return;
    if (good == 0 && (t->situation & TownSituation::kFamine)) x *= 2.0f;
    if (t->situation & kHardTimes) x *= 1.5f;
    reputation[town][kTradePart] += x * WeightedClasses(*t, good);
}

void CMerchant::RecordPurchaseFromTown(const CWorld& world, uint32_t town, int good, int32_t cost, int32_t amount, bool byOffice) {
    BookPurchase(cost, byOffice);
    const CTown* t = world.GetTown(town);
    if (!t || town >= kMaxTowns || good < 0 || good >= kTradeGoodsCount) return;
    float x = NeedShare(*t, good, amount, t->thresholds[good][1] / 2, repFactor);
    if (x == 0.0f) return;
    if (good <= 2 && (t->situation & TownSituation::kFamine)) x *= 2.0f;
    if (t->situation & kHardTimes) x *= 1.5f;
    reputation[town][kTradePart] -= x * WeightedClasses(*t, good);
}

void CMerchant::AddTownDonation(uint32_t town, int32_t money, int difficulty) {
    if (town >= kMaxTowns) return;
    const float d = static_cast<float>(std::max(difficulty, 0) + 1);
    reputation[town][kCivicPart] += static_cast<float>(money) * 0.0003f / d * repFactor;
}

void CMerchant::PenaliseFine(uint32_t town, int32_t money) {
    if (town >= kMaxTowns) return;
    reputation[town][kCivicPart] -= money < 1000000 ? static_cast<float>(money) * 0.0001f : 10.0f;
}

uint8_t CMerchant::GetRankValue() const {
    double b = socialPoints >> 8;
    if (companyValue > 39999) b += companyValue / 40000;
    const double c = titleScore;
    if (c / 120 > b / 200) {
        constexpr double kTitleSteps[] = {5, 10, 20, 35, 65, 90, 120};
        if (c < kTitleSteps[0]) return 0;
        for (uint8_t i = 1; i < 7; ++i)
            if (c < kTitleSteps[i]) return static_cast<uint8_t>(7 + i);
        return 14;
    }
    constexpr double kSocialSteps[] = {10, 20, 30, 50, 100, 150, 200};
    for (uint8_t i = 0; i < 7; ++i)
        if (b < kSocialSteps[i]) return i;
    return 7;
}

} // namespace velmora
