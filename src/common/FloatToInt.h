#pragma once
// Float to integer for the model's arithmetic: truncation toward zero, as a
// cast does, but a value out of range saturates and NaN gives 0 where a cast
// would be undefined behaviour — the same answer on every machine.

#include <cstdint>

namespace velmora {

inline int32_t TruncSaturated(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace velmora
