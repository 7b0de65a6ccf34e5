/*
 * Formats in two passes, measuring first and then writing; an empty or failed result gives an
 * empty string.
 */
#include "common/TextFormat.h"

#include <cstdarg>
#include <cstdio>

namespace velmora {

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string s;
    if (n > 0) {
        s.resize(static_cast<size_t>(n));
        std::vsnprintf(s.data(), s.size() + 1, format, again);
    }
    va_end(again);
    return s;
}

} // namespace velmora
