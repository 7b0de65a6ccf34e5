/*
 * Picks fields out of "|"-separated text and turns digits into numbers without reporting errors; a
 * returned field is a view into the caller's text, which must outlive it.
 */
#include "common/ListField.h"

#include <climits>

namespace velmora {

std::string_view GetListField(std::string_view text, int n) {
    size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) return {};
        start = bar + 1;
    }
    // After a trailing bar, start equals the text's size, which substr accepts, giving an empty
    // field.
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int GetListFieldInt(std::string_view text, int n) {
    const std::string_view field = GetListField(text, n);
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // The cap is one above INT_MAX so that -2147483648 stays exact, and applying it at each
        // digit keeps value from overflowing on long input.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

uint32_t ParseHex(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        // "1g2" reads as 0x102, which is 258.
        value *= 16;
        if (c >= '0' && c <= '9') value += static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') value += static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') value += static_cast<uint32_t>(c - 'A' + 10);
    }
    return value;
}

} // namespace velmora
