/*
 * Sorts the goods by name in place, as two separate ranges, so that weapons stay behind the
 * ordinary goods.
 */
#include "parchments/GoodsDisplayOrder.h"

#include "common/Goods.h"

#include <utility>

namespace velmora {

std::array<uint8_t, 24> GoodsDisplayOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

void SortGoodsDisplayOrder() {
    // Only positions inside the range are swapped, so each group keeps its own goods and sorting
    // again is harmless.
    auto sortGroup = [](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j)
                if (kGoodNames[GoodsDisplayOrder[j]] < kGoodNames[GoodsDisplayOrder[i]])
                    std::swap(GoodsDisplayOrder[i], GoodsDisplayOrder[j]);
    };
    sortGroup(0, kFirstWeaponGood);
    sortGroup(kFirstWeaponGood, kGoodsCount);
}

} // namespace velmora
