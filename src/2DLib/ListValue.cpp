/*
 * Clears and compares the bound values field by field; the ordering operators reach the text
 * through CompareText, while equality uses the string's own comparison.
 */
#include "2DLib/ListValue.h"

namespace velmora {

void CListValue::Clear() {
    m_text.clear();
    m_int = 0;
    m_flag = 0;
    m_unsigned = 0;
    m_double = 0.0;
}

// The first differing byte decides; if there is none, the shorter text comes first, so "ab" sorts
// before "abc". The unsigned casts put bytes from 0x80 up after ASCII whatever the sign of char.
int CListValue::CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Double comparisons follow IEEE rules: a NaN makes every relation false
// except inequality.
bool CListValue::operator>(const CListValue& o) const {
    // This is no strict ordering: with text "a" and int 5 against "b" and int 3, both > and <
    // hold, so a standard sort must not use it.
    return CompareText(m_text, o.m_text) > 0 || m_int > o.m_int || m_flag > o.m_flag || m_unsigned > o.m_unsigned ||
           m_double > o.m_double;
}

// One equal field is enough: two values with flag 0 satisfy both >= and <=, however far their
// other fields differ.
bool CListValue::operator>=(const CListValue& o) const {
    return CompareText(m_text, o.m_text) >= 0 || m_int >= o.m_int || m_flag >= o.m_flag ||
           m_unsigned >= o.m_unsigned || m_double >= o.m_double;
}

bool CListValue::operator<(const CListValue& o) const {
    return CompareText(m_text, o.m_text) < 0 || m_int < o.m_int || m_flag < o.m_flag || m_unsigned < o.m_unsigned ||
           m_double < o.m_double;
}

bool CListValue::operator<=(const CListValue& o) const {
    return CompareText(m_text, o.m_text) <= 0 || m_int <= o.m_int || m_flag <= o.m_flag ||
           m_unsigned <= o.m_unsigned || m_double <= o.m_double;
}

bool CListValue::operator==(const CListValue& o) const {
    return m_text == o.m_text && m_int == o.m_int && m_flag == o.m_flag && m_unsigned == o.m_unsigned &&
           m_double == o.m_double;
}

bool CListValue::operator!=(const CListValue& o) const {
    return m_text != o.m_text || m_int != o.m_int || m_flag != o.m_flag || m_unsigned != o.m_unsigned ||
           m_double != o.m_double;
}

} // namespace velmora
