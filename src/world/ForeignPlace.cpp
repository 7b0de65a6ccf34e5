#include "world/ForeignPlace.h"

#include "common/Goods.h"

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

} // namespace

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
