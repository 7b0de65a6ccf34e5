#pragma once
// Which of a town's production units makes each trade good, as the windows
// name a town's makers: the inverse of the units' own table of goods, with
// leather coming from the cattle farms beside their meat. Unit types 0 to 3
// make no trade good; oil comes from the town's fishing grounds.

#include "common/Goods.h"

#include <array>
#include <cstdint>

namespace velmora {

inline constexpr uint8_t kOilMaker = 255;
inline constexpr uint8_t kFirstTradeType = 4;
inline constexpr std::array<uint8_t, kTradeGoodsCount> kGoodMakerType = {9,  10, 5,  6,  13, 8,  0,  16, 12, 4,
                                                                        kOilMaker, 11, 7, 10, 15, 19, 14, 20, 17, 18};

} // namespace velmora
