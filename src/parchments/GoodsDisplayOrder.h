#pragma once
// The order in which the windows list the 24 goods.

#include <array>
#include <cstdint>

namespace velmora {

// The 24 goods in display order: ordinary goods, then weapons, each group
// sorted by the bytes of their names.
extern std::array<uint8_t, 24> GoodsDisplayOrder;
void SortGoodsDisplayOrder();

} // namespace velmora
