// How trade and gifts move a merchant's reputation in a town. The trade part
// grows when he supplies what the town lacks and shrinks when he buys up what
// it needs; each good weighs with the classes that want it. The civic part
// grows with his gifts to the town and falls with the fines he lets pass as
// mayor.
#include <algorithm>

#include "common/FloatToInt.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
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

// Public honours are capped so the high byte (the whole points) stays at
// most 200.
constexpr uint16_t kSocialPointsCap = 51200;
// A town whose flag byte is above this is a league town of standing; the
// league's displeasure falls on those.
constexpr uint32_t kLeagueFlagByte = 63;
// Towns whose building and civic parts count in the total reputation.
constexpr uint32_t kTotalTownKinds = 0xC0;

void AddSocialPoints(uint16_t& points, int add) {
    points = static_cast<uint16_t>(std::min<int>(points + add, kSocialPointsCap));
}

// Every town in play (never more than the record's slots).
uint32_t TownsInPlay(const CWorld& world) { return std::min<uint32_t>(world.GetTownCount(), kMaxTowns); }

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

void CMerchant::CreditWell(const CWorld& world, uint32_t town) {
    const CTown* t = world.GetTown(town);
    if (!t || town >= kMaxTowns || t->population <= 0) return;
    if (static_cast<int64_t>(t->wells) * 2500 / t->population <= 4) reputation[town][kBuildingPart] += repFactor * 0.1f;
}

void CMerchant::CreditPublicWork(const CWorld& world, uint32_t town, bool isCareBuilding) {
    const CTown* t = world.GetTown(town);
    if (!t || town >= kMaxTowns || t->population <= 0) return;
    if (!isCareBuilding) {
        reputation[town][kBuildingPart] += repFactor * 0.01f;
        return;
    }
    if ((t->hospitalsDone + t->churchesDone) * 5000 < t->population) reputation[town][kBuildingPart] += repFactor;
}

void CMerchant::CreditSchoolBuilding(uint32_t town) {
    if (town < kMaxTowns) reputation[town][kBuildingPart] += repFactor;
}

void CMerchant::CreditLeagueServiceAll() {
    for (auto& parts : reputation) parts[kBuildingPart] += repFactor / 2.0f;
    AddSocialPoints(socialPoints, 384);
}

void CMerchant::LoseBuildingReputation(const CWorld& world) {
    for (uint32_t t = 0; t < TownsInPlay(world); ++t)
        if ((world.GetTown(t)->situation & 0xFF) > kLeagueFlagByte) reputation[t][kBuildingPart] -= 1.0f;
}

void CMerchant::CreditLeagueHonour() {
    AddSocialPoints(socialPoints, 2560);
    for (auto& parts : reputation) parts[kCivicPart] += repFactor;
}

void CMerchant::PenaliseTownAttack(const CWorld& world, uint32_t town) {
    if (town < world.GetTownCount()) {
        if (town < kMaxTowns) reputation[town][kCivicPart] -= 3.0f;
    } else {
        for (uint32_t t = 0; t < TownsInPlay(world); ++t)
            if (world.GetTown(t)->situation & TownSituation::kLeagueTown) reputation[t][kCivicPart] -= 3.0f;
    }
    esteem = static_cast<int16_t>(esteem - 60);
    if (penaltyWeeks > 0) --penaltyWeeks;
}

void CMerchant::RewardFleetService(const CWorld& world) {
    for (uint32_t t = 0; t < TownsInPlay(world); ++t)
        if (world.GetTown(t)->situation & TownSituation::kLeagueTown) reputation[t][kCivicPart] += 0.1f;
}

void CMerchant::LoseTownFavour(uint32_t town) {
    if (town < kMaxTowns) reputation[town][kCivicPart] -= 1.0f;
}

void CMerchant::RewardPirateVictory(const CWorld& world, bool allTowns) {
    notoriety = static_cast<int16_t>(std::max<int>(notoriety - 512, -32768));
    if (!allTowns) return;
    for (uint32_t t = 0; t < TownsInPlay(world); ++t) reputation[t][kCivicPart] += repFactor;
}

void CMerchant::CreditTownGift(uint32_t town, int32_t money) {
    if (town < kMaxTowns) reputation[town][kCivicPart] += repFactor * std::min(static_cast<float>(money) * 0.0001f, 3.0f);
}

void CMerchant::LoseTownTrust(uint32_t town) {
    if (town < kMaxTowns) reputation[town][kCivicPart] -= 2.0f;
}

void CMerchant::CreditFestival(uint32_t town, int guests) {
    if (town >= kMaxTowns) return;
    if (guests == 0) reputation[town][kCivicPart] -= 1.0f;
    else reputation[town][kCivicPart] += static_cast<float>(guests) * repFactor * 0.5f;
}

void CMerchant::PenaliseAccusation(uint32_t town, int charge) {
    // What each charge costs him in the town's eyes; unknown charges cost nothing.
    constexpr std::array<float, 16> kChargeCost = {2, 4, 1, 6, 6, 0, 0, 0, 0, 2, 2, 4, 6, 2, 6, 8};
    if (town >= kMaxTowns || charge < 0 || charge >= static_cast<int>(kChargeCost.size())) return;
    reputation[town][kCivicPart] -= kChargeCost[static_cast<size_t>(charge)];
}

void CMerchant::LendMoney(uint32_t town, int term, int32_t money) {
    cash -= money;
    if (town < kMaxTowns)
        reputation[town][kCivicPart] += static_cast<float>(4 - term) * static_cast<float>(money) * 0.0000125f * repFactor;
}

void CMerchant::RecordEscort(const CWorld& world, int count, bool success) {
    esteem = static_cast<int16_t>(esteem + (success ? 20 * count : -30 * count));
    const float gain = repFactor * static_cast<float>(count) * (success ? 0.1f : -0.2f);
    for (uint32_t t = 0; t < TownsInPlay(world); ++t) reputation[t][kCivicPart] += gain;
    convoyMerit = static_cast<int8_t>(std::clamp(convoyMerit + count, -127, 127));
}

void CMerchant::AddTownReputation(uint32_t town, int32_t amount) {
    if (town < kMaxTowns) reputation[town][kCivicPart] += static_cast<float>(amount) * repFactor * 0.05f / 2800.0f;
}

void CMerchant::LoseLeagueReputation(const CWorld& world) {
    for (uint32_t t = 0; t < TownsInPlay(world); ++t)
        if ((world.GetTown(t)->situation & 0xFF) > kLeagueFlagByte) reputation[t][kCivicPart] -= 1.5f;
}

void CMerchant::CreditTownSupport(uint32_t town, int32_t money) {
    if (town < kMaxTowns) reputation[town][kCivicPart] += static_cast<float>(money) * 0.00005f;
}

uint16_t CMerchant::CountEscortShips(const CWorld& world, const CShipManager& ships, uint32_t town, bool armedOnly) const {
    const CTown* t = world.GetTown(town);
    const bool noLarge = t && (t->situation & TownSituation::kNoLargeShips);
    int n = 0;
    // The fleet list is bounded by the pool, so a damaged link cannot loop.
    uint16_t i = firstShip;
    for (int guard = 0; guard < ships.ShipCount() && i != 0xFFFF; ++guard) {
        const CShip* s = ships.GetShip(i);
        if (!s) break;
        i = s->nextOfOwner;
        const bool atHand = s->state <= kShipEntering || s->state == kShipAtSea || s->state == kShipAtSeaHeld;
        if (s->hull <= 0 || !atHand) continue;
        if (noLarge && (s->shipClass & 2)) continue;
        if (armedOnly && s->CountWeapons() == 0) continue;
        ++n;
    }
    return static_cast<uint16_t>(n / 5);
}

void CMerchant::InitReputationFactor(int n) {
    constexpr std::array<float, 3> kFactors = {1.3f, 1.0f, 0.7f};
    if (IsComputer()) repFactor = kFactors[static_cast<size_t>(((n % 3) + 3) % 3)];
}

void CMerchant::UpdateReputationFactor(const CWorld& world, int32_t best) {
    if (!(computerFlags & 0x8)) return;
    const float d = static_cast<float>(world.startLevel);
    const float low = 0.7f + 0.05f * d, high = 1.2f + 0.05f * d;
    const int32_t own = GetTotalReputation(world);
    if (own <= best / 2) {
        repFactor = high;
        return;
    }
    float f = static_cast<float>(best);
    if (own > 1) f = static_cast<float>(best) / static_cast<float>(own);
    repFactor = std::max(std::min(f, high), low);
}

int16_t CMerchant::GetTotalReputation(const CWorld& world) const {
    float total = 2.0f * (standing[0] - reputation[0][kBuildingPart] - reputation[0][kTradePart] - reputation[0][kCivicPart]);
    for (uint32_t t = 0; t < TownsInPlay(world); ++t) {
        total += reputation[t][kTradePart];
        if (world.GetTown(t)->situation & kTotalTownKinds) total += reputation[t][kBuildingPart] + reputation[t][kCivicPart];
    }
    return static_cast<int16_t>(std::clamp(TruncSaturated(total), -32768, 32767));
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
