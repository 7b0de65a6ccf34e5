#pragma once
// The letter tests join their expected texts from CP1252 literals (views)
// and names (strings).

#include <string>
#include <string_view>

namespace velmora::lettertest {

inline std::string operator+(std::string a, std::string_view b) { return a.append(b); }
inline std::string operator+(std::string_view a, const std::string& b) { return std::string(a).append(b); }

} // namespace velmora::lettertest
