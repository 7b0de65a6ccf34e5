#include "world/ForeignPlace.h"

#include "common/Goods.h"
#include "common/IntegerRoot.h"
#include "sim/GameView.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The large ports; every other port is small.
constexpr bool kIsLargePort[CForeignPlace::kPorts] = {
    true,  false, true,  false, false, // 0..4
    true,  true,  false, false, false, // 5..9
    true,  false, false, true,  false, // 10..14
    false, true,  false, true,  false, // 15..19
    false, true,  false, false, true,  // 20..24
    false, true,  false, true,  false, // 25..29
};

// The two goods each region's ports sell (wine, pottery, cloth, spices).
constexpr uint8_t kSold[6][2] = {{7, 18}, {7, 8}, {8, 18}, {7, 18}, {6, 18}, {6, 8}};

// The three goods each region buys, the villages last, as one run of rows:
// a second choice of 3 reaches into the next row (the villages' into the
// first).
constexpr int kBoughtRows = 7;
constexpr uint8_t kBought[kBoughtRows * 3] = {
    3, 15, 9,  // region 0: beer, pitch, skins
    3, 15, 9,  // 1
    5, 15, 9,  // 2: honey
    12, 5, 15, // 3: tools
    12, 5, 15, // 4
    12, 5, 15, // 5
    12, 7, 7,  // the villages: tools and wine
};

// The places' names, ports only (CP1252).
constexpr std::string_view kForeignPortNames[CForeignPlace::kPorts] = {
    "Burdeos"_cp,   "Santander"_cp, "Oporto"_cp,     "Lisboa"_cp,     "Vigo"_cp,      "Cádiz"_cp,
    "Valencia"_cp,  "Barcelona"_cp, "Marsella"_cp,   "Niza"_cp,       "Génova"_cp,    "Pisa"_cp,
    "Roma"_cp,      "Nápoles"_cp,   "Cosenza"_cp,    "Palermo"_cp,    "Siracusa"_cp,  "Cagliari"_cp,
    "Corfú"_cp,     "Podgorica"_cp, "Izmir"_cp,      "Salónica"_cp,   "Chania"_cp,    "Neapolis"_cp,
    "Atenas"_cp,    "Beirut"_cp,    "Alejandría"_cp, "Túnez"_cp,      "Argel"_cp,     "Tobruk"_cp,
};

// Where each place lies on the expedition map: the ports in the southern
// seas by region, the villages on the coasts of the New World.
constexpr ExpeditionPoint kForeignPlacePoints[CForeignPlace::kPlaces] = {
    {248, 22}, {232, 18}, {236, 30}, {238, 40}, {230, 24}, // 0..4
    {246, 52}, {262, 44}, {270, 36}, {280, 30}, {290, 28}, // 5..9
    {298, 32}, {304, 38}, {312, 44}, {320, 50}, {326, 56}, // 10..14
    {318, 66}, {330, 70}, {286, 56}, {340, 56}, {334, 44}, // 15..19
    {372, 58}, {356, 48}, {358, 72}, {364, 64}, {352, 62}, // 20..24
    {388, 78}, {372, 88}, {300, 74}, {268, 70}, {345, 84}, // 25..29
    {93, 8},   {80, 20},  {66, 30},  {112, 24}, {54, 44},  // 30..34
    {98, 40},  {40, 58},  {120, 52}, {70, 64},  {30, 76},  // 35..39
    {104, 74}, {52, 90},  {136, 88}, {84, 96},  {24, 106}, // 40..44
    {116, 110}, {60, 118}, {96, 126}, {28, 132}, {40, 144}, // 45..49
};

// What a place takes of each bought good and holds of each sold one, by
// size (small port, large port, village).
constexpr int32_t kSaleRoomBySize[3] = {100000, 200000, 60000};
constexpr int32_t kStockCapBySize[3] = {100000, 200000, 0};

// 32.32 fixed point: the curves' factors and the goods' base prices.
constexpr int64_t kFixedOne = int64_t{1} << 32;
constexpr int64_t FixedTenths(int tenths) { return int64_t{tenths} * kFixedOne / 10; }
int64_t FixedBasePrice(int good) {
    return static_cast<int64_t>(static_cast<double>(GoodBasePrice(good)) *
                                static_cast<double>(kFixedOne));
}

// n x base x factor, truncated, with the factor in 32.32 (never below 0).
int32_t CurveMoney(int good, int32_t n, int64_t factor) {
    if (n <= 0 || factor <= 0) return 0;
    __extension__ using Wide = __int128;
    const Wide money = (Wide(n) * FixedBasePrice(good) * factor) >> 64;
    return static_cast<int32_t>(std::min<Wide>(money, Wide(INT32_MAX)));
}

} // namespace

ExpeditionPoint CForeignPlace::PointOf(uint8_t place) {
    return place < kPlaces ? kForeignPlacePoints[place] : ExpeditionPoint{};
}

std::string_view CForeignPlace::NameOf(uint8_t place) {
    return place < kPorts ? kForeignPortNames[place] : std::string_view{};
}

int32_t CForeignPlace::SaleRoom() const { return size <= kVillage ? kSaleRoomBySize[size] : 0; }
int32_t CForeignPlace::StockCap() const { return size <= kVillage ? kStockCapBySize[size] : 0; }

void CForeignPlace::DailyStep(int64_t totalPopulation, uint32_t now) {
    if (!InUse()) return;
    const int64_t divisor = size == kSmallPort ? 30 : size == kLargePort ? 40 : 50;
    const int32_t refill = static_cast<int32_t>(std::min<int64_t>(IntegerSqrt(totalPopulation) / divisor, 1000000) * 200);
    for (int i = 0; i < 2; ++i) {
        stock[i] = std::clamp(stock[i] + refill, 0, std::max(StockCap(), 0));
        taken[i] = std::max(taken[i] - refill, 0);
    }
    const size_t before = contracts.size();
    std::erase_if(contracts, [&](const CForeignContract& c) {
        return c.remaining <= 0 || static_cast<int64_t>(c.dueTick) < static_cast<int64_t>(now);
    });
    if (contracts.size() != before) GameView().GuildContractsChanged();
}

int32_t CForeignPlace::GetSaleMoney(int slot, int32_t amount, bool bonus) const {
    if (slot < 0 || slot > 1 || !IsValidGood(buys[slot]) || SaleRoom() <= 0) return 0;
    int64_t c = FixedTenths(15), e = FixedTenths(12);
    if (size == kVillage) {
        c = FixedTenths(20);
        e = FixedTenths(15);
    } else if (bonus) {
        c = FixedTenths(16);
        e = FixedTenths(13);
    }
    const int64_t factor = c - (c - e) * (int64_t{taken[slot]} + amount / 2) / SaleRoom();
    return CurveMoney(buys[slot], amount, factor);
}

int32_t CForeignPlace::GetPurchaseCost(int slot, int32_t amount, bool bonus) const {
    if (slot < 0 || slot > 1 || !IsValidGood(sells[slot]) || StockCap() <= 0) return 0;
    const int64_t c = bonus ? FixedTenths(12) : FixedTenths(13);
    const int64_t e = bonus ? FixedTenths(9) : FixedTenths(10);
    const int64_t factor = c - (c - e) * (int64_t{stock[slot]} - amount / 2) / StockCap();
    return CurveMoney(sells[slot], amount, factor);
}

bool CForeignPlace::IsAt(const CExpeditionTable& map, ExpeditionPoint at, bool wide, uint32_t now) const {
    if (!InUse()) return false;
    const ExpeditionPoint own = PointOf(place);
    if (IsDiscoveredBy(now)) return at == own;
    // Without the map's points the position itself is held against the place.
    const int nearest = map.NearestPoint(at.x, at.y);
    const ExpeditionPoint p = nearest >= 0 ? map.Point(nearest) : at;
    const int64_t dx = p.x - own.x, dy = p.y - own.y;
    const int64_t reach = wide ? 7 : 5;
    return dx * dx + dy * dy <= reach * reach;
}

void CForeignPlace::Init(uint8_t r0, uint8_t /*r1*/, uint8_t r2, uint8_t r3) {
    Clear();
    place = static_cast<uint8_t>(r0 % kPlaces);
    const uint8_t region = Region();
    if (place < kPorts) {
        size = kIsLargePort[place] ? kLargePort : kSmallPort;
        sells = {kSold[region][0], kSold[region][1]};
    } else {
        size = kVillage;
        sells = {kNoGood, kNoGood};
    }
    const int row = region * 3;
    buys[0] = kBought[row + r2 % 3];
    buys[1] = kBought[(row + (r3 & 3)) % (kBoughtRows * 3)];
    if (buys[1] == buys[0]) {
        for (int k = 0; k < 3; ++k)
            if (kBought[row + k] != buys[0] && kBought[row + k] < kGoodsCount) {
                buys[1] = kBought[row + k];
                break;
            }
    }
}

bool CForeignPlace::Load(ByteReader& r, uint32_t version) {
    CForeignPlace loaded;
    if (!LoadFields(loaded, r, version)) return false;
    for (const CForeignContract& c : loaded.contracts)
        if (c.slot > 1 || c.direction > 1) return false;
    *this = std::move(loaded);
    return true;
}

} // namespace velmora
