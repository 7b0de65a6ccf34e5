#pragma once
// 32-bit figures of the model that add up day after day (stocks, books,
// accounts) saturate at the ends of their range instead of wrapping, which
// would be undefined behaviour and differ between machines. Sums that fit
// give the same results as plain 32-bit arithmetic.

#include <algorithm>
#include <cstdint>

namespace velmora {

inline int32_t Saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

inline void AddSaturated(int32_t& to, int64_t amount) { to = Saturate32(to + amount); }

} // namespace velmora
