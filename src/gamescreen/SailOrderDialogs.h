#pragma once
// The notices and questions of refused sail orders: what the text parchment
// shows for a pending group of each kind (CP1252 text with its markup, the
// answer buttons, the shape).

#include "gamescreen/SailOrders.h"

#include <string>
#include <vector>

namespace velmora {

class CGameState;
class ITextMetrics;

struct OrderDialog {
    std::string text;
    std::vector<std::string> captions;
    float aspect = 0.4f;
    // 0: sized by the aspect.
    uint16_t width = 0;
};

// A list's width is its widest line in this font and a margin.
inline constexpr int kOrderListFont = 1;
inline constexpr int kOrderListMargin = 50;

// The dialog of a group (kind 5 and unknown kinds give an empty text).
OrderDialog DescribeOrderGroup(const CGameState& state, const CSailOrderGroup& group, ITextMetrics& metrics);
// Texts of a reason for one ship and for a line of a list.
std::string RefusalLongText(uint16_t reason);
std::string RefusalShortText(uint16_t reason);

} // namespace velmora
